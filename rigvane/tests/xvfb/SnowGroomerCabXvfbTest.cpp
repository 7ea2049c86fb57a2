// The snow groomer's cab on a private X server (Xvfb) with the SDL2 display back end, with real
// clicks through the X server: its three shortcut buttons in order (data output, anchor, snow
// height), each press answering its message, changing the groomer and the face the button shows
// (waves or a struck-through mast, a taut cable or a struck-through anchor, the height arrow at
// the blade or at the body); then the control menu popped up and worked by keys alone: up to its
// last item ("PowerGis Output", its icon 13288 beside its text), right into its sub-menu, down to "Left and Right Edge" or
// "Center", Return handing the choice to the groomer (the record form and the ticked item follow)
// and Escape choosing nothing; then the plan view's "Focus body" item: its keypad tapped to 12.5 and
// OK leave the groomer's plan focus at 12.5 m, shown back in the item's text, "Focus Blade" no
// longer checked.
#include "pemrin/tests/xvfb/XvfbSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace groomer_cab_xvfb_test {

using namespace std::chrono_literals;
using namespace xvfbtest;

constexpr uint32_t kGreen = 0x00A000;
constexpr uint32_t kRed = 0xDC0000;
constexpr uint32_t kGrey = 0x808080;
constexpr uint32_t kOlive = 0x808000;  // the menu icon's ground
constexpr uint32_t kOrange = 0xE66E00; // the icon's groomer body

struct FacePixel {
  int x, y;     // in the 48 x 48 face
  uint32_t rgb; // the colour there
  bool same;    // the pixel shows that colour (else any other)
};

TEST(SnowGroomerCabOnX, TheShortcutButtonsTheControlMenuAndTheFocusKeypadWorkTheGroomer)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, SNOWGROOMERCABDEMO_PROGRAM, "snowgroomercabdemo", {"60000"});
  ASSERT_TRUE(demo.Started());
  auto report = WaitForReport(demo.out, "blade.checked", 30s);
  ASSERT_EQ(report.count("names"), 1u) << ReadAll(demo.out);
  EXPECT_EQ(report.at("names"), "Dudoz output|Snow anchor|Snow height POI");
  EXPECT_EQ(report.at("state"), "0:on,free,blade");
  EXPECT_EQ(report.at("label"), "Focus body (0.0m)");
  EXPECT_EQ(report.at("blade.checked"), "1") << "no focus set: the blade's";
  const XServer::Origin origin = ShownOrigin(x, ParseBox(report.at("focus")), 30s);

  // Waits until the button's face shows every pixel as given.
  auto faceShows = [&](const std::string& button, std::vector<FacePixel> pixels) {
    const Box box = ParseBox(report.at(button));
    return testsupport::WaitFor(
        [&] {
          const xgrab::Picture screen = xgrab::GrabNamedWindow(x.Display(), "Velmora");
          if (screen.width < box.right)
            return false;
          for (const FacePixel& p : pixels)
            if (((screen.At(box.left + p.x, box.top + p.y) & 0xFFFFFF) == p.rgb) != p.same)
              return false;
          return true;
        },
        30s, 20ms);
  };
  const std::vector<FacePixel> outputOn = {{16, 14, kGreen, true}, {10, 10, kRed, false}};
  const std::vector<FacePixel> outputOff = {
      {16, 14, kGreen, false}, {10, 10, kRed, true}, {23, 30, kGrey, true}};
  const std::vector<FacePixel> anchorOn = {{37, 4, kGreen, true}, {10, 10, kRed, false}};
  const std::vector<FacePixel> anchorOff = {{37, 4, kGreen, false}, {10, 10, kRed, true}};
  const std::vector<FacePixel> atBlade = {{39, 25, kRed, true}, {17, 20, kRed, false}};
  const std::vector<FacePixel> atBody = {{17, 20, kRed, true}, {39, 25, kRed, false}};
  EXPECT_TRUE(faceShows("output", outputOn)) << "the output sends from the start";
  EXPECT_TRUE(faceShows("anchor", anchorOff));
  EXPECT_TRUE(faceShows("height", atBlade)) << "the blade's centre is primary";

  const struct {
    const char* button;
    const char* message; // the press's answer
    const char* state;
    const std::vector<FacePixel>& face;
  } presses[] = {
      {"output", "1:14328", "1:off,free,blade", outputOff},
      {"output", "2:14327", "2:on,free,blade", outputOn},
      {"anchor", "3:14343", "3:on,anchored,blade", anchorOn},
      {"anchor", "4:14342", "4:on,free,blade", anchorOff},
      {"height", "5:14376", "5:on,free,body", atBody},
  };
  for (const auto& p : presses) {
    SCOPED_TRACE(p.message);
    ASSERT_TRUE(ClickReported(x, origin, report, p.button));
    ASSERT_TRUE(WaitForValue(demo.out, "press", p.message, 30s)) << ReadAll(demo.out);
    EXPECT_TRUE(WaitForValue(demo.out, "state", p.state, 5s)) << ReadAll(demo.out);
    EXPECT_TRUE(faceShows(p.button, p.face));
  }

  EXPECT_TRUE(WaitForValue(demo.out, "form", "centre", 5s)) << "one record at the body's centre at first";
  const std::string window = ProgramWindow(x);
  ASSERT_FALSE(window.empty());
  // The demo reports an opening's form before its end, so each check reads that opening's.
  const struct {
    const char* keys;
    const char* end;  // menu.end=<opening>:<what was chosen>
    const char* form; // the record form after it
    const char* ticked;
  } choices[] = {
      {"Up Right Down Down Return", "1:base+1", "edges", "Left and Right Edge"},
      {"Up Right Down Down Return", "2:base+1", "edges", "Left and Right Edge"}, // chosen again, kept
      {"Up Right Down Return", "3:base+0", "centre", "Center"},
      {"Up Right Down Down Escape Escape", "4:none", "centre", "Center"},
      {"Up Right Left Escape", "5:none", "centre", "Center"}, // Left closes only the sub-menu
  };
  for (const auto& c : choices) {
    SCOPED_TRACE(c.keys);
    const std::string opening = std::string(c.end).substr(0, 1);
    ASSERT_TRUE(ClickReported(x, origin, report, "control"));
    ASSERT_TRUE(WaitForValue(demo.out, "menu.open", opening, 30s)) << ReadAll(demo.out);
    if (opening == "1") {
      // The groomer's menu icon (32 x 32 on its olive ground) stands at the pop-up's left, beside
      // the item's text: the groomer's body and blade where the icon draws them.
      const Box popup = ParseBox(testsupport::ReadReport(demo.out).at("menu.box"));
      Box icon;
      const bool shown = testsupport::WaitFor(
          [&] {
            const xgrab::Picture screen = xgrab::GrabNamedWindow(x.Display(), "Velmora");
            if (screen.width < popup.right || screen.height < popup.bottom)
              return false;
            icon = Box{popup.right, popup.bottom, popup.left, popup.top};
            for (int py = popup.top; py < popup.bottom; ++py)
              for (int px = popup.left; px < popup.right; ++px)
                if ((screen.At(px, py) & 0xFFFFFF) == kOlive) {
                  icon.left = std::min(icon.left, px);
                  icon.top = std::min(icon.top, py);
                  icon.right = std::max(icon.right, px + 1);
                  icon.bottom = std::max(icon.bottom, py + 1);
                }
            return icon.Width() == 32 && icon.Height() == 32 &&
                   (screen.At(icon.left + 10, icon.top + 18) & 0xFFFFFF) == kOrange &&
                   (screen.At(icon.left + 27, icon.top + 20) & 0xFFFFFF) == kGrey;
          },
          30s, 20ms);
      EXPECT_TRUE(shown) << "the menu icon is not shown in the pop-up";
      EXPECT_LT(icon.left - popup.left, 10) << "at the pop-up's left";
    }
    ASSERT_TRUE(x.KeysInto(window, c.keys));
    ASSERT_TRUE(WaitForValue(demo.out, "menu.end", c.end, 30s)) << ReadAll(demo.out);
    const auto now = testsupport::ReadReport(demo.out);
    EXPECT_EQ(now.at("form"), c.form);
    EXPECT_EQ(now.at("ticked"), c.ticked);
  }

  ASSERT_TRUE(ClickReported(x, origin, report, "focus"));
  report = WaitForReport(demo.out, "ok", 30s);
  ASSERT_EQ(report.count("keypad"), 1u) << "no keypad came up\n" << ReadAll(demo.out);
  ASSERT_EQ(
      TapInTurn(x, report, demo.out, {{"key1", "1"}, {"key2", "12"}, {"point", "12."}, {"key5", "12.5"}}),
      "");
  ASSERT_TRUE(ClickReported(x, origin, report, "ok"));
  ASSERT_TRUE(WaitForValue(demo.out, "focus.end", "1", 30s)) << ReadAll(demo.out);
  EXPECT_TRUE(WaitForValue(demo.out, "focus.stored", "12.500", 5s)) << ReadAll(demo.out);
  EXPECT_TRUE(WaitForValue(demo.out, "label", "Focus body (12.5m)", 5s)) << ReadAll(demo.out);
  EXPECT_TRUE(WaitForValue(demo.out, "blade.checked", "0", 5s)) << ReadAll(demo.out);
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
}

} // namespace groomer_cab_xvfb_test
