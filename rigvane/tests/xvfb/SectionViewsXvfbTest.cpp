// Runs a section window on a private X server (Xvfb) with the SDL2 display back end and real
// input: the design line of the plane z = 100 + 0.1 * (east - 2000) on the rows the plane and the
// view transform give, the machine's section picture at its point, and a left click that posts
// 0x805A with the world point of the clicked pixel.
#include "pemrin/tests/xvfb/XvfbSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

constexpr uint32_t kGreen = 0x00DF00;   // the section line
constexpr uint32_t kMagenta = 0xFF00FF; // the machine's square

bool GreenNear(const xgrab::Picture& p, int x, int y)
{
  for (int dy = -1; dy <= 1; ++dy)
    if ((p.At(x, y + dy) & 0xFFFFFF) == kGreen)
      return true;
  return false;
}

TEST(SectionViewsOnX, DesignLineMachineAndClickWorldPoint)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, SECTIONVIEWSDEMO_PROGRAM, "sectionviewsdemo", {"60000"});
  ASSERT_TRUE(demo.Started());
  const auto report = WaitForReport(demo.out, "shot", 30s);
  ASSERT_EQ(report.count("shot"), 1u) << ReadAll(demo.out);
  const Box section = ParseBox(report.at("section"));
  ASSERT_EQ(section.Width(), 400);
  ASSERT_EQ(section.Height(), 300);

  // The X server shows the program's screen once the display back end has presented it.
  xgrab::Picture screen;
  const bool shown = testsupport::WaitFor(
      [&] {
        screen = xgrab::GrabNamedWindow(x.Display(), "Velmora");
        return screen.width >= section.right &&
               (screen.At(section.left + 200, section.top + 150) & 0xFFFFFF) == kMagenta;
      },
      30s, 20ms);
  ASSERT_TRUE(shown) << "the section window never showed on the X server";
  // View point (N 1000, E 2000, Z 101) at the window's centre, facing north, 20 px/m: column x
  // is east 2000 + (x - 200) / 20, where the plane is 100 + 0.1 * that; row = 150 - 20 * (z - 101).
  for (int column : {30, 120, 250, 370}) {
    const double east = 2000.0 + (column - 200) / 20.0;
    const double z = 100.0 + 0.1 * (east - 2000.0);
    const int row = static_cast<int>(std::lround(150.0 - 20.0 * (z - 101.0)));
    EXPECT_TRUE(GreenNear(screen, section.left + column, section.top + row)) << column << "," << row;
    EXPECT_FALSE(GreenNear(screen, section.left + column, section.top + row - 8)) << column;
  }
  for (int dx = -3; dx <= 3; ++dx)
    EXPECT_EQ(screen.At(section.left + 200 + dx, section.top + 150) & 0xFFFFFF, kMagenta) << dx;
  EXPECT_NE(screen.At(section.left + 205, section.top + 150) & 0xFFFFFF, kMagenta);

  // A click at (300, 100) of the window: east 2005, north 1000, elevation 101 + 50 / 20.
  const XServer::Origin origin = x.ScreenWindowOrigin();
  ASSERT_TRUE(x.ClickAt(origin, section.left + 300, section.top + 100));
  const auto clicked = WaitForReport(demo.out, "click", 30s);
  ASSERT_EQ(clicked.count("click"), 1u) << ReadAll(demo.out);
  EXPECT_EQ(clicked.at("click"), "300,100 world=2005.000,1000.000,103.500");
  demo.Release();
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
}

} // namespace
