// Runs the controls program on a private X server (Xvfb) with the SDL2 display back end and works
// it through the X server: a click opens the combo box's list, a click picks its third item, and
// the message box that then asks about it is answered No with a click. The screen the program
// saved while the box was up is kept.
#include "pemrin/tests/xvfb/XvfbSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

TEST(ControlsOnX, ComboPickAndMessageBoxAnswerThroughTheXServer)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, CONTROLSDEMO_PROGRAM, "controlsdemo");
  ASSERT_TRUE(demo.Started());
  const fs::path &shot = demo.shot, &out = demo.out;
  auto report = WaitForReport(out, "combo", 30s);
  ASSERT_EQ(report.count("combo"), 1u) << ReadAll(out);

  const XServer::Origin origin = ShownOrigin(x, ParseBox(report.at("combo")), 30s);
  auto click = [&](int sx, int sy) { return x.ClickAt(origin, sx, sy); };

  const Box combo = ParseBox(report.at("combo"));
  ASSERT_TRUE(click(combo.CentreX(), combo.CentreY()));
  report = WaitForReport(out, "itemheight", 30s);
  ASSERT_EQ(report.count("list"), 1u) << "the list did not open\n" << ReadAll(out);
  const Box list = ParseBox(report.at("list"));
  const int itemHeight = std::stoi(report.at("itemheight"));
  ASSERT_GT(itemHeight, 0);
  // The list hangs under the selection field: the middle of its third item.
  const int third = combo.bottom + itemHeight * 5 / 2;
  ASSERT_LT(third, list.bottom);
  ASSERT_TRUE(click(combo.CentreX(), third));

  report = WaitForReport(out, "shot", 30s);
  ASSERT_EQ(report.count("picked"), 1u) << ReadAll(out);
  EXPECT_EQ(report.at("picked"), "Ripper");
  ASSERT_EQ(report.count("no"), 1u) << "no message box\n" << ReadAll(out);
  const Box no = ParseBox(report.at("no"));
  ASSERT_TRUE(click(no.CentreX(), no.CentreY()));

  report = WaitForReport(out, "end", 30s);
  EXPECT_EQ(report["answer"], "7") << "IDNO\n" << ReadAll(out);
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(out);

  // The saved screen shows the box over the dialog, its question icon among its pixels.
  ASSERT_TRUE(fs::exists(shot));
  const xgrab::Picture screen = LoadPng(shot);
  ASSERT_EQ(screen.width, 1280);
  const Box box = ParseBox(report.at("box"));
  int blue = 0;
  for (int y = box.top; y < box.top + 80 && y < screen.height; ++y)
    for (int xx = box.left; xx < box.left + 80 && xx < screen.width; ++xx)
      blue += screen.At(xx, y) == 0x285AC8; // the question icon's disc
  EXPECT_GT(blue, 50);
  x.Stop();
}

} // namespace
