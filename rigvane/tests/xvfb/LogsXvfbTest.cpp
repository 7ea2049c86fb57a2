// Runs the machine logs dialog on a private X server (Xvfb) with the SDL2 display back end over a
// data folder the test prepared, and works it with real clicks through the X server: a log of a
// single position is listed with the duration "0:00"; Delete asks, Cancel on the question keeps
// the log and OK removes it; Copy opens the copy files dialog, which copies a log onto drive U:
// (a folder of the test that a fake mount table and sysfs tree make a removable drive), replacing
// the file of the same name there.
#include "pemrin/tests/xvfb/XvfbSession.h"
#include "rigvane/tests/support/PositionLogFiles.h"
#include "testsupport/FakeSysfs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

constexpr std::uint64_t kStart = 1700000000000ull;

// A data folder with its "Logs" folder, and drive U: on a removable disk for the demo: the
// variables the platform reads point the demo at the fake tables.
class LogsOnX : public ::testing::Test {
protected:
  void SetUp() override
  {
    if (const std::string missing = MissingTools(true); !missing.empty())
      GTEST_SKIP() << missing;
    ASSERT_TRUE(m_temp.Made());
    data = fs::canonical(m_temp.Path()) / "data";
    usb = fs::canonical(m_temp.Path()) / "usb";
    fs::create_directories(data / "Logs");
    fs::create_directories(usb);
    m_sysfs.Mount("/dev/root", "/", "ext4");
    m_sysfs.Mount("/dev/sdu1", usb.string());
    m_sysfs.BlockDevice("sdu", true);
    ::setenv("VELMORA_DRIVE_U", usb.c_str(), 1);
    ::setenv("VELMORA_MOUNT_TABLE", m_sysfs.MountTable().c_str(), 1);
    ::setenv("VELMORA_SYSFS_ROOT", m_sysfs.Root().c_str(), 1);
  }
  void TearDown() override
  {
    for (const char* var : {"VELMORA_DRIVE_U", "VELMORA_MOUNT_TABLE", "VELMORA_SYSFS_ROOT"})
      ::unsetenv(var);
  }
  // Starts the X server and the demo on the data folder; the demo's first report once its dialog
  // shows on the server (empty when it did not come up).
  std::map<std::string, std::string> StartDemo()
  {
    x.emplace();
    if (!x->Running())
      return {};
    demo.emplace(*x, LOGSDEMO_PROGRAM, "logsdemo", std::vector<std::string>{"60000", data.string()});
    if (!demo->Started())
      return {};
    auto report = WaitForReport(demo->out, "cancel", 30s);
    if (report.count("row0box"))
      origin = ShownOrigin(*x, ParseBox(report.at("row0box")), 30s);
    return report;
  }
  // Clicks the centre of the box the demo reported under `key`.
  bool Click(const std::map<std::string, std::string>& report, const std::string& key)
  {
    return ClickReported(*x, origin, report, key);
  }
  // Cancels the logs dialog and sees the demo end.
  void CancelDemo(const std::map<std::string, std::string>& report)
  {
    ASSERT_TRUE(Click(report, "cancel"));
    ASSERT_TRUE(WaitForValue(demo->out, "end", "2", 30s)) << ReadAll(demo->out);
    EXPECT_EQ(demo->Wait(60s), 0) << ReadAll(demo->out);
    x->Stop();
  }

  fs::path data, usb;
  std::optional<XServer> x;
  std::optional<Demo> demo;
  XServer::Origin origin;

private:
  testsupport::TempFolder m_temp{"rigvane-logs-x", testsupport::TempFolder::OnFailure::Keep};
  testsupport::FakeSysfs m_sysfs{"rigvane-logs-x"};
};

TEST_F(LogsOnX, ASingleLogShowsNoDurationAndDeleteAsksBeforeItRemovesIt)
{
  const fs::path log = data / "Logs" / "single.ml3";
  logfiletest::WriteLog(log, L"Grader 2", {kStart});
  auto report = StartDemo();
  ASSERT_TRUE(demo) << "Xvfb did not start";
  const fs::path& out = demo->out;
  ASSERT_EQ(report.count("row0"), 1u) << ReadAll(out);
  EXPECT_EQ(report.at("display"), "sdl");
  EXPECT_EQ(report.at("rows"), "1");
  const std::string row = report.at("row0");
  EXPECT_EQ(row.substr(0, 9), "Grader 2|");
  EXPECT_EQ(row.substr(row.size() - 5), "|0:00") << row;

  ASSERT_TRUE(Click(report, "row0box"));
  ASSERT_TRUE(WaitForValue(out, "selected", "0", 30s)) << ReadAll(out);
  // Delete asks; Cancel on the question keeps the log.
  ASSERT_TRUE(Click(report, "delete"));
  report = WaitForReport(out, "boxcancel", 30s);
  ASSERT_EQ(report.count("boxcancel"), 1u) << "no question\n" << ReadAll(out);
  ASSERT_TRUE(Click(report, "boxcancel"));
  ASSERT_TRUE(WaitForValue(out, "boxgone", "1", 30s)) << ReadAll(out);
  EXPECT_TRUE(fs::exists(log));
  EXPECT_EQ(WaitForReport(out, "rows", 1s).at("rows"), "1");

  // OK on the question removes it, and the list with it.
  ASSERT_TRUE(Click(report, "delete"));
  ASSERT_TRUE(WaitForValue(out, "box", "2", 30s)) << ReadAll(out);
  report = WaitForReport(out, "boxok", 30s);
  ASSERT_TRUE(Click(report, "boxok"));
  ASSERT_TRUE(WaitForValue(out, "rows", "0", 30s)) << ReadAll(out);
  EXPECT_FALSE(fs::exists(log));

  CancelDemo(report);
}

TEST_F(LogsOnX, CopyPutsTheLogOnTheRemovableDriveOverTheOldOne)
{
  const fs::path log = data / "Logs" / "run.ml3";
  logfiletest::WriteLog(log, L"Grader 2", {kStart, kStart + 90000});
  std::ofstream(usb / "run.ml3", std::ios::binary) << "an older copy";
  auto report = StartDemo();
  ASSERT_TRUE(demo) << "Xvfb did not start";
  const fs::path& out = demo->out;
  ASSERT_EQ(report.count("row0"), 1u) << ReadAll(out);
  EXPECT_EQ(report.at("row0").substr(report.at("row0").size() - 5), "|1:30");

  ASSERT_TRUE(Click(report, "copy"));
  report = WaitForReport(out, "copyok", 30s);
  ASSERT_EQ(report.count("copyrow0"), 1u) << "the copy dialog lists no log\n" << ReadAll(out);
  EXPECT_EQ(report.at("copyrows"), "1");
  ASSERT_TRUE(Click(report, "copyrow0"));
  ASSERT_TRUE(WaitForValue(out, "copyselected", "0", 30s)) << ReadAll(out);
  ASSERT_TRUE(Click(report, "copyok"));
  ASSERT_TRUE(WaitForValue(out, "copyclosed", "1", 30s)) << ReadAll(out);
  EXPECT_EQ(positionlogtest::Bytes(usb / "run.ml3"), positionlogtest::Bytes(log))
      << "the same-name file is replaced";
  EXPECT_TRUE(fs::exists(log)) << "a copy, not a move";

  CancelDemo(report);
}

} // namespace
