// Runs the dialog program on a private X server (Xvfb) with the SDL2 display back end and checks
// that the dialog on the common base is drawn where it says it is: the yellow title band with
// its text and the OK and Cancel button faces with their labels, in the screen picture the
// program saved and in what the X server itself shows.
#include "pemrin/tests/xvfb/XvfbSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;
using xgrab::Picture;

constexpr uint32_t kTitleYellow = 0xFFF500;

// A colour of the program's output (a COLORREF, 0x00BBGGRR) as 0xRRGGBB.
uint32_t FromColorRef(const std::string& text)
{
  const unsigned long c = std::stoul(text, nullptr, 16);
  return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

// How much of a box has the colour `c`, and whether dark (text) pixels lie in its middle.
struct BoxLook {
  double share = 0;
  bool hasText = false;
};

BoxLook Look(const Picture& p, const Box& b, uint32_t c)
{
  BoxLook look;
  int same = 0, all = 0;
  for (int y = std::max(b.top, 0); y < std::min(b.bottom, p.height); ++y)
    for (int x = std::max(b.left, 0); x < std::min(b.right, p.width); ++x) {
      ++all;
      same += p.At(x, y) == c;
      const bool middle = x > b.left + b.Width() / 5 && x < b.right - b.Width() / 5 &&
                          y > b.top + b.Height() / 5 && y < b.bottom - b.Height() / 5;
      look.hasText |= middle && IsDark(p.At(x, y));
    }
  look.share = all ? static_cast<double>(same) / all : 0;
  return look;
}

// Checks one picture of the screen (the saved PNG or the X server's window) against what the
// program said about the dialog.
void CheckDialog(const Picture& p, const std::map<std::string, std::string>& report, const std::string& what)
{
  SCOPED_TRACE(what);
  ASSERT_EQ(p.width, 1280);
  ASSERT_EQ(p.height, 800);
  const uint32_t face = FromColorRef(report.at("face"));
  const Box dialog = ParseBox(report.at("dialog"));
  ASSERT_GT(dialog.Width(), 200);
  ASSERT_GT(dialog.Height(), 150);
  EXPECT_NEAR((dialog.left + dialog.right) / 2, 640, 2) << "the dialog is centred on the screen";
  EXPECT_NEAR((dialog.top + dialog.bottom) / 2, 400, 2) << "the dialog is centred on the screen";
  EXPECT_NE(p.At(dialog.left - 3, dialog.top + dialog.Height() / 2), face) << "desktop left of the dialog";
  EXPECT_NE(p.At(dialog.right + 2, dialog.top + dialog.Height() / 2), face) << "desktop right of it";

  struct Case {
    const char* key;
    uint32_t colour;
  };
  for (const Case& c : {Case{"title", kTitleYellow}, Case{"ok", face}, Case{"cancel", face}}) {
    const Box b = ParseBox(report.at(c.key));
    SCOPED_TRACE(c.key);
    ASSERT_GT(b.Width(), 20);
    ASSERT_GT(b.Height(), 10);
    EXPECT_TRUE(b.left >= dialog.left && b.right <= dialog.right && b.top >= dialog.top &&
                b.bottom <= dialog.bottom)
        << "inside the dialog";
    EXPECT_EQ(p.At(b.left + 3, b.top + 3), c.colour);
    const BoxLook look = Look(p, b, c.colour);
    EXPECT_GT(look.share, 0.5) << "the face colour fills the button";
    EXPECT_TRUE(look.hasText) << "a label is drawn on the face";
  }
  const Box title = ParseBox(report.at("title"));
  EXPECT_GT(title.Width(), dialog.Width() * 3 / 4) << "the band spans the dialog";
}

TEST(GenericDlgOnX, DialogIsDrawnThroughTheSdlDisplay)
{
  if (const std::string missing = MissingTools(false); !missing.empty())
    GTEST_SKIP() << missing;
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, DIALOGDEMO_PROGRAM, "dialogdemo", {"4000"});
  ASSERT_TRUE(demo.Started());
  const fs::path &shot = demo.shot, &out = demo.out;
  const auto report = WaitForReport(out, "shot", 30s);
  ASSERT_EQ(report.count("shot"), 1u) << ReadAll(out);
  EXPECT_EQ(report.at("display"), "sdl");
  EXPECT_EQ(report.at("screen"), "1280,800");

  // The dialog is still up for a while: read what the X server shows in the program's window.
  if (xgrab::Available()) {
    // SDL presents the program's frame to the X server on its own time: grab until the title band
    // shows on the server, so a loaded machine is given time instead of a fixed pause.
    const Box title = ParseBox(report.at("title"));
    Picture onX;
    for (const auto end = std::chrono::steady_clock::now() + 15s;;) {
      onX = xgrab::GrabNamedWindow(x.Display(), "Velmora");
      const bool shown = onX.width == 1280 && onX.height == 800 &&
                         onX.At(title.left + 3, title.top + 3) == kTitleYellow;
      if (shown || std::chrono::steady_clock::now() > end)
        break;
      std::this_thread::sleep_for(50ms);
    }
    ASSERT_GT(onX.width, 0) << "no window of the program on the X display";
    CheckDialog(onX, report, "X server");
  }

  EXPECT_EQ(demo.Wait(20s), 0) << ReadAll(out);
  EXPECT_EQ(WaitForReport(out, "end", 1s)["end"], "1") << "DoModal returned IDOK";
  ASSERT_TRUE(fs::exists(shot));
  CheckDialog(LoadPng(shot), report, "saved screen");
  x.Stop();
}

} // namespace
