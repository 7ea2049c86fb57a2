/*
 * Exercises the Win32 style heap, global and virtual memory calls and checks results, last-error
 * codes and memory contents together. Heap tests make their own heap, except the one on the
 * process heap, and follow a block from allocation through resizing to refusal once its heap or
 * the block is gone. The virtual memory tests walk pages through reserve, commit, protect,
 * decommit and release. GetLastError is read straight after the failing call, because a later call
 * may replace the code. Memory figures are compared as bounds or relations, since the real numbers
 * depend on the machine.
 */
#include "platform/base/Heap.h"

#include "platform/base/WinError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <malloc.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Walks the range byte by byte and stops at the first one that is not zero; an empty range counts
// as zero.
bool AllZero(const void* p, size_t n)
{
  const auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i) {
    if (b[i] != 0)
      return false;
  }
  return true;
}

TEST(Heap, DestroyFreesEveryBlockOfTheHeap)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' allocators do not report through mallinfo2";
#endif
  // The figure covers the whole process, so the test compares against this starting value rather
  // than against zero.
  const size_t before = mallinfo2().uordblks;
  HANDLE heap = HeapCreate(0, 0, 0);
  ASSERT_NE(heap, nullptr);
  // Each block is 65472 bytes, below glibc's default mmap threshold of 128 KiB; a block above it
  // would be counted in hblkhd and not in uordblks.
  for (int i = 0; i < 1000; ++i)
    ASSERT_NE(HeapAlloc(heap, 0, 64 * 1024 - 64), nullptr);
  // The blocks add up to 65,472,000 bytes and the bound asks for 61,440,000, which leaves room for
  // memory freed elsewhere meanwhile.
  EXPECT_GT(mallinfo2().uordblks, before + 60 * 1000 * 1024);
  EXPECT_TRUE(HeapDestroy(heap));
  // One MiB of slack allows for bookkeeping, yet 17 blocks left behind (1,113,024 bytes) would
  // already exceed it.
  EXPECT_LT(mallinfo2().uordblks, before + 1024 * 1024);
  // The handle is gone with the heap.
  EXPECT_EQ(HeapAlloc(heap, 0, 16), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(HeapDestroy(heap));
}

TEST(Heap, BlocksAreSizedZeroedAndOwned)
{
  HANDLE heap = HeapCreate(0, 0, 0);
  auto* p = static_cast<char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 100));
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(AllZero(p, 100));
  EXPECT_EQ(HeapSize(heap, 0, p), 100u);
  // The pattern tells old bytes from new ones: after growth to 5000, index 99 must still hold 7
  // while the 4900 bytes from index 100 on must be zero.
  std::memset(p, 7, 100);
  p = static_cast<char*>(HeapReAlloc(heap, HEAP_ZERO_MEMORY, p, 5000));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[99], 7);
  EXPECT_TRUE(AllZero(p + 100, 4900));
  EXPECT_EQ(HeapSize(heap, 0, p), 5000u);
  // Growing in place only is refused; shrinking in place keeps the address.
  EXPECT_EQ(HeapReAlloc(heap, HEAP_REALLOC_IN_PLACE_ONLY, p, 1 << 20), nullptr);
  EXPECT_EQ(HeapReAlloc(heap, HEAP_REALLOC_IN_PLACE_ONLY, p, 10), p);
  // The size reported is the one last asked for, not the capacity the block once had.
  EXPECT_EQ(HeapSize(heap, 0, p), 10u);
  EXPECT_TRUE(HeapValidate(heap, 0, p));
  // With a null block the question is about the heap as a whole.
  EXPECT_TRUE(HeapValidate(heap, 0, nullptr));

  // A pointer of another heap is refused rather than freed.
  HANDLE other = HeapCreate(0, 0, 0);
  void* q = HeapAlloc(other, 0, 8);
  EXPECT_FALSE(HeapFree(heap, 0, q));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // HeapSize signals failure with the largest SIZE_T, because 0 is a possible size of a real
  // block.
  EXPECT_EQ(HeapSize(heap, 0, q), static_cast<SIZE_T>(-1));
  EXPECT_FALSE(HeapValidate(heap, 0, q));
  // The refused HeapFree above must have left q alive, or its own heap could not free it now.
  EXPECT_TRUE(HeapFree(other, 0, q));
  EXPECT_TRUE(HeapFree(heap, 0, p));
  EXPECT_FALSE(HeapFree(heap, 0, p)); // twice
  EXPECT_NE(HeapCompact(heap, 0), 0u);
  HeapDestroy(other);
  HeapDestroy(heap);
}

TEST(Heap, AHeapDestroyedOnAnotherThreadIsRefusedOnOneThatUsedIt)
{
  HANDLE heap = HeapCreate(0, 0, 0);
  // This thread has to use the heap before it is destroyed elsewhere; otherwise the test would not
  // cover a thread that has already worked with the handle.
  void* p = HeapAlloc(heap, 0, 16);
  ASSERT_NE(p, nullptr);
  // Joining at once puts the destruction before the calls below, so their results do not depend on
  // timing.
  std::thread([heap] { EXPECT_TRUE(HeapDestroy(heap)); }).join();
  EXPECT_EQ(HeapAlloc(heap, 0, 16), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // The block went with its heap. The stale pointer is only passed as an argument here and is
  // never read through.
  EXPECT_EQ(HeapSize(heap, 0, p), static_cast<SIZE_T>(-1));
  EXPECT_FALSE(HeapFree(heap, 0, p));
  // Another heap's handle works at once.
  HANDLE other = HeapCreate(0, 0, 0);
  void* q = HeapAlloc(other, 0, 16);
  EXPECT_NE(q, nullptr);
  EXPECT_TRUE(HeapFree(other, 0, q));
  EXPECT_TRUE(HeapDestroy(other));
}

TEST(Heap, FixedSizeHeapRefusesMoreThanItsMaximum)
{
  // The third argument caps the heap at 4096 bytes; the other heaps in these tests pass 0 and grow
  // as needed.
  HANDLE heap = HeapCreate(0, 0, 4096);
  void* a = HeapAlloc(heap, 0, 3000);
  ASSERT_NE(a, nullptr);
  // 3000 + 2000 = 5000 is over the 4096 limit, although either block would fit alone.
  EXPECT_EQ(HeapAlloc(heap, 0, 2000), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_EQ(HeapReAlloc(heap, 0, a, 5000), nullptr);
  // A refused HeapReAlloc leaves the old block valid and still owned by the caller, so it can be
  // freed, and that makes room for the 2000 bytes below.
  EXPECT_TRUE(HeapFree(heap, 0, a));
  EXPECT_NE(HeapAlloc(heap, 0, 2000), nullptr);
  HeapDestroy(heap);
}

TEST(Heap, ProcessHeapIsOneAndCannotBeDestroyed)
{
  HANDLE heap = GetProcessHeap();
  EXPECT_EQ(heap, GetProcessHeap());
  void* p = HeapAlloc(heap, 0, 10);
  EXPECT_NE(p, nullptr);
  EXPECT_FALSE(HeapDestroy(heap));
  // The refused destroy must not have touched the blocks: p is still freed normally.
  EXPECT_TRUE(HeapFree(heap, 0, p));
}

TEST(GlobalMemory, MoveableBlocksLockAndUnlock)
{
  // GHND combines GMEM_MOVEABLE with GMEM_ZEROINIT, hence the handle that differs from the address
  // and the zeroed contents.
  HGLOBAL h = GlobalAlloc(GHND, 64);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalSize(h), 64u);
  auto* p = static_cast<char*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  EXPECT_NE(static_cast<void*>(p), h); // a moveable block is named by a handle
  EXPECT_TRUE(AllZero(p, 64));
  // Locks are counted. Two locks need two unlocks: the first returns TRUE with one lock left, the
  // second returns FALSE with ERROR_SUCCESS, and only the error code tells that from a failed
  // call.
  EXPECT_EQ(GlobalLock(h), p);
  EXPECT_TRUE(GlobalUnlock(h));  // still locked once
  EXPECT_FALSE(GlobalUnlock(h)); // now unlocked
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_FALSE(GlobalUnlock(h)); // was not locked
  EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  std::strcpy(p, "keep");
  // The handle stays the same when the block grows, but the address may not, so the pointer is
  // fetched again with GlobalLock.
  EXPECT_EQ(GlobalReAlloc(h, 1 << 16, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
  p = static_cast<char*>(GlobalLock(h));
  EXPECT_STREQ(p, "keep");
  // The block held 64 bytes before, so zeroing is promised only from offset 64 on.
  EXPECT_TRUE(AllZero(p + 64, (1 << 16) - 64));
  GlobalUnlock(h);
  EXPECT_EQ(GlobalHandle(p), h);
  EXPECT_EQ(GlobalFree(h), nullptr);
  // GlobalFree returns null on success and the handle itself on failure.
  EXPECT_EQ(GlobalFree(h), h); // a freed handle is refused
  EXPECT_EQ(GlobalSize(h), 0u);
}

TEST(GlobalMemory, FixedBlockIsItsOwnAddress)
{
  // GPTR asks for a fixed, zeroed block, so the handle can be read as a pointer without locking.
  HGLOBAL h = GlobalAlloc(GPTR, 32);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalLock(h), h);
  EXPECT_TRUE(AllZero(h, 32));
  // GMEM_MOVEABLE lets a fixed block change its address here; from now on only the returned handle
  // is valid.
  HGLOBAL bigger = GlobalReAlloc(h, 1 << 20, GMEM_MOVEABLE);
  ASSERT_NE(bigger, nullptr);
  EXPECT_EQ(GlobalSize(bigger), static_cast<SIZE_T>(1 << 20));
  EXPECT_EQ(GlobalFree(bigger), nullptr);
}

TEST(VirtualMemory, ReserveCommitProtectAndRelease)
{
  const SIZE_T page = static_cast<SIZE_T>(::sysconf(_SC_PAGESIZE));
  auto* base = static_cast<char*>(VirtualAlloc(nullptr, 1 << 20, MEM_RESERVE, PAGE_NOACCESS));
  ASSERT_NE(base, nullptr);
  // Reservations start on a 64 KiB boundary, which is coarser than a page.
  EXPECT_EQ(reinterpret_cast<UINT_PTR>(base) % 65536, 0u);
  // Committing returns the start of the first page touched.
  auto* committed = static_cast<char*>(VirtualAlloc(base + page + 10, 2 * page, MEM_COMMIT, PAGE_READWRITE));
  // With 4096-byte pages the request covers offsets 4106 to 12297, so the pages from 4096 up to
  // 16383 are committed and the result is rounded down to 4096.
  EXPECT_EQ(committed, base + page);
  committed[0] = 1;
  committed[3 * page - 1] = 2; // the range touched three pages
  DWORD old = 0;
  EXPECT_FALSE(VirtualProtect(base, page, PAGE_READONLY, &old)); // not committed
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));
  EXPECT_TRUE(VirtualProtect(committed, page, PAGE_READONLY, &old));
  EXPECT_EQ(old, PAGE_READWRITE);
  EXPECT_TRUE(VirtualProtect(committed, page, PAGE_READWRITE, &old));
  EXPECT_EQ(old, PAGE_READONLY);
  // Decommitted pages come back zeroed.
  EXPECT_TRUE(VirtualFree(committed, page, MEM_DECOMMIT));
  EXPECT_EQ(VirtualAlloc(committed, page, MEM_COMMIT, PAGE_READWRITE), committed);
  EXPECT_EQ(committed[0], 0);
  // Only the first page was decommitted, so the third keeps its byte.
  EXPECT_EQ(committed[3 * page - 1], 2);

  EXPECT_FALSE(VirtualFree(base, page, MEM_RELEASE)); // release takes size 0
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(VirtualFree(base + page, 0, MEM_RELEASE)); // and the base address
  EXPECT_TRUE(VirtualFree(base, 0, MEM_RELEASE));
  EXPECT_EQ(VirtualAlloc(base, page, MEM_COMMIT, PAGE_READWRITE), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));
  // MEM_DECOMMIT belongs to VirtualFree and is no allocation type.
  EXPECT_EQ(VirtualAlloc(nullptr, page, MEM_DECOMMIT, PAGE_READWRITE), nullptr);
  EXPECT_EQ(VirtualAlloc(nullptr, 0, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE), nullptr);
  // Committing without an address reserves as well.
  auto* anywhere = static_cast<char*>(VirtualAlloc(nullptr, page, MEM_COMMIT, PAGE_READWRITE));
  ASSERT_NE(anywhere, nullptr);
  // Writing the last byte shows that the page is committed up to its end.
  anywhere[page - 1] = 1;
  EXPECT_TRUE(VirtualFree(anywhere, 0, MEM_RELEASE));
}

// Two reservations side by side, the lower one first; false when the address space holds no
// such pair here.
bool AdjacentReservations(SIZE_T size, char*& low, char*& high)
{
  // On success the caller owns both blocks and releases each one; on false neither pointer may be
  // used.
  for (int attempt = 0; attempt < 8; ++attempt) {
    high = static_cast<char*>(VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (!high)
      return false;
    // Asks for the range that ends exactly where high begins; a result at another address is no
    // neighbour.
    low = static_cast<char*>(VirtualAlloc(high - size, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (low == high - size)
      return true;
    VirtualFree(high, 0, MEM_RELEASE);
  }
  return false;
}

TEST(VirtualMemory, DecommitReachingPastItsReservationIsRefused)
{
  const SIZE_T page = static_cast<SIZE_T>(::sysconf(_SC_PAGESIZE));
  char* low = nullptr;
  char* high = nullptr;
  if (!AdjacentReservations(65536, low, high))
    GTEST_SKIP() << "no two reservations side by side";
  // Different fill bytes on both sides show which reservation a wrongly accepted decommit would
  // have hit.
  std::memset(high, 'k', page);
  std::memset(low, 'l', 65536);
  // Ranges that start inside the lower reservation and end inside the next one.
  const struct {
    SIZE_T offset; // from the lower reservation's start
    SIZE_T size;
  } cases[] = {{65536 - page + 1, page}, {65536 - 1, 2}, {0, 65536 + 1}, {page / 2, 65536}};
  // With 4096-byte pages the ranges end at 65537, 65537, 65537 and 67584, each past the 65536
  // bytes of the lower reservation.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << ", size " << c.size);
    EXPECT_FALSE(VirtualFree(low + c.offset, c.size, MEM_DECOMMIT));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));
    EXPECT_EQ(high[0], 'k') << "the next reservation keeps its data";
    EXPECT_EQ(low[65536 - 1], 'l') << "a refused decommit changes nothing";
    DWORD old = 0;
    // Changing protection works on committed pages only, so success means that the neighbour is
    // still committed.
    EXPECT_TRUE(VirtualProtect(high, page, PAGE_READWRITE, &old));
    EXPECT_EQ(old, PAGE_READWRITE);
  }
  // The same range ending at the reservation's end is the reservation's own.
  EXPECT_TRUE(VirtualFree(low + 65536 - page + 1, page - 1, MEM_DECOMMIT));
  EXPECT_EQ(high[0], 'k');
  EXPECT_TRUE(VirtualFree(low, 0, MEM_RELEASE));
  EXPECT_TRUE(VirtualFree(high, 0, MEM_RELEASE));
}

TEST(VirtualMemoryDeathTest, ProtectionIsEnforced)
{
  // The threadsafe style starts the test program anew for the child instead of only forking it, so
  // the child repeats the steps up to the fatal write.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // volatile obliges the compiler to carry out the reads and writes through p, which the
  // protection check depends on.
  auto* p =
      static_cast<volatile char*>(VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  ASSERT_NE(p, nullptr);
  p[0] = 1;
  DWORD old = 0;
  ASSERT_TRUE(VirtualProtect(const_cast<char*>(p), 4096, PAGE_READONLY, &old));
  EXPECT_EQ(p[0], 1);
  // The forbidden write happens in a child process, so the fault ends that one and the test goes
  // on to release the page.
  EXPECT_DEATH(p[0] = 2, "");
  VirtualFree(const_cast<char*>(p), 0, MEM_RELEASE);
}

TEST(MemoryStatus, FiguresAreConsistent)
{
  MEMORYSTATUSEX ex{};
  ex.dwLength = sizeof ex;
  ASSERT_TRUE(GlobalMemoryStatusEx(&ex));
  EXPECT_GT(ex.ullTotalPhys, 0u);
  EXPECT_LE(ex.ullAvailPhys, ex.ullTotalPhys);
  EXPECT_LE(ex.dwMemoryLoad, 100u);
  EXPECT_GE(ex.ullTotalPageFile, ex.ullTotalPhys);
  // Strictly less, because the running process itself takes up address space.
  EXPECT_LT(ex.ullAvailVirtual, ex.ullTotalVirtual);
  MEMORYSTATUSEX wrong{};
  EXPECT_FALSE(GlobalMemoryStatusEx(&wrong)); // dwLength must be set

  // The 32-bit figures are clamped, never wrapped.
  MEMORYSTATUS st{};
  GlobalMemoryStatus(&st);
  // The older call returns nothing and fills in dwLength itself, unlike the extended one, where
  // the caller must set it first.
  EXPECT_EQ(st.dwLength, sizeof st);
  // A machine with 16 GiB reports 4294967295 here, whereas plain truncation to 32 bits would
  // report 0.
  EXPECT_EQ(st.dwTotalPhys, static_cast<SIZE_T>(std::min<ULONGLONG>(ex.ullTotalPhys, 0xFFFFFFFFu)));
  EXPECT_EQ(st.dwTotalVirtual, 0xFFFFFFFFu);
  EXPECT_LE(st.dwAvailPhys, st.dwTotalPhys);
  EXPECT_EQ(st.dwAvailVirtual, 0xFFFFFFFFu);
}

} // namespace
