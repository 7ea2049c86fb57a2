// The receiver as the blade controller, against the receiver simulator on loopback TCP: the
// texts its geometry, valve and correction setters send, what it keeps only when the receiver
// accepted it, and the set-point and blade-value streams.
#include "GPSTestSupport.h"

#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "tessam/GeoPoint.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gps_machine_commands_test {

using gnsstest::kPatience;

class MachineCommands : public gnsstest::ReceiverOnTcp {
protected:
  void SetUp() override { Connect(); }
  // Waits for a line that goes out without an answer being awaited.
  bool Heard(const std::string& text, size_t count = 1)
  {
    return testsupport::WaitForQuickly([&] { return sim->CountOf(text) >= count; }, kPatience);
  }
};

TEST_F(MachineCommands, CornerOffsetsGoOutAsMagnitudesAndAreKeptWhenAccepted)
{
  EXPECT_TRUE(gps->SetAPC2BladeCorner(-0.5, -1.2, 0.3));
  EXPECT_EQ(sim->CountOf("set,/par/mc/dozer/blade/offs/ant,{0.500,1.200,0.300}"), 1u);
  EXPECT_TRUE(gps->SetIMU2BladeCorner(-0.25, 0.5, -0.125));
  EXPECT_EQ(sim->CountOf("set,/par/mc/dozer/blade/offs/imu,{0.250,0.500,-0.125}"), 1u);
  EXPECT_DOUBLE_EQ(gps->IMU2BladeCorner().x, -0.25);
  // The IMU-to-track distance goes out less the IMU's x offset.
  EXPECT_TRUE(gps->SetIMU2TrackDistance(1.0));
  EXPECT_EQ(sim->CountOf("set,/par/mc/dozer/track/dist/imu,1.250"), 1u);
  // A refused offset leaves the kept one.
  sim->FailText("blade/offs/imu");
  EXPECT_FALSE(gps->SetIMU2BladeCorner(9.0, 9.0, 9.0));
  EXPECT_DOUBLE_EQ(gps->IMU2BladeCorner().x, -0.25);
  EXPECT_GE(sim->CountOf("blade/offs/imu,{9.000"), 1u);
}

TEST_F(MachineCommands, ValveGainsSendAZeroGainAsOne)
{
  EXPECT_TRUE(gps->SetValveGains(0, 120, 80));
  EXPECT_EQ(sim->CountOf("set,/par/mc/dozer/control/gain,{1.000,120.000,80.000}"), 1u);
  int lower = -1, raise = -1, slope = -1;
  gps->GetValveGains(lower, raise, slope);
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(raise, 120);
  EXPECT_EQ(slope, 80);
  // A slope-only system keeps them and sends nothing.
  gps->SetRazorivMode(true);
  gps->SetRazorivSlopeOnly(true);
  EXPECT_TRUE(gps->SetValveGains(5, 6, 7));
  EXPECT_EQ(sim->CountOf("control/gain,{5.000"), 0u);
  gps->GetValveGains(lower, raise, slope);
  EXPECT_EQ(slope, 7);
  gps->SetRazorivMode(false);
  gps->SetRazorivSlopeOnly(false);
  // The four offsets go out elevation first.
  EXPECT_TRUE(gps->SetValveOffsets(1, 2, 3, 4));
  EXPECT_EQ(sim->CountOf("set,/par/mc/dozer/valve/offs/val,{3,4,1,2}"), 1u);
}

TEST_F(MachineCommands, BladeCorrectionsFillNineValues)
{
  const double three[] = {0.1, -0.2, 0.3};
  EXPECT_TRUE(gps->SetMaxBladeOffsets(three, 3));
  EXPECT_EQ(sim->CountOf("set,/par/mc/dozer/blade_angle_correction,{0.10000000,-0.20000000,0.30000000,0.00000000,"
                         "0.00000000,0.00000000,0.00000000,0.00000000,0.00000000}"),
            1u);
}

TEST_F(MachineCommands, SetPointBearingsNearAFullTurn)
{
  struct Case {
    double bearing;
    const char* sent;
  };
  const Case cases[] = {{6.2815, ",6.280000}"}, {6.2825, ",0.000000}"}, {1.5, ",1.500000}"}, {6.28, ",6.280000}"}};
  size_t expected = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bearing);
    CGeoPoint nowhere; // no grid position: the earth-centred values are zero
    double x = 1, y = 1, z = 1;
    ASSERT_TRUE(gps->SetBladeControlSetPoints(nowhere, 0.75, 0.25, c.bearing, x, y, z));
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
    EXPECT_EQ(z, 0.0);
    ++expected;
    const std::string line =
        std::string("set,/par/mc/dozer/control/setpts,{0.00000000,0.00000000,0.00000000,-0.25000000,0.75000000") +
        c.sent;
    EXPECT_TRUE(Heard(line, c.bearing == 6.28 ? 2 : 1)) << line;
  }
  EXPECT_EQ(sim->CountOf("control/setpts"), expected);
}

// The site's localization is in place before the receiver connects and stays until it is gone:
// the read thread reads it with every position.
template <simtest::ScopedLocalization::Kind kind> class MachineCommandsOnSite : public gnsstest::ReceiverOnTcp {
protected:
  void SetUp() override { Connect(); }
  void TearDown() override
  {
    ReceiverOnTcp::TearDown();
    localization.reset();
  }
  std::unique_ptr<simtest::ScopedLocalization> localization =
      std::make_unique<simtest::ScopedLocalization>(kind);
};
using CalibratedSite = MachineCommandsOnSite<simtest::ScopedLocalization::Calibrated>;
using UncalibratedSite = MachineCommandsOnSite<simtest::ScopedLocalization::Uncalibrated>;

TEST_F(CalibratedSite, SetPointOfAGridPositionGoesOutEarthCentred)
{
  CGeoPoint point;
  point.SetGrid(1000.0, 2000.0, 100.0);
  double x = 0, y = 0, z = 0;
  ASSERT_TRUE(gps->SetBladeControlSetPoints(point, 0.0, 0.0, 1.0, x, y, z));
  const double radius = std::sqrt(x * x + y * y + z * z);
  EXPECT_GT(radius, 6.35e6);
  EXPECT_LT(radius, 6.39e6);
  char head[96];
  std::snprintf(head, sizeof head, "setpts,{%.8f,%.8f,%.8f,", x, y, z);
  EXPECT_TRUE(testsupport::WaitForQuickly([&] { return sim->CountOf(head) >= 1; }, kPatience)) << head;
}

TEST_F(UncalibratedSite, SetPointOfAGridPositionNeedsTheLocalization)
{
  CGeoPoint point;
  point.SetGrid(1000.0, 2000.0, 100.0);
  double x = 0, y = 0, z = 0;
  EXPECT_FALSE(gps->SetBladeControlSetPoints(point, 0.0, 0.0, 1.0, x, y, z));
  EXPECT_EQ(sim->CountOf("control/setpts"), 0u);
}

TEST_F(MachineCommands, BladeValueStreamScalesToWholeThousandths)
{
  EXPECT_TRUE(gps->SetVodozoriPitchingRodLength(1.2345));
  EXPECT_TRUE(gps->SetVodozoriCalibration(3, 0.5, false));
  EXPECT_TRUE(gps->SetVodozoriModes(1, 0, 2, 3));
  EXPECT_TRUE(gps->SetVAVOData(4, 5, 6, true));
  EXPECT_TRUE(Heard("set,/par/mc/dozer/blade/pitch_rod_length,1234"));
  EXPECT_TRUE(Heard("set,/par/mc/dozer/blade/calibration_measured_value,{3,500}"));
  EXPECT_TRUE(Heard("set,/par/mc/dozer/control/vodozori/mode,{1,0,2,3}"));
  EXPECT_TRUE(Heard("set,/par/mc/dozer/Da,{4,5,6,1}"));
}

// A calibration value goes out in whole thousandths, rounded: a value that is not a whole number
// of thousandths in binary (1.001 is 1000.999... of them) is not cut to the one below.
TEST_F(MachineCommands, CalibrationValueRoundsToTheNearestThousandth)
{
  const struct {
    double value;
    const char* heard;
  } cases[] = {{1.001, "{81,1001}"}, {0.351, "{82,351}"}, {-1.001, "{83,-1001}"}, {2.0004, "{84,2000}"}};
  int index = 81;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_TRUE(gps->SetVodozoriCalibration(index++, c.value, false));
    EXPECT_TRUE(Heard(std::string("set,/par/mc/dozer/blade/calibration_measured_value,") + c.heard));
  }
}

TEST_F(MachineCommands, RecordingRotation)
{
  EXPECT_TRUE(gps->EnableAFRMMode());
  EXPECT_TRUE(gps->SetAFRMPeriod(3600));
  EXPECT_TRUE(gps->ForceAFRMRotation());
  for (const char* line : {"set,/par/log/rot/mode,on", "set,/par/log/rot/sc/period,3600", "set,/par/log/rot/force,on"})
    EXPECT_EQ(sim->CountOf(line), 1u) << line;
  sim->FailText("rot/rmold");
  EXPECT_FALSE(gps->EnableAFRMAutoRemoveOldFiles());
  EXPECT_EQ(sim->CountOf("set,/par/log/rot/rmold,on"), 5u); // five tries
}

TEST_F(MachineCommands, LevellingOnAndOff)
{
  ASSERT_TRUE(gps->SetELCModeOn());
  for (const char* line : {"set,/par/ins/elc/mode,on", "set,/par/ins/elc/level/range,15", "em,/dev/ser/a,/msg/nelq/{LC}"})
    EXPECT_EQ(sim->CountOf(line), 1u) << line;
  ASSERT_TRUE(gps->SetELCModeOff());
  EXPECT_EQ(sim->CountOf("dm,/dev/ser/a,/msg/nelq/{LC}"), 1u);
  EXPECT_EQ(gps->GetELCTiltStatus(), gps->GetELCTiltStatus()); // readable after the reset
  EXPECT_FALSE(gps->ELCIsTiltCalibrationNeeded());
  // Refused: the level messages are left as they are.
  sim->FailText("elc/mode,off");
  EXPECT_FALSE(gps->SetELCModeOff());
  EXPECT_EQ(sim->CountOf("dm,/dev/ser/a,/msg/nelq/{LC}"), 1u);
}

TEST_F(MachineCommands, BladeSystemModes)
{
  EXPECT_TRUE(gps->SetBladeType(3));
  EXPECT_EQ(gps->BladeType(), 3);
  EXPECT_EQ(sim->CountOf("set,/par/mc/dozer/blade/type,3"), 1u);
  EXPECT_EQ(sim->CountOf("set,/par/mc/dozer/blade/head/type,1"), 1u);
  sim->FailText("blade/type,4");
  EXPECT_FALSE(gps->SetBladeType(4));
  EXPECT_EQ(gps->BladeType(), 3);
  EXPECT_TRUE(gps->SetAutoManualControlStatus(true));
  EXPECT_TRUE(gps->AutoStatus());
  EXPECT_EQ(sim->CountOf("set,/par/mc/dozer/amswitch,on"), 1u);
  EXPECT_TRUE(gps->SetDozerSystem(2));
  EXPECT_EQ(sim->CountOf("set,/par/mc/dozer/system,2"), 1u);
  EXPECT_TRUE(gps->StartSlopeCalibration());
  EXPECT_TRUE(gps->StopSlopeCalibration());
  EXPECT_TRUE(gps->CancelPitchCalibration());
  for (const char* line : {"slope/offs/mode,on", "slope/offs/mode,off", "pitch/offs/cancel,on"})
    EXPECT_EQ(sim->CountOf(line), 1u) << line;
}

TEST(MachineCommandsOffline, DozerSystemIsKeptWhileDisconnected)
{
  auto file = gnsstest::MachineFileWith(XMLGPS{});
  gnsstest::TestGPS gps(L"Body", *file, nullptr);
  EXPECT_TRUE(gps.SetDozerSystem(4));
  EXPECT_EQ(gps.DozerSystem(), 4);
}

TEST_F(MachineCommands, BladeOffsetsAreLimitedAndKept)
{
  // Without the slope system the receiver is not told.
  EXPECT_TRUE(gps->SetSlopeOffset(0.5));
  EXPECT_EQ(sim->CountOf("slope/offs/val"), 0u);
  gps->SetRazorivMode(true);
  EXPECT_TRUE(gps->SetSlopeOffset(1.5));
  EXPECT_EQ(sim->CountOf("set,/par/mc/dozer/slope/offs/val,1.000"), 1u);
  EXPECT_DOUBLE_EQ(gps->BladeSlopeOffset(), 1.0);
  EXPECT_TRUE(gps->SetPitchOffset(-3.0));
  EXPECT_EQ(sim->CountOf("set,/par/mc/dozer/pitch/offs/val,-1.000"), 1u);
  EXPECT_DOUBLE_EQ(gps->BladePitchOffset(), -1.0);
  // Kept even when refused.
  sim->FailText("pitch/offs/val");
  EXPECT_FALSE(gps->SetPitchOffset(0.25));
  EXPECT_DOUBLE_EQ(gps->BladePitchOffset(), 0.25);
  EXPECT_TRUE(gps->SetFrameYawOffset(7.5)); // the other offsets pass through
  EXPECT_EQ(sim->CountOf("set,/par/mc/dozer/frame/yaw/offs/val,7.500"), 1u);
  gps->SetRazorivMode(false);
}

} // namespace gps_machine_commands_test
