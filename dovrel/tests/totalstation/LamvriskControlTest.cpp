// The fan-beam station's vertical-angle control: the angle that puts the fan beam (66 mm off the
// instrument's axis) through the machine's reference point, the control window that starts and
// ends control, the control messages of both styles, and the connection and tracking sequences.
#include "dovrel/tests/support/totalstation/StationRig.h"
#include "dovrel/tests/support/totalstation/ZinvorelPeer.h"
#include "dovrel/totalstation/Lamvrisk.h"
#include "morvath/Geo7PTrans.h"
#include "project/SiteParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace tstest;

namespace {

constexpr double kFanPi = std::numbers::pi;

struct FanBeamStation : CLamvrisk {
  using CLamvrisk::CLamvrisk;
  using CLamvrisk::CalculateVA;
  void LockOn() { m_bTargetLocked.store(true); }
  void SetTrackedTick(DWORD tick) { m_dwLastTrackedTick.store(tick); }
};

// A shift that puts the machine's reference point (0, 0, dZ + 0.1185) at `east`, `north`, `z`.
CGeo7PTrans PointAt(double east, double north, double z, double dZ)
{
  return CGeo7PTrans(east, north, z - (dZ + 0.1185));
}

// The hex digits of a control text, with ':' to '?' read back as A to F.
std::string Unshifted(std::string text)
{
  for (char& c : text)
    if (c >= ':' && c <= '?')
      c = static_cast<char>(c + 7);
  return text;
}

struct FanBeamRig {
  FanBeamRig() : zpeer(rig.peer)
  {
    zpeer.SetStation(0.0, 0.0, 0.0, 0.0);
  }
  // Connected, in machine-control mode, the prism locked.
  void Ready()
  {
    ASSERT_TRUE(rig.Connect());
    ASSERT_TRUE(rig.station->SetOrvanModeOn());
    rig.station->LockOn();
    rig.peer.ClearHeard();
  }
  StationRig<FanBeamStation> rig;
  ZinvorelPeer zpeer;
};

} // namespace

TEST(LamvriskAngle, TheBeamPassesSixtySixMillimetresFromTheAxisThroughThePoint)
{
  CXMLMachineFile file;
  file.NewDocument();
  file.CreateRecord(Record(L"TS1", L"Serial Cable"));
  FanBeamStation station(L"TS1", file, nullptr);
  geo_nee origin{0.0, 0.0, 0.0};
  station.SetStation(origin, 0.0);
  struct Case {
    double east, north, z;
  } reached[] = {{100.0, 0.0, 10.0}, {0.0, 50.0, -5.0}, {30.0, 40.0, 0.5}, {3.0, 4.0, -0.2}};
  for (const Case& c : reached) {
    const double dZ = 0.02;
    CGeo7PTrans t = PointAt(c.east, c.north, c.z, dZ);
    double a = 99.0;
    ASSERT_TRUE(station.CalculateVA(1.0, 2.0, dZ, a, t)) << c.east << " " << c.z;
    const double g = std::hypot(c.east, c.north);
    EXPECT_NEAR(c.z * std::cos(a) - g * std::sin(a), 0.066, 1e-9) << c.east << " " << c.z;
    EXPECT_EQ(a < 0.0, c.z < 0.0);
  }
  // A point closer to the axis than the beam's offset has no angle; the result stays.
  CGeo7PTrans t = PointAt(0.0, 0.0, 0.05, 0.0);
  double a = 99.0;
  EXPECT_FALSE(station.CalculateVA(0.0, 0.0, 0.0, a, t));
  EXPECT_EQ(a, 99.0);
  station.CloseComms();
}

TEST(LamvriskControl, TheWindowStartsAndEndsVerticalAngleControl)
{
  FanBeamRig f;
  f.Ready();
  auto& s = *f.rig.station;
  lamvrisk_Control c;
  c.flags = 0x200;
  // Both limits 0: only dZ = 0 is inside. The first activation sends the angle, turns control
  // on and allows no second start.
  c.dZ = 0.0;
  CGeo7PTrans t = PointAt(100.0, 0.0, 10.0, c.dZ);
  ASSERT_TRUE(s.SendControlData(c, t));
  ASSERT_TRUE(f.rig.peer.AwaitCount("VX1??", 1));
  EXPECT_TRUE(s.ControlModeOn());
  EXPECT_FALSE(s.ControlAllowed());
  EXPECT_TRUE(s.LCData());
  const std::string text = Unshifted(f.rig.peer.Texts("VX1??").front());
  const int seconds = static_cast<int>(std::trunc(s.LastVerticalAngle() * 180.0 / kFanPi * 3600.0));
  EXPECT_GT(seconds, 0);
  EXPECT_EQ(std::stoi(text.substr(5, 5), nullptr, 16), seconds);
  // No longer allowed: nothing goes out, the call still succeeds.
  f.rig.peer.ClearHeard();
  EXPECT_TRUE(s.SendControlData(c, t));
  EXPECT_EQ(f.rig.peer.Count("V"), 0u);
}

TEST(LamvriskControl, WindowLimitsSwapWithTheControlMode)
{
  struct Case {
    bool on;
    double dZ;
    bool inside;
  } cases[] = {{false, 0.08, true},  {false, -0.04, true}, {false, -0.08, false}, {false, 0.11, false},
               {true, 0.04, true},   {true, 0.08, false},  {true, -0.09, true},   {true, -0.11, false}};
  for (const Case& k : cases) {
    FanBeamRig f;
    f.Ready();
    auto& s = *f.rig.station;
    s.SetControlWindow(0.05, 0.10); // 5 cm below, 10 cm above
    s.SetControlModeOn(k.on);
    lamvrisk_Control c;
    c.flags = 0x200;
    c.dZ = k.dZ;
    CGeo7PTrans t = PointAt(100.0, 0.0, 10.0, c.dZ);
    ASSERT_TRUE(s.SendControlData(c, t));
    EXPECT_EQ(s.ControlModeOn(), k.inside) << k.on << " " << k.dZ;
    // Leaving the window while on ends control for good; entering it from off starts it once;
    // staying inside while on, or outside while off, changes nothing.
    EXPECT_EQ(s.ControlAllowed(), k.on == k.inside) << k.on << " " << k.dZ;
    EXPECT_TRUE(f.rig.peer.AwaitCount(k.inside ? "VX1??" : "VY0", 1)) << k.on << " " << k.dZ;
  }
}

TEST(LamvriskControl, WithoutAnAngleNoVerticalAngleItemGoesOut)
{
  FanBeamRig f;
  f.Ready();
  auto& s = *f.rig.station;
  lamvrisk_Control c;
  c.flags = 0x200 | 0x4000;
  CGeo7PTrans t = PointAt(0.0, 0.0, 0.05, 0.0); // on the axis: no angle
  ASSERT_TRUE(s.SendControlData(c, t));
  ASSERT_TRUE(f.rig.peer.AwaitCount("VX104", 1));
  EXPECT_EQ(f.rig.peer.Count("VX2??"), 0u);
  EXPECT_FALSE(s.LCData());
  // More than eight items: refused, nothing sent.
  f.rig.peer.ClearHeard();
  c.flags = 0x200 | 0x4 | 0x10 | 0x8000 | 0x8 | 0x40 | 0x10000 | 0x80 | 0x100;
  EXPECT_FALSE(s.SendControlData(c, t));
  EXPECT_EQ(f.rig.peer.Count("V"), 0u);
}

// Eight items with the vertical angle and the status make a message of ten items, more than
// its one-digit count holds: it is refused and nothing goes out, while the next message that
// fits does.
TEST(LamvriskControl, TenItemsWithTheAngleAndStatusAreRefused)
{
  FanBeamRig f;
  f.Ready();
  auto& s = *f.rig.station;
  lamvrisk_Control c;
  c.flags = 0x200 | 0x4000 | 0x4 | 0x10 | 0x8000 | 0x8 | 0x40 | 0x10000 | 0x80 | 0x800;
  CGeo7PTrans t = PointAt(100.0, 0.0, 10.0, c.dZ);
  EXPECT_FALSE(s.SendControlData(c, t));
  lamvrisk_ControlData none;
  ASSERT_TRUE(s.SendControlDataInfo(none));
  ASSERT_TRUE(f.rig.peer.AwaitCount("VX0", 1));
  EXPECT_EQ(f.rig.peer.Texts("V"), std::vector<std::string>{"VX0"});
}

TEST(LamvriskControl, OtherStyleSendsTheModeMessages)
{
  {
    // Inside the window from control off: the LC mode and its "X" message with the angle, the
    // slope from the record; no second start.
    FanBeamRig f;
    f.Ready();
    auto& s = *f.rig.station;
    lamvrisk_Control c;
    c.otherStyle = 1;
    c.flags = 0x200 | 0x10;
    c.slopeAngle = std::atan(0.02);
    CGeo7PTrans t = PointAt(100.0, 0.0, 10.0, 0.0);
    ASSERT_TRUE(s.SendControlData(c, t));
    ASSERT_TRUE(f.rig.peer.AwaitCount("X", 1));
    EXPECT_TRUE(s.LCData());
    EXPECT_TRUE(s.ControlModeOn());
    EXPECT_FALSE(s.ControlAllowed());
    EXPECT_NEAR(s.RememberedSlopeAngle(), std::atan(0.02), 1e-12);
    EXPECT_EQ(f.rig.peer.Texts("X").front().substr(8, 4), "+020");
  }
  {
    // Control already on: leaving the window ends it with the VT mode, and no "Y" data follows.
    FanBeamRig f;
    f.Ready();
    auto& s = *f.rig.station;
    s.SetControlModeOn(true);
    lamvrisk_Control c;
    c.otherStyle = 1;
    c.flags = 0x200;
    c.dZ = 0.5;
    CGeo7PTrans away = PointAt(100.0, 0.0, 10.0, c.dZ);
    ASSERT_TRUE(s.SendControlData(c, away));
    ASSERT_TRUE(f.rig.peer.AwaitCount("Y" + std::string(48, '*'), 1));
    EXPECT_FALSE(s.ControlModeOn());
    EXPECT_FALSE(s.ControlAllowed());
    EXPECT_EQ(f.rig.peer.Count("Y+"), 0u);
  }
  {
    // Inside but without an angle: no "X" message, failure.
    FanBeamRig f;
    f.Ready();
    lamvrisk_Control c;
    c.otherStyle = 1;
    c.flags = 0x200;
    CGeo7PTrans t = PointAt(0.0, 0.0, 0.05, 0.0);
    EXPECT_FALSE(f.rig.station->SendControlData(c, t));
    EXPECT_EQ(f.rig.peer.Count("X"), 0u);
  }
  {
    // Without vertical-angle control: the "Y" data with the height deviation zero.
    FanBeamRig f;
    f.Ready();
    f.rig.station->SetTrackedTick(f.rig.station->StationClock().TickCount());
    lamvrisk_Control c;
    c.otherStyle = 1;
    c.flags = 0x10;
    c.slopeAngle = std::atan(-0.02);
    c.dZ = 0.3;
    CGeo7PTrans t;
    EXPECT_TRUE(f.rig.station->SendControlData(c, t));
    ASSERT_TRUE(f.rig.peer.AwaitCount("Y+", 1));
    EXPECT_EQ(f.rig.peer.Texts("Y+").front(), lamvrisk::VTModeText(0, 0, 0, std::atan(-0.02), 0.0, 0));
    EXPECT_TRUE(f.rig.station->ControlAllowed());
  }
}

// The mode messages clamp a distance to its field's limit, but a value that is no number
// would go out as the limit too (a height deviation of NaN as -9.999 m): such data is refused
// and nothing goes out, while every number still goes out as before.
TEST(LamvriskControl, ModeDataOfAValueThatIsNoNumberAreRefused)
{
  FanBeamRig f;
  f.Ready();
  auto& s = *f.rig.station;
  const double nan = std::nan("");
  EXPECT_FALSE(s.SendLCModeData(0.5, 0.0, nan, 0.0));
  EXPECT_FALSE(s.SendLCModeData(0.5, nan, 0.0, 0.0));
  EXPECT_FALSE(s.SendLCModeData(0.5, 0.0, 0.0, nan));
  EXPECT_FALSE(s.SendVTModeData(0, 0, 0, 0.0, nan, 0));
  EXPECT_FALSE(s.SendVTModeData(nan, 0, 0, 0.0, 0.0, 0));
  EXPECT_FALSE(s.SendVTModeData(0, 0, 0, 0.0, 0.0, nan));
  ASSERT_TRUE(s.SendLCModeData(0.5, 0.0, 20.0, 0.0));
  ASSERT_TRUE(s.SendVTModeData(0, 0, 0, 0.0, -0.5, 0));
  ASSERT_TRUE(f.rig.peer.AwaitCount("Y", 1));
  ASSERT_TRUE(f.rig.peer.AwaitCount("X", 1));
  EXPECT_EQ(f.rig.peer.Texts("Y"), std::vector<std::string>{lamvrisk::VTModeText(0, 0, 0, 0.0, -0.5, 0)});
  const std::vector<std::string> x = f.rig.peer.Texts("X");
  ASSERT_EQ(x.size(), 1u);
  EXPECT_EQ(x[0].substr(x[0].size() - 5), "+9999");
}

TEST(LamvriskStation, ConnectsWithItsOwnSequenceAndRecordsItsFirmware)
{
  FanBeamRig f;
  const size_t before = [] {
    std::vector<FirmwareVersionInfo> ids;
    CSiteParameters::Instance()->GetFirmwareIDs(ids, CString());
    return ids.size();
  }();
  ASSERT_TRUE(f.rig.Connect());
  for (const char* command : {"T30", "ZB52", "ZP2", "ZB24", "C90", "C4F0"})
    EXPECT_EQ(f.rig.peer.Count(command), 1u) << command;
  std::vector<FirmwareVersionInfo> ids;
  CSiteParameters::Instance()->GetFirmwareIDs(ids, CString());
  ASSERT_EQ(ids.size(), before + 1);
  EXPECT_EQ(ids.back().version, CString(L"1.23"));
  EXPECT_EQ(ids.back().device, CString(L"Lamvrisk TS1"));
  // The five implement setters take nothing to the instrument.
  f.rig.peer.ClearHeard();
  f.rig.station->SetImplementCrossSlope(0.1);
  f.rig.station->SetImplementMainSlope(0.1);
  f.rig.station->SetImplementElevation(1.0);
  f.rig.station->SetFrontXTrack(1.0);
  f.rig.station->SetFrontLegAngle(0.1);
  EXPECT_TRUE(f.rig.peer.Texts().empty());
}

TEST(LamvriskStation, TrackingStartResetsTheControlAndReadsTheFanBeam)
{
  FanBeamRig f;
  f.zpeer.SetFanBeamSeconds(720);
  ASSERT_TRUE(f.rig.Connect());
  auto& s = *f.rig.station;
  s.SetControlWindow(0.5, 0.5);
  ASSERT_TRUE(s.StartFastPositioning());
  EXPECT_NEAR(s.FanBeamAdjustment(), 0.2 * kFanPi / 180.0, 1e-12);
  EXPECT_TRUE(s.ControlAllowed());
  EXPECT_TRUE(s.FastPositioningActive());
  EXPECT_EQ(f.rig.peer.Count("T34"), 1u);
  // The window is back to 0: only dZ = 0 is inside.
  ASSERT_TRUE(s.SetOrvanModeOn());
  s.LockOn();
  lamvrisk_Control c;
  c.flags = 0x200;
  c.dZ = 0.1;
  CGeo7PTrans t = PointAt(100.0, 0.0, 10.0, c.dZ);
  ASSERT_TRUE(s.SendControlData(c, t));
  EXPECT_FALSE(s.ControlModeOn());
  // In machine-control mode a start sends nothing.
  f.rig.peer.ClearHeard();
  EXPECT_TRUE(s.StartFastPositioning());
  EXPECT_TRUE(f.rig.peer.Texts().empty());
  // Stopping leaves machine-control mode and the tracking.
  EXPECT_TRUE(s.StopFastPositioning());
  EXPECT_FALSE(s.IsInOrvanMode());
  EXPECT_EQ(f.rig.peer.Count("C4A0"), 1u);
  EXPECT_EQ(f.rig.peer.Count("T30"), 1u);
  EXPECT_TRUE(f.rig.recording.Slept(500));
  EXPECT_FALSE(s.FastPositioningActive());
}
