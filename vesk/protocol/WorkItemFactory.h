// The receive factories: a received item (type id, payload length, payload bytes) becomes the
// work item of its type id, or nothing.
//
// The factories are one table of data, one row per receivable type id, in
// WorkItemFactory.cpp. A row names the type id, the factory kind with its accept limit, the
// class's fixed part and the function that constructs the class in the form the type id
// selects. A message family joins by adding its rows there; nothing else changes.
//
// Factory kinds (the rule applied to the received payload length n):
//   CapacityCheck   the item views the received bytes when n <= accept limit
//   OwnLengthCheck  the item views the received bytes when n <= the class's own GetLength()
//   Copy            the received bytes are copied into the item's storage when n <= accept limit
//   LengthMinusOne  the item views the bytes when n >= 1 and n - 1 <= accept limit (a one-byte
//                   header and data of n - 1 bytes)
//   NoPayload       the item is built without payload; n is not looked at
//   NoLimit         the item views the received bytes, whatever n is
// Beyond the kind's rule, every row refuses a payload shorter than the class's fixed part, and
// every viewing or copying row refuses an item whose own length fields (text lengths, counts)
// reach beyond the n bytes received. So a built item never reads past its payload.
//
// A type id without a row (below 2, above 108, the ids of no class and those of the classes
// the client only sends or only declares) builds nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qelv_vesk {

class CProtoWorkItem;

enum class ReceiveFactoryKind : std::uint8_t {
  CapacityCheck,
  OwnLengthCheck,
  Copy,
  LengthMinusOne,
  NoPayload,
  NoLimit,
};

struct ReceiveFactory {
  std::uint16_t typeId;
  ReceiveFactoryKind kind;
  std::uint16_t acceptLimit;   // CapacityCheck and Copy: longest payload; LengthMinusOne: longest data
  std::uint16_t fixedPart;     // shortest payload the class can be read from
  CProtoWorkItem* (*create)(); // the class in the form of this type id
  const char* className;
};

// The table, ordered by type id.
std::span<const ReceiveFactory> ReceiveFactories();
// The row of a type id, or null.
const ReceiveFactory* FindReceiveFactory(std::uint16_t typeId);
// The work item for a received item, or null when its type id has no row or the row refuses
// the payload. The item may view `payload`: it is valid only while those bytes live. The
// caller owns the item.
CProtoWorkItem* CreateReceivedWorkItem(std::uint16_t typeId, std::uint16_t length,
                                       const std::uint8_t* payload);
// The same with a given row.
CProtoWorkItem* CreateReceivedWorkItem(const ReceiveFactory& factory, std::uint16_t length,
                                       const std::uint8_t* payload);

} // namespace qelv_vesk
