// The polyline dialogs from the running program on a private X server (Xvfb), driven with the
// keyboard: Linework > "Select all linework", then Linework > "Convert polyline(s) to points..."
// with points at the vertices and every 5 m along a 10 m polyline; the saved project holds points
// at 0, 5 and 10 m, and a second conversion taken back with Ctrl+Z leaves them as they were. The
// other polyline dialogs from their menus, each confirmed, with their work in the saved project;
// and each dialog of the alignment's polyline items and the plan's offset item found by its caption.
#include "project/QJ3File.h"
#include "tessam/GeoPoint.h"
#include "tessam/road/GeoRoad.h"
#include "velmora/tests/xvfb/ProgramOnX.h"
#include "velmora/tests/xvfb/SavedProject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The program's lengths when no site parameters give others: US survey feet. 5 m typed in them
// to the edit's four decimals.
const char kFiveMetresInFeet[] = "16.4042";

// A project with one layer "Kerb" (the first, so the default) holding an open polyline 10 m
// long, north from (8000, 5000), rising from 10 to 20; and two points on layer "Marks".
bool WriteKerbProject(const fs::path& file)
{
  CQJ3File project;
  project.SetName(L"kerb");
  const std::uint16_t layer = project.CreateNewLayer(L"Kerb", 5, L"1", L"");
  const std::uint16_t pline = project.CreateNewPLine(layer, 0, 0, 0);
  project.AddPLineVertex(layer, pline, geo_nee{8000, 5000, 10}, 0);
  project.AddPLineVertex(layer, pline, geo_nee{8010, 5000, 20}, 0);
  const std::uint16_t marks = project.CreateNewLayer(L"Marks", 3, L"M1", L"");
  for (const geo_nee& at : {geo_nee{8002, 5004, 11}, geo_nee{8008, 5006, 12}}) {
    CGeoPoint point(at);
    project.AddPointBasic(L"", L"", point, marks, qjfile_PtGrid, 0, 0);
  }
  return project.Write(file.wstring().c_str(), nullptr) != 0;
}

class PolylineDialogsOnX : public xvfbprogram::ProgramOnX {
protected:
  // Writes the kerb project to `file` and starts the program on it, up and drawn.
  void StartOnKerb(const fs::path& file, std::unique_ptr<testsupport::ChildProcess>& program)
  {
    ASSERT_TRUE(WriteKerbProject(file));
    program = std::make_unique<testsupport::ChildProcess>(
        std::vector<std::string>{m_folder.Program().string(), file.string()},
        m_folder.Environment(m_display));
    ASSERT_TRUE(program->Started());
    ASSERT_TRUE(WaitForWindow(program.get()));
    ASSERT_GT(Settled().width, 0);
  }
  // Opens the Linework menu and chooses the item that `walk` reaches.
  void Linework(const std::string& walk) { Choose("alt+l", walk); }
  void Choose(const std::string& menuKey, const std::string& walk)
  {
    ASSERT_TRUE(OpenMenu(menuKey)) << menuKey << " did not open";
    Keys(walk);
    const xgrab::Picture menu = Settled();
    Keys("Return");
    ASSERT_GT(ScreenOnce([&](const xgrab::Picture& p) { return Difference(menu, p) > 0u; }).width, 0)
        << "nothing came of " << menuKey << " " << walk;
  }
  // Linework > "Convert polyline(s) to points...", its first item: "Create pts at interval"
  // ticked (the second control, after the ticked vertex box) and 5 m typed into the interval.
  void ConvertEveryFiveMetres()
  {
    const xgrab::Picture plan = Settled();
    Linework("Down");
    const xgrab::Picture dialog =
        ScreenOnce([&](const xgrab::Picture& p) { return Difference(plan, p) > 5000u; });
    ASSERT_GT(dialog.width, 0) << "the dialog did not open";
    Keys("Tab space Tab");
    XDo(std::string("type --delay 5 '") + kFiveMetresInFeet + "'");
    const xgrab::Picture typed = Settled();
    Keys("Return");
    ASSERT_GT(ScreenOnce([&](const xgrab::Picture& p) { return Difference(typed, p) > 5000u; }).width, 0)
        << "the dialog did not close";
  }
  // Chooses the item, waits for its dialog, types `keys` into it (text to type between quotes'
  // marks: "'Haul' Return") and waits for it to close.
  void ThroughDialog(const std::string& menuKey, const std::string& walk, const std::string& typed,
                     const std::string& keys)
  {
    const xgrab::Picture plan = Settled();
    Choose(menuKey, walk);
    ASSERT_GT(ScreenOnce([&](const xgrab::Picture& p) { return Difference(plan, p) > 5000u; }).width, 0)
        << "no dialog after " << menuKey << " " << walk;
    if (!typed.empty())
      XDo("type --delay 5 '" + typed + "'");
    const xgrab::Picture filled = Settled();
    Keys(keys);
    ASSERT_GT(ScreenOnce([&](const xgrab::Picture& p) { return Difference(filled, p) > 5000u; }).width, 0)
        << "the dialog of " << menuKey << " " << walk << " did not close";
  }
  // A right click in the middle of the plan (the black of the screen, the view's background), pressed
  // again until the context menu shows.
  bool PlanMenu()
  {
    const xgrab::Picture plan = Settled();
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    for (int y = 0; y < plan.height; ++y)
      for (int x = 0; x < plan.width; ++x)
        if ((plan.At(x, y) & 0xFFFFFF) == 0) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    if (right < left + 100)
      return false;
    const auto origin = m_xvfb->ScreenWindowOrigin();
    const std::string at =
        std::to_string(origin.x + (left + right) / 2) + " " + std::to_string(origin.y + (top + bottom) / 2);
    return xvfbprogram::PressUntil([&] { m_xvfb->XDo("mousemove " + at + " click 3"); }, [&] {
      return ScreenOnce([&](const xgrab::Picture& p) { return Difference(plan, p) > 300u; }, 15s).width > 0;
    });
  }
  static std::vector<geo_nee> Points(CQJ3File& project)
  {
    std::vector<geo_nee> out;
    const std::uint16_t layer = project.NamedLayerIndex(L"Kerb");
    for (std::uint32_t i = 0; layer != 0xFFFF && i < project.NumberOfPoints(layer, 0); ++i)
      out.push_back(project.PointNEZ(layer, i));
    return out;
  }
};

} // namespace

TEST_F(PolylineDialogsOnX, ConvertsThePolylineToPointsEveryFiveMetresAndCtrlZTakesThemBack)
{
  const fs::path file = m_work / "kerb.qj3";
  std::unique_ptr<testsupport::ChildProcess> program;
  ASSERT_NO_FATAL_FAILURE(StartOnKerb(file, program));

  // "Select all linework" is the fourth item from the menu's end.
  Linework("Up Up Up Up");
  ConvertEveryFiveMetres();
  std::unique_ptr<CQJ3File> saved = Save(file);
  ASSERT_NE(saved, nullptr) << "Ctrl+S wrote nothing readable";
  const std::vector<geo_nee> points = Points(*saved);
  ASSERT_EQ(points.size(), 3u) << "the vertices and the 5 m point, the end vertex once";
  const double stations[] = {0, 5, 10};
  for (std::size_t i = 0; i < points.size(); ++i) {
    EXPECT_NEAR(points[i].north, 8000 + stations[i], 1e-4) << i;
    EXPECT_NEAR(points[i].east, 5000, 1e-9) << i;
    EXPECT_NEAR(points[i].elev, 10 + stations[i], 1e-4) << i; // rising with the polyline
  }

  // A second conversion is one undo step: Ctrl+Z takes its three points back.
  ConvertEveryFiveMetres();
  const xgrab::Picture converted = Settled();
  Keys("ctrl+z");
  ASSERT_GT(ScreenOnce([&](const xgrab::Picture& p) { return Difference(converted, p) > 0u; }).width, 0)
      << "Ctrl+Z changed nothing on the screen";
  saved = Save(file);
  ASSERT_NE(saved, nullptr) << "Ctrl+S wrote nothing readable";
  EXPECT_EQ(Points(*saved).size(), 3u) << "Ctrl+Z did not take the second conversion's points back";

  ExitProgram(*program);
}

// The other polyline commands from their menus, each dialog confirmed with OK: Linework >
// "Convert polyline(s) to alignment..." (a name typed), "Offset polyline..." (3 ft sideways),
// Alignment > "Generate poyline(s)" > "From centerline of current alignment..." (the separation
// and layer as offered) and, with the points selected, Linework > "New polyline...". The saved
// project holds what each OK made.
TEST_F(PolylineDialogsOnX, EachPolylineDialogFromItsMenuMakesItsWorkOnOk)
{
  const fs::path file = m_work / "kerb.qj3";
  std::unique_ptr<testsupport::ChildProcess> program;
  ASSERT_NO_FATAL_FAILURE(StartOnKerb(file, program));

  Linework("Up Up Up Up"); // Select all linework
  // Above the select-all item: "Convert polyline(s) to alignment..." and "Offset polyline...".
  ThroughDialog("alt+l", "Up Up Up Up Up Up", "Haul", "Return");
  ThroughDialog("alt+l", "Up Up Up Up Up", "3", "Return");
  // Alignment: the Generate poyline(s) menu, above "View profile", "Alignments..." and
  // "Options...", and its first item.
  ThroughDialog("alt+a", "Up Up Up Up Right Down", "", "Return");
  Choose("alt+o", "Down Down");                  // Points > Select all points
  ThroughDialog("alt+l", "Up Up", "", "Return"); // New polyline...

  std::unique_ptr<CQJ3File> saved = Save(file);
  ASSERT_NE(saved, nullptr) << "Ctrl+S wrote nothing readable";
  ASSERT_EQ(saved->NumberOfAlignments(), 1) << "no alignment from the polyline";
  EXPECT_STREQ(saved->Alignment(0)->Name(), L"Haul");
  const std::uint16_t kerb = saved->NamedLayerIndex(L"Kerb");
  ASSERT_NE(kerb, 0xFFFF);
  ASSERT_EQ(saved->NumberOfPLines(kerb, 0), 4)
      << "the source, its offset copy, the centreline and the new one";
  // 3 US survey feet to the right of a north-going polyline: east.
  EXPECT_NEAR(saved->PLineNEZ(kerb, 1, 0).east, 5000 + 3 * 1200.0 / 3937.0, 1e-4);
  EXPECT_NEAR(saved->PLineNEZ(kerb, 1, 1).north, 8010, 1e-4);
  const std::uint16_t centre = saved->PLineVCount(kerb, 2);
  ASSERT_GE(centre, 2);
  EXPECT_NEAR(saved->PLineNEZ(kerb, 2, centre - 1).north, 8010, 1e-4);
  EXPECT_EQ(saved->PLineNEZ(kerb, 2, 0).elev, 0.0);
  ASSERT_EQ(saved->PLineVCount(kerb, 3), 2) << "the new polyline joins the two points";
  EXPECT_NEAR(saved->PLineNEZ(kerb, 3, 0).east, 5004, 1e-9);
  EXPECT_NEAR(saved->PLineNEZ(kerb, 3, 1).elev, 12, 1e-9);

  ExitProgram(*program);
}

// Each polyline command not confirmed above opens its own dialog, known by its caption: the other
// three Alignment > "Generate poyline(s)" items (on the alignment made from the polyline) and the
// plan's "Offset polyline..." on the selected polyline, the item above "Properties..." in the
// menu of a right click. Escape closes each dialog again.
TEST_F(PolylineDialogsOnX, EachAlignmentPolylineItemAndThePlanOffsetOpenTheirDialog)
{
  const fs::path file = m_work / "kerb.qj3";
  std::unique_ptr<testsupport::ChildProcess> program;
  ASSERT_NO_FATAL_FAILURE(StartOnKerb(file, program));
  Linework("Up Up Up Up"); // Select all linework
  // Linework > "Convert polyline(s) to alignment...": the current alignment, with its centreline.
  ThroughDialog("alt+l", "Up Up Up Up Up Up", "Haul", "Return");

  const struct {
    unsigned id;
    const char* menu; // the menu's Alt key, or null for the plan's context menu
    const char* walk;
    const char* caption;
  } commands[] = {
      {33201, "alt+a", "Up Up Up Up Right Down Down", "Generate polyline(s)"},
      {33254, "alt+a", "Up Up Up Up Right Down Down Down", "Generate polyline(s)"},
      {33255, "alt+a", "Up Up Up Up Right Down Down Down Down", "Generate polyline(s)"},
      {164, nullptr, "Up Up", "Offsets"},
  };
  for (const auto& c : commands) {
    SCOPED_TRACE(std::to_string(c.id) + " " + c.caption);
    const std::string main = ActiveCaption();
    if (c.menu) {
      ASSERT_TRUE(OpenMenu(c.menu)) << c.menu << " did not open";
    } else {
      ASSERT_TRUE(PlanMenu()) << "no context menu showed";
    }
    Keys(std::string(c.walk) + " Return");
    ASSERT_TRUE(CaptionBecomes([&](const std::string& now) { return now == c.caption; }))
        << "the dialog did not open: " << ActiveCaption();
    ASSERT_GT(Settled().width, 0);
    Keys("Escape");
    ASSERT_TRUE(CaptionBecomes([&](const std::string& now) { return now == main; }))
        << "the dialog did not close: " << ActiveCaption();
    ASSERT_GT(Settled().width, 0);
  }

  // Nothing was confirmed: the project holds only the source polyline.
  std::unique_ptr<CQJ3File> saved = Save(file);
  ASSERT_NE(saved, nullptr) << "Ctrl+S wrote nothing readable";
  EXPECT_EQ(saved->NumberOfPLines(saved->NamedLayerIndex(L"Kerb"), 0), 1);
  ExitProgram(*program);
}
