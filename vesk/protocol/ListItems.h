// List synchronisation messages: list versions, list requests, the entries, deletes and
// completions of the typed and generic lists, the selection of a current entry and the
// list-operation message that carries the file-store list. Offsets are payload offsets.
#pragma once

#include "vesk/protocol/ProtoWorkItem.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qelv_vesk {

// List ids of the list-version and generic list messages.
namespace listid {
constexpr std::uint16_t Clients = 1;
constexpr std::uint16_t Activities = 2;
constexpr std::uint16_t Delays = 3;
constexpr std::uint16_t Operators = 4;
constexpr std::uint16_t FileTransferRequests = 5;
constexpr std::uint16_t Cameras = 6;
constexpr std::uint16_t Materials = 7;
constexpr std::uint16_t Tasks = 8;
constexpr std::uint16_t Machines = 9;
constexpr std::uint16_t MaterialFactors = 10;
constexpr std::uint16_t MachineSubTypes = 11;
constexpr std::uint16_t MachineSubTypeAssociations = 12;
} // namespace listid

// Type 4, client to server: 0 n, 2 n 16-bit list ids.
class CWIListVersionsRequest : public CProtoWorkItem {
public:
  static constexpr std::uint16_t kMaxIds = 42;
  CWIListVersionsRequest() : CProtoWorkItem(m_payload, sizeof(m_payload)) {}
  std::uint16_t GetType() const override { return 4; }
  std::uint16_t GetLength() const override;
  // False, with the item unchanged, for more than kMaxIds ids.
  bool SetListIds(const std::vector<std::uint16_t>& ids);

private:
  std::uint8_t m_payload[2 + 2 * kMaxIds];
};

// Type 5, server to client: 0 n, 2 n entries of list id (16-bit) and version (32-bit).
class CWIListVersionsResponse : public CProtoWorkItem {
public:
  static constexpr std::uint16_t kCapacity = 258;
  CWIListVersionsResponse() : CProtoWorkItem(m_payload, sizeof(m_payload)) {}
  std::uint16_t GetType() const override { return 5; }
  std::uint16_t GetLength() const override;
  // Every (list id, version) entry the payload holds.
  void GetVersions(std::vector<std::pair<std::uint16_t, std::uint32_t>>& versions) const;

private:
  std::uint8_t m_payload[kCapacity];
};

// Types 7, 77, 85, 89, 93 (client, machine, material factor, machine sub-type and association
// list requests), client to server, 8 bytes: 0 held version, 4 target version.
template <std::uint16_t Type> class CWIVersionedListRequest : public CProtoWorkItem {
public:
  CWIVersionedListRequest() : CProtoWorkItem(m_payload, sizeof(m_payload)) {}
  std::uint16_t GetType() const override { return Type; }
  std::uint16_t GetLength() const override { return 8; }
  void SetHeldVersion(std::uint32_t version) { Put32(0, version); }
  void SetTargetVersion(std::uint32_t version) { Put32(4, version); }
  std::uint32_t GetHeldVersion() const { return Get32(0); }
  std::uint32_t GetTargetVersion() const { return Get32(4); }

private:
  std::uint8_t m_payload[8];
};
using CWIClientListRequest = CWIVersionedListRequest<7>;
using CWIMachineListRequest = CWIVersionedListRequest<77>;
using CWIMaterialFactorListRequest = CWIVersionedListRequest<85>;
using CWIMachineSubTypeListRequest = CWIVersionedListRequest<89>;
using CWIMachineSTassocListRequest = CWIVersionedListRequest<93>;

// Type 11, client to server, 10 bytes: 0 list id, 2 held version, 6 target version.
class CWIGenericListRequest : public CProtoWorkItem {
public:
  CWIGenericListRequest() : CProtoWorkItem(m_payload, sizeof(m_payload)) {}
  std::uint16_t GetType() const override { return 11; }
  std::uint16_t GetLength() const override { return 10; }
  void SetListId(std::uint16_t id) { Put16(0, id); }
  void SetHeldVersion(std::uint32_t version) { Put32(2, version); }
  void SetTargetVersion(std::uint32_t version) { Put32(6, version); }
  std::uint16_t GetListId() const { return Get16(0); }
  std::uint32_t GetHeldVersion() const { return Get32(2); }
  std::uint32_t GetTargetVersion() const { return Get32(6); }

private:
  std::uint8_t m_payload[10];
};

// A message of 4 bytes: one id. The deletes of the typed lists (types 9, 79, 87, 91, 95: the
// entry id, 0 = all) and the task requests by id.
template <std::uint16_t Type> class CWIIdMessage : public CProtoWorkItem {
public:
  CWIIdMessage() : CProtoWorkItem(m_payload, sizeof(m_payload)) {}
  std::uint16_t GetType() const override { return Type; }
  std::uint16_t GetLength() const override { return 4; }
  void SetId(std::uint32_t id) { Put32(0, id); }
  std::uint32_t GetId() const { return Get32(0); }

private:
  std::uint8_t m_payload[4];
};
using CWIClientListDelete = CWIIdMessage<9>;
using CWIMachineListDelete = CWIIdMessage<79>;
using CWIMaterialFactorListDelete = CWIIdMessage<87>;
using CWIMachineSubTypeListDelete = CWIIdMessage<91>;
using CWIMachineSTassocListDelete = CWIIdMessage<95>;

// The completions of the typed lists (types 10, 80, 88, 92, 96), 1 byte: not 0 = success.
template <std::uint16_t Type> class CWIListComplete : public CProtoWorkItem {
public:
  CWIListComplete() : CProtoWorkItem(m_payload, sizeof(m_payload)) {}
  std::uint16_t GetType() const override { return Type; }
  std::uint16_t GetLength() const override { return 1; }
  bool IsSuccess() const { return Get8(0) != 0; }

private:
  std::uint8_t m_payload[1];
};
using CWIClientListComplete = CWIListComplete<10>;
using CWIMachineListComplete = CWIListComplete<80>;
using CWIMaterialFactorListComplete = CWIListComplete<88>;
using CWIMachineSubTypeListComplete = CWIListComplete<92>;
using CWIMachineSTassocListComplete = CWIListComplete<96>;

// One client, server to client; the factory copies the payload. Type 81, and type 8 without
// the machine id:
//   0 entry format (2), 1 client id, 5 l1 name, 6 l2 address text, 7 16-bit client type,
//   9 l3 sub-type text, 10 machine id (81 only), 14 (10) name, address text, sub-type text.
class CWIClientListAddUpdate : public CProtoWorkItem {
public:
  static constexpr std::uint16_t kCapacity = 142;
  explicit CWIClientListAddUpdate(std::uint16_t protocolVersion);
  std::uint16_t GetType() const override { return m_long ? 81 : 8; }
  std::uint16_t GetLength() const override;

  std::uint32_t GetClientId() const { return Get32(1); }
  std::uint16_t GetClientType() const { return Get16(7); }
  // 0 for type 8.
  std::uint32_t GetMachineId() const { return m_long ? Get32(10) : 0; }
  const char* GetName() const { return TextField(Fields(), 0); }
  const char* GetAddressText() const { return TextField(Fields(), 1); }
  const char* GetSubType() const { return TextField(Fields(), 2); }

private:
  VariableFields Fields() const;
  bool m_long;
  std::uint8_t m_payload[kCapacity];
};

// One machine, server to client; the factory copies the payload:
//   0 entry format (1), 1 machine id, 5 l1 name, 6 l2 second text, 7 16-bit entry value,
//   9 16-byte machine uuid, 25 name, then the second text.
class CWIMachineListAddUpdate : public CProtoWorkItem {
public:
  static constexpr std::uint16_t kCapacity = 169;
  CWIMachineListAddUpdate();
  std::uint16_t GetType() const override { return 78; }
  std::uint16_t GetLength() const override;

  std::uint32_t GetMachineId() const { return Get32(1); }
  std::uint16_t GetEntryValue() const { return Get16(7); }
  void GetUuid(std::uint8_t out[16]) const { GetBytes(9, out, 16); }
  const char* GetName() const { return TextField(Fields(), 0); }
  const char* GetSecondText() const { return TextField(Fields(), 1); }

private:
  VariableFields Fields() const;
  std::uint8_t m_payload[kCapacity];
};

// Type 86, both directions, 13 bytes: 0 reserved, 1 material factor id, 5 bulking factor,
// 9 production rate (floats).
class CWIMaterialFactorListAddUpdate : public CProtoWorkItem {
public:
  CWIMaterialFactorListAddUpdate() : CProtoWorkItem(m_payload, sizeof(m_payload)) {}
  std::uint16_t GetType() const override { return 86; }
  std::uint16_t GetLength() const override { return 13; }
  void SetId(std::uint32_t id) { Put32(1, id); }
  void SetBulkingFactor(float value) { PutFloat(5, value); }
  void SetProductionRate(float value) { PutFloat(9, value); }
  std::uint32_t GetId() const { return Get32(1); }
  float GetBulkingFactor() const { return GetFloat(5); }
  float GetProductionRate() const { return GetFloat(9); }

private:
  std::uint8_t m_payload[13];
};

// Type 90, both directions: 0 reserved, 1 sub-type id, 5 capacity rate (float), 9 16-bit
// capacity rate unit id, 11 l1 description length, 12 description (at most 255 with NUL).
class CWIMachineSubTypeListAddUpdate : public CProtoWorkItem {
public:
  static constexpr std::uint8_t kMaxDescription = 255;
  CWIMachineSubTypeListAddUpdate();
  std::uint16_t GetType() const override { return 90; }
  std::uint16_t GetLength() const override { return static_cast<std::uint16_t>(12 + Get8(11)); }
  void SetId(std::uint32_t id) { Put32(1, id); }
  void SetCapacityRate(float rate) { PutFloat(5, rate); }
  void SetCapacityRateUnitId(std::uint16_t id) { Put16(9, id); }
  void SetDescription(const char* utf8) { SetTextField(Fields(), 0, utf8, kMaxDescription); }
  std::uint32_t GetId() const { return Get32(1); }
  float GetCapacityRate() const { return GetFloat(5); }
  std::uint16_t GetCapacityRateUnitId() const { return Get16(9); }
  const char* GetDescription() const { return TextField(Fields(), 0); }

private:
  VariableFields Fields() const;
  std::uint8_t m_payload[12 + kMaxDescription];
};

// Type 94, server to client, 9 bytes: 0 not read, 1 machine id, 5 sub-type id.
class CWIMachineSTassocListAddUpdate : public CProtoWorkItem {
public:
  CWIMachineSTassocListAddUpdate() : CProtoWorkItem(m_payload, sizeof(m_payload)) {}
  std::uint16_t GetType() const override { return 94; }
  std::uint16_t GetLength() const override { return 9; }
  std::uint32_t GetMachineId() const { return Get32(1); }
  std::uint32_t GetSubTypeId() const { return Get32(5); }

private:
  std::uint8_t m_payload[9];
};

// Type 12, both directions: 0 entry format (1), 1 list id, 3 item id, 7 l1 name length (at
// most 64 with NUL), 8 name.
class CWIGenericListAddUpdate : public CProtoWorkItem {
public:
  static constexpr std::uint8_t kMaxName = 64;
  CWIGenericListAddUpdate();
  std::uint16_t GetType() const override { return 12; }
  std::uint16_t GetLength() const override { return static_cast<std::uint16_t>(8 + Get8(7)); }
  void SetListId(std::uint16_t id) { Put16(1, id); }
  void SetItemId(std::uint32_t id) { Put32(3, id); }
  void SetName(const char* utf8) { SetTextField(Fields(), 0, utf8, kMaxName); }
  std::uint16_t GetListId() const { return Get16(1); }
  std::uint32_t GetItemId() const { return Get32(3); }
  const char* GetName() const { return TextField(Fields(), 0); }

private:
  VariableFields Fields() const;
  std::uint8_t m_payload[8 + kMaxName];
};

// Type 13, both directions, 6 bytes: 0 list id, 2 item id (0 = every entry of the list).
class CWIGenericListDelete : public CProtoWorkItem {
public:
  CWIGenericListDelete() : CProtoWorkItem(m_payload, sizeof(m_payload)) {}
  std::uint16_t GetType() const override { return 13; }
  std::uint16_t GetLength() const override { return 6; }
  void SetListId(std::uint16_t id) { Put16(0, id); }
  void SetItemId(std::uint32_t id) { Put32(2, id); }
  std::uint16_t GetListId() const { return Get16(0); }
  std::uint32_t GetItemId() const { return Get32(2); }

private:
  std::uint8_t m_payload[6];
};

// Type 14, server to client, 3 bytes: 0 list id, 2 success byte.
class CWIGenericListComplete : public CProtoWorkItem {
public:
  CWIGenericListComplete() : CProtoWorkItem(m_payload, sizeof(m_payload)) {}
  std::uint16_t GetType() const override { return 14; }
  std::uint16_t GetLength() const override { return 3; }
  std::uint16_t GetListId() const { return Get16(0); }
  bool IsSuccess() const { return Get8(2) != 0; }

private:
  std::uint8_t m_payload[3];
};

// Type 62 (10 bytes) from protocol 7, type 39 (6 bytes) below it: 0 list id, 2 selected item
// id, 6 the selecting client's id (type 62 only).
class CWIGenericListSetSelected : public CProtoWorkItem {
public:
  explicit CWIGenericListSetSelected(std::uint16_t protocolVersion)
      : CProtoWorkItem(m_payload, sizeof(m_payload)), m_long(protocolVersion >= 7)
  {
  }
  std::uint16_t GetType() const override { return m_long ? 62 : 39; }
  std::uint16_t GetLength() const override { return m_long ? 10 : 6; }
  void SetListId(std::uint16_t id) { Put16(0, id); }
  void SetItemId(std::uint32_t id) { Put32(2, id); }
  // Writes nothing for type 39.
  void SetClientId(std::uint32_t id)
  {
    if (m_long)
      Put32(6, id);
  }
  std::uint16_t GetListId() const { return Get16(0); }
  std::uint32_t GetItemId() const { return Get32(2); }
  std::uint32_t GetClientId() const { return m_long ? Get32(6) : 0; }

private:
  bool m_long;
  std::uint8_t m_payload[10];
};

// Type 98, both directions: 0 operation (0 request; 1 begin, 2 entry, 4 end), 1 list kind
// (9 file store), 2 16-bit body length, 4 the cursor-coded body.
class CWIListOperation : public CProtoWorkItem {
public:
  static constexpr std::uint16_t kCapacity = 1524;
  static constexpr std::uint16_t kBodyLimit = 1520;
  CWIListOperation();
  std::uint16_t GetType() const override { return 98; }
  std::uint16_t GetLength() const override;
  void SetOperation(std::uint8_t operation) { Put8(0, operation); }
  void SetListKind(std::uint8_t kind) { Put8(1, kind); }
  // Written only when below 1520.
  void SetBodyLength(std::uint16_t length);
  std::uint8_t GetOperation() const { return Get8(0); }
  std::uint8_t GetListKind() const { return Get8(1); }
  std::uint16_t GetBodyLength() const { return Get16(2); }
  // A received item reads its body from here: the cursor limit becomes the smaller of 1520 and
  // the received payload length.
  void BeginReading();

  using CProtoWorkItem::CursorFailed;
  using CProtoWorkItem::CursorLimit;
  using CProtoWorkItem::CursorPosition;
  using CProtoWorkItem::GetBlob;
  using CProtoWorkItem::GetText;
  using CProtoWorkItem::GetUInt32;
  using CProtoWorkItem::PutUInt32;
  using CProtoWorkItem::Rewind;

private:
  std::uint8_t m_payload[kCapacity];
};

} // namespace qelv_vesk
