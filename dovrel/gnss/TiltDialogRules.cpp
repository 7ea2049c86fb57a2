#include "dovrel/gnss/TiltDialogRules.h"

#include <cmath>

namespace tiltdialog {

TiltWarningKind ClassifyTilt(bool calibrationNeeded, double tiltX, double tiltY, int magnitude)
{
  if (calibrationNeeded)
    return TiltWarningKind::CalibrationRequired;
  // Undefined tilt clears the line instead of raising a warning.
  if (tiltX == kUndefinedAngle || tiltY == kUndefinedAngle)
    return TiltWarningKind::None;
  if (std::fabs(tiltX) >= kTiltLimit || std::fabs(tiltY) >= kTiltLimit)
    return TiltWarningKind::TiltOver;
  if (magnitude == kUndefinedInteger || magnitude < kInterferenceMagnitude)
    return TiltWarningKind::None;
  return TiltWarningKind::MagneticInterference;
}

CString TiltWarning(bool calibrationNeeded, double tiltX, double tiltY, int magnitude)
{
  switch (ClassifyTilt(calibrationNeeded, tiltX, tiltY, magnitude)) {
  case TiltWarningKind::CalibrationRequired:
    return L"Tilt calibration required";
  case TiltWarningKind::TiltOver:
    return L"Tilt over!";
  case TiltWarningKind::MagneticInterference:
    return L"Magnetic interference too high!";
  case TiltWarningKind::None:
    break;
  }
  return CString();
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
