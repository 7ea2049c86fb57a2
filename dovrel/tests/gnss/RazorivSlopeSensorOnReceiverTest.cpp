// The Razoriv slope sensors' commands as the receiver simulator hears them: each axis reaches
// its own receiver parameter, the body offset survives failed yaw refreshes, and the receiver's
// read thread writes the sensors' flags while the test thread reads them.
#include "GPSTestSupport.h"

#include "dovrel/razoriv/RazorivSlopeSensor.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace razoriv_slope_sensor_on_receiver_test {

using gnsstest::kPatience;

class RazorivSensorOnReceiver : public gnsstest::ReceiverOnTcp {
protected:
  void Prepare(gnsstest::TestGPS& receiver) override
  {
    receiver.SetRazorivMode(true);
    if (failingYaw) {
      receiver.SetMastlessMode(true); // the receiver keeps body offsets only in mastless mode
      sim->SetQueryAnswer("print,/par/mc/dozer/body/pitch/offs/val", "0.375");
      sim->FailText("yaw/offs/val");
    }
  }
  CRazorivSlopeSensor* Sensor(SlopeSensorAxis axis)
  {
    return dynamic_cast<CRazorivSlopeSensor*>(gps->GetSlopeSensor(axis, L"Razoriv", SLOPE_MOUNT_IMPLEMENT));
  }

  bool failingYaw = false;
};

TEST_F(RazorivSensorOnReceiver, EachAxisCommandsItsOwnParameter)
{
  Connect();
  struct Case {
    SlopeSensorAxis axis;
    const char* offset;      // SetOffset and SetInitialOffset
    const char* measured;    // SetMeasuredSlope, then its "updated" notice
    const char* updated;
    const char* calibration; // the start, stop and cancel commands' parameter
  };
  const Case cases[] = {
      {SLOPE_AXIS_CROSS, "set,/par/mc/dozer/slope/offs/val,0.125", "set,/par/mc/dozer/slope/blade/angle,0.250",
       "set,/par/mc/dozer/slope/blade/angle/updated,on", "/par/mc/dozer/slope/offs/"},
      {SLOPE_AXIS_MAIN, "set,/par/mc/dozer/pitch/offs/val,0.125", "set,/par/mc/dozer/pitch/blade/angle,0.250",
       "set,/par/mc/dozer/pitch/blade/angle/updated,on", "/par/mc/dozer/pitch/offs/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.axis));
    CRazorivSlopeSensor* s = Sensor(c.axis);
    ASSERT_NE(s, nullptr);
    const size_t offsetBefore = sim->CountOf(c.offset);
    EXPECT_TRUE(s->SetOffset(0.125));
    EXPECT_TRUE(s->SetInitialOffset(0.125));
    EXPECT_EQ(sim->CountOf(c.offset), offsetBefore + 2);
    EXPECT_TRUE(s->SetMeasuredSlope(0.25));
    EXPECT_EQ(sim->CountOf(c.measured), 1u);
    EXPECT_EQ(sim->CountOf(c.updated), 1u);
    const size_t calibrationBefore = sim->CountOf(c.calibration);
    EXPECT_TRUE(s->StartCalibration());
    EXPECT_TRUE(s->StopCalibration());
    EXPECT_TRUE(s->CancelCalibration());
    EXPECT_GE(sim->CountOf(c.calibration), calibrationBefore + 3);
  }
  // The main axis never touches the slope offset, and the cross axis never the pitch offset.
  EXPECT_EQ(sim->CountOf("set,/par/mc/dozer/slope/offs/val,0.125"), 2u);
  EXPECT_EQ(sim->CountOf("set,/par/mc/dozer/pitch/offs/val,0.125"), 2u);
}

TEST_F(RazorivSensorOnReceiver, BodyOffsetIsKeptWhenTheYawRefreshFails)
{
  failingYaw = true;
  Connect();
  CRazorivSlopeSensor* main = Sensor(SLOPE_AXIS_MAIN);
  ASSERT_NE(main, nullptr);
  EXPECT_NEAR(main->GetBodyOffsetFromSensor(), 0.375, 1e-9);
  // The blade and body yaw offsets were pushed back and read again, in that order.
  EXPECT_GE(sim->CountOf("set,/par/mc/dozer/yaw/offs/val"), 1u);
  EXPECT_GE(sim->CountOf("set,/par/mc/dozer/body/yaw/offs/val"), 1u);
}

TEST_F(RazorivSensorOnReceiver, ValveCommandsReachTheReceiverOnlyOnTheCrossAxis)
{
  Connect();
  CRazorivSlopeSensor* main = Sensor(SLOPE_AXIS_MAIN);
  CRazorivSlopeSensor* cross = Sensor(SLOPE_AXIS_CROSS);
  const size_t heard = sim->Commands().size();
  EXPECT_FALSE(main->SetSlopeLowerValveOffset(21));
  EXPECT_FALSE(main->SetSlopeRaiseValveOffset(22));
  EXPECT_EQ(main->SlopeLowerValveOffset(), 0);
  EXPECT_EQ(main->SlopeRaiseValveOffset(), 0);
  EXPECT_EQ(sim->Commands().size(), heard);
  EXPECT_TRUE(cross->SetSlopeLowerValveOffset(21));
  EXPECT_GT(sim->Commands().size(), heard);
}

// The read thread applies each blade record's status while this thread reads the flags.
TEST_F(RazorivSensorOnReceiver, FlagsWrittenOnTheReadThreadAreReadSafely)
{
  gnsstest::SimDozerNav blade;
  blade.First = 4;
  blade.Second = 8;
  blade.Fall = 0.05f;
  Connect();
  CRazorivSlopeSensor* main = Sensor(SLOPE_AXIS_MAIN);
  ASSERT_NE(main, nullptr);
  // The running set carries the simulator's blade record too: make both the same.
  sim->SetBladeNav(blade, gnsstest::SimDozerNav{});
  const int before = gps->GetDNCount();
  for (int i = 0; i < 20; ++i)
    sim->Send(gnsstest::DozerNavMessage("DN", blade));
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return gps->GetDNCount() >= before + 20; }, kPatience));
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return main->RazorivReady(); }, kPatience));
  EXPECT_TRUE(main->RazorivConnected());
  EXPECT_TRUE(main->RazorivInitialising());
  EXPECT_TRUE(main->RazorivReady());
  double slope = 0.0;
  ASSERT_TRUE(main->GetSlope(slope));
  EXPECT_NEAR(slope, 0.05, 1e-6);
}

} // namespace razoriv_slope_sensor_on_receiver_test
