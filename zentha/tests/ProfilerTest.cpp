#include "zentha/Profiler.h"
#include "zentha/FileLogger.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

using qelv_util::FileLogger;
using qelv_util::Profiler;

namespace {

class TempFolder {
public:
  TempFolder()
  {
    path_ = std::filesystem::temp_directory_path() /
            ("zentha-profiler-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  std::string File(const char* name) const { return (path_ / name).string(); }

private:
  std::filesystem::path path_;
  static inline int counter_ = 0;
};

std::string ReadAll(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

int Count(const std::string& text, const std::string& what)
{
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

// Each test starts from an empty profiler writing to its own file.
class ProfilerTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    Profiler::Get().Done(false);
    log_ = dir_.File("profile.txt");
    Profiler::Get().Init(log_.c_str());
  }
  void TearDown() override
  {
    Profiler::Get().Done(false);
    Profiler::Get().SetLogFile(nullptr);
  }
  TempFolder dir_;
  std::string log_;
};

} // namespace

TEST(FileLogger, WritesOnlyWhenOpen)
{
  TempFolder dir;
  const std::string path = dir.File("log.txt");
  FileLogger closed;
  closed.Write(CString(L"nothing")); // no stream: no effect, no crash
  EXPECT_FALSE(closed.IsOpen());
  FileLogger none(nullptr);
  EXPECT_FALSE(none.IsOpen());
  FileLogger empty("");
  EXPECT_FALSE(empty.IsOpen());
  {
    FileLogger log(path.c_str());
    ASSERT_TRUE(log.IsOpen());
    log.Write(CString(L"first "));
    log.Write(CString(L"line\n"));
    log.Write(CString(L"\u00e9t\u00e9"));
  }
  EXPECT_EQ(ReadAll(path), "first line\n\xc3\xa9t\xc3\xa9");
  {
    FileLogger log(path.c_str(), "a");
    log.Write(CString(L"+"));
    log.Open(path.c_str(), "w"); // reopening closes the first stream and truncates
    log.Write(CString(L"new"));
  }
  EXPECT_EQ(ReadAll(path), "new");
}

TEST_F(ProfilerTest, ReportOfThreeCalls)
{
  Profiler& p = Profiler::Get();
  for (int i = 0; i < 3; ++i) {
    p.Begin(CString(L"load"));
    p.End();
  }
  p.DumpData(false);
  const std::string text = ReadAll(log_);
  EXPECT_NE(text.find("\n --- PROFILER DUMP --- \n\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" -- Profiler label: 'load':\n"), std::string::npos);
  EXPECT_NE(text.find("Call data: Avg(/s) = 0, Min(/s) = 2147483647, Max(/s) = -2147483648, Total = 3\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("    Time data: Avg(s) = "), std::string::npos);
  const size_t history = text.find("    Time history:\n        ");
  ASSERT_NE(history, std::string::npos) << text;
  const std::string line = text.substr(history, text.find('\n', history + 27) - history);
  EXPECT_EQ(Count(line, ", "), 2) << line; // three values, the last without a separator
}

TEST_F(ProfilerTest, HistoryKeepsTheLastFiftyInTenPerLine)
{
  Profiler& p = Profiler::Get();
  for (int i = 0; i < 57; ++i) {
    p.Begin(CString(L"tick"));
    p.End();
  }
  p.DumpData(true);
  const std::string text = ReadAll(log_);
  EXPECT_NE(text.find("\n ---- PROFILER DUMP (all threads) ---- \n\n\n"), std::string::npos);
  EXPECT_NE(text.find("Total = 57"), std::string::npos);
  const size_t history = text.find("    Time history:");
  ASSERT_NE(history, std::string::npos);
  const std::string rest = text.substr(history);
  EXPECT_EQ(Count(rest, "\n        "), 5);
  EXPECT_EQ(Count(rest, ", "), 49);
}

TEST_F(ProfilerTest, NestedSectionsAndWarnings)
{
  Profiler& p = Profiler::Get();
  p.End(); // nothing entered
  p.Begin(CString(L"outer"));
  p.Begin(CString(L"inner"));
  p.Begin(CString(L"inner")); // already active: warned, and pushed again
  p.End();
  p.End();
  p.End();
  p.End(); // stack empty again
  p.DumpData(false);
  const std::string text = ReadAll(log_);
  EXPECT_EQ(Count(text, "End profile called with no current profile label!\n"), 2);
  EXPECT_EQ(Count(text, "Profile label 'inner' entered while already active!\n"), 1);
  EXPECT_NE(
      text.find(
          "'inner':\n    Call data: Avg(/s) = 0, Min(/s) = 2147483647, Max(/s) = -2147483648, Total = 2"),
      std::string::npos)
      << text;
  EXPECT_LT(text.find("label: 'outer'"), text.find("label: 'inner'")); // creation order
}

TEST_F(ProfilerTest, DoneWarnsAboutOpenSectionsAndForgets)
{
  Profiler& p = Profiler::Get();
  p.Begin(CString(L"open"));
  p.DumpData(false);
  p.Done(false);
  std::string text = ReadAll(log_);
  EXPECT_NE(text.find(" >> Warning: Dumping during active profile label - data will be inaccurate!\n"),
            std::string::npos);
  EXPECT_NE(text.find("Profiler stack not empty at shutdown!\n"), std::string::npos);
  const std::string log2 = dir_.File("second.txt");
  p.SetLogFile(log2.c_str());
  p.DumpData(true);
  text = ReadAll(log2);
  EXPECT_EQ(text.find("Profiler label"), std::string::npos) << text;
}

TEST_F(ProfilerTest, ResetStartsStatisticsAfresh)
{
  Profiler& p = Profiler::Get();
  for (int i = 0; i < 4; ++i) {
    p.Begin(CString(L"step"));
    p.End();
  }
  p.Reset(false);
  p.Begin(CString(L"step"));
  p.End();
  p.DumpData(false);
  const std::string text = ReadAll(log_);
  EXPECT_NE(text.find("Total = 1\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("Total = 5\n"), std::string::npos);
}

TEST_F(ProfilerTest, ThreadsKeepTheirOwnStatistics)
{
  Profiler& p = Profiler::Get();
  auto work = [&p](const wchar_t* label, int n) {
    for (int i = 0; i < n; ++i) {
      p.Begin(CString(label));
      p.End();
    }
  };
  std::thread a(work, L"alpha", 200);
  std::thread b(work, L"beta", 300);
  std::thread c([&p] {
    for (int i = 0; i < 50; ++i)
      p.DumpData(true); // reports while others record
  });
  a.join();
  b.join();
  c.join();
  p.Done(true);
  const std::string text = ReadAll(log_);
  EXPECT_NE(text.find("Total = 200\n"), std::string::npos);
  EXPECT_NE(text.find("Total = 300\n"), std::string::npos);
  EXPECT_GE(Count(text, " ## Thread id: "), 2);
}
