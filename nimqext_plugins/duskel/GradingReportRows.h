// The grading report after the last result of a run: the census of the sparse grid into areas
// and the rate, the texts of durations and of the period's times, the report's rows and their
// writing as a two-column file.
#pragma once

#include "nimqext_plugins/common/PluginNamespace.h"
#include "nimqext_plugins/duskel/GradingReport.h"
#include "platform/base/String.h"

#include <cstdint>
#include <vector>

class CQuantityUnits;

namespace gra_rpt {

class ExportFormat;
class guSparseGrid;

// Counts the grid's on-grade cells: with cell size c and n cells on grade, the on-grade area
// becomes c * (c * n) and the rate that area per hour of the total time (0 when the total time
// is 0); both keep their values when n is 0. Appends one area per pass count 1 ... P (the
// parameter; a negative P counts as 0) to the pass-count list.
void ComputeGradingAreas(GradingReport& report, const guSparseGrid& grid);

// Square metres per hour; 0 when no time passed.
double OnGradeRate(double area, std::uint64_t totalMs);

// A time of the period (seconds since 1970, UTC) as the date, a comma and two blanks, and the
// time of day: local time, or the UTC calendar time when `utc` is set. Empty when the C runtime
// cannot convert the time to a calendar time.
CString FormatPeriodTime(std::int64_t seconds, bool utc);

struct ReportRow {
  CString label;
  CString value;
};

// What the rows need besides the report record.
struct ReportContext {
  CString machineName;
  std::int64_t periodStart = 0; // seconds since 1970
  std::int64_t periodEnd = 0;
  bool timesInUtc = false;
};

// The report's rows in order, labels from the plug-in's string table, quantities in `units`.
std::vector<ReportRow> BuildReportRows(const GradingReport& report, const ReportContext& context,
                                       const CQuantityUnits& units);

// Writes the rows, label first, through a new writer of `format` into `path`; false when the
// writer could not be made or opened, a row was not written or the file not put in place (an
// earlier file of that name then stays whole).
bool WriteReportRows(ExportFormat& format, const CString& path, const std::vector<ReportRow>& rows);

} // namespace gra_rpt
