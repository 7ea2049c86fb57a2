// The filling of the machine status report's results page (dialog 5003) after a run, on any
// window made from that template: the frame's outcome, file and duration, then on success the
// position counts and either the short "Query Statistics" group or, with dropped positions, the
// taller "Export Statistics" group with the reasons for drops.
#pragma once

#include "nimqext_plugins/common/PluginNamespace.h"
#include "nimqext_plugins/common/ResultsSummary.h"
#include "platform/base/String.h"

#include <cstdint>

class CWnd;

namespace mst_rpt {

class JorvexQueryObject;

// The reasons for drops of the bits: "Invalid POI's" (bit 0), joined by ", ".
CString DropReasonsText(std::uint32_t reasons);

RunOutcome FillResultsSummary(CWnd& page, JorvexQueryObject& object);

} // namespace mst_rpt
