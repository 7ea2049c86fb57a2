// The driver against the emulated box: opening, the request exchange, the sensor stream and its
// loss, parameters, set points, and closing.
#include "dovrel/tests/support/kordel/KordelRig.h"

#include "dovrel/dialogs/ValveOffsetsDlg.h"
#include "dovrel/kordel/KordelSensors.h"
#include "dovrel/sensor/MenuTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <numeric>
#include <string>
#include <thread>

using namespace kordeltest;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The descriptors the test program holds open: files, sockets, ports.
std::size_t OpenDescriptors()
{
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

std::vector<Received> CommandsOf(const KordelBox& box, std::uint8_t id)
{
  std::vector<Received> out;
  for (const Received& r : box.Commands())
    if (r.id == id)
      out.push_back(r);
  return out;
}

TEST(KordelDriver, OpensAndReadsFirmwareAndSerialNumbers)
{
  Rig rig;
  rig.box().SetFirmwareVersion(215);
  rig.box().SetSerialNumbers(0x11223344, 0x55667788);
  ASSERT_TRUE(rig.Open());
  EXPECT_EQ(rig.driver.GetFirmwareVersion(), 215);
  EXPECT_EQ(rig.driver.FirmwareVersion(), CString(L"2.15"));
  ASSERT_TRUE(Await([&] { return rig.driver.AssemblySerialNumber() != 0; }));
  EXPECT_EQ(rig.driver.BoardSerialNumber(), 0x11223344u);
  EXPECT_EQ(rig.driver.AssemblySerialNumber(), 0x55667788u);
  rig.driver.CloseComms();
  EXPECT_EQ(rig.driver.ControlCommsState(), COMMS_DISCONNECTED);
}

TEST(KordelDriver, ANewFileTakesEveryMissingValueFromTheBoxOnce)
{
  Rig rig;
  rig.box().SetValue(0x29, {}, 33);  // smart link
  rig.box().SetValue(0x27, {}, 4);   // deadband
  rig.box().SetValue(0x16, {0, 0}, 120);
  ASSERT_TRUE(rig.Open());
  ASSERT_TRUE(Await([&] { return rig.box().Count(0x62) >= 1; })); // the last step: the working window
  rig.driver.CloseComms();
  const XMLKordel r = rig.driver.Parameters();
  EXPECT_EQ(r.SmartLink, 33);
  EXPECT_EQ(r.ElevationDeadband, 4);
  EXPECT_EQ(r.LeftRaiseElevationValveOffset, 120);
  EXPECT_EQ(r.LeftValveType, 7); // from the valve-settings reply
  EXPECT_EQ(r.LeftValvePWMFrequency, 6);
  EXPECT_TRUE(rig.driver.ParametersModified());
  EXPECT_FALSE(rig.driver.ParametersModified());
  // Boost raise only, which a new record holds as 0, is sent rather than read.
  const auto boost = CommandsOf(rig.box(), 0x55);
  ASSERT_FALSE(boost.empty());
  EXPECT_EQ(boost.front().data, (Bytes{0x00, 0x00}));
  // The boost values go out as 0 while the boost is not shown.
  for (std::uint8_t id : {0x2D, 0x2E, 0x2F, 0x30}) {
    const auto sent = CommandsOf(rig.box(), id);
    ASSERT_EQ(sent.size(), 1u) << int(id);
    EXPECT_EQ(sent.front().data, (Bytes{0, 0})) << int(id);
  }
}

// Every value a new record lacks comes from the box, each from its own command and selector, in
// the record's units.
TEST(KordelDriver, ANewFileTakesEachMissingValueFromItsOwnSetting)
{
  using R = XMLKordel;
  const struct {
    const char* name;
    std::uint8_t id;
    Bytes selector;
    std::uint16_t boxValue;
    std::function<double(const R&)> field;
    double expected;
  } cases[] = {
      {"left raise offset", 0x16, {0, 0}, 101, [](const R& r) { return r.LeftRaiseElevationValveOffset; }, 101},
      {"left lower offset", 0x16, {0, 1}, 102, [](const R& r) { return r.LeftLowerElevationValveOffset; }, 102},
      {"right raise offset", 0x16, {1, 0}, 103, [](const R& r) { return r.RightRaiseElevationValveOffset; }, 103},
      {"right lower offset", 0x16, {1, 1}, 104, [](const R& r) { return r.RightLowerElevationValveOffset; }, 104},
      {"left side-shift offset", 0x16, {2, 0}, 105, [](const R& r) { return r.LeftSideShiftValveOffset; }, 105},
      {"right side-shift offset", 0x16, {2, 1}, 106, [](const R& r) { return r.RightSideShiftValveOffset; }, 106},
      {"raise gain", 0x18, {}, 21, [](const R& r) { return r.RaiseElevationValveGain; }, 21},
      {"lower gain", 0x39, {}, 22, [](const R& r) { return r.LowerElevationValveGain; }, 22},
      {"slope gain", 0x17, {}, 23, [](const R& r) { return r.SlopeValveGain; }, 23},
      {"left side-shift gain", 0x61, {1}, 24, [](const R& r) { return r.LeftSideShiftValveGain; }, 24},
      {"right side-shift gain", 0x61, {0}, 25, [](const R& r) { return r.RightSideShiftValveGain; }, 25},
      {"joystick elevation null", 0x38, {0}, 128, [](const R& r) { return r.JoystickElevNull; }, 50},
      {"joystick tilt null", 0x38, {1}, 77, [](const R& r) { return r.JoystickTiltNull; }, 70},
      {"deadband", 0x27, {}, 4, [](const R& r) { return r.ElevationDeadband; }, 4},
      {"smart link", 0x29, {}, 33, [](const R& r) { return r.SmartLink; }, 33},
      {"blade time constant", 0x25, {}, 34, [](const R& r) { return r.BladeTimeConstant; }, 34},
      {"main-slope cut-out", 0x26, {}, 35, [](const R& r) { return r.MainfallCutout; }, 35},
      {"switch configuration", 0x14, {}, 0x10, [](const R& r) { return double(r.SwitchConfiguration); }, 5},
      {"cross-slope offset", 0x1E, {}, 40, [](const R& r) { return r.CrossSlopeOffset; }, 0.01},
      {"main-slope offset", 0x1D, {}, std::uint16_t(-80), [](const R& r) { return r.MainSlopeOffset; }, -0.02},
      {"blade main-slope offset", 0x5E, {}, 20, [](const R& r) { return r.BladeMainSlopeOffset; }, 0.005},
      {"rotation offset", 0x1F, {}, 3, [](const R& r) { return r.RotationOffset; }, 3 * M_PI / 180},
      {"left average", 0x35, {0}, 11, [](const R& r) { return r.LeftAverage; }, 11},
      {"right average", 0x35, {1}, 12, [](const R& r) { return r.RightAverage; }, 12},
      {"working window", 0x62, {}, 450, [](const R& r) { return r.WorkingWindow; }, 450},
  };
  Rig rig;
  for (const auto& c : cases)
    rig.box().SetValue(c.id, c.selector, c.boxValue);
  ASSERT_TRUE(rig.Open());
  const XMLKordel r = rig.driver.Parameters();
  for (const auto& c : cases)
    EXPECT_NEAR(c.field(r), c.expected, 1e-12) << c.name;
  // Both valves from their settings replies (type, drive, current, hysteresis, dither, dither
  // frequency, PWM frequency as the box sends them).
  for (const auto& side : {std::array<double, 7>{double(r.LeftValveType), double(r.LeftValveDrive),
                                                 double(r.LeftValveMaxCurrent), double(r.LeftValveHysteresis),
                                                 double(r.LeftDither), double(r.LeftValveDitherFrequency),
                                                 double(r.LeftValvePWMFrequency)},
                           std::array<double, 7>{double(r.RightValveType), double(r.RightValveDrive),
                                                 double(r.RightValveMaxCurrent), double(r.RightValveHysteresis),
                                                 double(r.RightDither), double(r.RightValveDitherFrequency),
                                                 double(r.RightValvePWMFrequency)}})
    EXPECT_EQ(side, (std::array<double, 7>{7, 1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(rig.driver.ParametersModified());
  EXPECT_FALSE(rig.driver.ParametersModified());
}

TEST(KordelDriver, RecordValuesArePushedAndTheDifferentialGainFollowsTheSlopeGain)
{
  Rig rig;
  XMLKordel record = rig.driver.Parameters();
  record.SlopeValveGain = 12;
  record.DifferentialGain = {{0, 10, 3}, {11, 20, 5}, {11, 30, 7}};
  rig.driver.SetParameters(record);
  ASSERT_TRUE(rig.Open());
  ASSERT_TRUE(Await([&] { return rig.box().Count(0x37) >= 1; }));
  EXPECT_EQ(CommandsOf(rig.box(), 0x17).front().data, (Bytes{12, 0}));
  EXPECT_EQ(CommandsOf(rig.box(), 0x37).front().data, (Bytes{5, 0}));
}

// The record holds the working window in millimetres; the opening hands the box those very
// millimetres and the record keeps them, for every value (some, such as 1001, are not whole
// millimetres again once divided by 1000 and multiplied back).
TEST(KordelDriver, TheRecordsWorkingWindowReachesTheBoxUnchanged)
{
  for (std::uint16_t mm :
       {std::uint16_t(450), std::uint16_t(1001), std::uint16_t(2002), std::uint16_t(4007)}) {
    SCOPED_TRACE(mm);
    Rig rig;
    XMLKordel record = rig.driver.Parameters();
    record.WorkingWindow = mm;
    rig.driver.SetParameters(record);
    ASSERT_TRUE(rig.Open());
    ASSERT_TRUE(Await([&] { return rig.box().Count(0x62) >= 1; }));
    EXPECT_EQ(CommandsOf(rig.box(), 0x62).front().data,
              (Bytes{std::uint8_t(mm & 0xFF), std::uint8_t(mm >> 8)}));
    rig.driver.CloseComms();
    EXPECT_EQ(rig.driver.Parameters().WorkingWindow, mm);
  }
}

TEST(KordelDriver, JoystickNullTravelsAsRawCounts)
{
  Rig rig;
  ASSERT_TRUE(rig.Open());
  rig.box().ClearCommands();
  EXPECT_TRUE(rig.driver.SetJoystickElevNull(50));
  const auto sent = CommandsOf(rig.box(), 0x38);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent.front().data, (Bytes{0, 128, 0}));
  EXPECT_EQ(rig.driver.JoystickElevNull(), 50);
}

TEST(KordelDriver, ElevationOffsetMovesTheBoxSetPoint)
{
  Rig rig;
  ASSERT_TRUE(rig.Open());
  rig.box().SetValue(0x20, {0}, 300);
  rig.box().ClearCommands();
  EXPECT_TRUE(rig.driver.SetElevationOffset(SMP_IMPLEMENT_LEFT, 1.200, false));
  EXPECT_TRUE(rig.driver.SetElevationOffset(SMP_IMPLEMENT_LEFT, 1.250, true));
  const auto sent = CommandsOf(rig.box(), 0x20);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back().data, (Bytes{0, 350 & 0xFF, 350 >> 8}));
  EXPECT_NEAR(rig.driver.ElevationOffset(SMP_IMPLEMENT_LEFT), 1.250, 1e-9);
  rig.box().ClearCommands();
  EXPECT_TRUE(rig.driver.OffsetSetPoint(SMP_IMPLEMENT_LEFT, 0.0));
  EXPECT_EQ(rig.box().Count(0x20), 0u);
}

// The record keeps the sensor offsets in radians, as the box's counts were converted (slopes
// ÷ 4000, rotation in whole degrees); the opening hands each back to the box as the same count,
// also those whose radians converted back fall just short of it (11 and 30 degrees).
TEST(KordelDriver, TheRecordsSensorOffsetsReachTheBoxAsTheirCounts)
{
  using R = XMLKordel;
  const struct {
    const char* name;
    std::uint8_t id;
    double R::*field;
    double radians;
    std::int16_t sent;
  } cases[] = {
      {"rotation 11", 0x1F, &R::RotationOffset, 11 * M_PI / 180, 11},
      {"rotation 30", 0x1F, &R::RotationOffset, 30 * M_PI / 180, 30},
      {"rotation -44", 0x1F, &R::RotationOffset, -44 * M_PI / 180, -44},
      {"cross slope", 0x1E, &R::CrossSlopeOffset, 1001 / 4000.0, 1001},
      {"main slope", 0x1D, &R::MainSlopeOffset, -1003 / 4000.0, -1003},
      {"blade main slope", 0x5E, &R::BladeMainSlopeOffset, 1005 / 4000.0, 1005},
      {"still truncated", 0x1F, &R::RotationOffset, 11.9 * M_PI / 180, 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    XMLKordel record = rig.driver.Parameters();
    record.*c.field = c.radians;
    rig.driver.SetParameters(record);
    ASSERT_TRUE(rig.Open());
    ASSERT_TRUE(Await([&] { return rig.box().Count(0x62) >= 1; })); // the last step of the opening
    const auto sent = CommandsOf(rig.box(), c.id);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front().data,
              (Bytes{std::uint8_t(c.sent & 0xFF), std::uint8_t(std::uint16_t(c.sent) >> 8)}));
  }
}

// Lengths go to the box in whole millimetres, truncated; a length that is a whole number of
// millimetres arrives as that number, though its metres as a double times 1000 fall just short
// of it (1.001 m, a set point of 1000 mm nudged by 1 mm, 0.001 m more than a set point of 1 mm).
TEST(KordelDriver, WholeMillimetresReachTheBoxWhole)
{
  const struct {
    const char* name;
    std::uint8_t id;
    std::uint16_t boxSetPoint;
    std::function<void(CKordel&)> act;
    std::int16_t sent;
  } cases[] = {
      {"nudged up", 0x20, 1000, [](CKordel& k) { k.OffsetSetPoint(SMP_IMPLEMENT_LEFT, 0.001); }, 1001},
      {"nudged up by 10", 0x20, 11, [](CKordel& k) { k.OffsetSetPoint(SMP_IMPLEMENT_LEFT, 0.010); }, 21},
      {"set directly", 0x20, 0, [](CKordel& k) { k.SetElevationOffsetDirect(SMP_IMPLEMENT_LEFT, 1.001); },
       1001},
      {"set below grade", 0x20, 0, [](CKordel& k) { k.SetElevationOffsetDirect(SMP_IMPLEMENT_LEFT, -1.001); },
       -1001},
      {"offset moved", 0x20, 1,
       [](CKordel& k) {
         k.SetElevationOffset(SMP_IMPLEMENT_LEFT, 1.200, false);
         k.SetElevationOffset(SMP_IMPLEMENT_LEFT, 1.210, true);
       },
       11},
      {"laser", 0x64, 0, [](CKordel& k) { k.SetLaserElevation(SMP_IMPLEMENT_LEFT, 1.001); }, 1001},
      {"still truncated", 0x20, 0, [](CKordel& k) { k.SetElevationOffsetDirect(SMP_IMPLEMENT_LEFT, 0.0129); },
       12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    ASSERT_TRUE(rig.Open());
    rig.box().SetValue(0x20, {0}, c.boxSetPoint);
    rig.box().ClearCommands();
    c.act(rig.driver);
    const auto sent = CommandsOf(rig.box(), c.id);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().data,
              (Bytes{0, std::uint8_t(c.sent & 0xFF), std::uint8_t(std::uint16_t(c.sent) >> 8)}));
  }
  Rig rig;
  ASSERT_TRUE(rig.Open());
  rig.box().ClearCommands();
  rig.driver.SetWorkingWindow(1.001);
  const auto window = CommandsOf(rig.box(), 0x62);
  ASSERT_EQ(window.size(), 1u);
  EXPECT_EQ(window.front().data, (Bytes{1001 & 0xFF, 1001 >> 8}));
  EXPECT_EQ(rig.driver.Parameters().WorkingWindow, 1001);
}

// A box without a set point answers the query with its no-value word (0xFFFF, or 0x7FFF after the
// 15-bit mask); read as a number it showed as a set point of -1 mm (-0.003 ft). Every set-point
// path reads it as unset and sends nothing built on it.
TEST(KordelDriver, TheBoxsNoValueWordIsNoSetPoint)
{
  for (std::uint16_t word : {std::uint16_t(0xFFFF), std::uint16_t(0x7FFF)}) {
    SCOPED_TRACE(word);
    Rig rig;
    rig.box().SetValue(0x20, {0}, word);
    ASSERT_TRUE(rig.Open());
    // The opening asked for the initial set points and got the word.
    EXPECT_TRUE(kordel::IsUnset(rig.driver.ElevationSetpoint(SMP_IMPLEMENT_LEFT)));
    EXPECT_TRUE(kordel::IsUnset(rig.driver.ElevationSetpoint(SMP_BODY_RIGHT))); // never set on the box
    rig.box().ClearCommands();
    EXPECT_FALSE(rig.driver.SetElevationOffset(SMP_IMPLEMENT_LEFT, 1.200, false));
    EXPECT_FALSE(rig.driver.SetElevationOffset(SMP_IMPLEMENT_LEFT, 1.250, true));
    EXPECT_TRUE(kordel::IsUnset(rig.driver.ElevationOffset(SMP_IMPLEMENT_LEFT)));
    EXPECT_TRUE(kordel::IsUnset(rig.driver.SetElevationOnGrade(SMP_IMPLEMENT_LEFT, 1.0)));
    EXPECT_FALSE(rig.driver.OffsetSetPoint(SMP_BODY_LEFT, 0.05));
    for (const Received& r : CommandsOf(rig.box(), 0x20))
      EXPECT_EQ(kordel::U16(&r.data[1]), 0xFFFF) << "only queries go out"; // no set point built on the word
    // Once the box holds one, it is read as it stands.
    rig.box().SetValue(0x20, {0}, std::uint16_t(-250));
    EXPECT_NEAR(rig.driver.ElevationSetpoint(SMP_IMPLEMENT_LEFT), -0.250, 1e-12);
  }
}

TEST(KordelDriver, SetPointsRefuseMountPointsOtherThanTheFour)
{
  Rig rig;
  ASSERT_TRUE(rig.Open());
  rig.box().ClearCommands();
  for (SensorMountPoint mount : {SMP_BODY_MIDDLE, SMP_BODY, SMP_IMPLEMENT_MIDDLE, SMP_IMPLEMENT_LEFT_AND_RIGHT, SMP_POLE}) {
    EXPECT_FALSE(rig.driver.SetElevationOffset(mount, 1.0, true)) << mount;
    EXPECT_FALSE(rig.driver.SetElevationOffsetDirect(mount, 1.0)) << mount;
    EXPECT_TRUE(kordel::IsUnset(rig.driver.ElevationSetpoint(mount))) << mount;
    EXPECT_TRUE(kordel::IsUnset(rig.driver.SetElevationOnGrade(mount, 1.0))) << mount;
    EXPECT_FALSE(rig.driver.DoMatch(mount)) << mount;
    EXPECT_FALSE(rig.driver.OffsetSetPoint(mount, 0.1)) << mount;
    EXPECT_FALSE(rig.driver.SetLaserElevation(mount, 0.1)) << mount;
    EXPECT_EQ(rig.driver.GetElevationSensor(mount), nullptr) << mount;
  }
  EXPECT_TRUE(rig.box().Commands().empty());
}

TEST(KordelDriver, ARefusedQueryTriesThreeTimesThenGivesTheCachedValue)
{
  Rig rig;
  XMLKordel record = rig.driver.Parameters();
  record.SmartLink = 7;
  rig.driver.SetParameters(record);
  ASSERT_TRUE(rig.Open());
  ASSERT_TRUE(Await([&] { return rig.box().Count(0x62) >= 1; }));
  rig.box().Refuse(0x29);
  rig.box().ClearCommands();
  EXPECT_EQ(rig.driver.SmartLink(), 7);
  EXPECT_EQ(rig.box().Count(0x29), 3u);
  // A setter the box refuses fails, but the record keeps the new value.
  EXPECT_FALSE(rig.driver.SetSmartLink(9));
  EXPECT_EQ(rig.driver.Parameters().SmartLink, 9);
}

class KordelOverEachLink : public ::testing::TestWithParam<LinkKind> {};

// A box that answers one command late: the answer of a query's timed-out attempt arrives after
// the query took its retry's answer, when the next query of the same kind (another side's
// setting) waits. That answer is the first query's, and the next query must not take it for its
// own; it retries and gets its own value.
TEST_P(KordelOverEachLink, ALateAnswerIsNotTakenByTheNextRequestOfItsKind)
{
  Rig rig(GetParam());
  ASSERT_TRUE(rig.Open());
  rig.box().SetValue(0x35, {0}, 11);
  rig.box().SetValue(0x35, {1}, 12);
  rig.box().AnswerOneLate(0x35);
  rig.box().ClearCommands();
  // The first attempt's answer comes with the retry: the same query's value either way.
  EXPECT_EQ(rig.driver.LeftAverage(true), 11);
  EXPECT_EQ(rig.driver.RightAverage(true), 12);
  EXPECT_EQ(rig.driver.LeftAverage(true), 11);
  EXPECT_EQ(rig.box().Count(0x35), 6u);
}

// A working box streams its sensor packets behind its answers: a request takes its answer
// whatever the read thread decodes after it, at the first attempt.
TEST_P(KordelOverEachLink, AnAnswerFollowedByASensorPacketIsTakenAtOnce)
{
  Rig rig(GetParam());
  ASSERT_TRUE(rig.Open());
  rig.box().SetValue(0x35, {0}, 11);
  rig.box().FollowRepliesWith(KordelBox::SensorPacket(0, 100, 200));
  rig.box().ClearCommands();
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(rig.driver.LeftAverage(true), 11) << i;
  EXPECT_EQ(rig.box().Count(0x35), 10u) << "a request was sent again";
}

// Opens with the smart-link values `queued` asked while the link connects, the box answering the
// handshake and keeping its replies back from the first exchange after it (a laser set point,
// 0x64): the link says it is open while the connect thread stands in that exchange, so the queue
// holds what was asked and waits for its replay until the test lets the replies go.
::testing::AssertionResult OpenWithTheReplayDue(Rig& rig, const std::vector<unsigned short>& queued)
{
  auto fail = [&rig](const std::string& what) {
    rig.Dump();
    return ::testing::AssertionFailure() << what;
  };
  rig.box().HoldFrom(0x64);
  rig.driver.OpenComms(); // says connecting before it returns: what is asked now is queued
  for (unsigned short value : queued)
    if (!rig.driver.SetSmartLink(value))
      return fail("smart link " + std::to_string(value) + " was refused while connecting");
  if (!rig.box().AwaitCount(0x64, 1))
    return fail("the opening did not reach its first exchange");
  if (!rig.driver.CommsIsOpen())
    return fail("the link does not say it is open");
  return ::testing::AssertionSuccess();
}

// The ids of the commands the box received of those in `kinds`, a repeat of the one before (a
// retry) counted once.
std::vector<std::uint8_t> OrderOf(const KordelBox& box, const std::vector<std::uint8_t>& kinds)
{
  std::vector<std::uint8_t> order;
  for (const Received& r : box.Commands())
    if (std::find(kinds.begin(), kinds.end(), r.id) != kinds.end() && (order.empty() || order.back() != r.id))
      order.push_back(r.id);
  return order;
}

INSTANTIATE_TEST_SUITE_P(Links, KordelOverEachLink,
                         ::testing::Values(LinkKind::Udp, LinkKind::Tcp, LinkKind::Serial),
                         [](const auto& info) { return std::string(LinkName(info.param)); });

TEST_P(KordelOverEachLink, OpeningWhileConnectingStartsNothingAndQueuedSettersReplayInOrder)
{
  Rig rig(GetParam());
  rig.box().SetHold(true);
  rig.driver.OpenComms();
  ASSERT_TRUE(rig.box().AwaitCount(0x13, 1));
  EXPECT_EQ(rig.driver.ControlCommsState(), COMMS_CONNECTING);
  EXPECT_TRUE(rig.driver.OpenComms());
  EXPECT_TRUE(rig.driver.SetSmartLink(11));
  EXPECT_TRUE(rig.driver.SetBladeTimeConstant(12));
  EXPECT_TRUE(rig.driver.SetMainfallCutOut(13));
  EXPECT_EQ(rig.box().Count(0x13), 1u);
  EXPECT_EQ(rig.box().Commands().size(), 1u);
  rig.link->Release();
  ASSERT_TRUE(Await([&] { return rig.driver.CommsIsOpen(); }));
  ASSERT_TRUE(rig.box().AwaitCount(0x26, 1));
  // The laser receivers' set points (0x64) go out before the queue is replayed; on TCP each
  // packet from the box is answered with a keep-alive (0x00).
  std::vector<Received> commands;
  for (const Received& r : rig.box().Commands())
    if (r.id != 0x64 && r.id != 0x00)
      commands.push_back(r);
  ASSERT_GE(commands.size(), 4u);
  EXPECT_EQ(commands[1].id, 0x29);
  EXPECT_EQ(commands[1].data, (Bytes{11, 0}));
  EXPECT_EQ(commands[2].id, 0x25);
  EXPECT_EQ(commands[3].id, 0x26);
}

// The test's clock, counting how often the driver's threads look at it.
class CountingClock : public TestClock {
public:
  DWORD TickCount() const override
  {
    if (std::this_thread::get_id() != m_owner)
      m_looks.fetch_add(1);
    return TestClock::TickCount();
  }
  unsigned Looks() const { return m_looks.load(); }

private:
  const std::thread::id m_owner = std::this_thread::get_id();
  mutable std::atomic<unsigned> m_looks{0};
};

// The opening waits for the firmware's answer to its query for ten times `openAckWait`, however many
// reads that takes (reads of 1 ms here, which a quiet link may end sooner still): the connect thread
// looks at the clock after each, and is still waiting after fifteen (an opening that counted ten
// reads would have given up). A box that answers then is read in the opening; for one that does
// not, the wait ends as the clock passes it.
TEST_P(KordelOverEachLink, TheOpeningWaitsForTheFirmwaresAnswerUntilItsWaitIsOver)
{
  for (bool answers : {true, false}) {
    SCOPED_TRACE(answers ? "answers late" : "never answers");
    Rig rig(GetParam());
    CountingClock clock;
    KordelTiming timing = rig.driver.Timing();
    timing.clock = &clock;
    timing.readTimeOut = 1;
    timing.openAckWait = 60000;
    rig.driver.SetTiming(timing);
    rig.box().SetFirmwareVersion(231);
    rig.box().SetHold(true);
    rig.driver.OpenComms();
    ASSERT_TRUE(rig.box().AwaitCount(0x13, 1));
    const unsigned looks = clock.Looks();
    ASSERT_TRUE(Await([&] { return clock.Looks() >= looks + 15 || rig.driver.FailedOpens() > 0; }));
    ASSERT_EQ(rig.driver.FailedOpens(), 0) << "the opening gave up before its wait was over";
    EXPECT_EQ(rig.driver.ControlCommsState(), COMMS_CONNECTING);
    if (answers) {
      rig.link->Release();
      ASSERT_TRUE(rig.box().AwaitCount(0x11, 1)) << "the opening did not reach its stream request";
      ASSERT_TRUE(Await([&] { return rig.driver.CommsIsOpen(); }));
      EXPECT_EQ(rig.driver.GetFirmwareVersion(), 231);
      EXPECT_EQ(rig.box().Count(0x13), 1u) << "the opening's answer was not read, and the version asked again";
    } else {
      clock.Advance(600000);
      ASSERT_TRUE(Await([&] { return rig.driver.FailedOpens() == 1; }));
      EXPECT_TRUE(Await([&] { return rig.driver.ControlCommsState() == COMMS_DISCONNECTED; }));
      EXPECT_EQ(rig.box().Count(0x13), 1u);
    }
    rig.driver.CloseComms();
  }
}

// A box that never answers ends the opening's wait within milliseconds of ten `openAckWait`s,
// whatever the time-out of each read (five seconds here, which ten reads of would take nearly a
// minute).
TEST_P(KordelOverEachLink, ASilentBoxEndsTheOpeningsWaitByItsBound)
{
  Rig rig(GetParam());
  KordelTiming timing = rig.driver.Timing();
  timing.readTimeOut = 5000;
  timing.openAckWait = 1;
  rig.driver.SetTiming(timing);
  rig.box().SetSilent(true);
  const auto start = std::chrono::steady_clock::now();
  rig.driver.OpenComms();
  ASSERT_TRUE(Await([&] { return rig.driver.FailedOpens() == 1; }));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
  EXPECT_TRUE(Await([&] { return rig.driver.ControlCommsState() == COMMS_DISCONNECTED; }));
}

// An opening the box does not answer gives its link back as it fails: the port or connection it
// opened is closed then, not held (a serial port kept from every other program) until a later
// opening, which never comes once the retries have stopped; the close that follows finds the
// driver disconnected and leaves the link alone. (A UDP link's socket is shared by the users of
// its local port and stays while the driver lives.)
TEST(KordelDriver, AFailedOpeningClosesThePortOrConnectionItOpened)
{
  for (const LinkKind kind : {LinkKind::Tcp, LinkKind::Serial}) {
    SCOPED_TRACE(LinkName(kind));
    Rig rig(kind);
    KordelTiming timing = rig.driver.Timing();
    timing.readTimeOut = 1;
    timing.openAckWait = 1;
    rig.driver.SetTiming(timing);
    rig.box().SetSilent(true);
    const std::size_t before = OpenDescriptors();
    for (int i = 1; i <= 2; ++i) {
      rig.driver.OpenComms();
      ASSERT_TRUE(Await([&] { return rig.driver.FailedOpens() == i; }));
      // The TCP box closes its end of the connection once it sees the driver's end go.
      EXPECT_TRUE(Await([&] { return OpenDescriptors() == before; }))
          << OpenDescriptors() - before << " more open after failed opening " << i;
    }
    rig.driver.CloseComms();
    EXPECT_EQ(OpenDescriptors(), before);
  }
}

// A setter called once the link says it is open, while the connect thread has not yet replayed
// what was queued during the handshake, goes out after the queue: the box ends on the value set
// last. The box keeps its replies back from the start, so the connect thread stands in its first
// exchange after the handshake (a laser set point, 0x64) until the test lets the replies go.
TEST_P(KordelOverEachLink, ASetterCalledBeforeTheQueueIsReplayedGoesOutAfterIt)
{
  Rig rig(GetParam());
  ASSERT_TRUE(OpenWithTheReplayDue(rig, {11, 12}));
  EXPECT_TRUE(rig.driver.SetSmartLink(13));
  rig.link->Release();
  ASSERT_TRUE(rig.box().AwaitCount(0x29, 3)) << "a setter was lost";
  ASSERT_TRUE(Await([&] { return rig.box().Value(0x29) == 13; }));
  std::vector<Bytes> sent;
  for (const Received& r : CommandsOf(rig.box(), 0x29))
    if (sent.empty() || sent.back() != r.data) // a retry of an unanswered attempt counts once
      sent.push_back(r.data);
  EXPECT_EQ(sent, (std::vector<Bytes>{{11, 0}, {12, 0}, {13, 0}}));
}

// The stream request (the read thread renews it when the sensor data stop) goes the requests' way:
// made once the link says it is open but before the queue is replayed, it goes out after the queue
// rather than ahead of it, and once: the box does not answer it.
TEST_P(KordelOverEachLink, AStreamRequestMadeBeforeTheQueueIsReplayedGoesOutAfterIt)
{
  Rig rig(GetParam());
  const std::uint8_t stop = kordel::CommandFor(KORDEL_StopSensorData)->id;
  ASSERT_TRUE(OpenWithTheReplayDue(rig, {11}));
  rig.driver.EnableSensorDataStream(false);
  rig.link->Release();
  ASSERT_TRUE(rig.box().AwaitCount(0x11, 1));
  const std::vector<std::uint8_t> order = OrderOf(rig.box(), {0x29, stop});
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(order.front(), 0x29) << "the stream request overtook the queue";
  EXPECT_NE(std::find(order.begin(), order.end(), stop), order.end()) << "the stream request was lost";
  // Replayed as it is sent on an open link: once, waiting for no answer (the box sends none).
  EXPECT_EQ(rig.box().Count(stop), 1u);
}

// The read thread renews the stream on every pass while the sensor data are missing: renewals made
// while the queue waits for its replay join it once, not once each (they would fill the queue, and
// a full queue refuses the requests callers make), and a switch the other way is no renewal: it
// joins after them, goes out once, and is followed by what was asked after it.
TEST_P(KordelOverEachLink, RenewalsOfTheStreamBeforeTheReplayJoinTheQueueOnce)
{
  Rig rig(GetParam());
  const std::uint8_t stop = kordel::CommandFor(KORDEL_StopSensorData)->id;
  const std::uint8_t start = kordel::CommandFor(KORDEL_StartSensorData)->id;
  ASSERT_TRUE(OpenWithTheReplayDue(rig, {11}));
  for (int pass = 0; pass < 60; ++pass)
    rig.driver.EnableSensorDataStream(false);
  for (int pass = 0; pass < 60; ++pass)
    rig.driver.EnableSensorDataStream(true);
  EXPECT_TRUE(rig.driver.SetSmartLink(12)) << "the renewals filled the queue";
  rig.link->Release();
  // The opening ends with a start of its own, after the queue: two starts in all.
  ASSERT_TRUE(rig.box().AwaitCount(start, 2));
  ASSERT_TRUE(rig.box().AwaitCount(0x29, 2));
  EXPECT_EQ(rig.box().Count(stop), 1u);
  EXPECT_EQ(rig.box().Count(start), 2u);
  const std::vector<std::uint8_t> order = OrderOf(rig.box(), {0x29, stop, start});
  ASSERT_GE(order.size(), 4u);
  EXPECT_EQ(std::vector<std::uint8_t>(order.begin(), order.begin() + 4),
            (std::vector<std::uint8_t>{0x29, stop, start, 0x29}))
      << "the queue went out out of order";
}

// More than a queue's worth of requests joins while the queue is replayed, so the replay closes
// its queue and sends the rest while holding off every request made meanwhile. A stream switch
// made then from another thread (it waits for no answer) still goes out after that rest, not
// ahead of requests asked before it, and ahead of the opening's own stream request.
// The box keeps its replies back; the test lets each go once it has asked one more request in the
// slot the replay freed, and asks for the switch while the connect thread waits for the answer to
// the first request of the rest.
TEST_P(KordelOverEachLink, AStreamSwitchMadeWhileTheReplayClosesGoesOutAfterTheRest)
{
  Rig rig(GetParam());
  KordelTiming timing = rig.driver.Timing();
  timing.requestWindow = 10000; // every reply is let go: no attempt waits out its window
  rig.driver.SetTiming(timing);
  const std::uint8_t led = kordel::CommandFor(KORDEL_SetLED)->id;
  const std::uint8_t stop = kordel::CommandFor(KORDEL_StopSensorData)->id;
  const std::uint8_t start = kordel::CommandFor(KORDEL_StartSensorData)->id;
  ASSERT_TRUE(OpenWithTheReplayDue(rig, {}));
  unsigned asked = 0;
  while (asked <= CKordel::kMaxPending)
    ASSERT_TRUE(rig.driver.SetLeftLED(++asked)) << "the queue refused request " << asked;
  auto replayClosed = [&] {
    const auto traces = rig.driver.Traces();
    return std::find(traces.begin(), traces.end(), "Kordel replay closed\r\n") != traces.end();
  };
  auto lastCommand = [&] {
    const std::vector<Received> commands = rig.box().Commands();
    for (auto r = commands.rbegin(); r != commands.rend(); ++r)
      if (r->id != 0x00) // the keep-alive the TCP link answers each packet with
        return r->id;
    return std::uint8_t(0);
  };
  bool closed = false;
  for (int round = 0; round < 300 && !closed; ++round) {
    std::vector<std::uint8_t> held;
    ASSERT_TRUE(Await([&] { return !(held = rig.box().TakeHeld()).empty(); })) << "round " << round;
    closed = replayClosed();
    if (closed) {
      rig.driver.EnableSensorDataStream(false); // the connect thread waits for the rest's first answer
    } else if (lastCommand() == led) {
      ASSERT_TRUE(rig.driver.SetLeftLED(++asked)) << "the queue refused request " << asked;
    }
    ASSERT_TRUE(rig.link->Push(held));
  }
  ASSERT_TRUE(closed) << "the replay never closed its queue";
  rig.link->Release();
  ASSERT_TRUE(rig.box().AwaitCount(start, 1)) << "the opening did not reach its stream request";

  std::vector<unsigned> patterns;
  for (const Received& r : CommandsOf(rig.box(), led)) {
    ASSERT_EQ(r.data.size(), 6u);
    patterns.push_back(r.data[2] | r.data[3] << 8 | r.data[4] << 16 | unsigned(r.data[5]) << 24);
  }
  std::vector<unsigned> expected(asked);
  std::iota(expected.begin(), expected.end(), 1u);
  EXPECT_EQ(patterns, expected);
  EXPECT_EQ(rig.box().Count(stop), 1u);
  const std::vector<std::uint8_t> order = OrderOf(rig.box(), {led, stop, start});
  EXPECT_EQ(order, (std::vector<std::uint8_t>{led, stop, start})) << "the stream switch overtook the queue's rest";
}

// A caller that asks again for each answer the box gives (a setter in a control loop, faster than
// the box answers) does not keep the connect thread replaying the queue for ever: the replay ends,
// the opening goes on to its stream request, and every request goes out once, in the order asked.
// The box keeps its replies back and the test lets each go only once the caller has asked again,
// so the queue never runs empty of itself; once the replay has closed its queue the caller's
// request waits for the rest of it, and the test lets the replies go while it waits.
TEST_P(KordelOverEachLink, ACallerAskingForEachAnswerDoesNotKeepTheReplayGoing)
{
  constexpr int kRounds = 400; // the opening takes about 150 round trips
  Rig rig(GetParam());
  KordelTiming timing = rig.driver.Timing();
  timing.requestWindow = 10000; // every reply is let go: no attempt waits out its window
  rig.driver.SetTiming(timing);
  const std::uint8_t led = kordel::CommandFor(KORDEL_SetLED)->id;
  rig.box().HoldFrom(0x64); // the handshake is answered at once (a serial line's reads end soon)
  rig.driver.OpenComms();
  ASSERT_TRUE(rig.box().AwaitCount(0x64, 1));

  // The caller makes request n (its pattern n) once the test has asked for n requests.
  std::mutex lock;
  std::condition_variable wanted;
  int asked = 0;
  bool quit = false;
  std::atomic<int> done{0};
  std::atomic<int> refused{0};
  std::thread caller([&] {
    for (int n = 1;; ++n) {
      {
        std::unique_lock hold(lock);
        wanted.wait(hold, [&] { return quit || asked >= n; });
        if (asked < n)
          return;
      }
      if (!rig.driver.SetLeftLED(unsigned(n)))
        refused.fetch_add(1);
      done.store(n);
    }
  });
  auto askOneMore = [&] {
    std::lock_guard hold(lock);
    wanted.notify_all();
    return ++asked;
  };
  auto replayClosed = [&] {
    const auto traces = rig.driver.Traces();
    return std::find(traces.begin(), traces.end(), "Kordel replay closed\r\n") != traces.end();
  };

  // Each round lets one reply go, once the caller has asked again: its request returns at once
  // while it joins the queue. Once the replay has closed the queue, the caller's request waits for
  // what goes ahead of it, and it asks no more (its later requests would take the direct path
  // beside the opening's own, as any caller's do on an open link).
  // The stream request, the opening's last, is not answered.
  auto streamAsked = [&] { return rig.box().Count(0x11) > 0; };
  bool closed = false, opened = false;
  for (int round = 0; round < kRounds && !opened; ++round) {
    std::vector<std::uint8_t> held;
    if (!Await([&] { return !(held = rig.box().TakeHeld()).empty() || streamAsked(); })) {
      ADD_FAILURE() << "no request reached the box in round " << round;
      rig.Dump();
      break;
    }
    if (!closed) {
      const int n = askOneMore();
      if (!Await([&] { return done.load() >= n || replayClosed(); })) {
        ADD_FAILURE() << "request " << n << " neither returned nor waited for a closed replay";
        break;
      }
      closed = replayClosed();
    }
    opened = streamAsked();
    if (!held.empty())
      rig.link->Push(held);
  }
  EXPECT_TRUE(opened) << "the opening had not reached its stream request after " << kRounds << " round trips";
  {
    std::lock_guard hold(lock);
    quit = true;
    wanted.notify_all();
  }
  rig.link->Release();
  EXPECT_TRUE(rig.box().AwaitCount(0x11, 1)) << "the opening did not reach its stream request";
  caller.join();
  EXPECT_EQ(refused.load(), 0);
  std::vector<unsigned> patterns;
  for (const Received& r : CommandsOf(rig.box(), led)) {
    ASSERT_EQ(r.data.size(), 6u);
    const unsigned pattern = r.data[2] | r.data[3] << 8 | r.data[4] << 16 | unsigned(r.data[5]) << 24;
    if (patterns.empty() || patterns.back() != pattern) // a retry of an unanswered attempt counts once
      patterns.push_back(pattern);
  }
  std::vector<unsigned> expected(std::size_t(done.load()));
  std::iota(expected.begin(), expected.end(), 1u);
  EXPECT_EQ(patterns, expected);
}

// Closing during the handshake returns without the box and without waiting out the handshake's
// wait for the answer or the join limit: on TCP and the serial line the close ends the pending read
// at once (the wait and the read's time-out are 20 s here); the loopback UDP transport polls, so
// there the close waits for at most the one read under way (500 ms here).
TEST(KordelDriver, ClosingDuringAConnectReturnsWithoutTheBox)
{
  const struct {
    LinkKind link;
    int readTimeOut;
  } cases[] = {{LinkKind::Udp, 20000}, {LinkKind::Tcp, 20000}, {LinkKind::Serial, 20000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(LinkName(c.link));
    Rig rig(c.link);
    KordelTiming timing = rig.driver.Timing();
    timing.readTimeOut = c.readTimeOut;
    timing.openAckWait = DWORD(c.readTimeOut);
    timing.joinLimit = 10000;
    rig.driver.SetTiming(timing);
    rig.box().SetSilent(true);
    rig.driver.OpenComms();
    ASSERT_TRUE(rig.box().AwaitCount(0x13, 1));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(rig.driver.CloseComms());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4000));
    EXPECT_EQ(rig.driver.ControlCommsState(), COMMS_DISCONNECTED);
    EXPECT_EQ(rig.driver.FailedOpens(), 1);
    const auto traces = rig.driver.Traces();
    EXPECT_EQ(std::find(traces.begin(), traces.end(), "Kordel connect thread did not end in time\r\n"),
              traces.end());
  }
}

// The test's clock with a gate: while it is shut, every thread but the test's own that asks the
// time is held there. A worker held in it outlasts any close limit, whatever its reads do.
class GatedClock : public TestClock {
public:
  DWORD TickCount() const override
  {
    std::unique_lock hold(m_lock);
    if (std::this_thread::get_id() != m_owner)
      m_opened.wait(hold, [&] { return m_open; });
    return TestClock::TickCount();
  }
  void Shut()
  {
    std::lock_guard hold(m_lock);
    m_open = false;
  }
  void Open()
  {
    std::lock_guard hold(m_lock);
    m_open = true;
    m_opened.notify_all();
  }

private:
  const std::thread::id m_owner = std::this_thread::get_id();
  mutable std::mutex m_lock;
  mutable std::condition_variable m_opened;
  bool m_open = true;
};

TEST(KordelDriver, AThreadThatOutlastsTheCloseLimitIsLogged)
{
  Rig rig;
  GatedClock clock;
  KordelTiming timing = rig.driver.Timing();
  timing.clock = &clock;
  timing.joinLimit = 0;
  rig.driver.SetTiming(timing);
  clock.Shut();
  rig.driver.OpenComms();
  // The first request after the handshake: its attempt asks the time next, and is held there.
  ASSERT_TRUE(rig.box().AwaitCount(0x64, 1));
  // Lets the threads go once the close has given up waiting for the connect thread.
  std::thread opener([&] {
    Await([&] {
      const auto traces = rig.driver.Traces();
      return std::find(traces.begin(), traces.end(), "Kordel connect thread did not end in time\r\n") !=
             traces.end();
    });
    clock.Open();
  });
  EXPECT_TRUE(rig.driver.CloseComms());
  opener.join();
  const auto traces = rig.driver.Traces();
  EXPECT_NE(std::find(traces.begin(), traces.end(), "Kordel connect thread did not end in time\r\n"), traces.end());
  EXPECT_NE(std::find(traces.begin(), traces.end(), "Kordel connect thread deleted\r\n"), traces.end());
  EXPECT_EQ(rig.driver.ControlCommsState(), COMMS_DISCONNECTED);
}

TEST(KordelDriver, FiveFailedOpensStopTheRetries)
{
  Rig rig;
  rig.box().SetSilent(true);
  // A silent box fails each open once the wait for the firmware answer is over: ten waits of 1 ms,
  // not of the rig's 100.
  KordelTiming timing = rig.driver.Timing();
  timing.readTimeOut = 1;
  timing.openAckWait = 1;
  rig.driver.SetTiming(timing);
  for (int i = 1; i <= 5; ++i) {
    EXPECT_TRUE(rig.driver.ShouldRetryCommsOpen());
    rig.driver.OpenComms();
    ASSERT_TRUE(Await([&] { return rig.driver.FailedOpens() == i; }));
    ASSERT_TRUE(Await([&] { return rig.driver.ControlCommsState() == COMMS_DISCONNECTED; }));
  }
  EXPECT_FALSE(rig.driver.ShouldRetryCommsOpen());
}

TEST_P(KordelOverEachLink, AMissingStreamIsRequestedAgainAndCountedOnceThenTheSensorsGoInvalid)
{
  Rig rig(GetParam());
  // The gaps are looked at after each read that found nothing: short reads, so that each step of
  // the test clock is seen within milliseconds (a whole packet still comes at once).
  KordelTiming timing = rig.driver.Timing();
  timing.readTimeOut = 5;
  rig.driver.SetTiming(timing);
  ASSERT_TRUE(rig.Open());
  ASSERT_TRUE(rig.link->Push(rig.box().SensorPacket(0x07, 0, 0, 10)));
  CRotationSensor* rotation = rig.driver.GetRotationSensor(L"");
  ASSERT_TRUE(Await([&] { return rotation->RotationValid(); }));
  const std::size_t before = rig.box().Count(0x11);
  rig.clock.Advance(300);
  ASSERT_TRUE(rig.box().AwaitCount(0x11, before + 3));
  EXPECT_EQ(rig.driver.CommsInterruptedCount(), 1);
  EXPECT_TRUE(rotation->RotationValid()); // 300 ms: still valid
  rig.clock.Advance(800);
  ASSERT_TRUE(Await([&] { return !rotation->RotationValid(); }));
  EXPECT_EQ(rig.driver.CommsInterruptedCount(), 1);
  // Data again, then a new gap: a second interruption.
  ASSERT_TRUE(rig.link->Push(rig.box().SensorPacket(0x07, 0, 0, 10)));
  ASSERT_TRUE(Await([&] { return rotation->RotationValid(); }));
  rig.clock.Advance(300);
  ASSERT_TRUE(Await([&] { return rig.driver.CommsInterruptedCount() == 2; }));
}

TEST(KordelDriver, ControlDataWordsFollowTheUseFlags)
{
  Rig rig;
  ASSERT_TRUE(rig.Open());
  rig.box().ClearCommands();
  rig.driver.SendControlDataA(-0.0123, M_PI / 4, kordel::kUnset);
  rig.driver.SendControlDataB(kordel::kUnset, M_PI / 4, kordel::kUnset);
  rig.driver.EnableAutomatics(false, false);
  rig.driver.SendControlDataA(-0.0123, M_PI / 4, 0.5);
  ASSERT_TRUE(rig.box().AwaitCount(0x10, 3));
  const auto sent = CommandsOf(rig.box(), 0x10);
  EXPECT_EQ(sent[0].data, (Bytes{0xF4, 0x7F, 0xE7, 0x03, 0xFF, 0xFF}));
  EXPECT_EQ(sent[1].data, (Bytes{0xFF, 0xFF, 0xA0, 0x0F, 0xFF, 0xFF}));
  EXPECT_EQ(sent[2].data, (Bytes{0x00, 0x00, 0x00, 0x00, 0xF4, 0x01}));
  EXPECT_EQ(rig.driver.LastSentCrossSlope(), 0);
}

TEST(KordelDriver, CrossTrackErrorOnlyForPositionFourAndOnlyOnce)
{
  Rig rig;
  ASSERT_TRUE(rig.Open());
  rig.box().ClearCommands();
  rig.driver.SetCrossTrackError(SteeringControlPosition(3), 0.2);
  rig.driver.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, 0.0, true);
  rig.driver.SetCrossTrackError(SteeringControlPosition(4), 0.2);
  rig.driver.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, 0.0, true);
  rig.driver.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, 0.0, true);
  ASSERT_TRUE(rig.box().AwaitCount(0x10, 3));
  const auto sent = CommandsOf(rig.box(), 0x10);
  EXPECT_EQ(kordel::U16(&sent[0].data[4]), 0xFFFF);
  EXPECT_EQ(kordel::U16(&sent[1].data[4]), 200);
  EXPECT_EQ(kordel::U16(&sent[2].data[4]), 0xFFFF);
}

TEST_P(KordelOverEachLink, SettingsRoundTripAndEachPacketIsAnsweredOnTcp)
{
  Rig rig(GetParam());
  ASSERT_TRUE(rig.Open());
  EXPECT_TRUE(rig.driver.SetSmartLink(21));
  EXPECT_EQ(rig.driver.SmartLink(), 21);
  rig.box().ClearCommands();
  ASSERT_TRUE(rig.link->Push(rig.box().SensorPacket(KORDEL_AutoLeft)));
  ASSERT_TRUE(Await([&] { return rig.driver.SwitchDataIsValid(); }));
  if (GetParam() == LinkKind::Tcp) {
    ASSERT_TRUE(rig.box().AwaitCount(0x00, 1)); // 02 00 00 00 03 back to the box
  } else {
    EXPECT_EQ(rig.box().Count(0x00), 0u);
  }
  rig.driver.CloseComms();
  EXPECT_TRUE(rig.driver.CommsDisconnected());
}

TEST_P(KordelOverEachLink, AnOverlongPacketIsDroppedAndTheNextOneRead)
{
  Rig rig(GetParam());
  ASSERT_TRUE(rig.Open());
  Bytes overlong{0x02, 0x51};
  overlong.insert(overlong.end(), 250, 0x41);
  overlong.push_back(0x03);
  ASSERT_TRUE(rig.link->Push(overlong));
  ASSERT_TRUE(rig.link->Push(rig.box().SensorPacket(KORDEL_RotationValid, 0, 0, 12)));
  CRotationSensor* rotation = rig.driver.GetRotationSensor(L"");
  ASSERT_TRUE(Await([&] { return rotation->RotationValid(); }));
  const auto traces = rig.driver.Traces();
  EXPECT_NE(std::find(traces.begin(), traces.end(), "Kordel read thread pBuf-buffer > 100\r\n"), traces.end());
}

// The link is read in blocks: a burst of packets takes a few reads, not one per byte, and every
// packet of it is decoded, those that straddle two reads among them.
TEST_P(KordelOverEachLink, ABurstOfPacketsTakesFewReadsAndEveryPacketIsDecoded)
{
  Rig rig(GetParam());
  KordelTiming timing = rig.driver.Timing();
  timing.readTimeOut = 5; // the quiet read the counts wait for ends within milliseconds
  rig.driver.SetTiming(timing);
  ASSERT_TRUE(rig.Open());
  constexpr unsigned kPackets = 150;
  Bytes burst;
  for (unsigned i = 0; i < kPackets; ++i) {
    const Bytes packet = rig.box().SensorPacket(KORDEL_RotationValid, 0, 0, std::int16_t(i));
    burst.insert(burst.end(), packet.begin(), packet.end());
  }
  // Answers to the handshake may still be on the way (the box's reader sends them after the
  // command the test waited for): they go out before the test's packet, and the counts start once
  // the driver has read that packet.
  ASSERT_TRUE(rig.link->AwaitRepliesSent());
  ASSERT_TRUE(rig.link->Push(rig.box().SensorPacket(KORDEL_RotationValid)));
  CRotationSensor* rotation = rig.driver.GetRotationSensor(L"");
  ASSERT_TRUE(Await([&] { return rotation->RotationValid(); }));
  // The sensor is valid while its packet is decoded, before it is counted: the count is taken once
  // the read thread has ended a read after that one (this one ends at its time-out, the link quiet).
  const unsigned readsSeen = rig.driver.ReadThreadReads();
  ASSERT_TRUE(Await([&] { return rig.driver.ReadThreadReads() > readsSeen; }));
  const unsigned packets = rig.driver.PacketsRead();
  const unsigned reads = rig.driver.ReadThreadReads();
  ASSERT_TRUE(rig.link->Push(burst));
  ASSERT_TRUE(Await([&] { return rig.driver.PacketsRead() >= packets + kPackets; }));
  EXPECT_EQ(rig.driver.PacketsRead(), packets + kPackets);
  // One read a byte took some 20 reads a packet; reads that found the link quiet while the test
  // looked count too.
  const unsigned taken = rig.driver.ReadThreadReads() - reads;
  EXPECT_LT(taken, kPackets / 4) << burst.size() << " bytes in " << taken << " reads";
}

// What is dropped to get back in step, and what is kept: a packet cut short by the next one's
// STX gives way to that packet, and a packet whose rest does not come within a read is dropped
// while the packet after it is read.
TEST_P(KordelOverEachLink, ACutShortPacketGivesWayToTheNextWhole)
{
  Rig rig(GetParam());
  KordelTiming timing = rig.driver.Timing();
  timing.readTimeOut = 5; // a quiet read ends within milliseconds
  rig.driver.SetTiming(timing);
  ASSERT_TRUE(rig.Open());
  // Replies to the handshake may still be on the way (a second answer to a request retried under
  // load among them): they go out before the test's first packet, so none is counted below.
  ASSERT_TRUE(rig.link->AwaitRepliesSent());
  ASSERT_TRUE(rig.link->Push(rig.box().SensorPacket(KORDEL_RotationValid)));
  CRotationSensor* rotation = rig.driver.GetRotationSensor(L"");
  ASSERT_TRUE(Await([&] { return rotation->RotationValid(); }));
  // The sensor is valid while its packet is decoded, before it is counted: the counts below start
  // once the read thread has ended a read after that one.
  const unsigned readsSeen = rig.driver.ReadThreadReads();
  ASSERT_TRUE(Await([&] { return rig.driver.ReadThreadReads() > readsSeen; }));
  auto hasTrace = [&](const char* line) {
    const auto traces = rig.driver.Traces();
    return std::find(traces.begin(), traces.end(), line) != traces.end();
  };
  const Bytes whole = rig.box().SensorPacket(KORDEL_RotationValid, 0, 0, 7);
  const Bytes half(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2));

  // Cut short by the next STX, in the same write.
  unsigned packets = rig.driver.PacketsRead();
  Bytes both = half;
  both.insert(both.end(), whole.begin(), whole.end());
  ASSERT_TRUE(rig.link->Push(both));
  ASSERT_TRUE(Await([&] { return rig.driver.PacketsRead() >= packets + 1; }));
  EXPECT_EQ(rig.driver.PacketsRead(), packets + 1);
  EXPECT_TRUE(hasTrace("Kordel read thread STX found in packet\r\n"));

  // Its rest not coming within a read: dropped; what follows is looked at for an STX.
  packets = rig.driver.PacketsRead();
  ASSERT_TRUE(rig.link->Push(half));
  // Three reads end after the push: the second began after the half had arrived, so the third
  // found the link quiet.
  const unsigned reads = rig.driver.ReadThreadReads();
  ASSERT_TRUE(Await([&] { return rig.driver.ReadThreadReads() >= reads + 3; }));
  Bytes rest(whole.begin() + std::ptrdiff_t(whole.size() / 2), whole.end());
  rest.insert(rest.end(), whole.begin(), whole.end());
  ASSERT_TRUE(rig.link->Push(rest));
  ASSERT_TRUE(Await([&] { return rig.driver.PacketsRead() >= packets + 1; }));
  EXPECT_EQ(rig.driver.PacketsRead(), packets + 1);
  EXPECT_TRUE(hasTrace("Kordel read thread bytesRead != 1 || !success\r\n"));
}

TEST(KordelDriver, WithIMUAugmentationTheBladeMainSlopeFollowsTheRoll)
{
  Rig rig;
  rig.box().SetValue(0x5E, {}, 40); // the box's blade main-slope offset: 0.01 rad
  ASSERT_TRUE(rig.Open());
  CSlopeSensor* blade = rig.driver.GetSlopeSensor(SLOPE_AXIS_MAIN, L"Blade", SLOPE_MOUNT_IMPLEMENT);
  ASSERT_TRUE(rig.link->Push(rig.box().SensorPacket(KORDEL_IMUAugmentation | KORDEL_CrossSlopeValid, 400)));
  ASSERT_TRUE(Await([&] { return blade->InUse(); }));
  Bytes d;
  kordel::PutU16(d, 0x0002); // roll valid
  kordel::PutF64(d, 0.05);
  d.resize(38, 0);
  ASSERT_TRUE(rig.link->Push(kordel::Frame(0x5D, d)));
  ASSERT_TRUE(Await([&] { return blade->SlopeValid(); }));
  double slope = 0.0;
  ASSERT_TRUE(blade->GetSlope(slope));
  // asin(sin(roll) / cos(cross slope)), the cross slope being 400 / 4000 rad, plus the offset
  // the opening took from the box.
  EXPECT_NEAR(rig.driver.BladeMainfallSensorOffset(false), 0.01, 1e-12);
  EXPECT_NEAR(slope, std::asin(std::sin(0.05) / std::cos(0.1)) + 0.01, 1e-9);
}

// Two callers exchange commands while the read thread decodes the box's stream: every exchange
// pairs with its own acknowledgement and the shared records stay consistent (run under the
// thread sanitizer too).
TEST(KordelDriver, TwoSendingThreadsWhileTheReadThreadDecodes)
{
  Rig rig;
  ASSERT_TRUE(rig.Open());
  std::atomic<bool> stop{false};
  std::atomic<int> wrong{0};
  // The stream keeps at most kAhead packets ahead of what the read thread decoded (answers
  // counted among them): pushed all at once, it filled the driver's receive buffer, and on a busy
  // machine an answer was lost with the sensor packets dropped. The driver then counts that
  // answer as owed and drops the next of its kind as late; that request sends again and leaves
  // an answer owed in its turn, so every later request of that kind waited out a window (on this
  // rig's still clock the owed answers' window never closes either).
  constexpr unsigned kAhead = 32;
  const unsigned base = rig.driver.PacketsRead();
  std::thread stream([&] {
    for (std::int16_t i = 0; !stop.load() && i < 2000; ++i) {
      const unsigned pushed = static_cast<unsigned>(i);
      Await([&] { return stop.load() || rig.driver.PacketsRead() - base + kAhead > pushed; });
      rig.link->Push(rig.box().SensorPacket(KORDEL_RotationValid | KORDEL_AutoLeft * (i % 2), i, 0, i));
      rig.driver.AutoLeftSwitch();
      kordel_SensorData s;
      rig.driver.GetSensorData(s);
    }
  });
  auto caller = [&](std::uint16_t base, bool (CKordel::*set)(unsigned short), unsigned short (CKordel::*get)()) {
    for (std::uint16_t i = 0; i < 40; ++i) {
      if (!(rig.driver.*set)(std::uint16_t(base + i)) || (rig.driver.*get)() != base + i)
        wrong.fetch_add(1);
      rig.driver.SendControlDataA(0.001 * i, 0.0, kordel::kUnset);
    }
  };
  std::thread first(caller, std::uint16_t(1000), &CKordel::SetSmartLink, &CKordel::SmartLink);
  std::thread second(caller, std::uint16_t(2000), &CKordel::SetBladeTimeConstant, &CKordel::BladeTimeConstant);
  first.join();
  second.join();
  stop.store(true);
  stream.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(rig.driver.Parameters().SmartLink, 1039);
  EXPECT_EQ(rig.driver.Parameters().BladeTimeConstant, 2039);
  rig.driver.CloseComms();
}

TEST(KordelDriver, TheValveMenuTurnsTheValvesOffWhileItsDialogIsOpen)
{
  Rig rig;
  ASSERT_TRUE(rig.Open());
  ASSERT_TRUE(rig.driver.SetValveControlMode(0x5004D));
  std::vector<MenuTree> menus;
  ASSERT_EQ(rig.driver.GetControlMenuIDs(700, menus), 701);
  rig.box().ClearCommands();
  CWnd* dialog = nullptr;
  UINT result = 0;
  EXPECT_FALSE(rig.driver.MenuRequest(701, &dialog, nullptr, 0, result));
  ASSERT_TRUE(rig.driver.MenuRequest(700, &dialog, nullptr, 0, result));
  EXPECT_NE(dynamic_cast<CValveOffsetsDlg*>(dialog), nullptr);
  auto modes = CommandsOf(rig.box(), 0x1C);
  ASSERT_EQ(modes.size(), 1u);
  EXPECT_EQ(kordel::U32(modes[0].data.data()), 0u);
  bool changed = false;
  ASSERT_TRUE(rig.driver.EndMenuRequest(700, 1, changed));
  EXPECT_TRUE(changed);
  modes = CommandsOf(rig.box(), 0x1C);
  ASSERT_EQ(modes.size(), 2u);
  EXPECT_EQ(kordel::U32(modes[1].data.data()), 0x5004Du);
}

TEST(KordelDriver, MachineOptionsComeFromTheirPacket)
{
  Rig rig;
  ASSERT_TRUE(rig.Open());
  int a = -1, b = -1, c = -1;
  ASSERT_TRUE(rig.driver.GetMachineOptions(a, b, c));
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 9);
  EXPECT_EQ(c, 0x1234);
}

TEST(KordelDriver, SwitchConfigurationTwoWithoutTheDualTypeIsSentAsOne)
{
  Rig rig;
  ASSERT_TRUE(rig.Open());
  rig.box().ClearCommands();
  EXPECT_TRUE(rig.driver.SetSwitchConfiguration(SWITCH_CONFIG_SIMPLE_DUAL));
  EXPECT_EQ(rig.driver.Parameters().SwitchConfiguration, 1u);
  EXPECT_EQ(CommandsOf(rig.box(), 0x14).back().data, (Bytes{0x01, 0x00}));
  EXPECT_EQ(rig.driver.GetSwitchConfiguration(), 1u);
}

} // namespace
