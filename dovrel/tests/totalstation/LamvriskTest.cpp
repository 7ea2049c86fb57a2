// The fan-beam station: its control-data texts, the machine-control mode and the guards it puts
// on the station set-up, the fan-beam adjustment angle, the versions and the scan range.
#include "dovrel/tests/support/totalstation/StationRig.h"
#include "dovrel/tests/support/totalstation/ZinvorelPeer.h"
#include "dovrel/totalstation/Lamvrisk.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace tstest;

namespace {

constexpr double kLamPi = std::numbers::pi;

lamvrisk_ControlData LamData(bool on, bool angle, bool status, int seconds = 0)
{
  lamvrisk_ControlData d;
  d.controlModeOn = on;
  d.verticalAnglePresent = angle;
  d.statusPresent = status;
  d.verticalAngleSeconds = seconds;
  return d;
}

} // namespace

TEST(LamvriskTexts, ControlDataGolden)
{
  lamvrisk_ControlData items = LamData(true, false, false);
  items.count = 2;
  items.ids[0] = 2;
  items.values[0] = -12;
  items.ids[1] = 11;
  items.values[1] = 0x1A;
  struct Case {
    lamvrisk_ControlData data;
    int status;
    std::string want;
  } cases[] = {
      {LamData(true, false, true), lamvrisk::StatusWord('?', true), "VX1040013"},
      {LamData(false, false, true), -1, "VY104????"},
      {LamData(true, true, false, -1), 0, "VX1???????"},
      {LamData(true, true, true, 0x2AB), lamvrisk::StatusWord('t', true), "VX2??002:;040012"},
      {LamData(false, false, false), 0, "VY0"},
      {items, 0, "VX202???40;001:"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(lamvrisk::ControlDataText(c.data, c.status), c.want);
  EXPECT_EQ(lamvrisk::StatusWord('*', false), 0x21);
  EXPECT_EQ(lamvrisk::StatusWord('x', true), 0x10);
}

// The instrument reads a message's number of items from the one character after "VX"/"VY": with
// eight items, the vertical-angle and the status item make ten, which has no such character, so
// that message is refused (empty) while every message of up to nine items keeps its count.
TEST(LamvriskTexts, AMessageOfMoreThanNineItemsIsRefused)
{
  struct Case {
    bool on, angle, status;
    std::string head; // what precedes the items; empty: refused
  } cases[] = {
      {true, true, true, ""},           {true, true, false, "VX9??00000"},
      {true, false, true, "VX9040010"}, {false, false, true, "VY9040020"},
      {true, false, false, "VX8"},      {false, false, false, "VY8"},
  };
  for (const Case& c : cases) {
    lamvrisk_ControlData d = LamData(c.on, c.angle, c.status);
    d.count = 8;
    std::string items;
    for (int i = 0; i < 8; ++i) {
      d.ids[i] = 2;
      d.values[i] = static_cast<std::int16_t>(i);
      items += "02000" + std::to_string(i);
    }
    const std::string text = lamvrisk::ControlDataText(d, lamvrisk::StatusWord('x', c.on));
    EXPECT_EQ(text, c.head.empty() ? std::string() : c.head + items) << c.on << c.angle << c.status;
  }
}

TEST(LamvriskTexts, ItemsFollowTheFlags)
{
  lamvrisk_Control c;
  c.dZ = 0.0123;
  c.slopeAngle = std::atan(0.02);
  c.crossAngle = std::atan(-0.5);
  c.north = 101.0;
  c.east = 199.5;
  c.elevation = 10.25;
  c.flags = 0x4 | 0x10 | 0x8 | 0x100 | 0x4000;
  lamvrisk_ControlData d;
  ASSERT_TRUE(lamvrisk::FillItems(c, 100.0, 200.0, 10.0, d));
  ASSERT_EQ(d.count, 6);
  const int ids[] = {2, 1, 11, 12, 13, 14};
  const int values[] = {-12, 20, -5000, 50, -25, 125};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(d.ids[i], ids[i]);
    EXPECT_EQ(d.values[i], values[i]);
  }
  EXPECT_EQ(d.statusPresent, 1);
  // Nine items do not fit a message.
  c.flags = 0x4 | 0x10 | 0x8000 | 0x8 | 0x40 | 0x10000 | 0x80 | 0x100;
  EXPECT_FALSE(lamvrisk::FillItems(c, 100.0, 200.0, 10.0, d));
  EXPECT_EQ(d.count, 8);
  c.flags = 0x80;
  c.angleA = std::atan(1.0);
  c.angleB = std::atan(-0.1);
  c.mode1 = 0;
  c.mode2 = 3;
  ASSERT_TRUE(lamvrisk::FillItems(c, 0, 0, 0, d));
  EXPECT_EQ(static_cast<std::uint16_t>(d.values[0]), 15u | (27u << 5) | (2u << 10) | (3u << 12));
}

TEST(LamvriskTexts, ModeDataGolden)
{
  EXPECT_EQ(lamvrisk::LCModeText("0900000", std::atan(0.5), 0.012, -0.004), "X0900000+500-00004+0012");
  EXPECT_EQ(lamvrisk::LCModeText("0", std::atan(3.0), 20.0, 100.0), "X0+999+16383+9999");
  EXPECT_EQ(lamvrisk::VTModeText(0, 0, 0, std::atan(-0.02), -0.0125, 0),
            "Y+0000000000+0000000000+0000000000+00000-0013-020");
  EXPECT_EQ(lamvrisk::VTModeText(1e9, -1e9, 0, 0, 0, 0).substr(0, 23), "Y+9999999999-9999999999");
}

TEST(LamvriskTexts, RepliesOnlyAtTheirLength)
{
  double a = 0;
  EXPECT_TRUE(lamvrisk::ReadFanBeamAngle("Q+000360", a));
  EXPECT_NEAR(a, 0.1 * kLamPi / 180.0, 1e-12);
  EXPECT_FALSE(lamvrisk::ReadFanBeamAngle("Q+0003600", a));
  EXPECT_FALSE(lamvrisk::ReadFanBeamAngle("Qabcdefg", a));
  std::wstring m, s, r;
  EXPECT_TRUE(lamvrisk::ReadVersions("Q1.23 2.05 0.97", m, s, r));
  EXPECT_EQ(m, L"1.23");
  EXPECT_EQ(s, L"2.05");
  EXPECT_EQ(r, L"0.97");
  EXPECT_FALSE(lamvrisk::ReadVersions("Q1.23 2.05 0.9", m, s, r));
  for (const auto& [name, text] :
       std::vector<std::pair<std::string, std::string>>{{"c4h0", "Q+000360"}, {"c4f0", "Q1.23 2.05 0.97"}})
    testsupport::LeaveFuzzSeed("zinvorelreply", name, text);
}

TEST(LamvriskStation, MachineControlModeGuardsTheSetUp)
{
  StationRig<CLamvrisk> rig;
  ZinvorelPeer zpeer(rig.peer);
  EXPECT_NEAR(rig.station->PrismConstant(), 0.031, 1e-12);
  ASSERT_TRUE(rig.Connect());
  double angle = 0;
  ASSERT_TRUE(rig.station->GetFanBeamAdjustmentAngle(angle));
  EXPECT_NEAR(angle, 0.1 * kLamPi / 180.0, 1e-12);
  std::wstring m, s, r;
  EXPECT_TRUE(rig.station->GetVersionInfo(m, s, r));
  EXPECT_TRUE(rig.station->SetSearchScanRange('2'));
  EXPECT_FALSE(rig.station->SetSearchScanRange('4'));
  EXPECT_EQ(rig.peer.Count("ZD12"), 1u);

  EXPECT_FALSE(rig.station->SetLCMode());
  ASSERT_TRUE(rig.station->SetOrvanModeOn());
  EXPECT_TRUE(rig.station->IsInOrvanMode());
  rig.peer.ClearHeard();
  geo_nee p{1.0, 2.0, 3.0};
  geo_hvd hvd{};
  EXPECT_FALSE(rig.station->SetStation(p, 1.5));
  EXPECT_FALSE(rig.station->SetHorizontalCircle(1.0));
  EXPECT_FALSE(rig.station->GetStationCoords());
  EXPECT_FALSE(rig.station->ReadHV(hvd));
  EXPECT_EQ(rig.station->SetPrismConstant(0.01, true), SENSOR_PRISM_CONSTANT_FAILED);
  EXPECT_EQ(rig.peer.Count(""), 0u);

  EXPECT_TRUE(rig.station->SetVTMode());
  EXPECT_FALSE(rig.station->LCData());
  EXPECT_TRUE(rig.peer.AwaitCount("Y" + std::string(48, '*'), 1));
  rig.station->SetControlModeOn(true);
  lamvrisk_ControlData d = LamData(true, false, true);
  EXPECT_TRUE(rig.station->SendControlDataInfo(d));
  EXPECT_TRUE(rig.peer.AwaitCount("VX104", 1));
  // Without a locked prism no control data goes out.
  lamvrisk_Control control;
  control.flags = 0x4;
  EXPECT_FALSE(rig.station->SendControlData(control));
  ASSERT_TRUE(rig.station->SetOrvanModeOff());
  EXPECT_FALSE(rig.station->IsInOrvanMode());
}

// The nearest integer of NaN is the most negative one, so a height deviation, slope or position
// that is no number would reach the instrument as the end of its field (dZ as 9.999 m): an item
// of such a value is refused, and one the flags do not ask for is left alone.
TEST(LamvriskTexts, AnItemOfAValueThatIsNoNumberIsRefused)
{
  const double nan = std::nan("");
  struct Case {
    std::uint32_t flags;
    double lamvrisk_Control::*field;
  } cases[] = {
      {0x4, &lamvrisk_Control::dZ},
      {0x10, &lamvrisk_Control::slopeAngle},
      {0x8000, &lamvrisk_Control::slopeAngle},
      {0x8, &lamvrisk_Control::crossAngle},
      {0x40, &lamvrisk_Control::value3},
      {0x10000, &lamvrisk_Control::angle3},
      {0x80, &lamvrisk_Control::angleB},
      {0x800, &lamvrisk_Control::north},
      {0x1000, &lamvrisk_Control::east},
      {0x2000, &lamvrisk_Control::elevation},
  };
  for (const Case& k : cases) {
    lamvrisk_Control c;
    c.flags = k.flags;
    lamvrisk_ControlData d;
    EXPECT_TRUE(lamvrisk::FillItems(c, 0, 0, 0, d)) << std::hex << k.flags;
    c.*k.field = nan;
    EXPECT_FALSE(lamvrisk::FillItems(c, 0, 0, 0, d)) << std::hex << k.flags;
    c.flags = k.flags == 0x4 ? 0x10 : 0x4;
    EXPECT_TRUE(lamvrisk::FillItems(c, 0, 0, 0, d)) << "unasked " << std::hex << k.flags;
  }
}

// The station's coordinates reach the instrument with "ZB3": when the instrument refuses it
// until the command's time-out, the set-up has failed and says so; an accepted one succeeds.
// The coordinates are kept either way, as for a station not yet connected.
TEST(LamvriskStation, ARefusedStationSetUpFails)
{
  JumpClock clock;
  StationRig<CLamvrisk> rig(TotalStationPeer::Model::Robotic, L"Serial Cable", &clock);
  ZinvorelPeer zpeer(rig.peer);
  ASSERT_TRUE(rig.Connect());
  struct Case {
    bool refused;
    bool result;
  } cases[] = {{false, true}, {true, false}}; // the refusal last: its script outlasts the command
  for (const Case& c : cases) {
    rig.peer.ClearHeard();
    if (c.refused)
      rig.peer.Script("ZB3", TotalStationPeer::Action::Nak, 1000);
    geo_nee p{1234.5, 2345.25, 99.0};
    EXPECT_EQ(rig.station->SetStation(p, 1.5), c.result) << c.refused;
    EXPECT_GE(rig.peer.Count("ZB3"), 1u);
    geo_nee kept;
    rig.station->GetStation(kept);
    EXPECT_DOUBLE_EQ(kept.north, 1234.5);
    EXPECT_DOUBLE_EQ(kept.elev, 99.0);
  }
}
