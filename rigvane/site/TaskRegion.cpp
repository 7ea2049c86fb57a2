/*
 * Turns a site task's areas into closed polylines with Windows colours, and builds the text lines
 * of the task tree. The text helpers keep no state: they combine captions from the string table
 * with numbers formatted by the given unit system.
 */
#include "rigvane/site/TaskRegion.h"

#include "pemrin/QuantityUnits.h"

#include <cmath>

namespace {

// The texts of the task tree.
constexpr UINT kDaysText = 13335;
constexpr UINT kScheduledDurationText = 13404;
constexpr UINT kEstimatedQuantityText = 13405;
constexpr UINT kHoursText = 13511;
constexpr UINT kRegionsText = 14052;

constexpr std::uint32_t kWorkingDaySeconds = 28800;
constexpr std::uint32_t kHourSeconds = 3600;

CString Text(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

} // namespace

CSiteTaskRegion::~CSiteTaskRegion() = default;

CSiteTaskRegion CSiteTaskRegion::FromArea(const qelv_vesk::CVeskArea& area)
{
  CSiteTaskRegion region;
  for (std::size_t i = 0; i < area.GetSizeOfPolygon(); ++i) {
    const qelv_vesk::VeskPoint point = area.GetPoint(i);
    // The polyline point takes the northing first, so the pair is swapped; passing it in order
    // would mirror the area.
    region.Add(CGeoPoint(point.second, point.first, 0.0));
  }
  region.Close(1);
  std::uint32_t first = 0, second = 0;
  area.GetColors(first, second);
  region.m_lineColor = site_task::ColorFromServer(first);
  region.m_fillColor = site_task::ColorFromServer(second);
  region.m_regionType = area.GetRegionTypeId();
  return region;
}

namespace site_task {

COLORREF ColorFromServer(std::uint32_t rgb)
{
  // Green and the top byte stay in place while the outer two colour bytes trade places: 0x112233
  // becomes 0x332211. Applying it twice gives the input back.
  return (rgb & 0xFF00FF00u) | ((rgb >> 16) & 0xFFu) | ((rgb & 0xFFu) << 16);
}

CString DesignSurfaceText(const std::wstring& surface, double offset, const CQuantityUnits& units)
{
  wchar_t buffer[64] = {};
  units.FormatVDistance(std::fabs(offset), units.VDistPrecision(), buffer, 64);
  CString text;
  // The sign is written separately from the absolute value, so an offset of zero also shows a
  // plus.
  text.Format(L"%s (%c%s)", surface.c_str(), offset < 0.0 ? L'-' : L'+', buffer);
  return text;
}

CString DurationText(std::uint32_t seconds)
{
  CString text;
  // For 100000 seconds this gives 3 days (86400) and 3 hours (10800), and the remaining 2800
  // seconds are dropped. The casts hand plain pointers to the variadic call; the temporary strings
  // live until it returns.
  text.Format(L"%s : %i %s, %i %s", static_cast<const wchar_t*>(Text(kScheduledDurationText)),
              static_cast<int>(seconds / kWorkingDaySeconds), static_cast<const wchar_t*>(Text(kDaysText)),
              static_cast<int>((seconds % kWorkingDaySeconds) / kHourSeconds),
              static_cast<const wchar_t*>(Text(kHoursText)));
  return text;
}

CString RegionsText(std::size_t count)
{
  CString text;
  // The cast matches %i, as size_t can be wider than int.
  text.Format(L"%s (%i)", static_cast<const wchar_t*>(Text(kRegionsText)), static_cast<int>(count));
  return text;
}

CString QuantityText(float volume, const CQuantityUnits& units)
{
  wchar_t buffer[64] = {};
  units.FormatVolume(volume, 0, buffer, 64);
  CString text;
  text.Format(L"%s : %s", static_cast<const wchar_t*>(Text(kEstimatedQuantityText)), buffer);
  return text;
}

} // namespace site_task
