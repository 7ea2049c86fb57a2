// Test helpers: the payload bytes of a work item, and a received item built from bytes.
#pragma once

#include "vesk/protocol/ProtoWorkItem.h"
#include "vesk/protocol/WorkItemFactory.h"

#include <cstdint>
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
  return std::unique_ptr<CProtoWorkItem>(
      CreateReceivedWorkItem(type, static_cast<std::uint16_t>(payload.size()), payload.data()));
}

} // namespace qelv_vesk::test
