// Test helpers: the payload bytes of a work item, and a received item built from bytes (left as
// a fuzz seed too, see FuzzSeeds.h).
#pragma once

#include "vesk/protocol/ProtoWorkItem.h"
#include "vesk/protocol/WorkItemFactory.h"
#include "vesk/tests/support/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace qelv_vesk::test {

inline std::vector<std::uint8_t> Bytes(const CProtoWorkItem& item)
{
  return std::vector<std::uint8_t>(item.GetData(), item.GetData() + item.GetLength());
}

// The item views the payload: it must outlive the item (temporaries are refused).
std::unique_ptr<CProtoWorkItem> Build(std::uint16_t, std::vector<std::uint8_t>&&) = delete;
inline std::unique_ptr<CProtoWorkItem> Build(std::uint16_t type, const std::vector<std::uint8_t>& payload)
{
  SaveReceivedSeed(type, payload.data(), payload.size());
  return std::unique_ptr<CProtoWorkItem>(
      CreateReceivedWorkItem(type, static_cast<std::uint16_t>(payload.size()), payload.data()));
}

// A received payload and whether its type's factory builds an item from it.
struct AcceptCase {
  std::uint16_t type;
  std::vector<std::uint8_t> payload;
  bool built;
};

// Each case's item is built exactly when expected, and as the class of its type id.
inline void ExpectAccepted(std::initializer_list<AcceptCase> cases)
{
  for (const AcceptCase& c : cases) {
    auto item = Build(c.type, c.payload);
    EXPECT_EQ(item != nullptr, c.built) << c.type << " with " << c.payload.size() << " bytes";
    if (item) {
      EXPECT_EQ(item->GetType(), c.type);
    }
  }
}

} // namespace qelv_vesk::test
