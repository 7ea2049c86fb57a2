// Runs the multi-surface profile window on a private X server (Xvfb) with the SDL2 display back
// end and reads the view from the X server: each of the three surfaces in its own colour on the
// rows its plane gives under the machine.
#include "pemrin/tests/xvfb/XvfbSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

// Whether the colour shows within a pixel of `row` in column x, and nowhere 5 or more rows away.
struct ColumnHit {
  bool onRow = false;
  bool elsewhere = false;
};
ColumnHit Column(const xgrab::Picture& p, int x, int top, int bottom, int row, uint32_t colour)
{
  ColumnHit hit;
  for (int y = top; y < bottom; ++y) {
    if (p.At(x, y) != colour)
      continue;
    if (std::abs(y - row) <= 1)
      hit.onRow = true;
    else if (std::abs(y - row) >= 5)
      hit.elsewhere = true;
  }
  return hit;
}

TEST(MultiProfileViewOnX, EachSurfaceShowsInItsColourOnItsRows)
{
  if (const std::string missing = MissingTools(false); !missing.empty())
    GTEST_SKIP() << missing;
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, VIEWSDEMO_PROGRAM, "viewsdemo", {"60000"});
  ASSERT_TRUE(demo.Started());
  const auto report = WaitForReport(demo.out, "shot", 30s);
  ASSERT_EQ(report.count("shot"), 1u) << ReadAll(demo.out);
  EXPECT_EQ(report.at("display"), "sdl");
  const Box view = ParseBox(report.at("view"));
  ASSERT_EQ(view.Width(), 600);
  ASSERT_EQ(view.Height(), 300);

  const xgrab::Picture window = xgrab::GrabNamedWindow(x.Display(), "Velmora");
  ASSERT_GE(window.width, view.right) << "the window shows the whole screen";
  ASSERT_GE(window.height, view.bottom);
  // The machine 100 m up at the view's centre, 10 px/m: flat 98 m at 20 px below the centre,
  // flat 94 m at 60 px, and 96 m rising 5 % ahead at 40 px less 0.05 px per pixel ahead.
  struct Surface {
    const char* name;
    uint32_t colour; // 0xRRGGBB
    double row0;     // at the centre column
    double rise;     // rows per column ahead
  } surfaces[] = {{"Top", 0x0000FF, 170, 0.0}, {"Middle", 0xFFFF00, 190, -0.05}, {"Bottom", 0xFF00FF, 210, 0.0}};
  for (const Surface& s : surfaces) {
    for (int column : {40, 150, 300, 450, 560}) {
      SCOPED_TRACE(testing::Message() << s.name << " column " << column);
      const int row = static_cast<int>(std::lround(s.row0 + s.rise * (column - 300)));
      const ColumnHit hit = Column(window, view.left + column, view.top, view.bottom, view.top + row, s.colour);
      EXPECT_TRUE(hit.onRow);
      EXPECT_FALSE(hit.elsewhere);
    }
  }
  demo.Release();
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
}

} // namespace
