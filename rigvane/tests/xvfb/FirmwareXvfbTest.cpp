// Runs the control-box firmware upgrade dialog on a private X server (Xvfb) with the SDL2
// display back end: it opens with the image found and waits for OK; a real click on OK runs the
// demo's worker through its phases on the bar, and the dialog says the firmware was updated and
// closes itself, telling its caller the box was updated.
#include "pemrin/tests/xvfb/XvfbSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

TEST(FirmwareOnX, OkRunsThePhasesAndTheDialogClosesUpdated)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  testsupport::TempFolder temp("rigvane-firmware-x", testsupport::TempFolder::OnFailure::Keep);
  ASSERT_TRUE(temp.Made());
  std::ofstream(temp.Path() / "rx-pindlow-2.05.2.itb") << "image";
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, FIRMWAREDEMO_PROGRAM, "firmwaredemo", {"60000", temp.Path().string()});
  ASSERT_TRUE(demo.Started());
  const auto report = WaitForReport(demo.out, "cancel", 30s);
  ASSERT_EQ(report.count("ok"), 1u) << ReadAll(demo.out);
  ASSERT_TRUE(WaitForValue(demo.out, "status", "Press OK to update Pindlow controller firmware...", 30s))
      << ReadAll(demo.out);
  const XServer::Origin origin = ShownOrigin(x, ParseBox(report.at("ok")), 30s);
  ASSERT_TRUE(ClickReported(x, origin, report, "ok"));
  ASSERT_TRUE(WaitForValue(demo.out, "status", "Firmware updated successfully", 30s)) << ReadAll(demo.out);
  ASSERT_TRUE(WaitForValue(demo.out, "end", "2", 30s)) << "closed by itself: " << ReadAll(demo.out);
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
  x.Stop();
  const std::string out = ReadAll(demo.out);
  EXPECT_NE(out.find("status=Uploading..."), std::string::npos) << out;
  EXPECT_NE(out.find("bar=100"), std::string::npos) << out;
  EXPECT_NE(out.find("updated=1"), std::string::npos) << out;
  EXPECT_NE(out.find("runs=1"), std::string::npos) << out;
}

} // namespace
