// Runs the file dialog program on a private X server (Xvfb) with the SDL2 display back end and
// saves a file as a touch user would: a tap on the name edit opens the letter keypad, taps on
// p, l, a, n and OK type "plan", and the dialog's OK gives the path of the file in the folder,
// with the filter's extension added. The screen the program saved is kept.
#include "pemrin/tests/xvfb/XvfbSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

TEST(FileDialogOnX, NameTypedOnTheKeypadIsSavedWithTheFilterExtension)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, FILEDIALOGDEMO_PROGRAM, "filedialogdemo");
  ASSERT_TRUE(demo.Started());
  const fs::path &shot = demo.shot, &out = demo.out;
  auto report = WaitForReport(out, "name", 30s);
  ASSERT_EQ(report.count("name"), 1u) << ReadAll(out);
  EXPECT_EQ(report.at("display"), "sdl");

  const XServer::Origin origin = ShownOrigin(x, ParseBox(report.at("name")), 30s);
  auto tap = [&](const std::string& key) {
    const Box b = ParseBox(report.at(key));
    EXPECT_GT(b.Width(), 0) << key;
    return x.ClickAt(origin, b.CentreX(), b.CentreY());
  };
  ASSERT_TRUE(tap("name"));
  report = WaitForReport(out, "ok", 30s);
  ASSERT_EQ(report.count("ok"), 1u) << "the tap opened no keypad\n" << ReadAll(out);
  ASSERT_EQ(TapInTurn(x, report, out, {{"p", "p"}, {"l", "pl"}, {"a", "pla"}, {"n", "plan"}}), "");
  ASSERT_TRUE(tap("ok"));
  report = WaitForReport(out, "dlgok", 30s);
  ASSERT_EQ(report.count("dlgok"), 1u) << "the keypad did not close\n" << ReadAll(out);
  EXPECT_EQ(report.at("named"), "plan");
  ASSERT_TRUE(tap("dlgok"));

  report = WaitForReport(out, "end", 30s);
  EXPECT_EQ(report["end"], "1") << "DoModal returned IDOK\n" << ReadAll(out);
  EXPECT_EQ(report["path"], "C:\\site\\plan.txt");
  EXPECT_EQ(report["title"], "plan");
  EXPECT_EQ(report["ext"], "txt");
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(out);

  // The saved screen shows the dialog with the typed name in its edit.
  ASSERT_TRUE(fs::exists(shot));
  const xgrab::Picture screen = LoadPng(shot);
  const Box name = ParseBox(report.at("name"));
  const Box inner{name.left + 3, name.top + 3, name.right - 3, name.bottom - 3};
  EXPECT_GT(DarkPixels(screen, inner), 20) << "the name edit shows the name";
  x.Stop();
}

} // namespace
