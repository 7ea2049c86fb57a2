// The laser-augmented receiver's simulator: connected and aided from the start, its keys toggle
// the beam states, and its beam commands succeed without a receiver.
#include "dovrel/gnss/LaserAugmentedSimulator.h"
#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "pemvis/GPSButtonFamily.h"

#include <gtest/gtest.h>

namespace {

class BeamSimulator : public ::testing::Test {
protected:
  BeamSimulator()
  {
    XMLGPS record;
    record.Name = L"Body";
    file = gnsstest::MachineFileWith(record);
    // Placed away from (0, 0, 0), the simulator runs no thread of its own.
    start.SetGrid(1000.0, 2000.0, 100.0);
    sim = std::make_unique<CpzGPSSimulator>(L"Body", *file, nullptr, start, std::vector<CPositionSensorSimulator*>{},
                                            false);
    sim->SetWaits(gnsstest::FastWaits());
  }
  ~BeamSimulator() override
  {
    sim->DeleteButton();
    sim.reset();
  }

  CGeoPoint start;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<CpzGPSSimulator> sim;
};

TEST_F(BeamSimulator, StartsConnectedAidedAndBeamAided)
{
  EXPECT_TRUE(sim->CommsConnected());
  EXPECT_TRUE(sim->GetSorvikOn());
  EXPECT_EQ(sim->PosFix(), 0x3F);
  EXPECT_TRUE(sim->IsSorvikSensor());
  EXPECT_FALSE(sim->SerialPortInUse(2));
  EXPECT_EQ(sim->Identifier(), CString(L"pzGPS"));
  // Without a project station the transmitter position is unset, yet the location is given.
  geo_llh llh{};
  double h = 0, v = 0;
  EXPECT_TRUE(sim->GetSorvikTransmitterLocation(nullptr, 7, true, &llh, &h, &v));
  EXPECT_EQ(llh.lat, JGPS_UnsetDouble);
  EXPECT_DOUBLE_EQ(h, 0.01);
  EXPECT_DOUBLE_EQ(v, 0.01);
}

TEST_F(BeamSimulator, TheKeysToggleAidingTheCompanionAndTheInsideBeamFlag)
{
  ASSERT_NE(dynamic_cast<CpzGPSElevationControlButton*>(sim->GetButton(nullptr, 5)), nullptr);
  EXPECT_TRUE(sim->KeyPressed('L'));
  EXPECT_FALSE(sim->GetSorvikOn());
  EXPECT_TRUE(sim->KeyPressed('L'));
  EXPECT_TRUE(sim->GetSorvikOn());
  // ';' without a companion simulator does nothing, and is taken.
  EXPECT_TRUE(sim->KeyPressed(186));
  EXPECT_TRUE(sim->GetSorvikOn());
  // '.' twice brings the inside-beam flag back to true.
  EXPECT_TRUE(CpzGPSSimulator::InsideBeam());
  EXPECT_TRUE(sim->KeyPressed(190));
  EXPECT_FALSE(CpzGPSSimulator::InsideBeam());
  EXPECT_TRUE(sim->KeyPressed(190));
  EXPECT_TRUE(CpzGPSSimulator::InsideBeam());
}

TEST_F(BeamSimulator, BeamCommandsSucceedAtOnceAndStoreTheirValues)
{
  EXPECT_TRUE(sim->SetPZGpsConservatism(150));
  EXPECT_EQ(sim->GetPZGpsConservatism(), 150); // no clamping
  EXPECT_TRUE(sim->SetPZGpsTCor(0.4f));
  EXPECT_FLOAT_EQ(sim->GetPZGpsTCor(), 0.4f);
  EXPECT_EQ(sim->GetSorvikResectionSiteCount(1), -1);
  for (unsigned channel : {0u, 1u, 4u, 5u}) {
    const bool inRange = channel >= 1 && channel <= 4;
    EXPECT_EQ(sim->StartSorvikTransmitterResection(nullptr, channel, 0), inRange) << channel;
    EXPECT_EQ(sim->ResetSorvikTransmitterResection(nullptr, channel), inRange) << channel;
  }
  // The full beam configuration runs through its steps with every command answered.
  EXPECT_TRUE(sim->SetSorvikRover(nullptr, 0, 0, false, false));
  EXPECT_FALSE(sim->Configuring());
}

} // namespace
