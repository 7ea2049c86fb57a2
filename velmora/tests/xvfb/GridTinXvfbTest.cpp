// The grid-from-TIN and comparison commands from the running program on a private X server
// (Xvfb), driven with the keyboard: each opens its dialog from its menu, known by the active
// window's caption. Grid > Load current grid > "Load from TIN surface..." confirmed fills the
// saved project's current grid at the TIN's heights; TIN > Compare current TIN surface > "With
// other surface in this project..." confirmed on the plane below opens the cut/fill plot; in a
// mine project Linework > "Options..." opens the pivot line's options and Linework > Import pivot
// line reads an RD3 file as the pivot line.
#include "project/MS3File.h"
#include "project/QJ3File.h"
#include "tessam/GeoCutFillTIN.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoTIN.h"
#include "tessam/GeoZGrid.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/tests/road/RoadTestSupport.h"
#include "velmora/tests/xvfb/ProgramOnX.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Two triangles over 10 m by 10 m from (N 8000, E 5000): level at 80 but for the far corner at 120.
CGeoTIN* GroundTin()
{
  auto* tin = new CGeoTIN;
  const geo_nee corners[] = {{8000, 5000, 80}, {8010, 5000, 80}, {8000, 5010, 80},
                             {8010, 5000, 80}, {8010, 5010, 120}, {8000, 5010, 80}};
  geotin_Error error = geotin_NoError;
  EXPECT_TRUE(tin->CreateTriangles(2, corners, nullptr, nullptr, &error, 0.0));
  tin->SetName(CString(L"Ground"));
  return tin;
}

// A grid of 1 m cells, 20 east by 10 north, from the TIN's corner: its western half lies on it.
CGeoZGrid* PadGrid(const wchar_t* name)
{
  auto* grid = new CGeoZGrid;
  EXPECT_TRUE(grid->SetGrid(5000.0, 8000.0, 0.0, 1.0, 20, 10));
  grid->SetName(CString(name));
  return grid;
}

// A level plane at 70 bounded by the TIN's square.
CGeoPlane* FloorPlane()
{
  auto* plane = new CGeoPlane;
  plane->SetFlatPlane(geo_nee{8000, 5000, 70});
  CGeoPolyLine boundary;
  boundary.Add(CGeoPoint(8000, 5000, 70));
  boundary.Add(CGeoPoint(8010, 5000, 70));
  boundary.Add(CGeoPoint(8010, 5010, 70));
  boundary.Add(CGeoPoint(8000, 5010, 70));
  plane->SetPerimeter(boundary);
  plane->SetName(CString(L"Floor"));
  return plane;
}

template <class File> bool WriteSite(File& project, const fs::path& file, int grids)
{
  project.AddTin(GroundTin(), 0xFFFF, 0x100, 0, 0);
  project.SetCurrentTinIndex(0);
  project.AddPlane(FloorPlane(), 0xFFFF, 0x100, 0, 0);
  project.SetCurrentPlaneIndex(0);
  for (int i = 0; i < grids; ++i)
    project.AddGrid(PadGrid(i == 0 ? L"Pad" : L"Survey"), 0xFFFF, 0x100, 0, 0);
  project.SetCurrentGridIndex(0);
  return project.Write(file.wstring().c_str(), nullptr) != 0;
}

class GridTinOnX : public xvfbprogram::ProgramOnX {
protected:
  std::unique_ptr<testsupport::ChildProcess> Start(const fs::path& project)
  {
    auto program = std::make_unique<testsupport::ChildProcess>(
        std::vector<std::string>{m_folder.Program().string(), project.string()}, m_folder.Environment(m_display));
    if (!program->Started() || !WaitForWindow(program.get()))
      return nullptr;
    EXPECT_GT(Settled().width, 0);
    // The main caption once it names the project (a slowed program publishes its bare caption
    // first).
    const std::string name = project.filename().string();
    EXPECT_TRUE(CaptionBecomes([&](const std::string& c) { return c.find(name) != std::string::npos; }))
        << "the caption does not name the project: " << ActiveCaption();
    m_main = ActiveCaption();
    return program;
  }
  void Shot(const std::string& name)
  {
    xvfbprogram::WritePpm(xgrab::GrabNamedWindow(m_display, "Velmora"), m_work / name);
  }
  // Opens the menu, walks it and chooses the item: the active window must come to be captioned
  // `caption`. It is left open.
  void Opens(const std::string& menuKey, const std::string& walk, const std::string& caption)
  {
    ASSERT_TRUE(OpenMenu(menuKey)) << menuKey << " did not open";
    Keys(walk);
    Settled();
    Keys("Return");
    const bool up = CaptionBecomes([&](const std::string& c) { return c == caption; });
    if (!up)
      Shot("no-" + caption + ".ppm");
    ASSERT_TRUE(up) << menuKey << " " << walk << ": the active window is \"" << ActiveCaption() << "\", not \""
                    << caption << "\"";
  }
  // A key to the dialog up, and the main window active again.
  void Closes(const std::string& key)
  {
    Keys(key);
    ASSERT_TRUE(CaptionBecomes([&](const std::string& c) { return c == m_main; }))
        << "the dialog is still up: \"" << ActiveCaption() << "\"";
  }

  // The comparisons' hand-over file under the program's TMPDIR, or an empty path.
  fs::path HandOverFile() const
  {
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(m_work / "tmp", ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored))
      if (it->path().filename() == "~cf1.cf3")
        return it->path();
    return {};
  }

  std::string m_main;
};

} // namespace

TEST_F(GridTinOnX, ProjectMenusOpenTheDialogsAndLoadFromTinFillsTheSavedGrid)
{
  const fs::path site = m_work / "site.qj3";
  {
    CQJ3File project;
    ASSERT_TRUE(WriteSite(project, site, 1));
  }
  auto program = Start(site);
  ASSERT_NE(program, nullptr);
  ASSERT_FALSE(m_main.empty());

  // The command id, its menu walk and the caption of the window it opens.
  const struct {
    unsigned id;
    const char* menu;
    const char* walk;
    const char* caption;
  } commands[] = {
      {33062, "alt+g", "Down Down Right Down", "Load grid from TIN surface"},
      {32916, "alt+t", "Down Down Down Down Down Down Down Down Right Down", "Surfaces"},
      {32932, "alt+n", "Down Down Down Down Down Down Down Down Right Down", "Surfaces"},
  };
  for (const auto& c : commands) {
    SCOPED_TRACE(c.id);
    ASSERT_NO_FATAL_FAILURE(Opens(c.menu, c.walk, c.caption));
    ASSERT_NO_FATAL_FAILURE(Closes("Escape"));
  }

  // Load from TIN surface confirmed as proposed: the grid takes the TIN's heights where it lies.
  ASSERT_NO_FATAL_FAILURE(Opens("alt+g", "Down Down Right Down", "Load grid from TIN surface"));
  ASSERT_NO_FATAL_FAILURE(Closes("Return"));
  std::unique_ptr<CQJ3File> saved = Save(site);
  ASSERT_NE(saved, nullptr) << "the project was not saved";
  CGeoZGrid* grid = saved->CurrentGrid();
  ASSERT_NE(grid, nullptr);
  EXPECT_NEAR(grid->GridElevation(0, 0), 80.0, 1e-3);
  EXPECT_NEAR(grid->GridElevation(2, 6), 80.0, 1e-3);
  EXPECT_EQ(grid->GridElevation(15, 5), 2e-308); // east of the TIN
  EXPECT_GT(grid->DataCount(), 40u);
  EXPECT_LE(grid->DataCount(), 100u);
  EXPECT_DOUBLE_EQ(grid->ColorOffset(), 100.0);

  // The TIN compared with the plane below it: the cut/fill model is handed over in the program's
  // temporary folder (a folder of its own inside TMPDIR).
  EXPECT_TRUE(HandOverFile().empty());
  ASSERT_NO_FATAL_FAILURE(
      Opens("alt+t", "Down Down Down Down Down Down Down Down Right Down", "Surfaces"));
  Keys("Return");
  // The model opens in a new cut/fill plot, which becomes the active window.
  EXPECT_TRUE(CaptionBecomes([](const std::string& c) { return c.find("CutFill1") != std::string::npos; }))
      << "no cut/fill plot came up: \"" << ActiveCaption() << "\"";
  fs::path handOver;
  ASSERT_TRUE(testsupport::WaitFor([&] { return !(handOver = HandOverFile()).empty(); }, 60s, kLook))
      << "no cut/fill model was written";
  CGeoCutFillTIN model;
  geotin_Error error = geotin_NoError;
  EXPECT_TRUE(testsupport::WaitFor([&] { return model.Read(handOver.wstring().c_str(), &error) != 0; }, 60s, kLook));
  EXPECT_GT(model.NumberOfTriangles(), 0u);

  ExitProgram(*program);
}

TEST_F(GridTinOnX, MineMenusOpenTheirDialogsAndLineworkImportsAPivotLine)
{
  const fs::path pit = m_work / "pit.ms3";
  {
    CMS3File project;
    ASSERT_TRUE(WriteSite(project, pit, 2));
  }
  std::uint16_t before = 0;
  {
    CMS3File written;
    ASSERT_TRUE(written.Read(pit.wstring().c_str(), nullptr));
    before = written.NumberOfAlignments();
  }
  auto program = Start(pit);
  ASSERT_NE(program, nullptr);
  ASSERT_FALSE(m_main.empty());
  const struct {
    unsigned id;
    const char* walk;
    const char* caption;
  } commands[] = {
      {33062, "Down Down Right Down", "Load grid from TIN surface"},
      {33065, "Down Down Down Right Down", "Grids"},
  };
  for (const auto& c : commands) {
    SCOPED_TRACE(c.id);
    ASSERT_NO_FATAL_FAILURE(Opens("alt+g", c.walk, c.caption));
    ASSERT_NO_FATAL_FAILURE(Closes("Escape"));
  }
  // 32878, Linework's last item (the separator is passed over): the alignment options, which in a
  // mine project are the pivot line's.
  ASSERT_NO_FATAL_FAILURE(Opens("alt+l", "Down Down Down Down Down Down", "Pivot options"));
  ASSERT_NO_FATAL_FAILURE(Closes("Escape"));

  // Linework > Import pivot line > "From 3D alignment file (*.RD3)...": the alignment of the file
  // is in the saved mine project.
  const fs::path rd3 = m_work / "haul.rd3";
  {
    CGeoRoad road;
    roadtest::RoadBuilder(road, 8000, 5005, 0.0).Line(50.0);
    road.SetName(CString(L"Haul"));
    georoad_Error error{};
    ASSERT_TRUE(road.Write(rd3.wstring().c_str(), &error));
  }
  ASSERT_NO_FATAL_FAILURE(ChooseAndName("alt+l", "Down Down Down Down Right Down", rd3));
  ASSERT_TRUE(CaptionBecomes([&](const std::string& c) { return c == m_main; }));
  ASSERT_TRUE(SaveWithCtrlS(pit)) << "the mine project was not saved";
  CMS3File saved;
  ASSERT_TRUE(saved.Read(pit.wstring().c_str(), nullptr));
  ASSERT_EQ(saved.NumberOfAlignments(), before + 1u);
  const std::uint16_t haul = saved.FindAlignment(L"Haul");
  ASSERT_LT(haul, saved.NumberOfAlignments());
  EXPECT_GT(saved.Alignment(haul)->NumberHorizontalElements(), 0);
  ExitProgram(*program);
}
