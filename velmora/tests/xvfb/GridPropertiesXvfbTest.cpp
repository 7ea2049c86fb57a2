// The grid properties dialog from the running program on a private X server (Xvfb): Grid >
// "Create new grid" > "From selection rectangle...", a rectangle dragged over the plan, the
// "New Grid" dialog given a name and confirmed with Enter; the saved project holds the grid,
// current, named as typed and covering cells. Cancelled instead, the dialog adds nothing.
#include "project/QJ3File.h"
#include "tessam/GeoPoint.h"
#include "tessam/GeoZGrid.h"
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

// A project with four points at the corners of a 100 m square, so that the view fits a site.
bool WriteSiteProject(const fs::path& file)
{
  CQJ3File project;
  project.SetName(L"site");
  const std::uint16_t layer = project.CreateNewLayer(L"Marks", 3, L"M1", L"");
  for (const geo_nee& at :
       {geo_nee{1000, 2000, 10}, geo_nee{1100, 2000, 10}, geo_nee{1000, 2100, 10}, geo_nee{1100, 2100, 10}}) {
    CGeoPoint point(at);
    project.AddPointBasic(L"", L"", point, layer, qjfile_PtGrid, 0, 0);
  }
  return project.Write(file.wstring().c_str(), nullptr) != 0;
}

class GridPropertiesOnX : public xvfbprogram::ProgramOnX {
protected:
  struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
  };
  // The plan's black background: the rows and columns that are mostly black.
  static Box PlanBox(const xgrab::Picture& p)
  {
    Box box{p.width, p.height, 0, 0};
    for (int y = 0; y < p.height; ++y) {
      int black = 0, first = -1, last = -1;
      for (int x = 0; x < p.width; ++x)
        if (p.At(x, y) == 0) {
          ++black;
          last = x;
          if (first < 0)
            first = x;
        }
      if (black > p.width / 3) {
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
        box.left = std::min(box.left, first);
        box.right = std::max(box.right, last);
      }
    }
    return box;
  }
  void Start(const fs::path& file, std::unique_ptr<testsupport::ChildProcess>& program)
  {
    ASSERT_TRUE(WriteSiteProject(file));
    program = std::make_unique<testsupport::ChildProcess>(
        std::vector<std::string>{m_folder.Program().string(), file.string()},
        m_folder.Environment(m_display));
    ASSERT_TRUE(program->Started());
    ASSERT_TRUE(WaitForWindow(program.get()));
    ASSERT_GT(Settled().width, 0);
  }
  // Grid > "Create new grid" (the menu's last item) > "From selection rectangle..." (the
  // submenu's first), then a drag
  // over the middle of the screen; the screen once the dialog is up.
  xgrab::Picture DrawGridRectangle()
  {
    EXPECT_TRUE(OpenMenu("alt+g")) << "the Grid menu did not open";
    // The submenu and the plan behind the closed menu are each taken once they have stood for a
    // while: a picture between two steps of the menu's opening or closing is not what the keys
    // and the drag go to.
    Keys("Up Right Down");
    const xgrab::Picture submenu = Steady(kStands);
    Keys("Return");
    EXPECT_GT(ScreenOnce([&](const xgrab::Picture& p) { return Difference(submenu, p) > 0u; }).width, 0)
        << "the menu did not close";
    const xgrab::Picture plan = Steady(kStands);
    const Box box = PlanBox(plan);
    EXPECT_GT(box.right - box.left, 100) << "no plan on the screen";
    const auto origin = m_xvfb->ScreenWindowOrigin();
    auto at = [&](double fx, double fy) {
      return std::to_string(origin.x + box.left + static_cast<int>(fx * (box.right - box.left))) + " " +
             std::to_string(origin.y + box.top + static_cast<int>(fy * (box.bottom - box.top)));
    };
    XDo("mousemove " + at(0.4, 0.4) + " mousedown 1 mousemove " + at(0.5, 0.5) + " mousemove " +
        at(0.6, 0.6) + " mouseup 1");
    return ScreenOnce([&](const xgrab::Picture& p) { return Difference(plan, p) > 5000u; });
  }
  static constexpr std::chrono::milliseconds kStands{300};
  std::unique_ptr<CQJ3File> Save(const fs::path& file)
  {
    return xvfbprogram::SavedProject(
        file, [&] { Keys("ctrl+s"); }, kLook);
  }
  void ExitProgram(testsupport::ChildProcess& program)
  {
    ASSERT_TRUE(OpenMenu("alt+f")) << "the File menu did not open";
    Keys("x");
    EXPECT_EQ(program.Wait(60s), 0);
  }
};

} // namespace

TEST_F(GridPropertiesOnX, ARectangleDrawnAndConfirmedIsTheNewCurrentGrid)
{
  const fs::path file = m_work / "site.qj3";
  std::unique_ptr<testsupport::ChildProcess> program;
  ASSERT_NO_FATAL_FAILURE(Start(file, program));

  // Cancelled: nothing is added (the save below shows one grid only).
  const xgrab::Picture first = DrawGridRectangle();
  ASSERT_GT(first.width, 0) << "the grid properties dialog did not open";
  Keys("Escape");
  ASSERT_GT(ScreenOnce([&](const xgrab::Picture& p) { return Difference(first, p) > 5000u; }).width, 0)
      << "Escape did not close the dialog";

  const xgrab::Picture dialog = DrawGridRectangle();
  ASSERT_GT(dialog.width, 0) << "the grid properties dialog did not open";
  // The focus starts on the name; Enter is the dialog's OK.
  XDo("type --delay 5 'Pad'");
  const xgrab::Picture named = Settled();
  Keys("Return");
  ASSERT_GT(ScreenOnce([&](const xgrab::Picture& p) { return Difference(named, p) > 5000u; }).width, 0)
      << "the dialog did not close";

  std::unique_ptr<CQJ3File> saved = Save(file);
  ASSERT_NE(saved, nullptr) << "Ctrl+S wrote nothing readable";
  ASSERT_EQ(saved->NumberOfGrids(), 1);
  CGeoZGrid* grid = saved->CurrentGrid();
  ASSERT_NE(grid, nullptr) << "the new grid is current";
  EXPECT_EQ(grid->Name(), CString(L"Pad"));
  EXPECT_GT(grid->DimensionX(), 0);
  EXPECT_GT(grid->DimensionY(), 0);
  EXPECT_GT(grid->Interval(), 0.0);
  ExitProgram(*program);
}
