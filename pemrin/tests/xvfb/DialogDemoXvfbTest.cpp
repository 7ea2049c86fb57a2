// Runs the dialog program on a private X server (Xvfb) with the SDL2 display back end and checks
// that the dialog on the common base is drawn where it says it is: the yellow title band with
// its text and the OK and Cancel button faces with their labels, in the screen picture the
// program saved and in what the X server itself shows.
#include "pemrin/tests/xvfb/XvfbSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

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

// What is wrong in one picture of the screen (the saved PNG or the X server's window) against
// what the program said about the dialog, one line each; empty when it shows the dialog.
std::string DialogFaults(const Picture& p, const std::map<std::string, std::string>& report)
{
  std::ostringstream faults;
  auto expect = [&](bool holds, const std::string& what) {
    if (!holds)
      faults << what << "\n";
    return holds;
  };
  if (!expect(p.width == 1280 && p.height == 800, "a 1280 x 800 screen"))
    return faults.str();
  const uint32_t face = FromColorRef(report.at("face"));
  const Box dialog = ParseBox(report.at("dialog"));
  if (!expect(dialog.Width() > 200 && dialog.Height() > 150, "a dialog of its size"))
    return faults.str();
  expect(std::abs((dialog.left + dialog.right) / 2 - 640) <= 2 &&
             std::abs((dialog.top + dialog.bottom) / 2 - 400) <= 2,
         "the dialog is centred on the screen");
  expect(p.At(dialog.left - 3, dialog.top + dialog.Height() / 2) != face, "desktop left of the dialog");
  expect(p.At(dialog.right + 2, dialog.top + dialog.Height() / 2) != face, "desktop right of it");

  struct Case {
    const char* key;
    uint32_t colour;
  };
  for (const Case& c : {Case{"title", kTitleYellow}, Case{"ok", face}, Case{"cancel", face}}) {
    const Box b = ParseBox(report.at(c.key));
    const std::string key = c.key;
    if (!expect(b.Width() > 20 && b.Height() > 10, key + ": a box of its size"))
      continue;
    expect(b.left >= dialog.left && b.right <= dialog.right && b.top >= dialog.top &&
               b.bottom <= dialog.bottom,
           key + ": inside the dialog");
    expect(p.At(b.left + 3, b.top + 3) == c.colour, key + ": its colour at the corner");
    const BoxLook look = Look(p, b, c.colour);
    expect(look.share > 0.5, key + ": the face colour fills the button");
    expect(look.hasText, key + ": a label is drawn on the face");
  }
  const Box title = ParseBox(report.at("title"));
  expect(title.Width() > dialog.Width() * 3 / 4, "the band spans the dialog");
  return faults.str();
}

TEST(GenericDlgOnX, DialogIsDrawnThroughTheSdlDisplay)
{
  if (const std::string missing = MissingTools(false); !missing.empty())
    GTEST_SKIP() << missing;
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  // The dialog stays up until the test releases it (at most a minute).
  Demo demo(x, DIALOGDEMO_PROGRAM, "dialogdemo", {"60000"});
  ASSERT_TRUE(demo.Started());
  const fs::path &shot = demo.shot, &out = demo.out;
  const auto report = WaitForReport(out, "shot", 30s);
  ASSERT_EQ(report.count("shot"), 1u) << ReadAll(out);
  EXPECT_EQ(report.at("display"), "sdl");
  EXPECT_EQ(report.at("screen"), "1280,800");

  // The dialog is still up: read what the X server shows in the program's window.
  if (xgrab::Available()) {
    // SDL presents the program's frames to the X server on its own time: grab until the server
    // shows the whole dialog, so a loaded machine is given time instead of a fixed pause.
    std::string faults;
    testsupport::WaitFor(
        [&] {
          faults = DialogFaults(xgrab::GrabNamedWindow(x.Display(), "Velmora"), report);
          return faults.empty();
        },
        30s);
    EXPECT_EQ(faults, "") << "on the X server";
  }
  demo.Release();

  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(out);
  EXPECT_EQ(WaitForReport(out, "end", 1s)["end"], "1") << "DoModal returned IDOK";
  ASSERT_TRUE(fs::exists(shot));
  EXPECT_EQ(DialogFaults(LoadPng(shot), report), "") << "in the saved screen";
  x.Stop();
}

} // namespace
