// The grid update query from the running program on a private X server (Xvfb), driven with the
// keyboard: the test program's own database server (started by the grading report's X test in
// this program, a private socket folder) holds a site with one dozer whose blade passed north
// over the project's current grid, and the program's registry lists that server as a recent site
// server. Tarvello3D > "Tarvello3D database query..." opens the query chooser, the grid update is
// taken and worked through its pages (connection, machine, activities, materials, period, state
// filter, elevation filter, Execute) to its results page; when the wizard has closed, the plan
// view draws the cells the blade passed over in the colours of their new elevations, and the
// project saved from the program holds them. Every window is known by its caption, what a page
// shows by its lines drawn as the program draws them; every wait is a condition with a limit.
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "project/QJ3File.h"
#include "tessam/GeoZGrid.h"
#include "testsupport/PostgresCluster.h"
#include "testsupport/WaitFor.h"
#include "testsupport/sitedb/PositionHistory.h"
#include "testsupport/sitedb/SiteDatabase.h"
#include "velmora/tests/xvfb/DialogTextPixels.h"
#include "velmora/tests/xvfb/PlanPixels.h"
#include "velmora/tests/xvfb/ProgramOnX.h"
#include "velmora/tests/xvfb/QueryProgramOnX.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kQuery = "Grid surface model generation";
constexpr const char* kDatabase = "velmora_gridupdate_site";
constexpr int kSite = 3, kMachineId = 12, kClient = 7;
constexpr int kRtkFixedGnss = 0x80001;

// The grid: 20 x 20 cells of 1 m from (E 1000, N 2000), every cell at 103 m, written an hour
// before the blade passed (the query takes only newer positions at first), drawn as elevation
// colours. A frame TIN 40 m wide around it in its own colour gives the plan's scale.
constexpr double kWest = 1000.0, kSouth = 2000.0;
constexpr int kCells = 20;
constexpr float kStoredElevation = 103.0f;
constexpr double kFrameWest = 990.0, kFrameSouth = 1990.0, kFrameSide = 40.0;
constexpr COLORREF kMapBackground = RGB(40, 80, 120);
constexpr COLORREF kFrameColour = RGB(255, 128, 0);

// The path, a step a second: the receiver on the blade's left end at easting 1008.4 heading north
// from northing 2001.5, the blade (3.2 m to the east, 0.5 m below the receiver) over columns 8 to
// 11, rising 0.2 m a step from 100.2 m.
constexpr int kSteps = 10;
constexpr double kReceiverEast = 1008.4, kReceiverNorth0 = 2001.5;
constexpr int kFirstColumn = 8, kLastColumn = 11;
double BladeElevation(int step)
{
  return 100.2 + 0.2 * step;
}

// The elevation the run leaves in row `row` (1 to kSteps) under the blade: the blade stands in
// row r + 1 at step r, so a row is sampled at the step that stands in it and the one that passes
// it and written with their mean (row 1, not sampled at the first, reference, position, with the
// second alone). Row kSteps + 1, under the blade at the end, is not written.
double WrittenElevation(int row)
{
  return row == 1 ? BladeElevation(1) : (BladeElevation(row - 1) + BladeElevation(row)) / 2;
}

class GridUpdateOnX : public xvfbquery::QueryProgramOnX {
protected:
  GridUpdateOnX() : QueryProgramOnX(kDatabase) {}
  void TearDown() override
  {
    m_registry.reset();
    QueryProgramOnX::TearDown();
  }

  // Site 3 with the dozer, its machine object and the path, logged two hours ago (inside the
  // period the wizard proposes, the last day).
  void MakeSite(std::time_t start)
  {
    ASSERT_TRUE(MakeDatabase());
    ASSERT_TRUE(testsupport::sitedb::DefinePositionHistory(*m_db));
    ASSERT_TRUE(m_db->AddVersion(28, "v28"));
    ASSERT_TRUE(m_db->AddSite(kSite, "Quarry"));
    ASSERT_TRUE(m_db->AddMachine(kSite, kMachineId, "Dozer 7", "Dozer"));
    ASSERT_TRUE(m_db->AddMachineObject(kSite, kMachineId, kClient, "2020-01-01 00:00:00", xvfbquery::DozerObject(L"Dozer 7")));
    for (int i = 0; i <= kSteps; ++i) {
      testsupport::sitedb::PositionRow r;
      r.machineId = kMachineId;
      r.clientId = kClient;
      r.time = xvfbquery::DatabaseTime(start + i);
      r.x = kReceiverEast;
      r.y = kReceiverNorth0 + i;
      r.z = BladeElevation(i) + 0.5;
      r.logFlags = kRtkFixedGnss;
      ASSERT_TRUE(AddPosition(*m_db, r));
    }
  }

  // The run's registry: the map's background colour, and the cluster's socket folder as the
  // program's first recent site server.
  void WriteRegistry()
  {
    m_registry = std::make_unique<xvfbprogram::PrivateRegistry>(m_work / "registry.dat");
    platform::RegistryReloadForTest();
    ASSERT_TRUE(
        m_registry->Write(xvfbprogram::kProgramSettingsKey, L"UsingUpdatedRegistryFormat", REG_DWORD, 1));
    ASSERT_TRUE(m_registry->Write(xvfbprogram::kProgramSettingsKey, L"Map background color", REG_DWORD,
                                  kMapBackground));
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, xvfbprogram::kProgramSettingsKey, 0, nullptr, 0, KEY_WRITE,
                                nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::wstring server = fs::path(testsupport::PostgresEnvironment::Cluster().Folder()).wstring();
    const LSTATUS status = ::RegSetValueExW(key, L"TarvelloServerName01", 0, REG_SZ,
                                            reinterpret_cast<const BYTE*>(server.c_str()),
                                            static_cast<DWORD>((server.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(key);
    ASSERT_EQ(status, ERROR_SUCCESS);
  }

  // The project: the frame TIN and the grid as its current grid, every cell at the stored
  // elevation and time, coloured by elevation from 100 m in 0.1 m bands (all cells one colour).
  void WriteProject(const fs::path& file, std::time_t start)
  {
    CQJ3File project;
    ASSERT_TRUE(xvfbprogram::AddFrameTin(project, kFrameWest, kFrameSouth, kFrameSide, kFrameColour));
    auto* grid = new CGeoZGrid;
    grid->SetType(geogrid_MultiColorElevations);
    ASSERT_TRUE(grid->SetGrid(kWest, kSouth, 0.0, 1.0, kCells, kCells));
    const std::uint64_t startMs = static_cast<std::uint64_t>(start) * 1000;
    grid->RestoreTimes(startMs - 24 * 3600000ull, 0);
    const std::uint64_t stored = startMs - 3600000;
    const std::uint32_t passes = 1;
    for (int column = 0; column < kCells; ++column)
      for (int row = 0; row < kCells; ++row)
        ASSERT_TRUE(grid->SetValue(column, row, &kStoredElevation, nullptr, &passes, &stored, nullptr));
    grid->SetBaseValue(100.0);
    grid->SetColorInterval(0.1);
    grid->SetName(L"Pad");
    project.AddGrid(grid, 0xFFFF, 0x100, 0, 0);
    project.SetCurrentGridIndex(0);
    ASSERT_TRUE(project.Write(file.wstring().c_str(), nullptr)) << "the project was not written";
  }

  bool Becomes(const std::string& caption)
  {
    if (CaptionBecomes([&](const std::string& c) { return c == caption; }))
      return true;
    xvfbprogram::WritePpm(xgrab::GrabNamedWindow(m_display, "Velmora"), m_work / ("not-" + caption + ".ppm"));
    return false;
  }
  static std::string Page(const std::string& title) { return std::string(kQuery) + " - " + title; }

  // The plan once it shows the frame and `ready` holds of it.
  xvfbprogram::DrawnPlan Plan(const fs::path& file,
                              const std::function<bool(const xvfbprogram::DrawnPlan&)>& ready)
  {
    const std::uint32_t background = xvfbprogram::ScreenColour(kMapBackground);
    const std::uint32_t frame = xvfbprogram::ScreenColour(kFrameColour);
    const xgrab::Picture shot = ScreenOnce([&](const xgrab::Picture& p) {
      const xvfbprogram::DrawnPlan plan = xvfbprogram::FitPlan(p, background, frame, kFrameSide, file);
      return plan.scale > 4.0 && ready(plan);
    });
    if (shot.width == 0) {
      xvfbprogram::WritePpm(xgrab::GrabNamedWindow(m_display, "Velmora"), m_work / "no-plan.ppm");
      return {};
    }
    return xvfbprogram::FitPlan(shot, background, frame, kFrameSide, file);
  }
  // The colour drawn at the centre of cell (column, row).
  static std::uint32_t CellColour(const xvfbprogram::DrawnPlan& plan, int column, int row)
  {
    const auto [x, y] = plan.Pixel(kWest + column + 0.5, kSouth + row + 0.5);
    return plan.shot.At(x, y);
  }
  // Cells well away from the blade's path.
  static std::vector<std::pair<int, int>> OffPath()
  {
    std::vector<std::pair<int, int>> cells;
    for (int row = 2; row < kCells - 2; row += 3)
      for (int column : {2, 5, 15, 18})
        cells.emplace_back(column, row);
    return cells;
  }

  std::unique_ptr<xvfbprogram::PrivateRegistry> m_registry;
};

} // namespace

TEST_F(GridUpdateOnX, TheCellsUnderTheMachinesPathTakeTheirNewColoursWhenTheWizardCloses)
{
  const std::time_t start = std::time(nullptr) - 2 * 3600;
  ASSERT_NO_FATAL_FAILURE(MakeSite(start));
  ASSERT_NO_FATAL_FAILURE(WriteRegistry());
  const fs::path file = m_work / "pad.qj3";
  ASSERT_NO_FATAL_FAILURE(WriteProject(file, start));
  testsupport::ChildProcess program({m_folder.Program().string(), file.string()},
                                    m_folder.Environment(m_display));
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(WaitForWindow(&program));
  ASSERT_TRUE(CaptionBecomes([](const std::string& c) { return c.find("pad.qj3") != std::string::npos; }))
      << ActiveCaption();
  const std::string main = ActiveCaption();

  // Before the query every cell, at 103 m far above the colours' base, has one colour.
  const xvfbprogram::DrawnPlan before = Plan(file, [](const xvfbprogram::DrawnPlan& plan) {
    return CellColour(plan, 9, 5) != xvfbprogram::ScreenColour(kMapBackground);
  });
  ASSERT_GT(before.scale, 0.0) << "the plan with the frame and the grid was not drawn";
  const std::uint32_t stored = CellColour(before, kFirstColumn + 1, 5);
  for (int row = 1; row <= kSteps; ++row)
    for (int column = kFirstColumn; column <= kLastColumn; ++column)
      ASSERT_EQ(CellColour(before, column, row), stored) << column << "," << row;
  for (const auto& [column, row] : OffPath())
    ASSERT_EQ(CellColour(before, column, row), stored) << column << "," << row;

  // Tarvello3D's last command but the as-built pop-up: the chooser, whose last query (the plug-in
  // folder's files in name order) is the grid update.
  ASSERT_TRUE(OpenMenu("alt+d")) << "the Tarvello3D menu did not open";
  Keys("Up Up");
  Settled();
  Keys("Return");
  ASSERT_TRUE(Becomes("Site database query")) << "\"" << ActiveCaption() << "\"";
  Keys("alt+q End");
  Settled();
  Keys("Return");
  ASSERT_TRUE(Becomes(Page("Site database"))) << "\"" << ActiveCaption() << "\"";
  Keys("alt+s Down");
  Keys("alt+c");
  Keys("alt+d v");
  Keys("alt+i q");
  Keys("alt+n");
  ASSERT_TRUE(Becomes(Page("Machines and operators"))) << "\"" << ActiveCaption() << "\"";
  Keys("Tab Down alt+a");
  Keys("alt+n");
  for (const char* title : {"Activities and delays", "Materials", "Period", "Machine state filter"}) {
    ASSERT_TRUE(Becomes(Page(title))) << title << ": \"" << ActiveCaption() << "\"";
    Keys("alt+n");
  }
  ASSERT_TRUE(Becomes(Page("Elevation Filter"))) << "\"" << ActiveCaption() << "\"";
  // The rule of a new query: every elevation, from positions newer than the cell.
  Keys("alt+x");
  ASSERT_TRUE(Becomes(Page("Results Summary"))) << "\"" << ActiveCaption() << "\"";
  const int written = (kLastColumn - kFirstColumn + 1) * kSteps;
  const std::vector<std::wstring> lines = {
      L"Grid update completed successfully.", L"Total Positions:  " + std::to_wstring(kSteps + 1),
      L"Valid Positions:  " + std::to_wstring(kSteps + 1), L"Updated cells:  " + std::to_wstring(written),
      L"Dropped Positions:  0"};
  for (const std::wstring& line : lines) {
    const xvfbprogram::TextInk ink =
        xvfbprogram::DialogTextInk(line, GetSysColor(COLOR_3DFACE), RGB(0, 0, 0));
    const bool shown = testsupport::WaitFor(
        [&] { return xvfbprogram::ShowsInk(xgrab::GrabNamedWindow(m_display, "Velmora"), ink); }, 60s, kLook);
    if (!shown)
      xvfbprogram::WritePpm(xgrab::GrabNamedWindow(m_display, "Velmora"), m_work / "results.ppm");
    EXPECT_TRUE(shown) << "the results page does not show \"" << CStringA(line.c_str()).GetString() << "\"";
  }
  Keys("Return");
  ASSERT_TRUE(Becomes(main)) << "\"" << ActiveCaption() << "\"";

  // The wizard closed: the colours now run from the lowest cell (the path's first row) to the
  // highest (the cells the blade did not reach). Every cell under the path has left the stored
  // colour and shows another than the cells off the path, which share one.
  const xvfbprogram::DrawnPlan after = Plan(file, [&](const xvfbprogram::DrawnPlan& plan) {
    return CellColour(plan, kFirstColumn + 1, 5) != stored;
  });
  ASSERT_GT(after.scale, 0.0) << "the plan did not take the grid's new colours";
  const std::uint32_t offPath = CellColour(after, OffPath().front().first, OffPath().front().second);
  // The cells off the path kept their 103 m, yet their colour changed: the colours were spread
  // anew over the grid's elevations, and the highest now lies at the top of the ramp's lower
  // half (green).
  EXPECT_NE(offPath, stored);
  EXPECT_GT(offPath >> 8 & 0xFF, 200u) << std::hex << offPath;
  EXPECT_LT(offPath >> 16 & 0xFF, 50u) << std::hex << offPath;
  for (const auto& [column, row] : OffPath())
    EXPECT_EQ(CellColour(after, column, row), offPath) << column << "," << row;
  bool failed = false;
  for (int row = 1; row <= kSteps; ++row)
    for (int column = kFirstColumn; column <= kLastColumn; ++column) {
      const std::uint32_t now = CellColour(after, column, row);
      EXPECT_NE(now, stored) << column << "," << row;
      EXPECT_NE(now, offPath) << column << "," << row;
      EXPECT_NE(now, xvfbprogram::ScreenColour(kMapBackground)) << column << "," << row;
      failed = failed || now == stored || now == offPath;
    }
  // The row under the blade at the end was not written: it keeps the colour of the others.
  for (int column = kFirstColumn; column <= kLastColumn; ++column)
    EXPECT_EQ(CellColour(after, column, kSteps + 1), offPath) << column;
  if (failed)
    xvfbprogram::WritePpm(after.shot, m_work / "after.ppm");

  // Saved from the program, the grid holds the path's elevations with a pass more.
  const std::unique_ptr<CQJ3File> saved = Save(file);
  ASSERT_NE(saved, nullptr) << "the project was not saved";
  CGeoZGrid* grid = saved->CurrentGrid();
  ASSERT_NE(grid, nullptr);
  for (int row = 1; row <= kSteps; ++row)
    for (int column = kFirstColumn; column <= kLastColumn; ++column) {
      float z = 0;
      std::uint32_t passes = 0;
      ASSERT_TRUE(grid->GetValue(column, row, &z, nullptr, &passes, nullptr, nullptr));
      EXPECT_NEAR(z, WrittenElevation(row), 1e-4) << column << "," << row;
      EXPECT_EQ(passes, 2u) << column << "," << row;
    }
  EXPECT_DOUBLE_EQ(grid->GridElevation(kFirstColumn - 1, 4), kStoredElevation);
  EXPECT_DOUBLE_EQ(grid->GridElevation(kFirstColumn, kSteps + 1), kStoredElevation);
  ExitProgram(program);
}
