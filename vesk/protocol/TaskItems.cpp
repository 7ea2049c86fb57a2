/*
 * Converts task data to and from the payload bytes of the task messages, each field at a fixed
 * offset. On the sending side an item is filled from a task detail or blob, and GetLength then
 * works the payload size out of the length and count fields just written. On the receiving side
 * the detail message comes first: its Read resets the target and sets the id that lists, areas and
 * blob chunks are then matched against before they add their contents. Areas sent in parts pass
 * through an assembler that keeps state between calls and needs the parts in index order.
 */
#include "vesk/protocol/TaskItems.h"

#include "vesk/data/Strings.h"

#include <algorithm>
#include <string>

namespace qelv_vesk {

namespace {

// Saturates instead of wrapping: 70000 entries give 65535, where a plain cast would give 4464.
std::uint16_t Count16(std::size_t count)
{
  return static_cast<std::uint16_t>(std::min<std::size_t>(count, 0xFFFF));
}

// The UTF-8 form of a text, cut between two characters to at most `limit` bytes.
std::string CutUtf8(const std::wstring& text, std::size_t limit)
{
  // Converted before cutting, because the limit counts UTF-8 bytes, not wide characters: 128
  // two-byte characters make 256 bytes, which a limit of 255 cuts to 254.
  std::string utf8 = ToUtf8(text);
  utf8.resize(Utf8FitLength(utf8.data(), utf8.size(), limit));
  return utf8;
}

// In ascending order, and each form keeps the fields of the one before it and appends its own.
// Write and Read rely on this when they test m_type >= 101, 104 and 105.
constexpr std::uint16_t kDetailForms[] = {66, 101, 104, 105};

std::uint16_t DetailType(std::uint16_t protocolVersion)
{
  if (protocolVersion < 9)
    return kDetailForms[0];
  if (protocolVersion == 9)
    return kDetailForms[1];
  if (protocolVersion == 10)
    return kDetailForms[2];
  return kDetailForms[3];
}

} // namespace

// ---- CWITaskDetail

CWITaskDetail::CWITaskDetail(std::uint16_t protocolVersion)
    : CProtoWorkItem(m_payload, sizeof(m_payload)), m_type(DetailType(protocolVersion))
{
}

// Each form's texts start after its last fixed field: 78, plus 8 and 4 bytes gives 90, plus 4
// gives 94, plus 16 gives 110. A field added to a form must move its start here as well.
std::uint16_t CWITaskDetail::TextStart() const
{
  switch (m_type) {
  case 66:
    return 78;
  case 101:
    return 90;
  case 104:
    return 94;
  default:
    return 110;
  }
}

// Reads both text lengths back from the payload, so the result follows whatever 75 and 77 hold at
// that moment. The largest type 105 message, 110 + 1150 + 255, is 1515 bytes and fills the storage
// exactly.
std::uint16_t CWITaskDetail::GetLength() const
{
  return ClampLength(std::uint32_t{TextStart()} + Get16(75) + Get8(77));
}

void CWITaskDetail::Write(const CVeskTaskDetail& detail)
{
  if (GetAvailable() != GetCapacity())
    return; // a received item is not written
  // Must be taken before 75 and 77 are overwritten, since the former end can be computed only from
  // them.
  const std::uint16_t oldEnd = GetLength();
  Put8(0, 0);
  Put32(1, detail.GetId());
  Put32(5, detail.GetStatus());
  Put64(9, detail.GetUtcStartDate());
  Put32(17, detail.GetDuration());
  Put32(21, detail.GetMaterialId());
  Put32(25, detail.GetActivityId());
  Put32(29, detail.GetAsbuiltLayerId());
  PutDouble(33, detail.GetSurfaceOffset());
  Put32(41, detail.GetDesignSurfaceFileId());
  PutFloat(45, detail.GetPercentComplete());
  PutBytes(49, &detail.GetFileGuid(), 16);
  Put16(65, detail.GetBlob().Size());
  Put16(67, Count16(detail.Areas().size()));
  Put16(69, Count16(detail.Allocations().size()));
  Put16(71, Count16(detail.Dependencies().size()));
  Put16(73, Count16(detail.Reservations().size()));
  if (m_type >= 101) {
    Put64(78, detail.GetActualUtcStartDate());
    PutFloat(86, detail.GetTotalVolume());
  }
  if (m_type >= 104)
    PutFloat(90, detail.GetScheduledPercentComplete());
  if (m_type >= 105)
    PutBytes(94, &detail.GetTypeUuid(), 16);

  // The cuts also keep the lengths within their fields: at most 1150 in the 16-bit one and at most
  // 255 in the single byte.
  const std::string description = CutUtf8(detail.GetDescription(), kMaxDescription);
  const std::string surface = CutUtf8(detail.GetDesignSurface(), kMaxDesignSurface);
  const std::uint32_t start = TextStart();
  Put16(75, static_cast<std::uint16_t>(description.size()));
  Put8(77, static_cast<std::uint8_t>(surface.size()));
  PutBytes(start, description.data(), static_cast<std::uint32_t>(description.size()));
  // The second text follows the first without a separator, so a reader finds it only through the
  // description length at 75.
  PutBytes(start + static_cast<std::uint32_t>(description.size()), surface.data(),
           static_cast<std::uint32_t>(surface.size()));
  // When a type 105 item shrinks from texts of 110 bytes to 50, its end moves from 220 to 160 and
  // bytes 160 to 219 are cleared.
  for (std::uint32_t at = GetLength(); at < oldEnd; ++at)
    Put8(at, 0); // no stale text behind the payload
}

void CWITaskDetail::Read(CVeskTaskDetail& detail) const
{
  detail.Reset();
  detail.SetId(GetTaskId());
  detail.SetStatus(static_cast<CVeskTaskDetail::TaskStatus>(Get32(5)));
  detail.SetUtcStartDate(Get64(9));
  detail.SetDuration(Get32(17));
  detail.SetMaterialId(Get32(21));
  detail.SetActivityId(Get32(25));
  detail.SetAsbuiltLayerId(Get32(29));
  detail.SetSurfaceOffset(GetDouble(33));
  detail.SetDesignSurfaceFileId(Get32(41));
  detail.SetPercentComplete(GetFloat(45));
  VeskGuid_t guid{};
  GetBytes(49, &guid, 16);
  detail.SetFileGuid(guid);
  // These counts only reserve room; the entries and blob bytes come in messages of their own.
  // Being 16-bit, a count asks for at most 65535 entries.
  detail.GetBlob().Reserve(Get16(65));
  detail.Areas().reserve(Get16(67));
  detail.Allocations().reserve(Get16(69));
  detail.Dependencies().reserve(Get16(71));
  detail.Reservations().reserve(Get16(73));
  // Fields that an older form does not carry keep the values Reset gave them.
  if (m_type >= 101) {
    detail.SetActualUtcStartDate(Get64(78));
    detail.SetTotalVolume(GetFloat(86));
  }
  if (m_type >= 104)
    detail.SetScheduledPercentComplete(GetFloat(90));
  if (m_type >= 105) {
    GetBytes(94, &guid, 16);
    detail.SetTypeUuid(guid);
  }
  const std::uint32_t start = TextStart();
  // Both strings get their full size first, because GetBytes fills them in place.
  std::string description(Get16(75), '\0');
  std::string surface(Get8(77), '\0');
  GetBytes(start, description.data(), static_cast<std::uint32_t>(description.size()));
  GetBytes(start + static_cast<std::uint32_t>(description.size()), surface.data(),
           static_cast<std::uint32_t>(surface.size()));
  detail.SetDescription(Utf8ToString(description));
  detail.SetDesignSurface(Utf8ToString(surface));
}

// ---- CWITaskLists

namespace {
// Zero marks an unknown kind. GetLength turns it into an empty message, and Read must return on it
// before dividing by the size.
std::uint32_t EntrySize(std::uint8_t kind)
{
  switch (kind) {
  case TaskList_Allocations:
  case TaskList_Reservations:
    return 8;
  case TaskList_Dependencies:
    return 6;
  default:
    return 0;
  }
}
} // namespace

std::uint16_t CWITaskLists::GetLength() const
{
  const std::uint32_t size = EntrySize(GetListKind());
  return size ? ClampLength(8u + size * GetEntryCount()) : 0;
}

void CWITaskLists::Write(std::uint8_t kind, const CVeskTaskDetail& detail)
{
  if (GetAvailable() != GetCapacity())
    return;
  Put8(0, 0);
  Put32(1, detail.GetId());
  Put8(5, kind);
  // Allocations and reservations alike: a 32-bit id and a float.
  auto putWide = [this](const auto& list, auto id, auto value) {
    // The last wide entry, index 186, starts at 8 + 1488 = 1496 and ends at 1504, inside the 1508
    // bytes of storage.
    const std::size_t count = std::min<std::size_t>(list.size(), kMaxWideEntries);
    for (std::size_t i = 0; i < count; ++i) {
      Put32(static_cast<std::uint32_t>(8 + 8 * i), list[i].*id);
      PutFloat(static_cast<std::uint32_t>(12 + 8 * i), list[i].*value);
    }
    return count;
  };
  std::size_t count = 0;
  switch (kind) {
  case TaskList_Allocations:
    count = putWide(detail.Allocations(), &VeskAllocation::resourceId, &VeskAllocation::amount);
    break;
  case TaskList_Reservations:
    count = putWide(detail.Reservations(), &VeskReservation::id, &VeskReservation::value);
    break;
  case TaskList_Dependencies:
    // Here the storage is used up exactly: entry 249 starts at 1502 and ends at 1508.
    count = std::min<std::size_t>(detail.Dependencies().size(), kMaxNarrowEntries);
    for (std::size_t i = 0; i < count; ++i) {
      Put32(static_cast<std::uint32_t>(8 + 6 * i), detail.Dependencies()[i].taskId);
      Put16(static_cast<std::uint32_t>(12 + 6 * i), detail.Dependencies()[i].value);
    }
    break;
  default:
    break;
  }
  // Written last because it is the number of entries stored after the limit, not the size of the
  // list; an unknown kind leaves it 0.
  Put16(6, static_cast<std::uint16_t>(count));
}

// Entries are appended without clearing the list, so reading the same message twice doubles them.
bool CWITaskLists::Read(CVeskTaskDetail& detail) const
{
  const std::uint32_t size = EntrySize(GetListKind());
  if (size == 0 || GetTaskId() != detail.GetId())
    return false;
  // Entries that really arrived limit the claimed count: 40 payload bytes hold (40 - 8) / 8 = 4
  // allocations even if the message says 10. The test against 8 keeps the unsigned subtraction
  // from wrapping on a short payload.
  const std::uint32_t available = GetAvailable() > 8 ? (GetAvailable() - 8u) / size : 0;
  const std::uint32_t count = std::min<std::uint32_t>(GetEntryCount(), available);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t at = 8 + size * i;
    switch (GetListKind()) {
    case TaskList_Allocations:
      detail.Allocations().push_back({Get32(at), GetFloat(at + 4)});
      break;
    case TaskList_Reservations:
      detail.Reservations().push_back({Get32(at), GetFloat(at + 4)});
      break;
    // Only dependencies reach this branch, since EntrySize has already ruled out unknown kinds.
    default:
      detail.Dependencies().push_back({Get32(at), Get16(at + 4)});
      break;
    }
  }
  return true;
}

// ---- CWITaskArea

CWITaskArea::CWITaskArea(std::uint16_t protocolVersion)
    : CProtoWorkItem(m_payload, sizeof(m_payload)), m_parts(protocolVersion >= 12)
{
}

// The header is 8 bytes with part fields and 6 without, so both forms reach the same maximum: 8 +
// 1218 = 6 + 1220 = 1226.
std::uint16_t CWITaskArea::GetLength() const
{
  return ClampLength(m_parts ? 8u + Get16(6) : 6u + Get16(4));
}

bool CWITaskArea::SetPart(std::uint16_t length, std::uint32_t taskId, std::uint8_t parts, std::uint8_t index,
                          const std::uint8_t* source)
{
  // All checks come before the first Put, which is what leaves a refused item unchanged. An empty
  // part may come with a null source.
  if (!m_parts || length > kMaxPart || (length > 0 && !source) || GetAvailable() != GetCapacity())
    return false;
  Put32(0, taskId);
  Put8(4, parts);
  Put8(5, index);
  Put16(6, length);
  PutBytes(8, source, length);
  return true;
}

bool CWITaskArea::SetBlob(std::uint32_t taskId, const CVeskBlob& blob)
{
  if (m_parts || GetAvailable() != GetCapacity())
    return false;
  // The length sent is the one after the cut, so the receiver cannot tell from it that bytes were
  // left out.
  const std::uint16_t length = std::min<std::uint16_t>(blob.Size(), kMaxWholeBlob);
  Put32(0, taskId);
  Put16(4, length);
  PutBytes(6, blob.Get(), length);
  return true;
}

const std::uint8_t* CWITaskArea::GetPartData() const
{
  return GetPartLength() > 0 ? GetData() + (m_parts ? 8 : 6) : nullptr;
}

bool CWITaskArea::ReadArea(CVeskTaskDetail& detail) const
{
  if (m_parts || GetTaskId() != detail.GetId() || GetPartLength() == 0)
    return false;
  CVeskArea area;
  // Parsed into a local area first, so a blob that is refused leaves the detail's list untouched.
  if (!area.Set(GetPartData(), GetPartLength()))
    return false;
  detail.Areas().push_back(area);
  return true;
}

std::vector<std::unique_ptr<CWITaskArea>> MakeTaskAreaItems(std::uint32_t taskId, const CVeskBlob& blob,
                                                            std::uint16_t serverProtocolVersion)
{
  std::vector<std::unique_ptr<CWITaskArea>> items;
  const std::uint32_t size = blob.Size();
  if (size == 0)
    return items;
  if (serverProtocolVersion < 12) {
    items.push_back(std::make_unique<CWITaskArea>(serverProtocolVersion));
    items.back()->SetBlob(taskId, blob);
    return items;
  }
  const std::uint32_t parts = (size + CWITaskArea::kMaxPart - 1) / CWITaskArea::kMaxPart; // at most 54
  for (std::uint32_t index = 0; index < parts; ++index) {
    const std::uint32_t offset = index * CWITaskArea::kMaxPart;
    // A blob of 3000 bytes makes (3000 + 1217) / 1218 = 3 parts of 1218, 1218 and 564 bytes.
    const auto length = static_cast<std::uint16_t>(std::min<std::uint32_t>(size - offset, CWITaskArea::kMaxPart));
    items.push_back(std::make_unique<CWITaskArea>(serverProtocolVersion));
    items.back()->SetPart(length, taskId, static_cast<std::uint8_t>(parts), static_cast<std::uint8_t>(index),
                          blob.Get() + offset);
  }
  return items;
}

// False means either that more parts are needed or that the collection was dropped; the caller
// cannot tell which. A type 69 item counts as part 0 of 1 and completes at once.
bool CTaskAreaAssembler::Add(const CWITaskArea& part, CVeskArea& area)
{
  const std::uint8_t index = part.GetPartIndex();
  const std::uint8_t parts = part.GetNumberOfParts();
  // Part 0 restarts the collection even in the middle of another area, so the assembler recovers
  // at the next area after a loss.
  if (index == 0) {
    m_bytes.clear();
    m_taskId = part.GetTaskId();
    m_parts = parts;
    m_next = 0;
  }
  // A zero m_parts means nothing is being collected. If part 2 of 3 follows part 0, it is dropped,
  // and a late part 1 is then refused too, until a new part 0 arrives. A repeated later part also
  // drops the collection.
  if (parts == 0 || m_parts == 0 || index != m_next || parts != m_parts || part.GetTaskId() != m_taskId) {
    m_bytes.clear();
    m_parts = 0; // out of order: what was collected is dropped
    return false;
  }
  if (const std::uint8_t* data = part.GetPartData())
    m_bytes.insert(m_bytes.end(), data, data + part.GetPartLength());
  if (++m_next < m_parts)
    return false;
  // Cleared before the bytes are parsed, so the next part must be index 0 whether or not they form
  // an area.
  m_parts = 0;
  return area.Set(m_bytes.data(), m_bytes.size()); // keeps the area's id, which is not in the blob
}

// ---- CWITaskBlob

std::uint16_t CWITaskBlob::SetChunk(const std::uint8_t* source, std::uint32_t taskId, std::uint16_t total,
                                    std::uint16_t offset)
{
  if (GetAvailable() != GetCapacity())
    return 0;
  // For a total of 2500, offsets 0, 1024, 2048 and 2500 give 1024, 1024, 452 and 0 bytes. The
  // offset test comes first because a negative difference would become a huge unsigned number and
  // yield 1024.
  const std::uint16_t length =
      offset >= total ? 0 : static_cast<std::uint16_t>(std::min<std::uint32_t>(total - offset, kMaxChunk));
  Put8(0, 0);
  Put32(1, taskId);
  Put16(5, total);
  Put16(7, length);
  Put16(9, offset);
  if (source && length > 0)
    PutBytes(11, source + offset, length);
  return length;
}

bool CWITaskBlob::Read(CVeskTaskDetail& detail) const
{
  if (GetTaskId() != 0 && GetTaskId() != detail.GetId())
    return false;
  return detail.GetBlob().Set(GetChunkData(), GetTotalSize(), GetChunkLength(), GetChunkOffset());
}

// ---- CWITaskAssignmentHistory

std::size_t CWITaskAssignmentHistory::ReadEntries(CVeskAssignmentHistory& history) const
{
  const std::uint8_t kind = GetHistoryKind();
  if (kind != VeskHistory_EntryFirst && kind != VeskHistory_HistoryFirst)
    return 0;
  history.SizeTo(GetTotalEntries());
  const std::uint32_t available = GetAvailable();
  std::uint32_t at = 13;
  std::size_t stored = 0;
  for (std::uint32_t i = 0, n = GetEntryCount(); i < n; ++i) {
    // The fixed part of an entry is 4 + 8 + 8 + 1 + 1 = 22 bytes and must be present before its
    // two text lengths can be read.
    if (at + 22 > available)
      break;
    const std::uint32_t l1 = Get8(at + 20);
    const std::uint32_t l2 = Get8(at + 21);
    // Ends the loop rather than skipping the entry, because the next one is found only by adding
    // up lengths: with texts of 5 and 7 bytes, an entry at 13 is followed by one at 47.
    if (at + 22 + l1 + l2 > available)
      break; // an entry that did not arrive whole is not read
    const char* texts = reinterpret_cast<const char*>(GetData() + at + 22);
    VeskAssignmentRecord record;
    const std::uint32_t entryId = Get32(at);
    // The message names one side of the pair once, in its header, and each entry supplies the
    // other; the kind decides which is first.
    record.firstId = kind == VeskHistory_EntryFirst ? entryId : GetId();
    record.secondId = kind == VeskHistory_EntryFirst ? GetId() : entryId;
    record.firstTime = Get64(at + 4);
    record.secondTime = Get64(at + 12);
    record.firstText = Utf8ToString(std::string(texts, l1));
    record.secondText = Utf8ToString(std::string(texts + l1, l2));
    // Added in 64 bits so that a first index near the 32-bit limit cannot wrap round to the start
    // of the history. An entry that Store refuses is not counted, but the walk goes on.
    if (history.Store(std::uint64_t{GetFirstIndex()} + i, std::move(record)))
      ++stored;
    at += 22 + l1 + l2;
  }
  return stored;
}

} // namespace qelv_vesk
