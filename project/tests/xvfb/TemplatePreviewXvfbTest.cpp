// Runs the surface-profile dialog on a private X server (Xvfb) with the SDL2 display back end and
// reads its preview from the X server: the template's section in green on white.
#include "pemrin/tests/xvfb/XvfbSession.h"
#include "project/tests/PreviewColours.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

TEST(TemplatePreviewOnX, TheSectionIsDrawnGreenOnWhite)
{
  if (const std::string missing = MissingTools(false); !missing.empty())
    GTEST_SKIP() << missing;
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  // The demo holds its dialog up until released (at most a minute).
  Demo demo(x, TEMPLATEDEMO_PROGRAM, "templatedemo", {"60000"});
  ASSERT_TRUE(demo.Started());
  const auto report = WaitForReport(demo.out, "shot", 30s);
  ASSERT_EQ(report.count("shot"), 1u) << ReadAll(demo.out);
  EXPECT_EQ(report.at("display"), "sdl");
  const Box preview = ParseBox(report.at("preview"));
  ASSERT_GT(preview.Width(), 50);
  ASSERT_GT(preview.Height(), 20);

  // The X server's own pixels of the program's window, read while the dialog is up. The frame
  // the program reported may reach the server after the report, so the window is read again
  // until it shows the section, or the wait ends.
  xgrab::Picture window;
  PreviewColours counts;
  testsupport::WaitFor(
      [&] {
        window = xgrab::GrabNamedWindow(x.Display(), "Velmora");
        if (window.width < preview.right || window.height < preview.bottom)
          return false;
        counts = CountPreviewColours(preview.left, preview.top, preview.right, preview.bottom,
                                     [&](int px, int py) { return window.At(px, py); });
        return counts.green > 20 && counts.white > 4 * counts.green;
      },
      10s, 20ms);
  ASSERT_GE(window.width, preview.right) << "the window shows the whole screen";
  ASSERT_GE(window.height, preview.bottom);
  EXPECT_GT(counts.green, 20) << "the section's line";
  EXPECT_GT(counts.white, 4 * counts.green) << "the background";
  demo.Release();
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
}

} // namespace
