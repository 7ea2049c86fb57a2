// The receiver tilt dialogs' decisions: the setup dialog's warning line and the calibration
// dialog's count-down, including the end of the count-down when the remaining time can no
// longer be read.
#include "dovrel/gnss/TiltDialogRules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tilt_dialog_rules_test {

using tiltdialog::kUndefinedAngle;
using tiltdialog::kUndefinedInteger;

// The rules take angles in radians, so the cases are written in degrees and converted here:
// acos(-1) is pi, and 15 becomes about 0.2618.
double Degrees(double d) { return d * std::acos(-1.0) / 180.0; }

TEST(TiltDialogRulesWarning, FollowsTheTestsInOrder)
{
  struct Case {
    const char* what;
    bool needed;
    double x, y;
    int magnitude;
    const wchar_t* text;
  };
  // The rows pin both limits and the precedence: 15 degrees already counts as over, in either
  // direction, while a magnitude of 90 is still quiet and 91 is not. A needed calibration hides a
  // tilt of 20 degrees, and an undefined X silences the line even with Y at 30.
  const Case cases[] = {
      {"14.9 degrees, 90", false, Degrees(14.9), 0.0, 90, L""},
      {"14.9 degrees, 91", false, Degrees(14.9), 0.0, 91, L"Magnetic interference too high!"},
      {"15 degrees about X", false, Degrees(15.0), 0.0, 10, L"Tilt over!"},
      {"15 degrees about Y with interference", false, 0.0, -Degrees(15.0), 200, L"Tilt over!"},
      {"calibration needed first", true, Degrees(20.0), 0.0, 200, L"Tilt calibration required"},
      {"undefined X", false, kUndefinedAngle, Degrees(30.0), 200, L""},
      {"undefined magnitude", false, 0.0, 0.0, kUndefinedInteger, L""},
  };
  // Wrapping the expected literal compares the texts, not pointers; a failing row is named and the
  // loop goes on.
  for (const Case& c : cases)
    EXPECT_EQ(tiltdialog::TiltWarning(c.needed, c.x, c.y, c.magnitude), CString(c.text)) << c.what;
}

TEST(TiltDialogRulesCountdown, RunningCountdownDisablesTheButtonsOnce)
{
  const tiltdialog::CountdownStep first = tiltdialog::NextCountdownStep(true, 12, 0, true);
  EXPECT_TRUE(first.restart);
  EXPECT_TRUE(first.showCountdown);
  EXPECT_EQ(first.shown, 12);
  EXPECT_TRUE(first.disableButtons);
  // Besides the time, only the last argument differs from the first step, so it alone decides that
  // the buttons are not disabled again.
  const tiltdialog::CountdownStep next = tiltdialog::NextCountdownStep(true, 11, 0, false);
  EXPECT_TRUE(next.restart);
  EXPECT_FALSE(next.disableButtons);
}

TEST(TiltDialogRulesCountdown, CompassAlignmentAtZeroShowsOneAndKeepsRunning)
{
  const tiltdialog::CountdownStep step = tiltdialog::NextCountdownStep(true, 0, 2, false);
  EXPECT_TRUE(step.restart);
  EXPECT_EQ(step.shown, 1);
  EXPECT_TRUE(step.enableButtons);
  EXPECT_FALSE(step.refresh);
}

TEST(TiltDialogRulesCountdown, ZeroOutsideTheAlignmentEndsWithARefresh)
{
  // Differs from the alignment case only in the third argument, 0 instead of 2.
  const tiltdialog::CountdownStep step = tiltdialog::NextCountdownStep(true, 0, 0, false);
  EXPECT_FALSE(step.restart);
  EXPECT_TRUE(step.enableButtons);
  EXPECT_TRUE(step.refresh);
}

TEST(TiltDialogRulesCountdown, UnreadableTimeEndsTheCountdownWithTheButtonsBack)
{
  // The time passed is 0 here too, but an unreadable time must not pass for a finished
  // calibration, hence no refresh.
  const tiltdialog::CountdownStep step = tiltdialog::NextCountdownStep(false, 0, 3, false);
  EXPECT_FALSE(step.restart);
  EXPECT_TRUE(step.enableButtons);
  EXPECT_FALSE(step.refresh);
}

} // namespace tilt_dialog_rules_test
