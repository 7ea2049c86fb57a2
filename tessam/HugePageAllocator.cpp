#include "tessam/HugePageAllocator.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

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
  AdviseHugePages(block, rounded);
  return block;
}

void AdviseHugePages(void* block, std::size_t bytes) noexcept
{
  if (!block || bytes < kHugePage)
    return;
  // The advice covers whole pages: those the block starts and ends in belong to it (or to the
  // allocator's own bookkeeping of it) as well.
  static const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto from = reinterpret_cast<std::uintptr_t>(block) & ~(page - 1);
  const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(block) + bytes + page - 1) & ~(page - 1);
  madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE); // a hint: refused, the block works as well
}

void FreeHugePageBlock(void* block) noexcept
{
  std::free(block);
}

} // namespace tessam
