// Site tasks: the task list (id and name), and the full detail of a task with its schedule,
// lists, work areas and data blob, as the site server hands them out.
//
// A detail arrives in several messages: the detail itself announces how many allocations,
// reservations, dependencies and areas follow and how large the blob is, and the later messages
// append entries and blob pieces. The detail is complete when every list holds exactly the
// announced number of entries and every blob piece arrived.
//
// Areas travel inside blobs in a fixed big-endian layout (see CVeskArea).
#pragma once

#include "vesk/data/SiteLists.h"
#include "vesk/data/VeskGuid.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qelv_vesk {

class CVeskTask : public CVeskPlainEntry<CVeskTask> {
public:
  using CVeskPlainEntry::CVeskPlainEntry;
};

class CVeskTasks : public CVeskNamedList<CVeskTask> {
public:
  using CVeskNamedList::CVeskNamedList;
  using CVeskNamedList::operator=;
};

// The entries of a task's lists, their fields in the order the task-lists message carries them.
struct VeskAllocation {
  std::uint32_t resourceId = 0;
  float amount = 0;
  bool operator==(const VeskAllocation&) const = default;
};
struct VeskReservation {
  std::uint32_t id = 0;
  float value = 0;
  bool operator==(const VeskReservation&) const = default;
};
struct VeskDependency {
  std::uint32_t taskId = 0;
  std::uint16_t value = 0;
  bool operator==(const VeskDependency&) const = default;
};

// A polygon vertex: first and second coordinate.
struct VeskPoint {
  double first = 0;
  double second = 0;
};

// The kind of a task region, as the server sends it (one byte on the wire).
enum TaskRegionTypeId : std::uint32_t {};

// A blob of at most 65535 bytes, filled whole or in 1024-byte pieces. Bit n of the piece mask
// stands for the piece starting at byte n * 1024.
class CVeskBlob {
public:
  static constexpr std::uint32_t kPieceSize = 1024;
  // `size` bytes, all zero, no piece received (size 0: an empty blob).
  explicit CVeskBlob(std::uint16_t size = 0);
  // A copy of the bytes, complete (as Set with two arguments).
  CVeskBlob(const std::uint8_t* bytes, std::uint16_t size);
  // A complete copy of the other blob's bytes (as Set with two arguments).
  CVeskBlob(const CVeskBlob& other);
  CVeskBlob& operator=(const CVeskBlob& other);
  ~CVeskBlob();

  std::uint8_t* Get() { return m_data.get(); }
  const std::uint8_t* Get() const { return m_data.get(); }
  std::uint16_t Size() const { return m_size; }
  std::uint64_t PieceMask() const { return m_mask; }

  // Frees the data, then holds `size` zero bytes with no piece received.
  void Reserve(std::uint16_t size);
  // Frees the data, then copies the bytes (empty for a null pointer or size 0); complete.
  void Set(const std::uint8_t* bytes, std::uint16_t size);
  // Stores one piece of a blob of `total` bytes at `offset` and marks its pieces received. A
  // blob holding another total starts afresh. A piece reaching past the total (or without
  // bytes) is refused and changes nothing: false.
  bool Set(const std::uint8_t* piece, std::uint16_t total, std::uint16_t length, std::uint16_t offset);
  // True for an empty blob, else when pieces 0 to size / 1024 all arrived (a size that is a
  // whole multiple of 1024 needs an empty piece at offset = size as well).
  bool IsComplete() const;
  // Releases the data: size 0.
  void Free();
  // A new complete copy; the caller owns it.
  CVeskBlob* Clone() const;

private:
  std::unique_ptr<std::uint8_t[]> m_data;
  std::uint16_t m_size = 0;
  std::uint64_t m_mask = 0;
};

// A work area: a polygon with two colours (24-bit RGB, red in bits 16-23), a region type, flags
// and an id. Its blob form (big-endian):
//   0 first colour, 4 second colour, 8 region type (low byte), 9 flags, 10 16-bit point count
//   n, 12 + 16k point k (two doubles). The id is not part of it.
class CVeskArea {
public:
  static constexpr std::uint16_t kBlobHeaderSize = 12;
  static constexpr std::uint16_t kPointSize = 16;
  CVeskArea() = default;
  CVeskArea(const CVeskArea&) = default;
  CVeskArea& operator=(const CVeskArea&) = default;
  // Region type, flags, colours and every point equal; the id is not compared.
  bool operator==(const CVeskArea& other) const;
  CVeskArea* Clone() const { return new CVeskArea(*this); }

  void SetFlags(std::uint8_t flags) { m_flags = flags; }
  std::uint8_t GetFlags() const { return m_flags; }
  void SetId(std::uint32_t id) { m_id = id; }
  // The low 16 bits of the id.
  std::uint16_t GetId() const { return static_cast<std::uint16_t>(m_id); }
  void SetRegionTypeId(TaskRegionTypeId type) { m_regionType = type; }
  TaskRegionTypeId GetRegionTypeId() const { return m_regionType; }
  void SetColors(std::uint32_t first, std::uint32_t second)
  {
    m_firstColour = first;
    m_secondColour = second;
  }
  void GetColors(std::uint32_t& first, std::uint32_t& second) const
  {
    first = m_firstColour;
    second = m_secondColour;
  }

  void AddPoint(const VeskPoint& point) { m_points.push_back(point); }
  // Nothing for an index out of range.
  void RemovePoint(std::size_t index);
  // A zero point for an index out of range.
  VeskPoint GetPoint(std::size_t index) const;
  void GetPoints(std::vector<VeskPoint>& points) const { points = m_points; }
  std::size_t GetSizeOfPolygon() const { return m_points.size(); }
  void SetPolygon(const std::vector<VeskPoint>& points, std::uint32_t first, std::uint32_t second);
  // No points; colours, region type and flags 0; the id stays.
  void Clear();

  static constexpr std::uint16_t GetBlobHeaderSize() { return kBlobHeaderSize; }
  std::size_t GetBlobSize() const { return kBlobHeaderSize + kPointSize * m_points.size(); }
  // Writes the area into the blob's data, as many points as it holds (the caller reserves
  // GetBlobSize bytes first). False, writing nothing, for a blob shorter than the header.
  bool GetBlob(CVeskBlob& blob) const;
  // Reads the area from a blob; the id stays. False, with the area unchanged, for a blob
  // shorter than the header or holding fewer points than its count claims.
  bool Set(const CVeskBlob& blob);
  bool Set(const std::uint8_t* bytes, std::size_t length);

private:
  std::vector<VeskPoint> m_points;
  std::uint32_t m_secondColour = 0;
  std::uint32_t m_firstColour = 0;
  TaskRegionTypeId m_regionType{};
  std::uint8_t m_flags = 0;
  std::uint32_t m_id = 0;
};

// A list of a task detail with room for the number of entries a detail message announced. Its
// room is what `reserve` last set, never less than its size (appending past it widens it);
// `clear` keeps it. The list is complete when it holds exactly as many entries as it has room
// for.
template <class T> class CVeskTaskList {
public:
  using iterator = typename std::vector<T>::iterator;
  using const_iterator = typename std::vector<T>::const_iterator;

  std::size_t size() const { return m_items.size(); }
  bool empty() const { return m_items.empty(); }
  std::size_t capacity() const { return m_room; }
  // Room for exactly `count` entries (never below the current size).
  void reserve(std::size_t count)
  {
    m_room = count > m_items.size() ? count : m_items.size();
    m_items.reserve(m_room);
  }
  void push_back(const T& item)
  {
    m_items.push_back(item);
    if (m_items.size() > m_room)
      m_room = m_items.size();
  }
  void clear() { m_items.clear(); }
  iterator erase(const_iterator at) { return m_items.erase(at); }
  iterator erase(const_iterator first, const_iterator last) { return m_items.erase(first, last); }
  T& operator[](std::size_t i) { return m_items[i]; }
  const T& operator[](std::size_t i) const { return m_items[i]; }
  iterator begin() { return m_items.begin(); }
  iterator end() { return m_items.end(); }
  const_iterator begin() const { return m_items.begin(); }
  const_iterator end() const { return m_items.end(); }
  bool IsComplete() const { return m_items.size() == m_room; }

private:
  std::vector<T> m_items;
  std::size_t m_room = 0;
};

class CVeskTaskDetail {
public:
  // The status code as the server sends it.
  enum TaskStatus : std::uint32_t {};

  CVeskTaskDetail() = default;
  explicit CVeskTaskDetail(std::uint32_t id) : m_id(id) {}
  CVeskTaskDetail(const CVeskTaskDetail&) = default;
  virtual ~CVeskTaskDetail();
  virtual CVeskTaskDetail& operator=(const CVeskTaskDetail& other);
  // A new detail assigned from this one; the caller owns it.
  virtual CVeskTaskDetail* Clone() const;

  std::uint32_t GetId() const { return m_id; }
  const std::wstring& GetDescription() const { return m_description; }
  const std::wstring& GetDesignSurface() const { return m_designSurface; }
  std::uint64_t GetUtcStartDate() const { return m_utcStartDate; }
  std::uint64_t GetEstimatedUtcStartDate() const { return m_estimatedUtcStartDate; }
  std::uint64_t GetActualUtcStartDate() const { return m_actualUtcStartDate; }
  std::uint32_t GetDuration() const { return m_duration; }
  std::uint32_t GetEstimatedDuration() const { return m_estimatedDuration; }
  std::uint32_t GetActualDuration() const { return m_actualDuration; }
  CVeskBlob& GetBlob() { return m_blob; }
  const CVeskBlob& GetBlob() const { return m_blob; }
  std::uint32_t GetMaterialId() const { return m_materialId; }
  std::uint32_t GetActivityId() const { return m_activityId; }
  std::uint32_t GetAsbuiltLayerId() const { return m_asbuiltLayerId; }
  const VeskGuid_t& GetFileGuid() const { return m_fileGuid; }
  float GetTotalVolume() const { return m_totalVolume; }
  float GetPercentComplete() const { return m_percentComplete; }
  float GetScheduledPercentComplete() const { return m_scheduledPercentComplete; }
  double GetSurfaceOffset() const { return m_surfaceOffset; }
  TaskStatus GetStatus() const { return m_status; }
  std::uint32_t GetDesignSurfaceFileId() const { return m_designSurfaceFileId; }
  const VeskGuid_t& GetTypeUuid() const { return m_typeUuid; }
  CVeskTaskList<VeskAllocation>& Allocations() { return m_allocations; }
  const CVeskTaskList<VeskAllocation>& Allocations() const { return m_allocations; }
  CVeskTaskList<VeskReservation>& Reservations() { return m_reservations; }
  const CVeskTaskList<VeskReservation>& Reservations() const { return m_reservations; }
  CVeskTaskList<VeskDependency>& Dependencies() { return m_dependencies; }
  const CVeskTaskList<VeskDependency>& Dependencies() const { return m_dependencies; }
  CVeskTaskList<CVeskArea>& Areas() { return m_areas; }
  const CVeskTaskList<CVeskArea>& Areas() const { return m_areas; }

  // Takes effect only while the id is 0: the first id set stays.
  void SetId(std::uint32_t id)
  {
    if (m_id == 0)
      m_id = id;
  }
  void SetDescription(const std::wstring& text) { m_description = text; }
  void SetDesignSurface(const std::wstring& text) { m_designSurface = text; }
  void SetUtcStartDate(std::uint64_t time) { m_utcStartDate = time; }
  void SetActualUtcStartDate(std::uint64_t time) { m_actualUtcStartDate = time; }
  void SetDuration(std::uint32_t duration) { m_duration = duration; }
  void SetBlob(const CVeskBlob& blob) { m_blob = blob; }
  void SetBlob(const std::uint8_t* bytes, std::uint16_t length) { m_blob.Set(bytes, length); }
  void SetMaterialId(std::uint32_t id) { m_materialId = id; }
  void SetActivityId(std::uint32_t id) { m_activityId = id; }
  void SetAsbuiltLayerId(std::uint32_t id) { m_asbuiltLayerId = id; }
  void SetFileGuid(const VeskGuid_t& guid) { m_fileGuid = guid; }
  void SetTotalVolume(float volume) { m_totalVolume = volume; }
  void SetPercentComplete(float percent) { m_percentComplete = percent; }
  void SetScheduledPercentComplete(float percent) { m_scheduledPercentComplete = percent; }
  void SetSurfaceOffset(double offset) { m_surfaceOffset = offset; }
  void SetStatus(TaskStatus status) { m_status = status; }
  void SetDesignSurfaceFileId(std::uint32_t id) { m_designSurfaceFileId = id; }
  void SetTypeUuid(const VeskGuid_t& guid) { m_typeUuid = guid; }

  // Description, duration and start date; a start date of 0 becomes the current time.
  void Set(const std::wstring& description, std::uint32_t duration, std::uint64_t utcStartDate);
  // Every field to its default; the lists emptied with their room kept; the blob freed.
  void Reset();
  // The blob is complete and every list holds exactly the entries it has room for.
  bool IsComplete() const;

private:
  std::uint32_t m_id = 0;
  std::wstring m_description;
  std::uint64_t m_utcStartDate = 0;
  std::uint64_t m_estimatedUtcStartDate = 0;
  std::uint64_t m_actualUtcStartDate = 0;
  std::uint32_t m_duration = 0;
  std::uint32_t m_estimatedDuration = 0;
  std::uint32_t m_actualDuration = 0;
  CVeskTaskList<VeskAllocation> m_allocations;
  CVeskTaskList<VeskReservation> m_reservations;
  CVeskTaskList<VeskDependency> m_dependencies;
  CVeskTaskList<CVeskArea> m_areas;
  CVeskBlob m_blob;
  std::uint32_t m_materialId = 0;
  std::uint32_t m_activityId = 0;
  std::uint32_t m_asbuiltLayerId = 0;
  std::uint32_t m_designSurfaceFileId = 0;
  std::wstring m_designSurface;
  VeskGuid_t m_fileGuid{};
  float m_totalVolume = 0;
  float m_percentComplete = 0;
  float m_scheduledPercentComplete = 0;
  double m_surfaceOffset = 0;
  TaskStatus m_status{};
  VeskGuid_t m_typeUuid{};
};

// How a history's entries pair their id with the history's own id.
enum VeskHistoryType : std::uint8_t {
  VeskHistory_EntryFirst = 1,  // (entry id, history id)
  VeskHistory_HistoryFirst = 2, // (history id, entry id)
};

// One assignment-history entry: the id pair, two times and two texts.
struct VeskAssignmentRecord {
  std::uint32_t firstId = 0;
  std::uint32_t secondId = 0;
  std::uint64_t firstTime = 0;
  std::uint64_t secondTime = 0;
  std::wstring firstText;
  std::wstring secondText;
};

// The assignment history of one task or client, filled from one or more messages, each carrying
// a run of entries from a given index.
class CVeskAssignmentHistory {
public:
  CVeskAssignmentHistory() = default;
  CVeskAssignmentHistory(std::uint32_t id, VeskHistoryType type) : m_id(id), m_type(type) {}

  std::uint32_t GetId() const { return m_id; }
  VeskHistoryType GetType() const { return m_type; }
  // Room for at least `total` entries.
  void SizeTo(std::size_t total);
  // Stores the entry at `index`; false (nothing stored) beyond the history's size.
  bool Store(std::size_t index, VeskAssignmentRecord record);
  std::size_t Size() const { return m_records.size(); }
  const VeskAssignmentRecord& operator[](std::size_t index) const { return m_records[index]; }
  // Every entry arrived.
  bool IsComplete() const;

private:
  std::uint32_t m_id = 0;
  VeskHistoryType m_type = VeskHistory_EntryFirst;
  std::vector<VeskAssignmentRecord> m_records;
  std::vector<bool> m_received;
};

} // namespace qelv_vesk
