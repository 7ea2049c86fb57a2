// Processor faults reach the unhandled-exception filter as the exceptions the code knows, and
// the crash report is written and replaced like every other file.
#include "platform/base/CrashReport.h"
#include "platform/base/Thread.h"
#include "testsupport/FaultTest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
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

TEST(CrashReport, ErrorModeIsKept)
{
  const UINT before = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  EXPECT_EQ(GetErrorMode(), 0x8003u);
  SetErrorMode(before);
}

} // namespace
