// Continuous tracking of the robotic station against the instrument peer's "DX" stream: starting
// and stopping it, the published positions and their notifications, the loss of the target when
// the stream goes silent (on a clock the test holds), the battery notifications, and the
// hand-over of a machine from one station to another.
#include "dovrel/tests/support/totalstation/StationRig.h"
#include "dovrel/totalstation/HalvexRoboticTS.h"
#include "dovrel/totalstation/SensorObservation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <thread>

using namespace tstest;
using Peer = TotalStationPeer;

namespace {

std::vector<std::string> Sent(const Peer& peer)
{
  std::vector<std::string> out;
  for (const std::string& t : peer.Texts())
    if (t != "ACK" && t != "N")
      out.push_back(t);
  return out;
}

bool Locked(StationRig<CHalvexRoboticTS>& rig)
{
  return testsupport::WaitForQuickly([&] { return rig.station->IsTracking(); }, kPatience,
                                     std::chrono::milliseconds(1));
}

char Status(CHalvexRoboticTS& station)
{
  TS_Measurement m;
  station.GetTrackHVD(m);
  return static_cast<char>(m.status);
}

// A station on a clock the test holds, tracking a locked target. While the stream is held and
// until the station asks for the mode, the instrument sends nothing: the station's waits for a
// message end once the line is silent.
struct HeldTrackingRig {
  HeldTrackingRig()
  {
    clock.SetSilent(
        [this] { return rig.peer.StreamHeld() && rig.peer.Count("C50") == 0 && rig.line.Silent(); });
  }
  bool Track() { return rig.Connect() && rig.station->StartFastPositioning() && Locked(rig); }

  HeldClock clock;
  StationRig<CHalvexRoboticTS> rig{Peer::Model::Robotic, L"Serial Cable", &clock};
};

// A station tracking with quick observations on, on a clock the test holds (its event thread's
// wait for silence long), the instrument sending only the messages the test hands it.
struct QuickObservationRig {
  QuickObservationRig()
  {
    StationWaits w = rig.station->Waits();
    w.ObservationLimit = 100;
    rig.station->SetWaits(w);
  }
  // Tracking, locked on one complete message.
  bool Track()
  {
    if (!rig.Connect())
      return false;
    rig.peer.HoldStream(true);
    if (!rig.station->StartFastPositioning() || !rig.station->IsQuickTopo())
      return false;
    Send(rig.peer.GetTarget());
    return Locked(rig);
  }
  void Send(const Peer::Target& t)
  {
    rig.peer.SetTarget(t);
    rig.peer.SendMessage(rig.peer.TrackingMessage());
  }
  size_t Polls() const
  {
    const auto s = clock.Sleeps();
    return static_cast<size_t>(std::count(s.begin(), s.end(), rig.station->Waits().ObservationPoll));
  }

  HeldClock clock{kAnsweredWaitCap};
  StationRig<CHalvexRoboticTS> rig{Peer::Model::Robotic, L"Serial Cable", &clock};
};

} // namespace

TEST(RoboticTracking, StreamPublishesTrackedPositions)
{
  StationRig<CHalvexRoboticTS> rig;
  ASSERT_TRUE(rig.Connect());
  // The test waits for five messages: a stream every 10 ms, not every 100.
  rig.peer.SetTrackingPeriod(std::chrono::milliseconds(10));
  Peer::Target t;
  t.horizontal = std::numbers::pi / 3.0;
  t.vertical = std::numbers::pi / 2.0;
  t.distance = 40.0;
  rig.peer.SetTarget(t);
  rig.peer.ClearHeard();
  ASSERT_TRUE(rig.station->StartFastPositioning());
  EXPECT_EQ(Sent(rig.peer), (std::vector<std::string>{"T34", "ZA1", "Z36", "C"}));
  EXPECT_TRUE(rig.station->FastPositioningActive());
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return rig.station->Notified(PSM_TRACKING_GAINED) >= 5; },
                                          kPatience));
  EXPECT_TRUE(rig.station->IsTracking());
  EXPECT_FALSE(rig.station->IsManual());
  EXPECT_TRUE(rig.station->PositionValid());
  // Each tracking message is acknowledged while the station does not stop (the peer hears the
  // acknowledgement after the station has taken the message).
  EXPECT_TRUE(testsupport::WaitForQuickly([&] { return rig.peer.Count("ACK") >= 5u; }, kPatience));
  CGeoPoint p;
  ASSERT_TRUE(rig.station->GetPosition(p));
  EXPECT_NEAR(p.Northing(), 1000.0 + std::cos(t.horizontal) * 40.0, 1e-3);
  EXPECT_NEAR(p.Easting(), 2000.0 + std::sin(t.horizontal) * 40.0, 1e-3);
  EXPECT_NEAR(p.Elevation(), 100.0 + 1.5, 1e-3);

  // While locked the mode is known without asking the instrument.
  rig.peer.ClearHeard();
  EXPECT_EQ(rig.station->AutoTrackingMode(), TS_AUTOTRACK_SEARCH);
  EXPECT_TRUE(Sent(rig.peer).empty());

  ASSERT_TRUE(rig.station->StopFastPositioning());
  EXPECT_EQ(Sent(rig.peer), (std::vector<std::string>{"Z34", "T30"}));
  EXPECT_FALSE(rig.station->FastPositioningActive());
  EXPECT_FALSE(rig.station->TrackingActive());
  EXPECT_FALSE(rig.station->TargetLocked());
}

TEST(RoboticTracking, SilenceMakesTheTargetLostThenSearching)
{
  HeldTrackingRig held;
  auto& rig = held.rig;
  ASSERT_TRUE(held.Track());
  // (Before the first message the station may have found the stream silent already.)
  rig.peer.ClearHeard();
  rig.peer.HoldStream(true);
  // Within the search wait time of the last message: lost ('3'), reported once unlocked.
  ASSERT_TRUE(testsupport::WaitForQuickly(
      [&] { return Status(*rig.station) == '3' && rig.station->Notified(PSM_TRACKING_LOST) >= 1; }, kPatience));
  EXPECT_FALSE(rig.station->TargetLocked());
  EXPECT_FALSE(rig.station->PositionValid());
  EXPECT_EQ(rig.peer.Count("C50"), 0u);
  // Past the search wait time: searching ('2'), and the instrument is asked for its mode.
  held.clock.Advance(6000);
  ASSERT_TRUE(testsupport::WaitForQuickly(
      [&] { return rig.peer.Count("C50") >= 1 && Status(*rig.station) == '2'; }, kPatience));
  EXPECT_TRUE(rig.station->TrackingActive());
}

// A stop that has ended leaves the station idle: a later start whose instrument stays silent is
// reported as lost, as the first start's would have been.
TEST(RoboticTracking, AStartAfterAStopReportsASilentInstrumentAsLost)
{
  HeldTrackingRig held;
  auto& rig = held.rig;
  ASSERT_TRUE(held.Track());
  ASSERT_TRUE(rig.station->StopFastPositioning());
  rig.peer.HoldStream(true);
  const size_t lost = rig.station->Notified(PSM_TRACKING_LOST);
  ASSERT_TRUE(rig.station->StartFastPositioning());
  EXPECT_TRUE(testsupport::WaitForQuickly(
      [&] { return Status(*rig.station) == '3' && rig.station->Notified(PSM_TRACKING_LOST) > lost; },
      kPatience));
  EXPECT_TRUE(rig.station->TrackingActive());
}

// While the instrument searches ('2', no distance) the lock is ridden out, but its messages
// measured nothing: a quick observation asked before them takes the next complete message's
// position, or fails at its limit when none comes, instead of the last locked position.
TEST(RoboticTracking, QuickTopoTakesNoSearchMessageAsAMeasurement)
{
  for (bool found : {true, false}) {
    QuickObservationRig q;
    auto& rig = q.rig;
    ASSERT_TRUE(q.Track());
    std::atomic<bool> done{false};
    SensorObservation observation;
    bool ok = false;
    const size_t polls = q.Polls();
    std::jthread ui([&] {
      ok = rig.station->MakeObservation(observation);
      done.store(true);
    });
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return q.Polls() > polls + 2; }, kPatience)) << found;
    // The messages from here on come after the request.
    q.clock.Advance(1);
    Peer::Target t = rig.peer.GetTarget();
    t.status = '2';
    t.hasDistance = false;
    const size_t gained = rig.station->Notified(PSM_TRACKING_GAINED);
    q.Send(t);
    ASSERT_TRUE(testsupport::WaitForQuickly(
        [&] { return Status(*rig.station) == '2' && rig.station->Notified(PSM_TRACKING_GAINED) > gained; },
        kPatience))
        << found;
    const size_t polled = q.Polls();
    testsupport::WaitForQuickly([&] { return done.load() || q.Polls() > polled + 3; }, kPatience);
    EXPECT_FALSE(done.load()) << found;

    if (found) {
      t.status = '1';
      t.hasDistance = true;
      t.horizontal += 0.001;
      q.Send(t);
    } else {
      q.clock.MoveWithPauses(); // the observation's polls run to its limit
    }
    ui.join();
    EXPECT_EQ(ok, found);
    if (found) {
      geo_hvd hvd;
      ASSERT_TRUE(rig.station->GetTargetHVD(&hvd));
      EXPECT_NEAR(hvd.h, t.horizontal, 2e-5);
      geo_nee published;
      ASSERT_TRUE(rig.station->GetTargetNEZ(&published));
      const geo_nee got = observation.point.Grid();
      EXPECT_DOUBLE_EQ(got.north, published.north);
      EXPECT_DOUBLE_EQ(got.east, published.east);
    }
  }
}

TEST(RoboticTracking, BatteryCrossingThreeNotifiesEachTime)
{
  StationRig<CHalvexRoboticTS> rig;
  ASSERT_TRUE(rig.Connect());
  // The test waits for three messages after each change: a stream every 10 ms, not every 100.
  rig.peer.SetTrackingPeriod(std::chrono::milliseconds(10));
  Peer::Target t;
  t.battery = '2';
  rig.peer.SetTarget(t);
  ASSERT_TRUE(rig.station->StartFastPositioning());
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return rig.station->GetTSBatteryStatus() == 2; }, kPatience));
  EXPECT_EQ(rig.station->Notified(PSM_BATTERY_STATE), 0u);
  for (char battery : {'3', '2'}) {
    t.battery = battery;
    rig.peer.SetTarget(t);
    ASSERT_TRUE(testsupport::WaitForQuickly(
        [&] { return rig.station->GetTSBatteryStatus() == battery - '0'; }, kPatience));
    const size_t streamed = rig.peer.Streamed();
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return rig.peer.Streamed() >= streamed + 3; }, kPatience));
  }
  EXPECT_EQ(rig.station->Notified(PSM_BATTERY_STATE), 2u);
}

TEST(RoboticTracking, ClosingWhileTrackingStopsItAndEndsEveryThread)
{
  StationRig<CHalvexRoboticTS> rig;
  ASSERT_TRUE(rig.Connect());
  ASSERT_TRUE(rig.station->StartFastPositioning());
  ASSERT_TRUE(Locked(rig));
  rig.peer.ClearHeard();
  EXPECT_TRUE(rig.station->CloseComms());
  EXPECT_EQ(Sent(rig.peer), (std::vector<std::string>{"Z34", "T30"}));
  EXPECT_FALSE(rig.station->CommsConnected());
  EXPECT_FALSE(rig.station->FastPositioningActive());
  EXPECT_FALSE(rig.station->PositionValid());
  EXPECT_EQ(rig.station->StuckThreads(), 0);
}

// --- Hand-over ---

namespace {

struct HandOverPair {
  HandOverPair()
  {
    file.NewDocument();
    taking = std::make_unique<Exposed<CHalvexRoboticTS>>(CString(L"A"), file, nullptr);
    giving = std::make_unique<Exposed<CHalvexRoboticTS>>(CString(L"B"), file, nullptr);
  }
  CXMLMachineFile file;
  std::unique_ptr<Exposed<CHalvexRoboticTS>> taking;
  std::unique_ptr<Exposed<CHalvexRoboticTS>> giving;
};

} // namespace

TEST(RoboticHandOver, ElevationOffsetFadesOverTheTransitionDistance)
{
  HandOverPair pair;
  pair.taking->SetCurrentGrid({0.0, 0.0, 10.1});
  pair.taking->startTransition(CGeoPoint(0.0, 0.0, 10.0), 10.0);
  pair.taking->SetTransitionNorthingCorrection(0.2);
  struct Step {
    double north;      // distance from the start along north
    double subtracted; // from the elevation
    bool transitioning;
  };
  const Step steps[] = {{0.0, 0.1, true},  {2.5, 0.075, true}, {5.0, 0.05, true},
                        {10.0, 0.0, false}, {5.0, 0.0, false}};
  for (const Step& s : steps) {
    CGeoPoint p(s.north, 0.0, 20.0);
    pair.taking->applyCurrentTransitionOffset(p);
    EXPECT_NEAR(p.Elevation(), 20.0 - s.subtracted, 1e-12) << s.north;
    EXPECT_NEAR(p.Northing(), s.north - 0.2, 1e-12) << s.north;
    EXPECT_EQ(pair.taking->isTransitioning(), s.transitioning) << s.north;
  }
  EXPECT_DOUBLE_EQ(pair.taking->CurrentTransitionDistance(), 10.0);
  EXPECT_NEAR(pair.taking->LastTransition().elev, 0.1, 1e-12);
}

TEST(RoboticHandOver, SmoothTakeOverAndASecondCallThatOnlyCancels)
{
  HandOverPair pair;
  pair.taking->SetCurrentGrid({100.3, 200.4, 10.1});
  pair.giving->SetCurrentGrid({100.0, 200.0, 10.0});
  pair.giving->SetTransitionNorthingCorrection(1.0);
  pair.giving->SetElevationOffset(0.25);
  pair.taking->takeOverSensor(pair.giving.get(), true, 10.0);
  EXPECT_TRUE(pair.taking->isTransitioning());
  EXPECT_NEAR(pair.taking->GetTransitionNorthingCorrection(), 0.3, 1e-9);
  EXPECT_NEAR(pair.taking->GetTransitionEastingCorrection(), 0.4, 1e-9);
  EXPECT_NEAR(pair.taking->AdditionalElevationOffset(), 0.25, 1e-12);
  EXPECT_DOUBLE_EQ(pair.giving->GetTransitionNorthingCorrection(), 0.0);

  pair.taking->takeOverSensor(pair.giving.get(), true, 10.0);
  EXPECT_FALSE(pair.taking->isTransitioning());
  EXPECT_EQ(pair.taking->CurrentTransitionDistance(), GEO_UNSET);
  // Only cancelled: the corrections of the first hand-over stay.
  EXPECT_NEAR(pair.taking->GetTransitionNorthingCorrection(), 0.3, 1e-9);
}

TEST(RoboticHandOver, HardTakeOverCarriesTheWholeOffset)
{
  HandOverPair pair;
  pair.taking->SetCurrentGrid({50.0, 60.0, 5.2});
  pair.giving->SetCurrentGrid({49.0, 61.0, 5.0});
  pair.giving->SetElevationOffset(0.1);
  pair.taking->takeOverSensor(pair.giving.get(), false, 0.0);
  EXPECT_FALSE(pair.taking->isTransitioning());
  EXPECT_NEAR(pair.taking->LastTransition().north, 1.0, 1e-12);
  EXPECT_NEAR(pair.taking->LastTransition().east, -1.0, 1e-12);
  EXPECT_NEAR(pair.taking->AdditionalElevationOffset(), 0.1 + 0.2, 1e-12);
  CGeoPoint p(50.0, 60.0, 5.2);
  pair.taking->applyCurrentTransitionOffset(p);
  EXPECT_NEAR(p.Northing(), 49.0, 1e-12);
  EXPECT_NEAR(p.Easting(), 61.0, 1e-12);
  EXPECT_NEAR(p.Elevation(), 5.2, 1e-12);
}
