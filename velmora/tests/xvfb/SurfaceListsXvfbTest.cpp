// The surface lists from the running program on a private X server (Xvfb), driven with the
// keyboard: TIN > "TIN surfaces..." and Alignment > "Alignments..." each open their dialog, known
// by the text of its caption (the active caption strip as the program's window frame draws it);
// and Alignments... > Copy... with a station range makes a new alignment, named in the list, that
// the saved and reopened project holds beside the one it was copied from.
#include "project/QJ3File.h"
#include "tessam/GeoTIN.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/tests/road/RoadTestSupport.h"
#include "velmora/tests/xvfb/CaptionPixels.h"
#include "velmora/tests/xvfb/PlanPixels.h"
#include "velmora/tests/xvfb/ProgramOnX.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using xvfbprogram::Box;

using xvfbprogram::CaptionDifference;
using xvfbprogram::NewCaption;
using xvfbprogram::TextPixels;

// A project with a TIN "Ground" and a current alignment "Main": a line of 100 m north, an arc of
// 100 m and another line of 100 m, with a rising profile.
bool WriteRoadProject(const fs::path& file)
{
  CQJ3File project;
  project.SetName(L"roads");
  auto* tin = new CGeoTIN;
  const geo_nee corners[] = {{100, 200, 10}, {120, 200, 11}, {120, 220, 12},
                             {100, 200, 10}, {120, 220, 12}, {100, 220, 13}};
  geotin_Error error = geotin_NoError;
  if (!tin->CreateTriangles(2, corners, nullptr, nullptr, &error, 0.0)) {
    delete tin;
    return false;
  }
  tin->SetName(L"Ground");
  project.AddTin(tin, 0xFFFF, 0x100, 0, 0);
  project.SetCurrentTinIndex(0);
  auto* road = new CGeoRoad;
  roadtest::RoadBuilder(*road, 1000, 2000, 0.0).Line(100).Arc(300, 100, geodef_TurnRight).Line(100);
  road->AddVertical(georoad_VertPoint, 0, 100, 0, nullptr);
  road->AddVertical(georoad_VertPoint, 300, 103, 0, nullptr);
  road->SetName(L"Main");
  project.AddAlignment(road, 0xFFFF, 0x100, 0, 0);
  project.SetCurrentAlignmentIndex(0);
  return project.Write(file.wstring().c_str(), nullptr) != 0;
}

class SurfaceListsOnX : public xvfbprogram::ProgramOnX {
protected:
  bool OpenMenu(const std::string& key)
  {
    const xgrab::Picture before = Settled();
    return xvfbprogram::PressUntil(
        [&] { Keys(key); },
        [&] {
          return ScreenOnce([&](const xgrab::Picture& p) { return Difference(before, p) > 100u; }, 15s)
                     .width > 0;
        });
  }
  // Waits for a window whose caption reads `caption` to come up over `earlier`; the screen with
  // it, empty when none came.
  xgrab::Picture WaitForCaption(const std::vector<const xgrab::Picture*>& earlier, const char* caption,
                                const char* other)
  {
    Box box;
    const xgrab::Picture shown = ScreenOnce(
        [&](const xgrab::Picture& p) {
          for (const xgrab::Picture* e : earlier)
            if (Difference(*e, p) < 2000u)
              return false;
          box = NewCaption(earlier, p);
          return !box.Empty() && box.bottom - box.top > 8 && TextPixels(p, box) > 20;
        },
        30s);
    if (!shown.width) {
      ADD_FAILURE() << "no window came up for \"" << caption << "\"";
      return shown;
    }
    // The caption as the template spells it matches pixel for pixel (up to a few); another
    // dialog's caption does not.
    const std::size_t own = CaptionDifference(shown, box, caption);
    const std::size_t wrong = CaptionDifference(shown, box, other);
    EXPECT_LE(own, 10u) << "the caption is not \"" << caption << "\": " << own << " pixels differ";
    EXPECT_GT(wrong, own + 50) << "the comparison does not tell \"" << caption << "\" from \"" << other
                               << "\"";
    if (own > 10)
      xvfbprogram::WritePpm(shown, m_work / (std::string(caption).substr(0, 4) + "-caption.ppm"));
    return shown;
  }
  // The menu opened with its Alt key and the item `walk` reaches chosen; the dialog it opens,
  // known by its caption.
  xgrab::Picture OpenDialog(const std::string& menuKey, const std::string& walk, const char* caption,
                            const char* other, xgrab::Picture& before)
  {
    before = Settled();
    if (!OpenMenu(menuKey)) {
      ADD_FAILURE() << menuKey << " did not open";
      return {};
    }
    Keys(walk);
    const xgrab::Picture menu = Settled();
    Keys("Return");
    return WaitForCaption({&before, &menu}, caption, other);
  }
  // Keys into the active dialog, then the screen once it differs from `from` by `changed` pixels.
  xgrab::Picture After(const std::string& keys, const xgrab::Picture& from, std::size_t changed = 0)
  {
    Keys(keys);
    return ScreenOnce([&](const xgrab::Picture& p) { return Difference(from, p) > changed; }, 30s);
  }
  std::unique_ptr<CQJ3File> Save(const fs::path& file)
  {
    const auto written = fs::last_write_time(file);
    Keys("ctrl+s");
    if (!testsupport::WaitFor([&] { return fs::last_write_time(file) != written; }, 60s, kLook))
      return nullptr;
    auto project = std::make_unique<CQJ3File>();
    if (!project->Read(file.wstring().c_str(), nullptr, nullptr))
      return nullptr;
    return project;
  }
};

} // namespace

TEST_F(SurfaceListsOnX, BothListsOpenFromTheirMenusAndACopiedStationRangeIsSaved)
{
  const fs::path file = m_work / "roads.qj3";
  ASSERT_TRUE(WriteRoadProject(file));
  auto program = std::make_unique<testsupport::ChildProcess>(
      std::vector<std::string>{m_folder.Program().string(), file.string()}, m_folder.Environment(m_display));
  ASSERT_TRUE(program->Started());
  ASSERT_TRUE(WaitForWindow(program.get()));
  ASSERT_GT(Settled().width, 0);
  // The plan's caption once it names the project: a slowed program publishes its bare caption
  // first, and a dialog's close would never be seen against that.
  ASSERT_TRUE(CaptionBecomes([](const std::string& c) { return c.find("roads") != std::string::npos; }))
      << "the plan's caption does not name the project: " << ActiveCaption();
  const std::string planCaption = ActiveCaption();

  // TIN > "TIN surfaces..." stands before the menu's last item, "Options..." (Up from the closed
  // menu wraps to the last).
  xgrab::Picture plan;
  ASSERT_GT(OpenDialog("alt+t", "Up Up", "TINs", "Alignments", plan).width, 0);
  // Closed once the plan's window is the active one again.
  ASSERT_TRUE(xvfbprogram::PressUntil(
      [&] { Keys("Escape"); },
      [&] { return testsupport::WaitFor([&] { return ActiveCaption() == planCaption; }, 15s, kLook); }))
      << "the TIN list did not close";

  // Alignment > "Alignments...", the item before the menu's last ("Options..."): the current
  // alignment's row is selected.
  const xgrab::Picture list = OpenDialog("alt+a", "Up Up", "Alignments", "TINs", plan);
  ASSERT_GT(list.width, 0);
  // The list has the focus; the second Tab stop after it is Copy...
  xgrab::Picture before = Settled();
  Keys("Tab Tab space");
  const xgrab::Picture copy = WaitForCaption({&plan, &before}, "Copy Alignment/Surface", "Alignments");
  ASSERT_GT(copy.width, 0);
  // Four element boxes, then the extent: Down chooses "Stationing range"; the stations in the
  // program's feet: 50 to 150 (15.24 m to 45.72 m), within the first line.
  Keys("Tab Tab Tab Tab Down Tab");
  XDo("type --delay 5 '50'");
  Keys("Tab");
  XDo("type --delay 5 '150'");
  const xgrab::Picture typed = Settled();
  // OK closes the copy dialog; the new row's name is being edited.
  const xgrab::Picture naming = After("Return", typed, 2000u);
  ASSERT_GT(naming.width, 0) << "the copy dialog did not close";
  XDo("type --delay 5 'Part'");
  const xgrab::Picture named = After("Return", Settled());
  ASSERT_GT(named.width, 0);
  // OK closes the list and writes it back.
  const xgrab::Picture closed = After("Return", named, 5000u);
  ASSERT_GT(closed.width, 0) << "the alignment list did not close";

  std::unique_ptr<CQJ3File> saved = Save(file);
  ASSERT_NE(saved, nullptr) << "Ctrl+S wrote nothing readable";
  ASSERT_EQ(saved->NumberOfAlignments(), 2);
  EXPECT_STREQ(saved->Alignment(0)->Name(), L"Main");
  EXPECT_EQ(saved->Alignment(0)->NumberHorizontalElements(), 3) << "the source is untouched";
  CGeoRoad* part = saved->Alignment(1);
  EXPECT_STREQ(part->Name(), L"Part");
  EXPECT_EQ(part->NumberHorizontalElements(), 1) << "only the first line reaches the range";
  EXPECT_NEAR(part->EndStationHorizontal(), 100.0, 1e-6);
  EXPECT_EQ(saved->CurrentAlignmentIndex(), 0) << "the current alignment stays";
  program->Stop();
}
