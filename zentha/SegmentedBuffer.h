// A growable buffer of fixed-size records kept in segments of equal byte size, so that records
// never move while the buffer grows. A record is named by a 32-bit handle: the segment number
// shifted left by PositionBits plus the record's position inside its segment (with the usual
// arguments 16 and 16: segment x 65536 + position).
#pragma once

#include "platform/base/WinTypes.h"
#include "zentha/Allocators.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

namespace qelv_lib {

template <class T, int SegmentBits, int PositionBits> class tlDynamicSegmentedBuffer {
  static_assert(std::is_trivially_copyable_v<T>, "records are plain data");
  static_assert(SegmentBits + PositionBits <= 32 && SegmentBits > 0 && PositionBits > 0);

public:
  // The handle that names no record.
  static constexpr DWORD kNone = 0xFFFFFFFFu;

  // Records per segment: as many as fit in segmentBytes (at least one, below 2^PositionBits, so
  // that no record's handle can be kNone).
  // Without an allocator the buffer makes and owns a C-heap allocator; a given allocator is
  // shared with its other users and must outlive the buffer.
  explicit tlDynamicSegmentedBuffer(DWORD segmentBytes, tlAllocator* allocator = nullptr)
      : m_perSegment(RecordsPerSegment(segmentBytes)), m_allocator(allocator)
  {
    if (!m_allocator) {
      m_ownAllocator = std::make_unique<tlHeapAllocator>();
      m_allocator = m_ownAllocator.get();
    }
  }
  ~tlDynamicSegmentedBuffer() { RemoveAll(); }
  tlDynamicSegmentedBuffer(const tlDynamicSegmentedBuffer&) = delete;
  tlDynamicSegmentedBuffer& operator=(const tlDynamicSegmentedBuffer&) = delete;

  // Reserves n zero-filled records and returns the handle of the first; the others follow it in
  // handle order (see NextHandle). With oneRun the n records lie in one segment, consecutive in
  // memory. kNone when n is 0, when a run cannot fit a segment, or when the buffer cannot grow.
  DWORD Reserve(DWORD n, bool oneRun)
  {
    if (n == 0 || (oneRun && n > m_perSegment))
      return kNone;
    if (m_segments.empty() || m_used == m_perSegment || (oneRun && m_perSegment - m_used < n)) {
      if (!AddSegment())
        return kNone;
    }
    const DWORD first = MakeHandle(Last(), m_used);
    const std::size_t segmentsBefore = m_segments.size();
    const DWORD usedBefore = m_used;
    DWORD left = n;
    while (left > 0) {
      if (m_used == m_perSegment && !AddSegment()) {
        Rollback(segmentsBefore, usedBefore);
        return kNone;
      }
      const DWORD take = std::min(left, m_perSegment - m_used);
      std::memset(static_cast<void*>(m_segments.back() + m_used), 0, sizeof(T) * take);
      m_used += take;
      m_usedIn.back() = m_used;
      left -= take;
    }
    m_count += n;
    return first;
  }

  // The number of records reserved so far.
  DWORD GetCount() const { return m_count; }
  DWORD GetRecordsPerSegment() const { return m_perSegment; }
  DWORD GetSegmentCount() const { return static_cast<DWORD>(m_segments.size()); }

  // The record a handle names, or null when the handle names no reserved record.
  T* Get(DWORD handle) const
  {
    const DWORD segment = handle >> PositionBits;
    const DWORD position = handle & kPositionMask;
    if (handle == kNone || segment >= m_segments.size() || position >= m_usedIn[segment])
      return nullptr;
    return m_segments[segment] + position;
  }
  T* operator[](DWORD handle) const { return Get(handle); }

  // The handle that follows a record in reservation order (kNone after the last record).
  DWORD NextHandle(DWORD handle) const
  {
    if (!Get(handle))
      return kNone;
    DWORD segment = handle >> PositionBits;
    DWORD position = (handle & kPositionMask) + 1;
    if (position >= m_usedIn[segment]) {
      ++segment;
      position = 0;
    }
    const DWORD next = MakeHandle(segment, position);
    return Get(next) ? next : kNone;
  }

  // Releases every segment.
  void RemoveAll()
  {
    for (T* s : m_segments)
      m_allocator->Free(s);
    m_segments.clear();
    m_usedIn.clear();
    m_used = 0;
    m_count = 0;
  }

private:
  static constexpr DWORD kPositionMask = (PositionBits >= 32) ? 0xFFFFFFFFu : ((1u << PositionBits) - 1u);
  static constexpr std::size_t kMaxSegments = std::size_t{1} << SegmentBits;

  static DWORD RecordsPerSegment(DWORD segmentBytes)
  {
    std::size_t n = segmentBytes / sizeof(T);
    if (n == 0)
      n = 1;
    if (n > static_cast<std::size_t>(kPositionMask))
      n = static_cast<std::size_t>(kPositionMask);
    return static_cast<DWORD>(n);
  }

  static DWORD MakeHandle(DWORD segment, DWORD position)
  {
    return static_cast<DWORD>((static_cast<std::uint64_t>(segment) << PositionBits) | position);
  }
  DWORD Last() const { return static_cast<DWORD>(m_segments.size() - 1); }

  bool AddSegment()
  {
    if (m_segments.size() >= kMaxSegments)
      return false;
    void* block = m_allocator->Alloc(sizeof(T) * m_perSegment);
    if (!block)
      return false;
    m_segments.push_back(static_cast<T*>(block));
    m_usedIn.push_back(0);
    m_used = 0;
    return true;
  }

  void Rollback(std::size_t segments, DWORD used)
  {
    while (m_segments.size() > segments) {
      m_allocator->Free(m_segments.back());
      m_segments.pop_back();
      m_usedIn.pop_back();
    }
    m_used = used;
    m_usedIn.back() = used;
  }

  DWORD m_perSegment;
  tlAllocator* m_allocator;
  std::unique_ptr<tlHeapAllocator> m_ownAllocator;
  std::vector<T*> m_segments;
  std::vector<DWORD> m_usedIn; // records taken in each segment
  DWORD m_used = 0;            // records taken in the last segment
  DWORD m_count = 0;
};

} // namespace qelv_lib
