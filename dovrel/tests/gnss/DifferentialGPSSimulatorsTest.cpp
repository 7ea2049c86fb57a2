// The simulators of the code-differential and SBAS receivers: connected with a valid
// code-differential fix from construction on, every receiver command accepted without a device,
// their identities, fixed answers and RMS values, and the SBAS simulator's button refresh, which
// the first GetButton performs (no button exists while it is constructed).
#include "GPSTestSupport.h"

#include "dovrel/gnss/DifferentialGPSSimulators.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "pemvis/GPSButtonFamily.h"
#include "pemvis/GPSElevationControlButton.h"

#include <gtest/gtest.h>

#include <memory>

namespace differential_simulators_test {

// Both simulators, their protected set-up reachable, started away from (0, 0, 0) so that they
// run no simulation thread of their own.
class CodeDiffSimulatorUnderTest : public CHalvexCodeDiffGPSSimulator {
public:
  CodeDiffSimulatorUnderTest(CXMLMachineFile& f, CGeoPoint& start)
      : CGPS(L"Body", f, nullptr), CHalvexCodeDiffGPSSimulator(L"Body", f, nullptr, start, {})
  {
  }
  using CHalvexCodeDiffGPSSimulator::SetRoverMode;
};

class SBASSimulatorUnderTest : public CSBASGPSSimulator {
public:
  SBASSimulatorUnderTest(CXMLMachineFile& f, CGeoPoint& start)
      : CGPS(L"Body", f, nullptr), CSBASGPSSimulator(L"Body", f, nullptr, start, {}, false)
  {
  }
  using CSBASGPSSimulator::SetRoverMode;
};

class DifferentialSimulators : public ::testing::Test {
protected:
  void SetUp() override
  {
    XMLGPS record;
    record.Name = L"Body";
    file = gnsstest::MachineFileWith(record);
  }
  std::unique_ptr<CXMLMachineFile> file;
  CGeoPoint start{5000.0, 2000.0, 80.0};
  simtest::ScopedLocalization site{simtest::ScopedLocalization::Calibrated};
};

// The answers both give, through the receiver interface.
void ExpectConnectedCodeCorrected(CGPS& gps)
{
  EXPECT_TRUE(gps.CommsConnected());
  EXPECT_EQ(gps.GetCommsState(), COMMS_CONNECTED);
  EXPECT_EQ(gps.PosFix(), 0x07);
  EXPECT_TRUE(gps.CheckAcceptablePositionQuality());
  CString text;
  EXPECT_TRUE(gps.PositionDataValid(text, true));
  EXPECT_EQ(text, L"");
  EXPECT_TRUE(gps.Simulator());
  EXPECT_TRUE(gps.UsesDifferentialCorrections());
  EXPECT_FALSE(gps.HasElevationValveControl());
  EXPECT_TRUE(gps.HasSlopeValveControl());
  EXPECT_FALSE(gps.IsSorvikSensor());
  EXPECT_EQ(gps.LinkCorrectionAge(), 1);
  EXPECT_DOUBLE_EQ(gps.LinkQuality(), 100.0);
  EXPECT_EQ(gps.LinkCorrectionType(), 0);
  EXPECT_DOUBLE_EQ(gps.PosRMS(), 0.01); // the simulator's, not the fixed pair below
  // Every receiver command of the receiver class is accepted without a device.
  EXPECT_TRUE(gps.SendJCommand(0x00A));
  EXPECT_TRUE(gps.SetMotionStatic());
  EXPECT_TRUE(gps.SetMotionRoving());
  EXPECT_TRUE(gps.StartElevationValveCalibration());
  EXPECT_TRUE(gps.StopSlopeValveCalibration());
  bool done = false;
  int percent = 0;
  auto* sim = dynamic_cast<CGPSSimulator*>(&gps);
  ASSERT_NE(sim, nullptr);
  EXPECT_TRUE(sim->CheckSlopeValveCalibrationLower(done));
  EXPECT_TRUE(done);
  EXPECT_TRUE(sim->GetElevationValveCalibrationState(percent));
  EXPECT_EQ(percent, 100);
}

TEST_F(DifferentialSimulators, TheCodeDifferentialSimulatorIsAConnectedCodeDifferentialReceiver)
{
  CodeDiffSimulatorUnderTest gps(*file, start);
  EXPECT_EQ(gps.Identifier(), L"HalvexCodeDifferentialGPS");
  EXPECT_EQ(CHalvexCodeDiffGPSSimulator::StaticIdentifier(), L"HalvexCodeDifferentialGPS");
  EXPECT_EQ(gps.StringID(), 15173u);
  ExpectConnectedCodeCorrected(gps);
  EXPECT_TRUE(gps.SetRoverMode());
  EXPECT_DOUBLE_EQ(gps.PosHorzRMS(), 0.2);
  EXPECT_DOUBLE_EQ(gps.PosVertRMS(), 0.4);
  EXPECT_FALSE(gps.UsesSatelliteBasedDifferentialCorrections());
  // The fix stays that of a code-differential solution whatever the driver is told.
  gps.SetPosFix(0x1B);
  EXPECT_EQ(gps.PosFix(), 0x07);
}

TEST_F(DifferentialSimulators, TheSBASSimulatorIsAConnectedSBASReceiver)
{
  SBASSimulatorUnderTest gps(*file, start);
  EXPECT_EQ(gps.Identifier(), L"HalvexAugmentedGPS");
  EXPECT_EQ(gps.StringID(), 15054u);
  CString name;
  name.LoadString(gps.StringID());
  EXPECT_EQ(name, L"GPS (Augmented)");
  ExpectConnectedCodeCorrected(gps);
  EXPECT_TRUE(gps.SetRoverMode());
  EXPECT_DOUBLE_EQ(gps.PosHorzRMS(), 0.4);
  EXPECT_DOUBLE_EQ(gps.PosVertRMS(), 0.6);
  EXPECT_TRUE(gps.UsesSatelliteBasedDifferentialCorrections());
  EXPECT_FALSE(gps.NeedAPreciseFixForHeadingCalcs());
  EXPECT_TRUE(gps.GetSetupMenuFlags() & 0x8000);
  // Its fix is the driver's.
  gps.SetPosFix(0x03);
  EXPECT_EQ(gps.PosFix(), 0x03);
  EXPECT_FALSE(gps.CheckAcceptablePositionQuality());
}

TEST_F(DifferentialSimulators, OnlyTheSBASSimulatorRefreshesItsButtonAtTheFirstGetButton)
{
  SBASSimulatorUnderTest sbas(*file, start);
  auto* button = dynamic_cast<CGPSElevationControlButton*>(sbas.GetButton(nullptr, 7));
  ASSERT_NE(button, nullptr);
  GPSButtonState state = button->GPSState();
  EXPECT_TRUE(state.comms);
  EXPECT_TRUE(state.positionDataValid);
  EXPECT_FALSE(state.withinDesignArea);
  EXPECT_FALSE(state.autoOn);

  CodeDiffSimulatorUnderTest code(*file, start);
  button = dynamic_cast<CGPSElevationControlButton*>(code.GetButton(nullptr, 8));
  ASSERT_NE(button, nullptr);
  state = button->GPSState();
  EXPECT_TRUE(state.comms);
  EXPECT_FALSE(state.positionDataValid); // what the driver's own GetButton left
  // The driver was built without a button creator: the plain button, not the receiver's own.
  EXPECT_EQ(dynamic_cast<CDGPSElevationControlButton*>(button), nullptr);
}

// The simulator at (0, 0, 0) runs the simulation thread, which starts once the whole object is
// built (no class of the test derives from it here) and stops with the close its owner makes.
TEST_F(DifferentialSimulators, ASimulatorAtTheOriginRunsItsThreadUntilClosed)
{
  CGeoPoint origin(0.0, 0.0, 0.0);
  auto gps = std::make_unique<CHalvexCodeDiffGPSSimulator>(L"Body", *file, nullptr, origin,
                                                           std::vector<CPositionSensorSimulator*>{});
  EXPECT_TRUE(
      testsupport::WaitForQuickly([&] { return gps->SimulationThreadRunning(); }, gnsstest::kPatience));
  ExpectConnectedCodeCorrected(*gps);
  EXPECT_TRUE(gps->CloseComms());
  EXPECT_FALSE(gps->SimulationThreadRunning());
  EXPECT_FALSE(gps->CommsConnected());
  gps.reset();
}

} // namespace differential_simulators_test
