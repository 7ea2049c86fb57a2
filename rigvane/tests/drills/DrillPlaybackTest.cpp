// A position log played through the drill on the event clock of the test: each record's arm
// fields (boom, secondary boom, head, head roll) become the rig's angles, and the rig's points
// stand where the last record's angles put them.
#include "rigvane/tests/drills/DrillTestSupport.h"

#include "dovrel/tests/support/SteppedClock.h"
#include "rigvane/machine/MachineLogOutput.h"
#include "rigvane/tests/support/MachineSimulatorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace drill_playback_test {

constexpr ULONGLONG kT0 = 1709647503000ull;

void StoreArm(mblog_Position& record, double boom, double secondary, double head, double roll)
{
  record.componentAngles[0] = boom;
  record.componentAngles[1] = secondary;
  record.componentAngles[3] = head;
  record.componentAngles[4] = roll;
}

} // namespace drill_playback_test

using namespace drill_playback_test;

TEST(DrillPlayback, APlayedLogRestoresTheFourArmAngles)
{
  XMLDrill record;
  record.BoomLength = 4.0;
  record.SecondaryBoomLength = 2.0;
  record.Flags = CDrillMachine::kSecondaryBoomFlag;
  dovreltest::SteppedClock clock;
  auto rig = drilltest::DrillFromRecord(record);
  auto* sensor = new rigvanetest::SimulatorCallSensor;
  rig->ReplacePrimary(sensor);
  rig->SetEventClock(&clock);

  std::vector<mblog_Position> records = {rigvanetest::PlaybackRecordAt(kT0, 100.0, 200.0, 30.0),
                                         rigvanetest::PlaybackRecordAt(kT0 + 200, 101.0, 200.0, 30.0)};
  StoreArm(records[0], 0.3, -0.2, 0.5, 0.01);
  StoreArm(records[1], 0.45, -0.35, 0.6, -0.02);
  rig->SetSimulatorPlaybackFile(L"Rig_05Mar2024_140503.ml3", 0, 0);
  ASSERT_TRUE(rig->BeginSimulatorPlayback(std::make_unique<rigvanetest::MemoryPlaybackLog>(records)));
  ASSERT_TRUE(clock.AwaitWaits(2));
  ASSERT_TRUE(clock.Cycle());
  ASSERT_TRUE(clock.Cycle());
  rig->EndSimulatorPlayback();
  ASSERT_GE(sensor->PlacedCount(), 2u);

  const CDrillMachine::ArmAngles a = rig->Angles();
  EXPECT_EQ(a.boom, 0.45);
  EXPECT_EQ(a.secondaryBoom, -0.35);
  EXPECT_EQ(a.head, 0.6);
  EXPECT_EQ(a.headRoll, -0.02);
  // The chain stands where those angles put it: pivot + boom, then the secondary boom.
  rig->ComputePoints();
  CGeoPoint pivot = rig->Point(CDrillMachine::kBoomPivot);
  CGeoPoint secondary = rig->Point(CDrillMachine::kSecondaryBoomPivot);
  CGeoPoint head = rig->Point(CDrillMachine::kHeadPivot);
  const double pitch = rig->BodyPitch();
  EXPECT_NEAR(secondary.Northing() - pivot.Northing(), 4.0 * std::cos(0.45 - pitch), 1e-9);
  EXPECT_NEAR(secondary.Elevation() - pivot.Elevation(), 4.0 * std::sin(0.45 - pitch), 1e-9);
  EXPECT_NEAR(head.Northing() - secondary.Northing(), 2.0 * std::cos(-0.35 - pitch), 1e-9);
  EXPECT_NEAR(head.Elevation() - secondary.Elevation(), 2.0 * std::sin(-0.35 - pitch), 1e-9);
}
