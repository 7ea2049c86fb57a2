// The filling of the grid update's results page (dialog 5002) after a run, on any window made from
// that template: the outcome in the status line; after a successful run the duration and five
// counts, in the short "Update Statistics" group, or with dropped positions in the tall one with
// the reasons for drops.
#pragma once

#include "nimqext_plugins/common/PluginNamespace.h"
#include "nimqext_plugins/common/ResultsSummary.h"
#include "nimqext_plugins/lumbrak/TarvelloLumbrakr.h"
#include "platform/base/String.h"

#include <vector>

class CWnd;

namespace grd_upd {

class LumbrakQueryObject;

// The five count lines: total positions, valid positions, updated cells, dropped positions,
// dropped cells.
std::vector<CString> StatisticsLines(const UpdateStatistics& statistics);
// The reasons of the drop bits joined by ", ": the first of the three cell reasons that is set,
// then the flag filter's (worded by the run's required flags), invalid points, outside the
// perimeter, distance.
CString DropReasonsText(std::uint32_t reasons, const FlagFilter& filter);

RunOutcome FillResultsSummary(CWnd& page, LumbrakQueryObject& object);

} // namespace grd_upd
