/*
 * Exercises memory mappings and their views through the Windows-style calls, on a POSIX host. The
 * usual path runs from a file handle, or INVALID_HANDLE_VALUE for plain shared memory, to a
 * mapping handle, then to a view, and each is released on its own. Several tests turn on which of
 * these keeps the file or the name alive. The cross-process test starts this same binary again
 * through RunChild, hands the mapping's name over in an environment variable, and lets the two
 * processes answer each other through the shared memory.
 */
#include "platform/base/FileMapping.h"

#include "platform/base/File.h"
#include "platform/base/Path.h"
#include "platform/base/WinError.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Carries the mapping's name from parent to child. When it is unset the child test skips, so a
// plain run of the whole binary does not fail on it.
constexpr const char* kChildVariable = "VELMORA_MAPPING_CHILD";

// Gives every test a new folder, so CREATE_NEW meets no leftover file and fixed names such as
// m.bin cannot collide between runs.
class FileMappingTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char templ[] = "/tmp/velmora-maptest-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    root_ = templ;
  }
  void TearDown() override { fs::remove_all(root_); }

  HANDLE CreateRw(const std::string& name, DWORD disposition, DWORD flags = 0)
  {
    return CreateFileW(platform::PathFromUtf8(root_ + "/" + name).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                       nullptr, disposition, flags, nullptr);
  }

  std::string root_;
};

TEST(SystemInfo, ReportsPageSizeGranularityAndProcessors)
{
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  // The page size follows the host, while the granularity is fixed at 65536; the view offsets in
  // the tests below are built on that figure.
  EXPECT_EQ(info.dwPageSize, static_cast<DWORD>(::sysconf(_SC_PAGESIZE)));
  EXPECT_EQ(info.dwAllocationGranularity, 65536u);
  EXPECT_GE(info.dwNumberOfProcessors, 1u);
  EXPECT_NE(info.dwActiveProcessorMask, 0u);
}

TEST_F(FileMappingTest, ViewOffsetsMustFollowTheAllocationGranularity)
{
  HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4 * 65536, nullptr);
  ASSERT_NE(mapping, nullptr);
  // The mapping holds 4 * 65536 bytes. A count of 0 means "up to the end", so {3 * 65536, 0} gives
  // a view of 65536 bytes, and 65537 from the same offset is one byte too many.
  const struct {
    DWORD offset;
    SIZE_T bytes;
    DWORD error; // ERROR_SUCCESS: the view is made
  } cases[] = {
      {0, 0, ERROR_SUCCESS},
      {65536, 4096, ERROR_SUCCESS},
      {3 * 65536, 0, ERROR_SUCCESS},
      {4096, 4096, ERROR_MAPPED_ALIGNMENT},
      {65535, 1, ERROR_MAPPED_ALIGNMENT},
      {3 * 65536, 65537, ERROR_ACCESS_DENIED}, // beyond the end of the mapping
      {4 * 65536, 0, ERROR_ACCESS_DENIED},
  };
  for (const auto& c : cases) {
    // Cleared for each row, so an error left by the row before cannot pass for this row's result.
    SetLastError(ERROR_SUCCESS);
    void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, c.offset, c.bytes);
    EXPECT_EQ(view != nullptr, c.error == ERROR_SUCCESS) << c.offset << "+" << c.bytes;
    EXPECT_EQ(GetLastError(), c.error) << c.offset << "+" << c.bytes;
    if (view) {
      EXPECT_TRUE(UnmapViewOfFile(view));
    }
  }
  // Views at different offsets see the same memory.
  auto* whole = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
  auto* part = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 2 * 65536, 16));
  ASSERT_NE(whole, nullptr);
  ASSERT_NE(part, nullptr);
  std::strcpy(whole + 2 * 65536, "shared");
  EXPECT_STREQ(part, "shared");
  EXPECT_TRUE(UnmapViewOfFile(part + 3)); // any address inside a view names it
  // The call through part + 3 already removed the whole view, so its own start address no longer
  // names one.
  EXPECT_FALSE(UnmapViewOfFile(part));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));
  EXPECT_TRUE(UnmapViewOfFile(whole));
  EXPECT_TRUE(CloseHandle(mapping));
}

TEST_F(FileMappingTest, FileMappingsWriteThroughToTheFile)
{
  HANDLE file = CreateRw("m.bin", CREATE_NEW);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // An empty file cannot be mapped with its own size.
  EXPECT_EQ(CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_INVALID));
  // A larger mapping grows the file.
  HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, 100000, nullptr);
  ASSERT_NE(mapping, nullptr);
  // The size is exactly the one asked for, not rounded up to a page or to the granularity.
  EXPECT_EQ(GetFileSize(file, nullptr), 100000u);
  auto* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 65536, 0));
  ASSERT_NE(view, nullptr);
  // Byte 10 of a view that starts at 65536 is byte 65546 of the file, which is where the stream
  // below reads.
  std::memcpy(view + 10, "mapped", 6);
  EXPECT_TRUE(FlushViewOfFile(view + 10, 6));
  EXPECT_TRUE(UnmapViewOfFile(view));
  EXPECT_TRUE(CloseHandle(mapping));
  CloseHandle(file);
  std::ifstream in(root_ + "/m.bin", std::ios::binary);
  in.seekg(65536 + 10);
  // Six bytes are read into seven zeroed ones, so the text stays terminated for the string
  // comparison.
  char got[7] = {};
  in.read(got, 6);
  EXPECT_STREQ(got, "mapped");
}

TEST_F(FileMappingTest, ReadOnlyFilesGiveOnlyReadOnlyMappings)
{
  std::ofstream(root_ + "/r.bin") << std::string(1000, 'r');
  HANDLE file = CreateFileW(platform::PathFromUtf8(root_ + "/r.bin").c_str(), GENERIC_READ, FILE_SHARE_READ,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // Rights are checked twice: the mapping's protection against the file handle's access here, and
  // the view's access against the mapping's protection further down.
  EXPECT_EQ(CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  ASSERT_NE(mapping, nullptr);
  EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  auto* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view[999], 'r');
  UnmapViewOfFile(view);
  CloseHandle(mapping);
  CloseHandle(file);
}

TEST_F(FileMappingTest, HiddenScratchFileLastsUntilItsViewIsGone)
{
  // The scratch-block pattern: a delete-on-close file, mapped, with the file handle
  // closed before the view.
  HANDLE file = CreateRw("~0001234.mem", CREATE_NEW, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, 1 << 20, nullptr);
  ASSERT_NE(mapping, nullptr);
  auto* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  CloseHandle(file);
  CloseHandle(mapping);
  // Both handles are closed, yet the name is still there: the view alone now holds the file and
  // puts off its deletion.
  EXPECT_TRUE(fs::exists(root_ + "/~0001234.mem"));
  // The last byte of the 1 MiB view, index 1048575, must still be writable after the handles are
  // gone.
  view[(1 << 20) - 1] = 42;
  EXPECT_TRUE(UnmapViewOfFile(view));
  EXPECT_FALSE(fs::exists(root_ + "/~0001234.mem"));
}

TEST_F(FileMappingTest, NamedMappingOpensTheExistingOneAndVanishesWithTheLastHandle)
{
  const std::wstring name = L"Local\\VelmoraMapping-" + std::to_wstring(::getpid()) + L"/x";
  HANDLE first = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8192, name.c_str());
  ASSERT_NE(first, nullptr);
  // Creating and opening both return a usable handle, so the last error is the only way to tell
  // them apart. It has to be set on success too.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  HANDLE second = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8192, name.c_str());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  auto* a = static_cast<char*>(MapViewOfFile(first, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  auto* b = static_cast<char*>(MapViewOfFile(second, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_TRUE(a && b);
  std::strcpy(a, "same memory");
  EXPECT_STREQ(b, "same memory");
  UnmapViewOfFile(a);
  UnmapViewOfFile(b);
  CloseHandle(first);
  CloseHandle(second);
  EXPECT_EQ(OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// Runs this test binary again with a filter naming the child test.
int RunChild(const std::string& filter, const std::string& variable)
{
  // Names the running binary without needing argv[0] or the current folder.
  std::string exe = "/proc/self/exe";
  std::string filterArg = "--gtest_filter=" + filter;
  std::vector<char*> argv = {exe.data(), filterArg.data(), nullptr};
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    env.emplace_back(*e);
  env.push_back(variable);
  // The pointers are taken only after the last string is added. Growing env moves its strings, and
  // pointers taken earlier could then dangle.
  std::vector<char*> envp;
  for (auto& s : env)
    envp.push_back(s.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
    return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal has no exit status; -1 keeps that from looking like success.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(FileMappingTest, NamedMappingIsSharedWithAnotherProcess)
{
  // The environment carries the name as UTF-8. Both processes convert it with PathFromUtf8, so
  // they ask for the same wide name.
  const std::string name = "Local\\VelmoraShared-" + std::to_string(::getpid());
  const std::wstring wide = platform::PathFromUtf8(name);
  HANDLE mapping =
      CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 2 * 65536, wide.c_str());
  ASSERT_NE(mapping, nullptr);
  auto* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  // The text must be in place before the child starts, and the mapping must stay open until it
  // ends, since the name goes with the last handle.
  std::strcpy(view, "from parent");

  EXPECT_EQ(
      RunChild("FileMappingChild.AnswersThroughTheNamedMapping", std::string(kChildVariable) + "=" + name),
      0);
  // Exit status 0 is not enough, as a skipped child test also exits with 0. This text shows that
  // the child really answered.
  EXPECT_STREQ(view + 65536, "from child");
  UnmapViewOfFile(view);
  CloseHandle(mapping);
}

// Runs only inside the child process started by the test above.
TEST(FileMappingChild, AnswersThroughTheNamedMapping)
{
  const char* name = std::getenv(kChildVariable);
  if (!name)
    GTEST_SKIP() << "runs as the child of NamedMappingIsSharedWithAnotherProcess";
  const std::wstring wide = platform::PathFromUtf8(name);
  // Asks for half of the parent's size. An existing mapping is opened as it is, so the offset of
  // 65536 used below still lies inside it.
  HANDLE again = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 65536, wide.c_str());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // The parent still holds its own handle, so closing this one must not end the name that is
  // opened next.
  CloseHandle(again);
  HANDLE mapping = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, wide.c_str());
  ASSERT_NE(mapping, nullptr);
  const auto* first = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 64));
  auto* second = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 65536, 64));
  ASSERT_TRUE(first && second);
  EXPECT_STREQ(first, "from parent");
  std::strcpy(second, "from child");
  UnmapViewOfFile(first);
  UnmapViewOfFile(second);
  CloseHandle(mapping);
}

} // namespace
