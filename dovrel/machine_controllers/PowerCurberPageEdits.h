// The eight settings both curber controllers' diagnostics pages edit: the six multipliers, the
// whole track length and the pzGPS loss time-out (ms). A page loads them when it opens and hands
// each to its controller as the user types it; a text that is no number leaves the setting.
#pragma once

#include "dovrel/can/ControllerMenus.h"
#include "platform/base/String.h"

namespace power_curber_page {

constexpr UINT kElevationFront = 15494;
constexpr UINT kElevationRear = 15504;
constexpr UINT kCrossTrackFront = 15455;
constexpr UINT kCrossTrackRear = 15458;
constexpr UINT kSteeringFront = 15841;
constexpr UINT kSteeringRear = 15844;
constexpr UINT kTrackLength = 15877;
constexpr UINT kNopzTimeout = 15725;

template <class Page, class Controller> void LoadEdits(Page& page, Controller& c)
{
  CString text;
  auto integer = [&](UINT id, long long value) {
    text.Format(L"%lld", value);
    page.SetDlgItemText(id, text);
  };
  integer(kElevationFront, c.ElevationMultiplierFront());
  integer(kElevationRear, c.ElevationMultiplierRear());
  integer(kCrossTrackFront, c.CrossTrackMultiplierFront());
  integer(kCrossTrackRear, c.CrossTrackMultiplierRear());
  integer(kSteeringFront, c.SteeringMultiplierFront());
  integer(kSteeringRear, c.SteeringMultiplierRear());
  text.Format(L"%.3f", c.TrackLength());
  page.SetDlgItemText(kTrackLength, text);
  integer(kNopzTimeout, c.NopzTimeout());
}

// The edit `id` changed: its value goes to the controller at once.
template <class Page, class Controller> void ApplyEdit(Page& page, Controller& c, UINT id)
{
  using controller_menus::ReadInt;
  int i = 0;
  double d = 0.0;
  switch (id) {
  case kElevationFront:
    if (ReadInt(page, id, i))
      c.SetElevationMultiplierFront(i);
    break;
  case kElevationRear:
    if (ReadInt(page, id, i))
      c.SetElevationMultiplierRear(i);
    break;
  case kCrossTrackFront:
    if (ReadInt(page, id, i))
      c.SetCrossTrackMultiplierFront(i);
    break;
  case kCrossTrackRear:
    if (ReadInt(page, id, i))
      c.SetCrossTrackMultiplierRear(i);
    break;
  case kSteeringFront:
    if (ReadInt(page, id, i))
      c.SetSteeringMultiplierFront(i);
    break;
  case kSteeringRear:
    if (ReadInt(page, id, i))
      c.SetSteeringMultiplierRear(i);
    break;
  case kTrackLength:
    if (controller_menus::ReadReal(page, id, d))
      c.SetTrackLength(d);
    break;
  case kNopzTimeout:
    if (ReadInt(page, id, i) && i >= 0)
      c.SetNopzTimeout(static_cast<DWORD>(i));
    break;
  default:
    break;
  }
}

} // namespace power_curber_page
