#include "zentha/SegmentedBuffer.h"
#include "zentha/tlVector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

using qelv_lib::tlDynamicSegmentedBuffer;

namespace {

struct Point3 {
  double n, e, z;
};

// Counts blocks and can be told to refuse after a number of them.
class CountingAllocator : public qelv_lib::tlAllocator {
public:
  void* Alloc(std::size_t size) override
  {
    if (limit >= 0 && live >= limit)
      return nullptr;
    ++live;
    return std::malloc(size);
  }
  void Free(void* p) override
  {
    if (p) {
      --live;
      std::free(p);
    }
  }
  int live = 0;
  int limit = -1;
};

using Buffer = tlDynamicSegmentedBuffer<Point3, 16, 16>;

} // namespace

TEST(SegmentedBuffer, HandlesEncodeSegmentAndPosition)
{
  Buffer buf(4096); // 170 records of 24 bytes per segment
  ASSERT_EQ(buf.GetRecordsPerSegment(), 4096u / sizeof(Point3));
  const DWORD per = buf.GetRecordsPerSegment();
  EXPECT_EQ(buf.Reserve(1, false), 0u);
  EXPECT_EQ(buf.Reserve(per - 1, false), 1u);
  EXPECT_EQ(buf.Reserve(3, false), 65536u); // second segment, position 0
  EXPECT_EQ(buf.GetCount(), per + 3);
  EXPECT_EQ(buf.GetSegmentCount(), 2u);
}

TEST(SegmentedBuffer, RecordsStayInPlaceWhileGrowing)
{
  Buffer buf(256);
  const DWORD first = buf.Reserve(1, false);
  Point3* p = buf.Get(first);
  ASSERT_NE(p, nullptr);
  *p = {1, 2, 3};
  for (int i = 0; i < 1000; ++i)
    ASSERT_NE(buf.Reserve(1, false), Buffer::kNone);
  EXPECT_EQ(buf.Get(first), p);
  EXPECT_EQ(p->e, 2.0);
}

TEST(SegmentedBuffer, ReservedRecordsAreZeroAndWalkableAcrossSegments)
{
  Buffer buf(100); // 4 records per segment
  buf.Reserve(3, false);
  const DWORD h = buf.Reserve(6, false); // 1 in the first segment, 4 in the second, 1 in a third
  ASSERT_EQ(h, 3u);
  std::set<Point3*> seen;
  DWORD walk = h;
  for (int i = 0; i < 6; ++i) {
    ASSERT_NE(walk, Buffer::kNone) << i;
    Point3* rec = buf.Get(walk);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->n, 0.0);
    seen.insert(rec);
    walk = buf.NextHandle(walk);
  }
  EXPECT_EQ(walk, Buffer::kNone);
  EXPECT_EQ(seen.size(), 6u);
  EXPECT_EQ(buf.GetSegmentCount(), 3u);
}

TEST(SegmentedBuffer, OneRunStartsANewSegmentWhenTheRestIsTooShort)
{
  tlDynamicSegmentedBuffer<std::uint32_t, 16, 16> handles(32768); // 8192 per segment
  ASSERT_EQ(handles.GetRecordsPerSegment(), 8192u);
  EXPECT_EQ(handles.Reserve(8190, true), 0u);
  const DWORD run = handles.Reserve(5, true);
  EXPECT_EQ(run, 65536u);
  std::uint32_t* a = handles.Get(run);
  for (DWORD i = 0; i < 5; ++i)
    EXPECT_EQ(handles.Get(run + i), a + i);
  // The skipped tail of the first segment names no record.
  EXPECT_EQ(handles.Get(8190), nullptr);
  EXPECT_EQ(handles.NextHandle(8189), 65536u);
  EXPECT_EQ(handles.Reserve(8193, true), decltype(handles)::kNone);
  EXPECT_EQ(handles.GetCount(), 8195u);
}

TEST(SegmentedBuffer, RefusesCleanly)
{
  CountingAllocator alloc;
  {
    Buffer buf(100, &alloc);
    EXPECT_EQ(buf.Reserve(0, false), Buffer::kNone);
    alloc.limit = 2;
    EXPECT_NE(buf.Reserve(5, false), Buffer::kNone); // two segments
    EXPECT_EQ(buf.Reserve(10, false), Buffer::kNone);
    EXPECT_EQ(buf.GetCount(), 5u); // a failed reservation takes nothing
    EXPECT_EQ(alloc.live, 2);
    EXPECT_NE(buf.Reserve(3, false), Buffer::kNone); // the rest of the second segment
    EXPECT_EQ(buf.Get(Buffer::kNone), nullptr);
    EXPECT_EQ(buf.Get(5 * 65536), nullptr);
  }
  EXPECT_EQ(alloc.live, 0); // destruction released every segment
}

TEST(SegmentedBuffer, SharedAllocatorServesSeveralBuffers)
{
  CountingAllocator alloc;
  Buffer a(64, &alloc);
  tlDynamicSegmentedBuffer<std::uint32_t, 16, 16> b(64, &alloc);
  a.Reserve(10, false);
  b.Reserve(10, true);
  EXPECT_EQ(alloc.live, 5 + 1);
  a.RemoveAll();
  EXPECT_EQ(alloc.live, 1);
  EXPECT_EQ(a.GetCount(), 0u);
}

TEST(TlVector, BehavesAsAStandardVector)
{
  qelv_lib::tlVector<unsigned long> v;
  v.reserve(4);
  for (unsigned long i = 0; i < 5; ++i)
    v.push_back(i * 10);
  EXPECT_EQ(v.size(), 5u);
  EXPECT_EQ(v[3], 30u);
  unsigned long sum = 0;
  for (auto it = v.begin(); it != v.end(); ++it)
    sum += *it;
  EXPECT_EQ(sum, 100u);
  v.clear();
  EXPECT_TRUE(v.empty());
  qelv_lib::tlVector<int> w{1, 2, 3};
  EXPECT_EQ(w.back(), 3);
}
