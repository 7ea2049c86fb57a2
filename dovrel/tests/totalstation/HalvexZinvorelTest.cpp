// The automatic-positioning station against its instrument peer: the command texts it builds,
// the fixed-width readers of its replies, its connection sequence, measurement on request,
// tracking lines with lock and loss, and exchanges started from two threads at once.
#include "dovrel/tests/support/totalstation/StationRig.h"
#include "dovrel/tests/support/totalstation/ZinvorelPeer.h"
#include "dovrel/totalstation/HalvexZinvorel.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <thread>

using namespace tstest;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;

// The station with the event thread that its subclasses start in their own connections.
class EventedZinvorel : public CHalvexZinvorel {
public:
  using CHalvexZinvorel::CHalvexZinvorel;

protected:
  bool OpenSensorComms(bool flag) override
  {
    if (!CHalvexZinvorel::OpenSensorComms(flag))
      return false;
    RestartEventThread();
    return true;
  }
};

ZinvorelWaits FastZinvorelWaits()
{
  ZinvorelWaits w;
  w.StationGap = 1;
  w.ReadAnglesPause = 1;
  w.ReadAnglesLimit = 2000;
  w.ModePoll = 1;
  w.StopRotationPause = 10000; // a recording clock: the pause is recorded, not slept
  w.StopTrackingPause = 1;
  w.RetrackPause = 1;
  return w;
}

struct ZinvorelRig : StationRig<EventedZinvorel> {
  ZinvorelRig() : zpeer(peer) { station->SetZinvorelWaits(FastZinvorelWaits()); }
  std::vector<std::string> Sent() const
  {
    std::vector<std::string> out;
    for (const std::string& t : peer.Texts())
      if (t != "ACK" && t != "N")
        out.push_back(t);
    return out;
  }
  ZinvorelPeer zpeer;
};

} // namespace

TEST(ZinvorelCommands, GoldenTexts)
{
  struct Case {
    std::string got, want;
  } cases[] = {
      {zinvorel::PrismConstantCommand(0.0305), "ZP1+30"},
      {zinvorel::PrismConstantCommand(-0.099), "ZP1-99"},
      {zinvorel::PrismConstantCommand(0.099), "ZP1+99"},
      {zinvorel::PrismConstantCommand(0.0), "ZP1+00"},
      {zinvorel::PrismConstantCommand(0.1), ""},
      {zinvorel::PrismConstantCommand(-0.1), ""},
      {zinvorel::PrismConstantCommand(std::nan("")), ""},
      {zinvorel::UnitsCommand(0, 0, 0), "C4D7001"},
      {zinvorel::UnitsCommand(1, 1, 1), "C4D7120"},
      {zinvorel::UnitsCommand(0, 2, 0), "C4D7201"},
      {zinvorel::SearchRangeCommand('2', 5 * kDeg, 10 * kDeg), "ZC400050010d1"},
      {zinvorel::SearchRangeCommand('1', 4.5 * kDeg, 9.49 * kDeg), "ZC400050009d0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.got, c.want);
}

TEST(ZinvorelReaders, FixedWidthRepliesOnlyAtTheirLength)
{
  TotalStationPeer::Model model = TotalStationPeer::Model::Robotic;
  testsupport::PtyLine line;
  TotalStationPeer base(line, model);
  ZinvorelPeer peer(base);
  peer.SetMeasurement(1.0, 1.4, 12.345);

  ZinvorelDistanceReply d;
  const std::string reply = peer.DistanceReply(false);
  ASSERT_EQ(reply.size(), 35u);
  ASSERT_TRUE(zinvorel::ReadDistanceReply(reply, d));
  EXPECT_EQ(d.distance, "0000123450");
  EXPECT_FALSE(zinvorel::ReadDistanceReply(reply.substr(0, 34), d));
  EXPECT_FALSE(zinvorel::ReadDistanceReply(reply + "0", d));

  ZinvorelTrackingLine t;
  const std::string track = peer.TrackingLine();
  ASSERT_EQ(track.size(), 30u);
  EXPECT_TRUE(zinvorel::ReadTrackingLine(track, t));
  EXPECT_EQ(t.trackingStatus, '1');
  EXPECT_FALSE(zinvorel::ReadTrackingLine(track.substr(0, 29), t));
  EXPECT_FALSE(zinvorel::ReadTrackingLine(track + "0", t));

  double metres = 0.0;
  EXPECT_TRUE(zinvorel::ReadPrismConstant("Q-30", metres));
  EXPECT_DOUBLE_EQ(metres, -0.030);
  EXPECT_FALSE(zinvorel::ReadPrismConstant("Q-300", metres));
  EXPECT_FALSE(zinvorel::ReadPrismConstant("Qxyz", metres));
  EXPECT_EQ(zinvorel::ReadTrackingMode("Q200"), '2');
  EXPECT_EQ(zinvorel::ReadTrackingMode("Q20"), 0);

  double n = 0, e = 0, z = 0, h = 0;
  peer.SetStation(100.0, 200.0, 10.0, 1.5, 'f');
  for (const auto& [name, text] : std::vector<std::pair<std::string, std::string>>{
           {"c12", reply + "123"}, {"c12measuring", peer.DistanceReply(true)}, {"track", track + "045"},
           {"c31", peer.AngleReply()}, {"zp2", "Q-30"}, {"c50", "Q100"}, {"c90", peer.StationReply(11)},
           {"c93", peer.StationReply(13)}, {"c94", peer.HeightReply()}})
    testsupport::LeaveFuzzSeed("zinvorelreply", name, text);
  EXPECT_TRUE(zinvorel::ReadStationReply(peer.StationReply(11), 11, n, e, z));
  EXPECT_NEAR(n, 100.0 * TS_FOOT, 1e-9);
  EXPECT_FALSE(zinvorel::ReadStationReply(peer.StationReply(11), 13, n, e, z));
  EXPECT_TRUE(zinvorel::ReadHeightReply(peer.HeightReply(), h));
  EXPECT_NEAR(h, 1.5 * TS_FOOT, 1e-9);
  std::string garbage = peer.StationReply(11);
  garbage.replace(1, 11, "abcdefghijk");
  EXPECT_FALSE(zinvorel::ReadStationReply(garbage, 11, n, e, z));
  // Numbers that read but measure nothing (not a number, infinite) are refused, never stored.
  for (const char* absurd : {"        nan", "        inf", "  -infinity"}) {
    std::string station = peer.StationReply(11);
    station.replace(1, 11, absurd);
    EXPECT_FALSE(zinvorel::ReadStationReply(station, 11, n, e, z)) << absurd;
    std::string height = peer.HeightReply();
    height.replace(1, 8, std::string(absurd).substr(3));
    EXPECT_FALSE(zinvorel::ReadHeightReply(height, h)) << absurd;
  }
  EXPECT_FALSE(zinvorel::ReadPrismConstant("Qinf", metres));
  EXPECT_FALSE(zinvorel::ReadPrismConstant("Qnan", metres));
}

TEST(ZinvorelStation, ConnectionSendsItsSettingsAndReadsTheStation)
{
  ZinvorelRig rig;
  rig.zpeer.SetPrismMillimetres(-30);
  ASSERT_TRUE(rig.Connect()) << ::testing::PrintToString(rig.Sent());
  const auto sent = rig.Sent();
  const std::vector<std::string> head(sent.begin(), sent.begin() + 4);
  EXPECT_EQ(head, (std::vector<std::string>{"T30", "C50", "ZB61", "C4D7001"}));
  for (const char* c : {"ZB52", "ZD30005", "ZC31", "ZC52", "ZD21", "ZP2", "C90"})
    EXPECT_EQ(rig.peer.Count(c), 1u) << c;
  // The instrument controls its search: the pattern alone, no range.
  EXPECT_EQ(rig.peer.Count("ZC4"), 0u);
  EXPECT_NEAR(rig.station->PrismConstant(), -0.030, 1e-12);
  geo_nee station;
  rig.station->GetStation(station);
  EXPECT_NEAR(station.north, 1000.0, 1e-9);
  EXPECT_NEAR(station.east, 2000.0, 1e-9);
  EXPECT_NEAR(station.elev, 100.0, 1e-9);
  EXPECT_EQ(rig.station->Notified(PSM_CONNECTED), 1u);
}

TEST(ZinvorelStation, RefusedSettingsSendNothing)
{
  ZinvorelRig rig;
  ASSERT_TRUE(rig.Connect());
  rig.peer.ClearHeard();
  EXPECT_EQ(rig.station->SetPrismConstant(0.1, true), SENSOR_PRISM_CONSTANT_OUT_OF_RANGE);
  EXPECT_FALSE(rig.station->SetTrackingSpeed(3));
  EXPECT_FALSE(rig.station->SetEDMLevel(static_cast<TS_EDMLevel>(5)));
  EXPECT_FALSE(rig.station->SetTilt(static_cast<TS_TiltMode>('9')));
  EXPECT_FALSE(rig.station->SetInstrumentHeight(1.5, 0.0));
  EXPECT_TRUE(rig.station->StopRotation());
  EXPECT_TRUE(rig.Sent().empty());
  const auto sleeps = rig.recording.Sleeps();
  EXPECT_NE(std::find(sleeps.begin(), sleeps.end(), 10000u), sleeps.end());

  EXPECT_EQ(rig.station->SetPrismConstant(0.0305, true), SENSOR_PRISM_CONSTANT_SET);
  EXPECT_NEAR(rig.station->PrismConstant(), 0.0305, 1e-12);
  EXPECT_EQ(rig.Sent().front(), "ZP1+30");
}

// The station goes in eleven-character fields ("ZB3") and then thirteen ("ZBC"): a coordinate
// wider than eleven would reach the instrument cut to another, shorter distance, so neither is
// sent and the station set-up fails.
TEST(ZinvorelStation, AStationWiderThanItsFieldsIsNotSent)
{
  ZinvorelRig rig;
  ASSERT_TRUE(rig.Connect());
  rig.peer.ClearHeard();
  EXPECT_FALSE(rig.station->SetStation(5431234.5678, 412345.6789, 250.0));
  EXPECT_FALSE(rig.station->SetStation(10.0, 20.0, 1e6));
  ASSERT_TRUE(rig.station->SetStation(999999.9999, 20.0, 30.0));
  EXPECT_EQ(rig.Sent(), (std::vector<std::string>{"ZB3+9999999999+0000200000+0000300000m",
                                                  "ZBC+009999999999+000000200000+000000300000m"}));
}

// The search wait goes in a four-digit field ("ZD3"): a wait beyond it goes at the field's
// limit, as the robotic station sends it, never as a fifth digit or a sign the instrument would
// read as another wait; the station keeps the wait it was given.
TEST(ZinvorelStation, TheSearchWaitStaysInItsField)
{
  ZinvorelRig rig;
  ASSERT_TRUE(rig.Connect());
  const struct {
    int seconds;
    const char* sent;
  } cases[] = {{2, "ZD30002"}, {9999, "ZD39999"}, {10000, "ZD39999"}, {123456, "ZD39999"}, {-5, "ZD30000"}};
  for (const auto& c : cases) {
    rig.peer.ClearHeard();
    EXPECT_TRUE(rig.station->SetSearchWaitTime(c.seconds)) << c.seconds;
    EXPECT_EQ(rig.Sent(), std::vector<std::string>{c.sent}) << c.seconds;
    EXPECT_EQ(rig.station->GetSearchWaitTime(), c.seconds);
  }
}

TEST(ZinvorelStation, AutoTrackingAcceptsAboutToTrackForTrack)
{
  ZinvorelRig rig;
  ASSERT_TRUE(rig.Connect());
  rig.zpeer.SetReportedMode('2');
  EXPECT_TRUE(rig.station->SetAutoTrackingMode(TS_AUTOTRACK_SEARCH, 3000));
  rig.zpeer.SetReportedMode('3');
  EXPECT_FALSE(rig.station->SetAutoTrackingMode(TS_AUTOTRACK_SEARCH, 50));
}

TEST(ZinvorelStation, MeasurementEndsOnlyOnANewDistance)
{
  ZinvorelRig rig;
  ASSERT_TRUE(rig.Connect());
  rig.station->SetAutoLockOnMeasure(false);
  rig.zpeer.SetMeasurement(0.5, 1.5, 11.0);
  const std::string stale = rig.zpeer.DistanceReply(false);
  const std::string measuring = rig.zpeer.DistanceReply(true);
  rig.zpeer.QueueDistanceReplies({stale, "Q-short", measuring});
  rig.zpeer.SetMeasurement(0.5, 1.5, 25.5);
  rig.peer.ClearHeard();
  TS_Measurement m;
  ASSERT_TRUE(rig.station->TrackAndReadHVD(m, TS_EDM_LEVEL_1));
  EXPECT_EQ(rig.peer.Count("C12"), 4u);
  EXPECT_NEAR(m.slopeDistance, 25.5, 1e-9);
  EXPECT_TRUE(m.HasDistance());
  EXPECT_TRUE(m.HasAngles());
  EXPECT_NEAR(m.horizontalAngle, 0.5, 1e-4);
  const auto sent = rig.Sent();
  EXPECT_EQ(sent.front(), "C50");
  EXPECT_EQ(sent[1], "ZB21");
  EXPECT_EQ(sent.back(), "ZB20");
}

TEST(ZinvorelStation, MeasurementWithoutNewDistanceFailsInItsBudget)
{
  ZinvorelRig rig;
  ASSERT_TRUE(rig.Connect());
  ZinvorelWaits w = FastZinvorelWaits();
  w.OtherBudget = 100;
  rig.station->SetZinvorelWaits(w);
  rig.peer.ClearHeard();
  TS_Measurement m;
  // Auto-lock on measure: tracking goes on first and off afterwards.
  EXPECT_FALSE(rig.station->TrackAndReadHVD(m, TS_EDM_LEVEL_2));
  const auto sent = rig.Sent();
  EXPECT_EQ(rig.peer.Count("T34"), 1u);
  EXPECT_EQ(sent[sent.size() - 3], "ZB20");
  EXPECT_EQ(sent[sent.size() - 2], "T30");
}

TEST(ZinvorelStation, ReadAnglesRetriesShortReplies)
{
  ZinvorelRig rig;
  ASSERT_TRUE(rig.Connect());
  rig.zpeer.SetMeasurement(1.25, 1.5, 10.0);
  rig.zpeer.SetShortAngleReplies(2);
  rig.peer.ClearHeard();
  TS_Measurement m;
  ASSERT_TRUE(rig.station->ReadAngles(m));
  EXPECT_EQ(rig.peer.Count("C31"), 3u);
  EXPECT_NEAR(m.horizontalAngle, 1.25, 1e-4);
  EXPECT_NEAR(m.verticalAngle, 1.5, 1e-4);
  EXPECT_EQ(m.flags, TS_ANGLES_VALID);
}

TEST(ZinvorelStation, TrackingLinesLockAndSilenceLoses)
{
  ZinvorelRig rig;
  // Silence while tracking is the event thread's time-out: 30 ms here, not the 300 of a line.
  ZinvorelWaits waits = FastZinvorelWaits();
  waits.TrackTimeout = 30;
  rig.station->SetZinvorelWaits(waits);
  ASSERT_TRUE(rig.Connect());
  rig.zpeer.SetMeasurement(kPi / 3.0, kPi / 2.0 - 0.1, 40.0);
  ASSERT_TRUE(rig.station->StartFastPositioning());
  EXPECT_EQ(rig.peer.Count("T34"), 1u);
  // Lines of the wrong length are not measurements.
  rig.peer.SendMessage(rig.zpeer.TrackingLine().substr(0, 29));
  rig.peer.SendMessage(rig.zpeer.TrackingLine() + "0");
  rig.zpeer.SendTrackingLine('1');
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return rig.station->Notified(PSM_TRACKING_GAINED) >= 1; },
                                          kPatience));
  TS_Measurement m;
  rig.station->GetTrackHVD(m);
  EXPECT_NEAR(m.slopeDistance, 40.0, 1e-9);
  EXPECT_NEAR(m.horizontalAngle, kPi / 3.0, 1e-4);
  EXPECT_NEAR(m.verticalAngle, kPi / 2.0 - 0.1, 1e-4);
  EXPECT_NEAR(m.modelValue1, 12.0 / 3600.0 * kDeg, 1e-12);
  // The instrument searches: silence goes to the event time-out, which reports the loss (a loss
  // from a silence already before this point does not count).
  const size_t lostBefore = rig.station->Notified(PSM_TRACKING_LOST);
  rig.zpeer.SetReportedMode('3');
  const auto lost = std::chrono::steady_clock::now();
  ASSERT_TRUE(testsupport::WaitForQuickly(
      [&] { return rig.station->Notified(PSM_TRACKING_LOST) > lostBefore; }, kPatience));
  EXPECT_LT(std::chrono::steady_clock::now() - lost, std::chrono::seconds(2));
  EXPECT_FALSE(rig.station->PositionValid());
  // A searching line sends the track command again.
  rig.zpeer.SendTrackingLine('3', '0', false);
  EXPECT_TRUE(rig.peer.AwaitCount("T34", 2));
  rig.zpeer.SetReportedMode(0);
  EXPECT_TRUE(rig.station->StopFastPositioning());
  EXPECT_EQ(rig.peer.Texts("T3").back(), "T30");
}

TEST(ZinvorelStation, SearchWindowTurnsBackAfterTheWait)
{
  ZinvorelRig rig;
  // The head turns back on the event thread's time-out once the search wait is over: a few
  // milliseconds of silence here, before and while tracking, not the 300 of the other tests.
  StationWaits waits = FastWaits();
  waits.EventTimeout = 5;
  rig.station->SetWaits(waits);
  ZinvorelWaits zwaits = FastZinvorelWaits();
  zwaits.TrackTimeout = 5;
  rig.station->SetZinvorelWaits(zwaits);
  ASSERT_TRUE(rig.Connect());
  rig.station->SetSearchControlledByTS(false);
  ASSERT_TRUE(rig.station->SetSearchWindow(0.2, 0.6, 1.7, 1.5, true));
  EXPECT_EQ(rig.peer.Texts("ZC4").back(), "ZC400060011d1");
  rig.station->SetSearchWaitTime(0);
  ASSERT_TRUE(rig.station->StartFastPositioning());
  rig.zpeer.SetReportedMode('3');
  EXPECT_TRUE(rig.peer.AwaitCount("T1d", 1));
  EXPECT_TRUE(rig.station->SearchWaitElapsed());
  rig.zpeer.SetReportedMode(0);
  rig.station->StopFastPositioning();
}

TEST(ZinvorelStation, ExchangesFromTwoThreadsStayPaired)
{
  ZinvorelRig rig;
  rig.zpeer.SetPrismMillimetres(17);
  ASSERT_TRUE(rig.Connect());
  rig.zpeer.SetMeasurement(0.75, 1.5, 10.0);
  std::atomic<int> failures{0};
  auto prism = [&] {
    for (int i = 0; i < 20; ++i) {
      double c = 0;
      if (!rig.station->GetPrismConstant(&c) || std::fabs(c - 0.017) > 1e-12)
        failures.fetch_add(1);
    }
  };
  auto angles = [&] {
    for (int i = 0; i < 20; ++i) {
      TS_Measurement m;
      if (!rig.station->ReadAngles(m) || std::fabs(m.horizontalAngle - 0.75) > 1e-4)
        failures.fetch_add(1);
    }
  };
  std::thread a(prism), b(angles);
  a.join();
  b.join();
  EXPECT_EQ(failures.load(), 0);
}

namespace {

// An instrument of the extended station commands, which takes its heights with "ZBD".
class ExtendedZinvorel : public CHalvexZinvorel {
public:
  using CHalvexZinvorel::CHalvexZinvorel;
  bool HasExtendedStationCoordCommand() override { return true; }
};

} // namespace

// The instrument and target heights reach the instrument with "ZBD": when it refuses that until
// the command's time-out, the heights were not set and the call says so; taken, they were.
TEST(ZinvorelStation, RefusedHeightsAreNotSet)
{
  JumpClock clock;
  StationRig<ExtendedZinvorel> rig(TotalStationPeer::Model::Robotic, L"Serial Cable", &clock);
  rig.station->SetZinvorelWaits(FastZinvorelWaits());
  ZinvorelPeer zpeer(rig.peer);
  ASSERT_TRUE(rig.Connect());
  struct Case {
    bool refused;
    bool result;
  } cases[] = {{false, true}, {true, false}}; // the refusal last: its script outlasts the command
  for (const Case& c : cases) {
    rig.peer.ClearHeard();
    if (c.refused)
      rig.peer.Script("ZBD", TotalStationPeer::Action::Nak, 1000);
    EXPECT_EQ(rig.station->SetInstrumentHeight(1.5, 0.25), c.result) << c.refused;
    EXPECT_GE(rig.peer.Count("ZBD"), 1u);
  }
}
