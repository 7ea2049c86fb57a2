// The sister brand's robotic station against the sister-brand instrument peer: its connection,
// a tracking run from the search through continuous measurement, lock, loss and stop; silence
// and battery on the event thread; busy replies; quick lock; the search window; observations
// that take the last tracked position. The event thread's wait only times out when a test steps
// it, so no test waits out the 2500 ms.
#include "dovrel/tests/support/totalstation/MireloRig.h"
#include "dovrel/totalstation/MireloRoboticTS.h"
#include "dovrel/totalstation/SensorObservation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numbers>
#include <thread>

using namespace tstest;

namespace {

constexpr double kMireloTrackDeg = std::numbers::pi / 180.0;

// The clock outlives the station: the station's threads use it until the rig has closed it.
struct MireloTrackingClock {
  TrackingStepClock clock;
};

struct MireloTrackingRig : MireloTrackingClock, MireloRig<CMireloRoboticTS> {
  MireloTrackingRig() : MireloRig<CMireloRoboticTS>(L"Serial Cable", &clock) {}

  bool Until(const std::function<bool()>& condition)
  {
    return testsupport::WaitForQuickly(condition, kPatience, std::chrono::milliseconds(1));
  }
  // Connects and starts tracking through a search the instrument answers "OK".
  bool StartTracking()
  {
    if (!Connect() || !station->StartFastPositioning())
      return false;
    return Until([&] { return station->Running() && station->FastPositioningActive(); });
  }
  // One complete measurement line, and the station locked on it.
  bool Lock()
  {
    const size_t gained = station->Notified(PSM_TRACKING_GAINED);
    MireloPeer::Target t = peer.GetTarget();
    t.statusNumber = 1;
    t.hasDistance = true;
    peer.SetTarget(t);
    peer.EmitTrackingLine();
    return Until([&] { return station->Locked() && station->Notified(PSM_TRACKING_GAINED) > gained; });
  }
};

} // namespace

TEST(MireloRoboticConnection, ConnectsReadsTheSearchWindowAndSetsTheLight)
{
  MireloTrackingRig rig;
  MireloPeer::Setup setup;
  setup.pattern = 1; // spiral, auto-lock on measure
  setup.autoPointing = 0;
  setup.windowWidth = "60.0000";
  setup.windowHeight = "40.0000";
  rig.peer.SetSetup(setup);
  ASSERT_TRUE(rig.Connect());
  const auto texts = rig.peer.Texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0], "*ST0"); // the robotic ping
  EXPECT_EQ(rig.peer.Count("*PA"), 1u);
  EXPECT_EQ(rig.peer.Count("*GLON"), 1u);
  EXPECT_TRUE(rig.station->GetSearchModeAutoPointing());
  EXPECT_NEAR(rig.station->SearchLimitLeft(), 30 * kMireloTrackDeg, 1e-12);
  EXPECT_NEAR(rig.station->SearchLimitUp(), 20 * kMireloTrackDeg, 1e-12);
  // With a remote unit in use a spiral pattern is switched to the other one.
  if (rig.station->IsUseRC()) {
    EXPECT_EQ(rig.peer.Count("*/PA 2,0,60.0000,39.0000"), 1u);
    EXPECT_FALSE(rig.station->IsSearchSpiral());
  }
  for (const auto& f : rig.peer.Heard())
    if (f.hadChecksum) {
      EXPECT_TRUE(f.checksumOk) << f.text;
    }
  EXPECT_TRUE(rig.station->IsManual());
  EXPECT_EQ(rig.station->Notified(PSM_CONNECTED), 1u);
}

TEST(MireloRoboticTracking, SearchContinuousLockedLostAndStopped)
{
  MireloTrackingRig rig;
  ASSERT_TRUE(rig.Connect());
  rig.peer.ClearHeard();
  ASSERT_TRUE(rig.station->StartFastPositioning());
  // Searching until the instrument reports the prism found, then continuous measurement.
  ASSERT_TRUE(rig.Until([&] { return rig.station->Running(); }));
  EXPECT_FALSE(rig.station->SearchActive());
  EXPECT_TRUE(rig.station->IsSearching()); // running, not locked
  EXPECT_FALSE(rig.station->IsTracking());
  EXPECT_EQ(rig.peer.Texts(), (std::vector<std::string>{"*TBON", "Xb", "*ST3"}));
  EXPECT_EQ(rig.station->GetEDMLevel(), TS_EDM_LEVEL_4);

  ASSERT_TRUE(rig.Lock());
  EXPECT_TRUE(rig.station->IsTracking());
  EXPECT_TRUE(rig.station->PositionValid());
  EXPECT_FALSE(rig.station->IsManual());

  // Status 3 without a distance: lost.
  MireloPeer::Target t = rig.peer.GetTarget();
  t.statusNumber = 3;
  t.hasDistance = false;
  rig.peer.SetTarget(t);
  rig.peer.EmitTrackingLine();
  ASSERT_TRUE(rig.Until([&] { return rig.station->Notified(PSM_TRACKING_LOST) == 1; }));
  EXPECT_TRUE(rig.station->LostLock());
  EXPECT_FALSE(rig.station->Locked());
  EXPECT_FALSE(rig.station->PositionValid());

  // A complete measurement again: locked, the loss forgotten.
  ASSERT_TRUE(rig.Lock());
  EXPECT_FALSE(rig.station->LostLock());

  rig.peer.ClearHeard();
  ASSERT_TRUE(rig.station->StopFastPositioning());
  EXPECT_EQ(rig.peer.Texts(), (std::vector<std::string>{"*ST0", "Xa", "*TBSP"}));
  EXPECT_FALSE(rig.station->Running());
  EXPECT_FALSE(rig.station->FastPositioningActive());
  EXPECT_FALSE(rig.station->IgnoringMeasurements());
  EXPECT_EQ(rig.station->GetEDMLevel(), TS_EDM_LEVEL_3);
  // Lines that come after the stop are not tracking lines any more.
  const size_t gained = rig.station->Notified(PSM_TRACKING_GAINED);
  rig.peer.EmitTrackingLine();
  ASSERT_TRUE(rig.station->PingConnection()); // a command round trip after the line
  EXPECT_EQ(rig.station->Notified(PSM_TRACKING_GAINED), gained);
}

TEST(MireloRoboticTracking, StatusZeroAfterALossStopsTracking)
{
  MireloTrackingRig rig;
  ASSERT_TRUE(rig.StartTracking());
  ASSERT_TRUE(rig.Lock());
  MireloPeer::Target t = rig.peer.GetTarget();
  t.hasDistance = false;
  t.statusNumber = 4; // '3': lost
  rig.peer.SetTarget(t);
  rig.peer.EmitTrackingLine();
  ASSERT_TRUE(rig.Until([&] { return rig.station->LostLock(); }));
  t.statusNumber = 2; // '0': the instrument gave up
  rig.peer.SetTarget(t);
  rig.peer.ClearHeard();
  rig.peer.EmitTrackingLine();
  ASSERT_TRUE(rig.Until([&] { return !rig.station->Running() && !rig.station->FastPositioningActive(); }));
  EXPECT_TRUE(rig.peer.AwaitCount("*TBSP", 1));
  EXPECT_FALSE(rig.station->LostLock());
}

TEST(MireloRoboticTracking, SilenceOfOneEventTimeOutLosesTheTarget)
{
  MireloTrackingRig rig;
  ASSERT_TRUE(rig.StartTracking());
  ASSERT_TRUE(rig.Lock());
  // The event thread waits for its next event with the robotic time-out.
  ASSERT_TRUE(rig.Until([&] { return rig.clock.LastWait() == 2500; }));
  EXPECT_EQ(rig.station->Notified(PSM_TRACKING_LOST), 0u);
  ASSERT_TRUE(rig.clock.Cycle());
  ASSERT_TRUE(rig.Until([&] { return rig.station->Notified(PSM_TRACKING_LOST) == 1; }));
  EXPECT_FALSE(rig.station->Locked());
  EXPECT_FALSE(rig.station->PositionValid());
  TS_Measurement m;
  rig.station->GetTrackHVD(m);
  EXPECT_EQ(m.status, '3');
  // A line brings the lock back.
  ASSERT_TRUE(rig.Lock());
}

TEST(MireloRoboticTracking, BatteryCrossingTenEitherWayPostsTheWarning)
{
  MireloTrackingRig rig;
  ASSERT_TRUE(rig.StartTracking());
  struct Step {
    int battery;
    size_t warnings;
  };
  const Step steps[] = {{80, 0}, {9, 1}, {5, 1}, {10, 2}, {50, 2}};
  for (const Step& s : steps) {
    MireloPeer::Target t = rig.peer.GetTarget();
    t.battery = s.battery;
    rig.peer.SetTarget(t);
    rig.peer.EmitTrackingLine();
    ASSERT_TRUE(rig.Until([&] { return rig.station->GetTSBatteryStatus() == s.battery; })) << s.battery;
    EXPECT_EQ(rig.station->Notified(PSM_BATTERY_STATE), s.warnings) << s.battery;
  }
}

TEST(MireloRoboticTracking, QuickTopoWaitsForANewerLine)
{
  MireloTrackingRig rig;
  ASSERT_TRUE(rig.StartTracking());
  ASSERT_TRUE(rig.Lock());
  ASSERT_TRUE(rig.station->IsQuickTopo());
  std::atomic<bool> done{false};
  SensorObservation observation;
  bool ok = false;
  const size_t pauses = rig.clock.Sleeps().size();
  std::thread ui([&] {
    ok = rig.station->MakeObservation(observation);
    done.store(true);
  });
  // The observation polls until a measurement newer than its request arrives.
  ASSERT_TRUE(rig.Until([&] { return rig.clock.Sleeps().size() > pauses + 2; }));
  EXPECT_FALSE(done.load());
  MireloPeer::Target t = rig.peer.GetTarget();
  t.horizontal += 0.0001;
  rig.peer.SetTarget(t);
  rig.peer.EmitTrackingLine();
  ui.join();
  ASSERT_TRUE(ok);
  // The position published for the newer line.
  geo_nee published;
  ASSERT_TRUE(rig.station->GetTargetNEZ(&published));
  const geo_nee got = observation.point.Grid();
  EXPECT_DOUBLE_EQ(got.north, published.north);
  EXPECT_DOUBLE_EQ(got.east, published.east);
  EXPECT_EQ(observation.kind, 1);
  EXPECT_EQ(observation.horizontalPrecision, GEO_UNSET);
  // No new measurement was asked for: tracking went on.
  EXPECT_EQ(rig.peer.Count("*ST2"), 0u);
  EXPECT_TRUE(rig.station->Running());
}

// A line without a distance whose status keeps the lock measured nothing: a quick observation
// asked before it waits on, and takes the position of the next complete line, not the last one's.
TEST(MireloRoboticTracking, QuickTopoTakesNoLineWithoutADistance)
{
  for (int status : {0, 1, 2}) {
    MireloTrackingRig rig;
    ASSERT_TRUE(rig.StartTracking());
    ASSERT_TRUE(rig.Lock());
    std::atomic<bool> done{false};
    SensorObservation observation;
    bool ok = false;
    const size_t pauses = rig.clock.Sleeps().size();
    std::jthread ui([&] {
      ok = rig.station->MakeObservation(observation);
      done.store(true);
    });
    ASSERT_TRUE(rig.Until([&] { return rig.clock.Sleeps().size() > pauses + 2; })) << status;
    MireloPeer::Target t = rig.peer.GetTarget();
    t.hasDistance = false;
    t.statusNumber = status;
    rig.peer.SetTarget(t);
    const size_t gained = rig.station->Notified(PSM_TRACKING_GAINED);
    rig.peer.EmitTrackingLine();
    // The line is published with the lock kept; the observation polls on past it.
    ASSERT_TRUE(rig.Until([&] { return rig.station->Notified(PSM_TRACKING_GAINED) > gained; })) << status;
    const size_t polled = rig.clock.Sleeps().size();
    rig.Until([&] { return done.load() || rig.clock.Sleeps().size() > polled + 3; });
    EXPECT_FALSE(done.load()) << status;

    t.hasDistance = true;
    t.statusNumber = 1;
    t.horizontal += 0.001;
    rig.peer.SetTarget(t);
    rig.peer.EmitTrackingLine();
    ui.join();
    ASSERT_TRUE(ok) << status;
    geo_hvd hvd;
    ASSERT_TRUE(rig.station->GetTargetHVD(&hvd));
    EXPECT_NEAR(hvd.h, t.horizontal, 2e-5) << status;
    geo_nee published;
    ASSERT_TRUE(rig.station->GetTargetNEZ(&published));
    const geo_nee got = observation.point.Grid();
    EXPECT_DOUBLE_EQ(got.north, published.north) << status;
    EXPECT_DOUBLE_EQ(got.east, published.east) << status;
  }
}

TEST(MireloRoboticTracking, ExchangesOfTheUserWhileLinesStreamKeepTheirReplies)
{
  MireloTrackingRig rig;
  ASSERT_TRUE(rig.StartTracking());
  std::atomic<bool> stop{false};
  // Each line once the station has published the one before it.
  std::thread streamer([&] {
    while (!stop.load()) {
      const size_t gained = rig.station->Notified(PSM_TRACKING_GAINED);
      rig.peer.EmitTrackingLine();
      rig.Until([&] { return stop.load() || rig.station->Notified(PSM_TRACKING_GAINED) > gained; });
    }
  });
  int wrong = 0;
  for (int i = 0; i < 30; ++i) {
    std::string reply;
    if (!rig.station->Request("*PG", true, &reply) || reply.rfind("*PG ", 0) != 0)
      ++wrong;
  }
  // The exchanges may all be done before the station has read its first line: the lines lock
  // it while they stream.
  const bool locked = rig.Until([&] { return rig.station->Locked(); });
  stop.store(true);
  streamer.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_TRUE(locked);
}

TEST(MireloRoboticMeasuring, BusyRepliesAreAskedAgainTwice)
{
  struct Case {
    int busy;
    bool measured;
  };
  for (const Case c : {Case{2, true}, Case{3, false}}) {
    MireloTrackingRig rig;
    ASSERT_TRUE(rig.Connect());
    rig.peer.Script("*ST2", MireloPeer::Action::Busy, c.busy);
    TS_Measurement m;
    EXPECT_EQ(rig.station->TrackAndReadHVD(m, TS_EDM_LEVEL_3), c.measured) << c.busy;
    EXPECT_EQ(rig.peer.Count("*ST2"), 3u) << c.busy;
    if (c.measured) {
      EXPECT_NEAR(m.slopeDistance, 25.0, 1e-9);
    }
  }
}

TEST(MireloRoboticCommands, QuickLockAndItsCancel)
{
  MireloTrackingRig rig;
  ASSERT_TRUE(rig.Connect());
  EXPECT_TRUE(rig.station->CancelQuicklock()); // none under way: nothing sent
  EXPECT_EQ(rig.peer.Count("*R"), 0u);
  EXPECT_TRUE(rig.station->Quicklock(0));
  EXPECT_EQ(rig.station->GetQuicklockStatus(), TS_QUICKLOCK_DONE);
  rig.peer.SetSearch(MireloPeer::Search::Failed);
  EXPECT_FALSE(rig.station->Quicklock(0));
  EXPECT_EQ(rig.station->GetQuicklockStatus(), TS_QUICKLOCK_NONE);
  // A general search under way is cancelled with "*R" when a remote unit is in use.
  rig.peer.SetSearch(MireloPeer::Search::None);
  ASSERT_TRUE(rig.station->GeneralSearch());
  EXPECT_TRUE(rig.station->SearchActive());
  EXPECT_EQ(rig.station->CancelQuicklock(), rig.station->IsUseRC());
  if (rig.station->IsUseRC()) {
    EXPECT_EQ(rig.station->GetQuicklockStatus(), TS_QUICKLOCK_STOPPED);
  }
  EXPECT_TRUE(rig.station->StopSearch());
  EXPECT_FALSE(rig.station->StopSearch()); // nothing to stop: nothing sent
  EXPECT_EQ(rig.peer.Count("*Q"), 1u);
}

// The instrument's result to a general search counts whether it comes right behind the
// acknowledgement or long after the search has started, and what an earlier answer left in the
// reply buffer decides nothing.
TEST(MireloRoboticCommands, GeneralSearchTakesTheInstrumentsResultWheneverItComes)
{
  using S = MireloPeer::Search;
  struct Case {
    S atOnce;
    const char* later; // the result sent after the search has started, if any
    const char* stale; // an answer already in the reply buffer
    TS_QuickLockReturn status;
  };
  const Case cases[] = {{S::Found, nullptr, "E 9", TS_QUICKLOCK_DONE},
                        {S::Failed, nullptr, "OK", TS_QUICKLOCK_NONE},
                        {S::None, "OK", "E 9", TS_QUICKLOCK_DONE},
                        {S::None, "E 1", "OK", TS_QUICKLOCK_NONE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stale) + (c.later ? std::string(" then ") + c.later : std::string()));
    MireloTrackingRig rig;
    ASSERT_TRUE(rig.Connect());
    // A line no command waits for goes into the reply buffer and is answered "N".
    const size_t heard = rig.peer.Count("N");
    rig.peer.SendLine(c.stale);
    ASSERT_TRUE(rig.peer.AwaitCount("N", heard + 1));
    rig.peer.SetSearch(c.atOnce);
    ASSERT_TRUE(rig.station->GeneralSearch());
    if (c.later) {
      EXPECT_EQ(rig.station->GetQuicklockStatus(), TS_QUICKLOCK_RUNNING);
      EXPECT_TRUE(rig.station->SearchActive());
      rig.peer.SendLine(c.later);
    }
    EXPECT_TRUE(rig.Until([&] { return rig.station->GetQuicklockStatus() == c.status; }))
        << rig.station->GetQuicklockStatus();
    EXPECT_TRUE(rig.Until([&] { return !rig.station->SearchActive(); }));
  }
}

TEST(MireloRoboticCommands, SettingsTurnsAndRejectedValues)
{
  MireloTrackingRig rig;
  ASSERT_TRUE(rig.Connect());
  EXPECT_FALSE(rig.station->SetTrackingSpeed(5)); // connected: stored, not sent
  EXPECT_EQ(rig.station->TrackingSpeed(), 1);
  EXPECT_FALSE(rig.station->SetTrackingSpeed(-1));
  EXPECT_EQ(rig.station->TrackingSpeed(), 1);
  rig.peer.ClearHeard();
  EXPECT_TRUE(rig.station->StartRotating(true, false, 3));
  EXPECT_TRUE(rig.station->StartRotating(false, true, 3));
  EXPECT_TRUE(rig.station->StopRotating(true));
  EXPECT_TRUE(rig.station->RotateHead(90 * kMireloTrackDeg, 45 * kMireloTrackDeg, true, false));
  EXPECT_TRUE(rig.station->SetTrackingIndicator(false));
  const auto texts = rig.peer.Texts();
  for (const char* c : {"*JH-16V+00", "*JH+00V-16", "*JH+00V+00", "*DHA0900000VA0450000", "*GLOFF"})
    EXPECT_EQ(std::count(texts.begin(), texts.end(), std::string(c)), 1) << c;
  EXPECT_FALSE(rig.station->TrackingIndicator());
  for (const auto& f : rig.peer.Heard())
    if (MireloPeer::CarriesChecksum(f.text)) {
      EXPECT_TRUE(f.checksumOk) << f.text;
    }
}

TEST(MireloRoboticCommands, APrismConstantOutOfRangeIsRejectedBeforeTrackingStops)
{
  MireloTrackingRig rig;
  ASSERT_TRUE(rig.StartTracking());
  rig.peer.ClearHeard();
  EXPECT_EQ(rig.station->SetPrismConstant(0.1, true), SENSOR_PRISM_CONSTANT_OUT_OF_RANGE);
  EXPECT_TRUE(rig.peer.Texts().empty());
  EXPECT_TRUE(rig.station->Running());
  // One within range stops tracking, sends and starts it again.
  EXPECT_EQ(rig.station->SetPrismConstant(0.03, true), SENSOR_PRISM_CONSTANT_SET);
  const auto texts = rig.peer.Texts();
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[0], "*ST0");
  EXPECT_EQ(std::count(texts.begin(), texts.end(), std::string("/B ,,,+30,,,,,,,,")), 1);
  EXPECT_TRUE(rig.peer.AwaitCount("*ST3", 1));
}

TEST(MireloRoboticCommands, SearchWindowInGonIsSentInWholeSteps)
{
  MireloTrackingRig rig;
  ASSERT_TRUE(rig.Connect());
  ASSERT_TRUE(rig.station->SetUnits(0, 1, 0)); // the instrument in gon
  rig.peer.ClearHeard();
  EXPECT_TRUE(rig.station->SetSearchWindow(15 * kMireloTrackDeg, 15 * kMireloTrackDeg, 10 * kMireloTrackDeg,
                                           10 * kMireloTrackDeg, true));
  ASSERT_EQ(rig.peer.Texts().size(), 1u);
  // Spiral, auto-pointing off as the instrument reported it, 20 x 1.5 degrees in gon and
  // 13 x 1.5 degrees.
  EXPECT_EQ(rig.peer.Texts()[0], "*/PA 1,1,33.3333,19.5000");
}

TEST(MireloRoboticTracking, AFailedSearchLeavesTheStationIdle)
{
  MireloTrackingRig rig;
  ASSERT_TRUE(rig.Connect());
  rig.peer.SetSearch(MireloPeer::Search::Failed);
  ASSERT_TRUE(rig.station->StartFastPositioning());
  ASSERT_TRUE(rig.Until([&] { return !rig.station->SearchActive(); }));
  EXPECT_FALSE(rig.station->Running());
  EXPECT_EQ(rig.peer.Count("*ST3"), 0u);
}

TEST(MireloRoboticCommands, AutoPointingWhileTrackingStopsTheOutputAndStartsAgain)
{
  MireloTrackingRig rig;
  ASSERT_TRUE(rig.StartTracking());
  rig.peer.ClearHeard();
  ASSERT_TRUE(rig.station->SetSearchModeAutoPointing(true));
  EXPECT_TRUE(rig.station->GetSearchModeAutoPointing());
  const auto texts = rig.peer.Texts();
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[0], "*ST0");
  EXPECT_EQ(texts[1].substr(0, 8), "*/PA 2,0"); // auto-pointing on
  // The continuous measurement that ran starts again at once, without a search.
  EXPECT_TRUE(rig.peer.AwaitCount("*ST3", 1));
  EXPECT_EQ(rig.peer.Count("*TBON"), 0u);
  EXPECT_TRUE(rig.station->Running());
  EXPECT_FALSE(rig.station->Stopping());
}

TEST(MireloRoboticTracking, ObservationWithoutQuickTopoStopsMeasuresAndRestarts)
{
  MireloTrackingRig rig;
  ASSERT_TRUE(rig.StartTracking());
  ASSERT_TRUE(rig.Lock());
  rig.station->SetQuickTopo(false);
  rig.peer.ClearHeard();
  SensorObservation observation;
  ASSERT_TRUE(rig.station->MakeObservation(observation));
  const auto texts = rig.peer.Texts();
  ASSERT_GE(texts.size(), 4u);
  // The output stopped first; while the observation runs the instrument keeps its tracking, so
  // the measurement is a continuous one, and the output starts again after it without a search.
  EXPECT_EQ(texts[0], "*ST0");
  EXPECT_EQ(std::count(texts.begin(), texts.end(), std::string("*ST3")), 2);
  EXPECT_EQ(rig.peer.Count("*TBON"), 0u);
  EXPECT_TRUE(rig.station->Running());
  EXPECT_FALSE(rig.station->Stopping());
  EXPECT_EQ(observation.kind, 1);
  EXPECT_EQ(observation.verticalPrecision, GEO_UNSET);
}
