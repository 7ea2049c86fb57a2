// The dozer production from the running program on a private X server (Xvfb), driven with the
// keyboard: a mine project with one production grid, the test program's own database server (a
// private socket folder) holding the positions of one dozer that drives east along a line over
// the grid, and the program's registry holding the dozer's dimensions and the production query's
// settings of the last query but the server. Production > "Start Production" opens the query
// sheet; the server typed on its data page and OK start the run: the status bar shows the run's
// progress, the plan view draws the cells the blade passed in the cut colour, and at the end the
// results dialog lists the grid and the dozer, the results folder is opened, the plan shows the
// project's grid again and the project saved holds the run's result grid. A run stopped or
// closed part-way ends without results. Comparing the current grid with a grid file shows the
// volumes between them. The program slows the run down (it shows every position and pauses after
// each) so that the test can watch it and stop it while it goes; every wait is a condition with a
// limit.
#include "pemrin/QuantityUnits.h"
#include "project/MS3File.h"
#include "project/QJ3File.h"
#include "tessam/GeoZGrid.h"
#include "tessam/tests/road/RoadTestSupport.h"
#include "testsupport/PostgresCluster.h"
#include "testsupport/WaitFor.h"
#include "velmora/tests/production/PositionsProcedure.h"
#include "velmora/tests/xvfb/DialogTextPixels.h"
#include "velmora/tests/xvfb/PlanPixels.h"
#include "velmora/tests/xvfb/ProgramOnX.h"
#include "velmora/tests/xvfb/QueryProgramOnX.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The program's profile sections lie right under HKEY_CURRENT_USER\Software\Halvex.
constexpr const wchar_t* kQueryKey = L"Software\\Halvex\\Query Info";
constexpr const char* kDatabase = "velmora_production_site";
constexpr const char* kSheet = "Dozer Production Query";
constexpr const char* kCompleted = "Dozer Production Completed";
constexpr const char* kCancelled = "Dozer Production Cancelled";

// The production grid: 20 x 20 cells of 1 m from (E 1000, N 2000), every cell at 10 m, drawn by
// elevation; a frame TIN 40 m wide around it in its own colour gives the plan's scale.
constexpr double kWest = 1000.0, kSouth = 2000.0;
constexpr int kCells = 20;
constexpr float kGround = 10.0f;
constexpr double kFrameWest = 990.0, kFrameSouth = 1990.0, kFrameSide = 40.0;
constexpr COLORREF kMapBackground = RGB(40, 80, 120);
constexpr COLORREF kFrameColour = RGB(255, 128, 0);
// The production's colour of a cut cell (the program's own) and a cut cell's flags (the blade's
// bits 0x1 and 0x2).
constexpr COLORREF kCutColour = 0xFFFF00;
constexpr std::uint32_t kCutFlags = 3;

// The dozer: machine 105, a 4 m blade and a 4 m body. Its positions, a second apart from a second
// after the query's start, drive it east along north 2010.5 in steps of 2 m from east 1002 with the
// blade at 9.5 m, half a metre into the ground.
constexpr int kMachine = 105;
constexpr double kLineNorth = 2010.5, kLineEast0 = 1002.0, kStep = 2.0, kBlade = 9.5;
constexpr int kLineRow = 10;
// The cells of the line's row the blade has cut once it is past them, and cells well off it.
constexpr int kCutColumns[] = {4, 7, 10, 13};
constexpr std::pair<int, int> kUntouched[] = {{5, 2}, {10, 17}, {15, 3}};

// The query's start, local time (the program's query sheet and this test share the clock).
constexpr int kYear = 2026, kMonth = 1, kDay = 1, kHour = 6;

// The query's start in the site database's clock (UTC seconds).
std::time_t QueryStart()
{
  std::tm local{};
  local.tm_year = kYear - 1900;
  local.tm_mon = kMonth - 1;
  local.tm_mday = kDay;
  local.tm_hour = kHour;
  local.tm_isdst = -1;
  return std::mktime(&local);
}

std::string ReadAll(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::uint32_t CellFlags(CGeoZGrid& grid, int column, int row)
{
  float z = 0;
  std::uint32_t flags = 0;
  EXPECT_TRUE(grid.GetValue(column, row, &z, &flags, nullptr, nullptr, nullptr)) << column << "," << row;
  return flags;
}

// The files a run left in `folder` (none when it does not exist).
std::vector<fs::path> FilesIn(const fs::path& folder)
{
  std::vector<fs::path> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error))
    files.push_back(entry.path());
  return files;
}

class DozerProductionOnX : public xvfbquery::QueryProgramOnX {
protected:
  DozerProductionOnX() : QueryProgramOnX(kDatabase) {}
  void SetUp() override
  {
    QueryProgramOnX::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    m_results = m_work / "results";
    fs::create_directories(m_results);
    m_opened = m_work / "opened.txt";
    const fs::path opener = m_work / "opener";
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" << m_opened.string() << "'\n";
    fs::permissions(opener, fs::perms::owner_all);
    m_environment = m_folder.Environment(m_display);
    m_environment.push_back("VELMORA_SHELL_OPENER=" + opener.string());
  }
  void TearDown() override
  {
    m_registry.reset();
    if (m_madeDatabase)
      testsupport::PostgresEnvironment::Cluster().Sql("postgres", std::string("DROP DATABASE IF EXISTS ") +
                                                                      m_database + " WITH (FORCE)");
    QueryProgramOnX::TearDown();
  }

  // The database with the position procedure and `count` positions of the dozer along the line.
  void MakeDatabase(int count)
  {
    testsupport::PostgresCluster& cluster = testsupport::PostgresEnvironment::Cluster();
    cluster.Sql("postgres", std::string("DROP DATABASE IF EXISTS ") + m_database + " WITH (FORCE)");
    ASSERT_TRUE(cluster.CreateDatabase(m_database));
    m_madeDatabase = true;
    ASSERT_TRUE(cluster.Sql(m_database, productiondb::kPositionsProcedure));
    std::string rows;
    const std::time_t start = QueryStart();
    for (int k = 0; k < count; ++k) {
      char row[256];
      std::snprintf(row, sizeof row, "%s(%d, '%s', %.3f, %.3f, %.3f, false, 0, 0, 0, %.9f, 0, 0, 0, 0)",
                    k ? ", " : "", kMachine, xvfbquery::DatabaseTime(start + 1 + k).c_str(),
                    kLineEast0 + kStep * k, kLineNorth, kBlade, std::numbers::pi / 2);
      rows += row;
    }
    ASSERT_TRUE(cluster.Sql(m_database, "INSERT INTO positions VALUES " + rows + ";"));
  }

  static bool WriteText(const wchar_t* keyName, const wchar_t* name, const std::wstring& value)
  {
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, keyName, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
      return false;
    const bool ok =
        ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                         static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    ::RegCloseKey(key);
    return ok;
  }
  static bool WriteBytes(const wchar_t* keyName, const wchar_t* name, const std::vector<BYTE>& value)
  {
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, keyName, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
      return false;
    const bool ok = ::RegSetValueExW(key, name, 0, REG_BINARY, value.data(),
                                     static_cast<DWORD>(value.size())) == ERROR_SUCCESS;
    ::RegCloseKey(key);
    return ok;
  }
  // The dozer's stored dimensions: version 6, size 61, active, its number and six dimensions
  // (a 2 m half blade on each side, 2 m of body before and behind the blade's centre).
  static std::vector<BYTE> DozerRecord()
  {
    std::vector<BYTE> bytes;
    const auto add = [&](const void* p, std::size_t n) {
      const BYTE* b = static_cast<const BYTE*>(p);
      bytes.insert(bytes.end(), b, b + n);
    };
    const std::uint32_t version = 6, size = 61;
    const std::uint8_t active = 1;
    const std::int32_t number = kMachine;
    const double dimensions[6] = {0.0, 2.0, 2.0, 2.0, 2.0, 2.0};
    add(&version, 4);
    add(&size, 4);
    add(&active, 1);
    add(&number, 4);
    add(dimensions, sizeof dimensions);
    return bytes;
  }

  // The run's registry: the map's background, the dozer, and the last query's settings (the
  // database and its sign-in, no server, the results folder, an hour's run from 06:00 in 40-minute
  // periods, no reports, the results beside the project's grids).
  void WriteRegistry()
  {
    m_registry = std::make_unique<xvfbprogram::PrivateRegistry>(m_work / "registry.dat");
    platform::RegistryReloadForTest();
    ASSERT_TRUE(
        m_registry->Write(xvfbprogram::kProgramSettingsKey, L"UsingUpdatedRegistryFormat", REG_DWORD, 1));
    ASSERT_TRUE(m_registry->Write(xvfbprogram::kProgramSettingsKey, L"Map background color", REG_DWORD,
                                  kMapBackground));
    const std::wstring dozerKey =
        std::wstring(xvfbprogram::kProgramSettingsKey) + L"\\Dozer_" + std::to_wstring(kMachine);
    ASSERT_TRUE(WriteText(dozerKey.c_str(), L"DozerDescription", L"D10 east"));
    ASSERT_TRUE(WriteBytes(dozerKey.c_str(), L"DozerDimensions", DozerRecord()));
    const std::wstring database(m_database.begin(), m_database.end());
    ASSERT_TRUE(WriteText(kQueryKey, L"Work Directory", m_results.wstring()));
    ASSERT_TRUE(WriteText(kQueryKey, L"DB Database", database));
    ASSERT_TRUE(WriteText(kQueryKey, L"Start DateTime", L"01 January 2026 06:00:00"));
    ASSERT_TRUE(WriteText(kQueryKey, L"Rehandle Tolerance", L"0.1"));
    ASSERT_TRUE(WriteText(kQueryKey, L"Swell Factor", L"0.0"));
    const std::pair<const wchar_t*, DWORD> numbers[] = {{L"Data Source", 2},
                                                        {L"DB Windows Authentication", 1},
                                                        {L"Time Interval", 40},
                                                        {L"Time Length", 1},
                                                        {L"Use Grid Name as Directory", 0},
                                                        {L"Update Start Model", 0},
                                                        {L"Update Start Date", 0},
                                                        {L"Create Reports", 0}};
    for (const auto& [name, value] : numbers)
      ASSERT_TRUE(m_registry->Write(kQueryKey, name, REG_DWORD, value)) << CStringA(name).GetString();
  }

  // The mine project (and the same content as a plain project, for the plan's fit): the frame TIN
  // and the production grid as the current grid; with `pivotLine`, the mine's pivot line runs
  // north over the grid along east 1010, splitting it into its west and east halves.
  void WriteProject(bool pivotLine)
  {
    m_project = m_work / "pit.ms3";
    m_plain = m_work / "pit.qj3";
    const auto fill = [](CQJ3File& project) {
      ASSERT_TRUE(xvfbprogram::AddFrameTin(project, kFrameWest, kFrameSouth, kFrameSide, kFrameColour));
      auto* grid = new CGeoZGrid;
      grid->SetType(geogrid_MultiColorElevations);
      ASSERT_TRUE(grid->SetGrid(kWest, kSouth, 0.0, 1.0, kCells, kCells));
      for (int column = 0; column < kCells; ++column)
        for (int row = 0; row < kCells; ++row)
          ASSERT_TRUE(grid->SetValue(column, row, &kGround, nullptr, nullptr, nullptr, nullptr));
      grid->SetBaseValue(0.0);
      grid->SetColorInterval(1.0);
      grid->SetName(L"Pad");
      project.AddGrid(grid, 0xFFFF, 0x100, 0, 0);
      project.SetCurrentGridIndex(0);
    };
    CMS3File mine;
    mine.SetName(L"pit");
    ASSERT_NO_FATAL_FAILURE(fill(mine));
    if (pivotLine) {
      ASSERT_NE(mine.PivotLine(), nullptr);
      roadtest::RoadBuilder(*mine.PivotLine(), kSouth - 5.0, kWest + kCells / 2, 0.0).Line(kCells + 10.0);
    }
    ASSERT_TRUE(mine.Write(m_project.wstring().c_str(), nullptr));
    CQJ3File plain;
    ASSERT_NO_FATAL_FAILURE(fill(plain));
    ASSERT_TRUE(plain.Write(m_plain.wstring().c_str(), nullptr));
  }

  // Everything a run needs, then the program with the project, slowed down by `pauseMs` after
  // each position; its main window's caption kept in m_main and its first plan in m_plan.
  void Start(int positions, int pauseMs)
  {
    ASSERT_NO_FATAL_FAILURE(MakeDatabase(positions));
    ASSERT_NO_FATAL_FAILURE(Launch(pauseMs));
  }
  void Launch(int pauseMs, bool pivotLine = false)
  {
    ASSERT_NO_FATAL_FAILURE(WriteRegistry());
    ASSERT_NO_FATAL_FAILURE(WriteProject(pivotLine));
    std::vector<std::string> environment = m_environment;
    environment.push_back("VELMORA_PRODUCTION_SLOW_MOTION_MS=" + std::to_string(pauseMs));
    m_program = std::make_unique<testsupport::ChildProcess>(
        std::vector<std::string>{m_folder.Program().string(), m_project.string()}, environment);
    ASSERT_TRUE(m_program->Started());
    ASSERT_TRUE(WaitForWindow(m_program.get()));
    ASSERT_TRUE(CaptionBecomes([](const std::string& c) { return c.find("pit") != std::string::npos; }))
        << ActiveCaption();
    m_main = ActiveCaption();
    m_plan = Plan([](const xvfbprogram::DrawnPlan& plan) {
      return CellColour(plan, plan.shot, 10, 10) != xvfbprogram::ScreenColour(kMapBackground);
    });
    ASSERT_GT(m_plan.scale, 0.0) << "the plan with the frame and the grid was not drawn";
    for (const int column : kCutColumns)
      ASSERT_NE(CellColour(m_plan, m_plan.shot, column, kLineRow), xvfbprogram::ScreenColour(kCutColour));
  }

  bool Becomes(const std::string& caption)
  {
    if (CaptionBecomes([&](const std::string& c) { return c == caption; }))
      return true;
    Shot("not-" + caption + ".ppm");
    return false;
  }
  void Shot(const std::string& name)
  {
    xvfbprogram::WritePpm(xgrab::GrabNamedWindow(m_display, "Velmora"), m_work / name);
  }

  // The plan once it shows the frame and `ready` holds of it.
  xvfbprogram::DrawnPlan Plan(const std::function<bool(const xvfbprogram::DrawnPlan&)>& ready)
  {
    const std::uint32_t background = xvfbprogram::ScreenColour(kMapBackground);
    const std::uint32_t frame = xvfbprogram::ScreenColour(kFrameColour);
    const xgrab::Picture shot = ScreenOnce([&](const xgrab::Picture& p) {
      const xvfbprogram::DrawnPlan plan = xvfbprogram::FitPlan(p, background, frame, kFrameSide, m_plain);
      return plan.scale > 4.0 && ready(plan);
    });
    if (shot.width == 0) {
      Shot("no-plan.ppm");
      return {};
    }
    return xvfbprogram::FitPlan(shot, background, frame, kFrameSide, m_plain);
  }
  // The colour `shot` shows at the centre of cell (column, row) of the plan fitted as `plan`.
  static std::uint32_t CellColour(const xvfbprogram::DrawnPlan& plan, const xgrab::Picture& shot, int column,
                                  int row)
  {
    const auto [x, y] = plan.Pixel(kWest + column + 0.5, kSouth + row + 0.5);
    return shot.At(x, y);
  }
  // Whether `shot` shows every cell the blade has passed in the cut colour, and the cells off its
  // line in another.
  bool ShowsCutLine(const xgrab::Picture& shot) const
  {
    const std::uint32_t cut = xvfbprogram::ScreenColour(kCutColour);
    for (const int column : kCutColumns)
      if (CellColour(m_plan, shot, column, kLineRow) != cut)
        return false;
    for (const auto& [column, row] : kUntouched)
      if (CellColour(m_plan, shot, column, row) == cut)
        return false;
    return true;
  }
  // Whether `shot` shows `text` as a dialog's static text (or, with `list`, as a list's row).
  static bool ShowsText(const xgrab::Picture& shot, const std::wstring& text, bool list = false)
  {
    return xvfbprogram::ShowsInk(
        shot,
        xvfbprogram::DialogTextInk(text, GetSysColor(list ? COLOR_WINDOW : COLOR_3DFACE), RGB(0, 0, 0)));
  }

  // Production > "Start Production", the sheet answered with OK: the run starts.
  void StartProduction()
  {
    ASSERT_TRUE(OpenMenu("alt+r")) << "the Production menu did not open";
    Keys("Down");
    Settled();
    Keys("Return");
    ASSERT_TRUE(Becomes(kSheet)) << "\"" << ActiveCaption() << "\"";
    // The query page offers the project's grid, chosen as the current one, with the settings of
    // the last query. The data page (Ctrl+Tab) takes the database server, typed into the field
    // after the log folder and its Browse button: the cluster's socket folder.
    const xgrab::Picture query = Settled();
    Keys("ctrl+Tab");
    const xgrab::Picture data = ScreenOnce(
        [&](const xgrab::Picture& p) { return Difference(query, p) > 500u && ShowsText(p, L"Server:"); });
    if (data.width == 0)
      Shot("no-data-page.ppm");
    ASSERT_GT(data.width, 0) << "Ctrl+Tab did not show the data page";
    const std::string server = testsupport::PostgresEnvironment::Cluster().Folder().string();
    Keys("Tab Tab");
    XDo("type --delay 5 '" + server + "'");
    // The registry names no server: the run below reaches the database only through the typed one.
    ASSERT_GT(ScreenOnce([&](const xgrab::Picture& p) { return Difference(data, p) > 0u; }).width, 0)
        << "typing changed nothing on the data page";
    Keys("Return");
    ASSERT_TRUE(Becomes(m_main)) << "\"" << ActiveCaption() << "\"";
  }
  // The screen once the run has cut the first part of the line (the run still going).
  void WaitForCutLine()
  {
    const xgrab::Picture cut = ScreenOnce([&](const xgrab::Picture& p) { return ShowsCutLine(p); });
    if (cut.width == 0)
      Shot("no-cut-line.ppm");
    ASSERT_GT(cut.width, 0) << "the plan did not show the blade's line in the cut colour";
  }

  fs::path m_results, m_opened, m_project, m_plain;
  std::vector<std::string> m_environment;
  std::unique_ptr<xvfbprogram::PrivateRegistry> m_registry;
  std::unique_ptr<testsupport::ChildProcess> m_program;
  std::string m_main;
  xvfbprogram::DrawnPlan m_plan;
  bool m_madeDatabase = false;
};

} // namespace

TEST_F(DozerProductionOnX, ARunFromTheQuerySheetCutsTheLineAndEndsWithTheResultsShownAndOpened)
{
  // Eight positions: the blade from east 1002 to 1016, over columns 0 to 17 of row 10. The run
  // holds its end until the test has seen the cut line: a slow machine may draw the line only
  // after the last position, and the completed run's dialog would cover it.
  const fs::path hold = m_work / "hold-end";
  m_environment.push_back("VELMORA_PRODUCTION_HOLD_END=" + hold.string());
  ASSERT_NO_FATAL_FAILURE(Start(8, 200));
  const std::uint32_t ground = CellColour(m_plan, m_plan.shot, kCutColumns[0], kLineRow);
  const xgrab::Picture idle = Settled();
  ASSERT_NO_FATAL_FAILURE(StartProduction());

  // While the run goes the status bar shows its progress and the plan the cut cells.
  const xgrab::Picture progress = ScreenOnce([&](const xgrab::Picture& p) {
    return ShowsText(p, L"Calculating Volumes") && !ShowsText(idle, L"Calculating Volumes");
  });
  if (progress.width == 0)
    Shot("no-progress.ppm");
  EXPECT_GT(progress.width, 0) << "the status bar did not show the run's progress";
  ASSERT_NO_FATAL_FAILURE(WaitForCutLine());
  std::ofstream(hold).put('\n');

  // The end: the results dialog with the grid's row and the dozer's, and the results folder.
  ASSERT_TRUE(Becomes(kCompleted)) << "\"" << ActiveCaption() << "\"";
  const std::wstring folder = m_results.wstring() + L"/";
  const xgrab::Picture results = ScreenOnce(
      [&](const xgrab::Picture& p) { return ShowsText(p, L"Pad", true) && ShowsText(p, L"D10 east", true); });
  if (results.width == 0)
    Shot("results.ppm");
  EXPECT_GT(results.width, 0) << "the results dialog does not list the grid and the dozer";
  Keys("Return");
  ASSERT_TRUE(Becomes(m_main)) << "\"" << ActiveCaption() << "\"";
  // The run over, the plan draws the project's own grid again.
  const xgrab::Picture after = ScreenOnce(
      [&](const xgrab::Picture& p) { return CellColour(m_plan, p, kCutColumns[0], kLineRow) == ground; });
  if (after.width == 0)
    Shot("still-the-run.ppm");
  EXPECT_GT(after.width, 0) << "the plan still shows the run's grid";
  // The folder opened through the desktop's opener, holding the grid file of the run's end.
  const std::string expectedOpen = fs::path(folder).string() + "\n";
  EXPECT_TRUE(testsupport::WaitFor([&] { return ReadAll(m_opened) == expectedOpen; }, 60s, kLook))
      << ReadAll(m_opened);
  EXPECT_TRUE(fs::is_regular_file(m_results / "Pad_2026_01_01_07_00.gd3"));

  // The run's result grid joined the project beside the production grid: saved from the program,
  // it holds the line's cells as cut and the others as the blade left them.
  ASSERT_TRUE(SaveWithCtrlS(m_project)) << "the project was not saved";
  CMS3File saved;
  ASSERT_TRUE(saved.Read(m_project.wstring().c_str(), nullptr));
  ASSERT_EQ(saved.NumberOfGrids(), 2);
  EXPECT_EQ(saved.Grid(0)->Name(), CString(L"Pad"));
  CGeoZGrid* result = saved.Grid(1);
  EXPECT_EQ(result->Name(), CString(L"Pad_2026_01_01_07_00"));
  for (const int column : kCutColumns)
    EXPECT_EQ(CellFlags(*result, column, kLineRow), kCutFlags) << column;
  for (const auto& [column, row] : kUntouched)
    EXPECT_NE(CellFlags(*result, column, row), kCutFlags) << column << "," << row;
  ExitProgram(*m_program);
}

// Production > "Stop Production" while the run goes: the program says the run is cancelled, the
// plan shows the grid as it was, and nothing of the run is kept (no results, no result files, no
// folder opened, the project unchanged, so the program ends without asking to save it).
TEST_F(DozerProductionOnX, StopProductionPartWayCancelsTheRunAndKeepsNothingOfIt)
{
  // Sixty positions: the run takes twelve seconds or more, stopped within its first seconds.
  ASSERT_NO_FATAL_FAILURE(Start(60, 200));
  const std::uint32_t ground = CellColour(m_plan, m_plan.shot, kCutColumns[0], kLineRow);
  const auto written = fs::last_write_time(m_project);
  ASSERT_NO_FATAL_FAILURE(StartProduction());
  ASSERT_NO_FATAL_FAILURE(WaitForCutLine());

  // Stop Production, the menu's second item, enabled while the run goes.
  ASSERT_TRUE(OpenMenu("alt+r")) << "the Production menu did not open";
  Keys("Down Down");
  Settled();
  Keys("Return");
  ASSERT_TRUE(CaptionBecomes([&](const std::string& c) { return c != m_main; })) << "no message came";
  const xgrab::Picture message =
      ScreenOnce([&](const xgrab::Picture& p) { return ShowsText(p, L"Dozer Production Cancelled"); });
  if (message.width == 0)
    Shot("no-cancelled.ppm");
  ASSERT_GT(message.width, 0) << "\"" << ActiveCaption() << "\" does not say the run is cancelled";
  Keys("Return");
  ASSERT_TRUE(Becomes(m_main)) << "\"" << ActiveCaption() << "\"";

  // The run has ended: its progress is gone from the status bar and the plan shows the grid's
  // own colours again.
  const xgrab::Picture ended = ScreenOnce([&](const xgrab::Picture& p) {
    return !ShowsText(p, L"Calculating Volumes") && CellColour(m_plan, p, kCutColumns[0], kLineRow) == ground;
  });
  if (ended.width == 0)
    Shot("not-ended.ppm");
  ASSERT_GT(ended.width, 0) << "the cancelled run did not end";
  for (const int column : kCutColumns)
    EXPECT_EQ(CellColour(m_plan, ended, column, kLineRow), ground) << column;
  EXPECT_EQ(ActiveCaption(), m_main) << "a cancelled run shows no results";
  EXPECT_TRUE(FilesIn(m_results).empty()) << FilesIn(m_results).front();
  EXPECT_FALSE(fs::exists(m_opened)) << ReadAll(m_opened);
  ExitProgram(*m_program);
  EXPECT_EQ(fs::last_write_time(m_project), written);
}

// File > Close while the run goes: the document closes with its run stopped, nothing of the run is
// kept, and the program still ends cleanly.
TEST_F(DozerProductionOnX, ClosingTheDocumentPartWayEndsTheRunAndTheProgramEndsCleanly)
{
  ASSERT_NO_FATAL_FAILURE(Start(60, 200));
  const auto written = fs::last_write_time(m_project);
  ASSERT_NO_FATAL_FAILURE(StartProduction());
  ASSERT_NO_FATAL_FAILURE(WaitForCutLine());

  ASSERT_TRUE(OpenMenu("alt+f")) << "the File menu did not open";
  Keys("c");
  ASSERT_TRUE(CaptionBecomes([](const std::string& c) { return c.find("pit") == std::string::npos; }))
      << "the document did not close: \"" << ActiveCaption() << "\"";
  // No document: no plan, no progress.
  const xgrab::Picture closed =
      ScreenOnce([&](const xgrab::Picture& p) { return !ShowsText(p, L"Calculating Volumes"); });
  if (closed.width == 0)
    Shot("not-closed.ppm");
  ASSERT_GT(closed.width, 0) << "the status bar still shows the run";
  EXPECT_TRUE(FilesIn(m_results).empty()) << FilesIn(m_results).front();
  EXPECT_FALSE(fs::exists(m_opened)) << ReadAll(m_opened);
  ExitProgram(*m_program);
  EXPECT_EQ(fs::last_write_time(m_project), written);
}

// Grid > Compare current grid > "With 3D grid file (GD3)": the grid file named in the file dialog,
// of the same cells as the current grid, one node west of the mine's pivot line 3 m higher and
// one east of it 2 m lower. The comparison shows both grids' names and its four volumes, each
// under its heading: 2 m3 of cut before the line (its side is the east half), 3 m3 of fill after
// it and nothing else (each node moved carries the six triangles around it, 3 m2, as a pyramid).
TEST_F(DozerProductionOnX, ComparingTheCurrentGridWithAGridFileShowsTheFourVolumes)
{
  ASSERT_NO_FATAL_FAILURE(Launch(1, true));
  const fs::path later = m_work / "pad-later.gd3";
  {
    CGeoZGrid grid;
    ASSERT_TRUE(grid.SetGrid(kWest, kSouth, 0.0, 1.0, kCells, kCells));
    for (int column = 0; column < kCells; ++column)
      for (int row = 0; row < kCells; ++row) {
        const float z = column == 5 && row == 5     ? kGround + 3.0f
                        : column == 14 && row == 14 ? kGround - 2.0f
                                                    : kGround;
        ASSERT_TRUE(grid.SetValue(column, row, &z, nullptr, nullptr, nullptr, nullptr));
      }
    grid.SetName(L"Pad later");
    ASSERT_TRUE(grid.Write(later.wstring().c_str()));
  }
  // The Grid menu's third item opens its submenu (with nothing chosen), whose second item asks
  // for the file.
  ASSERT_NO_FATAL_FAILURE(ChooseAndName("alt+g", "Down Down Down Right Down Down", later));
  ASSERT_TRUE(Becomes("Grid Volume Comparison")) << "\"" << ActiveCaption() << "\"";
  const auto volume = [](double cubicMetres) {
    wchar_t text[64] = {};
    CQuantityUnits::Instance()->FormatVolume(cubicMetres, 0, text, 64);
    return std::wstring(text);
  };
  const auto ink = [](const std::wstring& text) {
    return xvfbprogram::DialogTextInk(text, GetSysColor(COLOR_3DFACE), RGB(0, 0, 0));
  };
  // Each volume stands under its own heading: the east half, where the lowered node lies, is the
  // pivot line's side ("Before").
  const struct {
    const wchar_t* heading;
    double cubicMetres;
  } columns[] = {{L"Cut Before", 2.0}, {L"Fill Before", 0.0}, {L"Cut After", 0.0}, {L"Fill After", 3.0}};
  const auto placed = [&](const xgrab::Picture& p) {
    if (!ShowsText(p, L" Pad") || !ShowsText(p, L" Pad later"))
      return false;
    std::pair<int, int> heading[4];
    for (int k = 0; k < 4; ++k)
      if ((heading[k] = xvfbprogram::FindInk(p, ink(columns[k].heading))).first < 0)
        return false;
    for (int k = 0; k < 4; ++k) {
      const auto [x, y] = xvfbprogram::FindInk(p, ink(volume(columns[k].cubicMetres)), heading[k].first);
      const int end =
          k < 3 ? heading[k + 1].first : heading[k].first + (heading[k].first - heading[k - 1].first);
      if (x < 0 || x >= end || y <= heading[k].second)
        return false;
    }
    return true;
  };
  const xgrab::Picture shown = ScreenOnce(placed);
  if (shown.width == 0)
    Shot("comparison.ppm");
  EXPECT_GT(shown.width, 0) << "the comparison does not show the grids' names and the volumes "
                            << CStringA(volume(2.0).c_str()).GetString() << " of cut before and "
                            << CStringA(volume(3.0).c_str()).GetString() << " of fill after";
  Keys("Return");
  ASSERT_TRUE(Becomes(m_main)) << "\"" << ActiveCaption() << "\"";
  ExitProgram(*m_program);
}
