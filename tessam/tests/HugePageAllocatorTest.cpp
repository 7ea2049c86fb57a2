// Huge-page advice for blocks from elsewhere: the kernel must see the whole pages of a block that
// spans 2 MB or more marked, however the block is placed in its pages, and nothing else.
#include "tessam/HugePageAllocator.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Whether the kernel marks the mapping that starts at `start` for huge pages ("hg" among its flags).
bool MarkedForHugePages(const void* start)
{
  std::ifstream smaps("/proc/self/smaps");
  std::ostringstream prefix;
  prefix << std::hex << reinterpret_cast<std::uintptr_t>(start) << '-';
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    if (line.rfind(prefix.str(), 0) == 0)
      inside = true;
    else if (inside && line.rfind("VmFlags:", 0) == 0)
      return (line + " ").find(" hg ") != std::string::npos;
  }
  return false;
}

struct Mapping {
  explicit Mapping(std::size_t n) : size(n)
  {
    void* p = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    data = p == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(p);
  }
  ~Mapping()
  {
    if (data)
      munmap(data, size);
  }
  std::uint8_t* data;
  std::size_t size;
};

} // namespace

TEST(HugePageAdvice, MarksTheWholePagesOfALargeBlockWhereverItStarts)
{
  {
    Mapping probe(std::size_t(4) << 20);
    ASSERT_NE(probe.data, nullptr);
    if (madvise(probe.data, probe.size, MADV_HUGEPAGE) != 0 || !MarkedForHugePages(probe.data))
      GTEST_SKIP() << "the kernel takes no huge-page advice";
  }
  // A block as an allocator hands it out: a little way into its first page, ending inside its last.
  Mapping large(std::size_t(5) << 20);
  ASSERT_NE(large.data, nullptr);
  tessam::AdviseHugePages(large.data + 16, large.size - 100);
  EXPECT_TRUE(MarkedForHugePages(large.data));
  std::memset(large.data, 7, large.size); // the memory works as before
  EXPECT_EQ(large.data[large.size - 1], 7);

  Mapping small(std::size_t(1) << 20);
  ASSERT_NE(small.data, nullptr);
  tessam::AdviseHugePages(small.data, small.size);
  EXPECT_FALSE(MarkedForHugePages(small.data));
  tessam::AdviseHugePages(nullptr, large.size); // nothing to mark, and no fault
}
