/*
 * Switches a page's timer, reading and Calibrate button together on one online flag.
 */
#include "rigvane/setup/CalibrationPageSupport.h"

#include "pemrin/AngleEdit.h"
#include "platform/mfc/Wnd.h"
#include "zentha/GeoTypes.h"

namespace calibration_page {

void FollowMeasuringSensor(CWnd& page, bool online, UINT_PTR timerId, UINT periodMs, bool& timerRunning,
                           CAngleEdit& reading, UINT calibrateId)
{
  if (online) {
    // Starting only when stopped keeps a running timer's period undisturbed; if SetTimer fails,
    // the flag stays false and the next call tries again.
    if (!timerRunning)
      timerRunning = page.SetTimer(timerId, periodMs, nullptr) != 0;
  } else {
    if (timerRunning)
      page.KillTimer(timerId);
    timerRunning = false;
    reading.m_value = GEO_UNSET;
  }
  if (CWnd* calibrate = page.GetDlgItem(static_cast<int>(calibrateId)))
    calibrate->ShowWindow(online ? SW_SHOW : SW_HIDE);
}

} // namespace calibration_page
