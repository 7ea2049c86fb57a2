// Runs the text-format pickers in a dialog on a private X server (Xvfb) with the SDL2 display
// back end: an empty data folder gives empty pickers, a folder with two formats and two files
// that only carry the format's extension lists the two, and filling the pickers again keeps their
// counts. The list box's pixels are read from the X server.
#include "pemrin/tests/xvfb/XvfbSession.h"
#include "wendlo/3rdPartyFormat.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

class PickersOnX : public ::testing::Test {
protected:
  void SetUp() override
  {
    if (const std::string missing = MissingTools(false); !missing.empty())
      GTEST_SKIP() << missing;
    ASSERT_TRUE(m_data.Made()) << "no data folder";
    m_folder = m_data.Path();
  }
  void Format(const std::string& file, const wchar_t* name)
  {
    C3rdPartyFormat f;
    f.SetName(name);
    f.AddEmptyNEZLineItem(party3_ItemName);
    party3_Error error = party3_NoError;
    ASSERT_EQ(f.Write((m_folder / file).wstring().c_str(), &error), 1);
  }
  // Runs the demo until it has saved its screen: its report, the saved screen, and whether the
  // X server showed `shown` in the list box's inner box while the dialog was up.
  template <class Shown>
  std::map<std::string, std::string> Run(const XServer& x, const char* stem, xgrab::Picture& saved,
                                         Shown shown, bool& seen)
  {
    // The demo holds its dialog up until released (at most a minute).
    Demo demo(x, WENDLO_PICKERSDEMO_PROGRAM, stem, {m_folder.string(), "60000"});
    EXPECT_TRUE(demo.Started());
    auto report = WaitForReport(demo.out, "shot", 30s);
    if (report.count("list")) {
      const Box list = ParseBox(report.at("list"));
      const Box inner{list.left + 4, list.top + 4, list.right - 20, list.bottom - 4};
      seen = testsupport::WaitFor(
          [&] {
            const xgrab::Picture window = xgrab::GrabNamedWindow(x.Display(), "Velmora");
            return window.width >= list.right && shown(DarkPixels(window, inner));
          },
          30s);
    }
    demo.Release();
    if (report.count("shot"))
      saved = LoadPng(demo.shot);
    EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
    return report;
  }
  static Box Inner(const std::map<std::string, std::string>& report)
  {
    const Box list = ParseBox(report.at("list"));
    return Box{list.left + 4, list.top + 4, list.right - 20, list.bottom - 4};
  }

  testsupport::TempFolder m_data{"wendlo-pickers-data"};
  fs::path m_folder;
};

} // namespace

TEST_F(PickersOnX, EmptyAndFalseFormatFilesAreNotListedAndRefillingKeepsTheCounts)
{
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";

  xgrab::Picture empty;
  bool clear = false;
  const auto none = Run(
      x, "pickersdemo-empty", empty, [](int dark) { return dark == 0; }, clear);
  ASSERT_EQ(none.count("shot"), 1u);
  EXPECT_EQ(none.at("display"), "sdl");
  EXPECT_EQ(none.at("formats"), "");
  EXPECT_EQ(none.at("items"), "0,0");
  ASSERT_GT(ParseBox(none.at("list")).Width(), 20);
  EXPECT_EQ(DarkPixels(empty, Inner(none)), 0) << "the empty list shows text";
  EXPECT_TRUE(clear) << "the X server showed text in the empty list";

  Format("survey.fd3", L"Survey");
  Format("kerbs.FD3", L"Kerbs");
  std::ofstream(m_folder / "false.FD3") << "not a format";
  std::ofstream(m_folder / "empty.FD3");
  xgrab::Picture listed;
  bool drawn = false;
  const auto two = Run(
      x, "pickersdemo-two", listed, [](int dark) { return dark > 20; }, drawn);
  ASSERT_EQ(two.count("shot"), 1u);
  EXPECT_EQ(two.at("formats"), "Kerbs,Survey");
  EXPECT_EQ(two.at("items"), "2,2");
  EXPECT_GT(DarkPixels(listed, Inner(two)), 20) << "the names are not drawn in the list";
  EXPECT_TRUE(drawn) << "the X server did not show the names";
}
