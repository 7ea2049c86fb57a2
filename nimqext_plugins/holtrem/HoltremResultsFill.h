// The filling of the generic export's results page (dialog 5003) after a run, on any window made
// from that template: the frame's outcome, file and duration, then on success the machine and
// record counts, the Open and Explore links when a record was exported, and the reasons for
// drops when records were dropped.
#pragma once

#include "nimqext_plugins/common/PluginNamespace.h"
#include "nimqext_plugins/common/ResultsSummary.h"
#include "platform/base/String.h"

#include <vector>

class CWnd;

namespace gen_exp {

class HoltremQueryObject;
struct ExportStatistics;

// "Total Machines:  n" ... "Dropped Records:  n", in the page's order.
std::vector<CString> ExportStatisticsLines(const ExportStatistics& stats);
// The excluded flags met, the required flags missed (each a heading line and the flag names
// joined by ", ", then an empty line) and the area filter, in that order; empty when none.
CString DropReasonsText(const ExportStatistics& stats);

RunOutcome FillResultsSummary(CWnd& page, HoltremQueryObject& object);

} // namespace gen_exp
