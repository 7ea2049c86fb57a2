// The machine in simulation: the simulator request through the machine, keys and the joystick
// on the GNSS simulator as the machine's receiver, and placing the machine.
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/tests/support/SteppedClock.h"
#include "platform/audio/MmSystem.h"
#include "platform/gui/WinUser.h"
#include "rigvane/machine/GenericElevation.h"
#include "rigvane/tests/support/MachineSimulatorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace rigvanetest;

namespace {

constexpr double kSimulatorPi = 3.14159265358979323846;
constexpr UINT kStickCentre = 32767;
constexpr UINT kStickForward = 0;  // -1 on the axis: pushed away, forward
constexpr UINT kStickBack = 65534; // +1 on the axis: pulled back
constexpr UINT kStickRight = 65534;
constexpr UINT kStickLeft = 0;

JOYINFO Stick(UINT x, UINT y, UINT buttons = 0)
{
  return JOYINFO{x, y, 0, buttons};
}

// A machine driven by the GNSS simulator of the receiver tests, away from (0, 0, 0).
struct SimulatorDriven {
  SimulatorDriven()
      : file(PlainMachineFile()), machine(L"Test", *file),
        simulator(
            MakeSimulator(L"Cab", *file, machine.PositionEvent(), CGeoPoint(1000.0, 2000.0, 30.0), &clock))
  {
    machine.AddPositionSensor(simulator.get(), true);
    // The stick starts in the dead band: no machine left the shared stop latch set.
    JOYINFO centre = Stick(kStickCentre, kStickCentre);
    machine.Joy1Moved(centre);
  }
  ~SimulatorDriven() { machine.ShutDownEventThread(false); }

  void Move(UINT x, UINT y, UINT buttons = 0)
  {
    JOYINFO joy = Stick(x, y, buttons);
    machine.Joy1Moved(joy);
  }
  double Speed() { return simulator->Velocity(); }
  double Heading()
  {
    double heading = 0.0;
    simulator->SimHeading(heading);
    return heading;
  }

  MachineClock clock;
  std::unique_ptr<CXMLMachineFile> file;
  SimulatorMachine machine;
  std::unique_ptr<MachineGPSSimulator> simulator;
};

// A machine with a primary and a secondary sensor that record the simulator calls.
struct TwoSensorMachine {
  TwoSensorMachine() : file(PlainMachineFile()), machine(L"Test", *file)
  {
    machine.AddPositionSensor(&primary, true);
    machine.AddPositionSensor(&secondary, false);
  }
  std::unique_ptr<CXMLMachineFile> file;
  SimulatorCallSensor primary, secondary; // outlive the machine
  SimulatorMachine machine;
};

double TurnedBy(double before, double after)
{
  return std::remainder(after - before, 2.0 * kSimulatorPi);
}

} // namespace

// ---- Keys ----

TEST(MachineSimulatorKeys, KeysReachTheSimulatorWhichAnswersAndMovesAsOnItsOwn)
{
  struct Case {
    unsigned char key;
    const char* what;
  };
  const Case cases[] = {
      {VK_UP, "faster"}, {VK_RIGHT, "turn right"},       {VK_LEFT, "turn left"},
      {'S', "stop"},     {'Q', "a key it does not use"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimulatorDriven driven;
    auto twinFile = PlainMachineFile();
    MachineClock twinClock;
    const HANDLE twinEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    auto twin = MakeSimulator(L"Cab", *twinFile, twinEvent, CGeoPoint(1000.0, 2000.0, 30.0), &twinClock);
    const bool expected = twin->KeyPressed(c.key);
    EXPECT_EQ(driven.machine.KeyPressed(c.key), expected);
    EXPECT_DOUBLE_EQ(driven.Speed(), twin->Velocity());
    double twinHeading = 0.0;
    twin->SimHeading(twinHeading);
    EXPECT_DOUBLE_EQ(driven.Heading(), twinHeading);
    twin.reset();
    ::CloseHandle(twinEvent);
  }
}

TEST(MachineSimulatorKeys, InPlaybackModeEveryKeyIsConsumedAndTheSimulatorSeesNone)
{
  SimulatorDriven driven;
  const double heading = driven.Heading();
  driven.machine.SetSimulatorPlaybackFile(L"Excavator 1_05Mar2024_141503.ml3", 0, 0);
  ASSERT_TRUE(driven.machine.SimulatorInPlaybackMode());
  for (int key = 0; key < 256; ++key)
    EXPECT_TRUE(driven.machine.KeyPressed(static_cast<unsigned char>(key))) << key;
  EXPECT_EQ(driven.Speed(), 0.0);
  EXPECT_EQ(driven.Heading(), heading);

  // Without a playback file the keys drive the simulator again.
  driven.machine.SetSimulatorPlaybackFile(CString(), 0, 0);
  EXPECT_FALSE(driven.machine.SimulatorInPlaybackMode());
  EXPECT_TRUE(driven.machine.KeyPressed(VK_UP));
  EXPECT_GT(driven.Speed(), 0.0);
}

// ---- Joystick ----

TEST(MachineSimulatorJoystick, FullForwardThenFullBackStopsTheMachineUntilTheStickPassesTheDeadBand)
{
  SimulatorDriven driven;
  for (int i = 0; i < 6; ++i)
    driven.Move(kStickCentre, kStickForward);
  ASSERT_DOUBLE_EQ(driven.Speed(), 1.0);

  // Held full back: the machine slows down to a stand and stays there.
  for (int i = 0; i < 12; ++i) {
    driven.Move(kStickCentre, kStickBack);
    EXPECT_GE(driven.Speed(), 0.0) << "pull " << i;
  }
  EXPECT_EQ(driven.Speed(), 0.0);

  // Through the dead band, then back: now it reverses.
  driven.Move(kStickCentre, kStickCentre);
  EXPECT_EQ(driven.Speed(), 0.0);
  driven.Move(kStickCentre, kStickBack);
  EXPECT_LT(driven.Speed(), 0.0);
  // And the other way round: from backing, full forward stops it as well.
  driven.Move(kStickCentre, kStickForward);
  for (int i = 0; i < 4; ++i)
    driven.Move(kStickCentre, kStickForward);
  EXPECT_EQ(driven.Speed(), 0.0);
}

TEST(MachineSimulatorJoystick, AMachineTheStickBringsExactlyToAStandAlsoWaitsForTheDeadBand)
{
  SimulatorDriven driven;
  driven.Move(kStickCentre, kStickForward);
  ASSERT_DOUBLE_EQ(driven.Speed(), 0.2);
  // One pull takes the speed to exactly 0; the next pulls must not start it backwards.
  for (int i = 0; i < 3; ++i) {
    driven.Move(kStickCentre, kStickBack);
    EXPECT_EQ(driven.Speed(), 0.0) << "pull " << i;
  }
}

TEST(MachineSimulatorJoystick, InsideTheDeadBandTheSpeedStaysAndTheFirstButtonStops)
{
  SimulatorDriven driven;
  for (int i = 0; i < 3; ++i)
    driven.Move(kStickCentre, kStickForward);
  const double speed = driven.Speed();
  ASSERT_GT(speed, 0.0);
  // |y| just under 0.4 on either side is still the dead band.
  driven.Move(kStickCentre, 32767 - 13100);
  driven.Move(kStickCentre, 32767 + 13100);
  EXPECT_EQ(driven.Speed(), speed);
  driven.Move(kStickCentre, kStickForward, JOY_BUTTON1);
  EXPECT_EQ(driven.Speed(), 0.0);
}

TEST(MachineSimulatorJoystick, SteeringTurnsOutsideItsDeadBandAndReversesWhenBacking)
{
  struct Case {
    UINT x;
    bool backing;
    double turnDegrees;
    const char* what;
  };
  // Full stick: 2 × (1 − 0.2) / 0.8 = 2 heading steps of 3 degrees.
  const double full = 2.0 * (65534.0 / 32767.0 - 1.0 - 0.2) / 0.8 * 3.0;
  const Case cases[] = {
      {kStickRight, false, full, "right"},
      {kStickLeft, false, -6.0, "left"},
      {kStickCentre + 6000, false, 0.0, "inside the steering dead band"},
      {kStickRight, true, -full, "right while backing"},
      {kStickLeft, true, 6.0, "left while backing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimulatorDriven driven;
    if (c.backing) {
      driven.Move(kStickCentre, kStickBack);
      ASSERT_LT(driven.Speed(), 0.0);
    }
    const double before = driven.Heading();
    driven.Move(c.x, kStickCentre);
    EXPECT_NEAR(TurnedBy(before, driven.Heading()), c.turnDegrees * kSimulatorPi / 180.0, 1e-9);
  }
}

// ---- Placing the machine ----

TEST(MachineSimulatorPlacing, WithTheSimulatorOffEverySensorGoesToTheTargetUnchanged)
{
  TwoSensorMachine rig;
  SimulatorMachine& machine = rig.machine;
  SimulatorCallSensor& primary = rig.primary;
  SimulatorCallSensor& secondary = rig.secondary;
  machine.SetHeadingForTest(1.0);
  CGeoPoint target(1234.5, 678.25, 42.125);
  machine.ChangePosition(target);
  const double above = machine.Implement()->SensorOffsetAbove();
  for (SimulatorCallSensor* sensor : {&primary, &secondary}) {
    const auto placed = sensor->PlacedAt();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].north, 1234.5);
    EXPECT_EQ(placed[0].east, 678.25);
    EXPECT_EQ(placed[0].elevation, 42.125);
    EXPECT_EQ(sensor->heightOffset.load(), above);
  }
}

TEST(MachineSimulatorPlacing, WithTheSimulatorOnOnlyThePrimarySensorCarriesTheMachineToTheTarget)
{
  TwoSensorMachine rig;
  SimulatorMachine& machine = rig.machine;
  SimulatorCallSensor& primary = rig.primary;
  SimulatorCallSensor& secondary = rig.secondary;
  machine.SetSimulatorActive(true);
  machine.SetHeadingForTest(0.5);
  CGeoPoint target(1234.5, 678.25, 42.125);
  machine.ChangePosition(target);
  EXPECT_EQ(secondary.PlacedCount(), 0u);
  const auto placed = primary.PlacedAt();
  ASSERT_EQ(placed.size(), 1u);
  // The machine without an implement has its point of interest at the body origin: the origin
  // goes to the target itself.
  CGeoPoint poi(0.0, 0.0, 0.0);
  machine.PrimaryPointOfInterest(POI_TYPE_GUIDANCE, poi, false);
  ASSERT_NEAR(std::hypot(poi.Northing(), poi.Easting()), 0.0, 1e-12);
  EXPECT_NEAR(placed[0].north, 1234.5, 1e-9);
  EXPECT_NEAR(placed[0].east, 678.25, 1e-9);
  EXPECT_NEAR(placed[0].elevation, 42.125 - poi.Elevation(), 1e-9);
  EXPECT_EQ(primary.heightOffset.load(), machine.Implement()->SensorOffsetAbove());
}

// ---- The simulator request ----

TEST(MachineSimulatorRequest, ARequestClosesTheSensorsAndStartsTheSimulatorWhileNoEventPassCanRun)
{
  TwoSensorMachine rig;
  SimulatorMachine& machine = rig.machine;
  SimulatorCallSensor& primary = rig.primary;
  SimulatorCallSensor& secondary = rig.secondary;
  ASSERT_FALSE(machine.SimulatorActive());

  machine.SimulatorRequested();
  EXPECT_TRUE(machine.SimulatorActive());
  EXPECT_FALSE(machine.SimulatorWasActive());
  EXPECT_EQ(machine.starts.load(), 1);
  EXPECT_FALSE(machine.passPossibleDuringStart.load());
  for (SimulatorCallSensor* sensor : {&primary, &secondary}) {
    EXPECT_EQ(sensor->closes.load(), 1);
    EXPECT_EQ(sensor->surfaces.load(), 1);
  }

  // A second request knows the simulator ran already.
  machine.SimulatorRequested();
  EXPECT_TRUE(machine.SimulatorWasActive());
  EXPECT_EQ(machine.starts.load(), 2);
}

TEST(MachineSimulatorRequest, TheGenericElevationMachineSwapsItsReceiverForASimulatorOfTheSameName)
{
  MachineFileSpec spec;
  spec.header.Name = L"Grader 7";
  spec.header.Type = CGenericElevation::StaticIdentifier();
  auto file = MakeMachineFile(spec);
  file->CreateRecord(simtest::Record(CGenericElevation::kReceiverName, 13));
  dovreltest::SteppedClock clock;
  CGenericElevation machine(L"Grader 7", *file);
  GPSSimulatorSeams seams;
  seams.Clock = &clock;
  machine.SetSimulatorSeams(seams);
  ASSERT_FALSE(machine.PrimarySensor()->Simulator());

  machine.SimulatorRequested();
  EXPECT_TRUE(machine.SimulatorActive());
  ASSERT_EQ(machine.PositionSensors().size(), 1u);
  CPositionSensor* simulator = machine.PrimarySensor();
  EXPECT_TRUE(simulator->Simulator());
  EXPECT_EQ(simulator->Name(), CString(L"Cab"));
  EXPECT_EQ(simulator->GetCommsState(), COMMS_CONNECTED);
  // The keys now drive the simulator through the machine.
  EXPECT_TRUE(machine.KeyPressed(VK_UP));
  EXPECT_GT(simulator->Velocity(), 0.0);

  // Closing the machine closes the simulator.
  machine.CloseComms();
  EXPECT_NE(simulator->GetCommsState(), COMMS_CONNECTED);
}
