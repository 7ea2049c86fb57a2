// The machine in simulation: the simulator request through the machine, keys and the joystick
// on the GNSS simulator as the machine's receiver, and placing the machine.
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/tests/support/SteppedClock.h"
#include "platform/audio/MmSystem.h"
#include "platform/gui/WinUser.h"
#include "project/QJ3File.h"
#include "rigvane/machine/GenericElevation.h"
#include "rigvane/tests/support/KeptLogChannel.h"
#include "rigvane/tests/support/MachineSimulatorTestSupport.h"

#include <Poco/AutoPtr.h>
#include <Poco/Logger.h>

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

// What the test sees of a receiver that a running avoidance check is reading.
struct ReceiverCheckProbe {
  ReceiverCheckProbe()
      : entered(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        release(::CreateEventW(nullptr, TRUE, FALSE, nullptr))
  {
  }
  ~ReceiverCheckProbe()
  {
    ::CloseHandle(entered);
    ::CloseHandle(release);
  }
  HANDLE entered;
  HANDLE release;
  std::atomic<int> calls{0};
  std::atomic<bool> inside{false};
  std::atomic<bool> destroyed{false};
  std::atomic<bool> destroyedDuringCheck{false};
};

// A receiver whose first validity answer (the avoidance check's) waits until the test lets it go;
// its destructor notes whether that check was still inside it.
class CheckedReceiver : public ScriptedPositionSensor {
public:
  explicit CheckedReceiver(ReceiverCheckProbe& probe) : m_probe(&probe) { valid = true; }
  ~CheckedReceiver() override
  {
    m_probe->destroyedDuringCheck.store(m_probe->inside.load());
    m_probe->destroyed.store(true);
  }
  bool PositionDataValid(CString&, bool) override
  {
    ReceiverCheckProbe* probe = m_probe; // the wait must not read the receiver again
    if (probe->calls.fetch_add(1) != 0)
      return false;
    probe->inside.store(true);
    ::SetEvent(probe->entered);
    ::WaitForSingleObject(probe->release, INFINITE);
    probe->inside.store(false);
    return false;
  }

private:
  ReceiverCheckProbe* m_probe;
};

// A machine that carries one receiver of its own and swaps it for a simulator, as the machine
// classes with their own receiver do.
class ReceiverSwapMachine : public RecordingMachine {
public:
  ReceiverSwapMachine(CXMLMachineFile& file, CPositionSensor* receiver, const GPSSimulatorSeams& seams)
      : RecordingMachine(L"Test", file), m_receiver(receiver), m_seams(seams)
  {
    AddPositionSensor(receiver, true);
  }
  ~ReceiverSwapMachine() override
  {
    StopAvoidanceThread();
    StopDesignTransitionThread();
    ShutDownEventThread(false);
    m_primarySensor = m_noPositionSensor;
    m_positionSensors.clear();
    delete m_receiver;
  }
  bool StartSimulator() override
  {
    CXMLMachineFile document;
    document.NewDocument();
    BuildXML(document);
    CSingleLock pass(&m_eventProcessingLock, TRUE);
    ReplaceReceiverWithSimulator(m_receiver, L"Cab", document, m_seams);
    return true;
  }
  void WakeAvoidance() { m_avoidanceWorker.Wake(); }

private:
  CPositionSensor* m_receiver;
  GPSSimulatorSeams m_seams;
};

TEST(MachineSimulatorRequest, TheReceiverIsSwappedOnlyOnceARunningAvoidanceCheckHasLetGoOfIt)
{
  Poco::Logger& log = Poco::Logger::get("Rigvane.Machine");
  Poco::AutoPtr<KeptLogChannel> kept(new KeptLogChannel);
  Poco::AutoPtr<Poco::Channel> previous(log.getChannel(), true);
  log.setChannel(kept);

  ReceiverCheckProbe probe;
  auto file = PlainMachineFile();
  dovreltest::SteppedClock clock;
  GPSSimulatorSeams seams;
  seams.Clock = &clock;
  {
    ReceiverSwapMachine machine(*file, new CheckedReceiver(probe), seams);
    GuidanceWorkerTiming timing;
    timing.StopWarningTime = 1; // a stop that waits for a check says so at once
    machine.SetGuidanceWorkerTiming(timing);
    CQJ3File project;
    machine.SetAvoidanceData(&project);
    ASSERT_TRUE(machine.AvoidanceThreadRunning());
    machine.WakeAvoidance();
    ASSERT_EQ(::WaitForSingleObject(probe.entered, 10000), WAIT_OBJECT_0);

    std::thread request([&] { machine.SimulatorRequested(); });
    // The request either takes the receiver away under the check or waits for the check.
    const auto waitsForTheCheck = [&] {
      for (const std::string& text : kept->Texts())
        if (text.find("avoidance thread did not stop") != std::string::npos)
          return true;
      return false;
    };
    EXPECT_TRUE(
        testsupport::WaitFor([&] { return probe.destroyed.load() || waitsForTheCheck(); }, kPatience));
    ::SetEvent(probe.release);
    request.join();
    EXPECT_TRUE(probe.destroyed.load());
    EXPECT_FALSE(probe.destroyedDuringCheck.load()) << "the check read a receiver that was gone";
    EXPECT_TRUE(machine.PrimarySensor()->Simulator());
    EXPECT_TRUE(machine.AvoidanceThreadRunning()) << "the worker runs again after the swap";
    EXPECT_FALSE(machine.DesignTransitionThreadRunning()) << "a worker that did not run stays stopped";
    machine.SetAvoidanceData(nullptr);
  }
  log.setChannel(previous);
}
