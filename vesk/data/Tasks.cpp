#include "vesk/data/Tasks.h"

#include "vesk/data/JavaTime.h"

#include <algorithm>
#include <cstring>

namespace qelv_vesk {

namespace {

void PutBe(std::uint8_t* at, std::uint64_t value, unsigned bytes)
{
  for (unsigned i = bytes; i-- > 0; value >>= 8)
    at[i] = static_cast<std::uint8_t>(value);
}

std::uint64_t GetBe(const std::uint8_t* at, unsigned bytes)
{
  std::uint64_t value = 0;
  for (unsigned i = 0; i < bytes; ++i)
    value = (value << 8) | at[i];
  return value;
}

void PutDoubleBe(std::uint8_t* at, double value)
{
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  PutBe(at, bits, 8);
}

double GetDoubleBe(const std::uint8_t* at)
{
  const std::uint64_t bits = GetBe(at, 8);
  double value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

} // namespace

// ---- CVeskBlob

CVeskBlob::CVeskBlob(std::uint16_t size)
{
  Reserve(size);
}

CVeskBlob::CVeskBlob(const std::uint8_t* bytes, std::uint16_t size)
{
  Set(bytes, size);
}

CVeskBlob::CVeskBlob(const CVeskBlob& other)
{
  Set(other.Get(), other.Size());
}

CVeskBlob& CVeskBlob::operator=(const CVeskBlob& other)
{
  if (&other != this)
    Set(other.Get(), other.Size());
  return *this;
}

CVeskBlob::~CVeskBlob() = default;

void CVeskBlob::Reserve(std::uint16_t size)
{
  Free();
  if (size != 0) {
    m_data = std::make_unique<std::uint8_t[]>(size);
    m_size = size;
  }
  m_mask = 0;
}

void CVeskBlob::Set(const std::uint8_t* bytes, std::uint16_t size)
{
  Free();
  if (bytes && size != 0) {
    m_data = std::make_unique<std::uint8_t[]>(size);
    std::memcpy(m_data.get(), bytes, size);
    m_size = size;
  }
  m_mask = ~std::uint64_t{0};
}

bool CVeskBlob::Set(const std::uint8_t* piece, std::uint16_t total, std::uint16_t length, std::uint16_t offset)
{
  if (std::uint32_t{offset} + length > total || (length > 0 && !piece))
    return false; // a piece beyond the announced total is never written
  if (m_data && m_size != total)
    Free();
  if (!m_data) {
    if (total == 0)
      return true;
    m_data = std::make_unique<std::uint8_t[]>(total);
    m_size = total;
    m_mask = 0;
  }
  if (length > 0)
    std::memcpy(m_data.get() + offset, piece, length);
  const std::uint32_t first = (offset / kPieceSize) % 64;
  const std::uint32_t last = length > 0 ? offset / kPieceSize + (length - 1u) / kPieceSize : first;
  for (std::uint32_t bit = first; bit <= last && bit < 64; ++bit)
    m_mask |= std::uint64_t{1} << bit;
  return true;
}

bool CVeskBlob::IsComplete() const
{
  if (m_size == 0)
    return true;
  const std::uint32_t pieces = m_size / kPieceSize + 1u; // at most 64
  const std::uint64_t needed = pieces >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << pieces) - 1;
  return (m_mask & needed) == needed;
}

void CVeskBlob::Free()
{
  m_data.reset();
  m_size = 0;
}

CVeskBlob* CVeskBlob::Clone() const
{
  return new CVeskBlob(Get(), Size());
}

// ---- CVeskArea

bool CVeskArea::operator==(const CVeskArea& other) const
{
  if (m_regionType != other.m_regionType || m_flags != other.m_flags || m_firstColour != other.m_firstColour ||
      m_secondColour != other.m_secondColour || m_points.size() != other.m_points.size())
    return false;
  for (std::size_t i = 0; i < m_points.size(); ++i)
    if (m_points[i].first != other.m_points[i].first || m_points[i].second != other.m_points[i].second)
      return false;
  return true;
}

void CVeskArea::RemovePoint(std::size_t index)
{
  if (index < m_points.size())
    m_points.erase(m_points.begin() + static_cast<std::ptrdiff_t>(index));
}

VeskPoint CVeskArea::GetPoint(std::size_t index) const
{
  return index < m_points.size() ? m_points[index] : VeskPoint{};
}

void CVeskArea::SetPolygon(const std::vector<VeskPoint>& points, std::uint32_t first, std::uint32_t second)
{
  SetColors(first, second);
  m_points = points;
}

void CVeskArea::Clear()
{
  m_points.clear();
  m_firstColour = 0;
  m_secondColour = 0;
  m_regionType = TaskRegionTypeId{};
  m_flags = 0;
}

bool CVeskArea::GetBlob(CVeskBlob& blob) const
{
  std::uint8_t* data = blob.Get();
  if (!data || blob.Size() < kBlobHeaderSize)
    return false;
  const std::size_t room = (blob.Size() - kBlobHeaderSize) / kPointSize;
  const std::size_t count = std::min(room, m_points.size());
  PutBe(data, m_firstColour, 4);
  PutBe(data + 4, m_secondColour, 4);
  data[8] = static_cast<std::uint8_t>(m_regionType);
  data[9] = m_flags;
  PutBe(data + 10, count, 2);
  for (std::size_t k = 0; k < count; ++k) {
    PutDoubleBe(data + kBlobHeaderSize + kPointSize * k, m_points[k].first);
    PutDoubleBe(data + kBlobHeaderSize + kPointSize * k + 8, m_points[k].second);
  }
  return true;
}

bool CVeskArea::Set(const CVeskBlob& blob)
{
  return Set(blob.Get(), blob.Size());
}

bool CVeskArea::Set(const std::uint8_t* bytes, std::size_t length)
{
  if (!bytes || length < kBlobHeaderSize)
    return false;
  const std::size_t count = GetBe(bytes + 10, 2);
  if (count > (length - kBlobHeaderSize) / kPointSize)
    return false; // more points claimed than the blob holds
  m_firstColour = static_cast<std::uint32_t>(GetBe(bytes, 4));
  m_secondColour = static_cast<std::uint32_t>(GetBe(bytes + 4, 4));
  m_regionType = static_cast<TaskRegionTypeId>(bytes[8]);
  m_flags = bytes[9];
  m_points.resize(count);
  for (std::size_t k = 0; k < count; ++k) {
    m_points[k].first = GetDoubleBe(bytes + kBlobHeaderSize + kPointSize * k);
    m_points[k].second = GetDoubleBe(bytes + kBlobHeaderSize + kPointSize * k + 8);
  }
  return true;
}

// ---- CVeskTaskDetail

CVeskTaskDetail::~CVeskTaskDetail() = default;

CVeskTaskDetail& CVeskTaskDetail::operator=(const CVeskTaskDetail& other) = default;

CVeskTaskDetail* CVeskTaskDetail::Clone() const
{
  auto* detail = new CVeskTaskDetail();
  *detail = *this;
  return detail;
}

void CVeskTaskDetail::Set(const std::wstring& description, std::uint32_t duration, std::uint64_t utcStartDate)
{
  m_description = description;
  m_duration = duration;
  m_utcStartDate = utcStartDate != 0 ? utcStartDate : GetJavaTimeNow();
}

void CVeskTaskDetail::Reset()
{
  m_id = 0;
  m_description.clear();
  m_designSurface.clear();
  m_utcStartDate = m_estimatedUtcStartDate = m_actualUtcStartDate = 0;
  m_duration = m_estimatedDuration = m_actualDuration = 0;
  m_allocations.clear();
  m_reservations.clear();
  m_dependencies.clear();
  m_areas.clear();
  m_blob.Free();
  m_materialId = m_activityId = m_asbuiltLayerId = m_designSurfaceFileId = 0;
  m_totalVolume = m_percentComplete = m_scheduledPercentComplete = 0;
  m_surfaceOffset = 0;
  m_status = TaskStatus{};
  m_fileGuid = VeskGuid_t{};
  m_typeUuid = VeskGuid_t{};
}

bool CVeskTaskDetail::IsComplete() const
{
  return m_blob.IsComplete() && m_allocations.IsComplete() && m_reservations.IsComplete() &&
         m_dependencies.IsComplete() && m_areas.IsComplete();
}

// ---- CVeskAssignmentHistory

void CVeskAssignmentHistory::SizeTo(std::size_t total)
{
  if (total > m_records.size()) {
    m_records.resize(total);
    m_received.resize(total, false);
  }
}

bool CVeskAssignmentHistory::Store(std::size_t index, VeskAssignmentRecord record)
{
  if (index >= m_records.size())
    return false;
  m_records[index] = std::move(record);
  m_received[index] = true;
  return true;
}

bool CVeskAssignmentHistory::IsComplete() const
{
  return std::all_of(m_received.begin(), m_received.end(), [](bool b) { return b; });
}

} // namespace qelv_vesk
