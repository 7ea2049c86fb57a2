// Runs the asphalt paver's dialogs on a private X server (Xvfb) with the SDL2 display back end,
// with real clicks and keys through the X server, each way out of each:
// - steering options: -2 typed over the left edge shown -1.5 (the machine heads against the
//   alignment) and OK store 2 m; 12 m typed into the transitions' exit length, their OK, then
//   Cancel keep the transitions at 12 m and the edges as they were;
// - screed list: "New..." with "30" and 6 m, its OK, a click on the new row and OK give the list
//   three screeds and "30" current; "New..." cancelled and Escape leave it as it was;
// - screed dimensions: 5 typed as the width moves the left width to 2.5 and OK stores both;
//   Cancel after typing keeps the values handed in;
// - from the cab menu of a paver running on its simulator (event passes while the dialog is up):
//   the other screed clicked and OK make it the paver's, with its width; 2 typed over the left
//   edge and OK reach the paver's table; either read under the lock the passes hold.
#include "pemrin/tests/xvfb/XvfbSession.h"
#include "rigvane/tests/xvfb/TypeInto.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

// A demo of one dialog on its own X server, its main dialog shown.
class DialogOnX {
public:
  explicit DialogOnX(const char* dialog)
      : demo(x, ASPHALTDIALOGSDEMO_PROGRAM, std::string("asphalt-") + dialog, {"60000", dialog})
  {
  }
  // The report once the main dialog is up, with the window's origin; false when it never came.
  bool Up()
  {
    if (!x.Running() || !demo.Started())
      return false;
    if (!WaitForValue(demo.out, "active", "main", 30s))
      return false;
    report = WaitForReport(demo.out, "active", 30s);
    if (!report.count("main.ok"))
      return false;
    origin = ShownOrigin(x, ParseBox(report.at("main.ok")), 30s);
    window = ProgramWindow(x);
    return true;
  }
  // Waits until `kind` is the active dialog, and takes the report again (its boxes).
  bool Active(const char* kind)
  {
    if (!WaitForValue(demo.out, "active", kind, 30s))
      return false;
    report = WaitForReport(demo.out, "active", 30s);
    return true;
  }
  std::string Type(const std::string& key, const std::string& text)
  {
    return TypeInto(x, origin, window, report, demo.out, key, ClearAndTypeKeys(text), text);
  }
  bool Click(const std::string& key) { return ClickReported(x, origin, report, key); }
  // The report once the dialog ended with `result` and the program exited cleanly; empty when
  // it did not.
  std::map<std::string, std::string> Ended(const char* result)
  {
    if (!WaitForValue(demo.out, "end", result, 30s))
      return {};
    auto done = WaitForReport(demo.out, "end", 5s);
    return demo.Wait(60s) == 0 ? done : std::map<std::string, std::string>{};
  }
  std::string Output() const { return ReadAll(demo.out); }

  XServer x;
  Demo demo;
  std::map<std::string, std::string> report;
  XServer::Origin origin{};
  std::string window;
};

#define SKIP_WITHOUT_X()                                                                                     \
  if (const std::string missing = MissingTools(true); !missing.empty())                                      \
  GTEST_SKIP() << missing

TEST(AsphaltDialogsOnX, SteeringOkStoresATypedEdgeOffsetNegated)
{
  SKIP_WITHOUT_X();
  DialogOnX on("steering");
  ASSERT_TRUE(on.Up()) << on.Output();
  const auto shown = WaitForReport(on.demo.out, "main.left.text", 30s);
  ASSERT_EQ(shown.count("main.left.text"), 1u) << on.Output();
  EXPECT_EQ(shown.at("main.left.text").rfind("-1.500", 0), 0u) << shown.at("main.left.text");
  const std::string failed = on.Type("main.left", "-2");
  ASSERT_TRUE(failed.empty()) << failed;
  ASSERT_TRUE(on.Click("main.ok"));
  const auto done = on.Ended("1");
  ASSERT_FALSE(done.empty()) << on.Output();
  EXPECT_EQ(done.at("stored"), "2.000|-0.500|0.250");
}

TEST(AsphaltDialogsOnX, SteeringCancelAfterTransitionsOkKeepsTheTransitions)
{
  SKIP_WITHOUT_X();
  DialogOnX on("steering");
  ASSERT_TRUE(on.Up()) << on.Output();
  std::string failed = on.Type("main.left", "-3");
  ASSERT_TRUE(failed.empty()) << failed;
  ASSERT_TRUE(on.Click("main.transitions"));
  ASSERT_TRUE(on.Active("transitions")) << on.Output();
  failed = on.Type("transitions.exit", "12");
  ASSERT_TRUE(failed.empty()) << failed;
  ASSERT_TRUE(on.Click("transitions.ok"));
  ASSERT_TRUE(on.Active("main")) << on.Output();
  ASSERT_TRUE(on.Click("main.cancel"));
  const auto done = on.Ended("2");
  ASSERT_FALSE(done.empty()) << on.Output();
  EXPECT_EQ(done.at("transitions"), "12.000|8.000");
  EXPECT_EQ(done.at("stored"), "1.500|-0.500|0.250");
}

TEST(AsphaltDialogsOnX, ScreedsNewRowClickedAndOkBecomesCurrent)
{
  SKIP_WITHOUT_X();
  DialogOnX on("screeds");
  ASSERT_TRUE(on.Up()) << on.Output();
  ASSERT_TRUE(on.Click("main.new"));
  ASSERT_TRUE(on.Active("dimensions")) << on.Output();
  std::string failed = on.Type("dimensions.name", "30");
  ASSERT_TRUE(failed.empty()) << failed;
  failed = on.Type("dimensions.width", "6");
  ASSERT_TRUE(failed.empty()) << failed;
  ASSERT_TRUE(on.Click("dimensions.ok"));
  ASSERT_TRUE(on.Active("main")) << on.Output();
  ASSERT_TRUE(WaitForValue(on.demo.out, "main.rows", "3", 30s)) << on.Output();
  on.report = WaitForReport(on.demo.out, "main.rows", 5s);
  ASSERT_TRUE(on.Click("main.row2"));
  ASSERT_TRUE(on.Click("main.ok"));
  const auto done = on.Ended("1");
  ASSERT_FALSE(done.empty()) << on.Output();
  EXPECT_EQ(done.at("screeds"), "10:3.000:1.500|20:4.000:2.500|30:6.000:3.000");
  EXPECT_EQ(done.at("current"), "30");
}

TEST(AsphaltDialogsOnX, ScreedsCancelledEntryAndEscapeChangeNothing)
{
  SKIP_WITHOUT_X();
  DialogOnX on("screeds");
  ASSERT_TRUE(on.Up()) << on.Output();
  ASSERT_TRUE(on.Click("main.new"));
  ASSERT_TRUE(on.Active("dimensions")) << on.Output();
  const std::string failed = on.Type("dimensions.width", "9");
  ASSERT_TRUE(failed.empty()) << failed;
  ASSERT_TRUE(on.Click("dimensions.cancel"));
  ASSERT_TRUE(on.Active("main")) << on.Output();
  ASSERT_TRUE(on.x.KeysInto(on.window, "Escape"));
  const auto done = on.Ended("2");
  ASSERT_FALSE(done.empty()) << on.Output();
  EXPECT_EQ(done.at("screeds"), "10:3.000:1.500|20:4.000:2.500");
  EXPECT_EQ(done.at("current"), "10");
}

TEST(AsphaltDialogsOnX, DimensionsTypedWidthMovesTheLeftWidthAndOkStoresBoth)
{
  SKIP_WITHOUT_X();
  DialogOnX on("dimensions");
  ASSERT_TRUE(on.Up()) << on.Output();
  const std::string failed = on.Type("main.width", "5");
  ASSERT_TRUE(failed.empty()) << failed;
  // The left width (not focused) shows its display form: metres to three decimals and the unit.
  const bool followed = testsupport::WaitFor(
      [&] {
        const auto now = testsupport::ReadReport(on.demo.out);
        const auto at = now.find("main.second.text");
        return at != now.end() && at->second.rfind("2.500", 0) == 0;
      },
      30s);
  ASSERT_TRUE(followed) << on.Output();
  ASSERT_TRUE(on.Click("main.ok"));
  const auto done = on.Ended("1");
  ASSERT_FALSE(done.empty()) << on.Output();
  EXPECT_EQ(done.at("values"), "Main|5.000|2.500");
}

TEST(AsphaltDialogsOnX, DimensionsCancelKeepsTheValuesHandedIn)
{
  SKIP_WITHOUT_X();
  DialogOnX on("dimensions");
  ASSERT_TRUE(on.Up()) << on.Output();
  std::string failed = on.Type("main.name", "77");
  ASSERT_TRUE(failed.empty()) << failed;
  failed = on.Type("main.width", "5");
  ASSERT_TRUE(failed.empty()) << failed;
  ASSERT_TRUE(on.Click("main.cancel"));
  const auto done = on.Ended("2");
  ASSERT_FALSE(done.empty()) << on.Output();
  EXPECT_EQ(done.at("values"), "Main|3.000|1.000");
}

// The passes the running paver made while its dialog was up (0 when not reported).
int PassesWhileUp(const std::map<std::string, std::string>& done)
{
  return done.count("running.passes") ? std::stoi(done.at("running.passes")) : 0;
}

TEST(AsphaltDialogsOnX, RunningPaverTakesTheScreedChosenInItsList)
{
  SKIP_WITHOUT_X();
  DialogOnX on("running-screeds");
  ASSERT_TRUE(on.Up()) << on.Output();
  ASSERT_TRUE(WaitForValue(on.demo.out, "main.rows", "2", 30s)) << on.Output();
  on.report = WaitForReport(on.demo.out, "main.rows", 5s);
  ASSERT_TRUE(on.Click("main.row1"));
  ASSERT_TRUE(on.Click("main.ok"));
  const auto done = on.Ended("1");
  ASSERT_FALSE(done.empty()) << on.Output();
  EXPECT_GT(PassesWhileUp(done), 0) << "the event thread ran while the list was up";
  EXPECT_EQ(done.at("running.current"), "20");
  EXPECT_EQ(done.at("running.width"), "4.000") << "the chosen screed's width reached the table";
  EXPECT_EQ(done.at("running.screeds"), "10:3.000:1.500|20:4.000:2.500");
}

TEST(AsphaltDialogsOnX, RunningPaverTakesATypedSteeringOffset)
{
  SKIP_WITHOUT_X();
  DialogOnX on("running-steering");
  ASSERT_TRUE(on.Up()) << on.Output();
  const auto shown = WaitForReport(on.demo.out, "main.left.text", 30s);
  ASSERT_EQ(shown.count("main.left.text"), 1u) << on.Output();
  EXPECT_EQ(shown.at("main.left.text").rfind("1.500", 0), 0u) << shown.at("main.left.text");
  const std::string failed = on.Type("main.left", "2");
  ASSERT_TRUE(failed.empty()) << failed;
  ASSERT_TRUE(on.Click("main.ok"));
  const auto done = on.Ended("1");
  ASSERT_FALSE(done.empty()) << on.Output();
  EXPECT_GT(PassesWhileUp(done), 0) << "the event thread ran while the options were up";
  EXPECT_EQ(done.at("running.stored"), "2.000|-0.500|0.000");
  EXPECT_EQ(done.at("running.current"), "10");
}

} // namespace
