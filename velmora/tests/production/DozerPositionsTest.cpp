// The dozer production's positions read from the site database's position procedure over a
// PostgreSQL server of this program (started once by the program's environment): the columns
// of each row, the time range, the order by time then machine, the dozers made from the machine
// ids, and a failing call that loads nothing and says nothing.
#include "velmora/production/DozerProduction.h"

#include "platform/base/Path.h"
#include "platform/base/WinTime.h"
#include "platform/mfc/WinApp.h"
#include "platform/sheet/Workbook.h"
#include "project/QJ3File.h"
#include "testsupport/PostgresCluster.h"
#include "testsupport/TempFolder.h"
#include "testsupport/ZoneGuard.h"
#include "velmora/AppSettings.h"
#include "velmora/dialogs/MineInfo.h"
#include "velmora/dialogs/QueryAction.h"
#include "velmora/production/DozerPushGrid.h"
#include "velmora/tests/production/PositionsProcedure.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dozerpositionstest {

// UTF-8 text (names, SQL, and paths under a temporary folder of any name) as wide text.
std::wstring Wide(const std::string& s)
{
  return platform::PathFromUtf8(s);
}

using productiondb::kPositionsProcedure;

// The milliseconds of a local date and time as the production counts them: its fields as if
// they were UTC.
std::int64_t WallMs(const SYSTEMTIME& local)
{
  FILETIME ft{};
  EXPECT_TRUE(::SystemTimeToFileTime(&local, &ft));
  const ULONGLONG ticks = (ULONGLONG{ft.dwHighDateTime} << 32) | ft.dwLowDateTime;
  return static_cast<std::int64_t>((ticks - platform::kFileTimeUnixEpoch) / 10000);
}

// The local milliseconds of a UTC time of day on 2026-03-12, at the zone's offset on that day.
std::int64_t LocalMs(int hour, int minute, int second)
{
  SYSTEMTIME utc{
      2026, 3, 0, 12, static_cast<WORD>(hour), static_cast<WORD>(minute), static_cast<WORD>(second), 0};
  SYSTEMTIME local{};
  EXPECT_TRUE(::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local));
  return WallMs(local);
}

class DozerPositionsTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    testsupport::PostgresCluster& cluster = testsupport::PostgresEnvironment::Cluster();
    ASSERT_TRUE(cluster.Running());
    database = testsupport::PostgresCluster::DatabaseNameForTest();
    ASSERT_TRUE(cluster.CreateDatabase(database));
    query.m_dbServer = Wide(cluster.Folder().string()).c_str();
    query.m_windowsAuthentication = true;
    query.m_dbDatabase = Wide(database).c_str();
    for (int i = 0; i < 2; ++i) {
      DozerDimensions d;
      settings.AddDozer(d);
      numbers.push_back(d.number);
    }
    production.m_pSettings = &settings;
    platform::mfc::SetMessageBoxHook([this](HWND, LPCWSTR text, LPCWSTR, UINT) {
      boxes.emplace_back(text);
      return IDYES;
    });
  }
  void TearDown() override { platform::mfc::SetMessageBoxHook(nullptr); }
  void Sql(const std::string& sql)
  {
    ASSERT_TRUE(testsupport::PostgresEnvironment::Cluster().Sql(database, sql));
  }

  std::string database;
  CQueryAction query;
  CAppSettings settings;
  std::vector<int> numbers;
  CDozerProduction production;
  std::vector<std::wstring> boxes;
};

TEST_F(DozerPositionsTest, RowsOfTheRangeArriveSortedWithEveryColumnInItsPlace)
{
  Sql(kPositionsProcedure);
  const std::string a = std::to_string(numbers[0]), b = std::to_string(numbers[1]);
  Sql("INSERT INTO positions VALUES"
      " (" +
      b +
      ", '2026-03-12 06:00:10', 100.5, 200.25, 50.125, true, 0.1, 0.2, 9.0, 1.5, 4, 2, 7, 99),"
      " (" +
      a +
      ", '2026-03-12 06:00:10', 101, 201, 51, false, 0, 0, 0, 0, 0, 1, 8, 0),"
      " (" +
      a +
      ", '2026-03-12 06:00:00', 102, 202, 52, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
      " (" +
      a +
      ", '2026-03-12 05:59:59', 1, 1, 1, false, 0, 0, 0, 0, 0, 0, 0, 0),"
      " (" +
      b + ", '2026-03-12 07:00:01', 1, 1, 1, false, 0, 0, 0, 0, 0, 0, 0, 0);");
  ASSERT_TRUE(production.LoadMachinePositions(query, LocalMs(6, 0, 0), LocalMs(7, 0, 0)));
  EXPECT_TRUE(boxes.empty());
  const std::vector<tDozerData>& all = production.m_allPositions;
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].time, LocalMs(6, 0, 0));
  EXPECT_EQ(all[0].machineId, numbers[0]);
  EXPECT_EQ(all[0].delayId, 0) << "a NULL reads as 0";
  EXPECT_EQ(all[1].time, LocalMs(6, 0, 10));
  EXPECT_EQ(all[1].machineId, numbers[0]) << "equal times in machine order";
  EXPECT_EQ(all[1].flags, 0u);
  EXPECT_EQ(all[1].statusBits, kPositionValid);
  EXPECT_EQ(all[1].state, 0);
  const tDozerData& r = all[2];
  EXPECT_EQ(r.machineId, numbers[1]);
  EXPECT_DOUBLE_EQ(r.easting, 100.5);
  EXPECT_DOUBLE_EQ(r.northing, 200.25);
  EXPECT_DOUBLE_EQ(r.elevation, 50.125);
  EXPECT_DOUBLE_EQ(r.loadedEasting, 100.5);
  EXPECT_DOUBLE_EQ(r.loadedElevation, 50.125);
  EXPECT_EQ(r.flags, dozerflag::kBladeRaised);
  EXPECT_EQ(r.statusBits, kPositionStateBit | kPositionValid);
  EXPECT_EQ(r.state, 1);
  EXPECT_DOUBLE_EQ(r.roll, 0.1);
  EXPECT_DOUBLE_EQ(r.pitch, 0.2);
  EXPECT_DOUBLE_EQ(r.heading, 1.5);
  EXPECT_EQ(r.delayId, 4);
  EXPECT_EQ(r.activityId, 2);
  EXPECT_EQ(r.operatorId, 7);
  // One dozer per machine, in the order the rows named them.
  ASSERT_EQ(production.m_dozers.size(), 2u);
  EXPECT_EQ(production.m_dozers[0]->Current().machineId, numbers[1]);
  EXPECT_EQ(production.m_dozers[1]->Current().machineId, numbers[0]);
  EXPECT_STREQ(production.Status().GetString(), L"Loading Trajectory Data");
}

// A row whose east, north or elevation is NULL names no place: it is no position, as one that
// is no number is not, and the rows around it still load.
TEST_F(DozerPositionsTest, ARowWithoutAPlaceIsNoPosition)
{
  Sql(kPositionsProcedure);
  const std::string a = std::to_string(numbers[0]);
  const char* const places[] = {"NULL, 201, 51", "101, NULL, 51", "101, 201, NULL"};
  for (const char* place : places) {
    Sql("DELETE FROM positions;");
    Sql("INSERT INTO positions VALUES"
        " (" +
        a + ", '2026-03-12 06:00:10', 100, 200, 50, false, 0, 0, 0, 0, 0, 1, 8, 0), (" + a +
        ", '2026-03-12 06:00:11', " + place + ", false, 0, 0, 0, 0, 0, 1, 8, 0), (" + a +
        ", '2026-03-12 06:00:12', 102, 202, 52, false, 0, 0, 0, 0, 0, 1, 8, 0);");
    ASSERT_TRUE(production.LoadMachinePositions(query, LocalMs(6, 0, 0), LocalMs(7, 0, 0))) << place;
    const std::vector<tDozerData>& all = production.m_allPositions;
    ASSERT_EQ(all.size(), 2u) << place;
    EXPECT_EQ(all[0].time, LocalMs(6, 0, 10)) << place;
    EXPECT_EQ(all[1].time, LocalMs(6, 0, 12)) << place;
    for (const tDozerData& r : all)
      EXPECT_GE(r.easting, 100.0) << place << ": a NULL read as a place at 0";
  }
}

TEST_F(DozerPositionsTest, AFailingCallOrAnEmptyRangeLoadsNothingAndSaysNothing)
{
  EXPECT_FALSE(production.LoadMachinePositions(query, LocalMs(6, 0, 0), LocalMs(7, 0, 0))) << "no procedure";
  Sql(kPositionsProcedure);
  EXPECT_FALSE(production.LoadMachinePositions(query, LocalMs(6, 0, 0), LocalMs(7, 0, 0))) << "no rows";
  query.m_dbDatabase = L"no_such_database";
  EXPECT_FALSE(production.LoadMachinePositions(query, LocalMs(6, 0, 0), LocalMs(7, 0, 0)));
  EXPECT_TRUE(production.m_allPositions.empty());
  EXPECT_TRUE(production.m_dozers.empty());
  EXPECT_TRUE(boxes.empty());
}

TEST_F(DozerPositionsTest, ACancelDuringTheLoadStopsReadingAndMakesNoDozers)
{
  Sql(kPositionsProcedure);
  Sql("INSERT INTO positions VALUES (" + std::to_string(numbers[0]) +
      ", '2026-03-12 06:10:00', 1, 1, 1, false, 0, 0, 0, 0, 0, 0, 0, 0);");
  production.m_cancel = true;
  EXPECT_FALSE(production.LoadMachinePositions(query, LocalMs(6, 0, 0), LocalMs(7, 0, 0)));
  EXPECT_TRUE(production.m_allPositions.empty());
  production.m_cancel = false;
  EXPECT_TRUE(production.LoadMachinePositions(query, LocalMs(6, 0, 0), LocalMs(7, 0, 0)));
  EXPECT_EQ(production.m_allPositions.size(), 1u);
}

// An hour east of UTC in winter and two in summer: the range asked for in local time, and the
// times of the positions it brings, are at the zone's offset on their own date, whatever the
// season now. Each row lies half an hour inside or outside the local hour after midnight.
TEST_F(DozerPositionsTest, TheRangeAndThePositionsTimesFollowTheOffsetOfTheirDate)
{
  testsupport::ZoneGuard zone("<+01>-1<+02>,M3.5.0,M10.5.0/3");
  Sql(kPositionsProcedure);
  const std::string a = std::to_string(numbers[0]);
  struct Case {
    WORD month;
    const char* before; // 23:30 local the day before, in UTC
    const char* inside; // 00:30 local
    const char* after;  // 01:30 local
  };
  const Case cases[] = {
      {1, "2026-01-14 22:30:00", "2026-01-14 23:30:00", "2026-01-15 00:30:00"},
      {7, "2026-07-14 21:30:00", "2026-07-14 22:30:00", "2026-07-14 23:30:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "month " << c.month);
    Sql("DELETE FROM positions;");
    std::string rows;
    int k = 0;
    for (const char* at : {c.before, c.inside, c.after}) {
      rows += std::string(k ? "," : "") + " (" + a + ", '" + at + "', " + std::to_string(100 + k) +
              ", 200, 50, false, 0, 0, 0, 0, 0, 1, 8, 0)";
      ++k;
    }
    Sql("INSERT INTO positions VALUES" + rows + ";");
    const SYSTEMTIME midnight{2026, c.month, 0, 15, 0, 0, 0, 0};
    SYSTEMTIME one = midnight, half = midnight;
    one.wHour = 1;
    half.wMinute = 30;
    ASSERT_TRUE(production.LoadMachinePositions(query, WallMs(midnight), WallMs(one)));
    const std::vector<tDozerData>& all = production.m_allPositions;
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].easting, 101.0) << "the row at 00:30 local";
    EXPECT_EQ(all[0].time, WallMs(half));
  }
}

// A whole run from the database: one described dozer cutting 0.5 m into a flat grid along
// 10 m, with the report workbook asked for.
TEST_F(DozerPositionsTest, ARunFromTheDatabaseCutsTheGridAndWritesTheReportAndTheGridFile)
{
  Sql(kPositionsProcedure);
  DozerDimensions d = settings.Dozers().front();
  d.description = L"D10 east";
  d.dimensions = {0.0, 2.0, 2.0, 2.0, 2.0, 2.0};
  settings.UpdateDozer(d);
  std::string rows;
  for (int k = 0; k <= 10; ++k)
    rows += std::string(k ? "," : "") + " (" + std::to_string(d.number) +
            ", '2026-03-12 06:00:" + std::to_string(k + 10) + "', " + std::to_string(10 + k) +
            ", 20, 9.5, false, 0, 0, 0, 1.5707963267948966, 0, 1, 7, 0)";
  Sql("INSERT INTO positions VALUES" + rows + ";");

  testsupport::TempFolder folder("dozer-positions");
  ASSERT_TRUE(folder.Made());
  CQJ3File project;
  auto* grid = new CGeoZGrid;
  ASSERT_TRUE(grid->SetGrid(0, 0, 0, 1.0, 40, 40));
  const float z = 10.0f;
  for (int i = 0; i < 40; ++i)
    for (int j = 0; j < 40; ++j)
      grid->SetValue(i, j, &z, nullptr, nullptr, nullptr, nullptr);
  grid->SetName(L"Pad");
  ASSERT_NE(project.AddGrid(grid, 0, 0, 0, 0), 0);
  // The run's start is 06:00 UTC in local time.
  const std::int64_t start = LocalMs(6, 0, 0);
  FILETIME local{};
  const ULONGLONG ticks = static_cast<ULONGLONG>(start) * 10000 + platform::kFileTimeUnixEpoch;
  local.dwLowDateTime = static_cast<DWORD>(ticks);
  local.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  ASSERT_TRUE(::FileTimeToSystemTime(&local, &query.m_startTime));
  query.m_timeLength = 1;
  query.m_timeInterval = 60;
  query.m_dataSource = CQueryAction::kDatabase;
  query.m_rehandleTolerance = 0.1;
  query.m_swellFactor = -1.0;
  query.m_createReports = true;
  query.m_updateStartDate = false;
  query.m_workDirectory = CString(Wide(folder.Path().string()).c_str());
  query.UpdateEndTime();
  CMineInfo mine;
  production.m_pProject = &project;
  ASSERT_TRUE(production.AddProductionGrid(L"Pad", project, query));

  ASSERT_TRUE(production.Calculate(query, mine));
  EXPECT_TRUE(boxes.empty());
  EXPECT_GT(production.m_pushGrids[0]->Totals().cutOtherSide, 0.5 * 4 * 8);
  ASSERT_EQ(project.NumberOfGrids(), 2);
  CString report;
  const SYSTEMTIME& e = query.m_endTime;
  report.Format(L"Report_Ending_%04d_%02d_%02d_%02d_%02d_%02d.xls", e.wYear, e.wMonth, e.wDay, e.wHour,
                e.wMinute, e.wSecond);
  const auto workbook = folder.Path() / std::wstring(report.GetString());
  platform::sheet::Workbook book;
  std::wstring error;
  ASSERT_TRUE(platform::sheet::ReadWorkbook(Wide(workbook.string()), &book, &error));
  std::wstring names;
  for (const auto& sheet : book.sheets)
    names += sheet->name + L"|";
  // A sheet per grid and per dozer, and the dozer's activities from the database's positions.
  EXPECT_EQ(names, L"Pad|D10 east|Dozer D10 east Activities|");
  EXPECT_TRUE(
      std::filesystem::exists(folder.Path() / (std::wstring(project.Grid(1)->Name().GetString()) + L".gd3")));
}

// A run's report replaces an earlier report of the same period only when every sheet of it is
// written: a dozer whose name no sheet may take ends the fill, and the earlier report stays as it
// was, with the user told, and no copy of the template is left beside it.
TEST_F(DozerPositionsTest, OnlyAWhollyFilledReportReplacesTheEarlierOneOfThePeriod)
{
  testsupport::TempFolder folder("dozer-report");
  ASSERT_TRUE(folder.Made());
  CQJ3File project;
  auto* grid = new CGeoZGrid;
  ASSERT_TRUE(grid->SetGrid(0, 0, 0, 1.0, 10, 10));
  const float z = 10.0f;
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j)
      grid->SetValue(i, j, &z, nullptr, nullptr, nullptr, nullptr);
  grid->SetName(L"Pad");
  ASSERT_NE(project.AddGrid(grid, 0, 0, 0, 0), 0);
  query.m_startTime = SYSTEMTIME{2026, 3, 0, 12, 6, 0, 0, 0};
  query.m_timeLength = 1;
  query.m_timeInterval = 60;
  query.m_dataSource = CQueryAction::kDatabase;
  query.m_createReports = true;
  query.m_updateStartDate = false;
  query.m_workDirectory = CString(Wide(folder.Path().string()).c_str());
  query.UpdateEndTime();
  CMineInfo mine;
  production.m_pProject = &project;
  ASSERT_TRUE(production.AddProductionGrid(L"Pad", project, query));
  // Two positions of the first dozer inside the run; the report's names come from the database.
  const int machine = numbers[0];
  production.m_positionSource = [machine](CDozerProduction& p, const CQueryAction& q, std::int64_t start,
                                          std::int64_t) {
    for (int k = 1; k <= 2; ++k) {
      tDozerData r;
      r.machineId = machine;
      r.time = start + 1000 * k;
      r.easting = r.loadedEasting = 2.0 + k;
      r.northing = r.loadedNorthing = 5.0;
      r.elevation = r.loadedElevation = 9.5;
      r.statusBits = kPositionValid;
      p.m_allPositions.push_back(r);
    }
    return p.CreateDozers({machine}, q.m_rehandleTolerance);
  };
  const struct {
    const char* what;
    const wchar_t* dozer;
    bool filled;
  } cases[] = {{"a name no sheet takes", L"D10/east", false}, {"every sheet written", L"D10 east", true}};
  const std::filesystem::path report = folder.Path() / "Report_Ending_2026_03_12_07_00_00.xls";
  const std::string earlier = "the report of an earlier run";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DozerDimensions d;
    ASSERT_TRUE(settings.FindDozerDimensions(machine, d));
    d.description = c.dozer;
    settings.UpdateDozer(d);
    {
      std::ofstream out(report, std::ios::binary | std::ios::trunc);
      out << earlier;
    }
    boxes.clear();
    ASSERT_TRUE(production.Calculate(query, mine));
    std::ifstream in(report, std::ios::binary);
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (c.filled) {
      EXPECT_TRUE(boxes.empty());
      platform::sheet::Workbook book;
      std::wstring error;
      ASSERT_TRUE(platform::sheet::ReadWorkbook(Wide(report.string()), &book, &error));
      std::wstring names;
      for (const auto& sheet : book.sheets)
        names += sheet->name + L"|";
      EXPECT_EQ(names, L"Pad|D10 east|Dozer D10 east Activities|");
    } else {
      EXPECT_TRUE(kept == earlier) << "the earlier report was replaced by: " << kept.substr(0, 60);
      EXPECT_EQ(boxes, std::vector<std::wstring>{L"Unable to save Report File: " + Wide(report.string())});
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
      EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
  }
}

} // namespace dozerpositionstest
