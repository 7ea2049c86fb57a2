/*
 * Checks how tlVmBuffer rounds its size, keeps its content and releases its memory.
 */
#include "zentha/VmBuffer.h"

#include <gtest/gtest.h>

#include <cstring>

using qelv_lib::tlVmBuffer;

TEST(VmBuffer, GrowsInStepsAndShrinksExactly)
{
  tlVmBuffer buf(100, 0, 64);
  ASSERT_NE(buf.GetData(), nullptr);
  EXPECT_EQ(buf.GetSize(), 128u);
  struct Step {
    DWORD request, size;
  };
  // Each step starts from the size the one before left, so order matters. Growth rounds up to a
  // multiple of 64 (129 gives 192), while shrinking is exact (192 to 10).
  const Step steps[] = {{128, 128}, {129, 192}, {192, 192}, {10, 10}, {11, 64}, {64, 64}, {65, 128}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.request);
    EXPECT_NE(buf.ReSize(s.request), nullptr);
    EXPECT_EQ(buf.GetSize(), s.size);
  }
}

TEST(VmBuffer, ZeroStepKeepsExactSizes)
{
  tlVmBuffer buf(100, 2097152, 0);
  EXPECT_EQ(buf.GetSize(), 100u);
  buf.ReSize(1000);
  EXPECT_EQ(buf.GetSize(), 1000u);
}

TEST(VmBuffer, ResizeKeepsContentAndZeroReleases)
{
  tlVmBuffer buf(16, 0, 16);
  // Fifteen characters and the ending zero fill the buffer.
  std::memcpy(buf.GetData(), "velmora-buffer!", 16);
  auto* p = static_cast<char*>(buf.ReSize(100000));
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p, "velmora-buffer!");
  EXPECT_EQ(buf.ReSize(0), nullptr);
  EXPECT_EQ(buf.GetData(), nullptr);
  EXPECT_EQ(buf.GetSize(), 0u);
  EXPECT_NE(buf.ReSize(5), nullptr); // usable again
}
