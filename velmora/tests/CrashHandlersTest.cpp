// A fatal error ends the process with exit code 1 and leaves a text report named after the
// executable and the UTC time.
#include "velmora/CrashHandlers.h"

#include "platform/base/Thread.h"
#include "testsupport/CrashReportReader.h"
#include "testsupport/FaultTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include <pthread.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(CrashHandlers, ReportNamesUseTheExecutableWithoutItsExtensionAndUtc)
{
  SYSTEMTIME utc{};
  utc.wYear = 2021;
  utc.wMonth = 3;
  utc.wDay = 5;
  utc.wHour = 14;
  utc.wMinute = 30;
  utc.wSecond = 7;
  const struct {
    const wchar_t* executable;
    const wchar_t* report;
  } cases[] = {
      {L"C:\\Apps\\prog.exe", L"C:\\Apps\\prog_20210305143007.dmp"},
      {L"/opt/velmora/bin/Velmora", L"/opt/velmora/bin/Velmora_20210305143007.dmp"},
      // A dot in a folder is not the file's extension.
      {L"/opt/velmora-1.0/bin/Velmora", L"/opt/velmora-1.0/bin/Velmora_20210305143007.dmp"},
      {L"/opt/v.1/bin/tool.bin", L"/opt/v.1/bin/tool_20210305143007.dmp"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CrashReportPath(CrashReportBase(c.executable), utc), c.report) << c.executable;
}

// The one report in `folder` whose name starts with `stem`, or an empty path.
fs::path FindReport(const fs::path& folder, const std::string& stem)
{
  fs::path found;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().rfind(stem + "_", 0) == 0 && entry.path().extension() == ".dmp")
      found = entry.path();
  return found;
}

std::string FirstLine(const fs::path& file)
{
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

class CrashReports : public testsupport::FaultTest {
protected:
  void SetUp() override
  {
    FaultTest::SetUp();
    if (IsSkipped())
      return;
    // The child is a fork of this process, so it writes into the folder made here.
    m_folder = fs::temp_directory_path() / ("velmora-crash-" + std::to_string(::getpid()));
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
  }
  void TearDown() override { fs::remove_all(m_folder); }
  CString Base(const char* stem) const { return CString((m_folder / stem).c_str()); }
  fs::path m_folder;
};

volatile int* g_nowhere = nullptr;
volatile int g_zero = 0;

void Thrower()
{
  throw 1;
}

// An exception that leaves a noexcept function ends in terminate.
void Terminate() noexcept
{
  void (*volatile thrower)() = &Thrower;
  thrower();
}

TEST_F(CrashReports, FaultsAbortAndTerminateEndWithOneAndAReport)
{
  const struct {
    const char* stem;
    void (*fail)();
    const char* headline;
  } cases[] = {
      {"segv", [] { *g_nowhere = 1; }, "Exception ACCESS_VIOLATION (0xc0000005) at address 0x"},
      {"divide", [] { g_zero = 7 / g_zero; }, "Exception INT_DIVIDE_BY_ZERO (0xc0000094) at address 0x"},
      {"abort", [] { std::abort(); }, "Unhandled Exception"},
      {"terminate", [] { Terminate(); }, "Unhandled Exception"},
  };
  for (const auto& c : cases) {
    const CString base = Base(c.stem);
    EXPECT_EXIT(
        {
          InstallCrashHandlers(base);
          c.fail();
        },
        ::testing::ExitedWithCode(1), "Saved dump file to")
        << c.stem;
    const fs::path report = FindReport(m_folder, c.stem);
    ASSERT_FALSE(report.empty()) << c.stem;
    EXPECT_EQ(FirstLine(report).rfind(c.headline, 0), 0u) << FirstLine(report);
    std::ifstream in(report);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("Stack of the thread:"), std::string::npos);
    EXPECT_NE(all.find("Modules:"), std::string::npos);
  }
}

TEST_F(CrashReports, FaultOnAnotherThreadIsReportedToo)
{
  EXPECT_EXIT(
      {
        InstallCrashHandlers(Base("thread"));
        HANDLE thread = ::CreateThread(
            nullptr, 0, [](LPVOID) -> DWORD { return static_cast<DWORD>(*g_nowhere); }, nullptr, 0, nullptr);
        ::WaitForSingleObject(thread, INFINITE);
      },
      ::testing::ExitedWithCode(1), "Saved dump file to");
  EXPECT_EQ(FirstLine(FindReport(m_folder, "thread")).rfind("Exception ACCESS_VIOLATION", 0), 0u);
}

// ---- The report of a failure on a worker while another thread is busy allocating ----

std::atomic<bool> g_allocating{false};
volatile int g_crashDepthLimit = 0x7fffffff; // never reached: the stack runs out first

__attribute__((noinline)) void CrashWorkerFault()
{
  *g_nowhere = 3;
  asm volatile("");
}

__attribute__((noinline)) int CrashWorkerRecurse(int depth)
{
  volatile char pad[512];
  pad[0] = static_cast<char>(depth);
  if (depth >= g_crashDepthLimit)
    return pad[0];
  return CrashWorkerRecurse(depth + 1) + pad[0];
}

__attribute__((noinline)) void CrashWorkerAbort()
{
  std::abort();
}

__attribute__((noinline)) void CrashWorkerThrow()
{
  throw std::runtime_error("nobody catches this");
}

// The child: a thread allocating in a loop, then a worker that fails; the main thread waits
// for the worker.
[[noreturn]] void RunFailingWorker(const CString& base, void (*fail)())
{
  InstallCrashHandlers(base);
  // Every thread here answers at once; a long bound keeps a loaded machine from turning a
  // late answer into "no answer" (the wait ends with the last answer, not with the bound).
  platform::SetThreadAnswerWait(30000);
  std::thread([] {
    pthread_setname_np(pthread_self(), "crash-alloc");
    g_allocating.store(true);
    for (;;) {
      auto block = std::make_unique<char[]>(512);
      block[0] = 1;
      asm volatile("" : : "r"(block.get()) : "memory");
    }
  }).detach();
  while (!g_allocating.load())
    std::this_thread::yield();
  HANDLE worker = ::CreateThread(
      nullptr, 0,
      [](LPVOID parameter) -> DWORD {
        pthread_setname_np(pthread_self(), "crash-worker");
        reinterpret_cast<void (*)()>(parameter)();
        return 0;
      },
      reinterpret_cast<LPVOID>(fail), 0, nullptr);
  ::WaitForSingleObject(worker, INFINITE);
  std::_Exit(0); // not reached: the worker's failure ends the process
}

std::string ReadFile(const fs::path& file)
{
  std::ifstream in(file);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A fault, a stack overflow, an abort and an uncaught exception on a worker: one report, the
// worker named as the failing thread with its registers, stack bytes and frames, its failing
// function found by the symbol tool from the frame's module + offset, and every other thread
// answering with its own stack, the allocating one among them.
TEST_F(CrashReports, FailureOnAWorkerReportsEveryThreadAndTheFailingFunction)
{
  const std::string executable = fs::read_symlink("/proc/self/exe").string();
  const struct {
    const char* stem;
    void (*fail)();
    const char* function;
    bool firstFrame; // the failing function is the first frame; else the first of the program
    const char* headline;
  } cases[] = {
      {"fault", &CrashWorkerFault, "CrashWorkerFault", true, "Exception ACCESS_VIOLATION (0xc0000005)"},
      {"overflow", [] { CrashWorkerRecurse(0); }, "CrashWorkerRecurse", true, "Exception STACK_OVERFLOW (0xc00000fd)"},
      {"abort", &CrashWorkerAbort, "CrashWorkerAbort", false, "Unhandled Exception"},
      {"exception", &CrashWorkerThrow, "CrashWorkerThrow", false, "Unhandled Exception"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stem);
    const CString base = Base(c.stem);
    EXPECT_EXIT(RunFailingWorker(base, c.fail), ::testing::ExitedWithCode(1), "Saved dump file to");
    size_t reports = 0;
    for (const auto& entry : fs::directory_iterator(m_folder))
      reports += entry.path().filename().string().rfind(std::string(c.stem) + "_", 0) == 0 ? 1 : 0;
    EXPECT_EQ(reports, 1u);
    const fs::path file = FindReport(m_folder, c.stem);
    ASSERT_FALSE(file.empty());
    const testsupport::CrashReportText report = testsupport::ReadCrashReport(ReadFile(file));
    EXPECT_EQ(report.headline.rfind(c.headline, 0), 0u) << report.headline;

    const testsupport::ReportThread& failing = report.failing;
    EXPECT_EQ(failing.name, "crash-worker");
    EXPECT_NE(failing.tid, report.pid);
    EXPECT_GT(failing.registers, 1);
    EXPECT_GT(failing.stackBytes, 0u);
    EXPECT_EQ(failing.stackBytesRead, failing.stackBytes);
    ASSERT_FALSE(failing.frames.empty());
    const testsupport::ReportFrame* frame = &failing.frames[0];
    if (!c.firstFrame)
      for (const testsupport::ReportFrame& f : failing.frames)
        if (f.module == executable) {
          frame = &f;
          break;
        }
    EXPECT_EQ(frame->module, executable);
    const std::string function = testsupport::FunctionAt(*frame);
    EXPECT_NE(function.find(c.function), std::string::npos) << function;
    // No frame of the handlers (they would come first).
    for (size_t i = 0; i < failing.frames.size() && i < 8; ++i) {
      const std::string at = testsupport::FunctionAt(failing.frames[i]);
      for (const char* handler : {"ThrowFatalError", "AbortHandler", "WriteMiniDump", "WriteCrashReport"})
        EXPECT_EQ(at.find(handler), std::string::npos) << i << " " << at;
    }

    // Every thread: the main thread (waiting for the worker) and the allocating one answer.
    const testsupport::ReportThread* main = report.Other(report.pid);
    const testsupport::ReportThread* allocating = report.OtherNamed("crash-alloc");
    ASSERT_NE(main, nullptr);
    ASSERT_NE(allocating, nullptr);
    for (const testsupport::ReportThread& t : report.others) {
      EXPECT_TRUE(t.answered) << t.tid << " " << t.name;
      EXPECT_FALSE(t.frames.empty()) << t.name;
      EXPECT_GT(t.registers, 1) << t.name;
      EXPECT_GT(t.stackBytes, 0u) << t.name;
      EXPECT_EQ(t.stackBytesRead, t.stackBytes) << t.name;
    }
    EXPECT_EQ(report.buildIds.count(executable), 1u);
    EXPECT_TRUE(report.hasMemoryMap);
  }
}

} // namespace
