/*
 * Exercises the heap-based allocators and the ones that work outside the heap. Heap tests ask
 * HeapValidate whether a block really belongs to the expected heap. The block pool is followed
 * through its segment counts as blocks are taken and returned, which makes the order of calls in
 * those tests significant. The address-space policies are taken through reserve, commit, decommit
 * and release, with writes at the far ends of the range in between.
 */
#include "zentha/Allocators.h"
#include "zentha/VmAllocator.h"

#include "platform/base/Heap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

using qelv_lib::tlMMapFileAllocator;
using qelv_lib::tlSharedMemoryAllocator;
using qelv_lib::tlSharedMemoryHeap;
using qelv_lib::tlVmAllocator;
using qelv_lib::tlWinHeapAllocator;

namespace {

// Objects of this class live in the shared heap.
struct SharedThing : public tlSharedMemoryHeap {
  int values[64];
};

} // namespace

TEST(WinHeapAllocator, AllocatesReallocatesAndFreesInItsOwnHeap)
{
  tlWinHeapAllocator heap;
  ASSERT_NE(heap.Handle(), nullptr);
  auto* p = static_cast<char*>(heap.Alloc(100));
  ASSERT_NE(p, nullptr);
  // Four bytes include the terminator, which the string comparison after the reallocation needs.
  std::memcpy(p, "abc", 4);
  EXPECT_TRUE(HeapValidate(heap.Handle(), 0, p));
  // Growing may move the block, so p is dead from here on and only q is freed.
  auto* q = static_cast<char*>(heap.ReAlloc(p, 100000));
  ASSERT_NE(q, nullptr);
  EXPECT_STREQ(q, "abc");
  void* fresh = heap.ReAlloc(nullptr, 16); // null reallocates as a new block
  EXPECT_NE(fresh, nullptr);
  heap.Free(q);
  heap.Free(fresh);
  heap.Free(nullptr);
  heap.Compact();
}

TEST(WinHeapAllocator, LimitedHeapRefusesBeyondItsMaximum)
{
  tlWinHeapAllocator small(64 * 1024);
  // 1 MB cannot fit under the 64 KB maximum; the refusal must leave the heap able to serve the
  // small request that follows.
  EXPECT_EQ(small.Alloc(1024 * 1024), nullptr);
  EXPECT_NE(small.Alloc(1000), nullptr);
}

TEST(SharedMemoryHeap, ServesTheProcessAndDerivedObjects)
{
  ASSERT_NE(tlSharedMemoryHeap::GetHeapHandle(), nullptr);
  void* p = tlSharedMemoryHeap::Alloc(256);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(HeapValidate(tlSharedMemoryHeap::GetHeapHandle(), 0, p));
  tlSharedMemoryHeap::Free(p);
  auto* thing = new SharedThing();
  ASSERT_NE(thing, nullptr);
  // Shows that plain new on a derived class draws from the shared heap.
  EXPECT_TRUE(HeapValidate(tlSharedMemoryHeap::GetHeapHandle(), 0, thing));
  thing->values[63] = 5;
  delete thing;
}

TEST(VmAllocator, HandsOutBlocksSegmentBySegment)
{
  // 4096 / 64 = 64 blocks per segment, so the loop below fills exactly one.
  tlVmAllocator vm(4096, 64);
  std::vector<void*> blocks;
  std::set<void*> distinct;
  for (int i = 0; i < 64; ++i) {
    void* b = vm.Alloc(64);
    ASSERT_NE(b, nullptr) << i;
    std::memset(b, i, 64); // writable, and blocks do not overlap
    blocks.push_back(b);
    distinct.insert(b);
  }
  EXPECT_EQ(distinct.size(), 64u);
  EXPECT_EQ(vm.FullSegments(), 1u);
  EXPECT_EQ(vm.PartlyUsedSegments(), 0u);
  // Checked only after all the blocks are filled: had two overlapped, the later fill would have
  // replaced the earlier one's last byte.
  for (int i = 0; i < 64; ++i)
    EXPECT_EQ(static_cast<unsigned char*>(blocks[i])[63], i);

  void* second = vm.Alloc(64); // the 65th opens a second segment
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(vm.PartlyUsedSegments(), 1u);
  EXPECT_EQ(vm.FullSegments(), 1u);

  vm.Free(blocks[10]); // the first segment becomes partly used, and its block is reused next
  EXPECT_EQ(vm.FullSegments(), 0u);
  EXPECT_EQ(vm.PartlyUsedSegments(), 2u);
  // Both segments have room here; the returned block is expected before a never-used one of the
  // second segment.
  EXPECT_EQ(vm.Alloc(64), blocks[10]);

  vm.Free(second); // the second segment is empty again and kept for reuse
  EXPECT_EQ(vm.EmptySegments(), 1u);
  // The first segment is full again, so the request must fall to the kept empty segment, which
  // hands out the same address.
  EXPECT_EQ(vm.Alloc(64), second);
}

TEST(VmAllocator, RefusesOtherSizesAndIgnoresForeignPointers)
{
  tlVmAllocator vm(4096, 64);
  EXPECT_EQ(vm.Alloc(63), nullptr);
  EXPECT_EQ(vm.Alloc(65), nullptr);
  EXPECT_EQ(vm.Alloc(0), nullptr);
  auto* b = static_cast<unsigned char*>(vm.Alloc(64));
  ASSERT_NE(b, nullptr);
  int local = 0;
  vm.Free(&local); // not ours
  vm.Free(b + 1);  // not the start of a block
  vm.Free(nullptr);
  // Still one segment in use: neither the refused sizes nor the ignored pointers changed the
  // state.
  EXPECT_EQ(vm.PartlyUsedSegments(), 1u);
  vm.Free(b);
  vm.Free(b); // a second free of the same block changes nothing
  EXPECT_EQ(vm.EmptySegments(), 1u);
  EXPECT_EQ(vm.Alloc(64), b);

  tlVmAllocator tooBig(32, 64); // a block larger than a segment can never be served
  EXPECT_EQ(tooBig.Alloc(64), nullptr);
}

TEST(SharedMemoryAllocator, ReservesAndCommitsAcrossPieceBoundaries)
{
  const DWORD size = 0x5000000; // 80 MB: commits cross two 32 MB boundaries
  void* base = tlSharedMemoryAllocator::Alloc(nullptr, size, MEM_RESERVE, nullptr);
  ASSERT_NE(base, nullptr);
  void* committed = tlSharedMemoryAllocator::Alloc(base, size, MEM_COMMIT, nullptr);
  EXPECT_EQ(committed, base);
  auto* bytes = static_cast<unsigned char*>(base);
  // Touches the start, the 40 MB mark and the last byte; a piece left uncommitted there would
  // fault.
  bytes[0] = 1;
  bytes[size / 2] = 2;
  bytes[size - 1] = 3;
  EXPECT_EQ(tlSharedMemoryAllocator::Free(base, size, MEM_DECOMMIT, 0), 1);
  // Size 0 follows the VirtualFree rule for MEM_RELEASE, which gives back the whole reservation.
  EXPECT_EQ(tlSharedMemoryAllocator::Free(base, 0, MEM_RELEASE, 0), 1);
}

TEST(SharedMemoryAllocator, OtherTypesAreRefused)
{
  EXPECT_EQ(tlSharedMemoryAllocator::Alloc(nullptr, 4096, MEM_RESET, nullptr), nullptr);
  EXPECT_EQ(tlSharedMemoryAllocator::Alloc(nullptr, 4096, 0, nullptr), nullptr);
  EXPECT_EQ(tlSharedMemoryAllocator::Free(nullptr, 4096, MEM_RESET, 0), 0);
}

TEST(MMapFileAllocator, ReservesWholeSections)
{
  // The counters are process-wide, so the test compares differences rather than absolute values.
  const long before = tlMMapFileAllocator::Allocations();
  DWORD handle = 0;
  void* view = tlMMapFileAllocator::Alloc(nullptr, 1 << 20, MEM_RESERVE, &handle);
  ASSERT_NE(view, nullptr);
  EXPECT_NE(handle, 0u);
  EXPECT_EQ(tlMMapFileAllocator::Allocations(), before + 1);
  EXPECT_EQ(tlMMapFileAllocator::Alloc(view, 4096, MEM_COMMIT, &handle), view); // nothing to commit
  // The last byte of the 1 MB view is writable although the commit above named only 4096 bytes.
  static_cast<char*>(view)[(1 << 20) - 1] = 9;
  EXPECT_EQ(tlMMapFileAllocator::Free(view, 4096, MEM_DECOMMIT, handle), 1);
  const long released = tlMMapFileAllocator::Releases();
  EXPECT_EQ(tlMMapFileAllocator::Free(view, 1 << 20, MEM_RELEASE, handle), 1);
  EXPECT_EQ(tlMMapFileAllocator::Releases(), released + 1);
  EXPECT_EQ(tlMMapFileAllocator::Alloc(nullptr, 4096, MEM_RESET, &handle), nullptr);
  EXPECT_EQ(tlMMapFileAllocator::Free(nullptr, 0, MEM_RESET, 0), 0);
}
