/*
 * Turns a finished run into areas, labelled rows and a file. ComputeGradingAreas must run first,
 * while the grid still exists, because it stores the areas and the rate in the totals that
 * BuildReportRows reads. BuildReportRows then formats parameters, times and areas in the user's
 * units, and WriteReportRows sends the rows through the chosen format's writer. None of the later
 * steps needs the grid or the surface.
 */
#include "nimqext_plugins/duskel/GradingReportRows.h"

#include "nimqext_plugins/common/QueryDuration.h"

#include "nimqext_plugins/common/ExportFormat.h"
#include "nimqext_plugins/common/FileWriter.h"
#include "nimqext_plugins/common/PluginLibrary.h"
#include "nimqext_plugins/duskel/DuskelLumbrakr.h"
#include "nimqext_plugins/duskel/SparseGrid.h"
#include "nimqext_plugins/duskel/resources/DuskelResources.h"
#include "pemrin/QuantityUnits.h"
#include "platform/base/DateFormat.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace gra_rpt {

namespace {

constexpr double kMsPerHour = 3600000.0;
// The buffer every formatted quantity of the report goes through.
constexpr int kQuantityChars = 66;

CString HDistance(const CQuantityUnits& units, double metres)
{
  // Zero-filled, so the text is empty rather than garbage if the formatter writes nothing.
  wchar_t buffer[kQuantityChars] = {};
  units.FormatHDistance(metres, 4, buffer, kQuantityChars);
  return CString(buffer);
}

CString Area(const CQuantityUnits& units, double squareMetres)
{
  wchar_t buffer[kQuantityChars] = {};
  units.FormatArea(squareMetres, 3, buffer, kQuantityChars);
  return CString(buffer);
}

} // namespace

// Square metres per hour. An area of 500 over 1,800,000 ms is 500 / 0.5 h = 1000; a run without
// counted time gives 0 instead of a division by zero.
double OnGradeRate(double area, std::uint64_t totalMs)
{
  if (totalMs == 0)
    return 0.0;
  return area / (static_cast<double>(totalMs) / kMsPerHour);
}

void ComputeGradingAreas(GradingReport& report, const guSparseGrid& grid)
{
  GradingTotals& totals = report.totals;
  const double c = grid.CellSize();
  // A negative count becomes 0, since cast to size_t it would ask for an enormous histogram.
  const int passes = report.parameters.passCounts > 0 ? report.parameters.passCounts : 0;
  std::vector<std::uint64_t> histogram(static_cast<std::size_t>(passes), 0);
  // Cells with more passes than the histogram has entries count in the total but in no entry, so
  // the pass areas can add up to less than the on-grade area.
  const std::uint64_t onGrade = CountOnGradeCells(grid.Blocks(), histogram);
  if (onGrade > 0) {
    // Cell side squared times the number of cells: 200 cells of 0.5 m give 0.5 * (0.5 * 200) = 50
    // square metres.
    totals.onGradeArea = c * (c * static_cast<double>(onGrade));
    totals.onGradeRate = OnGradeRate(totals.onGradeArea, totals.totalTime);
  }
  // Entries are appended, so passAreas must be empty on entry; OnExecute_Init sees to that by
  // resetting the totals. A histogram entry without cells still gets its row, with area 0.
  for (const std::uint64_t cells : histogram)
    totals.passAreas.push_back(c * (c * static_cast<double>(cells)));
}

CString FormatPeriodTime(std::int64_t seconds, bool utc)
{
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm calendar{};
  // Both conversions return null when the time cannot be expressed as a calendar date; the report
  // then shows an empty field.
  if (utc ? !gmtime_r(&t, &calendar) : !localtime_r(&t, &calendar))
    return CString();
  if (calendar.tm_year + 1900 < 1 || calendar.tm_year + 1900 > 30827)
    return CString(); // beyond a calendar record's years
  SYSTEMTIME record{};
  // The calendar counts years from 1900 and months from 0, while the record takes the full year
  // and months from 1. Both count weekdays from Sunday as 0, so that one is copied unchanged.
  record.wYear = static_cast<WORD>(calendar.tm_year + 1900);
  record.wMonth = static_cast<WORD>(calendar.tm_mon + 1);
  record.wDayOfWeek = static_cast<WORD>(calendar.tm_wday);
  record.wDay = static_cast<WORD>(calendar.tm_mday);
  record.wHour = static_cast<WORD>(calendar.tm_hour);
  record.wMinute = static_cast<WORD>(calendar.tm_min);
  record.wSecond = static_cast<WORD>(std::min(calendar.tm_sec, 59)); // a leap second as its minute's last
  // The user's short date and time of day.
  wchar_t date[128] = {};
  wchar_t time[32] = {};
  // Both calls return 0 on failure, and either failure empties the whole text, so a date is never
  // shown without its time.
  if (GetDateFormatW(LOCALE_NEUTRAL, 0, &record, nullptr, date, 128) <= 0 ||
      GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &record, nullptr, time, 32) <= 0)
    return CString();
  return CString(date) + L",  " + CString(time);
}

std::vector<ReportRow> BuildReportRows(const GradingReport& report, const ReportContext& context,
                                       const CQuantityUnits& units)
{
  const GradingParameters& p = report.parameters;
  const GradingTotals& t = report.totals;
  const auto row = [](UINT id, const CString& value) { return ReportRow{LoadPluginString(id), value}; };
  // The order here is the order in the file. A default-constructed ReportRow serves as a blank
  // separator line.
  std::vector<ReportRow> rows = {
      row(IDS_ROW_MACHINE_NAME, context.machineName),
      row(IDS_ROW_SURFACE_NAME, p.surfaceName),
      row(IDS_ROW_QUERY_STARTED, FormatPeriodTime(context.periodStart, context.timesInUtc)),
      row(IDS_ROW_QUERY_ENDED, FormatPeriodTime(context.periodEnd, context.timesInUtc)),
      row(IDS_ROW_TOLERANCE, HDistance(units, p.onGradeTolerance)),
      row(IDS_ROW_SURFACE_OFFSET, HDistance(units, p.elevationOffset)),
      row(IDS_ROW_SPEED_TRIGGER,
          HDistance(units, p.speedRangeDivide) + LoadPluginString(IDS_SUFFIX_PER_SECOND)),
      ReportRow{},
      row(IDS_ROW_TOTAL_TIME, DurationText(t.totalTime)),
      ReportRow{},
      row(IDS_ROW_IDLE_TIME, DurationText(t.idleTime)),
      row(IDS_ROW_SPEED_RANGE_1, DurationText(t.speedRange1Time)),
      row(IDS_ROW_SPEED_RANGE_2, DurationText(t.speedRange2Time)),
      row(IDS_ROW_AUTOMATIC, DurationText(t.automaticTime)),
      row(IDS_ROW_WITHIN_TOLERANCE, DurationText(t.withinToleranceTime)),
      row(IDS_ROW_OUTSIDE_TOLERANCE, DurationText(t.outsideToleranceTime)),
      row(IDS_ROW_REVERSE, DurationText(t.reverseTime)),
      row(IDS_ROW_ON_GRADE_AREA, Area(units, t.onGradeArea)),
      row(IDS_ROW_ON_GRADE_RATE, Area(units, t.onGradeRate) + LoadPluginString(IDS_SUFFIX_PER_HOUR)),
  };
  const CString passLabel = LoadPluginString(IDS_ROW_PASS_AREA);
  for (std::size_t i = 0; i < t.passAreas.size(); ++i) {
    CString label;
    // The label's format string takes the pass count, which is one more than the index: entry 0 is
    // the area with 1 pass.
    label.Format(passLabel.GetString(), static_cast<int>(i + 1));
    rows.push_back(ReportRow{label, Area(units, t.passAreas[i])});
  }
  return rows;
}

// True only if opening, every record and closing all succeed. The writer goes back to the format
// that created it on every path after creation.
bool WriteReportRows(ExportFormat& format, const CString& path, const std::vector<ReportRow>& rows)
{
  FileWriter* writer = format.CreateWriter();
  if (!writer)
    return false;
  bool written = writer->Open(path);
  if (written) {
    // The write stands before && so that it is attempted for each row even after an earlier one
    // failed, while the failure is still remembered.
    for (const ReportRow& r : rows)
      written = writer->WriteRecord({r.label, r.value}) && written;
    // Close is likewise called whatever happened to the rows, and its own failure counts as a
    // failed write.
    written = writer->Close() && written;
  }
  format.DestroyWriter(writer);
  return written;
}

} // namespace gra_rpt
