// Processor faults reach the unhandled-exception filter as the exceptions the code knows, and
// the crash report is written and replaced like every other file.
#include "platform/base/CrashReport.h"
#include "platform/base/Thread.h"
#include "testsupport/CrashReportReader.h"
#include "testsupport/FaultTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file)
{
  std::ifstream in(file);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(CrashReport, NumbersAndTextsAppendWithinTheBuffer)
{
  char text[24] = "code ";
  platform::AppendHex(text, sizeof text, 0xC0000005, 8);
  platform::AppendText(text, sizeof text, " n=");
  platform::AppendDecimal(text, sizeof text, 7, 3);
  EXPECT_STREQ(text, "code c0000005 n=007");
  platform::AppendText(text, sizeof text, " and much more than fits");
  EXPECT_EQ(std::strlen(text), sizeof text - 1) << "cut at the buffer's end, still terminated";
  char tiny[4] = "";
  platform::AppendHex(tiny, sizeof tiny, 0x12345, 1);
  EXPECT_STREQ(tiny, "123");
}

TEST(CrashReport, ReportReplacesAnEarlierOneAndLeavesNoTemporary)
{
  const fs::path folder = fs::temp_directory_path() / ("velmora-report-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path report = folder / "prog_20210305143007.dmp";
  std::ofstream(report) << "earlier report\n";
  EXCEPTION_RECORD record{};
  record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
  record.ExceptionAddress = reinterpret_cast<PVOID>(0x401a2b);
  record.NumberParameters = 2;
  record.ExceptionInformation[1] = 0x10;
  CONTEXT context{};
  context.Signal = 11;
  EXCEPTION_POINTERS pointers{&record, &context};
  ASSERT_TRUE(platform::WriteCrashReport(report.c_str(), "Exception ACCESS_VIOLATION", &pointers));
  const std::string text = ReadAll(report);
  EXPECT_EQ(text.rfind("Exception ACCESS_VIOLATION\n", 0), 0u);
  EXPECT_NE(text.find("Exception code: 0xc0000005"), std::string::npos);
  EXPECT_NE(text.find("Instruction address: 0x00401a2b"), std::string::npos);
  EXPECT_NE(text.find("Accessed address: 0x00000010"), std::string::npos);
  EXPECT_NE(text.find("Signal: SIGSEGV (11)"), std::string::npos);
  EXPECT_EQ(text.find("earlier report"), std::string::npos);
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1u) << "no temporary is left beside the report";
  EXPECT_FALSE(platform::WriteCrashReport((folder / "missing" / "x.dmp").c_str(), "x", nullptr));
  fs::remove_all(folder);
}

// Installed in the dying child: prints the exception the fault arrived as.
LONG PrintException(EXCEPTION_POINTERS* p)
{
  char line[96] = "code=";
  platform::AppendHex(line, sizeof line, p->ExceptionRecord->ExceptionCode, 8);
  if (p->ExceptionRecord->NumberParameters >= 2) {
    platform::AppendText(line, sizeof line, " accessed=");
    platform::AppendHex(line, sizeof line, p->ExceptionRecord->ExceptionInformation[1], 1);
  }
  platform::AppendText(line, sizeof line, "\n");
  fputs(line, stderr);
  return EXCEPTION_EXECUTE_HANDLER;
}

volatile int g_zero = 0;
int* volatile g_address = reinterpret_cast<int*>(0x40);
volatile int g_depthLimit = 0x7fffffff; // never reached: the stack runs out first

int Recurse(int depth)
{
  volatile char pad[512];
  pad[0] = static_cast<char>(depth);
  if (depth >= g_depthLimit)
    return pad[0];
  return Recurse(depth + 1) + pad[0];
}

using Faults = testsupport::FaultTest;

TEST_F(Faults, ReachTheFilterAsTheirExceptionsAndEndWithOne)
{
  EXPECT_EXIT(
      {
        SetUnhandledExceptionFilter(&PrintException);
        *g_address = 1;
      },
      ::testing::ExitedWithCode(1), "code=c0000005 accessed=40");
  EXPECT_EXIT(
      {
        SetUnhandledExceptionFilter(&PrintException);
        g_zero = 5 / g_zero;
      },
      ::testing::ExitedWithCode(1), "code=c0000094");
  EXPECT_EXIT(
      {
        SetUnhandledExceptionFilter(&PrintException);
        Recurse(0);
      },
      ::testing::ExitedWithCode(1), "code=c00000fd");
  EXPECT_EXIT(
      {
        SetUnhandledExceptionFilter(&PrintException);
        HANDLE thread = CreateThread(
            nullptr, 0, [](LPVOID) -> DWORD { return static_cast<DWORD>(Recurse(0)); }, nullptr, 0, nullptr);
        WaitForSingleObject(thread, INFINITE);
      },
      ::testing::ExitedWithCode(1), "code=c00000fd")
      << "threads of the layer get a stack to report an overflow on";
}

// The unwinding library the report uses exports the C++ exception unwinder's entry points too;
// the run-time must keep its own.
TEST(CrashReport, ExceptionsKeepTheRuntimesOwnUnwinder)
{
  for (const char* entry : {"_Unwind_RaiseException", "_Unwind_Resume", "_Unwind_GetIP"}) {
    void* address = dlsym(RTLD_DEFAULT, entry);
    ASSERT_NE(address, nullptr) << entry;
    Dl_info where{};
    ASSERT_NE(dladdr(address, &where), 0) << entry;
    // The run-time's unwinder (or a sanitizer's run-time, which puts itself in front of it),
    // never the unwinding library's copy.
    EXPECT_EQ(std::string(where.dli_fname).find("libunwind"), std::string::npos) << entry << " in " << where.dli_fname;
  }
  int caught = 0;
  try {
    throw 7;
  } catch (int value) {
    caught = value;
  }
  EXPECT_EQ(caught, 7);
}

std::string ThreadName()
{
  char name[32] = "";
  pthread_getname_np(pthread_self(), name, sizeof name);
  return name;
}

__attribute__((noinline)) bool CrashReportWrittenFromHere(const char* path)
{
  const bool written = platform::WriteCrashReport(path, "Unhandled Exception", nullptr);
  asm volatile(""); // keeps the call from being a tail call
  return written;
}

// Written from ordinary code, the report starts at its caller and names the modules the way a
// symbol tool finds them again.
TEST(CrashReport, ReportStartsAtItsCallerAndNamesModulesWithBuildIds)
{
  platform::PrepareCrashReports();
  platform::SetThreadAnswerWait(50);
  const fs::path folder = fs::temp_directory_path() / ("velmora-report-caller-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path file = folder / "prog_20210305143007.dmp";
  ASSERT_TRUE(CrashReportWrittenFromHere(file.c_str()));
  const testsupport::CrashReportText report = testsupport::ReadCrashReport(ReadAll(file));
  fs::remove_all(folder);

  EXPECT_EQ(report.headline, "Unhandled Exception");
  EXPECT_EQ(report.pid, ::getpid());
  const testsupport::ReportThread& self = report.failing;
  EXPECT_EQ(self.tid, static_cast<long>(syscall(SYS_gettid)));
  EXPECT_EQ(self.name, ThreadName());
  EXPECT_TRUE(self.failing);
  EXPECT_GT(self.registers, 1);
  EXPECT_GT(self.stackBytes, 0u);
  EXPECT_EQ(self.stackBytesRead, self.stackBytes) << "every byte copied is in the report";
  ASSERT_FALSE(self.frames.empty());
  const std::string executable = fs::read_symlink("/proc/self/exe").string();
  EXPECT_EQ(self.frames[0].module, executable);
  EXPECT_NE(testsupport::FunctionAt(self.frames[0]).find("CrashReportWrittenFromHere"), std::string::npos)
      << testsupport::FunctionAt(self.frames[0]);
  ASSERT_EQ(report.buildIds.count(executable), 1u);
  EXPECT_EQ(report.buildIds.at(executable), testsupport::BuildIdOfFile(executable));
  EXPECT_GT(report.buildIds.size(), 2u) << "the libraries are listed too";
  EXPECT_TRUE(report.hasMemoryMap);
}

char g_reportPath[512] = "";

LONG WriteReportOfFault(EXCEPTION_POINTERS* p)
{
  fputs(platform::WriteCrashReport(g_reportPath, "fault", p) ? "report written\n" : "no report\n", stderr);
  return EXCEPTION_EXECUTE_HANDLER;
}

__attribute__((noinline)) void FaultOnTheMainThread()
{
  *g_address = 2;
  asm volatile("");
}

// A thread that blocks every signal is listed as such and not waited for; a thread that cannot
// take a signal (held in the kernel while a child it made with vfork lives) is listed as not
// answering once the wait is over; a thread that hears the signal answers with its own stack;
// the faulting thread starts at its fault.
TEST_F(Faults, ThreadsThatCannotAnswerAreListedAfterABoundedWait)
{
  const fs::path folder = fs::temp_directory_path() / ("velmora-report-deaf-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path file = folder / "prog_20210305143007.dmp";
  std::snprintf(g_reportPath, sizeof g_reportPath, "%s", file.c_str());
  EXPECT_EXIT(
      {
        SetUnhandledExceptionFilter(&WriteReportOfFault);
        platform::SetThreadAnswerWait(30); // the test's clock: a short wait for the stuck thread
        static std::mutex mutex;
        static std::condition_variable never;
        static std::atomic<int> started{0};
        static std::atomic<long> stuck{0};
        auto waitForever = [](const char* name, bool deaf) {
          if (deaf) {
            sigset_t all;
            sigfillset(&all);
            pthread_sigmask(SIG_BLOCK, &all, nullptr);
          }
          pthread_setname_np(pthread_self(), name);
          std::unique_lock<std::mutex> lock(mutex);
          ++started;
          never.wait(lock, [] { return false; });
        };
        std::thread(waitForever, "deaf", true).detach();
        std::thread(waitForever, "hearing", false).detach();
        std::thread([] {
          pthread_setname_np(pthread_self(), "stuck");
          stuck.store(syscall(SYS_gettid));
          // The child lives until this process ends; meanwhile this thread waits in vfork,
          // where only a fatal signal reaches it.
          if (vfork() == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            for (;;)
              pause();
          }
        }).detach();
        while (started.load() < 2)
          std::this_thread::yield();
        std::lock_guard<std::mutex> lock(mutex); // both wait on the condition now
        // The stuck thread is in vfork once its state is a sleep that is not interruptible.
        while (stuck.load() == 0 || testsupport::ThreadStateOf(stuck.load()) != 'D')
          std::this_thread::yield();
        FaultOnTheMainThread();
      },
      ::testing::ExitedWithCode(1), "report written");
  const testsupport::CrashReportText report = testsupport::ReadCrashReport(ReadAll(file));
  fs::remove_all(folder);
  const testsupport::ReportThread* deaf = report.OtherNamed("deaf");
  const testsupport::ReportThread* stuck = report.OtherNamed("stuck");
  const testsupport::ReportThread* hearing = report.OtherNamed("hearing");
  ASSERT_NE(deaf, nullptr);
  ASSERT_NE(stuck, nullptr);
  ASSERT_NE(hearing, nullptr);
  EXPECT_FALSE(deaf->answered);
  EXPECT_TRUE(deaf->blocksSignal);
  EXPECT_TRUE(deaf->frames.empty());
  EXPECT_FALSE(stuck->answered);
  EXPECT_FALSE(stuck->blocksSignal);
  EXPECT_TRUE(stuck->frames.empty());
  EXPECT_TRUE(hearing->answered);
  EXPECT_FALSE(hearing->frames.empty());
  EXPECT_GT(hearing->stackBytes, 0u);
  EXPECT_EQ(report.failing.tid, report.pid) << "the main thread faulted";
  ASSERT_FALSE(report.failing.frames.empty());
  EXPECT_NE(testsupport::FunctionAt(report.failing.frames[0]).find("FaultOnTheMainThread"), std::string::npos)
      << testsupport::FunctionAt(report.failing.frames[0]);
}

// More threads than the report has slots: those beyond are listed by id, not asked, and the
// slotted ones still answer.
TEST_F(Faults, ThreadsBeyondTheSlotsAreListedWithoutBeingAsked)
{
  const fs::path folder = fs::temp_directory_path() / ("velmora-report-many-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path file = folder / "prog_20210305143007.dmp";
  std::snprintf(g_reportPath, sizeof g_reportPath, "%s", file.c_str());
  constexpr int kThreads = 140; // the report keeps slots for 128
  EXPECT_EXIT(
      {
        SetUnhandledExceptionFilter(&WriteReportOfFault);
        platform::SetThreadAnswerWait(30000); // they all answer at once; the wait ends with them
        static std::mutex mutex;
        static std::condition_variable never;
        static std::atomic<int> started{0};
        for (int i = 0; i < kThreads; ++i)
          std::thread([] {
            std::unique_lock<std::mutex> lock(mutex);
            ++started;
            never.wait(lock, [] { return false; });
          }).detach();
        while (started.load() < kThreads)
          std::this_thread::yield();
        std::lock_guard<std::mutex> lock(mutex);
        FaultOnTheMainThread();
      },
      ::testing::ExitedWithCode(1), "report written");
  const testsupport::CrashReportText report = testsupport::ReadCrashReport(ReadAll(file));
  fs::remove_all(folder);
  ASSERT_EQ(report.others.size(), static_cast<size_t>(kThreads));
  size_t answered = 0;
  for (const testsupport::ReportThread& t : report.others)
    answered += t.answered ? 1 : 0;
  EXPECT_EQ(answered, 128u);
  EXPECT_EQ(report.failing.tid, report.pid);
  EXPECT_FALSE(report.failing.frames.empty());
}

TEST(CrashReport, ErrorModeIsKept)
{
  const UINT before = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  EXPECT_EQ(GetErrorMode(), 0x8003u);
  SetErrorMode(before);
}

} // namespace
