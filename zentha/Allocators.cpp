/*
 * Serves requests from a Win32 heap created in the constructor, and routes class-level new and
 * delete to one process-wide instance. If creation fails the handle stays null; the allocating
 * calls test it and return null.
 */
#include "zentha/Allocators.h"

#include "platform/base/Heap.h"
#include "zentha/DebugOutput.h"

namespace qelv_lib {

tlWinHeapAllocator tlSharedMemoryHeap::m_heap(0);

tlWinHeapAllocator::tlWinHeapAllocator(DWORD maxSize) : m_heap(HeapCreate(0, 0, maxSize))
{
  if (!m_heap)
    qelv_util::DebugOutputLastError();
}

tlWinHeapAllocator::~tlWinHeapAllocator()
{
  // Destroying the heap releases all its blocks without running destructors, so no pointer into it
  // may be used afterwards.
  if (m_heap)
    HeapDestroy(m_heap);
}

void* tlWinHeapAllocator::Alloc(std::size_t size)
{
  void* p = m_heap ? HeapAlloc(m_heap, 0, size) : nullptr;
  if (!p)
    qelv_util::DebugOutputLastError();
  return p;
}

void* tlWinHeapAllocator::ReAlloc(void* p, std::size_t size)
{
  if (!p)
    return Alloc(size);
  // On failure the old block stays allocated, so the caller must keep p until the result is known
  // to be non-null.
  return m_heap ? HeapReAlloc(m_heap, 0, p, size) : nullptr;
}

void tlWinHeapAllocator::Free(void* p)
{
  if (!p)
    return;
  if (!m_heap || !HeapFree(m_heap, 0, p))
    qelv_util::DebugOutputLastError();
}

void tlWinHeapAllocator::Compact()
{
  if (!m_heap || HeapCompact(m_heap, 0) == 0)
    qelv_util::DebugOutputLastError();
}

void* tlSharedMemoryHeap::operator new(std::size_t size) noexcept
{
  return m_heap.Alloc(size);
}

void* tlSharedMemoryHeap::operator new(std::size_t size, const char*, int) noexcept
{
  return m_heap.Alloc(size);
}

void tlSharedMemoryHeap::operator delete(void* p) noexcept
{
  m_heap.Free(p);
}

// Runs only when a constructor throws after the file-and-line new; an ordinary delete expression
// uses the one-argument form.
void tlSharedMemoryHeap::operator delete(void* p, const char*, int) noexcept
{
  m_heap.Free(p);
}

} // namespace qelv_lib
