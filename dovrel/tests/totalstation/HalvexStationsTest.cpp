// The maker's conventional and robotic stations against the instrument peer: what they send to
// connect, to set the prism, the station, the circle and the search, how they measure (with and
// without distance, in each reply layout) and reduce to grid, how they turn, the bound of the
// wait for a lock, and that the tests' waits keep a measurement's pauses to milliseconds.
#include "dovrel/tests/support/totalstation/StationRig.h"
#include "dovrel/totalstation/HalvexRoboticTS.h"
#include "dovrel/totalstation/HalvexTS.h"
#include "dovrel/totalstation/SensorObservation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

using namespace tstest;
using Peer = TotalStationPeer;

namespace {

constexpr double kRad180 = std::numbers::pi;
// The station and the peer take angles in radians, so tests write degrees times this factor: 30 *
// kOneDegree is about 0.5236.
constexpr double kOneDegree = kRad180 / 180.0;

// What the station sent, without its own answers "ACK" and "N".
std::vector<std::string> Commands(const Peer& peer)
{
  // The order of sending is kept, so a test that compares the whole list checks the sequence too
  // and fails on any extra command.
  std::vector<std::string> out;
  for (const std::string& t : peer.Texts())
    if (t != "ACK" && t != "N")
      out.push_back(t);
  return out;
}

// Computes the expected grid point independently of the station. The vertical angle counts from
// the zenith, so sin(v) * d is the horizontal distance and cos(v) * d the rise above the
// instrument: v = 90 degrees gives no rise, and a larger angle gives a point below it.
geo_nee Reduced(const geo_nee& station, double hi, double h, double v, double d)
{
  const double hd = std::sin(v) * d;
  return {station.north + std::cos(h) * hd, station.east + std::sin(h) * hd, station.elev + hi + std::cos(v) * d};
}

// Sets the two angles (radians) and the slope distance. Face, status, target and hasDistance keep
// the peer's defaults until a test changes them.
Peer::Target Target(double h, double v, double d)
{
  Peer::Target t;
  t.horizontal = h;
  t.vertical = v;
  t.distance = d;
  return t;
}

} // namespace

// --- The conventional station ---

TEST(HalvexStation, ConnectsPingsReadsItsStationAndSetsThePrism)
{
  StationRig<CHalvexTS> rig(Peer::Model::Conventional);
  ASSERT_TRUE(rig.Connect());
  // The list is compared whole: connecting sends these three commands in this order and nothing
  // else. The robotic station sends a different sequence.
  EXPECT_EQ(Commands(rig.peer), (std::vector<std::string>{"Z34", "LR1", "PMS+000"}));
  geo_nee station;
  rig.station->GetStation(station);
  EXPECT_NEAR(station.north, 1000.0, 1e-9);
  EXPECT_NEAR(station.elev, 100.0, 1e-9);
}

TEST(HalvexStation, PrismConstantCommands)
{
  StationRig<CHalvexTS> rig(Peer::Model::Conventional);
  ASSERT_TRUE(rig.Connect());
  struct Case {
    double constant;
    SENSOR_SETPRISMCONSTANT_Error result;
    const char* sent; // null: nothing sent
  };
  // The command carries three digits in tenths of a millimetre: 0.099 m goes as 990 and -0.0305 m
  // as 305 with its sign, while 0.1 m would be 1000, a fourth digit. The refused values come last,
  // so the check after the loop shows that they leave the accepted -0.0305 in place.
  const Case cases[] = {
      {0.099, SENSOR_PRISM_CONSTANT_SET, "PMS+990"},
      {-0.0305, SENSOR_PRISM_CONSTANT_SET, "PMS-305"},
      {0.1, SENSOR_PRISM_CONSTANT_OUT_OF_RANGE, nullptr},
      {-0.5, SENSOR_PRISM_CONSTANT_OUT_OF_RANGE, nullptr},
  };
  for (const Case& c : cases) {
    // Without this the list would still hold the commands of the connection and of the earlier
    // cases, and the refused cases could not show that nothing was sent.
    rig.peer.ClearHeard();
    EXPECT_EQ(rig.station->SetPrismConstant(c.constant, true), c.result) << c.constant;
    const auto sent = Commands(rig.peer);
    EXPECT_EQ(sent, c.sent ? std::vector<std::string>{c.sent} : std::vector<std::string>{}) << c.constant;
  }
  EXPECT_DOUBLE_EQ(rig.station->PrismConstant(), -0.0305);
  // The peer takes whole millimetres and the station answers in metres, so -42 has to read back as
  // -0.042.
  rig.peer.SetPrismConstant(-42);
  double read = 0.0;
  ASSERT_TRUE(rig.station->GetPrismConstant(&read));
  EXPECT_NEAR(read, -0.042, 1e-12);
}

TEST(HalvexStation, MeasuresAndReducesToGrid)
{
  StationRig<CHalvexTS> rig(Peer::Model::Conventional);
  ASSERT_TRUE(rig.Connect());
  rig.peer.SetTarget(Target(30 * kOneDegree, 80 * kOneDegree, 50.0));
  geo_nee p{};
  ASSERT_TRUE(rig.station->LockAndReadNEZ(p));
  // With a horizontal distance of 50 * sin(80°) = 49.240 m, the point is north 1042.643, east
  // 2024.620 and elevation 100 + 1.5 + 8.682 = 110.182.
  const geo_nee want = Reduced({1000.0, 2000.0, 100.0}, 1.5, 30 * kOneDegree, 80 * kOneDegree, 50.0);
  EXPECT_NEAR(p.north, want.north, 1e-6);
  EXPECT_NEAR(p.east, want.east, 1e-6);
  EXPECT_NEAR(p.elev, want.elev, 1e-6);
  geo_hvd hvd{};
  // The raw polar values stay available after the reduction: this distance is the slope distance
  // of 50 m, not the 49.240 m used for the grid.
  rig.station->GetTargetHVD(&hvd);
  EXPECT_NEAR(hvd.d, 50.0, 1e-9);
  // The measured point reaches the machine as the sensor's position.
  CGeoPoint position;
  ASSERT_TRUE(rig.station->GetPosition(position));
  EXPECT_NEAR(position.Northing(), want.north, 1e-6);
}

TEST(HalvexStation, MeasurementWithoutDistanceGivesUpAfterItsLimit)
{
  JumpClock clock;
  StationRig<CHalvexTS> rig(Peer::Model::Conventional, L"Serial Cable", &clock);
  StationWaits waits = FastWaits();
  // Replaces one field of the fast waits. The limit has to leave room for several requests, since
  // the test ends by expecting at least five of them.
  waits.TrackReadLimit = 1000;
  rig.station->SetWaits(waits);
  ASSERT_TRUE(rig.Connect());
  Peer::Target t = Target(0.1, 1.5, 10.0);
  t.hasDistance = false;
  rig.peer.SetTarget(t);
  TS_Measurement m;
  // A failed measurement is not an empty one: the call returns false for want of a distance, yet
  // the angles of the replies are still handed to the caller.
  EXPECT_FALSE(rig.station->TrackAndReadHVD(m, TS_EDM_LEVEL_4));
  EXPECT_FALSE(m.HasDistance());
  EXPECT_TRUE(m.HasAngles());
  // Asked again after every reply without distance, until the limit.
  EXPECT_GE(rig.peer.Count("C"), 5u);
}

TEST(HalvexStation, ReadsAnglesInEachReplyLayout)
{
  StationRig<CHalvexTS> rig(Peer::Model::Conventional);
  ASSERT_TRUE(rig.Connect());
  Peer::Target t = Target(123 * kOneDegree, 91 * kOneDegree, 10.0);
  t.face = 'l';
  t.status = '1';
  rig.peer.SetTarget(t);
  for (int length : {22, 27, 30}) {
    rig.peer.SetAngleReplyLength(length);
    TS_Measurement m;
    ASSERT_TRUE(rig.station->ReadAngles(m)) << length;
    EXPECT_NEAR(m.horizontalAngle, 123 * kOneDegree, 1e-9) << length;
    EXPECT_NEAR(m.verticalAngle, 91 * kOneDegree, 1e-9) << length;
    EXPECT_FALSE(m.HasDistance());
    // The 22-character layout has no status, so its flag must stay clear; the two longer ones
    // carry the '1' set above. The face is checked for those alone, where 'l' reads as 0.
    EXPECT_EQ((m.flags & TS_STATUS_VALID) != 0, length != 22) << length;
    if (length != 22) {
      EXPECT_EQ(rig.station->Face(), 0);
    }
  }
}

TEST(HalvexStation, AngleMessagesOfTheInstrumentUpdateTheTrackingMeasurement)
{
  StationRig<CHalvexTS> rig(Peer::Model::Conventional);
  ASSERT_TRUE(rig.Connect());
  Peer::Target t = Target(10 * kOneDegree, 85 * kOneDegree, 10.0);
  t.status = '2';
  t.face = 'l';
  t.target = '?';
  rig.peer.SetTarget(t);
  // Drops what was heard while connecting, so that the "ACK" awaited below answers this message
  // and not an earlier one.
  rig.peer.ClearHeard();
  rig.peer.SendMessage(rig.peer.AngleReply(27)); // 30 characters with its checksum
  ASSERT_TRUE(rig.peer.AwaitCount("ACK", 1));
  TS_Measurement m;
  // The acknowledgement does not prove that the tracking measurement is already updated, so the
  // test polls for the new status before it checks the other fields.
  ASSERT_TRUE(testsupport::WaitForQuickly([&] {
    rig.station->GetTrackHVD(m);
    return m.status == '2';
  }, kPatience));
  EXPECT_EQ(m.target, '?');
  EXPECT_FALSE(m.HasDistance());
  EXPECT_EQ(rig.station->Face(), 0);
  // A 25-character message sets both angles and leaves status, face and target.
  t = Target(20 * kOneDegree, 86 * kOneDegree, 10.0);
  // Status and face now differ from those of the first message. If the short message wrongly
  // touched them, the checks for '2' and 0 at the end would fail.
  t.status = '0';
  t.face = 'r';
  rig.peer.SetTarget(t);
  rig.peer.SendMessage(rig.peer.AngleReply(22));
  // The wait has to watch the angle: it is what this message changes, whereas the status is
  // expected to stay as it was.
  ASSERT_TRUE(testsupport::WaitForQuickly([&] {
    rig.station->GetTrackHVD(m);
    return std::fabs(m.horizontalAngle - 20 * kOneDegree) < 1e-9;
  }, kPatience));
  EXPECT_EQ(m.status, '2');
  EXPECT_EQ(m.target, '?');
  EXPECT_EQ(rig.station->Face(), 0);
}

TEST(HalvexStation, StationCircleAndStakeOutCommands)
{
  StationRig<CHalvexTS> rig(Peer::Model::Conventional);
  ASSERT_TRUE(rig.Connect());
  struct Case {
    std::function<bool()> call;
    std::vector<std::string> sent;
  };
  // Declared outside the table because the lambdas capture by reference and run later, in the
  // loop.
  Peer::Setup gon;
  gon.angleUnit = 'g';
  // Lengths go in tenths of a millimetre: 10 m is 0000100000, and the elevation is 30 + 1.5 = 31.5
  // m, 0000315000. Degrees go as packed digits: 10°30'15.5" becomes 0103015, without the half
  // second, and a right angle becomes 09000000. In gon the same right angle is 100, sent as
  // 10000000. The gon case stands last because it changes the peer's setup for whatever follows.
  const std::vector<Case> cases = {
      {[&] {
         geo_nee s{10.0, 20.0, 30.0};
         return rig.station->SetStation(s, 1.5);
       },
       {"LS2+0000100000+0000200000+0000315000m", "LS4+0000000+0000000m"}},
      {[&] { return rig.station->SetStakeoutData((10 + 30 / 60.0 + 15.5 / 3600.0) * kOneDegree, 0.0, geo_nee{}); },
       {"J-0103015d"}},
      {[&] { return rig.station->SetHorizontalCircle(kRad180 / 2.0); }, {"LR1", "LS1+09000000d"}},
      {[&] {
         // The unit is changed on the instrument, not on the station, so the station can learn of
         // it only through the "LR1" it sends before setting the circle.
         rig.peer.SetSetup(gon);
         return rig.station->SetHorizontalCircle(kRad180 / 2.0);
       },
       {"LR1", "LS1+10000000g"}},
  };
  for (const Case& c : cases) {
    rig.peer.ClearHeard();
    EXPECT_TRUE(c.call());
    EXPECT_EQ(Commands(rig.peer), c.sent);
  }
  // The instrument height went into the station elevation.
  geo_nee s;
  rig.station->GetStation(s);
  EXPECT_NEAR(s.elev, 31.5, 1e-12);
  // The stored height has to be zero here: the elevation already contains the 1.5 m, and a
  // reduction that adds both would count it twice.
  EXPECT_DOUBLE_EQ(rig.station->GetInstrumentHeight(), 0.0);
}

// The station's coordinates go in fields of eleven characters (sign and ten digits of 0.1 mm):
// a grid northing of 5431234.5678 m cut to that width would set the station 543123.4567 m north.
// A coordinate wider than its field is not sent; the instrument height still is.
TEST(HalvexStation, AStationWiderThanItsFieldsIsNotSent)
{
  StationRig<CHalvexTS> rig(Peer::Model::Conventional);
  ASSERT_TRUE(rig.Connect());
  // The first case is the widest that fits: 999999.9999 m is 9999999999 tenths of a millimetre,
  // ten digits. The others make the north, the east and the elevation too wide in turn; -1e6 m
  // needs eleven digits. One coordinate that does not fit holds back the whole "LS2" command.
  struct Case {
    geo_nee station;
    std::vector<std::string> sent;
  } cases[] = {
      {{999999.9999, -999999.9999, 10.0}, {"LS2+9999999999-9999999999+0000100000m", "LS4+0000000+0000000m"}},
      {{5431234.5678, 412345.6789, 250.0}, {"LS4+0000000+0000000m"}},
      {{543123.4567, 4123456.789, 250.0}, {"LS4+0000000+0000000m"}},
      {{10.0, 20.0, -1e6}, {"LS4+0000000+0000000m"}},
  };
  for (Case& c : cases) {
    rig.peer.ClearHeard();
    // This overload returns true even when the coordinates were held back, so its result does not
    // tell whether they reached the instrument. The overload with three coordinates, called after
    // the loop, returns false for the same station.
    EXPECT_TRUE(rig.station->SetStation(c.station, 0.0));
    EXPECT_EQ(Commands(rig.peer), c.sent)
        << c.station.north << " " << c.station.east << " " << c.station.elev;
  }
  rig.peer.ClearHeard();
  EXPECT_FALSE(rig.station->SetStation(5431234.5678, 412345.6789, 250.0));
  // The height field of "LS4" has seven digits, and 1000 m in tenths of a millimetre would need
  // eight.
  EXPECT_FALSE(rig.station->SetInstrumentHeight(1000.0, 0.0));
  EXPECT_TRUE(Commands(rig.peer).empty());
}

TEST(HalvexStation, StationOfAClosedStationIsOnlyStored)
{
  // Connect() is deliberately not called. The instrument height is still added to the elevation,
  // 3.0 + 0.5 = 3.5, as it is on an open station.
  StationRig<CHalvexTS> rig(Peer::Model::Conventional);
  geo_nee s{1.0, 2.0, 3.0};
  EXPECT_TRUE(rig.station->SetStation(s, 0.5));
  geo_nee stored;
  rig.station->GetStation(stored);
  EXPECT_DOUBLE_EQ(stored.elev, 3.5);
  EXPECT_TRUE(rig.peer.Heard().empty());
}

TEST(HalvexStation, ReductionLeavesUnsetInputsUnset)
{
  CXMLMachineFile file;
  file.NewDocument();
  Exposed<CHalvexTS> station(L"TS1", file, nullptr);
  geo_nee s{100.0, 200.0, 10.0};
  station.SetStation(s, 0.0);
  struct Case {
    geo_hvd hvd;
    bool set;
  };
  // The second case, at 90 degrees horizontal and 45 degrees vertical over 2 m, gives north 100,
  // east 201.414 and elevation 11.414. The last three leave out one input each, and any one of
  // them is enough to refuse the reduction.
  const Case cases[] = {
      {{0.0, kRad180 / 2.0, 10.0}, true},
      {{kRad180 / 2.0, kRad180 / 4.0, 2.0}, true},
      {{GEO_UNSET, kRad180 / 2.0, 10.0}, false},
      {{0.0, GEO_UNSET, 10.0}, false},
      {{0.0, kRad180 / 2.0, GEO_UNSET}, false},
  };
  for (const Case& c : cases) {
    // Starts at zero, which is a real value here and not GEO_UNSET, so the unset results below
    // must have been written by the reduction itself.
    geo_nee out{};
    EXPECT_EQ(station.ReduceToGrid(c.hvd, out), c.set);
    if (!c.set) {
      EXPECT_EQ(out.north, GEO_UNSET);
      EXPECT_EQ(out.east, GEO_UNSET);
      EXPECT_EQ(out.elev, GEO_UNSET);
      continue;
    }
    const geo_nee want = Reduced(s, 0.0, c.hvd.h, c.hvd.v, c.hvd.d);
    EXPECT_NEAR(out.north, want.north, 1e-9);
    EXPECT_NEAR(out.east, want.east, 1e-9);
    EXPECT_NEAR(out.elev, want.elev, 1e-9);
  }
}

// --- The robotic station ---

TEST(HalvexRobot, ConnectionSequence)
{
  StationRig<CHalvexRoboticTS> rig(Peer::Model::Robotic);
  ASSERT_TRUE(rig.Connect());
  EXPECT_EQ(Commands(rig.peer),
            (std::vector<std::string>{"Z34", "T30", "ZSE11+21*100051000200045002000452d", "PMS+000", "LR1"}));
  EXPECT_TRUE(rig.station->IsConnectionComplete());
  EXPECT_EQ(rig.station->Notified(PSM_CONNECTED), 1u);
}

TEST(HalvexRobot, ConnectionFailsWhenThePingIsNotAnsweredTwice)
{
  // Declared before the rig, which keeps its address: locals are destroyed in reverse order, so
  // the clock outlives the rig.
  JumpClock clock(20, true);
  StationRig<CHalvexRoboticTS> rig(Peer::Model::Robotic, L"Serial Cable", &clock);
  clock.SetSilent([&] { return rig.peer.Muted(); });
  rig.peer.SetMute(true);
  rig.station->OpenComms(true);
  // Waits until the connection attempt is under way. Before that, Connecting() could still be
  // false and the next wait would end at once.
  ASSERT_TRUE(rig.peer.AwaitCount("N", 1));
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return !rig.station->Connecting(); }, kPatience));
  EXPECT_FALSE(rig.station->CommsConnected());
  // "T30" follows the ping in the connection sequence, so its absence shows that the station
  // stopped at the ping.
  EXPECT_EQ(rig.peer.Count("T30"), 0u);
}

TEST(HalvexRobot, SettingsCommands)
{
  StationRig<CHalvexRoboticTS> rig(Peer::Model::Robotic);
  ASSERT_TRUE(rig.Connect());
  // The "ZSE" text has 31 positions after its name. A command that changes one setting fills that
  // setting's positions and puts '*' in the rest, here 29 of them.
  const std::string s29(29, '*');
  struct Case {
    const char* what;
    std::function<bool()> call;
    bool result;
    std::vector<std::string> sent;
  };
  CHalvexRoboticTS& st = *rig.station;
  // Speed 5 is accepted but goes out, and is kept, as 1, whereas -1 is refused and sends nothing.
  // The window angles are rounded to whole degrees in four digits: 20.4 becomes 0020 and 45.6
  // becomes 0046. The window and the units take two commands each, and their order is checked.
  const std::vector<Case> cases = {
      {"speed 5", [&] { return st.SetTrackingSpeed(5); }, true, {"ZSE******1" + std::string(24, '*')}},
      {"speed -1", [&] { return st.SetTrackingSpeed(-1); }, false, {}},
      {"edm 0", [&] { return st.SetEDMLevel(static_cast<TS_EDMLevel>(0)); }, false, {}},
      {"edm 5", [&] { return st.SetEDMLevel(static_cast<TS_EDMLevel>(5)); }, false, {}},
      {"edm 2", [&] { return st.SetEDMLevel(TS_EDM_LEVEL_2); }, true, {"ZSE*2" + s29}},
      {"wait 12", [&] { return st.SetSearchWaitTime(12); }, true, {"ZSE*******0012" + std::string(20, '*')}},
      {"sensitivity 3", [&] { return st.SetTrackingSensitivity(3); }, true, {"ZSE" + s29 + "3*"}},
      {"tilt dual", [&] { return st.SetTilt(TS_TILT_DUAL); }, true, {"ZSE***2" + std::string(27, '*')}},
      {"tilt other", [&] { return st.SetTilt(static_cast<TS_TiltMode>('9')); }, false, {}},
      {"indicator off", [&] { return st.SetTrackingIndicator(false); }, true, {"ZA0"}},
      {"window", [&] { return st.SetSearchWindow(0.1, 20.4 * kOneDegree, 45.6 * kOneDegree, 0.1, true); }, true,
       {"ZSE************0" + std::string(18, '*'), "ZSE************00046002000460020*d"}},
      {"units gon",
       [&] { return st.SetUnits(TS_DIST_METRES, TS_ANGLE_GON, TS_ZERO_VERTICAL_ZENITH); },
       true,
       {"ZSE****0" + std::string(26, '*'), "ZSE" + std::string(30, '*') + "g"}},
  };
  for (const Case& c : cases) {
    rig.peer.ClearHeard();
    EXPECT_EQ(c.call(), c.result) << c.what;
    EXPECT_EQ(Commands(rig.peer), c.sent) << c.what;
  }
  EXPECT_EQ(st.TrackingSpeed(), 1);
  EXPECT_EQ(st.GetEDMLevel(), TS_EDM_LEVEL_2);
  EXPECT_EQ(st.GetSearchWaitTime(), 12);
}

TEST(HalvexRobot, MeasuresInBothReplyLayouts)
{
  for (Peer::Model model : {Peer::Model::Robotic, Peer::Model::RoboticFine}) {
    StationRig<CHalvexRoboticTS> rig(model);
    ASSERT_TRUE(rig.Connect());
    // Switched off so that the test covers the plain measurement, without the lock that may come
    // before it.
    rig.station->SetAutoLockOnMeasure(false);
    Peer::Target t = Target(200 * kOneDegree, 95 * kOneDegree, 123.4567);
    t.face = 'l';
    rig.peer.SetTarget(t);
    TS_Measurement m;
    ASSERT_TRUE(rig.station->TrackAndReadHVD(m, TS_EDM_LEVEL_4));
    // The first layout gives the distance in whole millimetres, so 123.4567 arrives as 123.457;
    // the fine layout keeps the fourth decimal.
    EXPECT_NEAR(m.slopeDistance, model == Peer::Model::Robotic ? 123.457 : 123.4567, 1e-9);
    EXPECT_NEAR(m.horizontalAngle, 200 * kOneDegree, 1e-9);
    EXPECT_EQ(m.status, '1');
    EXPECT_EQ(rig.station->Face(), 0);
    EXPECT_EQ(rig.station->GetTSBatteryStatus(), 2);
  }
}

TEST(HalvexRobot, MeasurementWithoutDistanceAndWithoutAutoLockFails)
{
  StationRig<CHalvexRoboticTS> rig(Peer::Model::Robotic);
  ASSERT_TRUE(rig.Connect());
  rig.station->SetAutoLockOnMeasure(false);
  Peer::Target t = Target(1.0, 1.5, 10.0);
  t.hasDistance = false;
  rig.peer.SetTarget(t);
  rig.peer.ClearHeard();
  TS_Measurement m;
  EXPECT_FALSE(rig.station->TrackAndReadHVD(m, TS_EDM_LEVEL_4));
  EXPECT_TRUE(m.HasAngles());
  // A single request: without auto-lock the robotic station does not ask again after a reply
  // without distance, unlike the conventional one, which repeats until its limit.
  EXPECT_EQ(rig.peer.Count("C"), 1u);
}

TEST(HalvexRobot, TheWaitForALockIsBoundedAndTheObservationFailsWithItsText)
{
  JumpClock clock;
  StationRig<CHalvexRoboticTS> rig(Peer::Model::Robotic, L"Serial Cable", &clock);
  // A default-constructed id names no thread, so the clock has no owner while the station
  // connects. This thread becomes the owner just before the measurement.
  clock.SetOwner(std::thread::id());
  ASSERT_TRUE(rig.Connect());
  clock.SetOwner(std::this_thread::get_id());
  // The prism stays lost within the wait time: the station never reports a lock.
  Peer::Target t = Target(1.0, 1.5, 10.0);
  t.hasDistance = false;
  t.status = '3';
  rig.peer.SetTarget(t);
  rig.peer.SetAngleReplyLength(27);
  rig.station->SetQuickTopo(false);
  const DWORD start = clock.TickCount();
  SensorObservation observation;
  EXPECT_FALSE(rig.station->MakeObservation(observation));
  // The difference is unsigned, so it stays right even if the tick count wraps. It proves that the
  // station waited its full limit and did not fail early for another reason.
  EXPECT_GE(clock.TickCount() - start, FastWaits().LockWaitLimit);
  EXPECT_EQ(rig.station->Boxes(), std::vector<UINT>{tsstrings::kMeasurementFailed});
  // The measuring state has to be cleared on the failing path too, not only after a success.
  EXPECT_FALSE(rig.station->Measuring());
  // Automatic tracking, switched on for the measurement, is off again.
  EXPECT_EQ(rig.peer.AutoTrackMode(), '0');
}

TEST(HalvexRobot, TurnsAndHearsTheEndOfTheTurn)
{
  StationRig<CHalvexRoboticTS> rig(Peer::Model::Robotic);
  ASSERT_TRUE(rig.Connect());
  // The peer holds back its end-of-turn message; otherwise it could arrive before the check that
  // the head is still rotating.
  rig.peer.HoldTurnEnd(true);
  rig.peer.ClearHeard();
  ASSERT_TRUE(rig.station->RotateHead(kRad180 / 2.0, kRad180 / 2.0, true, false));
  EXPECT_TRUE(rig.station->IsHeadRotating());
  ASSERT_TRUE(rig.station->StartRotating(true, true, 110));
  // Angles are packed as degrees, minutes and seconds: a quarter turn is 0900000, and the
  // continuous turn asks for 1790000, which is 179 degrees.
  EXPECT_EQ(Commands(rig.peer), (std::vector<std::string>{"TTA+0900000+0900000d", "TTR+0000000+1790000d"}));
  rig.peer.ClearHeard();
  rig.peer.SendMessage("TMS0000");
  ASSERT_TRUE(rig.peer.AwaitCount("ACK", 1));
  EXPECT_TRUE(testsupport::WaitForQuickly([&] { return !rig.station->IsHeadRotating(); }, kPatience));
  ASSERT_TRUE(rig.station->StopRotating(true));
  // The stop command goes out even though the end of the turn has already been heard.
  EXPECT_EQ(Commands(rig.peer), std::vector<std::string>{"TMP"});
}

// --- The waits of the tests ---

// The programs on the X server measure with the tests' waits on the system's clock: a settling
// pause, an acknowledgement pause or the drain of a late reply left at the instrument's own length
// would hold each Measure for a second or more. Every pause the conventional station takes to
// observe a point or to read its angles stays within milliseconds.
TEST(HalvexStationTestWaits, MeasuringPausesOnlyMilliseconds)
{
  struct Case {
    const char* name;
    std::function<bool(CHalvexTS&)> measure;
  };
  const Case cases[] = {
      {"observation", [](CHalvexTS& s) {
         SensorObservation observation;
         return s.MakeObservation(observation);
       }},
      {"angles", [](CHalvexTS& s) {
         geo_hvd hvd{};
         return s.ReadHV(hvd);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own rig, so no measurement or pause of one case is left over in the next.
    StationRig<CHalvexTS> rig(Peer::Model::Conventional);
    ASSERT_TRUE(rig.Connect());
    rig.peer.SetTarget(Target(30 * kOneDegree, 80 * kOneDegree, 50.0));
    // Connecting pauses as well. Remembering how many pauses there were by now lets the check
    // below skip them and judge the measurement alone.
    const size_t before = rig.recording.Sleeps().size();
    EXPECT_TRUE(c.measure(*rig.station));
    // One copy serves both ends of the range below; iterators from two separate calls might not
    // belong to the same vector.
    const std::vector<DWORD> sleeps = rig.recording.Sleeps();
    const std::vector<DWORD> pauses(sleeps.begin() + static_cast<long>(before), sleeps.end());
    // Without this check the loop would pass on an empty list, for instance if the station paused
    // by some way other than its clock.
    EXPECT_FALSE(pauses.empty()) << "the station pauses through its clock";
    for (DWORD ms : pauses)
      EXPECT_LE(ms, 20u);
  }
}
