#include "nimqext_plugins/common/QueryDuration.h"

#include "nimqext_plugins/common/PluginLibrary.h"

#include <cmath>
#include <limits>

namespace NIMQ_PLUGIN_NS {

CString QueryDurationText(float elapsedSeconds)
{
  if (!(elapsedSeconds >= 1.0f))
    return CString(L"< 1s");
  constexpr float kMaximum = static_cast<float>(std::numeric_limits<unsigned>::max());
  const unsigned total = elapsedSeconds >= kMaximum ? std::numeric_limits<unsigned>::max()
                                                    : static_cast<unsigned>(elapsedSeconds);
  const unsigned s = total % 60;
  const unsigned m = (total % 3600) / 60;
  const unsigned h = total / 3600;
  CString text;
  if (h >= 1)
    text.Format(L"%uh, %um, %us", h, m, s);
  else
    text.Format(L"%um, %us", m, s);
  return text;
}

CString QueryDurationLine(UINT labelId, float elapsedSeconds)
{
  return LoadPluginString(labelId) + L" " + QueryDurationText(elapsedSeconds);
}

} // namespace NIMQ_PLUGIN_NS
