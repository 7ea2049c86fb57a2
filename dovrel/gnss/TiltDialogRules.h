// The decisions of the receiver tilt dialogs, kept apart from the windows so that they can be
// checked on their own: the setup dialog's warning line for a tilt reading, and what the
// calibration dialog's one-second count-down does with the receiver's remaining time.
#pragma once

#include "platform/base/String.h"

namespace tiltdialog {

inline constexpr double kUndefinedAngle = 2e-308;
inline constexpr int kUndefinedInteger = 2147483647;
// Tilt at or beyond 15 degrees about either axis is too much for the receiver's compensation.
inline constexpr double kTiltLimit = 0.2617993877991494;
// A magnetic field magnitude from this value on disturbs the compass.
inline constexpr int kInterferenceMagnitude = 91;

// Which warning a tilt update while tilt mode is ticked gives, in the order the tests apply.
enum class TiltWarningKind { None, CalibrationRequired, TiltOver, MagneticInterference };
TiltWarningKind ClassifyTilt(bool calibrationNeeded, double tiltX, double tiltY, int magnitude);
// The warning line of that classification.
CString TiltWarning(bool calibrationNeeded, double tiltX, double tiltY, int magnitude);

// One tick of the calibration count-down. `remaining` is what the receiver answered, or nothing
// (`remainingRead` false) when it could not be asked.
struct CountdownStep {
  bool restart = false;       // start the one-second timer again
  bool showCountdown = false; // show `shown` in the count-down
  int shown = 0;
  bool disableButtons = false; // disable the three Calibr. buttons, OK and Cancel
  bool enableButtons = false;  // enable the five again
  bool refresh = false;        // read the stage, marks and times again
};
// `buttonsEnabled` is the level Calibr. button's state, which stands for all five.
CountdownStep NextCountdownStep(bool remainingRead, int remaining, int stage, bool buttonsEnabled);

} // namespace tiltdialog
