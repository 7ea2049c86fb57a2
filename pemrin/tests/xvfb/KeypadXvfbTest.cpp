// Runs the keypad program on a private X server (Xvfb) with the SDL2 display back end and works
// a distance edit through the X server as a touch user would: a tap on the edit opens the
// numeric keypad, taps on 1, 2, the point, 5 and OK enter 12.5, and the edit then shows 12.5 in
// the user's unit (US survey feet) and holds it in metres. The screen the program saved is kept.
#include "pemrin/tests/xvfb/XvfbSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

constexpr double kUsFoot = 0.3048006096012192;

TEST(KeypadOnX, TappedKeysEnterADistanceInTheUsersUnit)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, KEYPADDEMO_PROGRAM, "keypaddemo");
  ASSERT_TRUE(demo.Started());
  const fs::path &shot = demo.shot, &out = demo.out;
  auto report = WaitForReport(out, "edit", 30s);
  ASSERT_EQ(report.count("edit"), 1u) << ReadAll(out);
  EXPECT_EQ(report.at("display"), "sdl");

  const XServer::Origin origin = ShownOrigin(x, ParseBox(report.at("edit")), 30s);
  auto tap = [&](const std::string& key) {
    const Box b = ParseBox(report.at(key));
    EXPECT_GT(b.Width(), 0) << key;
    return x.ClickAt(origin, b.CentreX(), b.CentreY());
  };

  ASSERT_TRUE(tap("edit"));
  report = WaitForReport(out, "ok", 30s);
  ASSERT_EQ(report.count("ok"), 1u) << "the tap opened no keypad\n" << ReadAll(out);
  // Each key is tapped once the keypad shows the one before.
  ASSERT_EQ(TapInTurn(x, report, out, {{"key1", "1"}, {"key2", "12"}, {"point", "12."}, {"key5", "12.5"}}),
            "");
  ASSERT_TRUE(tap("ok"));

  report = WaitForReport(out, "shot", 30s);
  ASSERT_EQ(report.count("value"), 1u) << "the keypad did not close\n" << ReadAll(out);
  EXPECT_EQ(report.at("text"), "12.500'");
  EXPECT_NEAR(std::stod(report.at("value")), 12.5 * kUsFoot, 1e-12);
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(out);
  EXPECT_EQ(WaitForReport(out, "end", 1s)["end"], "1") << "DoModal returned IDOK";

  // The saved screen shows the edit with its text.
  ASSERT_TRUE(fs::exists(shot));
  const xgrab::Picture screen = LoadPng(shot);
  ASSERT_EQ(screen.width, 1280);
  const Box edit = ParseBox(report.at("edit"));
  const Box inner{edit.left + 3, edit.top + 3, edit.right - 3, edit.bottom - 3};
  EXPECT_GT(DarkPixels(screen, inner), 20) << "the edit shows a text";
  x.Stop();
}

} // namespace
