// What the grading report's two pages show and decide, apart from their windows: the surface
// list's entries, when Execute and Save may be pressed, the idle trigger's seconds on the page
// against its milliseconds in the query object, and the results page's statistics and reasons
// for dropped positions.
#pragma once

#include "nimqext_plugins/common/PluginNamespace.h"
#include "nimqext_plugins/duskel/GradingReport.h"
#include "platform/base/String.h"

#include <cstdint>
#include <vector>

class CQJ3File;

namespace gra_rpt {

// The list's type text of a surface kind: "Tin" (0), "Plane" (1), "Road" (2), "Grid" (4), else
// empty.
CString SurfaceTypeText(int kind);

struct SurfaceEntry {
  CString type;
  CString name;
};
// Every surface of the project, in the project's order (none without a project).
std::vector<SurfaceEntry> SurfaceEntries(const CQJ3File* project);
// The index of the first entry whose name equals `name` ignoring case; -1 when none does.
int FindSurfaceEntry(const std::vector<SurfaceEntry>& entries, const CString& name);

// The value an empty number edit reads.
constexpr double kEmptyEditValue = 2e-308;

// The configure page's values that decide its Execute and Save buttons.
struct ExecuteInputs {
  CString fileName;
  bool surfaceSelected = false;
  int passCounts = 0;
  double tolerance = 0.0;
  double idleSeconds = 0.0;
  double speedTrigger = 0.0;
  double cellSize = 0.0;
};
// A target file, a surface, pass counts, tolerance and idle trigger not negative, a speed trigger
// typed and a cell size above 0.
bool ExecuteButtonsEnabled(const ExecuteInputs& inputs);

// The idle trigger as the page shows it (seconds) and as the query object keeps it (milliseconds,
// seconds x 1000 truncated; a value below 0 or not a number keeps 0, one past the 32-bit range
// its largest value).
double IdleTriggerSeconds(std::uint32_t milliseconds);
std::uint32_t IdleTriggerMilliseconds(double seconds);

// The results page's statistics lines: total, valid and dropped positions.
std::vector<CString> PositionStatistics(const GradingTotals& totals);
// The reasons for drops of the bits: "Invalid POI's" (bit 0) and "Distance Too Large" (bit 1),
// joined by ", ".
CString DropReasonsText(std::uint32_t reasons);

} // namespace gra_rpt
