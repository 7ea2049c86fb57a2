// Runs the audible guidance page of the setup wizard on a private X server (Xvfb) with the SDL2
// display back end, with real clicks and keys through the X server: tone 3 chosen from the above
// band's list and 0.2 s typed as its on time; the band's test button plays tone 3 for three times
// 0.2 s + 0.5 s on the program's recording sinks; Next leaves the page, which writes the record;
// the machine file the program writes holds the chosen tone and time.
#include "pemrin/AudibleGuidance.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/tests/xvfb/XvfbSession.h"
#include "rigvane/tests/xvfb/TypeInto.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

TEST(AudibleGuidanceOnX, AChosenToneIsPlayedByItsTestButtonAndWrittenOnLeaving)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  testsupport::TempFolder temp("rigvane-audible-x", testsupport::TempFolder::OnFailure::Keep);
  ASSERT_TRUE(temp.Made());
  const fs::path machineFile = temp.Path() / "rig.mx3";
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, AUDIBLEGUIDANCEDEMO_PROGRAM, "audibleguidancedemo", {"60000", machineFile.string()});
  ASSERT_TRUE(demo.Started());
  const auto report = WaitForReport(demo.out, "tone", 30s);
  ASSERT_EQ(report.count("test"), 1u) << ReadAll(demo.out);
  const XServer::Origin origin = ShownOrigin(x, ParseBox(report.at("tone")), 30s);
  const std::string window = ProgramWindow(x);
  auto click = [&](const std::string& key) { return ClickReported(x, origin, report, key); };

  // The list drops on the click; once it is down, the keys move to "3" and F4 closes it there.
  ASSERT_TRUE(WaitForValue(demo.out, "tone.dropped", "0", 30s)) << ReadAll(demo.out);
  const std::string picked = PickEntry(x, origin, window, report, demo.out, "tone", 3);
  ASSERT_TRUE(picked.empty()) << picked;
  ASSERT_TRUE(WaitForValue(demo.out, "tone.text", "3", 30s)) << ReadAll(demo.out);
  const std::string failed =
      TypeInto(x, origin, window, report, demo.out, "on", "End BackSpace BackSpace BackSpace BackSpace BackSpace 0 period 2", "0.2");
  ASSERT_TRUE(failed.empty()) << failed;
  ASSERT_TRUE(click("test"));
  const std::string played = std::to_string(CAudibleGuidance::FrequencyOfIndex(3)) + ":2100";
  ASSERT_TRUE(WaitForValue(demo.out, "played", played, 30s)) << ReadAll(demo.out);

  ASSERT_TRUE(click("next"));
  ASSERT_TRUE(WaitForValue(demo.out, "active", "1", 30s)) << ReadAll(demo.out);
  ASSERT_TRUE(click("cancel"));
  ASSERT_TRUE(WaitForValue(demo.out, "written", "1", 30s)) << ReadAll(demo.out);
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
  x.Stop();

  CXMLMachineFile file;
  ASSERT_TRUE(file.ReadFromFile(CString(machineFile.wstring().c_str())));
  XMLMachine header;
  ASSERT_TRUE(file.ExtractHeader(header, 0)); // the records are the machine's
  XMLAudibleGuidance record;
  ASSERT_TRUE(file.ExtractRecord(record));
  EXPECT_EQ(record.AboveGradeTone, 3u);
  EXPECT_EQ(record.AboveGradeToneOn, 200u);
  EXPECT_EQ(record.AboveGradeToneOff, 500u);
}

} // namespace
