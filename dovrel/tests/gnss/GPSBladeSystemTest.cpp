// The receiver's blade-sensor system against the receiver simulator on loopback TCP: the slope
// system's set-up after a connection and when switched on, the mastless gains, valve values one
// at a time, the dead-band measurement holding the set-point stream, the valve controller's
// diagnostics line, the heading calibration records and the calibration clean-ups.
#include "GPSTestSupport.h"

#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "tessam/GeoPoint.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace gps_blade_system_test {

using gnsstest::kPatience;

// A slope system's kept values, as the machine file gives them.
XMLRazoriv SlopeRecord()
{
  XMLRazoriv r;
  r.IMUTrackDistance = 0.75;
  r.ElevationValveRaiseOffset = 11;
  r.ElevationValveLowerOffset = 12;
  r.SlopeValveLowerOffset = 13;
  r.SlopeValveRaiseOffset = 14;
  r.ElevationValveRaiseGain = 120;
  r.ElevationValveLowerGain = 110;
  r.SlopeValveGain = 90;
  r.CrossSlopeOffset = 0.25;
  r.MainSlopeOffset = -0.5;
  r.YawOffset = 1.5;
  r.BodyCrossSlopeOffset = 2.5;
  r.FrameYawOffset = 3.5;
  r.HeadingCalibration1 = L"first";
  r.HeadingCalibration2 = L"second";
  r.HeadingCalibration3 = L"third";
  for (int i = 0; i < 9; ++i)
    r.MaxBladeOffset[i] = 0.1 * (i + 1);
  return r;
}

class BladeSystem : public gnsstest::ReceiverOnTcp {
protected:
  void Fill(CXMLMachineFile& file) override { file.CreateRecord(SlopeRecord()); }
  void Prepare(gnsstest::TestGPS& receiver) override
  {
    receiver.SetTraceSink([this](const CString& line) {
      std::lock_guard lock(traceLock);
      traces.push_back(line);
    });
    if (mastless) {
      receiver.SetMastlessMode(true);
      receiver.SetMastlessDynamicPerformance(performance);
    }
    if (slopeSystem)
      receiver.SetRazorivMode(true);
    if (!refused.empty()) {
      sim->FailText(refused);
      // The ended configuration opens the link again and configures anew; the test's end closes
      // the receiver during that, and the close's port command, unanswered then, waits out its
      // answer time-out.
      receiver.SetWaits(gnsstest::ShortAnswerWaits());
    }
  }
  bool Traced(const CString& line)
  {
    std::lock_guard lock(traceLock);
    return std::find(traces.begin(), traces.end(), line) != traces.end();
  }
  bool Heard(const std::string& text, size_t count = 1)
  {
    return testsupport::WaitForQuickly([&] { return sim->CountOf(text) >= count; }, kPatience);
  }

  bool slopeSystem = false, mastless = false;
  std::string refused; // a command text the simulator refuses from the start
  int performance = 0;
  std::mutex traceLock;
  std::vector<CString> traces;
};

TEST_F(BladeSystem, ASlopeSystemIsSetUpAfterTheConnectionWithTheKeptValues)
{
  slopeSystem = true;
  Connect();
  ASSERT_TRUE(gps->CommsConnected());
  for (const char* line : {"set,/par/mc/dozer/track/length,1.500", "set,/par/mc/dozer/track/dist/imu,0.750",
                           "set,/par/mc/dozer/valve/offs/val,{11,12,14,13}", "set,/par/mc/dozer/slope/offs/val,0.250",
                           "set,/par/mc/dozer/pitch/offs/val,-0.500", "set,/par/mc/dozer/yaw/offs/val,1.500",
                           "set,/par/mc/dozer/control/gain,{110.000,120.000,90.000}",
                           "set,/par/mc/dozer/blade/width,2.000", "set,/par/mc/dozer/blade/type,1",
                           "set,/par/mc/dozer/blade/head/clb/1/data,first",
                           "set,/par/mc/dozer/blade/head/clb/3/data,third"})
    EXPECT_GE(sim->CountOf(line), 1u) << line;
  // Not mastless: none of its own rows.
  EXPECT_EQ(sim->CountOf("em,,nelq/RR"), 0u);
  EXPECT_EQ(sim->CountOf("mlb/dgain_blade"), 0u);
}

TEST_F(BladeSystem, ARefusedSlopeSystemStepEndsTheConfiguration)
{
  slopeSystem = true;
  refused = "blade/offs/roll";
  Connect({}, false);
  // Five tries of the refused step, then the configuration ends (and the link tries again).
  ASSERT_TRUE(Heard("blade/offs/roll", 5));
  // Not opened, and no message: the step's refusal is the whole answer.
  EXPECT_FALSE(observer.Opened());
  EXPECT_FALSE(observer.ErrorReported());
  EXPECT_EQ(sim->CountOf("valve/offs/val"), 0u); // nothing after the refused step
}

TEST_F(BladeSystem, TheMastlessGainsFollowTheDynamicPerformance)
{
  struct Case {
    int performance;
    const char *blade, *speed, *minimum;
  };
  const Case cases[] = {
      {1, "dgain_blade,0.04000000", "dgain_on_speed,{0.50000000,3.00000000,0.12000000,0.07500000}",
       "elevationErrorMin,0.00100000"},
      {2, "dgain_blade,0.06000000", "dgain_on_speed,{0.00000000,3.00000000,0.09000000,0.09000000}",
       "elevationErrorMin,0.00500000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.performance);
    mastless = true;
    performance = c.performance;
    Connect();
    ASSERT_TRUE(gps->CommsConnected());
    EXPECT_EQ(sim->CountOf("em,,nelq/RR"), 1u);
    for (const char* line : {c.blade, c.speed, c.minimum, "set,/par/mc/dozer/body/slope/offs/val,2.500",
                             "set,/par/mc/dozer/frame/yaw/offs/val,3.500", "blade_angle_correction,{0.10000000"})
      EXPECT_EQ(sim->CountOf(line), 1u) << line;
    // Mastless, not the slope system: the blade's slope offset stays with the machine.
    EXPECT_EQ(sim->CountOf("dozer/slope/offs/val"), 0u);
    TearDown();
  }
}

TEST_F(BladeSystem, SwitchingTheSlopeSystemPushesTheSetUpAndRestartsTheOutput)
{
  Connect();
  const size_t slowSets = sim->CountOf("dozer/track/length");
  ASSERT_EQ(slowSets, 0u);
  EXPECT_TRUE(gps->EnableRazoriv());
  for (const char* line : {"set,/par/mc/dozer/track/length,1.500", "set,/par/mc/dozer/blade/offs/imu,",
                           "set,/par/mc/dozer/valve/offs/val,{11,12,14,13}", "set,/par/mc/dozer/yaw/offs/val,1.500"})
    EXPECT_EQ(sim->CountOf(line), 1u) << line;
  // Switched off twice: the second finds it off and sends nothing.
  EXPECT_TRUE(gps->DisableRazoriv());
  const size_t after = sim->CountOf("dozer");
  EXPECT_TRUE(gps->DisableRazoriv());
  EXPECT_EQ(sim->CountOf("dozer"), after);
}

TEST(BladeSystemOffline, SwitchedOnWhileDisconnectedItWaitsForTheConfiguration)
{
  auto file = gnsstest::MachineFileWith(XMLGPS{});
  gnsstest::TestGPS receiver(L"Body", *file, nullptr);
  EXPECT_TRUE(receiver.EnableRazoriv());
  EXPECT_TRUE(receiver.RazorivMode());
  EXPECT_TRUE(receiver.DisableRazoriv());
  EXPECT_FALSE(receiver.RazorivMode());
}

TEST_F(BladeSystem, ValveValuesOneAtATime)
{
  Connect();
  gps->SetRazorivMode(true);
  EXPECT_TRUE(gps->SetSlopeRaiseValveOffset(9));
  EXPECT_EQ(sim->CountOf("set,/par/mc/dozer/valve/offs/val,{11,12,9,13}"), 1u);
  EXPECT_TRUE(gps->SetElevationLowerValveOffset(7));
  EXPECT_EQ(sim->CountOf("set,/par/mc/dozer/valve/offs/val,{11,7,9,13}"), 1u);
  EXPECT_EQ(gps->ElevationLowerValveOffset(), 7);
  EXPECT_EQ(gps->SlopeRaiseValveOffset(), 9);
  EXPECT_TRUE(gps->SetSlopeValveGain(60));
  EXPECT_EQ(sim->CountOf("set,/par/mc/dozer/control/gain,{110.000,120.000,60.000}"), 1u);
  EXPECT_EQ(gps->SlopeValveGain(), 60);
  // Without the slope system the elevation valves are the machine's own controller's; there is
  // none here, and the receiver is not told.
  gps->SetRazorivMode(false);
  const size_t sent = sim->CountOf("valve/offs/val");
  EXPECT_FALSE(gps->SetElevationRaiseValveOffset(5));
  EXPECT_EQ(sim->CountOf("valve/offs/val"), sent);
}

TEST_F(BladeSystem, TheDeadBandMeasurementHoldsTheSetPointStream)
{
  Connect();
  ASSERT_TRUE(gps->StartValveOffsetMode());
  EXPECT_TRUE(Traced(L"Body: StartValveOffsetMode enter\n"));
  EXPECT_TRUE(Traced(L"Body: StartValveOffsetMode exit\n"));
  CGeoPoint nowhere;
  double x = 0, y = 0, z = 0;
  EXPECT_TRUE(gps->SetBladeControlSetPoints(nowhere, 0.5, 0.5, 1.0, x, y, z));
  ASSERT_TRUE(gps->StartMeasureSlopeValveRaiseOffset());
  ASSERT_TRUE(gps->StopMeasureSlopeValveRaiseOffset());
  EXPECT_TRUE(Traced(L"Body: StopSlopeValveRaiseDeadbandMeasurement exit\n"));
  EXPECT_EQ(sim->CountOf("control/setpts"), 0u); // held while measuring
  EXPECT_TRUE(gps->SetBladeControlSetPoints(nowhere, 0.5, 0.5, 1.0, x, y, z));
  EXPECT_TRUE(Heard("control/setpts"));
  // A refused start does not hold the stream.
  sim->FailText("valve/offs/elv/raise/mode,on");
  EXPECT_FALSE(gps->StartMeasureElevationValveRaiseOffset());
  EXPECT_TRUE(gps->SetBladeControlSetPoints(nowhere, 0.5, 0.5, 1.0, x, y, z));
  EXPECT_TRUE(Heard("control/setpts", 2));
}

TEST_F(BladeSystem, TheDiagnosticsLineCountsTheCalibrationDown)
{
  Connect();
  gps->SetVAVOInDiagnosticsMode(true);
  gps->SetVAVOCalibrationOccurred();
  // No calibrated site here: mode 0 and "not calibrated"; the countdown of 2 shows twice.
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(gps->SetVAVOEnhancedDiagnostics());
  EXPECT_TRUE(Heard("set,/par/mc/dozer/diag_msg,{0,0,1,", 2));
  EXPECT_TRUE(Heard("set,/par/mc/dozer/diag_msg,{0,0,0,"));
  EXPECT_EQ(gps->VAVOCalibrationState(), 0);
}

TEST_F(BladeSystem, HeadingCalibrationRecordsAreReadBackAndWrittenAgain)
{
  Connect();
  sim->SetQueryAnswer("print,/par/mc/dozer/blade/head/clb/1/data", "rec-one");
  sim->SetQueryAnswer("print,/par/mc/dozer/blade/head/clb/2/data", "rec-two");
  sim->SetQueryAnswer("print,/par/mc/dozer/blade/head/clb/3/data", "rec-three");
  ASSERT_TRUE(gps->StopRazorivHeadingCalibration());
  EXPECT_EQ(gps->RazorivHeadingCalibration(), (std::vector<CString>{L"rec-one", L"rec-two", L"rec-three"}));
  EXPECT_EQ(sim->CountOf("set,/par/mc/dozer/blade/head/clb/mode,off"), 1u);
  ASSERT_TRUE(gps->ResetRazorivHeadingCalibration());
  for (const char* line : {"set,/par/mc/dozer/blade/head/clb/reset,on", "set,/par/mc/dozer/blade/head/clb/1/data,rec-one",
                           "set,/par/mc/dozer/blade/head/clb/3/data,rec-three"})
    EXPECT_EQ(sim->CountOf(line), 1u) << line;
  // A record that cannot be read keeps the old ones and still ends the calibration mode.
  sim->FailText("clb/2/data");
  EXPECT_FALSE(gps->StopRazorivHeadingCalibration());
  EXPECT_EQ(gps->RazorivHeadingCalibration()[1], CString(L"rec-two"));
  EXPECT_EQ(sim->CountOf("set,/par/mc/dozer/blade/head/clb/mode,off"), 2u);
  // The edge distances: the maximum first, the minimum only when it was taken.
  sim->FailText("b2td/max");
  EXPECT_FALSE(gps->SetRazorivHeadingCalibrationOffsets(0.5, 2.5));
  EXPECT_EQ(sim->CountOf("b2td/min"), 0u);
}

TEST_F(BladeSystem, CalibrationCleanUps)
{
  Connect();
  ASSERT_TRUE(gps->ResetMaxBladeOffsets1to4());
  EXPECT_EQ(sim->CountOf("print,/par/mc/dozer/blade_angle_correction_check"), 2u);
  EXPECT_EQ(sim->CountOf("blade_angle_correction,{0.00000000,0.00000000,0.00000000,0.00000000,0.50000000,"
                         "0.60000000,0.70000000,0.80000000,0.90000000}"),
            1u);
  ASSERT_TRUE(gps->ClearBladeRotationCalibration());
  EXPECT_EQ(sim->CountOf("blade_angle_correction,{0.00000000,0.00000000,0.00000000,0.00000000,0.00000000,"
                         "0.00000000,0.70000000"),
            1u);
  // Every step of the body alignment runs, and one refusal makes the whole false.
  sim->FailText("frame/slope/offs/val");
  EXPECT_FALSE(gps->ClearBodySensorAlignmentCalibration(0.75));
  EXPECT_EQ(sim->CountOf("set,/par/mc/dozer/frame/yaw/offs/val,0.000"), 1u);
  EXPECT_TRUE(gps->ClearEbriskPlusSensorsCalibration());
  EXPECT_DOUBLE_EQ(gps->BladeSlopeOffset(), 0.0);
  EXPECT_FALSE(gps->StartBodySlopeCalibration());
  EXPECT_FALSE(gps->SetValveType(2));
}

} // namespace gps_blade_system_test
