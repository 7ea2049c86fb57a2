// The network-fed Wirtgen 2D sensor: readings shown on its cab button only while the position is
// valid, the on-grade match with and without a controller, the offset shown at once, and buttons
// made, handed over and deleted.
#include "dovrel/machine_controllers/Wirtgen2DSensor.h"

#include "dovrel/tests/support/elevation2d/TestElevationInterface.h"
#include "pemvis/Navitronic2DElevationControlButton.h"

#include <gtest/gtest.h>

#include <memory>

namespace wirtgen_2d_sensor_test {

using elevation2dtest::kNoValue;
using elevation2dtest::TestElevationInterface;

// Gives null for a null pointer as well as for a button of another kind.
C2DElevationControlButton* TwoDButton(CSensorButton* button)
{
  return dynamic_cast<C2DElevationControlButton*>(button);
}

// The tests keep the plain pointer from Button() and watch its state while they drive the sensor.
// The button stays with the sensor unless LockButton hands it over, after which the test has to
// delete it.
class Wirtgen2DSensorTest : public ::testing::Test {
protected:
  C2DElevationControlButton* Button() { return TwoDButton(sensor_.GetButton(nullptr, 1)); }
  CWirtgen2DSensor sensor_{L"Wirtgen 2D Sensor", SMP_IMPLEMENT_LEFT};
};

TEST_F(Wirtgen2DSensorTest, IsHandledAsASonicSensorOnItsOwnButton)
{
  // The identifier is not the name given to the constructor: the sensor reports itself as a sonic
  // sensor and differs in the button it makes.
  EXPECT_EQ(sensor_.Identifier(), CString(L"Sonic Sensor"));
  EXPECT_EQ(sensor_.StringID(), 16042u);
  C2DElevationControlButton* button = Button();
  ASSERT_NE(dynamic_cast<CWirtgen2DElevationControlButton*>(button), nullptr);
  const TwoDButtonState state = button->TwoDState();
  EXPECT_EQ(state.kind, TwoDKind::Wirtgen);
  EXPECT_FALSE(state.base.comms);
  EXPECT_EQ(state.own.set, kNoValue) << "no set point yet";
}

TEST_F(Wirtgen2DSensorTest, ReadingWithAnInvalidPositionIsStoredButNotShown)
{
  C2DElevationControlButton* button = Button();
  sensor_.NewElevation(1234);
  EXPECT_EQ(sensor_.GetElevation(), 1234.0);
  EXPECT_TRUE(sensor_.IsConnected()) << "a reading proves the connection";
  EXPECT_TRUE(button->TwoDState().base.comms);
  EXPECT_EQ(button->TwoDState().own.elevation, kNoValue);
  // A wait of 0 ms only tests the event, so it must already be signalled when NewElevation
  // returns, even though the position is invalid.
  EXPECT_EQ(::WaitForSingleObject(sensor_.OwnEvent(), 0), WAIT_OBJECT_0);

  sensor_.SetPositionValid(true);
  EXPECT_TRUE(button->TwoDState().own.positionDataValid);
  // A reading follows each change of validity, because the flag decides what that reading puts on
  // the button: 1234 is shown, while 77 is stored and shown as no value.
  sensor_.NewElevation(1234);
  EXPECT_EQ(button->TwoDState().own.elevation, 1234.0);
  sensor_.SetPositionValid(false);
  sensor_.NewElevation(77);
  EXPECT_EQ(button->TwoDState().own.elevation, kNoValue);
  EXPECT_EQ(sensor_.GetElevation(), 77.0);
}

TEST_F(Wirtgen2DSensorTest, OnGradeNeedsAControllerThatTakesTheOffset)
{
  C2DElevationControlButton* button = Button();
  EXPECT_FALSE(sensor_.SetElevationOnGrade(1.0));
  EXPECT_EQ(sensor_.ElevationOffset(false), kNoValue) << "nothing changed";
  EXPECT_EQ(button->TwoDState().own.set, kNoValue);

  TestElevationInterface controller;
  sensor_.SetControlInterface(&controller);
  TestElevationInterface::Answers answers;
  // Adding 1 makes the controller's answer differ from the input, so 1.25 on the button cannot be
  // the 0.25 that was passed in.
  answers.onGrade = [](SensorMountPoint, double v) { return v + 1.0; };
  controller.SetAnswers(answers);
  EXPECT_TRUE(sensor_.SetElevationOnGrade(0.25));
  EXPECT_EQ(button->TwoDState().own.set, 1.25) << "the controller's set point is shown";
  EXPECT_EQ(TwoDButton(sensor_.GetButton(nullptr, 2))->TwoDState().own.set, 1.25)
      << "and a fresh button starts from it";

  // With the offset refused, the answer for 0.5 would be 1.5; the set point has to remain at 1.25.
  answers.offsetAccepted = false;
  controller.SetAnswers(answers);
  EXPECT_FALSE(sensor_.SetElevationOnGrade(0.5));
  EXPECT_EQ(TwoDButton(sensor_.LockButton())->TwoDState().own.set, 1.25);
  // The button was handed over by LockButton, so the test deletes it. DeleteButton then makes the
  // sensor forget the pointer, which would otherwise refer to a deleted object.
  delete sensor_.LockButton();
  sensor_.DeleteButton();
  // The controller is local and dies before the fixture's sensor, so it is detached first.
  sensor_.SetControlInterface(nullptr);
}

TEST_F(Wirtgen2DSensorTest, NewOffsetIsShownAtOnce)
{
  C2DElevationControlButton* button = Button();
  TestElevationInterface controller;
  sensor_.SetControlInterface(&controller);
  sensor_.SetElevationOffset(0.4, true);
  EXPECT_EQ(button->TwoDState().own.set, 0.4);
  sensor_.SetControlInterface(nullptr);
}

TEST_F(Wirtgen2DSensorTest, LockedButtonSurvivesDeletionAndTheSensor)
{
  std::unique_ptr<C2DElevationControlButton> owned;
  {
    CWirtgen2DSensor sensor(L"Wirtgen 2D Sensor", SMP_IMPLEMENT_RIGHT);
    C2DElevationControlButton* first = TwoDButton(sensor.GetButton(nullptr, 1));
    EXPECT_EQ(sensor.LockButton(), first);
    // For a locked button this drops the sensor's pointer and leaves the object alive, which is
    // why the test can delete it itself further down.
    sensor.DeleteButton();
    EXPECT_EQ(sensor.LockButton(), nullptr) << "forgotten";
    sensor.NewElevation(5); // nothing to show it on
    // A second one is handed over too and outlives the sensor.
    sensor.GetButton(nullptr, 2);
    owned.reset(TwoDButton(sensor.LockButton()));
    delete first;
  }
  ASSERT_NE(owned, nullptr);
  // The sensor has been destroyed by now, so this shows that the button works without it.
  owned->UpdateSet(2.0);
  EXPECT_EQ(owned->TwoDState().own.set, 2.0);
}

TEST_F(Wirtgen2DSensorTest, AutoStateReachesTheButton)
{
  C2DElevationControlButton* button = Button();
  // The button offers the automatic display from the start; SetAuto only switches the state shown
  // in it.
  EXPECT_TRUE(button->TwoDState().base.displayAuto);
  sensor_.SetAuto(true);
  EXPECT_TRUE(button->TwoDState().base.autoOn);
  sensor_.SetAuto(false);
  EXPECT_FALSE(button->TwoDState().base.autoOn);
}

} // namespace wirtgen_2d_sensor_test
