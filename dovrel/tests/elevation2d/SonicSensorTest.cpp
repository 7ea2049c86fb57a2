// The controller-fed 2D sensors: readings, offsets and status shown on their status buttons, the
// button's mode following the sensor's, and buttons made, handed over and deleted.
#include "dovrel/elevation2d/SonicSensor.h"
#include "dovrel/elevation2d/Navitronic2DSensor.h"

#include "dovrel/tests/support/elevation2d/TestElevationInterface.h"
#include "pemvis/Navitronic2DElevationControlButton.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using elevation2dtest::Call;
using elevation2dtest::kNoValue;
using elevation2dtest::TestElevationInterface;

// Gives null both for a null button and for one of another class. Tests that dereference the
// result without checking it rely on the sensor having made a 2D button.
C2DElevationControlButton* TwoDButton(CSensorButton* button)
{
  return dynamic_cast<C2DElevationControlButton*>(button);
}

// The zero timeout makes this a poll that doesn't block. On an auto-reset event a successful wait
// also consumes the signal, so asking twice after one reading gives true and then false.
bool Signalled(HANDLE event)
{
  return ::WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

class SonicSensor : public ::testing::Test {
protected:
  SonicSensor() { sensor.SetControlInterface(&controller); }
  // Not a plain getter: each call has the sensor make a button that takes the place of the current
  // one. Tests therefore call it once and keep the pointer, and call it again only to force a
  // replacement.
  C2DElevationControlButton* Button() { return TwoDButton(sensor.GetButton(nullptr, 1)); }
  // Declared before the sensor, which is given its address: members are destroyed in reverse
  // order, so the controller outlives the sensor that points to it.
  TestElevationInterface controller;
  CSonicSensor sensor{L"Left sonic", SMP_IMPLEMENT_LEFT};
};

TEST_F(SonicSensor, NamesItself)
{
  EXPECT_EQ(sensor.Identifier(), L"Sonic Sensor");
  EXPECT_EQ(CSonicSensor::StaticIdentifier(), L"Sonic Sensor");
  EXPECT_EQ(sensor.StringID(), 15843u);
  EXPECT_EQ(sensor.OperatingModeValue(), C2DElevationSensor::MODE_ELEVATION);
  EXPECT_EQ(sensor.ButtonModeValue(), ELEVATION_2D_BUTTON_2D);
  // No button has been made yet, so there is nothing to hand over.
  EXPECT_EQ(sensor.LockButton(), nullptr);
}

TEST_F(SonicSensor, ReadingShowsOnlyWhileThePositionIsValid)
{
  C2DElevationControlButton* button = Button();
  ASSERT_NE(button, nullptr);
  sensor.NewElevation(0.042);
  EXPECT_EQ(sensor.GetRawElevation(), 0.042);
  // The raw reading is stored whatever the position's state, but the button keeps showing no value
  // until the position is valid.
  EXPECT_EQ(button->TwoDState().own.elevation, kNoValue);
  // With no change event set, a reading signals the sensor's own event; the next test covers the
  // other case.
  EXPECT_TRUE(Signalled(sensor.OwnEvent()));

  sensor.SetPositionValid(true);
  EXPECT_TRUE(button->TwoDState().own.positionDataValid);
  EXPECT_TRUE(sensor.PositionIsValid());
  sensor.NewElevation(0.051);
  EXPECT_EQ(button->TwoDState().own.elevation, 0.051);
}

TEST_F(SonicSensor, ReadingWakesTheMachine)
{
  // Auto-reset and created unsignalled, so the check below can't pass on a signal left from its
  // creation.
  HANDLE machine = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  sensor.SetChangeEvent(machine);
  sensor.NewElevation(0.1);
  EXPECT_TRUE(Signalled(machine));
  // A change event replaces the sensor's own event; the two are not both signalled.
  EXPECT_FALSE(Signalled(sensor.OwnEvent()));
  // The sensor must let go of the handle before it is closed, or a later reading would signal a
  // closed handle.
  sensor.RemoveChangeEvent();
  ::CloseHandle(machine);
}

TEST_F(SonicSensor, NewButtonShowsTheSensorsState)
{
  // These values are set before any button exists, so they can only reach it when GetButton sets
  // up the new one.
  sensor.SetConnected(true);
  sensor.UpdateDisplayAuto(false);
  sensor.SetDisplayElevationOffset(0.015);
  C2DElevationControlButton* button = Button();
  const TwoDButtonState s = button->TwoDState();
  EXPECT_TRUE(s.base.comms);
  EXPECT_FALSE(s.base.displayAuto);
  EXPECT_EQ(s.own.set, 0.015);
  EXPECT_EQ(s.mode, ELEVATION_MODE_2D);
  EXPECT_FALSE(sensor.DisplayAuto());
}

TEST_F(SonicSensor, NewButtonTakesTheOperatingMode)
{
  struct Case {
    void (C2DElevationSensor::*set)();
    int buttonMode;
  };
  // The order of the rows matters: the loop expects MODE_GPS for the first and the next higher
  // value for each row after it. A new or moved row must match the numbering of the sensor's mode
  // constants.
  const Case cases[] = {{&C2DElevationSensor::SetGPSMode, ELEVATION_MODE_GPS},
                        {&C2DElevationSensor::SetGPSLorquinMode, ELEVATION_MODE_GPS_LORQUIN},
                        {&C2DElevationSensor::SetpzGPSMode, ELEVATION_MODE_PZGPS},
                        {&C2DElevationSensor::SetTSMode, ELEVATION_MODE_TS}};
  int operatingMode = C2DElevationSensor::MODE_GPS;
  for (const Case& c : cases) {
    // A fresh sensor for each row, so no mode carries over from the one before. Here the mode
    // comes first and the button picks it up when it is made.
    CSonicSensor s(L"s", SMP_IMPLEMENT_RIGHT);
    (s.*c.set)();
    EXPECT_EQ(s.OperatingModeValue(), operatingMode++);
    EXPECT_EQ(TwoDButton(s.GetButton(nullptr, 1))->Mode(), c.buttonMode);
    // A mode set while a button is shown goes to it too.
    CSonicSensor t(L"t", SMP_IMPLEMENT_RIGHT);
    C2DElevationControlButton* shown = TwoDButton(t.GetButton(nullptr, 1));
    (t.*c.set)();
    EXPECT_EQ(shown->Mode(), c.buttonMode);
  }
}

TEST_F(SonicSensor, ThicknessModeSetsUpTheButtonsReference)
{
  struct Case {
    // Held as int so that the table can also pass 7, which has no matching mode and must give the
    // reference ELEVATION_MODE_NONE.
    int buttonMode;
    int reference;
  };
  const Case cases[] = {{0, ELEVATION_MODE_2D},    {1, ELEVATION_MODE_THICKNESS},
                        {2, ELEVATION_MODE_GPS},   {3, ELEVATION_MODE_GPS_LORQUIN},
                        {4, ELEVATION_MODE_PZGPS}, {5, ELEVATION_MODE_TS},
                        {7, ELEVATION_MODE_NONE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.buttonMode);
    CSonicSensor s(L"s", SMP_IMPLEMENT_LEFT);
    C2DElevationControlButton* button = TwoDButton(s.GetButton(nullptr, 1));
    // Switched off first so that the displayAuto check below proves that entering thickness mode
    // turns it on at the button.
    s.UpdateDisplayAuto(false);
    s.SetLastThickness(0.12);
    s.SetThicknessOffsetDirect(0.01);
    s.SetThicknessMode(THICKNESS_ALGORITHM_0, static_cast<Elevation2DButtonMode>(c.buttonMode));
    EXPECT_TRUE(s.ThicknessMode());
    const TwoDButtonState st = button->TwoDState();
    // The same for every row: the requested button mode shows up only as the reference, e.g. 2
    // gives mode THICKNESS with reference GPS.
    EXPECT_EQ(st.mode, ELEVATION_MODE_THICKNESS);
    EXPECT_EQ(st.reference, c.reference);
    EXPECT_EQ(st.algorithm, THICKNESS_ALGORITHM_0);
    EXPECT_TRUE(st.base.displayAuto);
    // The last thickness set on the sensor is what the button shows as the design thickness.
    EXPECT_EQ(st.own.designThickness, 0.12);
    EXPECT_EQ(st.own.thicknessOffset, 0.01);
    // A button made later is set up the same way.
    const TwoDButtonState again = TwoDButton(s.GetButton(nullptr, 2))->TwoDState();
    EXPECT_EQ(again.mode, ELEVATION_MODE_THICKNESS);
    EXPECT_EQ(again.reference, c.reference);
  }
}

TEST_F(SonicSensor, NoThicknessAlgorithmReturnsToElevationMode)
{
  C2DElevationControlButton* button = Button();
  sensor.SetGPSMode();
  sensor.SetDisplayElevationOffset(0.02);
  // This algorithm value leaves thickness mode instead of entering it. The value itself is still
  // stored, but the GPS button mode passed with it isn't applied: the button ends on 2D.
  sensor.SetThicknessMode(THICKNESS_ALGORITHM_2, ELEVATION_2D_BUTTON_GPS);
  EXPECT_EQ(sensor.OperatingModeValue(), C2DElevationSensor::MODE_ELEVATION);
  EXPECT_EQ(static_cast<int>(sensor.ThicknessAlgorithmValue()), 2);
  EXPECT_EQ(button->Mode(), ELEVATION_MODE_2D);
  EXPECT_EQ(button->TwoDState().own.set, 0.02);
}

TEST_F(SonicSensor, TwoDModeOnLeavesTheButtonsModeAlone)
{
  C2DElevationControlButton* button = Button();
  sensor.SetGPSMode();
  sensor.Set2DMode(true);
  // The sensor leaves GPS mode while its button still shows GPS. It is the call with false,
  // further down, that puts the button on 2D.
  EXPECT_EQ(sensor.OperatingModeValue(), C2DElevationSensor::MODE_ELEVATION);
  EXPECT_EQ(button->Mode(), ELEVATION_MODE_GPS);
  sensor.Set2DMode(false);
  EXPECT_EQ(button->Mode(), ELEVATION_MODE_2D);
}

TEST_F(SonicSensor, HandedOverButtonOutlivesTheNextOne)
{
  C2DElevationControlButton* first = Button();
  // Locking returns the current button and passes its ownership to the caller, so the test may
  // delete it later.
  EXPECT_EQ(sensor.LockButton(), first);
  EXPECT_TRUE(sensor.ButtonLocked());
  // Making the next button clears the lock, which belonged to the first one only.
  C2DElevationControlButton* second = Button();
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(sensor.ButtonLocked());
  // The handed-over button is the caller's: still whole, and no longer told anything.
  std::unique_ptr<C2DElevationControlButton> owned(first);
  sensor.SetConnected(true);
  EXPECT_FALSE(owned->TwoDState().base.comms);
  EXPECT_TRUE(second->TwoDState().base.comms);
  sensor.DeleteButton();
  EXPECT_EQ(sensor.LockButton(), nullptr);
  // Writing to the first button after DeleteButton would touch freed memory if the sensor had
  // deleted it along with the second.
  owned->UpdateSet(1.0);
  EXPECT_EQ(owned->TwoDState().own.set, 1.0);
}

TEST_F(SonicSensor, LockedButtonIsLetGoByDeleteButton)
{
  // The test owns the button from here on, so DeleteButton must only forget it; deleting it as
  // well would free it twice at the end of the scope.
  std::unique_ptr<CSensorButton> owned(Button());
  sensor.LockButton();
  sensor.DeleteButton();
  EXPECT_EQ(sensor.LockButton(), nullptr);
  sensor.NewElevation(0.3); // nothing to show it on
}

TEST_F(SonicSensor, OnGradeShowsTheDisplayOffset)
{
  // This sensor has no controller, so the request is refused and its offset stays without a value.
  CSonicSensor alone(L"alone", SMP_IMPLEMENT_LEFT);
  TwoDButton(alone.GetButton(nullptr, 1))->UpdateSet(0.5);
  EXPECT_FALSE(alone.SetElevationOnGrade(1.0));
  EXPECT_EQ(alone.ElevationOffset(false), kNoValue);

  C2DElevationControlButton* button = Button();
  sensor.SetDisplayElevationOffset(0.03);
  TestElevationInterface::Answers answers;
  // Answers with a value other than the one asked for, so 0.2 becomes 1.2 and the check shows that
  // the sensor takes the controller's answer. The button still shows the display offset, 0.03.
  answers.onGrade = [](SensorMountPoint, double v) { return v + 1.0; };
  controller.SetAnswers(answers);
  EXPECT_TRUE(sensor.SetElevationOnGrade(0.2));
  EXPECT_DOUBLE_EQ(sensor.ElevationOffset(false), 1.2);
  EXPECT_EQ(button->TwoDState().own.set, 0.03);

  // Clears the shown offset, so that a refused request which still refreshed the button would be
  // noticed as 0.03.
  button->UpdateSet(0.0);
  answers.offsetAccepted = false;
  controller.SetAnswers(answers);
  EXPECT_FALSE(sensor.SetElevationOnGrade(0.4));
  EXPECT_EQ(button->TwoDState().own.set, 0.0);
}

TEST_F(SonicSensor, OffsetChangeMovesTheShownOffset)
{
  C2DElevationControlButton* button = Button();
  // The first offset has no earlier one to differ from and adds nothing to the display offset. The
  // second adds the difference, 0.58 - 0.5 = 0.08; had the first counted too, 0.58 would show.
  sensor.SetElevationOffset(0.5, true);
  sensor.SetElevationOffset(0.58, true);
  EXPECT_NEAR(sensor.DisplayElevationOffset(), 0.08, 1e-12);
  EXPECT_NEAR(button->TwoDState().own.set, 0.08, 1e-12);
}

TEST_F(SonicSensor, AveragingDistanceGoesToTheButton)
{
  C2DElevationControlButton* button = Button();
  sensor.SetAveragingDistance(4.0);
  EXPECT_EQ(button->TwoDState().own.averagingDistance, 4.0);
  // The button gets the distance itself, while the sensor also derives a number of points from it:
  // 21 for 4.0.
  EXPECT_EQ(sensor.NumAveragingPoints(), 21);
}

TEST_F(SonicSensor, StatusReachesTheButton)
{
  C2DElevationControlButton* button = Button();
  sensor.SetConnected(true);
  sensor.SetAuto(true);
  sensor.SetWithinDesignArea(true);
  sensor.Update3DSensorConnection(true);
  sensor.UpdatePosFix(0x1A, false);
  sensor.UpdateLinkCorrectionAge(7);
  sensor.UpdateTracking(false);
  sensor.UpdateRadioLink(false);
  sensor.UpdateLowPrecisions(false);
  sensor.UpdateConfiguringGPS(true);
  sensor.UpdateWithinLocalizationLimits(false);
  sensor.UpdateTransCalibrated(false);
  sensor.Update3DPositionDataValid(false);
  // Design thickness, offset and measured thickness, in that order; three different values, so a
  // mix-up on the way to the button would show.
  sensor.UpdateThickness(0.1, 0.02, 0.09);
  sensor.UpdateSiteClientActive(true);
  sensor.UpdateSiteClientConnected(true);
  sensor.UpdateSiteClientMail(true);
  // Taken once after all the updates, so the checks also prove that no later update undid an
  // earlier one.
  const TwoDButtonState s = button->TwoDState();
  EXPECT_TRUE(s.base.comms);
  EXPECT_TRUE(sensor.IsConnected());
  EXPECT_TRUE(s.base.autoOn);
  EXPECT_TRUE(s.base.withinDesignArea);
  EXPECT_TRUE(s.own.sensor3DConnected);
  EXPECT_EQ(s.own.posFix, 0x1A);
  EXPECT_FALSE(s.own.fixed);
  EXPECT_EQ(s.own.correctionAge, 7);
  EXPECT_FALSE(s.own.tracking);
  EXPECT_FALSE(s.own.radioLink);
  EXPECT_FALSE(s.own.lowPrecisions);
  EXPECT_TRUE(s.own.configuringGPS);
  EXPECT_FALSE(s.own.withinLocalizationLimits);
  EXPECT_FALSE(s.own.transCalibrated);
  EXPECT_FALSE(s.own.positionValid3D);
  EXPECT_EQ(s.own.designThickness, 0.1);
  EXPECT_EQ(s.own.thicknessOffset, 0.02);
  EXPECT_EQ(s.own.measuredThickness, 0.09);
  EXPECT_TRUE(s.base.siteClientActive);
  EXPECT_TRUE(s.base.siteClientConnected);
  EXPECT_TRUE(s.base.siteClientMail);
}

TEST_F(SonicSensor, StatusWithoutButtonOnlyStores)
{
  // No button is made in this test: each setter has to cope without one and still keep its value
  // for the getters.
  sensor.SetConnected(true);
  sensor.SetPositionValid(true);
  sensor.UpdateSiteClientMail(true);
  sensor.SetThicknessMode(THICKNESS_ALGORITHM_AVERAGING, ELEVATION_2D_BUTTON_TS);
  EXPECT_TRUE(sensor.IsConnected());
  EXPECT_TRUE(sensor.PositionIsValid());
  EXPECT_EQ(sensor.ButtonModeValue(), ELEVATION_2D_BUTTON_TS);
}

// ---- the Navitronic sensor's differences ----

class NavitronicSensor : public ::testing::Test {
protected:
  NavitronicSensor() { sensor.SetControlInterface(&controller); }
  C2DElevationControlButton* Button() { return TwoDButton(sensor.GetButton(nullptr, 1)); }
  TestElevationInterface controller;
  CNavitronic2DSensor sensor{L"Right", SMP_IMPLEMENT_RIGHT};
};

TEST_F(NavitronicSensor, NamesItself)
{
  EXPECT_EQ(sensor.Identifier(), L"Navitronic 2D");
  EXPECT_EQ(CNavitronic2DSensor::StaticIdentifier(), L"Navitronic 2D");
  EXPECT_EQ(sensor.StringID(), 16107u);
  EXPECT_NE(dynamic_cast<CNavitronic2DElevationControlButton*>(sensor.GetButton(nullptr, 1)), nullptr);
}

TEST_F(NavitronicSensor, ReadingProvesTheConnection)
{
  C2DElevationControlButton* button = Button();
  // Disconnected explicitly, so the connected state seen further down can only come from the
  // reading.
  sensor.SetConnected(false);
  EXPECT_FALSE(button->TwoDState().base.comms);
  sensor.NewElevation(0.2);
  EXPECT_TRUE(sensor.IsConnected());
  EXPECT_TRUE(button->TwoDState().base.comms);
}

TEST_F(NavitronicSensor, ElevationIsTheReadingItself)
{
  sensor.SetElevationOffset(0.7, true);
  sensor.NewElevation(0.2);
  // The offset isn't added: the result is 0.2, not 0.9, although 0.7 is stored and can be read
  // back.
  EXPECT_EQ(sensor.GetElevation(), 0.2);
  EXPECT_EQ(sensor.ElevationOffset(false), 0.7);
}

TEST_F(NavitronicSensor, OffsetShowsAtOnceAndTheDisplayOffsetNot)
{
  C2DElevationControlButton* button = Button();
  sensor.SetElevationOffset(0.7, true);
  EXPECT_EQ(button->TwoDState().own.set, 0.7);
  // Stored but not shown. This button shows the elevation offset, where the sonic sensor's shows
  // the display offset.
  sensor.SetDisplayElevationOffset(0.1);
  EXPECT_EQ(button->TwoDState().own.set, 0.7);
  EXPECT_EQ(sensor.DisplayElevationOffset(), 0.1);
  sensor.SetAveragingDistance(3.0);
  // Unlike the sonic sensor, this one doesn't pass the averaging distance on to its button.
  EXPECT_EQ(button->TwoDState().own.averagingDistance, kNoValue);
}

TEST_F(NavitronicSensor, OnGradeShowsTheElevationOffset)
{
  C2DElevationControlButton* button = Button();
  sensor.SetDisplayElevationOffset(0.05);
  TestElevationInterface::Answers answers;
  // 0.3 comes back as 0.6, which can't be confused with the display offset of 0.05. Doubling is
  // exact in binary floating point, so the button's value can be compared with EXPECT_EQ.
  answers.onGrade = [](SensorMountPoint, double v) { return 2.0 * v; };
  controller.SetAnswers(answers);
  EXPECT_TRUE(sensor.SetElevationOnGrade(0.3));
  EXPECT_EQ(button->TwoDState().own.set, 0.6);
}

TEST_F(NavitronicSensor, ThicknessModeHidesTheAutomaticState)
{
  C2DElevationControlButton* button = Button();
  sensor.SetThicknessMode(THICKNESS_ALGORITHM_AVERAGING, ELEVATION_2D_BUTTON_GPS);
  const TwoDButtonState s = button->TwoDState();
  EXPECT_EQ(s.mode, ELEVATION_MODE_THICKNESS);
  EXPECT_EQ(s.reference, ELEVATION_MODE_GPS);
  EXPECT_EQ(s.algorithm, THICKNESS_ALGORITHM_AVERAGING);
  // The sonic sensor's button shows true here. Only the button's flag is turned off.
  EXPECT_FALSE(s.base.displayAuto);
  // The sensor's own flag stays what it was.
  EXPECT_TRUE(sensor.DisplayAuto());
}

} // namespace
