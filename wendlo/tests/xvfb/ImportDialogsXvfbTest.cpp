// Runs the import dialogs' program on a private X server (Xvfb) with the SDL2 display back end
// and answers each dialog through the X server, with clicks and keys as a user gives them: the
// layer choice picks "B", is left unchanged and is closed with Escape; the new-number dialog
// refuses -1 and an empty number with its message and takes 0; Skip is answered No and then Yes;
// Cancel is answered Yes; "OK All" takes a typed name.
#include "pemrin/tests/xvfb/XvfbSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

constexpr auto kWait = 30s;

class ImportDialogsOnX : public ::testing::Test {
protected:
  void SetUp() override
  {
    if (const std::string missing = MissingTools(true); !missing.empty())
      GTEST_SKIP() << missing;
    x = std::make_unique<XServer>();
    ASSERT_TRUE(x->Running()) << "Xvfb did not start";
    demo = std::make_unique<Demo>(*x, IMPORTDIALOGSDEMO_PROGRAM, "importdialogs");
    ASSERT_TRUE(demo->Started());
  }
  void TearDown() override
  {
    if (x)
      x->Stop();
  }

  // The report once the dialog of `stage` is up.
  std::map<std::string, std::string> Stage(const std::string& stage)
  {
    EXPECT_TRUE(WaitForValue(demo->out, "stage", stage, kWait)) << "no " << stage << "\n"
                                                                << ReadAll(demo->out);
    return testsupport::ReadReport(demo->out);
  }
  bool Click(const std::string& boxText)
  {
    const Box b = ParseBox(boxText);
    return b.Width() > 0 && x->ClickAt(x->ScreenWindowOrigin(), b.CentreX(), b.CentreY());
  }
  bool ClickKey(const std::map<std::string, std::string>& report, const std::string& key)
  {
    const auto at = report.find(key);
    return at != report.end() && Click(at->second);
  }
  // Keys (keysym names and chords) to the program's window.
  bool Keys(const std::string& keys) { return Focus() && x->XDo("key --delay 20 " + keys); }
  // A text typed into the program's window.
  bool Type(const std::string& text) { return Focus() && x->XDo("type --delay 5 '" + text + "'"); }
  bool Focus()
  {
    const std::string windows = x->XDoOutput("search --name '^Velmora$'");
    const std::string first = windows.substr(0, windows.find('\n'));
    return !first.empty() && x->XDo("windowfocus --sync " + first);
  }
  // The n-th message box of the run, once it is up: its text.
  std::string MessageBoxText(int n)
  {
    EXPECT_TRUE(WaitForValue(demo->out, "boxes", std::to_string(n), kWait)) << "no message box " << n << "\n"
                                                                            << ReadAll(demo->out);
    return testsupport::ReadReport(demo->out)["boxtext"];
  }
  // Answers the n-th message box with `keys` and waits until it has gone.
  bool Answer(int n, const std::string& keys)
  {
    return Keys(keys) && WaitForValue(demo->out, "closed", std::to_string(n), kWait);
  }
  // What a dialog's run ended with: its result text, number and DoModal result.
  struct End {
    std::string result, number, end;
  };
  End Ended(const std::string& stage)
  {
    auto report = WaitForReport(demo->out, stage + ".end", kWait);
    return End{report[stage + ".result"], report[stage + ".number"], report[stage + ".end"]};
  }

  std::unique_ptr<XServer> x;
  std::unique_ptr<Demo> demo;
};

TEST_F(ImportDialogsOnX, EachDialogAnswersAsTheUserAnswersIt)
{
  // The layer choice lists every layer after "<All Layers>"; the list's third entry is "B".
  auto report = Stage("layers1");
  EXPECT_EQ(report["layers1.items"], "<All Layers>|A|B");
  ASSERT_TRUE(ClickKey(report, "layers1.combo"));
  report = WaitForReport(demo->out, "layers1.itemheight", kWait);
  ASSERT_EQ(report.count("layers1.list"), 1u) << "the list did not open\n" << ReadAll(demo->out);
  const Box combo = ParseBox(report["layers1.combo"]);
  const int itemHeight = std::stoi(report["layers1.itemheight"]);
  ASSERT_GT(itemHeight, 0);
  ASSERT_TRUE(x->ClickAt(x->ScreenWindowOrigin(), combo.CentreX(), combo.bottom + itemHeight * 5 / 2));
  ASSERT_TRUE(WaitForValue(demo->out, "layers1.picked", "B", kWait)) << ReadAll(demo->out);
  ASSERT_TRUE(ClickKey(report, "layers1.ok"));
  End end = Ended("layers1");
  EXPECT_EQ(end.result, "\"B\"");
  EXPECT_EQ(end.end, "1");

  // OK on the unchanged choice takes every layer: an empty result.
  report = Stage("layers2");
  ASSERT_TRUE(ClickKey(report, "layers2.ok"));
  end = Ended("layers2");
  EXPECT_EQ(end.result, "\"\"");
  EXPECT_EQ(end.end, "1");

  // Escape keeps what the caller preset.
  report = Stage("layers3");
  const Box dialog = ParseBox(report["layers3.dialog"]);
  ASSERT_TRUE(x->ClickAt(x->ScreenWindowOrigin(), dialog.CentreX(), dialog.top + 8)) << "the caption";
  ASSERT_TRUE(Keys("Escape"));
  end = Ended("layers3");
  EXPECT_EQ(end.result, "\"A\"");
  EXPECT_EQ(end.end, "2");

  // A number of -1, then an empty one, are refused with the message, and the dialog stays; 0 is
  // taken.
  report = Stage("number");
  ASSERT_TRUE(ClickKey(report, "number.ok"));
  EXPECT_EQ(MessageBoxText(1), "Null value not allowed");
  ASSERT_TRUE(Answer(1, "Return")) << ReadAll(demo->out);
  ASSERT_TRUE(ClickKey(report, "number.edit")) << "the click selects the whole number";
  ASSERT_TRUE(Keys("BackSpace"));
  ASSERT_TRUE(ClickKey(report, "number.ok"));
  EXPECT_EQ(MessageBoxText(2), "Null value not allowed");
  ASSERT_TRUE(Answer(2, "Return")) << ReadAll(demo->out);
  ASSERT_TRUE(ClickKey(report, "number.edit"));
  ASSERT_TRUE(Keys("0"));
  ASSERT_TRUE(ClickKey(report, "number.ok"));
  end = Ended("number");
  EXPECT_EQ(end.end, "1");
  EXPECT_EQ(end.number, "0");

  // Skip asks first: No keeps the dialog, Yes skips the point.
  report = Stage("skip");
  ASSERT_TRUE(ClickKey(report, "skip.skip"));
  EXPECT_EQ(MessageBoxText(3), "Skip importing this point ?");
  ASSERT_TRUE(Answer(3, "n")) << ReadAll(demo->out);
  ASSERT_TRUE(ClickKey(report, "skip.skip"));
  EXPECT_EQ(MessageBoxText(4), "Skip importing this point ?");
  ASSERT_TRUE(Keys("y")); // the dialog ends with the box
  EXPECT_EQ(Ended("skip").end, "1001");

  // Cancel asks too; Yes cancels the import.
  report = Stage("cancel");
  ASSERT_TRUE(ClickKey(report, "cancel.cancel"));
  EXPECT_EQ(MessageBoxText(5), "Cancel import ?");
  ASSERT_TRUE(Keys("y"));
  EXPECT_EQ(Ended("cancel").end, "2");

  // In name mode "OK All" takes the typed name.
  report = Stage("name");
  ASSERT_TRUE(ClickKey(report, "name.edit"));
  ASSERT_TRUE(Type("CP9"));
  ASSERT_TRUE(ClickKey(report, "name.okall"));
  end = Ended("name");
  EXPECT_EQ(end.end, "1002");
  EXPECT_EQ(end.result, "\"CP9\"");

  EXPECT_EQ(demo->Wait(60s), 0) << ReadAll(demo->out);
  // The screen saved with the first message box up shows its text.
  const xgrab::Picture screen = LoadPng(demo->shot);
  ASSERT_EQ(screen.width, 1280);
  const Box shown = ParseBox(testsupport::ReadReport(demo->out)["shotbox"]);
  ASSERT_GT(shown.Width(), 0);
  EXPECT_GT(DarkPixels(screen, shown), 50);
}

} // namespace
