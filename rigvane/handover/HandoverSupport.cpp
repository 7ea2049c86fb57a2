/*
 * Reads the state of a total station and turns it into button faces, captions and progress-bar
 * numbers. No function keeps state: each call asks the instrument afresh, so callers repeat the
 * calls to follow changes. ShowTracking and ShowActivate choose a face and leave the drawing to
 * Paint, which gets its caption through Text.
 */
#include "rigvane/handover/HandoverSupport.h"

#include "dovrel/totalstation/HalvexRoboticTS.h"
#include "pemrin/BitmapButton.h"
#include "tessam/GeoPoint.h"

#include <cmath>

namespace handover {

namespace {

// The standby flag is the sensor's "no change event" member: a take-over sets it on the
// instrument that hands over and clears it on the one that takes over. The sensor keeps it
// protected; this names it for reading only.
struct StandbyFlag : CPositionSensor {
  using CPositionSensor::m_bNoChangeEvent;
};

constexpr unsigned kProgressTop = 0xFFFF;

} // namespace

CString Text(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

bool IsStandby(const CPositionSensor* sensor)
{
  // The using-declaration leaves the pointer a member of CPositionSensor, so it applies to any
  // sensor without a cast to StandbyFlag.
  return sensor && (sensor->*(&StandbyFlag::m_bNoChangeEvent)).load();
}

bool IsOnline(CHalvexRoboticTS* station, CGeoPoint* at)
{
  if (!station)
    return false;
  CString reason;
  if (!station->PositionDataValid(reason, true))
    return false;
  CGeoPoint point;
  if (!station->GetPosition(point))
    return false;
  // Written only after both checks pass, so a failed call leaves the caller's point as it was.
  if (at)
    *at = point;
  return true;
}

unsigned ProgressUpperBound(double metres)
{
  // The negated comparison also catches NaN, for which a plain "metres <= 0.0" would be false.
  if (!(metres > 0.0))
    return 0;
  const double millimetres = metres * 1000.0;
  // The clamp is tested in double, before the cast, because converting an out-of-range double to
  // unsigned is undefined. 1.2345 m gives 1234, 70 m gives 65535.
  return millimetres >= kProgressTop ? kProgressTop : static_cast<unsigned>(millimetres);
}

unsigned ProgressPosition(double metres)
{
  if (metres == kNoValue || !(metres > 0.0))
    return 0;
  const double millimetres = std::trunc(metres * 1000.0);
  return millimetres >= kProgressTop ? kProgressTop : static_cast<unsigned>(millimetres);
}

VU21BitmapButton* TextButton(CWnd* parent, UINT id, UINT textId, HFONT font)
{
  return new VU21BitmapButton(parent, id, Text(textId), kDefaultColour, kDefaultColour, kDefaultColour, font,
                              kDefaultColour, 0, false);
}

void Paint(VU21BitmapButton* button, UINT textId, COLORREF face, HFONT font)
{
  if (!button)
    return;
  button->Update(Text(textId), face, kDefaultColour, kDefaultColour, font, kDefaultColour, TRUE);
}

void ShowTracking(CHalvexRoboticTS* station, VU21BitmapButton* button, bool offline, HFONT font)
{
  if (!station || !button)
    return;
  if (offline)
    Paint(button, text::kOffline, kRed, font);
  else if (station->IsTracking())
    Paint(button, text::kTracking, kGreen, font);
  else if (station->IsSearching())
    Paint(button, text::kSearching, kRed, font);
  else
    Paint(button, text::kNotTracking, kRed, font);
}

void ShowActivate(CHalvexRoboticTS* station, VU21BitmapButton* button, bool offline, HFONT font)
{
  if (!station || !button)
    return;
  if (offline) {
    // Offline outranks standby and transition.
    Paint(button, text::kOffline, kRed, font);
  } else if (IsStandby(station)) {
    Paint(button, text::kActivate, kBlue, font);
    button->EnableWindow(TRUE);
  } else if (station->isTransitioning()) {
    Paint(button, text::kTransitioning, kYellow, font);
    button->EnableWindow(TRUE);
  } else {
    Paint(button, text::kActive, kGreen, font);
    button->EnableWindow(FALSE);
  }
}

} // namespace handover
