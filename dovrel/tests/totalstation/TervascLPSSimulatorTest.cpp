// The long-link total-station simulator: built connected and tracking with the runtime station's
// identity, the heading, speed and U-turn course it keeps, the instrument station it places beside
// the project's surface and the observation from it, the adjust dialog's notice, the 100 ms ticks
// while fast positioning is on and the idle polls while it is off (paced on a clock the test
// steps), the played-back log, and a close that stops its update thread within its bound even
// while ticks run.
#include "dovrel/mc/TervascLPSSimulator.h"
#include "dovrel/tests/support/SteppedClock.h"
#include "dovrel/tests/support/totalstation/PlaybackLog.h"
#include "dovrel/tests/support/totalstation/SimulatorScene.h"
#include "dovrel/tests/support/totalstation/StationClocks.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/gui/WinUser.h"
#include "testsupport/WaitFor.h"
#include "zentha/Geodesy.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <mutex>
#include <numbers>
#include <thread>
#include <utility>

using namespace tstest;

namespace {

// The simulator with its notices counted, its course and adjust-dialog state open to the tests.
class TervascSimProbe : public CTervascLPSSimulator {
public:
  TervascSimProbe(CString name, CXMLMachineFile& file, HANDLE event, CGeoPoint& start,
                  std::vector<CPositionSensorSimulator*> followers, std::function<int()> noise)
      : CTervascLPSSimulator(DeferOpen{}, name, file, event, start, std::move(followers))
  {
    SetNoiseSource(std::move(noise));
    OpenSensorComms(true);
  }
  ~TervascSimProbe() override { CloseComms(); }
  void NotifyAll(UINT message, WPARAM, LPARAM) override
  {
    std::lock_guard<std::mutex> hold(m_noteLock);
    if (message == PSM_NEW_POSITION)
      ++m_newPositionNotes;
  }
  int NewPositionNotes()
  {
    std::lock_guard<std::mutex> hold(m_noteLock);
    return m_newPositionNotes;
  }
  void SetAdjustDialogOpen(bool open) { m_bAdjustDialogOpen.store(open); }
  CTSElevationControlButton* Button() { return m_pButton; }

private:
  std::mutex m_noteLock;
  int m_newPositionNotes = 0;
};

struct TervascSimRig {
  explicit TervascSimRig(CGeoPoint start = CGeoPoint(500, 600, 50), std::vector<CPositionSensorSimulator*> followers = {})
      : start(start)
  {
    file.NewDocument();
    // No noise: (5 mod 10) - 5.
    simulator = std::make_unique<TervascSimProbe>(CString(L"TS Sim"), file, nullptr, this->start, followers,
                                                  [] { return 5; });
  }
  ~TervascSimRig()
  {
    simulator->CloseComms();
    simulator.reset();
  }
  // Restarts the simulator on `clock`.
  void Pace(const CStationClock& clock)
  {
    simulator->CloseComms();
    simulator->SetStationClock(&clock);
    simulator->OpenComms(true);
    ASSERT_TRUE(testsupport::WaitForQuickly(
        [&] { return simulator->CommsConnected() && !simulator->Connecting(); }, std::chrono::seconds(20)));
  }
  CXMLMachineFile file;
  CGeoPoint start;
  std::unique_ptr<TervascSimProbe> simulator;
};

constexpr double kTervascThreeDegrees = 0.05235987755982989;

// A clock for the update thread: on the thread that made it (the test's, where the close joins)
// waits are real; on any other thread a wait either ends at once (FreeRun; the stop event still
// ends it) or holds until the test releases it, whatever is signalled (Stuck).
class TervascSimThreadClock : public CStationClock {
public:
  enum class Mode { FreeRun, Stuck };
  explicit TervascSimThreadClock(Mode mode) : m_mode(mode) {}
  ~TervascSimThreadClock() override { ::CloseHandle(release); }
  TervascSimThreadClock(const TervascSimThreadClock&) = delete;
  TervascSimThreadClock& operator=(const TervascSimThreadClock&) = delete;
  DWORD WaitAny(DWORD count, const HANDLE* handles, DWORD ms) const override
  {
    if (std::this_thread::get_id() == m_owner)
      return ::WaitForMultipleObjects(count, handles, FALSE, ms);
    ticks.fetch_add(1);
    if (m_mode == Mode::FreeRun)
      return ::WaitForMultipleObjects(count, handles, FALSE, 0);
    ::WaitForSingleObject(release, INFINITE);
    return WAIT_OBJECT_0;
  }
  HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  mutable std::atomic<int> ticks{0};

private:
  Mode m_mode;
  std::thread::id m_owner = std::this_thread::get_id();
};

} // namespace

TEST(TervascLPSSimulator, IsBuiltConnectedAndTrackingAsTheRuntimeStation)
{
  TervascSimRig rig;
  TervascSimProbe& s = *rig.simulator;
  EXPECT_TRUE(s.CommsConnected());
  EXPECT_TRUE(s.FastPositioningActive());
  EXPECT_TRUE(s.IsTracking());
  EXPECT_EQ(s.Identifier(), CString(L"TotalStation"));
  EXPECT_EQ(s.StringID(), 15327u);
  EXPECT_FALSE(s.Simulator());
  EXPECT_FALSE(s.HasRadio()); // until the machine says otherwise
  s.SetHasRadio(true);
  EXPECT_TRUE(s.HasRadio());
  CString reason = L"untouched";
  EXPECT_TRUE(s.PositionDataValid(reason, true));
  EXPECT_EQ(reason, CString(L"untouched"));
  CWnd* dialog = nullptr;
  UINT result = 0;
  bool done = false;
  EXPECT_FALSE(s.MenuRequest(1, &dialog, nullptr, 0, result));
  EXPECT_FALSE(s.EndMenuRequest(1, 0, done));
  EXPECT_TRUE(s.SetReflectorlessMode(true));
  EXPECT_TRUE(s.TakeReflectorlessMeasurement());
  geo_nee station{};
  s.GetStation(station);
  EXPECT_EQ(station.north, GEO_UNSET);
  EXPECT_EQ(station.east, GEO_UNSET);
  EXPECT_EQ(station.elev, GEO_UNSET);
  // Not built at the origin: no thread of its own, and closing leaves it connected.
  EXPECT_FALSE(s.UpdateThreadRunning());
  EXPECT_TRUE(s.CloseComms());
  EXPECT_TRUE(s.CommsConnected());
}

TEST(TervascLPSSimulator, TheMachinesConstructorOpensAndDrivesOnlyAtTheOrigin)
{
  CXMLMachineFile file;
  file.NewDocument();
  CGeoPoint origin(0, 0, 0), elsewhere(10, 20, 30);
  CTervascLPSSimulator driving(CString(L"TS Sim"), file, nullptr, origin, {}, CString(L"unused"));
  CTervascLPSSimulator following(CString(L"TS Sim 2"), file, nullptr, elsewhere, {}, CString());
  for (CTervascLPSSimulator* s : {&driving, &following}) {
    EXPECT_TRUE(s->CommsConnected());
    EXPECT_TRUE(s->FastPositioningActive());
    geo_nee station{};
    s->GetStation(station);
    EXPECT_EQ(station.north, GEO_UNSET);
    EXPECT_FALSE(s->HasRadio());
  }
  EXPECT_TRUE(driving.UpdateThreadRunning());
  EXPECT_FALSE(following.UpdateThreadRunning());
  EXPECT_TRUE(driving.CloseComms());
  EXPECT_FALSE(driving.CommsConnected());
}

TEST(TervascLPSSimulator, TheMachinesSimulatorTicksOnTheClockAndNoiseItIsMadeWith)
{
  CXMLMachineFile file;
  file.NewDocument();
  StepClock clock;
  std::atomic<int> draws{0};
  TervascSimulatorSeams seams;
  seams.Clock = &clock;
  seams.Random = [&] {
    ++draws;
    return 9; // (9 mod 10) - 5: 0.8 mm up
  };
  CGeoPoint origin(0, 0, 0);
  CTervascLPSSimulator driving(CString(L"TS Sim"), file, nullptr, origin, {}, CString(), seams);
  ASSERT_TRUE(driving.UpdateThreadRunning());
  // The first wait is already the clock's: the thread makes exactly the rounds the test steps.
  ASSERT_TRUE(clock.AwaitWaits(1));
  EXPECT_EQ(clock.LastWait(), 100u);
  CGeoPoint at(500, 600, 50);
  driving.ChangeSimulatorPos(at);
  driving.SetSimulatorVelocity(1.0);
  ASSERT_TRUE(clock.Cycle());
  CGeoPoint moved = driving.SimulatedPosition();
  EXPECT_NEAR(moved.Northing(), 500.2, 1e-9);
  EXPECT_GE(draws.load(), 1);
  EXPECT_NEAR(moved.Elevation(), 4 * 0.0002, 1e-12) << "no surface under it: the noise alone";
  ASSERT_TRUE(clock.Cycle());
  EXPECT_NEAR(driving.SimulatedPosition().Northing(), 500.4, 1e-9);
  EXPECT_TRUE(driving.CloseComms());
  EXPECT_FALSE(driving.UpdateThreadRunning());
}

TEST(TervascLPSSimulator, HeadingSpeedAndPoseSetters)
{
  TervascSimRig rig;
  TervascSimProbe& s = *rig.simulator;
  const double start = 2.0 * std::numbers::pi - 0.01;
  s.SetSimHeading(start);
  s.AdjustSimulatorHeading(1.0);
  double heading = 0.0;
  ASSERT_TRUE(s.SimHeading(heading));
  EXPECT_EQ(heading, start + kTervascThreeDegrees); // exactly 3 degrees, past 2 pi
  EXPECT_GT(heading, 2.0 * std::numbers::pi);
  s.SetSimulatorVelocity(2.0);
  EXPECT_DOUBLE_EQ(s.Velocity(), 0.4);
  EXPECT_FALSE(s.SimReversing());
  s.SetSimulatorVelocity(-1.0);
  EXPECT_TRUE(s.SimReversing());
  CGeoPoint at(1.0, 2.0, 3.0);
  s.SetSimPosition(at);
  geo_nee nee{};
  ASSERT_TRUE(s.LockAndReadNEZ(nee));
  EXPECT_EQ(nee.north, 1.0);
  EXPECT_EQ(nee.east, 2.0);
  EXPECT_EQ(nee.elev, 3.0);
  CGeoPoint delivered;
  EXPECT_FALSE(s.GetPosition(delivered) && delivered.Northing() == 1.0); // set, not delivered
  // Without followers the heading is its own.
  EXPECT_TRUE(s.GetHeading(heading));
}

TEST(TervascLPSSimulator, ASimulatorWithFollowersHasNoHeadingUnlessOnAnIndependentBlade)
{
  CXMLMachineFile file;
  file.NewDocument();
  FollowerSim follower(file, CGeoPoint(500, 610, 50));
  TervascSimRig rig(CGeoPoint(500, 600, 50), {&follower});
  double heading = 7.0;
  EXPECT_FALSE(rig.simulator->GetHeading(heading));
  EXPECT_EQ(heading, 7.0);
  rig.simulator->SetOnIndependentBlade(true);
  EXPECT_TRUE(rig.simulator->GetHeading(heading));
  EXPECT_EQ(heading, 0.0);
}

TEST(TervascLPSSimulator, PlacesItsStationBesideTheSurfaceAndObservesFromIt)
{
  ProjectPlane plane(1000.0, 2000.0, 75.0);
  CXMLMachineFile file;
  file.NewDocument();
  FollowerSim follower(file, CGeoPoint(1000, 2010, 76));
  struct Case {
    std::vector<CPositionSensorSimulator*> followers;
    double easting; // 5 m east of the default position, less 10 m for each follower
  };
  const Case cases[] = {{{}, 2005.0}, {{&follower}, 1995.0}};
  for (const Case& c : cases) {
    TervascSimRig rig(CGeoPoint(1000, 2000, 76), c.followers);
    CGeoPoint at(1010, 2003, 77);
    rig.simulator->ChangeSimulatorPos(at);
    geo_nee station{};
    rig.simulator->GetStation(station);
    EXPECT_DOUBLE_EQ(station.north, 995.0);
    EXPECT_DOUBLE_EQ(station.east, c.easting);
    EXPECT_DOUBLE_EQ(station.elev, 75.0);
    // The observation by hand: from the station raised by the instrument height to the point.
    const double hi = rig.simulator->GetInstrumentHeight();
    const double dn = 1010.0 - 995.0, de = 2003.0 - c.easting, dz = 77.0 - (75.0 + hi);
    const double flat = std::sqrt(dn * dn + de * de);
    double h = std::atan2(de, dn);
    if (h < 0)
      h += 2.0 * std::numbers::pi;
    geo_hvd hvd{};
    ASSERT_TRUE(rig.simulator->GetTargetHVD(&hvd));
    EXPECT_NEAR(hvd.h, h, 1e-12);
    EXPECT_NEAR(hvd.v, std::numbers::pi / 2.0 - std::atan2(dz, flat), 1e-12);
    EXPECT_NEAR(hvd.d, std::sqrt(flat * flat + dz * dz), 1e-9);
    // The sensor got the point; the simulated point is where it was moved.
    CGeoPoint p;
    ASSERT_TRUE(rig.simulator->GetPosition(p));
    EXPECT_DOUBLE_EQ(p.Northing(), 1010.0);
    EXPECT_DOUBLE_EQ(rig.simulator->SimulatedPosition().Easting(), 2003.0);
  }
  // The follower kept its offset as the group moved (it does not turn).
  EXPECT_NEAR(follower.m_ptPosition.Northing(), 1010.0, 1e-9);
  EXPECT_NEAR(follower.m_ptPosition.Easting(), 2013.0, 1e-9);
  EXPECT_NEAR(follower.m_ptPosition.Elevation(), 77.0, 1e-9);
}

TEST(TervascLPSSimulator, WithoutAProjectSurfaceTheStationStaysUnset)
{
  TervascSimRig rig;
  CGeoPoint at(10, 20, 30);
  rig.simulator->ChangeSimulatorPos(at);
  geo_nee station{};
  rig.simulator->GetStation(station);
  EXPECT_EQ(station.north, GEO_UNSET);
  geo_hvd hvd{};
  rig.simulator->GetTargetHVD(&hvd);
  EXPECT_EQ(hvd.d, GEO_UNSET);
}

TEST(TervascLPSSimulator, TellsTheAttachedWindowsOfAMoveOnlyWhileAnAdjustDialogIsOpen)
{
  TervascSimRig rig;
  CGeoPoint at(10, 20, 30);
  rig.simulator->ChangeSimulatorPos(at);
  EXPECT_EQ(rig.simulator->NewPositionNotes(), 0);
  rig.simulator->SetAdjustDialogOpen(true);
  rig.simulator->ChangeSimulatorPos(at);
  rig.simulator->ChangeSimulatorPos(at);
  EXPECT_EQ(rig.simulator->NewPositionNotes(), 2);
  rig.simulator->SetAdjustDialogOpen(false);
  rig.simulator->ChangeSimulatorPos(at);
  EXPECT_EQ(rig.simulator->NewPositionNotes(), 2);
}

TEST(TervascLPSSimulator, ATickStepsAlongTheHeadingAtTheKeyedOffset)
{
  TervascSimRig rig;
  TervascSimProbe& s = *rig.simulator;
  CGeoPoint at(100, 200, 30);
  s.ChangeSimulatorPos(at);
  s.SetSimHeading(std::numbers::pi / 2.0); // east
  s.SetSimulatorVelocity(1.0);             // 0.2 m a tick
  s.SetSimulatorHeightOffset(0.5);
  s.UpdatePosition();
  CGeoPoint p = s.SimulatedPosition();
  EXPECT_NEAR(p.Northing(), 100.0, 1e-9);
  EXPECT_NEAR(p.Easting(), 200.2, 1e-9);
  // No surface under it yet: the surface elevation is 0, plus the height offset.
  EXPECT_NEAR(p.Elevation(), 0.5, 1e-12);
}

TEST(TervascLPSSimulator, TheUTurnCourseFollowsTheSpeedWhateverTheReverseFlag)
{
  struct Case {
    double velocity;
    bool reverseFlag;
    double passAfter;
  };
  const Case cases[] = {{1.0, false, 10.2}, {1.0, true, 10.2}, {-1.0, false, 9.8}, {-1.0, true, 9.8}};
  for (const Case& c : cases) {
    TervascSimRig rig;
    TervascSimProbe& s = *rig.simulator;
    s.SetUTurnMode(160.0, 1.0, 10.0);
    s.SetReverseMachineVelocity(c.reverseFlag);
    s.SetSimulatorVelocity(c.velocity);
    s.UpdatePosition();
    EXPECT_NEAR(s.m_dPassPosition, c.passAfter, 1e-12) << c.velocity << " " << c.reverseFlag;
  }
  // Out of U-turn mode the course stands.
  TervascSimRig rig;
  rig.simulator->SetSimulatorVelocity(1.0);
  rig.simulator->UpdatePosition();
  EXPECT_EQ(rig.simulator->m_dPassPosition, 10.0);
  EXPECT_FALSE(rig.simulator->m_bTurning);
}

TEST(TervascLPSSimulator, AUTurnTurnsAQuarterAndComesBackReversed)
{
  TervascSimRig rig;
  TervascSimProbe& s = *rig.simulator;
  CGeoPoint at(100, 200, 0);
  s.ChangeSimulatorPos(at);
  s.SetUTurnMode(10.2, 0.4, 10.0); // the first tick ends the pass
  s.SetSimulatorVelocity(1.0);
  s.UpdatePosition();
  EXPECT_TRUE(s.m_bTurning);
  s.UpdatePosition(); // turning: heading north less a quarter, so west
  EXPECT_NEAR(s.SimulatedPosition().Easting(), 199.8, 1e-9);
  EXPECT_TRUE(s.m_bTurning);
  s.UpdatePosition(); // 0.4 m turned: the turn ends reversed
  EXPECT_FALSE(s.m_bTurning);
  EXPECT_DOUBLE_EQ(s.Velocity(), -0.2);
}

TEST(TervascLPSSimulator, TheSelfDrivingSimulatorTicksOnlyWhileFastPositioning)
{
  StepClock clock; // outlives the rig: the update thread waits on it until the simulator goes
  TervascSimRig rig(CGeoPoint(0, 0, 0));
  rig.Pace(clock);
  ASSERT_TRUE(rig.simulator->UpdateThreadRunning());
  rig.simulator->SetSimulatorVelocity(1.0);
  ASSERT_TRUE(clock.AwaitWaits(1));
  EXPECT_EQ(clock.LastWait(), 100u);
  // Still at the origin: no tick moves it.
  ASSERT_TRUE(clock.Cycle());
  EXPECT_EQ(rig.simulator->SimulatedPosition().Northing(), 0.0);

  CGeoPoint at(500, 600, 50);
  rig.simulator->ChangeSimulatorPos(at);
  ASSERT_TRUE(clock.Cycle());
  EXPECT_NEAR(rig.simulator->SimulatedPosition().Northing(), 500.2, 1e-9);

  rig.simulator->StopFastPositioning();
  EXPECT_FALSE(rig.simulator->IsTracking());
  ASSERT_TRUE(clock.Cycle()); // the wait begun before the stop ends without a step
  EXPECT_EQ(clock.LastWait(), 1000u);
  const double idle = rig.simulator->SimulatedPosition().Northing();
  ASSERT_TRUE(clock.Cycle());
  ASSERT_TRUE(clock.Cycle());
  EXPECT_EQ(rig.simulator->SimulatedPosition().Northing(), idle);

  rig.simulator->StartFastPositioning();
  EXPECT_TRUE(rig.simulator->IsTracking());
  ASSERT_TRUE(clock.Cycle()); // the idle wait ends with fast positioning on: a step
  EXPECT_EQ(clock.LastWait(), 100u);
  EXPECT_NEAR(rig.simulator->SimulatedPosition().Northing(), idle + 0.2, 1e-9);
  ASSERT_TRUE(clock.Cycle());
  EXPECT_NEAR(rig.simulator->SimulatedPosition().Northing(), idle + 0.4, 1e-9);
}

TEST(TervascLPSSimulator, PlaybackOfARightSideRecordMovesOnlyTheRightImplement)
{
  const PlaybackLog log("$LPS 1000 10 20 30 TS Sim\r\n"
                        "$LPS 1100 40 50 60 Right\r\n"
                        "$LPS 1200 40 50 60 Right\r\n");
  ASSERT_TRUE(log.Written());
  CXMLMachineFile file;
  file.NewDocument();
  FollowerSim right(file, CGeoPoint(1, 1, 1));
  FollowerSim left(file, CGeoPoint(2, 2, 2), L"Implement Left");
  {
    dovreltest::SteppedClock clock; // outlives the rig
    TervascSimRig rig(CGeoPoint(0, 0, 0), {&right, &left});
    rig.simulator->CloseComms();
    rig.simulator->SetClock(&clock);
    log.Play();
    rig.Pace(CStationClock::System());
    ASSERT_TRUE(clock.AwaitWaits(1));
    ASSERT_TRUE(clock.Cycle()); // the first record
    ASSERT_TRUE(clock.Cycle()); // the second; the third's wait has begun
    EXPECT_EQ(right.moves, 2);
    // The first record moved the simulator and, with it, both followers.
    EXPECT_NEAR(rig.simulator->SimulatedPosition().Northing(), 10.0, 1e-9);
    EXPECT_EQ(left.moves, 1);
    // The right-side record put the right implement there and left the rest.
    EXPECT_NEAR(right.m_ptPosition.Northing(), 40.0, 1e-9);
    EXPECT_NEAR(right.m_ptPosition.Elevation(), 60.0, 1e-9);
    EXPECT_NEAR(rig.simulator->SimulatedPosition().Easting(), 20.0, 1e-9);
    rig.simulator->CloseComms();
  }
}

TEST(TervascLPSSimulator, CloseStopsTheUpdateThreadAndShowsTheLinkDown)
{
  StepClock clock; // outlives the rig: the update thread waits on it until the simulator goes
  TervascSimRig rig(CGeoPoint(0, 0, 0));
  rig.Pace(clock);
  ASSERT_TRUE(clock.AwaitWaits(1));
  EXPECT_TRUE(rig.simulator->CloseComms());
  EXPECT_FALSE(rig.simulator->UpdateThreadRunning());
  EXPECT_FALSE(rig.simulator->CommsConnected());
  EXPECT_EQ(rig.simulator->StuckThreads(), 0);
}

TEST(TervascLPSSimulator, ACloseReturnsWithinItsBoundWhenTheThreadDoesNotEnd)
{
  // The thread's wait ignores the stop event until the test lets it go: the close gives up after
  // the join wait and keeps the thread to be reaped.
  TervascSimThreadClock clock(TervascSimThreadClock::Mode::Stuck);
  {
    TervascSimRig rig(CGeoPoint(0, 0, 0));
    StationWaits waits;
    waits.ThreadJoin = 20;
    rig.simulator->CloseComms(); // the waits change while no thread reads them
    rig.simulator->SetWaits(waits);
    rig.Pace(clock);
    ASSERT_TRUE(
        testsupport::WaitForQuickly([&] { return clock.ticks.load() > 0; }, std::chrono::seconds(20)));
    EXPECT_TRUE(rig.simulator->CloseComms());
    EXPECT_FALSE(rig.simulator->UpdateThreadRunning());
    EXPECT_FALSE(rig.simulator->CommsConnected());
    EXPECT_EQ(rig.simulator->StuckThreads(), 1);
    ::SetEvent(clock.release);
    EXPECT_TRUE(rig.simulator->ReapStuckThreads(20000));
  }
}

TEST(TervascLPSSimulator, TicksRacingTheSettersAndTheCloseStayClean)
{
  // The thread's waits end at once (the stop event still ends them): it ticks as fast as it can
  // while this thread changes the pose and then closes.
  CXMLMachineFile file;
  file.NewDocument();
  FollowerSim follower(file, CGeoPoint(5, 5, 5));
  for (int round = 0; round < 3; ++round) {
    TervascSimThreadClock clock(TervascSimThreadClock::Mode::FreeRun);
    TervascSimRig rig(CGeoPoint(0, 0, 0), {&follower});
    rig.Pace(clock);
    CGeoPoint at(100, 100, 10);
    rig.simulator->ChangeSimulatorPos(at);
    rig.simulator->SetSimulatorVelocity(1.0);
    ASSERT_TRUE(
        testsupport::WaitForQuickly([&] { return clock.ticks.load() > 20; }, std::chrono::seconds(20)));
    for (int i = 0; i < 50; ++i) {
      rig.simulator->AdjustSimulatorHeading(1.0);
      rig.simulator->SetSimulatorVelocity(i % 3 - 1.0);
      rig.simulator->KeyPressed('E');
      geo_nee nee{};
      rig.simulator->LockAndReadNEZ(nee);
      if (i % 10 == 0)
        rig.simulator->StopFastPositioning();
      else
        rig.simulator->StartFastPositioning();
    }
    EXPECT_TRUE(rig.simulator->CloseComms());
    EXPECT_FALSE(rig.simulator->UpdateThreadRunning());
    EXPECT_EQ(rig.simulator->StuckThreads(), 0);
  }
}
