// What the sensor calibration pages share: a page that shows the live reading of the sensor it
// calibrates with, and offers Calibrate, only while that sensor is online.
#pragma once

#include "platform/base/WinTypes.h"

class CAngleEdit;
class CWnd;

namespace calibration_page {

// Each time `page` is shown: while the measuring sensor is `online`, the page's timer `timerId`
// runs (started, every `periodMs`, when it does not run yet) and Calibrate (control
// `calibrateId`) is shown; otherwise the timer is stopped, `reading` is emptied and Calibrate is
// hidden. `timerRunning` is whether the timer runs, before the call and after it.
void FollowMeasuringSensor(CWnd& page, bool online, UINT_PTR timerId, UINT periodMs, bool& timerRunning,
                           CAngleEdit& reading, UINT calibrateId);

} // namespace calibration_page
