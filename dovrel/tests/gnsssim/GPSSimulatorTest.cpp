// The GNSS simulator: its simulated constellation and receiver answers, the fix cycle and the
// speed keys with their direction hysteresis, the position messages, the keyed offset, the
// heading with followers, the U-turn pattern, which simulator drives itself, the antenna placed
// on a sloped design surface against a hand computation, its WGS84 position with and without a
// localization, playback records, pipes and the elevation noise.
#include "SimTestSupport.h"
#include "dovrel/razoriv/RazorivSlopeSensor.h"

#include "dovrel/sensor/SensorClock.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/tests/sensor/support/SensorTestSupport.h"
#include "dovrel/tests/support/SteppedClock.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "tessam/GeoLine.h"
#include "pemvis/GPSElevationControlButton.h"
#include "platform/gui/WinUser.h"
#include "sabrel/LogFile.h"

#include "dovrel/razoriv/RazorivSlopeSensor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

namespace gps_simulator_test {

using simtest::Grid;
using simtest::kDegree;
using simtest::MachineFileWith;
using simtest::Record;
using simtest::ScopedLocalization;
using simtest::TestSimulator;

// A simulator away from (0, 0, 0): it has no thread and moves only when the test moves it.
class Simulator : public ::testing::Test {
protected:
  // Builds a simulator on a machine file of its own whose record carries the same name. The
  // default start is away from the origin, so no thread runs, and playback is off. Followers are
  // raw pointers, so a test declares them before their leader and they outlive it.
  std::unique_ptr<TestSimulator> Make(CGeoPoint start = Grid(100.0, 200.0, 10.0),
                                       std::vector<CPositionSensorSimulator*> followers = {}, int mask = 13,
                                       GPSSimulatorSeams seams = {}, const CString& name = L"Body")
  {
    files.push_back(MachineFileWith(Record(name, mask)));
    // A test that passes its own clock keeps it; the others share the fixture's clock.
    if (!seams.Clock)
      seams.Clock = &clock;
    return std::make_unique<TestSimulator>(name, *files.back(), nullptr, start, std::move(followers), false,
                                           CGPS::ButtonFactory{}, CGPS::AdjustmentDlgFactory{}, seams);
  }
  // The simulators refer to these files. Each sits behind a unique_ptr, so it stays in place when
  // the vector grows, and as a fixture member it outlives the simulators local to a test.
  std::vector<std::unique_ptr<CXMLMachineFile>> files;
  sensortest::TestClock clock;
};

TEST_F(Simulator, TheConstellationFollowsTheElevationMask)
{
  auto sim = Make(Grid(100.0, 200.0, 10.0), {}, 15);
  EXPECT_EQ(sim->PosElevationMask(), 15);
  // Records 0-14: number, elevation and azimuth in degrees; in use when at or above the mask.
  struct Expected {
    int number;
    double elevation;
    double azimuth;
  };
  const Expected table[15] = {{20, 20, 20},  {20, 20, 100}, {20, 9, 182},  {20, 34, 176}, {20, 2, 244},
                              {44, 56, 350}, {20, 77, 40},  {44, 81, 276}, {20, 9, 324},  {20, 30, 260},
                              {20, 45, 290}, {50, 20, 100}, {50, 20, 320}, {50, 20, 20},  {20, 50, 95}};
  // With the mask at 15, records 2, 4 and 8 (9, 2 and 9 degrees) fall below it and are not in use;
  // the lowest of the others stands at 20.
  for (int i = 0; i < 15; ++i) {
    gps_SatelliteData data{};
    ASSERT_TRUE(sim->GetNthSatelliteData(i, data)) << i;
    EXPECT_EQ(data.number, table[i].number) << i;
    EXPECT_DOUBLE_EQ(data.elevation, table[i].elevation * kDegree) << i;
    EXPECT_DOUBLE_EQ(data.azimuth, table[i].azimuth * kDegree) << i;
    EXPECT_EQ(data.used, i != 2 && i != 4 && i != 8) << i;
  }
  gps_SatelliteData nine{};
  sim->GetNthSatelliteData(2, nine);
  // Compares exactly, where EXPECT_DOUBLE_EQ would let the last bits differ: 9 degrees must come
  // out as this very double.
  EXPECT_EQ(nine.elevation, 0.15707963267948966);
  // Records 15 to 19 exist but are blank. The call succeeds and must overwrite the 99 set
  // beforehand, so a caller may reuse one structure.
  for (int i = 15; i < 20; ++i) {
    gps_SatelliteData data{};
    data.number = 99;
    ASSERT_TRUE(sim->GetNthSatelliteData(i, data));
    EXPECT_EQ(data.number, 0);
    EXPECT_EQ(data.elevation, 0.0);
    EXPECT_FALSE(data.used);
  }
  gps_SatelliteData untouched{};
  untouched.number = 7;
  // Outside 0 to 19 the call fails and leaves the caller's structure alone, so the 7 survives both
  // an index too high and a negative one.
  EXPECT_FALSE(sim->GetNthSatelliteData(20, untouched));
  EXPECT_FALSE(sim->GetNthSatelliteData(-1, untouched));
  EXPECT_EQ(untouched.number, 7);
}

TEST_F(Simulator, AnswersAsAConnectedReceiverWithSimulatedValues)
{
  auto sim = Make();
  EXPECT_EQ(sim->GetCommsState(), COMMS_CONNECTED);
  EXPECT_EQ(sim->ControlCommsState(), COMMS_CONNECTED);
  EXPECT_EQ(sim->PosFix(), 31);
  EXPECT_EQ(sim->DozerStatus(), 2);
  EXPECT_EQ(sim->ReceiverID(), CString(L"SIM1234"));
  EXPECT_EQ(sim->ReceiverFirmware(), CString(L"Sim 1.23"));
  EXPECT_EQ(sim->SatelliteCount(), 15);
  EXPECT_EQ(sim->Identifier(), CString(L"GPS"));
  EXPECT_EQ(sim->StringID(), 15335u);
  EXPECT_TRUE(sim->Simulator());
  EXPECT_TRUE(sim->FastPositioningActive());
  EXPECT_EQ(sim->PosRMS(), 0.01);
  EXPECT_EQ(sim->PosHorzRMS(), 0.01);
  EXPECT_EQ(sim->PosVertRMS(), 0.01);
  EXPECT_EQ(sim->PosDistanceToBase(), 1234.0);
  EXPECT_EQ(sim->LinkCorrectionAge(), 1);
  EXPECT_EQ(sim->LinkQuality(), 100.0);
  EXPECT_EQ(sim->LinkCorrectionType(), 0);
  EXPECT_TRUE(sim->HorzPrecisionWithinTolerance());
  EXPECT_TRUE(sim->CheckAcceptablePositionQuality());
  WORD week = 0;
  DWORD ms = 0;
  EXPECT_FALSE(sim->GPSTime(week, ms));
  // The call fails but still clears the point: the 5.0 put in comes back as 0.0, so a caller
  // cannot keep an old station by passing it in.
  CGeoPoint station = Grid(5.0, 5.0, 5.0);
  EXPECT_FALSE(sim->StationPos(station));
  EXPECT_EQ(station.Northing(), 0.0);
  EXPECT_EQ(station.Elevation(), 0.0);

  // The options are the receiver's whatever the comms state.
  EXPECT_EQ(sim->OptionsEnabled(), 0xE03FFu);
  // Closing comms must not change the option bits, so the same mask is expected before and after.
  sim->CloseComms();
  EXPECT_EQ(sim->OptionsEnabled(), 0xE03FFu);

  // Battery and radio by receiver type.
  struct TypeCase {
    int type;
    int battery;
    bool radio;
  };
  // The battery is -1 for type 0, and 90 for types 4 and 5, while the radio belongs to type 4
  // alone; neither answer can be derived from the other.
  for (const TypeCase& c : {TypeCase{0, -1, false}, TypeCase{4, 90, true}, TypeCase{5, 90, false}}) {
    sim->SetReceiverType(c.type);
    EXPECT_EQ(sim->BatteryPercentageRemaining(), c.battery) << c.type;
    EXPECT_EQ(sim->EnableDremoRadio(), c.radio) << c.type;
  }

  int r[4] = {};
  ASSERT_TRUE(sim->GetElevationValveCalibrationResult(r[0], r[1], r[2], r[3]));
  EXPECT_EQ((std::array<int, 4>{r[0], r[1], r[2], r[3]}), (std::array<int, 4>{1, 2, 3, 4}));
  ASSERT_TRUE(sim->GetSlopeValveCalibrationResult(r[0], r[1], r[2], r[3]));
  EXPECT_EQ((std::array<int, 4>{r[0], r[1], r[2], r[3]}), (std::array<int, 4>{5, 6, 7, 8}));
  std::array<double, 6> model{};
  ASSERT_TRUE(sim->GetElevationFOPDT(2, model));
  EXPECT_EQ(model, (std::array<double, 6>{1.0, 2.0, 3.0, 4.0, 5.0, 6.0}));
  // Model 9 is still answered and 10 is refused. The first and last values, 31.5 and 54.0, are 7
  // and 12 times 4.5.
  ASSERT_TRUE(sim->GetSlopeFOPDT(9, model));
  EXPECT_DOUBLE_EQ(model[0], 31.5);
  EXPECT_DOUBLE_EQ(model[5], 54.0);
  EXPECT_FALSE(sim->GetSlopeFOPDT(10, model));
  int state = 0;
  EXPECT_TRUE(sim->GetSlopeValveCalibrationState(state));
  EXPECT_EQ(state, 100);
}

TEST_F(Simulator, TheFixKeyCyclesThroughTheSolutionsAndKeepsTheAugmentedBit)
{
  auto sim = Make();
  struct Step {
    WORD fix;
    int satellites;
  };
  // From 31: no position with 4 satellites, then autonomous, differential, fixed.
  for (const Step& s : {Step{0, 4}, Step{3, 15}, Step{15, 15}, Step{31, 15}, Step{0, 4}}) {
    // The key works from the current fix, so the steps depend on their order: 31 goes to 0, then
    // 3, 15, 31 and 0 again. The satellite count drops to 4 only at the step without a position.
    EXPECT_TRUE(sim->KeyPressed('G'));
    EXPECT_EQ(sim->PosFix(), s.fix);
    EXPECT_EQ(sim->SatelliteCount(), s.satellites);
  }
  // The augmented bit survives every step.
  sim->SetPosFix(0x20);
  // 0x20 alone means no position with the augmented bit set, so the cycle starts at its first
  // step: 0x20 | 3 = 0x23, 0x20 | 15 = 0x2F, 0x20 | 31 = 0x3F, then back to 0x20. The satellite
  // count follows the lower bits, hence 4 again at 0x20.
  for (const Step& s : {Step{0x23, 15}, Step{0x2F, 15}, Step{0x3F, 15}, Step{0x20, 4}}) {
    sim->KeyPressed('G');
    EXPECT_EQ(sim->PosFix(), s.fix);
    EXPECT_EQ(sim->SatelliteCount(), s.satellites);
  }
  // Another fix than the cycle's stays as it is.
  sim->SetPosFix(0x01);
  // 0x01 is no step of the cycle, so the key has nowhere to go from it and must leave the fix
  // unchanged.
  sim->KeyPressed('G');
  EXPECT_EQ(sim->PosFix(), 0x01);
}

TEST_F(Simulator, AChangeOfDirectionFromStandstillTakesThreePresses)
{
  struct Case {
    const char* name;
    std::vector<BYTE> keys;
    double speed;
  };
  const Case cases[] = {
      {"first up moves at once", {VK_UP}, 0.04},
      {"two downs do nothing", {VK_DOWN, VK_DOWN}, 0.0},
      {"the third down reverses", {VK_DOWN, VK_DOWN, VK_DOWN}, -0.04},
      {"keypad arrows are the same keys", {VK_NUMPAD2, VK_NUMPAD2, VK_NUMPAD2}, -0.04},
      {"moving, down slows at once", {VK_UP, VK_UP, VK_DOWN}, 0.04},
      {"back through standstill, the hysteresis again", {VK_UP, VK_DOWN, VK_DOWN}, 0.0},
      {"fine steps forward", {'A', 'A'}, 0.002},
      {"fine steps back need three", {'Z', 'Z', 'Z'}, -0.001},
  };
  // An arrow is worth 0.04 and a fine key 0.001. Up, up, down gives 0.08 - 0.04 = 0.04 at once, as
  // the machine is still moving forward. Up, down, down reaches 0 with the second key, and the
  // third press is not enough to start backwards. Each case has a new simulator, so no presses
  // carry over.
  for (const Case& c : cases) {
    auto sim = Make();
    for (BYTE key : c.keys)
      EXPECT_TRUE(sim->KeyPressed(key)) << c.name;
    EXPECT_NEAR(sim->Velocity(), c.speed, 1e-12) << c.name;
  }
}

TEST_F(Simulator, SpeedCommandsScaleAndLimit)
{
  auto sim = Make();
  // The returned value is limited to 1.0 either way: 10.0 gives 1.0 and -20.0 gives -1.0.
  EXPECT_EQ(sim->AdjustSimulatorSpeed(10.0), 1.0);
  EXPECT_EQ(sim->AdjustSimulatorSpeed(-20.0), -1.0);
  sim->SetSimulatorVelocity(2.0);
  // The velocity is held as the distance of one tick, a fifth of the value set: 2.0 gives 0.4.
  EXPECT_DOUBLE_EQ(sim->Velocity(), 0.4);
  EXPECT_FALSE(sim->SimReversing());
  sim->SetSimulatorVelocity(-1.0);
  EXPECT_TRUE(sim->SimReversing());
  // Zero has no direction, so the reversing flag keeps what the -1.0 before it set.
  sim->SetSimulatorVelocity(0.0);
  EXPECT_TRUE(sim->SimReversing()); // unchanged at standstill
  sim->SetSimulatorVelocity(0.5); // 0.1 a tick
  sim->SetSimHeading(std::numbers::pi / 2.0);
  // Heading east, the 0.1 a tick lies wholly in the east component. The north one is 0.1 times the
  // cosine of a quarter turn, which is not exactly zero in floating point, hence the tolerance.
  EXPECT_NEAR(sim->PosVelocityE(), 0.1, 1e-12);
  EXPECT_NEAR(sim->PosVelocityN(), 0.0, 1e-12);
  double speed = 0.0, direction = 0.0;
  EXPECT_TRUE(sim->PosHorzVel_Dir(speed, direction, true));
  EXPECT_DOUBLE_EQ(direction, std::numbers::pi / 2.0);
  // Turns the sign of the reported velocity around without touching the heading: east goes from
  // 0.1 to -0.1, and the speed reads -0.1 too.
  sim->SetReverseMachineVelocity(true);
  EXPECT_NEAR(sim->PosVelocityE(), -0.1, 1e-12);
  sim->PosHorzVel_Dir(speed, direction, false);
  EXPECT_DOUBLE_EQ(speed, -0.1);
}

TEST_F(Simulator, TheFirstPositionPostsBothRatesAndTheNextNineOnlyTheFastOne)
{
  sensortest::RecordingWindows windows;
  auto sim = Make();
  CWnd* window = windows.Make();
  sim->Attach(window);
  // Ten positions give ten fast messages but one slow message, from the first of them. The
  // eleventh, sent below, brings the second slow one.
  for (int i = 0; i < 10; ++i) {
    CGeoPoint p = Grid(100.0 + i, 200.0, 10.0);
    sim->ChangeSimulatorPos(p);
  }
  // The messages are posted, so they are counted only after the queue has been emptied.
  windows.Pump();
  EXPECT_EQ(windows.Count(window, PSM_NEW_POSITION_FAST), 10u);
  EXPECT_EQ(windows.Count(window, PSM_NEW_POSITION_SLOW), 1u);
  CGeoPoint next = Grid(111.0, 200.0, 10.0);
  sim->ChangeSimulatorPos(next);
  windows.Pump();
  EXPECT_EQ(windows.Count(window, PSM_NEW_POSITION_SLOW), 2u);
  EXPECT_EQ(windows.Count(window, PSM_ATTITUDE_UPDATED), 0u); // one antenna
  // Takes the window off the simulator's list while both still exist.
  sim->Detach(window);
}

TEST_F(Simulator, TheKeyedOffsetReachesOnlyTheReportedElevation)
{
  auto sim = Make();
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(sim->KeyPressed('D')); // 0.01 each without Shift or Ctrl
  // 'C' takes back one step of 'D': 3 * 0.01 - 0.01 = 0.02, so an elevation of 12.5 is reported as
  // 12.52.
  EXPECT_TRUE(sim->KeyPressed('C'));
  CGeoPoint p = Grid(120.0, 230.0, 12.5);
  sim->ChangeSimulatorPos(p);
  CGeoPoint reported;
  ASSERT_TRUE(sim->GetPosition(reported));
  EXPECT_NEAR(reported.Elevation(), 12.52, 1e-9);
  EXPECT_DOUBLE_EQ(reported.Northing(), 120.0);
  // The stored position stays without the offset. If it were added there, each further position
  // derived from it would carry it again.
  EXPECT_DOUBLE_EQ(sim->m_ptPosition.Elevation(), 12.5);
  // The position takes its time from the injected clock, so the two can be compared for equality.
  EXPECT_EQ(sim->GetPositionJavaTime(), clock.JavaTime());
}

TEST_F(Simulator, AHeadingNeedsNoFollowersOrAnIndependentBlade)
{
  auto follower = Make(Grid(1.0, 1.0, 1.0));
  auto alone = Make();
  auto leader = Make(Grid(100.0, 200.0, 10.0), {follower.get()});
  for (TestSimulator* sim : {alone.get(), leader.get()})
    sim->SetSimHeading(0.5);
  double heading = 0.0;
  EXPECT_TRUE(alone->GetHeading(heading));
  EXPECT_EQ(heading, 0.5);
  // A leader with a follower refuses the heading although the same 0.5 was set on it; the
  // independent blade lifts that refusal below.
  EXPECT_FALSE(leader->GetHeading(heading));
  leader->SetOnIndependentBlade(true);
  EXPECT_TRUE(leader->GetHeading(heading));
  EXPECT_EQ(heading, 0.5);
  // The secondary heading adds its offset and reports the mastless flag.
  EXPECT_TRUE(alone->KeyPressed(VK_F11));
  // False does not mean a missing value here: the heading is written all the same, 0.5 plus 5
  // degrees, about 0.5873 rad.
  EXPECT_FALSE(alone->GetSecondaryHeading(heading));
  EXPECT_NEAR(heading, 0.5 + 5.0 * kDegree, 1e-12);
}

TEST_F(Simulator, FollowersKeepTheirOffsetWhenTheLeaderMovesAndTurns)
{
  // The follower is declared first because the leader keeps a raw pointer to it and must be
  // destroyed before it.
  auto follower = Make(Grid(110.0, 200.0, 10.0));
  auto leader = Make(Grid(100.0, 200.0, 10.0), {follower.get()});
  CGeoPoint moved = Grid(100.0, 250.0, 11.0);
  leader->ChangeSimulatorPos(moved);
  // The leader moved by (0, 50, 1), and the same shift takes the follower from (110, 200, 10) to
  // (110, 250, 11).
  EXPECT_NEAR(follower->m_ptPosition.Northing(), 110.0, 1e-9);
  EXPECT_NEAR(follower->m_ptPosition.Easting(), 250.0, 1e-9);
  EXPECT_NEAR(follower->m_ptPosition.Elevation(), 11.0, 1e-9);
  // A quarter turn to the right about the leader: the follower, 10 m north, goes 10 m east.
  leader->AdjustSimulatorHeadingAbs(std::numbers::pi / 2.0);
  EXPECT_NEAR(follower->m_ptPosition.Northing(), 100.0, 1e-9);
  EXPECT_NEAR(follower->m_ptPosition.Easting(), 260.0, 1e-9);
  EXPECT_DOUBLE_EQ(leader->Orientation(), std::numbers::pi / 2.0);
  // 'H' cycles the first follower's fix.
  EXPECT_TRUE(leader->KeyPressed('H'));
  // One step of the fix cycle takes the follower from 31 to 0, while the leader's own fix stays at
  // 31.
  EXPECT_EQ(follower->PosFix(), 0);
  EXPECT_EQ(leader->PosFix(), 31);
}

TEST_F(Simulator, TheAuxiliaryReceiverFollowsAtTheOffsetTurnedByTheHeading)
{
  struct Case {
    const char* name;
    bool slave;
    bool notConnectable;
    bool follows;
  };
  const Case cases[] = {{"a connectable slave", true, false, true},
                        {"not a slave", false, false, false},
                        {"carried inside the primary's stream", true, true, false}};
  for (const Case& c : cases) {
    auto auxiliary = Make(Grid(1.0, 1.0, 1.0), {}, 13, {}, L"Aux");
    auto sim = Make();
    sim->SetAuxiliaryGPS(auxiliary.get(), c.slave, false, false, c.notConnectable);
    // 2 m to the right of the antenna, level; the machine heads east.
    CGeoPoint start = Grid(0.0, 0.0, 0.0);
    CGeoPoint end = Grid(0.0, 2.0, 0.0);
    // The offset is a line in the machine's own frame, here 2 m to the right, and has to be turned
    // by the heading before it is added to the position.
    sim->SetOstrevelOffset(CGeoLine(start, end));
    sim->SetSimHeading(std::numbers::pi / 2.0);
    CGeoPoint p = Grid(100.0, 200.0, 10.0);
    sim->ChangeSimulatorPos(p);
    if (c.follows) {
      // Heading east, right is south: 100 - 2 = 98 north and an unchanged 200 east. The baseline
      // reports the same step as -2 north and 0 east.
      EXPECT_NEAR(auxiliary->m_ptPosition.Northing(), 98.0, 1e-9) << c.name;
      EXPECT_NEAR(auxiliary->m_ptPosition.Easting(), 200.0, 1e-9) << c.name;
      EXPECT_NEAR(auxiliary->m_ptPosition.Elevation(), 10.0, 1e-9) << c.name;
      const geo_nee baseline = sim->GetBaselineOffset();
      EXPECT_NEAR(baseline.north, -2.0, 1e-9) << c.name;
      EXPECT_NEAR(baseline.east, 0.0, 1e-9) << c.name;
    } else {
      // An auxiliary that does not follow must stay where it was made, at a northing of 1.0.
      EXPECT_DOUBLE_EQ(auxiliary->m_ptPosition.Northing(), 1.0) << c.name;
    }
    // Unlinks the raw pointer before the two simulators go out of scope.
    sim->SetAuxiliaryGPS(nullptr, false, false, false, false);
  }
}

TEST_F(Simulator, TheArrowsTurnAgainstTheDirectionOfTravel)
{
  auto sim = Make();
  EXPECT_TRUE(sim->KeyPressed(VK_RIGHT));
  // One arrow press is worth 2 degrees.
  EXPECT_NEAR(sim->Orientation(), 2.0 * kDegree, 1e-12);
  EXPECT_TRUE(sim->KeyPressed(VK_NUMPAD4));
  EXPECT_NEAR(sim->Orientation(), 0.0, 1e-12);
  EXPECT_TRUE(sim->KeyPressed(VK_LEFT));
  // The orientation is kept within one turn: 2 degrees left of zero is 358 degrees, not -2.
  EXPECT_NEAR(sim->Orientation(), 2.0 * std::numbers::pi - 2.0 * kDegree, 1e-12);
  // Reversing, the same key turns the other way.
  sim->SetSimulatorVelocity(-1.0);
  EXPECT_TRUE(sim->KeyPressed(VK_LEFT));
  // In reverse the left key adds its 2 degrees, so 358 goes to 360, which wraps to 0.
  EXPECT_NEAR(sim->Orientation(), 0.0, 1e-9);
  double heading = 0.0;
  sim->SimHeading(heading);
  EXPECT_NEAR(heading, sim->Orientation(), 1e-15);
  sim->AdjustSimulatorHeading(1.0);
  // Through this call 1.0 is worth 3 degrees (pi / 60), not the 2 degrees of a key press.
  EXPECT_NEAR(sim->Orientation(), 0.05235987755982989, 1e-12);
}

TEST_F(Simulator, TheUTurnPatternDrivesPassesAndStepsAside)
{
  auto sim = Make(Grid(0.0, 5.0, 0.0));
  // Keeps the elevation noise out of the pattern's positions.
  sim->SetSteadyElevation(true);
  // The passes are 160 long and 1 apart, and the first one starts at pass position 10, so it is
  // much shorter than the next.
  sim->SetUTurnMode(160.0, 1.0, 10.0);
  sim->SetSimulatorVelocity(2.5); // 0.5 m a tick, heading north
  // The pass runs from 10 down to 0: twenty ticks north.
  for (int i = 0; i < 20; ++i) {
    // Checked before each tick, so the turn must not begin before the twentieth: 10 / 0.5 = 20.
    EXPECT_FALSE(sim->m_bTurning) << i;
    sim->UpdatePosition();
  }
  EXPECT_NEAR(sim->m_dPassPosition, 0.0, 1e-9);
  EXPECT_TRUE(sim->m_bTurning);
  EXPECT_NEAR(sim->m_ptCentreOfRotation.Northing(), 10.0, 1e-9);
  // Turning: 1 m at a right angle (east), then the speed changes sign.
  sim->UpdatePosition();
  // Two ticks of 0.5 m make up the 1 m step aside, from easting 5 to 6, while the northing stays
  // at 10.
  sim->UpdatePosition();
  EXPECT_FALSE(sim->m_bTurning);
  EXPECT_NEAR(sim->m_ptCentreOfRotation.Easting(), 6.0, 1e-9);
  EXPECT_NEAR(sim->m_ptCentreOfRotation.Northing(), 10.0, 1e-9);
  EXPECT_DOUBLE_EQ(sim->Velocity(), -0.5);
  // The next pass runs up to 160, driving back.
  int ticks = 0;
  // The limit of 1000 turns a pattern that never reaches its turn into a failed tick count instead
  // of an endless loop. The count expected is 160 / 0.5 = 320.
  while (!sim->m_bTurning && ticks < 1000) {
    sim->UpdatePosition();
    ++ticks;
  }
  EXPECT_EQ(ticks, 320);
  EXPECT_NEAR(sim->m_dPassPosition, 160.0, 1e-6);
  // Driven backwards on an unchanged heading, the pass ends 160 m south of where it began: 10 -
  // 160 = -150.
  EXPECT_NEAR(sim->m_ptCentreOfRotation.Northing(), 10.0 - 160.0, 1e-6);
  // The second step aside goes the same way as the first.
  sim->UpdatePosition();
  sim->UpdatePosition();
  EXPECT_NEAR(sim->m_ptCentreOfRotation.Easting(), 7.0, 1e-6);
}

// Which simulators run their own thread, paced by a clock whose waits end only when stepped.
TEST(SimulatorThread, OnlyTheSimulatorAtTheOriginDrivesItself)
{
  struct Case {
    const char* name;
    CGeoPoint start;
    bool playback;
    bool thread;
  };
  // All three coordinates count for the origin: an elevation of 1.0 alone is enough for no thread.
  // Playback rules the thread out even at the origin.
  const Case cases[] = {
      {"at the origin", Grid(0.0, 0.0, 0.0), false, true},
      {"elsewhere", Grid(0.0, 0.0, 1.0), false, false},
      {"at the origin while the machine plays its log", Grid(0.0, 0.0, 0.0), true, false},
  };
  for (const Case& c : cases) {
    // Declared before the simulator, because its thread waits on this clock until the simulator
    // has been destroyed.
    dovreltest::SteppedClock clock;
    auto file = MachineFileWith(Record());
    GPSSimulatorSeams seams;
    seams.Clock = &clock;
    CGeoPoint start = c.start;
    auto sim = std::make_unique<TestSimulator>(L"Body", *file, nullptr, start, std::vector<CPositionSensorSimulator*>{},
                                               c.playback, CGPS::ButtonFactory{}, CGPS::AdjustmentDlgFactory{}, seams);
    EXPECT_EQ(sim->SimulationThreadRunning(), c.thread) << c.name;
    if (c.thread) {
      // Blocks until the new thread has entered its first wait; without this the list of waits
      // could still be empty when its front is read.
      ASSERT_TRUE(clock.AwaitWaits(1)) << c.name;
      EXPECT_EQ(clock.Waits().front(), 100u);
    }
    sim.reset(); // the stop event ends the wait in progress
  }
}

TEST(SimulatorThread, EachTickMovesAndDeliversThePosition)
{
  dovreltest::SteppedClock clock;
  auto file = MachineFileWith(Record());
  // An auto-reset event: each wait below uses up one signal, so every tick has to deliver a signal
  // of its own.
  HANDLE change = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  GPSSimulatorSeams seams;
  seams.Clock = &clock;
  seams.Random = simtest::Constant(5); // no noise
  CGeoPoint origin = Grid(0.0, 0.0, 0.0);
  TestSimulator sim(L"Body", *file, change, origin, {}, false, CGPS::ButtonFactory{}, CGPS::AdjustmentDlgFactory{},
                    seams);
  // The thread is parked in its first wait before the speed is set, so the first tick released
  // already moves at that speed.
  ASSERT_TRUE(clock.AwaitWaits(1));
  sim.SetSimulatorVelocity(1.0); // 0.2 m a tick
  for (int tick = 1; tick <= 3; ++tick) {
    // Ends a single wait of the thread. The tick then runs on that thread, so the position is read
    // only once the event reports it.
    ASSERT_TRUE(clock.Cycle());
    ASSERT_EQ(::WaitForSingleObject(change, 10000), WAIT_OBJECT_0);
    CGeoPoint p;
    ASSERT_TRUE(sim.GetPosition(p));
    // Heading north at 1.0, each tick adds 0.2: northings of 0.2, 0.4 and 0.6.
    EXPECT_NEAR(p.Northing(), 0.2 * tick, 1e-9) << tick;
  }
  // Closed: no thread, comms state 0; a tick that still arrives does nothing.
  sim.CloseComms();
  EXPECT_FALSE(sim.SimulationThreadRunning());
  EXPECT_EQ(sim.GetCommsState(), COMMS_DISCONNECTED);
  const double before = sim.m_ptPosition.Northing();
  // Called directly from the test, as a late tick would be: while disconnected it must leave the
  // position unchanged.
  sim.UpdatePosition();
  EXPECT_EQ(sim.m_ptPosition.Northing(), before);
  // Virtual: connected again without a thread.
  sim.GoVirtual();
  EXPECT_EQ(sim.GetCommsState(), COMMS_CONNECTED);
  EXPECT_FALSE(sim.SimulationThreadRunning());
  sim.LeaveVirtual();
  // Opened again: the thread is back.
  const std::size_t waits = clock.WaitCount();
  sim.OpenSensorComms(false);
  EXPECT_TRUE(sim.SimulationThreadRunning());
  EXPECT_TRUE(clock.AwaitWaits(waits + 1));
  // Stops the thread before the event handle is closed, since the simulator itself lives on until
  // the end of the test.
  sim.CloseComms();
  ::CloseHandle(change);
}

// The antenna point on a design surface of one sloped plane, the centre of rotation riding on
// the surface, against the offsets turned by hand.
TEST_F(Simulator, OnASlopedPlaneTheAntennaSitsAtTheTurnedOffsets)
{
  struct Case {
    const char* name;
    double heading;
    double gradeNorth;
    double gradeEast;
  };
  // Uphill along the heading (east), and a cross slope rising to the right (heading north).
  const Case cases[] = {{"pitch", std::numbers::pi / 2.0, 0.0, 0.1}, {"roll", 0.0, 0.0, 0.08}};
  // The offset runs from the antenna to the centre of rotation, so the expected antenna positions
  // below subtract it from the centre.
  const double ahead = 2.0, right = 1.0, up = 1.5, heightOffset = 0.25;
  for (const Case& c : cases) {
    auto tin = simtest::PlaneTIN(50.0, c.gradeNorth, c.gradeEast);
    GPSSimulatorSeams seams;
    seams.Random = simtest::Constant(5);
    auto sim = Make(Grid(10.0, 20.0, 0.0), {}, 13, seams);
    sim->SetElevationSurface(tin.get(), false);
    sim->SetCORFollowsSurfaceMode(true);
    sim->SetOffsetToCentreOfRotation(ahead, right, up);
    sim->SetSimulatorHeightOffset(heightOffset);
    sim->SetSimHeading(c.heading);
    // The centre starts at elevation 0 and the tick has to lift it onto the surface, so the
    // elevations below come from the plane and not from the start.
    sim->m_ptCentreOfRotation = Grid(10.0, 20.0, 0.0);
    sim->UpdatePosition();

    double h = 0.0, pitch = 0.0, roll = 0.0;
    sim->GetMachineAttitude(h, pitch, roll);
    // The plane is 50 high at the origin. At (10, 20) it reaches 50 + 0.1 * 20 = 52 in the pitch
    // case and 50 + 0.08 * 20 = 51.6 in the roll case.
    const double z = 50.0 + c.gradeNorth * 10.0 + c.gradeEast * 20.0;
    CGeoPoint& antenna = sim->m_ptPosition;
    if (std::string(c.name) == "pitch") {
      // Heading east uphill by the grade m: the offset (ahead, up) tilts up by m in the
      // vertical plane of the heading; right points south.
      // The surface gives its slope as an angle.
      const double m = std::atan(c.gradeEast);
      // With a grade of 0.1 the angle is about 0.0997. The antenna then stands near easting
      // 18.159, northing 11 and elevation 50.558; it lies north of the centre because the centre
      // is 1 m to its right, which is south.
      EXPECT_NEAR(pitch, m, 1e-9) << c.name;
      EXPECT_NEAR(antenna.Easting(), 20.0 - (std::cos(m) * ahead - std::sin(m) * up), 1e-6);
      EXPECT_NEAR(antenna.Northing(), 10.0 + right, 1e-6);
      EXPECT_NEAR(antenna.Elevation(), z + heightOffset - (std::sin(m) * ahead + std::cos(m) * up), 1e-6);
    } else {
      // Heading north with the ground rising to the right by c: the offset (right, up) tilts
      // up by c in the vertical plane across the heading.
      const double r = std::atan(c.gradeEast);
      // With a grade of 0.08 the angle is about 0.0798. The 2 m ahead are not tilted, so the
      // northing is exactly 8, while the easting comes to about 19.123 and the elevation to
      // 50.275.
      EXPECT_NEAR(roll, r, 1e-9) << c.name;
      EXPECT_NEAR(antenna.Northing(), 10.0 - ahead, 1e-6);
      EXPECT_NEAR(antenna.Easting(), 20.0 - (std::cos(r) * right - std::sin(r) * up), 1e-6);
      EXPECT_NEAR(antenna.Elevation(), z + heightOffset - (std::sin(r) * right + std::cos(r) * up), 1e-6);
    }
    // The height offset of 0.25 belongs to the antenna alone; the centre of rotation lies on the
    // surface itself.
    EXPECT_NEAR(sim->m_ptCentreOfRotation.Elevation(), z, 1e-6) << c.name;
    // The simulator was given a raw pointer, so it is taken back while the surface still exists.
    sim->SetElevationSurface(nullptr, false);
  }
}

TEST_F(Simulator, OffTheSurfaceTheLastElevationStaysAndTheSlopesHaveNoValue)
{
  auto tin = simtest::PlaneTIN(50.0, 0.0, 0.0, 20.0);
  GPSSimulatorSeams seams;
  seams.Random = simtest::Constant(5);
  // The start elevation of 1.0 keeps the simulator off the origin, so no thread ticks beside the
  // test; the centre is then set to zero by hand.
  auto sim = Make(Grid(0.0, 0.0, 1.0), {}, 13, seams);
  sim->SetElevationSurface(tin.get(), false);
  sim->m_ptCentreOfRotation = Grid(0.0, 0.0, 0.0);
  sim->UpdatePosition();
  EXPECT_NEAR(sim->m_dSurfaceElevation, 50.0, 1e-9);
  // This point lies off the plane, so the tick finds no new elevation. The 50 found before has to
  // stay, in the surface elevation and in the antenna position, instead of falling to 0.
  sim->m_ptCentreOfRotation = Grid(500.0, 500.0, 0.0);
  sim->UpdatePosition();
  EXPECT_NEAR(sim->m_dSurfaceElevation, 50.0, 1e-9);
  EXPECT_NEAR(sim->m_ptPosition.Elevation(), 50.0, 1e-9);
  sim->SetElevationSurface(nullptr, false);
}

TEST_F(Simulator, TheElevationNoiseComesFromTheRandomSourceInSteps)
{
  struct Case {
    int random;
    double noise;
  };
  // The cases fit (r mod 10 - 5) * 0.0002: 0 gives -0.001, 5 gives 0, 9 gives 0.0008, and 13
  // counts as 3 and gives -0.0004. This is why a constant 5 serves as the noise-free source in
  // other tests.
  for (const Case& c : {Case{0, -0.001}, Case{5, 0.0}, Case{9, 0.0008}, Case{13, -0.0004}}) {
    GPSSimulatorSeams seams;
    seams.Random = simtest::Constant(c.random);
    auto sim = Make(Grid(0.0, 0.0, 1.0), {}, 13, seams);
    sim->m_ptCentreOfRotation = Grid(0.0, 0.0, 0.0);
    // No surface is set here, so the tick takes this elevation as its base and adds the noise to
    // it.
    sim->m_dSurfaceElevation = 7.0;
    sim->UpdatePosition();
    EXPECT_NEAR(sim->m_ptPosition.Elevation(), 7.0 + c.noise, 1e-12) << c.random;
    // The random source still gives the same number, so the exact 7.0 afterwards comes from the
    // steady mode.
    sim->SetSteadyElevation(true);
    sim->UpdatePosition();
    EXPECT_NEAR(sim->m_ptPosition.Elevation(), 7.0, 1e-12) << c.random;
  }
}

TEST_F(Simulator, TheWGS84PositionFollowsTheLocalization)
{
  auto sim = Make(Grid(ScopedLocalization::kNorth, ScopedLocalization::kEast, ScopedLocalization::kElevation));
  // (The site always holds a localization, uncalibrated until a project brings one.)
  geo_llh llh{1.0, 2.0, 3.0};
  {
    // The two localizations sit in scopes of their own, so the first is gone before the second is
    // put in place.
    ScopedLocalization uncalibrated(ScopedLocalization::Uncalibrated);
    ASSERT_FALSE(uncalibrated.Transform().IsCalibrated());
    sim->GetWGS84(llh);
    // Compared to the last bit; the degrees below show the same two angles in readable form. All
    // three starting values of llh must be overwritten.
    EXPECT_EQ(llh.lat, 0.6566556964533387);
    EXPECT_EQ(llh.lon, -2.120426688186691);
    EXPECT_EQ(llh.height, 10.0);
    EXPECT_NEAR(llh.lat / kDegree, 37.6236, 1e-9);
    EXPECT_NEAR(llh.lon / kDegree, -121.4915, 1e-9);
  }
  {
    ScopedLocalization calibrated(ScopedLocalization::Calibrated);
    ASSERT_TRUE(calibrated.Transform().IsCalibrated());
    sim->GetWGS84(llh);
    // One 1e-9 rad is about 6 mm on the ground. The height, a length, gets a tolerance of its own.
    EXPECT_NEAR(llh.lat, ScopedLocalization::kLatitude, 1e-9);
    EXPECT_NEAR(llh.lon, ScopedLocalization::kLongitude, 1e-9);
    EXPECT_NEAR(llh.height, ScopedLocalization::kHeight, 1e-4);
    EXPECT_NEAR(sim->PosLatitude(), ScopedLocalization::kLatitude, 1e-9);
    EXPECT_NEAR(sim->PosHeight(), ScopedLocalization::kHeight, 1e-4);
  }
}

TEST_F(Simulator, PlaybackRecordsOfTheRightImplementMoveOnlyThatSimulator)
{
  simtest::TempFolder dir;
  const std::filesystem::path path = dir.Path() / "playback.log";
  {
    CLogFile writer(nullptr);
    ASSERT_TRUE(writer.Open(path.wstring().c_str(), 1, 0));
    // The name in a record decides which simulator it moves: the first record is for the right
    // implement, the second for the body, and none names the left one.
    writer.WriteGPSPosNEZ(100, 5.0, 6.0, 7.0, 31, 15, 0.01, 1.0, L"Implement Right", 1);
    writer.WriteGPSPosNEZ(200, 50.0, 60.0, 70.0, 31, 15, 0.01, 1.0, L"Body", 1);
    writer.Close();
  }
  auto right = Make(Grid(1.0, 1.0, 1.0), {}, 13, {}, L"Implement Right");
  auto left = Make(Grid(2.0, 2.0, 2.0), {}, 13, {}, L"Implement Left");
  auto sim = Make(Grid(100.0, 200.0, 10.0), {right.get(), left.get()});
  // The open log is static state shared by all position sensors, so it has to be closed again at
  // the end of the test or later tests would find it open.
  CPositionSensor::OpenAsciiLogFileForReading(path.wstring().c_str());
  CLogFile* log = CPositionSensor::m_PosSensorLogFile.load();
  ASSERT_NE(log, nullptr);
  // Reading and applying are separate steps: ReadLogPos goes on to the next record, and
  // UpdatePlaybackPosition then applies the one just read.
  ASSERT_TRUE(log->ReadLogPos());
  sim->UpdatePlaybackPosition();
  // The first record names a follower, so it alone moves; neither its leader nor the other
  // follower is carried along.
  EXPECT_DOUBLE_EQ(right->m_ptPosition.Northing(), 5.0);
  EXPECT_DOUBLE_EQ(left->m_ptPosition.Northing(), 2.0);
  EXPECT_DOUBLE_EQ(sim->m_ptPosition.Northing(), 100.0);
  ASSERT_TRUE(log->ReadLogPos());
  sim->UpdatePlaybackPosition();
  EXPECT_DOUBLE_EQ(sim->m_ptPosition.Northing(), 50.0);
  EXPECT_DOUBLE_EQ(sim->m_ptPosition.Elevation(), 70.0);
  // The others keep their offsets from it.
  EXPECT_NEAR(left->m_ptPosition.Northing(), 50.0 + (2.0 - 100.0), 1e-9);
  CPositionSensor::CloseAsciiLogFileForReading();
}

TEST_F(Simulator, SimulatedPipesCountTheirNumbers)
{
  auto sim = Make();
  char from[] = "a", to[] = "b";
  EXPECT_EQ(sim->PipeOpen(from, to, 9600, 8, 0, 1), 0);
  EXPECT_EQ(sim->PipeOpen(from, to, 9600, 8, 0, 1), 1);
  int none = -1;
  // Closing -1, the number of no pipe, must not lower the count of two.
  sim->PipeClose(none);
  EXPECT_EQ(sim->OpenPipeCount(), 2);
  int pipe = 1;
  sim->PipeClose(pipe);
  // The number is passed by reference and set to -1, so the caller cannot close the same pipe
  // twice through this variable.
  EXPECT_EQ(pipe, -1);
  EXPECT_EQ(sim->OpenPipeCount(), 1);
  int high = 5;
  sim->PipeClose(high);
  // A number beyond the open pipes is refused: neither the variable nor the count changes.
  EXPECT_EQ(high, 5);
  unsigned char buffer[4] = {};
  EXPECT_EQ(sim->PipeReceive(0, buffer, 4), 1);
  EXPECT_EQ(sim->PipeReceive(-1, buffer, 4), 0);
  EXPECT_EQ(sim->PipeSendAndReceive(0, -1, buffer, 4), 0);
  // The second number makes the difference: -1 gives 0, while 2 gives 1 even though a single pipe
  // is counted as open.
  EXPECT_EQ(sim->PipeSendAndReceive(0, 2, buffer, 4), 1);
  sim->CloseAllPipes();
  EXPECT_EQ(sim->OpenPipeCount(), 0);
  // Opening resets the count.
  sim->PipeOpen(from, to, 9600, 8, 0, 1);
  // The pipe opened just before is still counted at this point, so the 0 afterwards comes from the
  // opening of the comms.
  sim->OpenSensorComms(true);
  EXPECT_EQ(sim->OpenPipeCount(), 0);
}

TEST_F(Simulator, TheCorrectionSettingsAreStoredAndFastPositioningFollowsTheModes)
{
  auto sim = Make();
  // The first three arguments are the ones read back below, in the same order.
  EXPECT_TRUE(sim->SetRTKRover(3, 38400, 6, 0, 0));
  int port = 0, setting = 0, correction = 0;
  EXPECT_TRUE(sim->GetRTKRover(port, setting, correction));
  EXPECT_EQ(port, 3);
  EXPECT_EQ(setting, 38400);
  EXPECT_EQ(correction, 6);
  struct Mode {
    bool (CGPSSimulator::*set)();
    bool fast;
  };
  for (const Mode& m : {Mode{&CGPSSimulator::SetRTKSlow, false}, Mode{&CGPSSimulator::SetRTKPositioning, true},
                        Mode{&CGPSSimulator::SetRTKStatic, false}}) {
    // The parentheses around the member access are needed because a call binds tighter than the .*
    // operator. The slow mode runs first, so the second step really has to switch fast positioning
    // on again.
    EXPECT_TRUE(((*sim).*m.set)());
    EXPECT_EQ(sim->FastPositioningActive(), m.fast);
  }
  EXPECT_TRUE(sim->SetRTKFast(true));
  EXPECT_TRUE(sim->FastPositioningActive());
}

TEST_F(Simulator, TheControllerKeysSetItsStatusValues)
{
  auto sim = Make();
  for (BYTE key : {BYTE('Y'), BYTE('3'), BYTE('5'), BYTE('7'), BYTE('0')})
    EXPECT_TRUE(sim->KeyPressed(key));
  int v[5] = {};
  bool flag = false;
  sim->GetVAVOData(v[0], v[1], v[2], v[3], v[4], flag);
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[2], 2);
  EXPECT_EQ(v[3], 1);
  EXPECT_EQ(v[4], 0);
  EXPECT_TRUE(flag);
  // A second 'Y' takes the first value from 1 back to 0, so the key toggles.
  sim->KeyPressed('Y');
  sim->GetVAVOData(v[0], v[1], v[2], v[3], v[4], flag);
  EXPECT_EQ(v[0], 0);
  // The blade type steps 0..3 and 'B' stays unhandled for the caller; the cross-slope sensor's
  // external frame follows the receiver's blade type.
  sim->SetRazorivMode(true);
  auto* cross =
      dynamic_cast<CRazorivSlopeSensor*>(sim->GetSlopeSensor(SLOPE_AXIS_CROSS, L"Razoriv", SLOPE_MOUNT_IMPLEMENT));
  ASSERT_NE(cross, nullptr);
  // A precondition for the loop: the external frame can come out true only with a receiver blade
  // type other than 0.
  ASSERT_NE(sim->BladeType(), 0);
  for (int expected : {1, 2, 3, 0}) {
    // Cleared before each press, so the true afterwards is the work of that press. It holds even
    // when the stepped type is back at 0, because the frame follows BladeType and not the stepped
    // value.
    cross->SetVodozoriExternalFrameMode(false);
    EXPECT_FALSE(sim->KeyPressed('B'));
    EXPECT_EQ(sim->GetVodozoriBladeType(), expected);
    EXPECT_TRUE(cross->VodozoriExternalFrameMode());
  }
}

TEST_F(Simulator, TheButtonShowsTheConnectedReceiver)
{
  auto sim = Make();
  // The simulator was made with an empty button factory, so this is its default button. The
  // static_cast does not check that type, so a change of the default has to be made here too.
  auto* button = static_cast<CGPSElevationControlButton*>(sim->GetButton(nullptr, 100));
  ASSERT_NE(button, nullptr);
  const GPSButtonState state = button->GPSState();
  EXPECT_EQ(state.positionFix, 31);
  EXPECT_TRUE(button->State().comms);
  // Gives the button back through the simulator; the pointer must not be used after this.
  sim->DeleteButton();
}

// Re-reading a saved file on a connected receiver sends the implement's width as the blade width
// and, in blade-sensor mode, the blade system's set-up. A simulated receiver has no receiver on
// its link to answer: it accepts those commands without sending them, so the re-read (which runs
// on the machine's event thread after every save) neither sends nor waits. A real receiver on
// the same record still sends them.
TEST(SimulatedReceiverReRead, AcceptsTheReceiverCommandsWithoutSendingOrWaiting)
{
  struct Case {
    const char* what;
    bool simulated;
    bool bladeSensors;
  };
  const Case cases[] = {
      {"simulated receiver", true, false},
      {"simulated receiver in blade-sensor mode", true, true},
      {"real receiver", false, false},
      {"real receiver in blade-sensor mode", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A link that leads nowhere: a real receiver's send fails and pauses between its attempts.
    XMLGPS record = gnsstest::TcpRecord(gnsstest::RefusingPort(), "");
    record.RazorivMode = c.bladeSensors;
    auto file = MachineFileWith(record);
    XMLImplement implement;
    // This width is what a connected receiver has to be told as its blade width during the
    // re-read.
    implement.Width = 2.5;
    file->CreateRecord(implement);
    // Counts the waits asked of it. It is declared before the receiver, which uses it until
    // destroyed.
    simtest::RushingClock clock;
    std::unique_ptr<CGPS> receiver;
    if (c.simulated) {
      GPSSimulatorSeams seams;
      seams.Clock = &clock;
      CGeoPoint start = Grid(100.0, 200.0, 10.0);
      receiver = std::make_unique<TestSimulator>(L"Body", *file, nullptr, start, std::vector<CPositionSensorSimulator*>{},
                                                 false, CGPS::ButtonFactory{}, CGPS::AdjustmentDlgFactory{}, seams);
    } else {
      auto real = std::make_unique<gnsstest::TestGPS>(L"Body", *file, nullptr);
      real->SetClock(&clock);
      real->SetWaits(gnsstest::FastWaits());
      // The state is forced because the link leads nowhere; the re-read then treats the receiver
      // as connected and tries to send.
      real->ForceState(COMMS_CONNECTED);
      receiver = std::move(real);
    }
    ASSERT_EQ(receiver->GetCommsState(), COMMS_CONNECTED);
    ASSERT_NE(receiver->Comms(), nullptr);

    receiver->BuildXML(*file);
    // Both counters are read after BuildXML, so the comparison covers the re-read alone.
    const DWORD sentBefore = receiver->CommandsSent();
    const long waitsBefore = clock.waits.load();
    // Starts as true, so the false expected afterwards must have been written by the re-read.
    bool changed = true;
    receiver->UpdateParametersFromXML(*file, changed);
    EXPECT_FALSE(changed);
    if (c.simulated) {
      EXPECT_EQ(receiver->CommandsSent(), sentBefore) << "a command went to a link with no receiver";
      EXPECT_EQ(clock.waits.load(), waitsBefore) << "the re-read waited";
    } else {
      // Asks for more commands, not for a fixed number, since failed sends are repeated and the
      // blade-sensor mode adds its set-up.
      EXPECT_GT(receiver->CommandsSent(), sentBefore) << "the real receiver was not told the blade width";
    }
    // Undoes the forced connection before the receiver is destroyed. The cast holds because the
    // cases that are not simulated create a TestGPS.
    if (!c.simulated)
      static_cast<gnsstest::TestGPS&>(*receiver).ForceState(COMMS_DISCONNECTED);
  }
}

} // namespace gps_simulator_test
