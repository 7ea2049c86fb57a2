// The level and compass item ("LC") of the receiver's message set: the simulator sends the tilt it
// was last told (status, three rotations, magnitude), and a receiver whose antenna has the tilt
// unit holds each reading as it streams and derives its tilt status from it. A position gone
// stale takes the tilt with it, and both come back with the next epochs.
#include "GPSTestSupport.h"

#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

namespace level_compass_message_set_test {

class LevelCompassMessageSet : public gnsstest::ReceiverOnTcp {
protected:
  // Connected, in the static set a point observation asks for: the one that carries "LC".
  void ConnectStatic()
  {
    Connect();
    ASSERT_TRUE(gps->SetMotionStatic());
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return sim->MessageSet().find("LC") != std::string::npos; },
                                     gnsstest::kPatience))
        << sim->MessageSet();
  }
  void Fill(CXMLMachineFile& machine) override
  {
    XMLGPS record;
    record.Name = L"Body";
    ASSERT_TRUE(machine.ExtractRecord(record));
    // The antenna with the tilt unit: the receiver keeps the level and compass readings.
    record.Antenna.Type = L"Halvex Wanbrel";
    ASSERT_TRUE(machine.ModifyRecord(record));
  }
  // The next epoch carries the reading the simulator was told: one is sent at once (and again
  // every 20 ms until the driver holds it) rather than waited for on the simulator's own period.
  bool Holds(const gnsstest::SimLevelCompass& r)
  {
    return testsupport::RepeatUntil(
        [&] { sim->EmitEpoch(); },
        [&] {
          return gps->GetELCTiltFlags() == r.Status && gps->GetELCTiltMagnitude() == r.Magnitude &&
                 gps->GetELCTiltRotX() == static_cast<double>(r.X) &&
                 gps->GetELCTiltRotY() == static_cast<double>(r.Y) &&
                 gps->GetELCTiltRotZ() == static_cast<double>(r.Z);
        },
        gnsstest::kPatience, std::chrono::milliseconds(20));
  }
  // At least `count` more epochs of the running set, sent now rather than on its period.
  bool EpochsPass(int count)
  {
    const int until = sim->Epochs() + count;
    return testsupport::RepeatUntil([&] { sim->EmitEpoch(); }, [&] { return sim->Epochs() >= until; },
                                    gnsstest::kPatience, std::chrono::milliseconds(20));
  }
  // The receiver holds the simulator's position with a fix.
  bool HasPosition()
  {
    geo_llh held{};
    gps->GetWGS84(held);
    return gps->PosFix() != 0 && held.lat == gnsstest::ReceiverSimulator::Options{}.Latitude;
  }
};

TEST_F(LevelCompassMessageSet, TheEpochsCarryTheTiltTheSimulatorWasToldAndFollowEachChange)
{
  ConnectStatic();
  // The default reading first, then a pole leaning further on each axis, the magnitude and the
  // status byte changing with it.
  const struct {
    const char* what;
    gnsstest::SimLevelCompass reading;
  } cases[] = {
      {"default: nearly upright", {}},
      {"14.9 degrees about x", {0x00, 0.26005406f, 0.0f, 1.25f, 15}},
      {"about y, the other way", {0x00, 0.0f, -0.2f, -2.5f, 12}},
      {"calibration wanted, interference", {0xA0, 0.05f, 0.04f, 3.0f, 91}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sim->SetLevelCompass(c.reading);
    EXPECT_TRUE(Holds(c.reading));
  }
  // The status byte's top bits are the calibrations needed.
  EXPECT_TRUE(gps->ELCIsTiltCalibrationNeeded());
}

// The tilt status the receiver derives from each reading: a calibration wanted first, then a
// lean of 15 degrees or more about x or y, then the magnitude (4 from 91, 3 above 60). The raw
// status byte's low bits count for nothing.
TEST_F(LevelCompassMessageSet, TheTiltStatusIsDerivedFromEachReadingInItsOrderOfTests)
{
  ConnectStatic();
  constexpr float kBelow15 = 0.26005406f; // 14.9 degrees
  constexpr float kAt15 = 0.2618f;        // just over 15 degrees as the item's float carries it
  const struct {
    const char* what;
    gnsstest::SimLevelCompass reading;
    int status;
  } cases[] = {
      {"upright, quiet", {0x00, 0.01f, 0.02f, 0.03f, 12}, 0},
      {"low status bits only", {0x1F, 0.01f, 0.02f, 0.03f, 12}, 0},
      {"level calibration wanted", {0x80, 0.01f, 0.02f, 0.03f, 12}, 1},
      {"compass calibration wanted", {0x40, 0.01f, 0.02f, 0.03f, 12}, 1},
      {"second compass calibration wanted", {0x20, 0.01f, 0.02f, 0.03f, 12}, 1},
      {"calibration before a tilt over and interference", {0x80, kAt15, 0.0f, 0.0f, 95}, 1},
      {"14.9 degrees about x", {0x00, kBelow15, 0.0f, 0.0f, 15}, 0},
      {"15 degrees about x", {0x00, kAt15, 0.0f, 0.0f, 15}, 2},
      {"15 degrees about y, the other way", {0x00, 0.0f, -kAt15, 0.0f, 15}, 2},
      {"15 degrees about z only", {0x00, 0.0f, 0.0f, kAt15, 15}, 0},
      {"tilt over before interference", {0x00, kAt15, 0.0f, 0.0f, 91}, 2},
      {"magnitude 60", {0x00, 0.01f, 0.02f, 0.03f, 60}, 0},
      {"magnitude 61", {0x00, 0.01f, 0.02f, 0.03f, 61}, 3},
      {"magnitude 90", {0x00, 0.01f, 0.02f, 0.03f, 90}, 3},
      {"magnitude 91", {0x00, 0.01f, 0.02f, 0.03f, 91}, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sim->SetLevelCompass(c.reading);
    ASSERT_TRUE(Holds(c.reading));
    EXPECT_EQ(gps->GetELCTiltStatus(), c.status);
  }

  // On the move the epochs carry no reading: nothing leans, so 0, whatever the last static
  // reading was.
  sim->SetLevelCompass({0x00, kAt15, 0.0f, 0.0f, 91});
  ASSERT_TRUE(Holds({0x00, kAt15, 0.0f, 0.0f, 91}));
  ASSERT_EQ(gps->GetELCTiltStatus(), 2);
  ASSERT_TRUE(gps->StartFastPositioning());
  EXPECT_TRUE(testsupport::WaitForQuickly([&] { return gps->GetELCTiltFlags() == JGPS_UnsetInt; }, gnsstest::kPatience));
  EXPECT_EQ(gps->GetELCTiltStatus(), 0);
}

TEST_F(LevelCompassMessageSet, AStalePositionClearsTheTiltAndTheNextEpochsBringBothBack)
{
  ConnectStatic();
  const gnsstest::SimLevelCompass leaning{0x00, 0.2f, -0.1f, 0.75f, 11};
  sim->SetLevelCompass(leaning);
  ASSERT_TRUE(Holds(leaning));
  // The epoch's position may be read just after its reading.
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return HasPosition(); }, gnsstest::kPatience));

  // Only the heartbeat goes on. Once an epoch has been built without a position, a query's answer
  // behind it makes sure the driver has read every position sent; then the test clock passes the
  // stale limit, and the next time message drops the position and the tilt that went with it.
  sim->SetHeartbeatOnly(true);
  ASSERT_TRUE(EpochsPass(2));
  gps->GetELCMode();
  ASSERT_EQ(gps->GetELCTiltRotX(), static_cast<double>(leaning.X));
  clock.Advance(gnsstest::FastWaits().StalePosition + 1);
  ASSERT_TRUE(testsupport::WaitForQuickly(
      [&] { return gps->GetELCTiltRotX() == JGPS_UnsetDouble && !HasPosition(); }, gnsstest::kPatience));
  EXPECT_EQ(gps->GetELCTiltRotY(), JGPS_UnsetDouble);
  EXPECT_EQ(gps->GetELCTiltRotZ(), JGPS_UnsetDouble);
  EXPECT_EQ(gps->GetELCTiltMagnitude(), JGPS_UnsetInt);

  // The epochs again: a new position and the reading of that epoch.
  sim->SetHeartbeatOnly(false);
  EXPECT_TRUE(Holds(leaning));
  EXPECT_TRUE(testsupport::WaitForQuickly([&] { return HasPosition(); }, gnsstest::kPatience));
}

TEST_F(LevelCompassMessageSet, TheMovingSetCarriesNoTiltSoTheReadingOfTheStaticSetGoesWithIt)
{
  ConnectStatic();
  const gnsstest::SimLevelCompass leaning{0x00, 0.2f, -0.1f, 0.75f, 11};
  sim->SetLevelCompass(leaning);
  ASSERT_TRUE(Holds(leaning));

  // On the move: the fast set has no "LC". Its epochs keep the position coming, and the reading
  // of the static epochs no longer stands for the pole.
  ASSERT_TRUE(gps->StartFastPositioning());
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return sim->MessageSet().find("LC") == std::string::npos; },
                                   gnsstest::kPatience))
      << sim->MessageSet();
  EXPECT_TRUE(testsupport::WaitForQuickly(
      [&] {
        return gps->GetELCTiltRotX() == JGPS_UnsetDouble && gps->GetELCTiltRotY() == JGPS_UnsetDouble &&
               gps->GetELCTiltRotZ() == JGPS_UnsetDouble && gps->GetELCTiltMagnitude() == JGPS_UnsetInt &&
               gps->GetELCTiltFlags() == JGPS_UnsetInt;
      },
      gnsstest::kPatience));
  EXPECT_TRUE(testsupport::WaitForQuickly([&] { return HasPosition(); }, gnsstest::kPatience));
  // Epochs later it stays unset.
  ASSERT_TRUE(EpochsPass(3));
  gps->GetELCMode();
  EXPECT_EQ(gps->GetELCTiltRotX(), JGPS_UnsetDouble);

  // Static again: the epochs bring the reading back.
  ASSERT_TRUE(gps->SetMotionStatic());
  EXPECT_TRUE(Holds(leaning));
}

} // namespace level_compass_message_set_test
