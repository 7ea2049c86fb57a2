// The Razoriv slope sensors as the receiver feeds them: the blade record's system status code
// moves them between not connected, initialising and ready; the commands they send go to the
// receiver by axis; and the receiver's read thread writes their flags while other threads read.
#include "GPSTestSupport.h"

#include "dovrel/razoriv/RazorivSlopeSensor.h"
#include "pemvis/SlopeControlButton.h"
#include "testsupport/NoNumbers.h"

#include <gtest/gtest.h>

namespace razoriv_slope_sensor_test {

using gnsstest::SimDozerNav;

// The constructor puts the receiver in Razoriv mode before a test body runs. The tests then get
// their sensors from the receiver by axis and mount, and drive them mainly by feeding it whole
// records, so the receiver's decoding and routing are tested along with the sensor.
class RazorivSlopeSensorFed : public gnsstest::FedReceiver {
protected:
  RazorivSlopeSensorFed() { gps->SetRazorivMode(true); }
  CRazorivSlopeSensor* Sensor(SlopeSensorAxis axis, SlopeSensorMountPoint mount = SLOPE_MOUNT_IMPLEMENT)
  {
    // The cast gives null when the receiver returns no sensor or one of another class, so a wrong
    // lookup shows up as a null pointer.
    return dynamic_cast<CRazorivSlopeSensor*>(gps->GetSlopeSensor(axis, L"Razoriv", mount));
  }
  // The status travels in the record's Second field. Both angles have defaults for tests that care
  // about the status alone, and every call sends one complete "DN" record that reaches the cross
  // and the main sensor together.
  void FeedBlade(std::uint8_t status, float cross = 0.02f, float fall = 0.03f)
  {
    SimDozerNav nav;
    nav.First = 4;
    nav.Second = status;
    nav.Cross = cross;
    nav.Fall = fall;
    gps->Feed(gnsstest::DozerNavMessage("DN", nav));
  }
};

TEST_F(RazorivSlopeSensorFed, SystemStatusCodesSetTheSensorsState)
{
  struct Case {
    int status;
    bool connected, initialising, ready, controllerLink;
    CommsState comms;
  };
  // Ready and initialising are independent: status 0 only initialises, 8 does both, and 1 and 4
  // are connected with neither. Only 5 and 7 drop the connection, and only 11 drops the controller
  // link, while the sensor itself stays connected and ready.
  const Case cases[] = {
      {0, true, true, false, true, COMMS_CONNECTED},   {1, true, false, false, true, COMMS_CONNECTED},
      {2, true, false, true, true, COMMS_CONNECTED},   {3, true, false, true, true, COMMS_CONNECTED},
      {4, true, false, false, true, COMMS_CONNECTED},  {5, false, false, false, true, COMMS_DISCONNECTED},
      {6, true, false, true, true, COMMS_CONNECTED},   {7, false, false, false, true, COMMS_DISCONNECTED},
      {8, true, true, true, true, COMMS_CONNECTED},    {9, true, false, true, true, COMMS_CONNECTED},
      {10, true, false, true, true, COMMS_CONNECTED},  {11, true, false, true, false, COMMS_CONNECTED},
      {12, true, false, true, true, COMMS_CONNECTED},  {13, true, false, true, true, COMMS_CONNECTED},
      {14, true, false, true, true, COMMS_CONNECTED},  {15, true, false, true, true, COMMS_CONNECTED},
  };
  CRazorivSlopeSensor* cross = Sensor(SLOPE_AXIS_CROSS);
  CRazorivSlopeSensor* main = Sensor(SLOPE_AXIS_MAIN);
  ASSERT_NE(cross, nullptr);
  ASSERT_NE(main, nullptr);
  // The same two sensors go through all sixteen codes in turn, so each row also checks that the
  // flags of the row before are taken back: 6 must restore the connection that 5 dropped, and 10
  // must clear the heading flag that 9 raised.
  for (const Case& c : cases) {
    FeedBlade(static_cast<std::uint8_t>(c.status), 0.02f, 0.03f);
    for (CRazorivSlopeSensor* s : {cross, main}) {
      SCOPED_TRACE(testing::Message() << "status " << c.status << " axis " << int(s->Axis()));
      EXPECT_EQ(s->RazorivConnected(), c.connected);
      EXPECT_EQ(s->RazorivInitialising(), c.initialising);
      EXPECT_EQ(s->RazorivReady(), c.ready);
      EXPECT_EQ(s->KomatsuConnected(), c.controllerLink);
      // Four codes have a flag of their own. Comparing with the code, not just expecting true on
      // its row, also proves the flag false on the other fifteen.
      EXPECT_EQ(s->HeadingInitialising(), c.status == 9);
      EXPECT_EQ(s->BladeHeadingInitialising(), c.status == 12);
      EXPECT_EQ(s->RazorivLowPrecision(), c.status == 10);
      EXPECT_EQ(s->IMUOrientationIncorrect(), c.status == 13);
      EXPECT_EQ(s->GetCommsState(), c.comms);
      // A slope counts only when the sensor is both connected and ready: status 0 is connected but
      // not ready and gives none, status 2 gives one. GetSlope's return value must agree with
      // SlopeValid.
      EXPECT_EQ(s->SlopeValid(), c.connected && c.ready);
      double slope = 99.0;
      EXPECT_EQ(s->GetSlope(slope), c.connected && c.ready);
    }
  }
  // The value itself is stored whatever the status: the cross slope with its sign changed.
  FeedBlade(2, 0.02f, 0.03f);
  // Status 2 leaves the sensors ready, so GetSlope succeeds: a cross of 0.02 reads back as -0.02,
  // while the main axis keeps 0.03 as fed. The tolerance is needed because the record holds
  // floats, and 0.02f widened to double is not exactly 0.02.
  double slope = 0.0;
  ASSERT_TRUE(cross->GetSlope(slope));
  EXPECT_NEAR(slope, -0.02, 1e-6);
  ASSERT_TRUE(main->GetSlope(slope));
  EXPECT_NEAR(slope, 0.03, 1e-6);
}

TEST_F(RazorivSlopeSensorFed, BodyRecordFeedsBodyAndFrameSensorsAsReady)
{
  gps->SetMastlessMode(true);
  CRazorivSlopeSensor* bodyCross = Sensor(SLOPE_AXIS_CROSS, SLOPE_MOUNT_BODY);
  CRazorivSlopeSensor* bodyMain = Sensor(SLOPE_AXIS_MAIN, SLOPE_MOUNT_BODY);
  CRazorivSlopeSensor* frame = Sensor(SLOPE_AXIS_MAIN, SLOPE_MOUNT_IMPLEMENT_SECONDARY);
  ASSERT_TRUE(bodyCross && bodyMain && frame);
  // The mount is part of the lookup: the body's cross sensor and the blade's are separate objects,
  // so each keeps its own slope.
  EXPECT_NE(bodyCross, Sensor(SLOPE_AXIS_CROSS));
  SimDozerNav body;
  body.Cross = 0.1f;
  body.Fall = 0.2f;
  body.Frame = true;
  body.FrameValues[0] = 0.3f;
  // The body's record is "Dn", the blade's "DN"; they differ by case alone. No status is set in
  // this one, and the three sensors must still come out connected and ready.
  gps->Feed(gnsstest::DozerNavMessage("Dn", body));
  // Same order as the sensors below. Only the cross slope changes sign: 0.1 becomes -0.1, while
  // the main 0.2 and the frame's 0.3 stay as they are.
  const double expected[3] = {-0.1, 0.2, 0.3};
  CRazorivSlopeSensor* sensors[3] = {bodyCross, bodyMain, frame};
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(sensors[i]->RazorivConnected());
    EXPECT_TRUE(sensors[i]->RazorivReady());
    EXPECT_FALSE(sensors[i]->RazorivInitialising());
    double slope = 0.0;
    ASSERT_TRUE(sensors[i]->GetSlope(slope)) << i;
    EXPECT_NEAR(slope, expected[i], 1e-6) << i;
  }
}

TEST_F(RazorivSlopeSensorFed, AnAngleThatIsNoNumberKeepsTheLastSlope)
{
  gps->SetMastlessMode(true);
  CRazorivSlopeSensor* bladeCross = Sensor(SLOPE_AXIS_CROSS);
  CRazorivSlopeSensor* bladeMain = Sensor(SLOPE_AXIS_MAIN);
  CRazorivSlopeSensor* bodyCross = Sensor(SLOPE_AXIS_CROSS, SLOPE_MOUNT_BODY);
  CRazorivSlopeSensor* bodyMain = Sensor(SLOPE_AXIS_MAIN, SLOPE_MOUNT_BODY);
  CRazorivSlopeSensor* frame = Sensor(SLOPE_AXIS_MAIN, SLOPE_MOUNT_IMPLEMENT_SECONDARY);
  ASSERT_TRUE(bladeCross && bladeMain && bodyCross && bodyMain && frame);
  auto feedBody = [&](float cross, float fall, float frameCross) {
    SimDozerNav body;
    body.Cross = cross;
    body.Fall = fall;
    body.Frame = true;
    body.FrameValues[0] = frameCross;
    gps->Feed(gnsstest::DozerNavMessage("Dn", body));
  };
  // The slopes of the good records as the sensors report them, so both cross values already carry
  // the changed sign.
  const struct {
    CRazorivSlopeSensor* sensor;
    double expected;
  } kept[] = {{bladeCross, -0.02}, {bladeMain, 0.03}, {bodyCross, -0.1}, {bodyMain, 0.2}, {frame, 0.3}};
  // Each round feeds good angles first, then the bad ones with the blade's status still 2. The
  // sensors therefore stay ready and GetSlope must succeed; what it returns has to be the good
  // value, neither the bad one nor zero.
  for (const float bad : testsupport::kNoNumbers<float>) {
    SCOPED_TRACE(testing::Message() << "angle " << bad);
    FeedBlade(2, 0.02f, 0.03f);
    feedBody(0.1f, 0.2f, 0.3f);
    FeedBlade(2, bad, bad);
    feedBody(bad, bad, bad);
    for (const auto& k : kept) {
      double slope = 0.0;
      ASSERT_TRUE(k.sensor->GetSlope(slope));
      EXPECT_NEAR(slope, k.expected, 1e-6);
    }
  }
}

TEST_F(RazorivSlopeSensorFed, CommsStateZeroClearsConnectedAndReady)
{
  CRazorivSlopeSensor* cross = Sensor(SLOPE_AXIS_CROSS);
  FeedBlade(2);
  ASSERT_TRUE(cross->SlopeValid());
  // Status 2 has set both flags, so the checks below show them being cleared by this call alone,
  // with no new record from the receiver. Had ready survived, a later reconnect could show the old
  // slope as valid.
  cross->SetCommsState(COMMS_DISCONNECTED);
  EXPECT_FALSE(cross->RazorivConnected());
  EXPECT_FALSE(cross->RazorivReady());
  EXPECT_FALSE(cross->SlopeValid());
  double slope = 0.0;
  EXPECT_FALSE(cross->GetSlope(slope));
}

TEST_F(RazorivSlopeSensorFed, LeavingSimulationCountsAsConnected)
{
  CRazorivSlopeSensor* main = Sensor(SLOPE_AXIS_MAIN);
  // Status 5 disconnects the sensor first, so the connected state seen later can come only from
  // the simulation calls, as no further record is fed.
  FeedBlade(5);
  ASSERT_FALSE(main->RazorivConnected());
  main->EnterSimulationMode(true, false);
  EXPECT_EQ(main->GetCommsState(), COMMS_CONNECTED);
  main->EnterSimulationMode(false, false);
  EXPECT_TRUE(main->RazorivConnected());
}

TEST_F(RazorivSlopeSensorFed, IdentifierFollowsTheReceiversMode)
{
  CRazorivSlopeSensor* main = Sensor(SLOPE_AXIS_MAIN);
  // The name is worked out from the receiver's mode at each call, not fixed when the sensor is
  // made: the same object answers Razoriv here and Komatsu after the mode changes.
  EXPECT_EQ(main->Identifier(), CString(L"Razoriv"));
  EXPECT_EQ(CRazorivSlopeSensor::StaticIdentifier(), CString(L"Razoriv"));
  gps->SetVodozoriMode(true);
  EXPECT_EQ(main->Identifier(), CString(L"Komatsu"));
}

// With a null receiver the commands return false and the offsets read 0.0 instead of failing on
// the pointer. The questions about what the sensor can do still answer true, and the controller
// link counts as present until a status says otherwise.
TEST(RazorivSlopeSensorAlone, WithoutAReceiverEveryCommandFails)
{
  CXMLMachineFile file;
  CRazorivSlopeSensor s(nullptr, L"Razoriv", SLOPE_AXIS_CROSS, file);
  EXPECT_FALSE(s.SetOffset(0.1));
  EXPECT_FALSE(s.SetInitialOffset(0.1));
  EXPECT_FALSE(s.SetMeasuredSlope(0.1));
  EXPECT_DOUBLE_EQ(s.GetOffset(false), 0.0);
  EXPECT_DOUBLE_EQ(s.GetBodyOffsetFromSensor(), 0.0);
  EXPECT_FALSE(s.StartCalibration());
  EXPECT_FALSE(s.StopCalibration());
  EXPECT_FALSE(s.CancelCalibration());
  EXPECT_FALSE(s.SetSlopeValveGain(5));
  EXPECT_EQ(s.GetCommsState(), COMMS_DISCONNECTED);
  EXPECT_TRUE(s.CanSetValveGain());
  EXPECT_TRUE(s.SeparateRaiseAndLower());
  EXPECT_TRUE(s.CanSetMeasuredSlope());
  EXPECT_TRUE(s.KomatsuConnected());
}

} // namespace razoriv_slope_sensor_test

namespace razoriv_slope_sensor_test {

// The sensor is connected and ready, so the refusal comes from the axis and not from a missing
// link. The offsets still read 0 afterwards: the refused 12 is not kept.
TEST_F(RazorivSlopeSensorFed, ValveOffsetsOnTheMainAxisAreRefusedWithoutAsking)
{
  CRazorivSlopeSensor* main = Sensor(SLOPE_AXIS_MAIN);
  FeedBlade(2);
  EXPECT_FALSE(main->SetSlopeLowerValveOffset(12));
  EXPECT_FALSE(main->SetSlopeRaiseValveOffset(12));
  EXPECT_EQ(main->SlopeLowerValveOffset(), 0);
  EXPECT_EQ(main->SlopeRaiseValveOffset(), 0);
}

} // namespace razoriv_slope_sensor_test

namespace razoriv_slope_sensor_test {

TEST_F(RazorivSlopeSensorFed, ButtonShowsTheRazorivFaceAndFollowsTheStatus)
{
  CRazorivSlopeSensor* cross = Sensor(SLOPE_AXIS_CROSS);
  FeedBlade(0); // connected, initialising, not ready
  // Set before the button exists, so the button must pick up the sensor's present values when it
  // is made, not only later changes.
  cross->SetKomatsuErrorCode(17);
  auto* button = static_cast<CSlopeControlButton*>(cross->GetButton(nullptr, 1, false));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->DisplayMode(), SLOPE_MODE_RAZORIV);
  // This is a copy, so it has to be fetched again after every record; the old copy would go on
  // showing the earlier status.
  SlopeOwnState own = button->SlopeState().own;
  EXPECT_TRUE(own.razorivConnected);
  EXPECT_TRUE(own.razorivInitialising);
  EXPECT_FALSE(own.razorivReady);
  EXPECT_EQ(own.komatsuErrorCode, 17);
  FeedBlade(12);
  own = button->SlopeState().own;
  EXPECT_TRUE(own.razorivReady);
  EXPECT_FALSE(own.razorivInitialising);
  EXPECT_TRUE(own.bladeHeadingInitialising);
  FeedBlade(7);
  own = button->SlopeState().own;
  EXPECT_FALSE(own.razorivConnected);
  EXPECT_FALSE(own.razorivReady);
  // The IMU status bytes reach an existing button at their change only.
  cross->SetBladeIMUStatus(3);
  EXPECT_EQ(button->SlopeState().own.bladeIMUStatus, 3);
  // A mode change keeps the Razoriv face.
  cross->SetSlopeMode(false);
  EXPECT_EQ(button->DisplayMode(), SLOPE_MODE_RAZORIV);
  // The button is released through its sensor, so the pointer must not be used after this.
  cross->DeleteButton();
}

} // namespace razoriv_slope_sensor_test
