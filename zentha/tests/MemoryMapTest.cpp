/*
 * Checks that memory blocks are backed by numbered files in the temporary folder, and that they
 * come from the heap when no such file can be made. The fixture points TMPDIR at a folder named
 * after the process, so counting files there sees only what the running test made. Tests then look
 * at the block and the folder together: creating a block adds a file, destroying it removes the
 * file.
 */
#include "zentha/MemoryMap.h"

#include "platform/base/File.h"
#include "platform/base/Path.h"
#include "zentha/Paths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using qelv_util::CMemoryMap;

namespace {

// Sends the temporary folder to a private place for the test's lifetime.
class PrivateTemp : public ::testing::Test {
protected:
  void SetUp() override
  {
    base_ = std::filesystem::temp_directory_path() / ("zentha-mm-" + std::to_string(::getpid()));
    std::filesystem::create_directories(base_);
    const char* old = std::getenv("TMPDIR");
    hadOld_ = old != nullptr;
    if (old)
      old_ = old;
    ::setenv("TMPDIR", base_.c_str(), 1);
    // Must come after TMPDIR is set, since this is the folder in which the tests expect the files.
    folder_ = std::filesystem::path(platform::PathToUtf8(_tempFilePath().GetString()));
  }
  // The old value is put back, or the variable removed if there was none, so that later tests see
  // the environment they started with.
  void TearDown() override
  {
    if (hadOld_)
      ::setenv("TMPDIR", old_.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
    std::filesystem::remove_all(base_);
  }
  // The number is padded to seven digits: 12 becomes ~0000012.mem. It has to match the names
  // CMemoryMap uses, or the leftovers and the full folder would not be recognised.
  std::string FileFor(WORD number) const
  {
    char name[32];
    std::snprintf(name, sizeof(name), "~%07d.mem", number);
    return (folder_ / name).string();
  }
  int MemFiles() const
  {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder_))
      n += e.path().extension() == ".mem";
    return n;
  }
  std::filesystem::path base_;
  std::filesystem::path folder_;
  std::string old_;
  bool hadOld_ = false;
};

} // namespace

TEST_F(PrivateTemp, BlocksAreFileBackedZeroedAndDistinct)
{
  CMemoryMap a(1 << 20);
  CMemoryMap b;
  ASSERT_TRUE(b.Create(4096));
  ASSERT_NE(static_cast<void*>(a), nullptr);
  ASSERT_TRUE(a.IsFileBacked());
  ASSERT_TRUE(b.IsFileBacked());
  EXPECT_NE(a.GetFileNumber(), b.GetFileNumber());
  EXPECT_EQ(a.GetSize(), 1u << 20);
  auto* bytes = static_cast<unsigned char*>(a.GetData());
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[(1 << 20) - 1], 0);
  bytes[12345] = 7; // writable
  EXPECT_EQ(MemFiles(), 2);
  EXPECT_TRUE(std::filesystem::exists(FileFor(a.GetFileNumber())));
  EXPECT_TRUE(a.Destroy());
  EXPECT_EQ(a.GetData(), nullptr);
  EXPECT_EQ(MemFiles(), 1); // the destroyed block's file is gone
  b.Destroy();
  EXPECT_EQ(MemFiles(), 0);
}

TEST_F(PrivateTemp, SizeZeroMakesNoBlock)
{
  CMemoryMap m;
  EXPECT_FALSE(m.Create(0));
  EXPECT_EQ(static_cast<void*>(m), nullptr);
}

TEST_F(PrivateTemp, CleanUpDeletesLeftovers)
{
  std::ofstream(FileFor(12)) << "x";
  std::ofstream(FileFor(65000)) << "x";
  std::ofstream(folder_ / "keep.txt") << "x";
  CMemoryMap::CleanUp();
  EXPECT_EQ(MemFiles(), 0);
  EXPECT_TRUE(std::filesystem::exists(folder_ / "keep.txt"));
}

TEST_F(PrivateTemp, FullNameSpaceFallsBackToTheHeapQuickly)
{
  // Every possible name is taken: the search gives up after a bounded number of draws and the
  // block comes from the heap.
  for (int n = 0; n <= 65535; ++n)
    std::ofstream(FileFor(static_cast<WORD>(n)));
  // The clock starts after the 65536 files are written, so only the search is timed.
  const auto start = std::chrono::steady_clock::now();
  CMemoryMap m;
  ASSERT_TRUE(m.Create(1000));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_FALSE(m.IsFileBacked());
  EXPECT_LT(seconds, 10.0);
  auto* bytes = static_cast<unsigned char*>(m.GetData());
  EXPECT_EQ(bytes[999], 0); // zero-filled as well
  m.Destroy();
  CMemoryMap::CleanUp();
  EXPECT_EQ(MemFiles(), 0);
}

TEST_F(PrivateTemp, UnusableFolderFallsBackToTheHeap)
{
  std::filesystem::permissions(folder_,
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  CMemoryMap m(256);
  // Permissions return before the first assertion, so a failure cannot leave a folder that
  // TearDown is unable to empty.
  std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
  ASSERT_NE(m.GetData(), nullptr);
  // Root may write regardless of the permission bits, so the heap is only expected for other
  // users.
  if (::geteuid() != 0) {
    EXPECT_FALSE(m.IsFileBacked());
  }
}
