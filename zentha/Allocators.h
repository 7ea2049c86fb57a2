// Allocators that give the geometry, surface and design-file code memory outside the general
// heap: a private heap per user (a large structure is freed at once and its heap compacted),
// the process-wide shared private heap, and the plain C heap behind the same interface.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstddef>
#include <cstdlib>

namespace qelv_lib {

class tlAllocator {
public:
  virtual ~tlAllocator() = default;
  // A block of at least `size` bytes, or null when memory runs out.
  virtual void* Alloc(std::size_t size) = 0;
  virtual void Free(void* p) = 0;
};

// The C heap.
class tlHeapAllocator : public tlAllocator {
public:
  void* Alloc(std::size_t size) override { return std::malloc(size); }
  void Free(void* p) override { std::free(p); }
};

// A private heap of its own. Failures write "ERROR:" and the system's text of the error to
// the debugger output. Not copyable: two objects would destroy the same heap.
class tlWinHeapAllocator : public tlAllocator {
public:
  // maxSize 0 makes a growable heap.
  explicit tlWinHeapAllocator(DWORD maxSize = 0);
  ~tlWinHeapAllocator() override;
  tlWinHeapAllocator(const tlWinHeapAllocator&) = delete;
  tlWinHeapAllocator& operator=(const tlWinHeapAllocator&) = delete;

  void* Alloc(std::size_t size) override;
  void Free(void* p) override;
  // Alloc when p is null.
  virtual void* ReAlloc(void* p, std::size_t size);
  void Compact();
  HANDLE Handle() const { return m_heap; }

private:
  HANDLE m_heap = nullptr;
};

// The process-wide shared private heap. Classes derived from this one allocate their objects
// there; `new` of such a class gives null (and constructs nothing) when the heap is exhausted.
class tlSharedMemoryHeap {
public:
  static tlWinHeapAllocator m_heap;

  static void* Alloc(std::size_t size) { return m_heap.Alloc(size); }
  static void Free(void* p) { m_heap.Free(p); }
  static void Compact() { m_heap.Compact(); }
  static HANDLE GetHeapHandle() { return m_heap.Handle(); }

  static void* operator new(std::size_t size) noexcept;
  static void* operator new(std::size_t size, const char* file, int line) noexcept;
  static void operator delete(void* p) noexcept;
  static void operator delete(void* p, const char* file, int line) noexcept;
};

} // namespace qelv_lib
