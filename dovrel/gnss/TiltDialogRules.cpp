#include "dovrel/gnss/TiltDialogRules.h"

#include <cmath>

namespace tiltdialog {

CString TiltWarning(bool calibrationNeeded, double tiltX, double tiltY, int magnitude)
{
  if (calibrationNeeded)
    return L"Tilt calibration required";
  // Undefined tilt clears the line instead of raising a warning.
  if (tiltX == kUndefinedAngle || tiltY == kUndefinedAngle)
    return CString();
  if (std::fabs(tiltX) >= kTiltLimit || std::fabs(tiltY) >= kTiltLimit)
    return L"Tilt over!";
  if (magnitude == kUndefinedInteger || magnitude < kInterferenceMagnitude)
    return CString();
  return L"Magnetic interference too high!";
}

CountdownStep NextCountdownStep(bool remainingRead, int remaining, int stage, bool buttonsEnabled)
{
  CountdownStep step;
  if (!remainingRead) {
    // The count-down ends here; the buttons come back, or the dialog could never be closed.
    step.enableButtons = true;
    return step;
  }
  if (remaining >= 1) {
    step.showCountdown = true;
    step.shown = remaining;
    step.disableButtons = buttonsEnabled;
    step.restart = true;
  } else if (stage == 2) {
    // The compass alignment reports 0 while it still runs: show 1 and keep counting.
    step.showCountdown = true;
    step.shown = remaining + 1;
    step.enableButtons = !buttonsEnabled;
    step.restart = true;
  } else {
    step.enableButtons = true;
    step.refresh = true;
  }
  return step;
}

} // namespace tiltdialog
