// An allocator for large tables read at random (the TIN's walk index): blocks of 2 MB and more are
// aligned to 2 MB and marked for the kernel's huge pages, so that random reads over them miss the
// processor's address translation cache far less often than over pages of 4 kB. The mark is a hint:
// without huge pages the memory works as any other.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace tessam {

void* AllocateHugePageBlock(std::size_t bytes);
void FreeHugePageBlock(void* block) noexcept;
// Marks the pages of a block from elsewhere (a growable table, say) for huge pages when it spans
// 2 MB or more: the 2 MB stretches lying wholly inside it are then filled a huge page at a time.
// A hint, as above; smaller blocks are left as they are.
void AdviseHugePages(void* block, std::size_t bytes) noexcept;

template <class T> struct HugePageAllocator {
  using value_type = T;
  HugePageAllocator() = default;
  template <class U> HugePageAllocator(const HugePageAllocator<U>&) noexcept {}
  T* allocate(std::size_t n)
  {
    if (n > std::size_t(-1) / sizeof(T))
      throw std::bad_array_new_length();
    return static_cast<T*>(AllocateHugePageBlock(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t) noexcept { FreeHugePageBlock(p); }
  template <class U> bool operator==(const HugePageAllocator<U>&) const noexcept { return true; }
};

template <class T> using HugeVector = std::vector<T, HugePageAllocator<T>>;

} // namespace tessam
