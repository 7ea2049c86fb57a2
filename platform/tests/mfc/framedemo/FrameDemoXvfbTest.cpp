// Runs the frame demonstration program on a private X server (Xvfb) with the SDL2 display,
// clicks and types into its dialog and chooses a menu command through the X server, and
// checks what the program received and the screenshot it saved.
#include "testsupport/TempFolder.h"
#include "testsupport/WaitFor.h"
#include "testsupport/XScreenGrab.h"
#include "testsupport/XServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testsupport::ChildProcess;
using testsupport::ReadAll;
using testsupport::WaitForLine;

// "key=x,y" (or x,y,x2,y2) of the ready line.
std::vector<int> Numbers(const std::string& line, const std::string& key)
{
  std::vector<int> out;
  const size_t at = line.find(key + "=");
  if (at == std::string::npos)
    return out;
  std::istringstream in(line.substr(at + key.size() + 1));
  for (int v; in >> v;) {
    out.push_back(v);
    if (in.peek() != ',')
      break;
    in.get();
  }
  return out;
}

// Asked for a window on a display nobody serves, the program says why on standard error and ends
// with its own status at once, instead of running on with nothing shown.
TEST(FrameDemoOnX, AProgramAskedForAWindowItCannotOpenSaysSoAndEnds)
{
  testsupport::TempFolder folder("velmora-framedemo-nodisplay", testsupport::TempFolder::OnFailure::Keep);
  ASSERT_TRUE(folder.Made()) << "no folder for the run";
  const fs::path work = folder.Path(), output = work / "output.txt";
  // A display number far above those the tests' X servers take (each the first free one).
  // Its standard error into the output file too.
  ChildProcess demo({"/bin/sh", "-c", std::string("exec '") + FRAMEDEMO_PROGRAM + "' 2>&1"},
                    {"DISPLAY=:65001", "XAUTHORITY=" + (work / "none").string(), "VELMORA_DISPLAY=sdl",
                     "TMPDIR=" + work.string(),
                     "VELMORA_SESSION=framedemo-" + folder.Tag(), "VELMORA_DEMO_OUT=" + (work / "out.txt").string()},
                    output);
  ASSERT_TRUE(demo.Started());
  EXPECT_EQ(demo.Wait(60s), 3);
  EXPECT_NE(ReadAll(output).find("Velmora: the display could not be opened (video: "), std::string::npos)
      << ReadAll(output);
  EXPECT_TRUE(ReadAll(work / "out.txt").empty()) << "the program went on";
}

TEST(FrameDemoOnX, DialogMenuAndScreenshotWorkThroughTheXServer)
{
  if (!testsupport::XServer::Installed())
    GTEST_SKIP() << "Xvfb is not installed";
  if (!testsupport::XServer::XDoInstalled())
    GTEST_SKIP() << "built without the X test extension";
  testsupport::TempFolder folder("velmora-framedemo", testsupport::TempFolder::OnFailure::Keep);
  ASSERT_TRUE(folder.Made()) << "no folder for the run";
  const fs::path& work = folder.Path();
  const fs::path out = work / "received.txt", shot = work / "framedemo-screen.png";

  testsupport::XServer xvfb;
  ASSERT_TRUE(xvfb.Running()) << "Xvfb did not start";

  ChildProcess demo({FRAMEDEMO_PROGRAM},
                    {"DISPLAY=" + xvfb.Display(), "VELMORA_DISPLAY=sdl", "VELMORA_SCREEN=1280x800",
                     "VELMORA_DEMO_OUT=" + out.string(), "VELMORA_DEMO_DIR=" + (work / "docs").string(),
                     "VELMORA_DEMO_SHOT=" + shot.string(), "TMPDIR=" + work.string(),
                     "VELMORA_SESSION=framedemo-" + folder.Tag()});
  ASSERT_TRUE(demo.Started());
  const std::string ready = WaitForLine(out, "ready", 30s);
  ASSERT_FALSE(ready.empty()) << ReadAll(out);
  EXPECT_NE(ReadAll(out).find("open:site.dmo:CSiteDocument"), std::string::npos);
  EXPECT_NE(ReadAll(out).find("open:notes.txt:CTextDocument"), std::string::npos);

  const testsupport::XServer::Origin origin = xvfb.ScreenWindowOrigin();

  const std::vector<int> edit = Numbers(ready, "edit"), button = Numbers(ready, "button"),
                         demoMenu = Numbers(ready, "demo");
  ASSERT_EQ(edit.size(), 2u);
  ASSERT_EQ(button.size(), 2u);
  ASSERT_EQ(demoMenu.size(), 4u);
  auto click = [&](int x, int y) { return xvfb.ClickAt(origin, x, y); };
  // Each step waits for the program to say that the one before arrived.
  ASSERT_TRUE(click(edit[0], edit[1]));
  ASSERT_FALSE(WaitForLine(out, "focus:name", 20s).empty()) << ReadAll(out);
  ASSERT_TRUE(xvfb.XDo("type --delay 60 hello"));
  ASSERT_FALSE(WaitForLine(out, "name:hello", 20s).empty()) << ReadAll(out);
  ASSERT_TRUE(click(button[0], button[1]));
  EXPECT_EQ(WaitForLine(out, "button:", 20s), "button:hello");
  // The docked pane made from a dialog template takes clicks as a dialog would.
  const std::vector<int> ping = Numbers(ready, "ping");
  ASSERT_EQ(ping.size(), 2u);
  EXPECT_FALSE(WaitForLine(out, "pane:init", 10s).empty());
  ASSERT_TRUE(click(ping[0], ping[1]));
  EXPECT_EQ(WaitForLine(out, "pane:ping", 20s), "pane:ping");

  // Demo > Record: the pop-up opens under the bar item, its first row about ten pixels down.
  ASSERT_TRUE(click((demoMenu[0] + demoMenu[2]) / 2, (demoMenu[1] + demoMenu[3]) / 2));
  ASSERT_FALSE(WaitForLine(out, "popup:", 20s).empty()) << "the pop-up did not open\n" << ReadAll(out);
  ASSERT_TRUE(click(demoMenu[0] + 30, demoMenu[3] + 10));
  EXPECT_EQ(WaitForLine(out, "menu:", 20s), "menu:record");
  EXPECT_EQ(WaitForLine(out, "shot:", 20s), "shot:" + shot.string());
  EXPECT_EQ(demo.Wait(30s), 0) << ReadAll(out);
  EXPECT_FALSE(WaitForLine(out, "exit", 1s).empty());
  ASSERT_TRUE(fs::exists(shot));
  EXPECT_GT(fs::file_size(shot), 10000u);
  xvfb.Stop();
}

// The share of pixels two grabs of the same window have alike (0 when their sizes differ).
double Alike(const xgrab::Picture& a, const xgrab::Picture& b)
{
  if (a.pixels.empty() || a.width != b.width || a.height != b.height)
    return 0;
  size_t same = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i)
    same += a.pixels[i] == b.pixels[i];
  return static_cast<double>(same) / static_cast<double>(a.pixels.size());
}

// Another program's window covers the screen and takes the keyboard, then goes: the desktop
// keeps no copy of what it covered, so the program shows its screen again, and takes the
// keyboard back so that typing goes on where it was, with no pointer move.
TEST(FrameDemoOnX, AnUncoveredScreenIsShownAgainAndTakesTheKeyboardBack)
{
  if (!testsupport::XServer::Installed() || !testsupport::XServer::XDoInstalled())
    GTEST_SKIP() << "Xvfb or the X test extension is missing";
  if (!xgrab::Available())
    GTEST_SKIP() << "built without the X library";
  testsupport::TempFolder folder("velmora-framedemo", testsupport::TempFolder::OnFailure::Keep);
  ASSERT_TRUE(folder.Made()) << "no folder for the run";
  const fs::path& work = folder.Path();
  const fs::path out = work / "received.txt";
  testsupport::XServer xvfb;
  ASSERT_TRUE(xvfb.Running()) << "Xvfb did not start";
  ChildProcess demo({FRAMEDEMO_PROGRAM},
                    {"DISPLAY=" + xvfb.Display(), "VELMORA_DISPLAY=sdl", "VELMORA_SCREEN=1280x800",
                     "VELMORA_DEMO_OUT=" + out.string(), "VELMORA_DEMO_DIR=" + (work / "docs").string(),
                     "TMPDIR=" + work.string(), "VELMORA_SESSION=framedemo-" + folder.Tag()});
  ASSERT_TRUE(demo.Started());
  const std::string ready = WaitForLine(out, "ready", 30s);
  ASSERT_FALSE(ready.empty()) << ReadAll(out);
  const std::vector<int> edit = Numbers(ready, "edit");
  ASSERT_EQ(edit.size(), 2u);
  const testsupport::XServer::Origin origin = xvfb.ScreenWindowOrigin();
  ASSERT_TRUE(xvfb.ClickAt(origin, edit[0], edit[1]));
  ASSERT_FALSE(WaitForLine(out, "focus:name", 20s).empty()) << ReadAll(out);
  ASSERT_TRUE(xvfb.XDo("type --delay 60 ab"));
  ASSERT_FALSE(WaitForLine(out, "name:ab", 20s).empty()) << ReadAll(out);

  // The screen as shown, once it stays so.
  xgrab::Picture shown;
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        xgrab::Picture next = xgrab::GrabNamedWindow(xvfb.Display(), "Velmora");
        const bool steady = Alike(next, shown) == 1.0;
        shown = std::move(next);
        return steady;
      },
      20s));
  {
    xgrab::Cover cover(xvfb.Display(), origin.x, origin.y, shown.width, shown.height);
    ASSERT_TRUE(cover.Shown());
    EXPECT_LT(Alike(xgrab::GrabNamedWindow(xvfb.Display(), "Velmora"), shown), 0.5) << "not covered";
  }
  EXPECT_TRUE(testsupport::WaitFor(
      [&] { return Alike(xgrab::GrabNamedWindow(xvfb.Display(), "Velmora"), shown) > 0.99; }, 20s))
      << "the uncovered screen was not shown again";
  // The keys go where the focus is: they are sent once the program has taken it back, which it
  // may do after it has drawn again.
  EXPECT_TRUE(testsupport::WaitFor(
      [&] {
        const std::vector<testsupport::XInput::Window> mine = xvfb.Input().Search("^Velmora$", true);
        return std::find(mine.begin(), mine.end(), xvfb.Input().Focused()) != mine.end();
      },
      20s))
      << "the program did not take the keyboard back";
  ASSERT_TRUE(xvfb.XDo("type --delay 60 cd"));
  EXPECT_FALSE(WaitForLine(out, "name:abcd", 20s).empty()) << "typing did not reach the edit field\n"
                                                           << ReadAll(out);
  demo.Stop();
  xvfb.Stop();
}

} // namespace
