// The navigation messages as the driver takes them, handed in as the read thread would: positions
// reach the base and the windows at the high and the low rate, fixes and precisions are derived,
// the heartbeat clears stale positions, and the receiver's time sets the computer's clock only
// through its setting.
#include "GPSTestSupport.h"

#include "dovrel/slope/SlopeSensor.h"
#include "zentha/Geodesy.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>

namespace gps_messages_test {

using namespace std::chrono_literals;
using gnsstest::BinaryMessage;
using gnsstest::Bytes;
using gnsstest::ChecksummedTextMessage;
using gnsstest::MachineFileWith;
using gnsstest::TestGPS;
using sensortest::RecordingWindows;
using sensortest::TestClock;

std::string PG(double lat, double lon, double h, std::uint8_t solution = 4)
{
  return BinaryMessage("PG", Bytes(lat) + Bytes(lon) + Bytes(h) + Bytes(0.01f) + std::string(1, char(solution)));
}
std::string GT(std::uint32_t tow, std::uint16_t week = 1015)
{
  return BinaryMessage("GT", Bytes(tow) + Bytes(week));
}
std::string SG(float h, float v)
{
  return BinaryMessage("SG", Bytes(h) + Bytes(v) + Bytes(0.0f) + Bytes(0.0f) + std::string(1, char(4)));
}
std::string PS(std::uint8_t solution, std::uint8_t gps = 9, std::uint8_t glonass = 6)
{
  const char ps[8] = {char(solution), 10, 7, 11, 8, char(gps), char(glonass), 100};
  return BinaryMessage("PS", std::string(ps, 8));
}
std::string Heartbeat(std::uint32_t timeOfDay)
{
  return BinaryMessage("~~", Bytes(timeOfDay));
}
std::string UO(std::int8_t leap = 18, std::uint16_t wnt = 1015)
{
  return BinaryMessage("UO", Bytes(0.0) + Bytes(0.0f) + Bytes<std::uint32_t>(345600) + Bytes(wnt) + Bytes(leap) +
                                 Bytes<std::uint8_t>(7) + Bytes(wnt) + Bytes(leap));
}

class GPSMessages : public ::testing::Test {
protected:
  GPSMessages()
  {
    XMLGPS record;
    record.Name = L"Body";
    file = MachineFileWith(record);
    gps = std::make_unique<TestGPS>(L"Body", *file, nullptr);
    gps->SetClock(&clock);
    gps->ForceState(COMMS_CONNECTED);
    window = windows.Make();
    gps->Attach(window);
  }
  ~GPSMessages() override
  {
    gps->ForceState(COMMS_DISCONNECTED);
    gps.reset();
  }
  size_t Posted(UINT message)
  {
    windows.Pump();
    return windows.Count(window, message);
  }

  TestClock clock;
  RecordingWindows windows;
  CWnd* window = nullptr;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<TestGPS> gps;
};

TEST_F(GPSMessages, LowRatePositionReachesTheBaseWithAFractionOfTheRMS)
{
  gps->Feed(SG(0.05f, 0.08f));
  gps->Feed(PS(4));
  gps->Feed(PG(0.9, 0.2, 120.5));
  gps->Feed(GT(345600000));
  CGeoPoint point;
  ASSERT_TRUE(gps->GetPosition(point));
  EXPECT_DOUBLE_EQ(point.WGS84Lat(), 0.9);
  EXPECT_DOUBLE_EQ(point.WGS84Hgt(), 120.5);
  EXPECT_NEAR(gps->MovementTolerance(), 0.4 * 0.05, 1e-7);
  EXPECT_NEAR(gps->MovementTolerance(), 0.02, 1e-7);
  EXPECT_EQ(Posted(PSM_NEW_POSITION_SLOW), 1u);
  EXPECT_EQ(Posted(PSM_NEW_POSITION_FAST), 0u);
  // A time that is no whole second passes nothing on at the low rate.
  gps->Feed(GT(345600100));
  EXPECT_EQ(Posted(PSM_NEW_POSITION_SLOW), 1u);
}

TEST_F(GPSMessages, HighRatePassesEachEpochOnce)
{
  gps->ForceFast(true);
  gps->Feed(PS(4));
  gps->Feed(PG(0.9, 0.2, 120.5));
  gps->Feed(GT(345600100));
  gps->Feed(GT(345600100));
  EXPECT_EQ(Posted(PSM_NEW_POSITION_FAST), 1u);
  gps->Feed(GT(345600200));
  EXPECT_EQ(Posted(PSM_NEW_POSITION_FAST), 2u);
  EXPECT_EQ(gps->PosMsecsOfWeek(), 345600200u);
  WORD week = 0;
  DWORD ms = 0;
  ASSERT_TRUE(gps->GPSTime(week, ms));
  EXPECT_EQ(week, 1015);
  // Without a position in the fix word the high-rate path reports no position.
  gps->Feed(PS(0));
  gps->Feed(GT(345600300));
  EXPECT_EQ(Posted(PSM_NEW_POSITION_FAST), 2u);
  EXPECT_GE(Posted(PSM_GNSS_NO_POSITION), 1u);
}

TEST_F(GPSMessages, TimeBeforeAnyPositionIsIgnored)
{
  gps->ForceFast(true);
  gps->Feed(PS(4));
  gps->Feed(GT(345600000));
  CGeoPoint point;
  gps->GetPosition(point);
  EXPECT_EQ(gps->PosMsecsOfWeek(), 0u);
  EXPECT_EQ(Posted(PSM_NEW_POSITION_FAST) + Posted(PSM_NEW_POSITION_SLOW), 0u);
}

TEST_F(GPSMessages, PositionRecordsThatAreNotFiniteAreRefused)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double lat, lon, height;
  };
  const Case cases[] = {{nan, 0.2, 120.5}, {0.9, inf, 120.5}, {0.9, 0.2, -inf}, {-inf, nan, inf}};
  gps->Feed(PS(4));
  // Before any position such a record gives none.
  gps->Feed(PG(nan, nan, nan));
  gps->Feed(GT(345600000));
  EXPECT_EQ(gps->PosMsecsOfWeek(), 0u);
  EXPECT_EQ(Posted(PSM_NEW_POSITION_SLOW), 0u);
  // After one it is dropped as a record that cannot be read: the position stays the last good one.
  gps->Feed(PG(0.9, 0.2, 120.5));
  std::uint32_t tow = 345600000;
  gps->Feed(GT(tow));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lat << " " << c.lon << " " << c.height);
    gps->Feed(PG(c.lat, c.lon, c.height));
    gps->Feed(GT(tow += 1000));
    EXPECT_DOUBLE_EQ(gps->PosLatitude(), 0.9);
    EXPECT_DOUBLE_EQ(gps->PosLongitude(), 0.2);
    EXPECT_DOUBLE_EQ(gps->PosHeight(), 120.5);
  }
}

TEST_F(GPSMessages, SolutionTypesGiveFixWordsAndQuality)
{
  struct Case {
    std::uint8_t solution;
    WORD fix;
    bool acceptable;
    int fixClass;
  };
  const Case cases[] = {{0, 0x00, false, 0}, {1, 0x03, false, 1}, {2, 0x07, false, 1},
                        {3, 0x0B, false, 2}, {4, 0x1B, true, 3},  {13, 0x4B, false, 2}, {14, 0x5B, true, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.solution));
    gps->Feed(PS(c.solution));
    EXPECT_EQ(gps->PosFix(), c.fix);
    EXPECT_EQ(gps->CheckAcceptablePositionQuality(), c.acceptable);
    EXPECT_EQ(FixToEnum(gps->PosFix()), c.fixClass);
  }
  // An unknown solution type leaves the fix as it was.
  gps->Feed(PS(7));
  EXPECT_EQ(gps->PosFix(), 0x5B);
  EXPECT_EQ(gps->PosNumberOfSVs(), 15);
  // The fix words themselves: 0x1A is fixed, 0x0A is float.
  gps->SetPosFix(0x1A);
  EXPECT_TRUE(gps->CheckAcceptablePositionQuality());
  gps->SetPosFix(0x0A);
  EXPECT_FALSE(gps->CheckAcceptablePositionQuality());
}

TEST_F(GPSMessages, ExtendedStatisticsCountEachSystemOfTheMask)
{
  // Mask 0x21: GPS, then QZSS; the groups start after a header of five bytes.
  const char header[4] = {5, 4, 0x21, 3};
  const char groups[6] = {12, 13, 11, 3, 4, 2};
  gps->Feed(BinaryMessage("XS", std::string(header, 4) + std::string(2, '\0') + std::string(groups, 6)));
  EXPECT_EQ(gps->PosNumberOfGPSSVs(), 11);
  EXPECT_EQ(gps->PosNumberOfQZSSSVs(), 2);
  EXPECT_EQ(gps->PosNumberOfGLOSVs(), 0);
  EXPECT_EQ(gps->PosNumberOfSVs(), 13);
  EXPECT_EQ(gps->PosFix(), 0x1B);
  // A group beyond the body is never read.
  gps->Feed(BinaryMessage("XS", std::string(header, 4) + std::string(groups, 2)));
  EXPECT_EQ(gps->PosNumberOfSVs(), 13);
}

TEST_F(GPSMessages, PrecisionsAndTheirTolerance)
{
  gps->Feed(SG(0.03f, 0.04f));
  EXPECT_NEAR(gps->PosHorzRMS(), 0.03, 1e-7);
  EXPECT_NEAR(gps->PosRMS(), 0.05, 1e-7);
  EXPECT_TRUE(gps->HorzPrecisionWithinTolerance());
  EXPECT_TRUE(gps->VertPrecisionWithinTolerance());
  gps->Feed(SG(0.2f, 0.04f));
  EXPECT_FALSE(gps->HorzPrecisionWithinTolerance());
  // A message that arrives while the link is not connected changes nothing.
  gps->ForceState(COMMS_CONNECTING);
  gps->Feed(SG(0.01f, 0.01f));
  EXPECT_NEAR(gps->PosHorzRMS(), 0.2, 1e-6);
}

TEST_F(GPSMessages, MovingFollowsTheSpeedAndItsSpread)
{
  struct Case {
    float north, east, sep;
    bool moving;
  };
  const Case cases[] = {{0.3f, 0.4f, 0.2f, true},   // 0.5 m/s, ratio 2.5
                        {0.3f, 0.4f, 0.3f, false},  // ratio 1.67
                        {0.6f, 0.8f, 5.0f, true},   // 1.0 m/s, whatever the spread
                        {0.05f, 0.05f, 0.0f, false}, // below 0.1 m/s
                        {0.3f, 0.4f, 0.0f, false}}; // no spread below 0.894 m/s
  for (const Case& c : cases) {
    gps->Feed(BinaryMessage("VG", Bytes(c.north) + Bytes(c.east) + Bytes(0.0f) + Bytes(c.sep) + std::string(1, '\4')));
    double speed = 0.0, direction = 0.0;
    EXPECT_EQ(gps->PosHorzVel_Dir(speed, direction, true), c.moving) << c.north << " " << c.sep;
    EXPECT_NEAR(speed, std::hypot(c.north, c.east), 1e-6);
  }
}

TEST_F(GPSMessages, HeartbeatClearsStalePositions)
{
  gps->Feed(SG(0.03f, 0.04f));
  gps->Feed(PS(4));
  gps->Feed(PG(0.9, 0.2, 120.5));
  gps->Feed(GT(345600100));
  gps->Feed(Heartbeat(1000));
  EXPECT_NE(gps->PosLatitude(), JGPS_UnsetDouble);
  clock.Advance(2001);
  gps->Feed(Heartbeat(2000));
  EXPECT_EQ(gps->PosLatitude(), JGPS_UnsetDouble);
  EXPECT_EQ(gps->PosHorzRMS(), JGPS_UnsetDouble);
  EXPECT_EQ(gps->PosNumberOfSVs(), 0);
  EXPECT_EQ(gps->PosFix(), 0);
  EXPECT_EQ(gps->PosVelocityN(), JGPS_UnsetDouble);
  EXPECT_GE(Posted(PSM_GNSS_NO_POSITION), 1u);
}

// A receiver that still sends its time but no positions: once the heartbeat has dropped the stale
// position, the next time messages bring no position back, nor do they count as fresh positions
// that would keep the next heartbeat from dropping it. A new position is taken again.
TEST_F(GPSMessages, TimeMessagesAfterAStalePositionBringNoPositionBack)
{
  gps->Feed(SG(0.03f, 0.04f));
  gps->Feed(PS(4));
  gps->Feed(PG(0.9, 0.2, 120.5));
  gps->Feed(GT(345600100));
  gps->Feed(Heartbeat(1000));
  ASSERT_EQ(gps->PosLatitude(), 0.9);
  clock.Advance(2001);
  gps->Feed(Heartbeat(2000));
  ASSERT_EQ(gps->PosLatitude(), JGPS_UnsetDouble);
  for (std::uint32_t epoch = 1; epoch <= 3; ++epoch) {
    SCOPED_TRACE(epoch);
    clock.Advance(1000);
    gps->Feed(GT(345602100 + 1000 * epoch));
    EXPECT_EQ(gps->PosLatitude(), JGPS_UnsetDouble);
    gps->Feed(Heartbeat(2000 + 1000 * epoch));
    EXPECT_EQ(gps->PosLatitude(), JGPS_UnsetDouble);
    geo_llh position{};
    gps->GetWGS84(position);
    EXPECT_EQ(position.lat, JGPS_UnsetDouble);
  }
  gps->Feed(PS(4));
  gps->Feed(PG(0.8, 0.2, 121.0));
  gps->Feed(GT(345606100));
  EXPECT_EQ(gps->PosLatitude(), 0.8);
}

// A receiver that goes on closing its epochs with the time but gives no position in them (none
// at all, or a record that cannot be read): each epoch passes the last position on again, but
// that is no new position, so once the receiver has given none for longer than the stale limit
// the heartbeat drops it.
TEST_F(GPSMessages, EpochsWithoutAPositionLetTheLastOneGoStale)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    std::string record;
  } cases[] = {{"no record", std::string()}, {"unreadable record", PG(nan, nan, nan)}};
  std::uint32_t tow = 345600000;
  std::uint32_t timeOfDay = 1000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gps->Feed(SG(0.03f, 0.04f));
    gps->Feed(PS(4));
    gps->Feed(PG(0.9, 0.2, 120.5));
    gps->Feed(GT(tow += 1000));
    gps->Feed(Heartbeat(timeOfDay += 1000));
    ASSERT_EQ(gps->PosLatitude(), 0.9);
    // Within the limit the last position stands.
    clock.Advance(1000);
    if (!c.record.empty())
      gps->Feed(c.record);
    gps->Feed(GT(tow += 1000));
    gps->Feed(Heartbeat(timeOfDay += 1000));
    ASSERT_EQ(gps->PosLatitude(), 0.9);
    for (int epoch = 0; epoch < 2; ++epoch) {
      clock.Advance(1000);
      if (!c.record.empty())
        gps->Feed(c.record);
      gps->Feed(GT(tow += 1000));
      gps->Feed(Heartbeat(timeOfDay += 1000));
    }
    EXPECT_EQ(gps->PosLatitude(), JGPS_UnsetDouble);
    EXPECT_EQ(gps->PosFix(), 0);
    EXPECT_GE(Posted(PSM_GNSS_NO_POSITION), 1u);
    clock.Advance(1000);
  }
}

TEST_F(GPSMessages, DataLinkForOtherPortsLeavesNoCorrections)
{
  gps->Feed(ChecksummedTextMessage("DL", "DLINK,2,{C,C,0001,002,0000,0000,98.5},{D,R,0001,003,0000,0000,90.0}"));
  EXPECT_EQ(gps->LinkCorrectionAge(), 1000);
  EXPECT_EQ(gps->LinkQuality(), 0.0);
  EXPECT_EQ(gps->LinkCorrectionType(), GPS_CORRECTION_NONE);
  EXPECT_EQ(Posted(PSM_RADIO_LINK_MESSAGE), 1u);
  // A bad checksum drops the message.
  std::string bad = ChecksummedTextMessage("DL", "DLINK,0,");
  bad[bad.size() - 1] = bad[bad.size() - 1] == '0' ? '1' : '0';
  gps->Feed(bad);
  EXPECT_EQ(Posted(PSM_RADIO_LINK_MESSAGE), 1u);
}

TEST_F(GPSMessages, WeeksModulo1024AreCompleted)
{
  const std::pair<int, int> weeks[] = {{1015, 3063}, {1016, 2040}, {0, 2048}, {1023, 2047}};
  for (const auto& [received, full] : weeks)
    EXPECT_EQ(JGPSFullWeek(received), full) << received;
  gps->Feed(PS(4));
  gps->Feed(UO());
  gps->Feed(PG(0.9, 0.2, 120.5));
  gps->Feed(GT(345600000, 1015));
  SYSTEMTIME t{};
  ASSERT_TRUE(gps->GetUTCTime(t));
  EXPECT_EQ(t.wYear, 2038);
  EXPECT_EQ(t.wMonth, 9);
  EXPECT_EQ(t.wDay, 22);
  EXPECT_EQ(t.wHour, 23);
  EXPECT_EQ(t.wMinute, 59);
  EXPECT_EQ(t.wSecond, 42);
}

TEST_F(GPSMessages, UTCParametersBeyondAWeekGiveNoTime)
{
  gps->Feed(PS(4));
  gps->Feed(PG(0.9, 0.2, 120.5));
  gps->Feed(GT(345600000, 1015));
  for (const double a0 : {1e21, -1e21, 604801.0, std::nan("")}) {
    gps->Feed(BinaryMessage("UO", Bytes(a0) + Bytes(0.0f) + Bytes<std::uint32_t>(345600) + Bytes<std::uint16_t>(1015) +
                                      Bytes<std::int8_t>(18) + Bytes<std::uint8_t>(7) + Bytes<std::uint16_t>(1015) +
                                      Bytes<std::int8_t>(18)));
    SYSTEMTIME t{};
    EXPECT_FALSE(gps->GetUTCTime(t)) << a0;
  }
  // A rate of change that carries the offset beyond a week likewise.
  gps->Feed(BinaryMessage("UO", Bytes(0.0) + Bytes(1e30f) + Bytes<std::uint32_t>(0) + Bytes<std::uint16_t>(1) +
                                    Bytes<std::int8_t>(18) + Bytes<std::uint8_t>(7) + Bytes<std::uint16_t>(1) +
                                    Bytes<std::int8_t>(18)));
  SYSTEMTIME t{};
  EXPECT_FALSE(gps->GetUTCTime(t));
  gps->Feed(UO());
  EXPECT_TRUE(gps->GetUTCTime(t));
}

TEST_F(GPSMessages, AnAnnouncedLeapSecondHoldsFromItsMomentOn)
{
  // The receiver still sends the old count as the current one, with the change announced: the
  // new count, the week (shortened to 1024 weeks or whole) and the day at whose end it comes.
  // The receiver's week is 1015 (whole 3063): Sunday 2038-09-19 to Saturday 2038-09-25.
  struct Case {
    const char* what;
    std::uint16_t leapWeek;
    std::uint8_t day;
    std::int8_t next;
    std::uint32_t timeOfWeek; // seconds
    WORD utcDay, hour, minute, second;
  };
  const Case cases[] = {
      {"the last second before the change", 1015, 3, 19, 3 * 86400 + 17, 21, 23, 59, 59},
      {"just after the change", 1015, 3, 19, 3 * 86400 + 20, 22, 0, 0, 1},
      {"the week given whole", 3063, 3, 19, 3 * 86400 + 20, 22, 0, 0, 1},
      {"a change of last week", 1014, 7, 19, 4 * 86400, 22, 23, 59, 41},
      {"a change of next week", 1016, 7, 19, 4 * 86400, 22, 23, 59, 42},
      {"a second taken away", 1015, 3, 17, 3 * 86400 + 20, 22, 0, 0, 3},
  };
  gps->Feed(PS(4));
  gps->Feed(PG(0.9, 0.2, 120.5));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gps->Feed(BinaryMessage("UO", Bytes(0.0) + Bytes(0.0f) + Bytes<std::uint32_t>(345600) +
                                      Bytes<std::uint16_t>(1015) + Bytes<std::int8_t>(18) + Bytes(c.day) +
                                      Bytes(c.leapWeek) + Bytes(c.next)));
    gps->Feed(GT(c.timeOfWeek * 1000, 1015));
    SYSTEMTIME t{};
    ASSERT_TRUE(gps->GetUTCTime(t));
    EXPECT_EQ(t.wYear, 2038);
    EXPECT_EQ(t.wMonth, 9);
    EXPECT_EQ(t.wDay, c.utcDay);
    EXPECT_EQ(t.wHour, c.hour);
    EXPECT_EQ(t.wMinute, c.minute);
    EXPECT_EQ(t.wSecond, c.second);
  }
}

TEST_F(GPSMessages, ReceiverTimeSetsTheClockOnlyThroughItsSetting)
{
  std::atomic<int> calls{0};
  GPSClockSetting setting;
  setting.Setter = [&](const SYSTEMTIME& t) {
    ++calls;
    return t.wYear == 2038;
  };
  gps->SetClockSetting(setting); // off: the setter is never called
  gps->Feed(PS(4));
  gps->Feed(PG(0.9, 0.2, 120.5));
  gps->Feed(GT(345600000, 1015));
  gps->Feed(UO());
  EXPECT_EQ(calls.load(), 0);

  // On, every time message tries until the computer accepts a time, then no more.
  bool accept = false;
  setting.Enabled = true;
  setting.Setter = [&](const SYSTEMTIME& t) {
    ++calls;
    EXPECT_EQ(t.wYear, 2038);
    return accept;
  };
  gps->SetClockSetting(setting);
  gps->Feed(UO());
  gps->Feed(UO());
  EXPECT_EQ(calls.load(), 2);
  accept = true;
  gps->Feed(UO());
  gps->Feed(UO());
  EXPECT_EQ(calls.load(), 3);
}

// A time of week runs from 0 to 604800 s (in ms) and the week comes modulo 1024: a time message
// past the week's end, one that a signed reading would make negative, or one of a week that is
// no week, is no time. It neither sets the computer's clock nor stamps the epoch's position; the
// last good time stays.
TEST_F(GPSMessages, ATimeOutsideTheWeekIsRefused)
{
  std::vector<SYSTEMTIME> set;
  GPSClockSetting setting;
  setting.Enabled = true;
  setting.Setter = [&](const SYSTEMTIME& t) {
    set.push_back(t);
    return false; // refused by the computer: every time message tries again
  };
  gps->SetClockSetting(setting);
  gps->Feed(PS(4));
  gps->Feed(PG(0.9, 0.2, 120.5));
  gps->Feed(GT(345600000, 1015));
  gps->Feed(UO());
  ASSERT_EQ(set.size(), 1u);
  const SYSTEMTIME good = set.front();
  ASSERT_EQ(good.wYear, 2038);
  const size_t slow = Posted(PSM_NEW_POSITION_SLOW);
  const struct {
    std::uint32_t tow;
    std::uint16_t week;
  } cases[] = {
      {604800000u, 1015},  // the next week's first moment, in this week
      {700000000u, 1015},  // well past the week's end
      {0xFFFFFC18u, 1015}, // -1 s read unsigned
      {345601000u, 1024},  // beyond a week modulo 1024
      {345601000u, 0xFFFE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tow << " week " << c.week);
    set.clear();
    gps->Feed(GT(c.tow, c.week));
    gps->Feed(UO());
    for (const SYSTEMTIME& t : set) {
      EXPECT_EQ(t.wYear, good.wYear);
      EXPECT_EQ(t.wMonth, good.wMonth);
      EXPECT_EQ(t.wDay, good.wDay);
      EXPECT_EQ(t.wHour, good.wHour);
      EXPECT_EQ(t.wMinute, good.wMinute);
      EXPECT_EQ(t.wSecond, good.wSecond);
    }
    EXPECT_EQ(gps->PosMsecsOfWeek(), 345600000u);
    WORD week = 0;
    DWORD ms = 0;
    ASSERT_TRUE(gps->GPSTime(week, ms));
    EXPECT_EQ(week, 1015);
    EXPECT_EQ(Posted(PSM_NEW_POSITION_SLOW), slow);
  }
  // A good time is taken again.
  gps->Feed(GT(345601000, 1015));
  EXPECT_EQ(gps->PosMsecsOfWeek(), 345601000u);
  EXPECT_EQ(Posted(PSM_NEW_POSITION_SLOW), slow + 1);
}

TEST_F(GPSMessages, MessagesOutsideTheirBodiesAreDropped)
{
  // A position record whose checksum sits where its solution type would be.
  const std::string shortPG = BinaryMessage("PG", std::string(28, '\x01'));
  gps->Feed(shortPG);
  gps->Feed(GT(345600000));
  EXPECT_EQ(gps->PosMsecsOfWeek(), 0u);
  // Truncated bodies of every kind are harmless.
  for (const char* id : {"PG", "SG", "DP", "SP", "PS", "XS", "GT", "~~", "VG", "UO", "DL", "RE", "ER", ">>", "ND"}) {
    for (std::size_t n : {0u, 1u, 3u}) {
      std::string m = std::string(id) + "010" + std::string(n, '\x7F');
      gps->Feed(m);
    }
  }
  SUCCEED();
}

// The primary receiver with a second receiver of its own (not wrapped, not a slave) at the high
// rate, whose last slope sensor gives the slope of the line between the two antennas.
struct DualAntennaRig {
  DualAntennaRig(TestGPS& primary, TestClock& clock) : gps(primary), right(L"Right", clock)
  {
    gps.SetAuxiliaryGPS(&right.gps, false, false, false, false);
    std::vector<CSlopeSensor*> sensors;
    gps.GetSlopeSensors(sensors);
    dual = sensors.back();
    gps.ForceFast(true);
    right.gps.ForceFast(true);
  }
  ~DualAntennaRig()
  {
    gps.SetAuxiliaryGPS(nullptr, false, false, false, false);
    right.gps.ForceState(COMMS_DISCONNECTED);
  }
  // One epoch a tenth of a second on: the second receiver's position, unless `auxPosition` is
  // false, then the primary's with the solution `primarySolution`.
  void Epoch(bool auxPosition = true, std::uint8_t primarySolution = 4)
  {
    second += 100;
    if (auxPosition) {
      right.gps.Feed(PS(4));
      right.gps.Feed(PG(0.9, 0.2 + 1e-6, 121.0));
      right.gps.Feed(GT(second));
    }
    gps.Feed(PS(primarySolution));
    gps.Feed(PG(0.9, 0.2, 120.5));
    gps.Feed(GT(second));
  }

  TestGPS& gps;
  gnsstest::FedAuxiliary right;
  TestGPS& aux = right.gps;
  CSlopeSensor* dual = nullptr;
  std::uint32_t second = 345600000;
};

TEST_F(GPSMessages, DualAntennaVectorShorterThanATenthOfAMillimetreIsIgnored)
{
  // At the high rate a second receiver of its own (not wrapped, not a slave) gives the slope of
  // the line between
  // the two antennas; the mounting vector's own gradient comes off only when the vector is longer
  // than 0.0001 m.
  simtest::ScopedLocalization localization(simtest::ScopedLocalization::Calibrated);
  DualAntennaRig rig(*gps, clock);
  auto slopeWith = [&](geo_vector vector) {
    gps->SetDualAntennaVector(vector);
    rig.Epoch();
    double slope = 0.0;
    EXPECT_TRUE(rig.dual->GetSlope(slope));
    return slope;
  };
  // Steep, 0.00007 m long: ignored; the same direction 0.00014 m long: its gradient comes off.
  const double plain = slopeWith({0.0, 0.0, 0.0});
  EXPECT_NEAR(slopeWith({0.0, 0.00005, 0.00005}), plain, 1e-9);
  const geo_vector longer{0.0, 0.0001, 0.0001};
  ASSERT_GT(std::fabs(geo_vector_gradient(longer)), 0.5);
  EXPECT_NEAR(slopeWith(longer), plain - geo_vector_gradient(longer), 1e-9);
}

// The slope between the two antennas holds only while the second receiver has a position: once
// it reports none, or its link is gone, the primary's next epoch marks the slope invalid, since the
// second antenna's last point no longer stands where it is; its next position makes it valid again.
TEST_F(GPSMessages, DualAntennaSlopeGoesInvalidWhenTheSecondReceiverLosesItsPosition)
{
  simtest::ScopedLocalization localization(simtest::ScopedLocalization::Calibrated);
  DualAntennaRig rig(*gps, clock);
  TestGPS& aux = rig.aux;
  CSlopeSensor* dual = rig.dual;
  const struct {
    const char* name;
    void (*lose)(TestGPS&, std::uint32_t);
  } losses[] = {{"no position in its fix",
                 [](TestGPS& a, std::uint32_t at) {
                   a.Feed(PS(0));
                   a.Feed(GT(at));
                 }},
                {"its link gone", [](TestGPS& a, std::uint32_t) { a.ForceState(COMMS_DISCONNECTED); }}};
  for (const auto& loss : losses) {
    SCOPED_TRACE(loss.name);
    aux.ForceState(COMMS_CONNECTED);
    rig.Epoch();
    ASSERT_TRUE(dual->SlopeValid());
    loss.lose(aux, rig.second + 100);
    rig.Epoch(false);
    EXPECT_FALSE(dual->SlopeValid());
    aux.ForceState(COMMS_CONNECTED);
    rig.Epoch();
    EXPECT_TRUE(dual->SlopeValid());
  }
}

// Likewise when the primary receiver itself has no position, by its fix or by the heartbeat
// dropping a stale one: the slope stands only on both antennas' points.
TEST_F(GPSMessages, DualAntennaSlopeGoesInvalidWhenThePrimaryLosesItsPosition)
{
  simtest::ScopedLocalization localization(simtest::ScopedLocalization::Calibrated);
  DualAntennaRig rig(*gps, clock);
  CSlopeSensor* dual = rig.dual;
  std::uint32_t timeOfDay = 1000;
  const struct {
    const char* name;
    std::function<void()> lose;
  } losses[] = {{"no position in its fix", [&] { rig.Epoch(true, 0); }},
                {"its position gone stale", [&] {
                   clock.Advance(gnsstest::FastWaits().StalePosition + 1);
                   gps->Feed(Heartbeat(timeOfDay += 1000));
                 }}};
  for (const auto& loss : losses) {
    SCOPED_TRACE(loss.name);
    rig.Epoch();
    ASSERT_TRUE(dual->SlopeValid());
    loss.lose();
    EXPECT_FALSE(dual->SlopeValid());
    rig.Epoch();
    EXPECT_TRUE(dual->SlopeValid());
  }
}

// The slope a second receiver of its own gives is that receiver's alone: the primary's attitude
// sentences and heading-system baselines neither overwrite its value nor make it valid again once
// the second receiver lost its position, whichever axis the slope is on.
TEST_F(GPSMessages, AttitudeMessagesLeaveTheSlopeOfASecondReceiverOfItsOwn)
{
  simtest::ScopedLocalization localization(simtest::ScopedLocalization::Calibrated);
  gps->ForceState(COMMS_DISCONNECTED);
  gps->SetOstrevelMode(); // baselines come wrapped on port 'd'
  gps->ForceState(COMMS_CONNECTED);
  DualAntennaRig rig(*gps, clock);
  auto sentence = [&](const std::string& text) {
    // As the read thread hands it over: after the '$', without CR LF.
    const std::string inner = text.substr(1, text.find_last_not_of("\r\n"));
    gps->DecodeNMEASentence(inner.c_str(), 5000);
  };
  const struct {
    const char* name;
    SlopeSensorAxis axis;
    std::function<void()> send;
  } messages[] = {
      {"attitude sentence", SLOPE_AXIS_CROSS, [&] { sentence(gnsstest::AttitudeSentence(201.75, 4.5)); }},
      {"heading sentence", SLOPE_AXIS_CROSS, [&] { sentence(gnsstest::VisorSentence(12.5, -3.25)); }},
      {"baseline, cross axis", SLOPE_AXIS_CROSS,
       [&] { gps->Feed(gnsstest::WrappedMessage('d', gnsstest::BaselineMessage(0.3, 0.9, 0.2, 0.004, 4))); }},
      {"baseline, main axis", SLOPE_AXIS_MAIN,
       [&] { gps->Feed(gnsstest::WrappedMessage('d', gnsstest::BaselineMessage(0.3, 0.9, 0.2, 0.004, 4))); }},
  };
  for (const auto& message : messages) {
    SCOPED_TRACE(message.name);
    rig.dual->SetAxis(message.axis);
    rig.aux.ForceState(COMMS_CONNECTED);
    rig.Epoch();
    double between = 0.0;
    ASSERT_TRUE(rig.dual->GetSlope(between));
    ASSERT_TRUE(rig.dual->SlopeValid());
    message.send();
    double slope = 0.0;
    ASSERT_TRUE(rig.dual->GetSlope(slope));
    EXPECT_EQ(slope, between);
    EXPECT_TRUE(rig.dual->SlopeValid());
    rig.aux.ForceState(COMMS_DISCONNECTED);
    rig.Epoch(false);
    ASSERT_FALSE(rig.dual->SlopeValid());
    message.send();
    EXPECT_FALSE(rig.dual->SlopeValid());
  }
}

} // namespace gps_messages_test
