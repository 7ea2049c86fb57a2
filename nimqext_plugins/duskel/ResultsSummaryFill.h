// The filling of the grading report's results page (dialog 5002) after a run, on any window made
// from that template: the frame's outcome, file and duration, then on success the position counts
// and either the short "Query Statistics" group or, with dropped positions, the taller "Export
// Statistics" group with the reasons for drops.
#pragma once

#include "nimqext_plugins/common/PluginNamespace.h"
#include "nimqext_plugins/common/ResultsSummary.h"

class CWnd;

namespace gra_rpt {

class DuskelQueryObject;

RunOutcome FillResultsSummary(CWnd& page, DuskelQueryObject& object);

} // namespace gra_rpt
