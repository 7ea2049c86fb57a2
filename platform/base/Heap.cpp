/*
 * Implements the Windows heap, global-memory, virtual-memory and memory-status calls on top of
 * malloc, mmap and /proc. Each of the three allocators keeps its own table of live blocks or
 * reservations under its own mutex, and an address or handle is looked up there before memory is
 * touched, so an unknown one is refused with an error. Private heaps are kernel objects in the
 * shared handle table, reached through a per-thread cache that goes stale when a handle is
 * removed. Global blocks and virtual reservations sit in process-wide tables of their own.
 * Failures are reported through SetLastError, mostly by the outer functions after the inner
 * helpers return null or false.
 */
#include "platform/base/Heap.h"

#include "platform/base/Handle.h"
#include "platform/base/WinError.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#ifndef ERROR_NOT_LOCKED
#define ERROR_NOT_LOCKED 158
#endif

namespace {

// ---------------------------------------------------------------------------------------
// Private heaps
// ---------------------------------------------------------------------------------------

class HeapObject : public platform::KernelObject {
public:
  // A maximum of 0 means no limit. Otherwise it caps the sum of the requested sizes; malloc's own
  // overhead is not counted.
  explicit HeapObject(SIZE_T maximum) : maximum_(maximum) {}
  ~HeapObject() override { FreeAll(); }

  void* Alloc(DWORD flags, SIZE_T bytes)
  {
    std::lock_guard<std::mutex> guard(lock_);
    // The limit is tested before allocating: with a maximum of 1000 and 900 in use, a request for
    // 100 passes and one for 101 gets null.
    if (maximum_ != 0 && used_ + bytes > maximum_)
      return nullptr;
    // A zero-byte request still takes one byte, so it gets an address of its own that can be found
    // and freed later; the table records its size as 0.
    void* p = (flags & HEAP_ZERO_MEMORY) ? std::calloc(1, bytes ? bytes : 1) : std::malloc(bytes ? bytes : 1);
    if (p) {
      blocks_[p] = bytes;
      used_ += bytes;
    }
    return p;
  }

  // Returns the new address, or null with `error` set.
  void* ReAlloc(DWORD flags, void* mem, SIZE_T bytes, DWORD& error)
  {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = blocks_.find(mem);
    // Null is never a key of the map, so reallocating null is refused here rather than treated as
    // a new allocation.
    if (it == blocks_.end()) {
      error = ERROR_INVALID_PARAMETER;
      return nullptr;
    }
    const SIZE_T old = it->second;
    // Set ahead of the remaining checks, since every null return below means lack of room. The
    // caller reads it only when the result is null.
    error = ERROR_NOT_ENOUGH_MEMORY;
    if (maximum_ != 0 && bytes > old && used_ + (bytes - old) > maximum_)
      return nullptr;
    void* p = mem;
    // With the in-place flag a shrink or an equal size skips realloc altogether: the block keeps
    // its address and only the recorded size changes.
    if (bytes > old || !(flags & HEAP_REALLOC_IN_PLACE_ONLY)) {
      if (flags & HEAP_REALLOC_IN_PLACE_ONLY)
        return nullptr; // growing would move the block
      p = std::realloc(mem, bytes ? bytes : 1);
      // A failed realloc leaves the old block valid, and the map still holds its entry, so the
      // caller may go on using it.
      if (!p)
        return nullptr;
    }
    if ((flags & HEAP_ZERO_MEMORY) && bytes > old)
      std::memset(static_cast<char*>(p) + old, 0, bytes - old);
    // The old key goes before the new one is written, because realloc often returns the same
    // address; in the other order the erase would drop the live block from the map.
    blocks_.erase(mem);
    blocks_[p] = bytes;
    // For example, with 1000 bytes in use, growing a block from 100 to 300 gives 1000 - 100 + 300
    // = 1200.
    used_ = used_ - old + bytes;
    return p;
  }

  bool Free(void* mem)
  {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = blocks_.find(mem);
    if (it == blocks_.end())
      return false;
    used_ -= it->second;
    blocks_.erase(it);
    std::free(mem);
    return true;
  }

  SIZE_T Size(const void* mem)
  {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = blocks_.find(const_cast<void*>(mem));
    // The largest SIZE_T marks an unknown address, because 0 is a real size here.
    return it == blocks_.end() ? static_cast<SIZE_T>(-1) : it->second;
  }

  SIZE_T Largest()
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Allocation keeps used_ within a nonzero maximum, so the subtraction does not wrap. This is
    // the room left under the limit, not a measured free block; a heap without a limit reports a
    // fixed figure.
    return maximum_ != 0 ? maximum_ - used_ : static_cast<SIZE_T>(0x7FFFFFFF);
  }

  // Leaves the heap empty but usable, so running it from HeapDestroy and again from the destructor
  // frees nothing twice.
  void FreeAll()
  {
    std::lock_guard<std::mutex> guard(lock_);
    for (auto& [p, size] : blocks_)
      std::free(p);
    blocks_.clear();
    used_ = 0;
  }

private:
  std::mutex lock_;
  // The sizes of the live blocks, by address (a foreign or freed address is refused). Its nodes
  // come from a pool of the heap's own, guarded by the lock: a block costs no second allocation.
  std::pmr::unsynchronized_pool_resource pool_;
  // Declared after pool_ so that it is destroyed first; its nodes must go back to a pool that
  // still exists.
  std::pmr::unordered_map<void*, SIZE_T> blocks_{&pool_};
  SIZE_T used_ = 0;
  const SIZE_T maximum_;
};

// The heap a thread used last, with the table's removal count when it was looked up: a program
// that allocates many small blocks from one heap (names, labels) searched the handle table, with
// its lock and a type check, on every call, which cost far more than the allocation itself.
struct LastHeap {
  HANDLE handle = nullptr;
  std::uint64_t removed = 0;
  std::shared_ptr<HeapObject> heap; // kept alive while cached, as a looked-up one is during a call
};

// The heap of a handle, or null with ERROR_INVALID_HANDLE. The reference holds until the
// calling thread's next call.
const std::shared_ptr<HeapObject>& FindHeap(HANDLE heap)
{
  // The function returns a reference, so the failure case needs an empty pointer that outlives the
  // call.
  static const std::shared_ptr<HeapObject> none;
  thread_local LastHeap last;
  // Read before the lookup: a removal during it makes the next call look again.
  const std::uint64_t removed = platform::HandlesRemoved();
  // Closing any handle in the process changes the count, whatever it named, so every thread then
  // repeats its search once. That is what stops a cached heap from answering for a handle already
  // closed.
  if (last.heap && last.handle == heap && last.removed == removed)
    return last.heap;
  auto h = platform::LookupHandleAs<HeapObject>(heap);
  if (!h) {
    SetLastError(ERROR_INVALID_HANDLE);
    return none;
  }
  last = LastHeap{heap, removed, std::move(h)};
  return last.heap;
}

} // namespace

HANDLE HeapCreate(DWORD, SIZE_T, SIZE_T maximumSize)
{
  return platform::RegisterHandle(std::make_shared<HeapObject>(maximumSize));
}

HANDLE GetProcessHeap()
{
  // Registered once, on the first call, with no limit; every later call returns the same handle.
  static const HANDLE heap = platform::RegisterHandle(std::make_shared<HeapObject>(0));
  return heap;
}

BOOL HeapDestroy(HANDLE heap)
{
  const auto& h = FindHeap(heap);
  // The process heap cannot be destroyed. GetProcessHeap does not go through FindHeap, so h still
  // refers to the right object after this test.
  if (!h || heap == GetProcessHeap()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The blocks are freed explicitly because removing the handle may not destroy the object: this
  // thread's cache, and perhaps other threads' caches, still hold a reference to it.
  h->FreeAll();
  platform::UnregisterHandle(heap);
  return TRUE;
}

LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes)
{
  const auto& h = FindHeap(heap);
  if (!h)
    return nullptr;
  void* p = h->Alloc(flags, bytes);
  if (!p)
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return p;
}

LPVOID HeapReAlloc(HANDLE heap, DWORD flags, LPVOID mem, SIZE_T bytes)
{
  const auto& h = FindHeap(heap);
  if (!h)
    return nullptr;
  DWORD error = ERROR_SUCCESS;
  void* p = h->ReAlloc(flags, mem, bytes, error);
  if (!p)
    SetLastError(error);
  return p;
}

BOOL HeapFree(HANDLE heap, DWORD, LPVOID mem)
{
  // Freeing null succeeds before the heap handle is even looked at.
  if (!mem)
    return TRUE;
  const auto& h = FindHeap(heap);
  if (!h)
    return FALSE;
  if (!h->Free(mem)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

SIZE_T HeapSize(HANDLE heap, DWORD, LPCVOID mem)
{
  const auto& h = FindHeap(heap);
  // An unknown heap and an unknown block give the same result, but only the unknown heap sets the
  // last error.
  return h ? h->Size(mem) : static_cast<SIZE_T>(-1);
}

BOOL HeapValidate(HANDLE heap, DWORD, LPCVOID mem)
{
  const auto& h = FindHeap(heap);
  if (!h)
    return FALSE;
  // The condition groups as (!mem || size known) ? TRUE : FALSE. With a null block only the heap
  // handle is checked.
  return !mem || h->Size(mem) != static_cast<SIZE_T>(-1) ? TRUE : FALSE;
}

SIZE_T HeapCompact(HANDLE heap, DWORD)
{
  const auto& h = FindHeap(heap);
  // Nothing is moved or merged; the call only reports a figure. An unknown heap gives 0 with
  // ERROR_INVALID_HANDLE.
  return h ? h->Largest() : 0;
}

// -----------------------------------------------------------------------------------------
// Global memory
// -----------------------------------------------------------------------------------------

namespace {

// One global block. A fixed block has no token and its handle is the data address; a moveable one
// is named by the address of its token, which stays put when the data is reallocated. The block
// has no destructor for data, so GlobalFree must release it.
struct GlobalBlock {
  void* data = nullptr;
  SIZE_T size = 0;
  UINT flags = 0;
  int locks = 0;
  std::unique_ptr<char> token; // the handle of a moveable block
};

// Maps handles to global blocks. Callers of Find hold the lock and keep it for as long as they use
// the returned pointer.
struct GlobalTable {
  std::mutex lock;
  std::unordered_map<HGLOBAL, GlobalBlock> blocks;

  // The table lives to the end of the process: objects that live as long (the clipboard's
  // store) keep blocks in it, and may free them while static objects are being destroyed.
  static GlobalTable& Get()
  {
    static auto* table = new GlobalTable;
    return *table;
  }
  // The block of a handle; an unknown handle sets ERROR_INVALID_HANDLE.
  GlobalBlock* Find(HGLOBAL h)
  {
    auto it = blocks.find(h);
    if (it != blocks.end())
      return &it->second;
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
};

} // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes)
{
  void* data = (flags & GMEM_ZEROINIT) ? std::calloc(1, bytes ? bytes : 1) : std::malloc(bytes ? bytes : 1);
  if (!data) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  GlobalBlock block;
  block.data = data;
  block.size = bytes;
  block.flags = flags;
  HGLOBAL handle = data;
  if (flags & GMEM_MOVEABLE) {
    // The byte is never read or written; only its address matters, being unique for as long as the
    // block lives.
    block.token.reset(new char);
    handle = block.token.get();
  }
  GlobalTable& t = GlobalTable::Get();
  std::lock_guard<std::mutex> guard(t.lock);
  // The handle was taken before this move. Moving the block hands over the token's ownership
  // without changing its address.
  t.blocks.emplace(handle, std::move(block));
  return handle;
}

HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags)
{
  GlobalTable& t = GlobalTable::Get();
  std::lock_guard<std::mutex> guard(t.lock);
  GlobalBlock* b = t.Find(mem);
  if (!b)
    return nullptr;
  if (flags & GMEM_MODIFY)
    return mem;
  void* data = std::realloc(b->data, bytes ? bytes : 1);
  // The old data and its table entry are untouched on failure, so the handle stays good.
  if (!data) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if ((flags & GMEM_ZEROINIT) && bytes > b->size)
    std::memset(static_cast<char*>(data) + b->size, 0, bytes - b->size);
  b->data = data;
  b->size = bytes;
  if (b->token)
    return mem;
  // A fixed block's handle is its address, which may have changed.
  GlobalBlock moved = std::move(*b);
  // The entry was moved out first because erase destroys it. It must be erased before the insert:
  // if realloc kept the address, emplace would find the key taken and do nothing.
  t.blocks.erase(mem);
  t.blocks.emplace(data, std::move(moved));
  return data;
}

HGLOBAL GlobalFree(HGLOBAL mem)
{
  if (!mem)
    return nullptr;
  GlobalTable& t = GlobalTable::Get();
  std::lock_guard<std::mutex> guard(t.lock);
  GlobalBlock* b = t.Find(mem);
  // Success is null and failure is the handle itself, the reverse of most calls here.
  if (!b)
    return mem;
  std::free(b->data);
  t.blocks.erase(mem);
  return nullptr;
}

LPVOID GlobalLock(HGLOBAL mem)
{
  GlobalTable& t = GlobalTable::Get();
  std::lock_guard<std::mutex> guard(t.lock);
  GlobalBlock* b = t.Find(mem);
  if (!b)
    return nullptr;
  // Only moveable blocks count their locks; a fixed block just gives back its address.
  if (b->token)
    ++b->locks;
  return b->data;
}

// Returns TRUE only while locks remain, so FALSE must be read with the last error. After two
// GlobalLock calls on a moveable block, the first unlock gives TRUE, the second FALSE with
// ERROR_SUCCESS, and a third FALSE with ERROR_NOT_LOCKED.
BOOL GlobalUnlock(HGLOBAL mem)
{
  GlobalTable& t = GlobalTable::Get();
  std::lock_guard<std::mutex> guard(t.lock);
  GlobalBlock* b = t.Find(mem);
  if (!b)
    return FALSE;
  if (!b->token) {
    SetLastError(ERROR_SUCCESS);
    return FALSE;
  }
  if (b->locks == 0) {
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
  }
  if (--b->locks > 0)
    return TRUE;
  SetLastError(ERROR_SUCCESS);
  return FALSE;
}

SIZE_T GlobalSize(HGLOBAL mem)
{
  GlobalTable& t = GlobalTable::Get();
  std::lock_guard<std::mutex> guard(t.lock);
  GlobalBlock* b = t.Find(mem);
  if (!b)
    return 0;
  // The size as requested. A zero-byte block also yields 0, but without setting an error.
  return b->size;
}

HGLOBAL GlobalHandle(LPCVOID address)
{
  GlobalTable& t = GlobalTable::Get();
  std::lock_guard<std::mutex> guard(t.lock);
  // A linear search that matches only the start of a block's data; an address further inside is
  // not found.
  for (auto& [handle, block] : t.blocks) {
    if (block.data == address)
      return handle;
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

// -----------------------------------------------------------------------------------------
// Virtual memory
// -----------------------------------------------------------------------------------------

namespace {

// A power of two, which the rounding masks below depend on.
constexpr SIZE_T kGranularity = 65536;

// One mmap'd range. Its size is a whole number of pages, and protect has one entry for each page,
// indexed by distance from the base.
struct Reservation {
  SIZE_T size = 0;
  std::vector<DWORD> protect; // per page; 0 = reserved, not committed
};

// The lock is held across the mmap, mprotect and munmap calls as well, so the table and the real
// mappings change together.
struct VirtualTable {
  std::mutex lock;
  std::map<UINT_PTR, Reservation> reservations; // by base address

  static VirtualTable& Get()
  {
    static VirtualTable table;
    return table;
  }
  // The reservation holding [address, address + size), or end().
  std::map<UINT_PTR, Reservation>::iterator Containing(UINT_PTR address, SIZE_T size)
  {
    // upper_bound finds the first base above the address, so the one before it is the only
    // candidate. With bases 0x10000 and 0x50000, address 0x18000 lands on 0x50000 and steps back
    // to 0x10000.
    auto it = reservations.upper_bound(address);
    if (it == reservations.begin())
      return reservations.end();
    --it;
    // The range must end inside this one reservation; neighbours that touch are not joined.
    if (address + size > it->first + it->second.size)
      return reservations.end();
    return it;
  }
};

SIZE_T PageSize()
{
  static const SIZE_T page = static_cast<SIZE_T>(::sysconf(_SC_PAGESIZE));
  return page;
}

// Only the low byte counts, so modifier bits above it have no effect on the mapping. PAGE_NOACCESS
// falls to the default: such a page is committed yet cannot be touched.
int ProtFromProtect(DWORD protect)
{
  switch (protect & 0xFF) {
  case PAGE_READONLY:
    return PROT_READ;
  case PAGE_READWRITE:
  case PAGE_WRITECOPY:
    return PROT_READ | PROT_WRITE;
  case PAGE_EXECUTE:
    return PROT_EXEC;
  case PAGE_EXECUTE_READ:
    return PROT_READ | PROT_EXEC;
  case PAGE_EXECUTE_READWRITE:
  case PAGE_EXECUTE_WRITECOPY:
    return PROT_READ | PROT_WRITE | PROT_EXEC;
  default:
    return PROT_NONE;
  }
}

bool ValidProtect(DWORD protect)
{
  const DWORD p = protect & 0xFF;
  // Exactly one bit of the low byte may be set: 0x04 & 0x03 is 0 and passes, 0x06 & 0x05 is 4 and
  // fails. Zero is refused because the page table uses it for pages not committed.
  return p != 0 && (p & (p - 1)) == 0;
}

// Reserves address space aligned to the allocation granularity; null on failure.
char* ReserveSpace(UINT_PTR wish, SIZE_T size)
{
  const int flags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE;
  if (wish) {
    // MAP_FIXED_NOREPLACE makes the call fail when something is already mapped there, where plain
    // MAP_FIXED would replace it.
    void* p = ::mmap(reinterpret_cast<void*>(wish), size, PROT_NONE, flags | MAP_FIXED_NOREPLACE, -1, 0);
    if (p == MAP_FAILED)
      return nullptr;
    if (p != reinterpret_cast<void*>(wish)) { // an old kernel ignored the flag
      ::munmap(p, size);
      return nullptr;
    }
    return static_cast<char*>(p);
  }
  // mmap aligns only to pages, so one extra granule is requested and the surplus cut off. For size
  // 0x3000 at raw 0x12345000, base is 0x12350000, the head cut is 0xB000 and the tail cut 0x5000,
  // together 0x10000.
  void* p = ::mmap(nullptr, size + kGranularity, PROT_NONE, flags, -1, 0);
  if (p == MAP_FAILED)
    return nullptr;
  const UINT_PTR raw = reinterpret_cast<UINT_PTR>(p);
  const UINT_PTR base = (raw + kGranularity - 1) & ~(kGranularity - 1);
  if (base > raw)
    ::munmap(p, base - raw);
  const SIZE_T tail = raw + size + kGranularity - (base + size);
  if (tail)
    ::munmap(reinterpret_cast<void*>(base + size), tail);
  return reinterpret_cast<char*>(base);
}

// Sets the protection of whole pages of a reservation; `protect` 0 decommits.
bool SetPages(std::map<UINT_PTR, Reservation>::iterator it, UINT_PTR first, UINT_PTR last, DWORD protect)
{
  const SIZE_T page = PageSize();
  void* start = reinterpret_cast<void*>(first);
  // Drops the contents, so pages committed again later read as zero.
  if (protect == 0)
    ::madvise(start, last - first, MADV_DONTNEED);
  // The table is updated only after the kernel accepts the change.
  if (::mprotect(start, last - first, protect ? ProtFromProtect(protect) : PROT_NONE) != 0)
    return false;
  for (UINT_PTR a = first; a < last; a += page)
    it->second.protect[(a - it->first) / page] = protect;
  return true;
}

} // namespace

LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD type, DWORD protect)
{
  const SIZE_T page = PageSize();
  if (size == 0 || !(type & (MEM_COMMIT | MEM_RESERVE)) || !ValidProtect(protect)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const UINT_PTR addr = reinterpret_cast<UINT_PTR>(address);
  if (!address)
    type |= MEM_RESERVE; // committing without an address reserves as well, as on Windows
  VirtualTable& t = VirtualTable::Get();
  std::lock_guard<std::mutex> guard(t.lock);
  if (type & MEM_RESERVE) {
    // A reservation starts on a granule and ends on a page. With 4 KB pages, address 0x12345 and
    // size 0x100 give base 0x10000 and length 0x3000, enough to cover the end at 0x12445.
    const UINT_PTR base = addr & ~(kGranularity - 1);
    const SIZE_T length = (addr + size - base + page - 1) & ~(page - 1);
    char* p = ReserveSpace(base, length);
    if (!p) {
      SetLastError(addr ? ERROR_INVALID_ADDRESS : ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    auto [it, inserted] = t.reservations.emplace(reinterpret_cast<UINT_PTR>(p), Reservation{});
    it->second.size = length;
    it->second.protect.assign(length / page, 0);
    // Reserving and committing together commits every page of the reservation, not just those the
    // requested range touches.
    if ((type & MEM_COMMIT) && !SetPages(it, it->first, it->first + length, protect)) {
      ::munmap(p, length);
      // A failed commit undoes the reservation too, so the caller has nothing to release.
      t.reservations.erase(it);
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    return p;
  }
  // Commit alone widens the range to whole pages: with 4 KB pages, address 0x12345 and size 0x1000
  // cover 0x12000 to 0x14000, two pages. Pages already committed keep their contents and take the
  // new protection.
  const UINT_PTR first = addr & ~(page - 1);
  const UINT_PTR last = (addr + size + page - 1) & ~(page - 1);
  auto it = t.Containing(first, last - first);
  if (it == t.reservations.end()) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return nullptr;
  }
  if (!SetPages(it, first, last, protect)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return reinterpret_cast<LPVOID>(first);
}

BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD type)
{
  const SIZE_T page = PageSize();
  const UINT_PTR addr = reinterpret_cast<UINT_PTR>(address);
  VirtualTable& t = VirtualTable::Get();
  std::lock_guard<std::mutex> guard(t.lock);
  // Release is all or nothing: the address must be the exact base and the size 0. The test is for
  // equality, so release combined with decommit is refused further down.
  if (type == MEM_RELEASE) {
    auto it = t.reservations.find(addr);
    if (it == t.reservations.end() || size != 0) {
      SetLastError(it == t.reservations.end() ? ERROR_INVALID_ADDRESS : ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    ::munmap(address, it->second.size);
    t.reservations.erase(it);
    return TRUE;
  }
  if (type != MEM_DECOMMIT) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Every page the range touches lies in the one reservation, as for a commit: a range that
  // reaches past its end would decommit the next reservation's pages.
  const UINT_PTR first = addr & ~(page - 1);
  // A size of 0 counts as one byte here, just so that the lookup has a page to find.
  const UINT_PTR end = (addr + (size ? size : 1) + page - 1) & ~(page - 1);
  auto it = t.Containing(first, end - first);
  if (it == t.reservations.end() || (size == 0 && addr != it->first)) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
  }
  // Size 0 at the base decommits the whole reservation, which itself stays in the table and can be
  // committed again.
  const UINT_PTR last = size == 0 ? it->first + it->second.size : end;
  return SetPages(it, first, last, 0) ? TRUE : FALSE;
}

BOOL VirtualProtect(LPVOID address, SIZE_T size, DWORD newProtect, DWORD* oldProtect)
{
  const SIZE_T page = PageSize();
  const UINT_PTR addr = reinterpret_cast<UINT_PTR>(address);
  const UINT_PTR first = addr & ~(page - 1);
  const UINT_PTR last = (addr + (size ? size : 1) + page - 1) & ~(page - 1);
  VirtualTable& t = VirtualTable::Get();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.Containing(first, last - first);
  if (!oldProtect || !ValidProtect(newProtect) || it == t.reservations.end()) {
    SetLastError(it == t.reservations.end() ? ERROR_INVALID_ADDRESS : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // All pages are checked before any is changed, so a range with an uncommitted page is refused
  // untouched. The old protection reported is that of the first page alone, read before SetPages
  // overwrites it.
  for (UINT_PTR a = first; a < last; a += page) {
    if (it->second.protect[(a - it->first) / page] == 0) {
      SetLastError(ERROR_INVALID_ADDRESS); // only committed pages have a protection
      return FALSE;
    }
  }
  *oldProtect = it->second.protect[(first - it->first) / page];
  return SetPages(it, first, last, newProtect) ? TRUE : FALSE;
}

// -----------------------------------------------------------------------------------------
// Memory status
// -----------------------------------------------------------------------------------------

namespace {

// A "Name: value kB" figure of a /proc file, in bytes (0 when missing).
ULONGLONG ProcFigure(const char* file, const std::string& name)
{
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    // Including the colon makes the whole name match, not just a prefix of a longer one.
    if (line.compare(0, name.size() + 1, name + ":") == 0) {
      std::istringstream fields(line.substr(name.size() + 1));
      ULONGLONG value = 0;
      fields >> value;
      // The files give kB: "MemTotal: 16384 kB" becomes 16777216 bytes.
      return value * 1024;
    }
  }
  return 0;
}

// The user part of a 64-bit Linux address space: 128 TB.
constexpr ULONGLONG kUserAddressSpace = 1ull << 47;

} // namespace

BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX status)
{
  // The caller must fill in dwLength before the call.
  if (!status || status->dwLength != sizeof(MEMORYSTATUSEX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const ULONGLONG total = ProcFigure("/proc/meminfo", "MemTotal");
  // Capped at the total so that the subtraction in the load figure cannot wrap.
  const ULONGLONG avail = std::min(total, ProcFigure("/proc/meminfo", "MemAvailable"));
  const ULONGLONG used = ProcFigure("/proc/self/status", "VmSize");
  // With 16 GB in all and 4 GB available this gives 75. A missing total gives 0 instead of a
  // division by zero.
  status->dwMemoryLoad = total ? static_cast<DWORD>((total - avail) * 100 / total) : 0;
  status->ullTotalPhys = total;
  status->ullAvailPhys = avail;
  // The page-file figures are physical memory plus swap.
  status->ullTotalPageFile = total + ProcFigure("/proc/meminfo", "SwapTotal");
  status->ullAvailPageFile = avail + ProcFigure("/proc/meminfo", "SwapFree");
  status->ullTotalVirtual = kUserAddressSpace;
  status->ullAvailVirtual = kUserAddressSpace - std::min(used, kUserAddressSpace);
  status->ullAvailExtendedVirtual = 0;
  return TRUE;
}

void GlobalMemoryStatus(LPMEMORYSTATUS status)
{
  if (!status)
    return;
  MEMORYSTATUSEX ex{};
  // GlobalMemoryStatusEx refuses a structure whose length is not set.
  ex.dwLength = sizeof(ex);
  GlobalMemoryStatusEx(&ex);
  // Larger figures stop at 4 GB less one byte instead of losing their high bits: 16 GB reads as
  // 0xFFFFFFFF, and so does the 128 TB virtual total.
  auto clamp = [](ULONGLONG v) { return static_cast<SIZE_T>(std::min<ULONGLONG>(v, 0xFFFFFFFFull)); };
  status->dwLength = sizeof(MEMORYSTATUS);
  status->dwMemoryLoad = ex.dwMemoryLoad;
  status->dwTotalPhys = clamp(ex.ullTotalPhys);
  status->dwAvailPhys = clamp(ex.ullAvailPhys);
  status->dwTotalPageFile = clamp(ex.ullTotalPageFile);
  status->dwAvailPageFile = clamp(ex.ullAvailPageFile);
  status->dwTotalVirtual = clamp(ex.ullTotalVirtual);
  status->dwAvailVirtual = clamp(ex.ullAvailVirtual);
}
