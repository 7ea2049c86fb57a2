/*
 * Turns time spans into short display texts, dropping fractions of a second instead of rounding.
 * Both public conversions settle their smallest values themselves and pass whole seconds to one
 * shared formatter; the labelled line builds on the float conversion.
 */
#include "nimqext_plugins/common/QueryDuration.h"

#include "nimqext_plugins/common/PluginLibrary.h"

#include <cmath>
#include <limits>

namespace NIMQ_PLUGIN_NS {

namespace {

// Whole seconds as "<m>m, <s>s" below an hour, "<h>h, <m>m, <s>s" from an hour on.
CString HoursMinutesSeconds(unsigned long long total)
{
  // 3725 seconds, for example, split into h = 1, m = 2 and s = 5.
  const unsigned long long h = total / 3600, m = (total % 3600) / 60, s = total % 60;
  CString text;
  if (h >= 1)
    text.Format(L"%lluh, %llum, %llus", h, m, s);
  else
    text.Format(L"%llum, %llus", m, s);
  return text;
}

} // namespace

CString QueryDurationText(float elapsedSeconds)
{
  // Written as a negation because comparisons with NaN are false: NaN and negative times end here
  // too.
  if (!(elapsedSeconds >= 1.0f))
    return CString(L"< 1s");
  // As a float the maximum rounds up to 4294967296, so the test below catches each value whose
  // cast would overflow.
  constexpr float kMaximum = static_cast<float>(std::numeric_limits<unsigned>::max());
  const unsigned total = elapsedSeconds >= kMaximum ? std::numeric_limits<unsigned>::max()
                                                    : static_cast<unsigned>(elapsedSeconds);
  return HoursMinutesSeconds(total);
}

CString DurationText(std::uint64_t milliseconds)
{
  const std::uint64_t total = milliseconds / 1000;
  if (total == 0)
    return CString(milliseconds != 0 ? L"< 1s" : L"0s");
  return HoursMinutesSeconds(total);
}

CString QueryDurationLine(UINT labelId, float elapsedSeconds)
{
  return LoadPluginString(labelId) + L" " + QueryDurationText(elapsedSeconds);
}

} // namespace NIMQ_PLUGIN_NS
