// The grid surfaces dialog from the running program on a private X server (Xvfb), driven with the
// keyboard: Grid > "Grid surfaces..." on a project of three grids, two of them on the same cells;
// the current grid renamed in place, the pair of its group handed to the comparison page and
// calculated, OK; the saved and reopened project holds the new name, the other names and the
// current grid; a second rename is taken back by Ctrl+Z. On a grid file, Tools > "Compare Surfaes..."
// opens the same dialog for comparing.
#include "project/QJ3File.h"
#include "tessam/GeoZGrid.h"
#include "velmora/tests/xvfb/CaptionPixels.h"
#include "velmora/tests/xvfb/ProgramOnX.h"
#include "velmora/tests/xvfb/SavedProject.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// North (the current grid, created first) and South lie on the same cells, South a metre higher;
// Shifted lies 500 m east.
bool WriteGridProject(const fs::path& file)
{
  CQJ3File project;
  project.SetName(L"grids");
  struct Grid {
    const wchar_t* name;
    double x;
    float z;
    std::uint64_t created;
  };
  const Grid grids[] = {{L"North", 1000.0, 10.0f, 1'700'000'000'000ull},
                        {L"Shifted", 1500.0, 10.0f, 1'700'100'000'000ull},
                        {L"South", 1000.0, 11.0f, 1'700'200'000'000ull}};
  std::uint16_t id = 21;
  for (const Grid& g : grids) {
    auto* grid = new CGeoZGrid;
    grid->SetGrid(g.x, 2000.0, 0.0, 2.0, 4, 3);
    grid->SetName(g.name);
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 3; ++r)
        grid->SetValue(c, r, &g.z, nullptr, nullptr, nullptr, nullptr);
    grid->RestoreTimes(g.created, 0);
    project.AddGrid(grid, 0xFFFF, 0x200, g.created, id++);
  }
  project.SetCurrentGridIndex(0);
  return project.Write(file.wstring().c_str(), nullptr) != 0;
}

class GridSurfacesOnX : public xvfbprogram::ProgramOnX {
protected:
  // Presses the keys and waits until the screen changed by more than `pixels`.
  bool KeysChange(const std::string& keys, std::size_t pixels)
  {
    const xgrab::Picture before = Settled();
    Keys(keys);
    return ScreenOnce([&](const xgrab::Picture& p) { return Difference(before, p) > pixels; }).width > 0;
  }
  // The screen as it is, beside the test's files, for a failure to be looked at.
  void Shot(const std::string& name) { xvfbprogram::WritePpm(Settled(), m_work / name); }
};

} // namespace

TEST_F(GridSurfacesOnX, RenamedAndComparedGridsAreInTheSavedProject)
{
  const fs::path file = m_work / "grids.qj3";
  ASSERT_TRUE(WriteGridProject(file));
  testsupport::ChildProcess program(std::vector<std::string>{m_folder.Program().string(), file.string()},
                                    m_folder.Environment(m_display));
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(WaitForWindow(&program));
  ASSERT_GT(Settled().width, 0);

  // Grid > "Grid surfaces...", its first item.
  ASSERT_TRUE(OpenMenu("alt+g")) << "the Grid menu did not open";
  Keys("Down");
  ASSERT_TRUE(KeysChange("Return", 5000u)) << "the grid surfaces dialog did not open";
  Shot("grids-dialog.ppm");
  // The groups list has the focus; the grids list follows it, on the current grid's row (North,
  // the older, below South). F2 edits its name.
  Keys("Tab");
  ASSERT_TRUE(KeysChange("F2", 20u)) << "the name cell did not go into editing";
  XDo("type --delay 5 'North pad'");
  Shot("typed.ppm");
  ASSERT_TRUE(KeysChange("Return", 20u)) << "the name was not taken";
  // Both grids of the group selected; "Compare >>" (past the tab control, Delete; Copy and Set
  // current are disabled with two grids) hands the pair to the comparison page.
  Shot("renamed.ppm");
  // Ctrl+Up moves the focus to South, Ctrl+Space adds it to the selection.
  Keys("ctrl+Up");
  ASSERT_TRUE(KeysChange("ctrl+space", 20u)) << "the second grid was not selected";
  Shot("two-selected.ppm");
  Keys("Tab Tab Tab");
  Shot("on-compare.ppm");
  ASSERT_TRUE(KeysChange("space", 500u)) << "the comparison page did not come to the front";
  Shot("compare-page.ppm");
  // OK, Cancel, then the comparison page's list and its Calculate button.
  Keys("Tab Tab Tab Tab");
  ASSERT_TRUE(KeysChange("space", 20u)) << "Calculate showed no values";
  Shot("calculated.ppm");
  // Back to OK: Shift+Tab past Cancel and the page's list.
  Keys("shift+Tab shift+Tab shift+Tab");
  ASSERT_TRUE(KeysChange("space", 5000u)) << "the dialog did not close with OK";

  std::unique_ptr<CQJ3File> saved = xvfbprogram::SavedProject(file, [&] { Keys("ctrl+s"); }, kLook);
  ASSERT_NE(saved, nullptr) << "Ctrl+S wrote nothing readable";
  ASSERT_EQ(saved->NumberOfGrids(), 3u);
  EXPECT_EQ(saved->Grid(0)->Name(), CString(L"North pad"));
  EXPECT_EQ(saved->Grid(1)->Name(), CString(L"Shifted"));
  EXPECT_EQ(saved->Grid(2)->Name(), CString(L"South"));
  EXPECT_EQ(saved->CurrentGridIndex(), 0);

  // A save ends the undo history: a second rename in the dialog, then Ctrl+Z takes that whole
  // edit back to the saved names and current grid.
  const xgrab::Picture plan = Settled();
  ASSERT_TRUE(OpenMenu("alt+g")) << "the Grid menu did not open";
  Keys("Down");
  Keys("Return");
  ASSERT_TRUE(CaptionBecomes([](const std::string& c) { return c == "Grid Surfaces"; }))
      << "the grid surfaces dialog did not open again: " << ActiveCaption();
  const xgrab::Picture again = Settled();
  const xvfbprogram::Box caption = xvfbprogram::NewCaption({&plan}, again);
  ASSERT_FALSE(caption.Empty()) << "no caption of the dialog on the screen";
  Keys("Tab");
  ASSERT_TRUE(KeysChange("F2", 20u)) << "the name cell did not go into editing again";
  XDo("type --delay 5 'North again'");
  ASSERT_TRUE(KeysChange("Return", 20u)) << "the second name was not taken";
  // The dialog's OK, where the platform lays it out from the caption's top-left corner.
  const auto origin = m_xvfb->ScreenWindowOrigin();
  XDo("mousemove " + std::to_string(origin.x + caption.left + 638) + " " + std::to_string(origin.y + caption.top + 450) +
      " click 1");
  ASSERT_TRUE(CaptionBecomes([](const std::string& c) { return c != "Grid Surfaces"; }))
      << "the dialog did not close with OK";
  Keys("ctrl+z");
  std::unique_ptr<CQJ3File> undone = xvfbprogram::SavedProject(file, [&] { Keys("ctrl+s"); }, kLook);
  ASSERT_NE(undone, nullptr) << "Ctrl+S after Ctrl+Z wrote nothing readable";
  ASSERT_EQ(undone->NumberOfGrids(), 3u);
  EXPECT_EQ(undone->Grid(0)->Name(), CString(L"North pad"));
  EXPECT_EQ(undone->Grid(1)->Name(), CString(L"Shifted"));
  EXPECT_EQ(undone->Grid(2)->Name(), CString(L"South"));
  EXPECT_EQ(undone->CurrentGridIndex(), 0);

  ASSERT_TRUE(OpenMenu("alt+f")) << "the File menu did not open";
  Keys("x");
  EXPECT_EQ(program.Wait(60s), 0);
}

// A grid file opens with the grid surface's menus, whose Tools menu holds only "Compare Surfaes...":
// it opens the grid surfaces dialog (known by its caption) over the file's grid, and Escape closes it.
TEST_F(GridSurfacesOnX, CompareSurfacesFromTheToolsMenuOfAGridFileOpensTheGridSurfacesDialog)
{
  const fs::path file = m_work / "ground.gd3";
  CGeoZGrid grid;
  grid.SetGrid(1000.0, 2000.0, 0.0, 2.0, 4, 3);
  grid.SetName(L"Ground");
  const float z = 10.0f;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 3; ++r)
      grid.SetValue(c, r, &z, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(grid.Write(file.wstring().c_str()));
  testsupport::ChildProcess program(std::vector<std::string>{m_folder.Program().string(), file.string()},
                                    m_folder.Environment(m_display));
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(WaitForWindow(&program));
  ASSERT_GT(Settled().width, 0);
  // The main caption once it names the file (a slowed program publishes its bare caption first).
  ASSERT_TRUE(CaptionBecomes([](const std::string& c) { return c.find("ground.gd3") != std::string::npos; }))
      << "the caption does not name the grid file: " << ActiveCaption();
  const std::string main = ActiveCaption();

  ASSERT_TRUE(OpenMenu("alt+s")) << "the Tools menu did not open";
  Keys("Down Return");
  ASSERT_TRUE(CaptionBecomes([](const std::string& c) { return c == "Grid Surfaces"; }))
      << "the comparison dialog did not open: " << ActiveCaption();
  ASSERT_GT(Settled().width, 0);
  Keys("Escape");
  ASSERT_TRUE(CaptionBecomes([&](const std::string& c) { return c == main; }))
      << "the dialog did not close: " << ActiveCaption();

  ASSERT_TRUE(OpenMenu("alt+f")) << "the File menu did not open";
  Keys("x");
  EXPECT_EQ(program.Wait(60s), 0);
}
