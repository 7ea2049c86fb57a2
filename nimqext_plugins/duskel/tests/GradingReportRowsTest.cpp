// The report after a run: areas and rate from the grid's census, duration and date texts, the
// rows in order with their labels and units, and the written two-column file.
#include "nimqext_plugins/duskel/GradingReportRows.h"

#include "nimqext_plugins/common/ExportFormat.h"
#include "nimqext_plugins/duskel/SparseGrid.h"
#include "nimqext_plugins/duskel/resources/DuskelResources.h"
#include "pemrin/QuantityUnits.h"
#include "testsupport/TempFolder.h"
#include "testsupport/ZoneGuard.h"

#include "nimqext_plugins/common/tests/FrameTestText.h"
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

using namespace gra_rpt;

namespace {

using nimq_frame_test::ReadFileBytes;

// Returns the units the way LocalInstance requires, through DestroyLocalInstance.
struct UnitsDeleter {
  void operator()(CQuantityUnits* u) const { CQuantityUnits::DestroyLocalInstance(u); }
};
using UnitsPtr = std::unique_ptr<CQuantityUnits, UnitsDeleter>;

UnitsPtr MetricUnits()
{
  UnitsPtr units(CQuantityUnits::LocalInstance());
  units->SetHorizontalDistance(hdist_Meters);
  units->SetArea(area_SquareMeters);
  return units;
}

// Sets just the two values the census tests vary, the pass count and the on-grade count; null is
// passed for the others. An onGrade of 0 makes a cell that was passed over but is off grade.
void PutCell(guSparseGrid& grid, int column, int row, std::uint32_t passes, std::uint64_t onGrade)
{
  grid.SetCellData(column, row, nullptr, nullptr, &passes, &onGrade, nullptr);
}

} // namespace

// The period's ends as the user's short date and time of day (the test program's C locale), in the local
// zone or, with times in UTC, as the UTC calendar time (not the local conversion of a shifted
// time, which is an hour off under summer time); a time beyond the calendar gives no text.
TEST(GradingReportRows, PeriodTimeInLocalTimeOrUtc)
{
  struct DateCase {
    const char* zone;
    std::int64_t seconds;
    bool utc;
    const wchar_t* text;
  };
  // 2026-07-01 12:00:00 and 2026-01-15 23:30:05 UTC; the second zone keeps summer time.
  const DateCase cases[] = {
      {"<+01>-1", 0, false, L"01/01/70,  01:00:00"},
      {"<+01>-1", 0, true, L"01/01/70,  00:00:00"},
      {"<-05>5", 0, false, L"12/31/69,  19:00:00"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1782907200, false, L"07/01/26,  14:00:00"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1782907200, true, L"07/01/26,  12:00:00"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1768519805, false, L"01/16/26,  00:30:05"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1768519805, true, L"01/15/26,  23:30:05"},
      {"<+01>-1", std::numeric_limits<std::int64_t>::max(), false, L""},
      {"<+01>-1", std::numeric_limits<std::int64_t>::max(), true, L""},
  };
  for (const DateCase& c : cases) {
    // The zone must be in place before the time is formatted, as the local conversion reads it
    // then.
    testsupport::ZoneGuard zone(c.zone);
    EXPECT_STREQ(FormatPeriodTime(c.seconds, c.utc).GetString(), c.text) << c.zone << " " << c.seconds;
  }
}

TEST(GradingReportRows, CensusGivesAreasRateAndPassCountRows)
{
  // A cell of 0.5 m by 0.5 m covers 0.25 square meters. Five of the six cells below are on grade,
  // which gives the 1.25 expected in every case; negative columns and rows count like the others.
  guSparseGrid grid(0.5);
  PutCell(grid, 0, 0, 1, 1);
  PutCell(grid, -3, 2, 1, 1);
  PutCell(grid, 5, -9, 2, 1);
  PutCell(grid, 6, -9, 3, 1);
  PutCell(grid, 7, -9, 9, 1); // beyond the pass counts: area only
  PutCell(grid, 8, -9, 2, 0); // off grade
  struct CensusCase {
    int passCounts;
    std::uint64_t totalTime;
    double rate;
    std::vector<double> passAreas;
  };
  // Entry n - 1 of passAreas is the area with exactly n passes: two cells with one pass give 0.5,
  // and the off-grade cell adds nothing to two passes. The rate is per hour, so 1.25 in 1800000
  // ms, half an hour, is 2.5. A pass count of zero or less gives no entries, and a total time of
  // zero gives a rate of 0 instead of a division by zero.
  const CensusCase cases[] = {
      {3, 1800000, 2.5, {0.5, 0.25, 0.25}},
      {1, 3600000, 1.25, {0.5}},
      {0, 900000, 5.0, {}},
      {-2, 900000, 5.0, {}},
      {10, 0, 0.0, {0.5, 0.25, 0.25, 0, 0, 0, 0, 0, 0.25, 0}},
  };
  for (const CensusCase& c : cases) {
    GradingReport report;
    report.parameters.passCounts = c.passCounts;
    report.totals.totalTime = c.totalTime;
    ComputeGradingAreas(report, grid);
    // Exact comparison works here because these areas and rates have exact binary values.
    EXPECT_EQ(report.totals.onGradeArea, 1.25) << c.passCounts;
    EXPECT_EQ(report.totals.onGradeRate, c.rate) << c.passCounts;
    EXPECT_EQ(report.totals.passAreas, c.passAreas) << c.passCounts;
  }
}

TEST(GradingReportRows, CensusOfNoOnGradeCellKeepsTheAreasAndListsAppendOverRuns)
{
  GradingReport report;
  report.parameters.passCounts = 2;
  // Values from an earlier run, there to show which of them a census replaces and which it leaves.
  report.totals.onGradeArea = 7.0;
  report.totals.onGradeRate = 3.0;
  report.totals.passAreas = {1.0};
  guSparseGrid empty(1.0);
  // The cell has a pass but is not on grade, so area and rate keep their 7.0 and 3.0. The two
  // pass-count entries are still appended, both zero.
  PutCell(empty, 1, 1, 1, 0);
  ComputeGradingAreas(report, empty);
  EXPECT_EQ(report.totals.onGradeArea, 7.0);
  EXPECT_EQ(report.totals.onGradeRate, 3.0);
  EXPECT_EQ(report.totals.passAreas, (std::vector<double>{1.0, 0.0, 0.0}));

  // Now one cell of 4 square meters with two passes. Over 7200000 ms, two hours, the rate is 2.0.
  // Area and rate are replaced, while passAreas grows again by two entries, 0.0 and 4.0, behind
  // those already there.
  guSparseGrid grid(2.0);
  PutCell(grid, 1, 1, 2, 1);
  report.totals.totalTime = 7200000;
  ComputeGradingAreas(report, grid);
  EXPECT_EQ(report.totals.onGradeArea, 4.0);
  EXPECT_EQ(report.totals.onGradeRate, 2.0);
  EXPECT_EQ(report.totals.passAreas, (std::vector<double>{1.0, 0.0, 0.0, 0.0, 4.0}));
  EXPECT_EQ(OnGradeRate(10.0, 0), 0.0);
  // 1800000 ms is half an hour, so 10.0 becomes 20.0 per hour.
  EXPECT_EQ(OnGradeRate(10.0, 1800000), 20.0);
}

TEST(GradingReportRows, RowsInOrderWithLabelsAndUnits)
{
  // One hour ahead of UTC, so the period's start at second 0 reads 01:00:00 in local time and
  // 00:00:00 once UTC is chosen.
  testsupport::ZoneGuard zone("<+01>-1");
  GradingReport report;
  GradingParameters& p = report.parameters;
  p.surfaceName = L"Finished grade";
  p.onGradeTolerance = 0.05;
  p.elevationOffset = -0.125;
  p.speedRangeDivide = 1.5f;
  GradingTotals& t = report.totals;
  // The times, in milliseconds, cover the forms of the duration text: 3723000 is "1h, 2m, 3s";
  // 61000 has no hours and drops them; 1000 keeps its zero minutes as "0m, 1s"; 999 is "< 1s"; and
  // 0 is "0s".
  t.totalTime = 3723000;
  t.idleTime = 999;
  t.speedRange1Time = 61000;
  t.speedRange2Time = 0;
  t.automaticTime = 1000;
  t.withinToleranceTime = 2000;
  t.outsideToleranceTime = 3000;
  t.reverseTime = 4000;
  t.onGradeArea = 1.25;
  t.onGradeRate = 2.5;
  // Each entry adds one row at the end, labelled with its index plus one, so two entries make 19
  // fixed rows into 21. The two blank separator rows are among the 19.
  t.passAreas = {0.5, 0.75};
  ReportContext context{L"Dozer 7", 0, 86400, false};

  const UnitsPtr units = MetricUnits();
  const std::vector<ReportRow> rows = BuildReportRows(report, context, *units);
  // Distances and speeds have four decimals, areas and rates three.
  const std::pair<const wchar_t*, const wchar_t*> expected[] = {
      {L"Machine name:", L"Dozer 7"},
      {L"Reference surface name:", L"Finished grade"},
      {L"Query started:", L"01/01/70,  01:00:00"},
      {L"Query ended:", L"01/02/70,  01:00:00"},
      {L"On-grade tolerance:", L"0.0500m"},
      {L"Surface offset:", L"-0.1250m"},
      {L"Speed-range trigger:", L"1.5000m/s"},
      {L"", L""},
      {L"Total time:", L"1h, 2m, 3s"},
      {L"", L""},
      {L"Idle time:", L"< 1s"},
      {L"Time in speed range 1:", L"1m, 1s"},
      {L"Time in speed range 2:", L"0s"},
      {L"Time in automatic:", L"0m, 1s"},
      {L"Time when machine is within on-grade tolerance:", L"0m, 2s"},
      {L"Time when machine is out of on-grade tolerance:", L"0m, 3s"},
      {L"Time when machine is in reverse:", L"0m, 4s"},
      {L"Total area where machine is within on-grade tolerance:", L"1.250m\u00b2"},
      {L"Average rate where machine is within on-grade tolerance:", L"2.500m\u00b2/h"},
      {L"Total area where machine has made 1 passes on-grade:", L"0.500m\u00b2"},
      {L"Total area where machine has made 2 passes on-grade:", L"0.750m\u00b2"},
  };
  // Fatal, because the loop indexes both lists by the same counter.
  ASSERT_EQ(rows.size(), std::size(expected));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_STREQ(rows[i].label.GetString(), expected[i].first) << i;
    EXPECT_STREQ(rows[i].value.GetString(), expected[i].second) << i;
  }

  // Times in UTC; distances in feet; no pass-count rows: the report ends after the rate.
  context.timesInUtc = true;
  // Only the distance unit changes. The stored tolerance stays in meters and is converted for the
  // text: 0.05 / 0.3048 is 0.1640 feet.
  units->SetHorizontalDistance(hdist_IntFeet);
  // t refers to report.totals, so this empties the list of the report built next.
  t.passAreas.clear();
  const std::vector<ReportRow> other = BuildReportRows(report, context, *units);
  ASSERT_EQ(other.size(), 19u);
  EXPECT_STREQ(other[2].value.GetString(), L"01/01/70,  00:00:00");
  EXPECT_STREQ(other[3].value.GetString(), L"01/02/70,  00:00:00");
  EXPECT_STREQ(other[4].value.GetString(), L"0.1640'");
  EXPECT_STREQ(other[18].label.GetString(), L"Average rate where machine is within on-grade tolerance:");
}

TEST(GradingReportRows, WrittenFileHoldsTwoColumnsAndQuotesTextsWithCommas)
{
  testsupport::TempFolder folder("duskel-rows");
  ASSERT_TRUE(folder.Made());
  ExportFormat_csv csv({IDS_CSV_NAME, IDS_CSV_DESCRIPTION, IDS_CSV_FILTER, IDS_CSV_EXTENSIONS});
  // The rows cover the cases of the writer: quote marks without a comma, which are written
  // unchanged, an empty row, which becomes a bare line end without a comma, and a value with
  // commas, which is put in quotes.
  const std::vector<ReportRow> rows = {
      {L"Machine name:", L"Grader \"North\""},
      {L"", L""},
      {L"Total time:", L"1h, 2m, 3s"},
      {L"Idle time:", L"< 1s"},
  };
  const std::filesystem::path path = folder.Path() / "report.csv";
  ASSERT_TRUE(WriteReportRows(csv, CString(path.wstring().c_str()), rows));
  // The file starts with the UTF-8 byte order mark. The escape \xBF ends only because M is not a
  // hex digit; a first label starting with A to F would be read as part of it and would need a
  // split literal.
  const std::string written = "\xEF\xBB\xBFMachine name:,Grader \"North\"\r\n"
                              "\r\n"
                              "Total time:,\"1h, 2m, 3s\"\r\n"
                              "Idle time:,< 1s\r\n";
  EXPECT_EQ(ReadFileBytes(path), written);

  // A file that cannot be created (no such folder, a folder's own name) fails; the report
  // written before stays as it was.
  EXPECT_FALSE(WriteReportRows(csv, CString((folder.Path() / "missing" / "r.csv").wstring().c_str()), rows));
  // Here the target is the existing folder itself, which cannot be opened as a file for writing.
  EXPECT_FALSE(WriteReportRows(csv, CString(folder.Path().wstring().c_str()), rows));
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "missing"));
  EXPECT_EQ(ReadFileBytes(path), written);
}
