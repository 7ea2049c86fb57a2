// A fatal error ends the process with exit code 1 and leaves a text report named after the
// executable and the UTC time.
#include "velmora/CrashHandlers.h"

#include "platform/base/Thread.h"
#include "testsupport/FaultTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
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

} // namespace
