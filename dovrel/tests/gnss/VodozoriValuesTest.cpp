// The second maker's machine data and information as a receiver hands them to the machine: the
// cutting-edge ends, flags and body geometry, the controller's defaults (unset until reported),
// the error and cylinder-resetting texts, the calibration results (a send with the clear flag
// forgets the old one), and what the records tell the blade cross-slope sensor.
#include "GPSTestSupport.h"

#include "dovrel/razoriv/RazorivSlopeSensor.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <map>

namespace vodozori_values_test {

using gnsstest::SimMachineData;
using gnsstest::SimMachineInfo;

class VodozoriValues : public gnsstest::FedReceiver {
protected:
  void FeedBladeStatus(std::uint8_t status)
  {
    gnsstest::SimDozerNav nav;
    nav.Second = status;
    gps->Feed(gnsstest::DozerNavMessage("DN", nav));
  }
  CRazorivSlopeSensor* Cross()
  {
    gps->SetRazorivMode(true);
    return dynamic_cast<CRazorivSlopeSensor*>(gps->GetSlopeSensor(SLOPE_AXIS_CROSS, L"Razoriv", SLOPE_MOUNT_IMPLEMENT));
  }
  CString SystemError(bool& beep)
  {
    CString text;
    gps->GetVodozoriSystemError(text, beep);
    return text;
  }
};

TEST_F(VodozoriValues, DataAndGeometryAreTheLastReportedAndDefaultsUnsetUntilReported)
{
  double length = 0.0, height = 0.0, rod = 0.0;
  gps->GetVodozoriCuttingEdgeDefaultLength(length);
  gps->GetVodozoriTrackRollerLinkageDefaultHeight(height);
  gps->GetVodozoriPitchingRodDefaultLength(rod);
  EXPECT_EQ(length, JGPS_UnsetDouble);
  EXPECT_EQ(height, JGPS_UnsetDouble);
  EXPECT_EQ(rod, JGPS_UnsetDouble);

  SimMachineData data;
  data.Left[0] = 4100000.5;
  data.Left[2] = 4800000.25;
  data.Right[1] = 1200000.75;
  data.Right[2] = 4800001.5;
  data.Flags = 0x05;
  gps->Feed(gnsstest::MachineDataMessage(data));
  SimMachineInfo info;
  info.Vectors[0][0] = 1.25;  // idler left, ahead
  info.Vectors[3][1] = -0.75; // sprocket right
  info.Heights[1] = 0.1234;
  info.ShoeWidth = 0.61;
  info.CuttingEdgeLength = 0.35;
  info.TrackRollerLinkageHeight = 0.42;
  info.ErrorCode = 3;
  info.CylinderResetting = 2;
  info.AlarmSignal = 0x04;
  info.Flag = true;
  gps->Feed(gnsstest::MachineInfoMessage(info));
  testsupport::LeaveFuzzSeed("jmessagestream", "machinedata",
                             gnsstest::MachineDataMessage(data) + gnsstest::MachineInfoMessage(info));

  geo_vector left{}, right{};
  bool automatic = false, up = true, down = false, infoFlag = false, fifth = true;
  gps->GetVodozoriData(left, right, automatic, up, down, infoFlag, fifth);
  EXPECT_DOUBLE_EQ(left.x, 4100000.5);
  EXPECT_DOUBLE_EQ(left.z, 4800000.25);
  EXPECT_DOUBLE_EQ(right.y, 1200000.75);
  EXPECT_DOUBLE_EQ(right.z, 4800001.5);
  EXPECT_TRUE(automatic);
  EXPECT_FALSE(up);
  EXPECT_TRUE(down);
  EXPECT_TRUE(infoFlag);
  EXPECT_FALSE(fifth);

  geo_vector v[4];
  double ground[4] = {}, shoe = 0.0;
  gps->GetVodozoriBodyData(v[0], v[1], v[2], v[3], ground[0], ground[1], ground[2], ground[3], shoe);
  EXPECT_DOUBLE_EQ(v[0].x, 1.25);
  EXPECT_DOUBLE_EQ(v[3].y, -0.75);
  EXPECT_DOUBLE_EQ(ground[1], 0.1234);
  EXPECT_DOUBLE_EQ(shoe, 0.61);

  int error = 0, cylinder = 0, alarm = 0;
  gps->GetVodozoriErrorStatus(error, cylinder, alarm);
  EXPECT_EQ(error, 3);
  EXPECT_EQ(cylinder, 2);
  EXPECT_EQ(alarm, 4);
  std::uint8_t alarmByte = 0;
  gps->GetVodozoriAlarmSignal(alarmByte);
  EXPECT_EQ(alarmByte, 4);

  gps->GetVodozoriCuttingEdgeDefaultLength(length);
  gps->GetVodozoriTrackRollerLinkageDefaultHeight(height);
  gps->GetVodozoriPitchingRodDefaultLength(rod);
  EXPECT_DOUBLE_EQ(length, 0.35);
  EXPECT_DOUBLE_EQ(height, 0.42);
  EXPECT_EQ(rod, JGPS_UnsetDouble); // the information carries no pitch rod
}

TEST_F(VodozoriValues, SystemErrorByErrorCodeDisengagedAutomaticAndAlarm)
{
  struct Case {
    std::uint8_t error, alarm, dmFlags, status;
    bool shown, beep;
  };
  const Case cases[] = {
      {0, 0, 0, 2, false, false},  // nothing wrong
      {5, 0, 0, 2, true, false},   // an error code, engaged: shown without a beep
      {5, 0, 0, 11, true, true},   // the same while disengaged: beep
      {0, 0x02, 0, 2, true, false}, // alarm bit 1
      {0, 0x01, 0, 2, false, false}, // other alarm bits do not count
      {0, 0, 0x01, 11, true, true}, // disengaged while the delayed automatic flag is set
      {0, 0, 0x01, 2, false, false}, // automatic on, engaged: no error
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.error) << "/" << int(c.alarm) << "/" << int(c.dmFlags) << "/"
                                      << int(c.status));
    gps->ForceState(COMMS_DISCONNECTED);
    gps = std::make_unique<gnsstest::TestGPS>(L"Body", *file, nullptr);
    gps->ForceState(COMMS_CONNECTED);
    SimMachineData data;
    data.Flags = c.dmFlags;
    // Three machine data: the delayed flag is the one two records back.
    for (int i = 0; i < 3; ++i)
      gps->Feed(gnsstest::MachineDataMessage(data));
    SimMachineInfo info;
    info.ErrorCode = c.error;
    info.AlarmSignal = c.alarm;
    gps->Feed(gnsstest::MachineInfoMessage(info));
    FeedBladeStatus(c.status);
    bool beep = !c.beep;
    const CString text = SystemError(beep);
    EXPECT_EQ(text, c.shown ? CString(L"Auto Control Disengaged!") : CString());
    EXPECT_EQ(beep, c.beep);
  }
}

TEST_F(VodozoriValues, CylinderResettingTextsByCodeAndNoneWhileDisengaged)
{
  const std::map<int, const wchar_t*> texts = {
      {1, L"Cylinder Sensor Reset Request!\r\nPlease move the Lift cylinder to stroke end\r\nand keep it there for 2 seconds."},
      {2, L"Cylinder Sensor Reset Request!\r\nPlease move the Tilt cylinder to stroke end\r\nand keep it there for 2 seconds."},
      {3, L"Cylinder Sensor Reset Request!\r\nPlease move the Angle cylinder to stroke end\r\nand keep it there for 2 seconds."},
      {4, L"Cylinder Sensor Reset Request!\r\nTilt the Blade to Left end\r\nand keep there for 2 seconds."},
      {5, L"Cylinder Sensor Reset Request!\r\nTilt the Blade to Right end\r\nand keep there for 2 seconds."},
      {6, L"Cylinder Sensor Reset Request!\r\nLift Up the Blade to stroke end\r\nand keep there for 2 seconds."},
      {0, L""},
      {7, L""},
  };
  FeedBladeStatus(2);
  for (const auto& [code, expected] : texts) {
    SimMachineInfo info;
    info.CylinderResetting = static_cast<std::uint8_t>(code);
    gps->Feed(gnsstest::MachineInfoMessage(info));
    CString text = L"stale";
    gps->GetVodozoriCylinderResetting(text);
    EXPECT_EQ(text, CString(expected)) << code;
  }
  SimMachineInfo info;
  info.CylinderResetting = 1;
  gps->Feed(gnsstest::MachineInfoMessage(info));
  FeedBladeStatus(11);
  CString text = L"stale";
  gps->GetVodozoriCylinderResetting(text);
  EXPECT_TRUE(text.IsEmpty());
}

TEST_F(VodozoriValues, CalibrationResultsAccumulateAndCopyWhole)
{
  for (const auto& [index, value] : {std::pair{65, 0.125}, std::pair{81, -1.5}, std::pair{65, 0.25}}) {
    SimMachineInfo info;
    info.CalibrationIndex = static_cast<std::uint8_t>(index);
    info.CalibrationValue = value;
    gps->Feed(gnsstest::MachineInfoMessage(info));
  }
  std::map<int, double> results;
  gps->GetVodozoriBladeCalibration(results);
  // The information's calibration slot of a plain record (index 0) is among them.
  EXPECT_DOUBLE_EQ(results.at(65), 0.25);
  EXPECT_DOUBLE_EQ(results.at(81), -1.5);
  EXPECT_EQ(results.count(66), 0u);
}

// The blade cross-slope sensor hears the controller's error code, the hydraulics readiness (only
// a ready byte sets it) and the three IMU states of the status words.
TEST_F(VodozoriValues, RecordsReachTheBladeCrossSlopeSensor)
{
  CRazorivSlopeSensor* cross = Cross();
  ASSERT_NE(cross, nullptr);
  SimMachineInfo info;
  info.ErrorCode = 9;
  gps->Feed(gnsstest::MachineInfoMessage(info));
  EXPECT_EQ(cross->KomatsuErrorCode(), 9);

  cross->SetVAVOHydraulicsReady(false);
  gps->Feed(gnsstest::HydraulicsMessage(std::string("\x01\x02\x03\x04\x00\x05\x06\x00\x08\x09", 10)));
  EXPECT_FALSE(cross->VAVOHydraulicsReady());
  gps->Feed(gnsstest::HydraulicsMessage(std::string("\x01\x02\x03\x04\x00\x05\x06\x01\x08\x09", 10)));
  EXPECT_TRUE(cross->VAVOHydraulicsReady());

  gps->Feed(gnsstest::ControlStatusMessage({0, 0x0302, 0, 0x0A04}));
  EXPECT_EQ(cross->BodyIMUStatus(), 0x03);
  EXPECT_EQ(cross->BladeIMUStatus(), 0x02);
  EXPECT_EQ(cross->FrameIMUStatus(), 0x04);
}

// On the receiver simulator: the controller takes a measured value and reports it as that
// command's result; a send with the clear flag forgets the old result at once, so that a page
// waiting for the new one never takes the old; lengths sent become the controller's defaults.
class VodozoriCommands : public gnsstest::ReceiverOnTcp {};

TEST_F(VodozoriCommands, CalibrationResultsAndDefaultsComeBackFromTheController)
{
  Connect();
  // The commands go out without waiting for an answer: the controller reports once it took them.
  auto report = [&] { sim->Send(gnsstest::MachineInfoMessage(sim->MachineInfo())); };
  auto took = [&](double measured) {
    return testsupport::WaitForQuickly(
        [&] {
          const SimMachineInfo info = sim->MachineInfo();
          return info.CalibrationIndex == 81 && info.CalibrationValue == measured;
        },
        gnsstest::kPatience);
  };
  double value = 0.0;
  ASSERT_TRUE(gps->SetVodozoriCalibration(81, 1.234, false));
  ASSERT_TRUE(took(1.234));
  report();
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return gps->GetVodozoriBladeCalibrationData(81, value); },
                                   gnsstest::kPatience));
  EXPECT_DOUBLE_EQ(value, 1.234);

  // Cleared: unset from the send on, until the controller reports again.
  ASSERT_TRUE(gps->SetVodozoriCalibration(81, 2.5, true));
  EXPECT_FALSE(gps->GetVodozoriBladeCalibrationData(81, value));
  ASSERT_TRUE(took(2.5));
  report();
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return gps->GetVodozoriBladeCalibrationData(81, value); },
                                   gnsstest::kPatience));
  EXPECT_DOUBLE_EQ(value, 2.5);

  ASSERT_TRUE(gps->SetVodozoriCuttingEdgeLength(0.375));
  ASSERT_TRUE(gps->SetVodozoriTrackRollerLinkageHeight(0.25));
  ASSERT_TRUE(gps->SetVodozoriPitchingRodLength(1.75));
  // The pitch rod is the last of the three sent: the other two were taken before it.
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return sim->PitchRodLength() == 1.75; }, gnsstest::kPatience));
  report();
  double length = JGPS_UnsetDouble;
  ASSERT_TRUE(testsupport::WaitForQuickly(
      [&] {
        gps->GetVodozoriCuttingEdgeDefaultLength(length);
        return length == 0.375;
      },
      gnsstest::kPatience));
  double height = 0.0;
  gps->GetVodozoriTrackRollerLinkageDefaultHeight(height);
  EXPECT_DOUBLE_EQ(height, 0.25);
}

} // namespace vodozori_values_test
