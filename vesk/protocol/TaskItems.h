// Task messages: the task list and detail requests, a task's detail, lists, areas and blob, the
// closing task-complete message, assignment and the assignment history. Offsets are payload
// offsets; integers, floats and doubles big-endian; 16-byte identifiers copied as they lie.
//
// A task update travels as a detail, its allocation and dependency lists, its areas (one or
// several parts each), its blob in chunks and a task-complete message that counts them all.
//
// The detail and the lists keep their storage bounds (a description of 1150 bytes, 187
// allocations or reservations, 250 dependencies) although one datagram item carries at most
// 1274 payload bytes: a longer message is not split, the protocol engine refuses to queue it
// (VESK_E_ITEM_TOO_LONG) and the sender reports the update as failed.
#pragma once

#include "vesk/data/Tasks.h"
#include "vesk/protocol/ListItems.h"
#include "vesk/protocol/ProtoWorkItem.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qelv_vesk {

// Type 64, client to server, 12 bytes: 0 held version of the task list, 4 target version,
// 8 task filter.
class CWITaskListRequest : public CProtoWorkItem {
public:
  CWITaskListRequest() : CProtoWorkItem(m_payload, sizeof(m_payload)) {}
  std::uint16_t GetType() const override { return 64; }
  std::uint16_t GetLength() const override { return 12; }
  void SetHeldVersion(std::uint32_t version) { Put32(0, version); }
  void SetTargetVersion(std::uint32_t version) { Put32(4, version); }
  void SetFilter(std::uint32_t filter) { Put32(8, filter); }
  std::uint32_t GetHeldVersion() const { return Get32(0); }
  std::uint32_t GetTargetVersion() const { return Get32(4); }
  std::uint32_t GetFilter() const { return Get32(8); }

private:
  std::uint8_t m_payload[12];
};

// Types 65 (task details request), 71 (task delete) and 73 (get the task assigned to a client),
// client to server, 4 bytes: the id.
using CWITaskDetailsRequest = CWIIdMessage<65>;
using CWITaskDelete = CWIIdMessage<71>;
using CWITaskGetAssigned = CWIIdMessage<73>;

// Type 72, both directions, 8 bytes: 0 task id, 4 assignee id.
class CWITaskAssign : public CProtoWorkItem {
public:
  CWITaskAssign() : CProtoWorkItem(m_payload, sizeof(m_payload)) {}
  std::uint16_t GetType() const override { return 72; }
  std::uint16_t GetLength() const override { return 8; }
  void SetTaskId(std::uint32_t id) { Put32(0, id); }
  void SetAssigneeId(std::uint32_t id) { Put32(4, id); }
  std::uint32_t GetTaskId() const { return Get32(0); }
  std::uint32_t GetAssigneeId() const { return Get32(4); }

private:
  std::uint8_t m_payload[8];
};

// Type 105 (older forms 104, 101, 66), both directions: a task's detail.
//   0 (0), 1 task id, 5 status, 9 64-bit start date, 17 duration, 21 material id,
//   25 activity id, 29 as-built layer id, 33 surface offset (double), 41 design surface file
//   id, 45 percent complete (float), 49 file guid, 65 16-bit blob size, 67 16-bit counts of
//   areas, 69 allocations, 71 dependencies, 73 reservations, 75 16-bit description length l1,
//   77 design surface length l2 (texts without NUL); then 78 actual start date (64-bit) and
//   86 total volume (float) from 101 on, 90 scheduled percent complete (float) from 104 on,
//   94 type uuid in 105; the texts from S = 78 (66), 90 (101), 94 (104), 110 (105).
class CWITaskDetail : public CProtoWorkItem {
public:
  static constexpr std::uint16_t kCapacity = 1515;
  static constexpr std::uint16_t kMaxDescription = 1150;
  static constexpr std::uint16_t kMaxDesignSurface = 255;
  // Below 9: type 66; 9: 101; 10: 104; 11 and above: 105.
  explicit CWITaskDetail(std::uint16_t protocolVersion);
  std::uint16_t GetType() const override { return m_type; }
  std::uint16_t GetLength() const override;

  // Every field the form carries; the description cut to 1150 UTF-8 bytes and the design
  // surface to 255; the counts are those of the detail's lists and blob.
  void Write(const CVeskTaskDetail& detail);
  // Resets the detail and reads every carried field into it; the counts reserve room in its
  // lists and blob for the messages that follow.
  void Read(CVeskTaskDetail& detail) const;
  std::uint32_t GetTaskId() const { return Get32(1); }
  // The payload offset of the texts.
  std::uint16_t TextStart() const;

private:
  std::uint16_t m_type;
  std::uint8_t m_payload[kCapacity];
};

// Kinds of CWITaskLists.
enum : std::uint8_t {
  TaskList_Allocations = 1,
  TaskList_Reservations = 2,
  TaskList_Dependencies = 3,
};

// Type 103, both directions: one list of a task.
//   0 (0), 1 task id, 5 list kind, 6 16-bit n, 8 the entries: allocations and reservations
//   8 bytes each (32-bit id, float), dependencies 6 bytes each (32-bit task id, 16-bit value).
// Length 8 + 8n or 8 + 6n; 0 for another kind.
class CWITaskLists : public CProtoWorkItem {
public:
  static constexpr std::uint16_t kCapacity = 1508;
  static constexpr std::uint16_t kMaxWideEntries = (kCapacity - 8) / 8;   // 187
  static constexpr std::uint16_t kMaxNarrowEntries = (kCapacity - 8) / 6; // 250
  CWITaskLists() : CProtoWorkItem(m_payload, sizeof(m_payload)) {}
  std::uint16_t GetType() const override { return 103; }
  std::uint16_t GetLength() const override;

  // The detail's first entries of that list, as many as the storage holds (none for another
  // kind).
  void Write(std::uint8_t kind, const CVeskTaskDetail& detail);
  // Appends the entries to the detail's list when the task id is the detail's; false
  // otherwise.
  bool Read(CVeskTaskDetail& detail) const;
  std::uint32_t GetTaskId() const { return Get32(1); }
  std::uint8_t GetListKind() const { return Get8(5); }
  std::uint16_t GetEntryCount() const { return Get16(6); }

private:
  std::uint8_t m_payload[kCapacity];
};

// Type 106 (servers from protocol 12): one part of an area blob.
//   0 task id, 4 number of parts, 5 part index from 0, 6 16-bit part length (at most 1218),
//   8 the part.
// Type 69 (older servers): a whole area blob.
//   0 task id, 4 16-bit blob length (at most 1220; a longer blob is cut), 6 the blob.
class CWITaskArea : public CProtoWorkItem {
public:
  static constexpr std::uint16_t kCapacity = 1226;
  static constexpr std::uint16_t kMaxPart = 1218;
  static constexpr std::uint16_t kMaxWholeBlob = 1220;
  // 12 and above: type 106; below: 69.
  explicit CWITaskArea(std::uint16_t protocolVersion);
  std::uint16_t GetType() const override { return m_parts ? 106 : 69; }
  std::uint16_t GetLength() const override;

  // Type 106: one part. False, with the item unchanged, for a part above 1218 bytes, missing
  // bytes or a type-69 item.
  bool SetPart(std::uint16_t length, std::uint32_t taskId, std::uint8_t parts, std::uint8_t index,
               const std::uint8_t* source);
  // Type 69: the blob, cut to 1220 bytes. False for a type-106 item.
  bool SetBlob(std::uint32_t taskId, const CVeskBlob& blob);

  std::uint32_t GetTaskId() const { return Get32(0); }
  // Type 69 is one part of one.
  std::uint8_t GetNumberOfParts() const { return m_parts ? Get8(4) : 1; }
  std::uint8_t GetPartIndex() const { return m_parts ? Get8(5) : 0; }
  std::uint16_t GetPartLength() const { return m_parts ? Get16(6) : Get16(4); }
  // Null when the part is empty.
  const std::uint8_t* GetPartData() const;
  // Type 69: appends the area to the detail when the task id is the detail's, the blob is
  // not empty and holds a whole area; false (nothing appended) otherwise.
  bool ReadArea(CVeskTaskDetail& detail) const;

private:
  bool m_parts;
  std::uint8_t m_payload[kCapacity];
};

// The task-area items of one area for a server of `serverProtocolVersion`: from protocol 12
// parts of at most 1218 bytes (part count = size / 1218 rounded up, indexes from 0); before it
// one item with at most the first 1220 bytes. No items for an empty blob.
std::vector<std::unique_ptr<CWITaskArea>> MakeTaskAreaItems(std::uint32_t taskId, const CVeskBlob& blob,
                                                            std::uint16_t serverProtocolVersion);

// Joins the parts of type-106 items into areas: part 0 starts an area, the parts follow in
// index order, the last completes it. A part out of order, of another task or count, or one
// that holds no whole area drops what was collected.
class CTaskAreaAssembler {
public:
  // True when `part` completed an area, then in `area`.
  bool Add(const CWITaskArea& part, CVeskArea& area);

private:
  std::vector<std::uint8_t> m_bytes;
  std::uint32_t m_taskId = 0;
  std::uint8_t m_parts = 0;
  std::uint8_t m_next = 0;
};

// Type 67, both directions: one chunk of a task's blob.
//   0 (0), 1 task id, 5 16-bit total blob size, 7 16-bit chunk length (at most 1024),
//   9 16-bit chunk offset, 11 the chunk.
class CWITaskBlob : public CProtoWorkItem {
public:
  static constexpr std::uint16_t kMaxChunk = 1024;
  CWITaskBlob() : CProtoWorkItem(m_payload, sizeof(m_payload)) {}
  std::uint16_t GetType() const override { return 67; }
  std::uint16_t GetLength() const override { return ClampLength(11u + Get16(7)); }

  // Writes every field with the chunk of min(total - offset, 1024) bytes from source + offset
  // (none at or past the total: the empty closing piece) and returns its length; a null source
  // copies no bytes.
  std::uint16_t SetChunk(const std::uint8_t* source, std::uint32_t taskId, std::uint16_t total,
                         std::uint16_t offset);
  std::uint32_t GetTaskId() const { return Get32(1); }
  std::uint16_t GetTotalSize() const { return Get16(5); }
  std::uint16_t GetChunkLength() const { return Get16(7); }
  std::uint16_t GetChunkOffset() const { return Get16(9); }
  // Null when the chunk is empty.
  const std::uint8_t* GetChunkData() const { return GetChunkLength() > 0 ? GetData() + 11 : nullptr; }
  // Hands the chunk to the detail's blob when the task id is the detail's or 0; false when
  // not taken (another task, or a chunk beyond the total).
  bool Read(CVeskTaskDetail& detail) const;

private:
  std::uint8_t m_payload[11 + kMaxChunk];
};

// Type 70, both directions, 9 bytes: 0 success (1 every message of the update was queued),
// 1 task id, 5 the number of messages of the update, this one included.
class CWITaskComplete : public CProtoWorkItem {
public:
  CWITaskComplete() : CProtoWorkItem(m_payload, sizeof(m_payload)) {}
  std::uint16_t GetType() const override { return 70; }
  std::uint16_t GetLength() const override { return 9; }
  void SetSuccess(bool success) { Put8(0, success ? 1 : 0); }
  void SetTaskId(std::uint32_t id) { Put32(1, id); }
  void SetMessageCount(std::uint32_t count) { Put32(5, count); }
  bool GetSuccess() const { return Get8(0) != 0; }
  std::uint32_t GetTaskId() const { return Get32(1); }
  std::uint32_t GetMessageCount() const { return Get32(5); }

private:
  std::uint8_t m_payload[9];
};

// Declared only (type 74), 5 bytes: 0 an id, 4 a history kind.
class CWITaskGetAssignmentHistory : public CProtoWorkItem {
public:
  CWITaskGetAssignmentHistory() : CProtoWorkItem(m_payload, sizeof(m_payload)) {}
  std::uint16_t GetType() const override { return 74; }
  std::uint16_t GetLength() const override { return 5; }

private:
  std::uint8_t m_payload[5];
};

// Type 75, server to client, any length: a run of assignment-history entries.
//   0 the id of the task or client, 4 history kind (VeskHistoryType; others are ignored),
//   5 16-bit total number of entries of the history, 7 16-bit number of entries here,
//   9 32-bit index of the first of them, 13 the entries: 32-bit id, 64-bit first time, 64-bit
//   second time, l1, l2, first text (l1 bytes), second text (l2 bytes).
// Built only from received bytes; whatever is missing reads as 0.
class CWITaskAssignmentHistory : public CProtoWorkItem {
public:
  CWITaskAssignmentHistory() : CProtoWorkItem(nullptr, 0) {}
  std::uint16_t GetType() const override { return 75; }
  std::uint16_t GetLength() const override { return GetAvailable(); }

  std::uint32_t GetId() const { return Get32(0); }
  std::uint8_t GetHistoryKind() const { return Get8(4); }
  std::uint16_t GetTotalEntries() const { return Get16(5); }
  std::uint16_t GetEntryCount() const { return Get16(7); }
  std::uint32_t GetFirstIndex() const { return Get32(9); }
  // Sizes the history to at least the total and stores the entries that lie whole within the
  // payload at their indexes, each id paired with the history's id as its kind says. Returns
  // the number stored; 0 for another kind.
  std::size_t ReadEntries(CVeskAssignmentHistory& history) const;
};

} // namespace qelv_vesk
