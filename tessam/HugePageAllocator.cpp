#include "tessam/HugePageAllocator.h"

#include <sys/mman.h>

#include <cstdlib>

namespace tessam {

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
// Cache-line alignment for the smaller blocks (the walk index's records are one line each).
constexpr std::size_t kLine = 64;

} // namespace

void* AllocateHugePageBlock(std::size_t bytes)
{
  const std::size_t alignment = bytes >= kHugePage ? kHugePage : kLine;
  if (bytes > std::size_t(-1) - alignment)
    throw std::bad_alloc();
  const std::size_t rounded = (bytes + alignment - 1) / alignment * alignment;
  void* block = std::aligned_alloc(alignment, rounded ? rounded : alignment);
  if (!block)
    throw std::bad_alloc();
  if (alignment == kHugePage)
    madvise(block, rounded, MADV_HUGEPAGE); // a hint: refused, the block works as well
  return block;
}

void FreeHugePageBlock(void* block) noexcept
{
  std::free(block);
}

} // namespace tessam
