#include "zentha/Processes.h"

#include "platform/base/Path.h"
#include "platform/base/Process.h"
#include "platform/base/Sync.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>

using namespace qelv_util;

namespace {

// A private copy of a system program under a unique name, so that the test finds only the
// processes it started.
class ProgramCopy : public ::testing::Test {
protected:
  void SetUp() override
  {
    dir_ = std::filesystem::temp_directory_path() / ("zentha-proc-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    name_ = "zsleep" + std::to_string(::getpid());
    program_ = dir_ / name_;
    std::filesystem::copy_file("/bin/sleep", program_);
    shell_ = dir_ / ("zsh" + std::to_string(::getpid()));
    std::filesystem::copy_file("/bin/sh", shell_);
  }
  void TearDown() override
  {
    CCEProcess p;
    p.TerminateProcess(Name(), static_cast<process_ErrorCodes*>(nullptr));
    std::filesystem::remove_all(dir_);
  }
  // A path as the wide text of its UTF-8 name, which the process functions map back to it.
  static CString Wide(const std::filesystem::path& path)
  {
    return CString(platform::PathFromUtf8(path.string()).c_str());
  }
  CString Path() const { return Wide(program_); }
  CString Name() const { return CString(name_.c_str()); }
  static bool WaitFor(const std::function<bool()>& condition)
  {
    for (int i = 0; i < 200; ++i) {
      if (condition())
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  std::filesystem::path dir_;
  std::filesystem::path program_;
  std::filesystem::path shell_;
  std::string name_;
};

} // namespace

TEST(CCEProcess, MemoryFiguresInEachUnit)
{
  CCEProcess p;
  const DWORD kb = p.GetTotalPhysicalMemory(DR_KILOBYTES);
  const DWORD mb = p.GetTotalPhysicalMemory(DR_MEGABYTES);
  ASSERT_GT(mb, 0u);
  EXPECT_EQ(mb, kb >> 10);
  EXPECT_EQ(p.GetTotalPhysicalMemory(static_cast<DataRepresentation>(7)), p.GetTotalPhysicalMemory(DR_BYTES));
  EXPECT_LE(p.GetAvailablePhysicalMemory(DR_MEGABYTES), mb);
  EXPECT_LE(p.GetPhysicalMemoryUsagePercent(), 100u);
  EXPECT_GT(p.GetTotalVirtualMemory(DR_MEGABYTES), 0u);
  EXPECT_LE(p.GetAvailableVirtualMemory(DR_KILOBYTES), p.GetTotalVirtualMemory(DR_KILOBYTES));
  // The free functions read a fresh status of the same machine.
  EXPECT_EQ(GetTotalPhysicalMemory(DR_MEGABYTES), mb);
  EXPECT_LE(GetPhysicalMemoryUsagePercent(), 100u);
  EXPECT_GT(GetAvailablePhysicalMemory(DR_KILOBYTES), 0u);
  EXPECT_GT(GetTotalVirtualMemory(DR_KILOBYTES), 0u);
  EXPECT_GT(GetAvailableVirtualMemory(DR_MEGABYTES), 0u);
}

TEST_F(ProgramCopy, StartFindAndTerminateByName)
{
  CCEProcess p;
  process_ErrorCodes err = PROCESS_ALREADY_RUNNING;
  EXPECT_FALSE(p.IsRunning(Path()));
  ASSERT_TRUE(p.StartProcess(Path(), &err, CString(L"30")));
  EXPECT_EQ(err, PROCESS_DONE);
  ASSERT_TRUE(WaitFor([&] { return p.IsRunning(Path()); }));

  // The list shows the program with ".exe"; an upper-case name finds it.
  CString upper = Name() + L".exe";
  upper.MakeUpper();
  EXPECT_NE(p.GetProcessID(upper), 0xFFFFFFFFu);
  EXPECT_NE(p.GetProcessID(Name()), 0xFFFFFFFFu);
  EXPECT_EQ(p.GetProcessID(CString(L"no-such-program.exe")), 0xFFFFFFFFu);

  // Already running: nothing is started.
  EXPECT_FALSE(p.StartProcess(Path(), &err, CString(L"30")));
  EXPECT_EQ(err, PROCESS_ALREADY_RUNNING);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  p.RefreshProcessList();
  const CString listedName = Name() + L".exe";
  const auto copies = std::count_if(p.Processes().begin(), p.Processes().end(),
                                    [&](const auto& entry) { return entry.first == listedName; });
  EXPECT_EQ(copies, 1);

  EXPECT_TRUE(p.TerminateProcess(upper, &err));
  EXPECT_EQ(err, PROCESS_DONE);
  EXPECT_TRUE(WaitFor([&] { return !p.IsRunning(Path()); }));
  int result = 0;
  EXPECT_FALSE(p.TerminateProcess(Name(), result)); // no longer running
  EXPECT_EQ(result, PROCESS_FAILED);
}

TEST_F(ProgramCopy, ArgumentsReachTheProgram)
{
  CCEProcess p;
  const std::filesystem::path out = dir_ / "out.txt";
  process_ErrorCodes err = PROCESS_FAILED;
  // The file's name quoted for the shell: a temporary folder's name may hold a space.
  const CString args = CString(L"-c \"echo one two > '") + Wide(out) + L"'\"";
  ASSERT_TRUE(p.StartProcess(Wide(shell_), &err, args));
  ASSERT_TRUE(WaitFor([&] {
    std::ifstream in(out);
    std::string line;
    return std::getline(in, line) && line == "one two";
  }));
}

TEST(CCEProcess, RefusesWhatCannotBeStartedOrEnded)
{
  CCEProcess p;
  struct Case {
    const wchar_t* path;
  };
  const Case cases[] = {{L""}, {L"/no/such/program"}, {L"C:\\missing\\tool.exe"}};
  for (const Case& c : cases) {
    process_ErrorCodes err = PROCESS_DONE;
    EXPECT_FALSE(p.StartProcess(CString(c.path), &err, CString()));
    EXPECT_EQ(err, PROCESS_FAILED);
  }
  process_ErrorCodes err = PROCESS_DONE;
  EXPECT_FALSE(p.TerminateProcess(CString(), &err));
  EXPECT_EQ(err, PROCESS_FAILED);
  EXPECT_FALSE(p.TerminateProcess(CString(L"no-such-program.exe"), &err));
  EXPECT_EQ(err, PROCESS_FAILED);
  EXPECT_EQ(p.GetHandle(CString(L"no-such-program.exe")), nullptr);
}

TEST_F(ProgramCopy, LaunchAndEndByHandle)
{
  HANDLE h = LaunchApplication(Path(), CString(L"30"));
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(CCEProcess::IsRunning(h));
  TerminateApplication(h);
  EXPECT_EQ(WaitForSingleObject(h, 5000), WAIT_OBJECT_0);
  EXPECT_FALSE(CCEProcess::IsRunning(h));
  TerminateApplication(h); // ended already: nothing happens
  CloseHandle(h);
  EXPECT_FALSE(CCEProcess::IsRunning(h)); // a closed handle cannot be queried

  HANDLE second = LaunchApplication(Path(), CString(L"30"));
  ASSERT_NE(second, nullptr);
  process_ErrorCodes err = PROCESS_FAILED;
  EXPECT_TRUE(CCEProcess::TerminateProcess(second, &err));
  EXPECT_EQ(err, PROCESS_DONE);
  EXPECT_EQ(LaunchApplication(CString(L"/no/such/program"), CString()), nullptr);
}

TEST_F(ProgramCopy, HandleByName)
{
  CCEProcess p;
  process_ErrorCodes err = PROCESS_FAILED;
  ASSERT_TRUE(p.StartProcess(Path(), &err, CString(L"30")));
  ASSERT_TRUE(WaitFor([&] { return p.IsRunning(Path()); }));
  HANDLE h = p.GetHandle(Name() + L".exe");
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(CCEProcess::IsRunning(h));
  EXPECT_TRUE(CCEProcess::TerminateProcess(h, &err)); // closes the handle too
}

TEST(MessageQueue, IsNotAvailable)
{
  EXPECT_EQ(OpenMessageQueue(CString(L"queue")), INVALID_HANDLE_VALUE);
  CloseMessageQueue(INVALID_HANDLE_VALUE);
  EXPECT_TRUE(ReadMessageQueue(INVALID_HANDLE_VALUE, 100).IsEmpty());
}
