// The duration line of a report's results page: the elapsed seconds of the last run, truncated to
// whole seconds, as "< 1s" below one second, "<m>m, <s>s" below an hour, "<h>h, <m>m, <s>s" from
// an hour on.
#pragma once

#include "nimqext_plugins/common/PluginNamespace.h"
#include "platform/base/String.h"

namespace NIMQ_PLUGIN_NS {

// A time that is no number or below one second reads "< 1s"; one beyond the 32-bit count of
// seconds reads as that count.
CString QueryDurationText(float elapsedSeconds);
// The plug-in's label (string `labelId`, "Query duration:"), a blank, then the text above.
CString QueryDurationLine(UINT labelId, float elapsedSeconds);

} // namespace NIMQ_PLUGIN_NS
