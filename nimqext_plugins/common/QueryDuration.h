// The duration line of a report's results page: the elapsed seconds of the last run, truncated to
// whole seconds, as "< 1s" below one second, "<m>m, <s>s" below an hour, "<h>h, <m>m, <s>s" from
// an hour on.
#pragma once

#include "nimqext_plugins/common/PluginNamespace.h"
#include "platform/base/String.h"

#include <cstdint>

namespace NIMQ_PLUGIN_NS {

// A time that is no number or below one second reads "< 1s"; one beyond the 32-bit count of
// seconds reads as that count.
CString QueryDurationText(float elapsedSeconds);
// A recorded time span of 64-bit milliseconds in the same form, whole seconds: "0s" for none,
// "< 1s" for less than a second.
CString DurationText(std::uint64_t milliseconds);
// The plug-in's label (string `labelId`, "Query duration:"), a blank, then the text above.
CString QueryDurationLine(UINT labelId, float elapsedSeconds);

} // namespace NIMQ_PLUGIN_NS
