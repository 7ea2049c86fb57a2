// A drill rig from its machine file, driven as it runs on site: the test hub on loopback serves
// its body, boom, secondary boom and head tilt sensors by node, a GNSS simulator is its receiver,
// the design is a plane TIN and the target a hole of the drill pattern of a project read back
// from its bytes. The arm's angles are the hub's pitches, the tip and top of frame stand where
// the closed form of the chain puts them, the feeder meets the plane where the closed form says,
// and the navigation text (direction, angle, depth, depth to go, collar and bottom offsets) is
// the closed form's, formatted as the user's units format it; the site record the rig sends
// through the site server to an office client poses the office's virtual drill with the same
// arm, also when the event thread's pass sends it through the machine-side site client. Every
// clock is the test's.
#include "dovrel/implement/DrillHead.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "dovrel/tests/support/SteppedClock.h"
#include "dovrel/tests/support/hub/HubFactory.h"
#include "dovrel/tests/support/hub/TestHub.h"
#include "dovrel/tests/vendrak/HubBytes.h"
#include "dovrel/vendrak/AttitudeSensor.h"
#include "dovrel/vendrak/DataMessages.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "project/DrillPattern.h"
#include "project/QJ3File.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/machine/VirtualMachine.h"
#include "rigvane/site/SiteMachineClient.h"
#include "rigvane/tests/drills/DrillTestSupport.h"
#include "tessam/GeoNavIterator.h"
#include "tessam/GeoPlane.h"
#include "testsupport/WaitFor.h"
#include "vesk/client/Vesk.h"
#include "vesk/data/SiteClients.h"
#include "vesk/data/SiteLists.h"
#include "vesk/tests/support/ClientHarness.h"
#include "vesk/tests/support/SiteServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace drill_end_to_end_test {

using drilltest::NamedHead;
using drilltest::OpenDrill;
using namespace std::chrono_literals;

constexpr std::chrono::seconds kHubPatience{20};
// Where the feeder meets a surface is found by steps along it until the vertical gap is under
// the surface's tolerance of a millimetre: what follows from it is checked to that.
constexpr double kAlongFeeder = 1e-3;

// The hub's tilt sensors (UID, node id, pitch the frames carry).
struct HubNode {
  std::uint8_t uid;
  std::uint8_t node;
  float pitch;
};
// Body level; boom 0.35 rad up, secondary boom 0.5 rad down, feeder leaning 0.2 rad ahead.
constexpr HubNode kBody{41, 51, 0.0f}, kBoom{42, 52, 0.35f}, kSecondary{43, 53, -0.5f},
    kHeadTilt{44, 54, 0.2f};
constexpr double kBoomLength = 5.0, kSecondaryLength = 2.0, kPivotToTip = 1.5, kPivotToTop = 4.0;
// The shaft 0.3 m left of and 0.2 m ahead of the head pivot.
constexpr double kShaftLeft = 0.3, kShaftAhead = 0.2;
// The main antenna 1 m behind, 0.5 m left of and 2 m above the boom pivot.
constexpr double kAntennaAhead = -1.0, kAntennaRight = -0.5, kAntennaAbove = 2.0;

// The design: z = 27 + 0.02 n - 0.01 e (about 97 m where the rig stands).
constexpr double kZ0 = 27.0, kGradeNorth = 0.02, kGradeEast = -0.01;
double PlaneAt(double n, double e)
{
  return kZ0 + kGradeNorth * n + kGradeEast * e;
}

// The user's units, metres for the test's time and as they were after it.
class MetricUnits {
public:
  MetricUnits()
  {
    CQuantityUnits* units = CQuantityUnits::Instance();
    m_h = units->HorizontalDistance();
    m_v = units->VerticalDistance();
    units->SetHorizontalDistance(hdist_Meters);
    units->SetVerticalDistance(vdist_Meters);
  }
  ~MetricUnits()
  {
    CQuantityUnits::Instance()->SetHorizontalDistance(m_h);
    CQuantityUnits::Instance()->SetVerticalDistance(m_v);
  }

private:
  units_HorizontalDistance m_h;
  units_VerticalDistance m_v;
};

// A point `ahead` and `right` of (north, east) on the bearing, `up` above `elevation`.
struct Grid {
  double north, east, elevation, bearing;
  CGeoPoint At(double ahead, double right, double up) const
  {
    return CGeoPoint(north + ahead * std::cos(bearing) - right * std::sin(bearing),
                     east + ahead * std::sin(bearing) + right * std::cos(bearing), elevation + up);
  }
};

// (east, north) turned into offsets across and along `azimuth`, as the guidance gives them.
struct Offsets {
  double across, along;
};
Offsets Turned(double dEast, double dNorth, double azimuth)
{
  return {dEast * std::cos(azimuth) - dNorth * std::sin(azimuth),
          dEast * std::sin(azimuth) + dNorth * std::cos(azimuth)};
}

CString Formatted(wchar_t* (CQuantityUnits::*format)(double, int, wchar_t*, int) const, double value,
                  int decimals)
{
  wchar_t buffer[65] = {};
  return (CQuantityUnits::Instance()->*format)(value, decimals, buffer, 65);
}

class DrillEndToEnd : public ::testing::Test {
protected:
  void SetUp() override
  {
    for (const HubNode& n : {kBody, kBoom, kSecondary, kHeadTilt}) {
      hub.SetSensor(vendrak::SensorInfo(n.uid, true, vendrak::kCapAttitude, "incl", "acs80", true, n.node));
      vendrak::InclinometerConfig config;
      config.nodeId = n.node;
      hub.SetInclinometerConfig(n.uid, config);
    }
    vendrak::CSensorFactory::SetInstanceSettings(vendraktest::FastSettings(now));
    vendrak::CSensorFactory& factory = vendrak::CSensorFactory::Instance();
    dataPort = vendraktest::FreeUdpPort();
    ASSERT_TRUE(factory.UpdateParameters(vendraktest::TestHub::Address(), hub.ControlPort(), dataPort));
    ASSERT_TRUE(
        testsupport::WaitForQuickly([&] { return factory.BoundDataPort() == dataPort; }, kHubPatience));
    ASSERT_TRUE(vendraktest::RefreshSensorList(factory, kHubPatience));
    ASSERT_TRUE(testsupport::WaitForQuickly(
        [&] {
          for (const HubNode& n : {kBody, kBoom, kSecondary, kHeadTilt})
            if (!factory.GetInclinometerSensorByNodeID(n.node))
              return false;
          return true;
        },
        kHubPatience));
  }
  void TearDown() override
  {
    if (rig)
      rig->navigation = nullptr;
    rig.reset();
    file.reset();
    vendrak::CSensorFactory::DestroyInstance();
    vendrak::CSensorFactory::SetInstanceSettings({});
  }

  // The rig's file: its sensors by node, a secondary boom, one head that neither tilts nor
  // extends; sensor input through the hub, position from the receiver, and the hub's record.
  // With `siteIntervalMs`, the longest the rig goes without sending its site record (the
  // system's is 10 s: a record that does not move or change otherwise goes again only then).
  void MakeRig(int siteIntervalMs = -1)
  {
    XMLDrill record;
    record.Flags = CDrillMachine::kSecondaryBoomFlag;
    record.BoomLength = kBoomLength;
    record.SecondaryBoomLength = kSecondaryLength;
    record.MainOffsetAhead = kAntennaAhead;
    record.MainOffsetRight = kAntennaRight;
    record.MainOffsetAbove = kAntennaAbove;
    record.AuxOffsetAhead = kAntennaAhead;
    record.AuxOffsetRight = kAntennaRight + 2.0;
    record.AuxOffsetAbove = kAntennaAbove;
    record.BodySensor.NodeID = kBody.node;
    record.BoomSensor.NodeID = kBoom.node;
    record.SecondaryBoomSensor.NodeID = kSecondary.node;
    XMLDrillHead head = NamedHead(L"Hammer");
    head.HeadPivotToTip = kPivotToTip;
    head.HeadPivotToTopOfFrame = kPivotToTop;
    head.ShaftOffsetX = kShaftLeft;
    head.ShaftOffsetY = kShaftAhead;
    head.TiltSensor.NodeID = kHeadTilt.node;
    record.Heads = {head};
    record.CurrentHead = L"Hammer";
    drilltest::DrillFileSpec spec;
    spec.header.CurrentSensorInput = L"Vendrak";
    spec.drill = &record;
    file = drilltest::DrillFile(spec);
    // The rig points the hub factory at its file's hub: the test hub's.
    XMLVendrak hubRecord;
    hubRecord.IpAddr = CString(vendraktest::TestHub::Address());
    hubRecord.TcpPort = hub.ControlPort();
    hubRecord.UdpPort = dataPort;
    file->CreateRecord(hubRecord);
    if (siteIntervalMs >= 0) {
      XMLTarvello site;
      site.PosUpdateMaxTimeIntervalOverride = siteIntervalMs;
      file->CreateRecord(site);
    }
    rig = OpenDrill::FromFile(*file);
  }

  // One attitude frame of each tilt sensor, sent until the rig's sensor of its node has it; the
  // factory's link runs on the test's clock, which moves on while the test waits.
  void SendAttitudes()
  {
    vendrak::CSensorFactory& factory = vendrak::CSensorFactory::Instance();
    ++frameTime;
    for (const HubNode& n : {kBoom, kSecondary, kHeadTilt, kBody}) {
      vendrak::CInclinometerSensor* sensor = factory.GetInclinometerSensorByNodeID(n.node);
      ASSERT_NE(sensor, nullptr) << int(n.node);
      ASSERT_TRUE(testsupport::WaitFor(
          [&] {
            hub.SendData(dataPort, vendraktest::DataFrame(
                                       vendrak::kAttitudeDataId, frameTime, n.uid,
                                       vendraktest::Le().f32(0).f32(n.pitch).f32(0).u32(0x3000).bytes));
            now += 1;
            return sensor->GetLastTimestamp() == frameTime && sensor->IsOnline();
          },
          kHubPatience, std::chrono::milliseconds(20)))
          << int(n.node);
    }
  }

  // The rig's receiver replaced by a GNSS simulator on the test's clock, moved to `at`; one
  // position pass of the rig there on `bearing`, its arm read from the hub.
  void PositionAt(CGeoPoint at, double bearing)
  {
    auto simulator =
        rigvanetest::MakeSimulator(rig->PrimarySensor()->Name(), *file, rig->PositionEvent(), at, &clock);
    rigvanetest::MachineGPSSimulator* receiver = simulator.get();
    rig->ReplacePrimary(simulator.release());
    rigvanetest::MoveSimulator(*receiver, at.Northing(), at.Easting(), at.Elevation());
    CGeoPoint position;
    ASSERT_TRUE(receiver->GetPosition(position));
    ASSERT_EQ(position.Northing(), at.Northing());
    rig->SetBearing(bearing);
    rig->CalcMainCrossSlope(position);
    rig->UpdatePosition(position, bearing, 0.0, 0.0, 0.0);
  }

  // The office's virtual drill made from the rig's file and posed by the site record `held`;
  // its arm holds the hub's angles.
  std::unique_ptr<CVirtualMachine> OfficeMirror(const qelv_vesk::VeskMachinePosition& held)
  {
    std::unique_ptr<CVirtualMachine> mirror(CMachineFactory::Instance()->CreateVirtualMachine(L"Rig", file.get()));
    auto* office = mirror ? dynamic_cast<CDrillMachine*>(mirror->Machine()) : nullptr;
    if (!office) {
      ADD_FAILURE() << "no virtual drill";
      return mirror;
    }
    office->UpdateFromVeskMachineData(held);
    const CDrillMachine::ArmAngles mirrored = office->Angles();
    EXPECT_EQ(mirrored.boom, static_cast<double>(kBoom.pitch));
    EXPECT_EQ(mirrored.secondaryBoom, static_cast<double>(kSecondary.pitch));
    EXPECT_EQ(mirrored.head, static_cast<double>(kHeadTilt.pitch));
    return mirror;
  }

  std::atomic<std::int64_t> now{1000};
  vendraktest::TestHub hub;
  std::uint16_t dataPort = 0;
  std::uint64_t frameTime = 0;
  dovreltest::SteppedClock clock;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<OpenDrill> rig;
};

// A project with one drill pattern of two holes, written to its bytes and read back: the
// pattern the rig drills from is the one the file carries.
std::unique_ptr<CQJ3File> PatternProject(const CDrillHole& first, const CDrillHole& second)
{
  CQJ3File project;
  const std::uint16_t layer = project.CreateNewLayer(L"Blast", 1, L"1", L"");
  CDrillPattern pattern;
  pattern.SetName(L"Bench 7");
  pattern.push_back(first);
  pattern.push_back(second);
  project.AddPattern(&pattern, layer, qjfile_Visible, 1700000000123ull, 3);
  std::vector<std::uint8_t> bytes;
  qjfile_Error error{};
  EXPECT_EQ(project.WriteToMemory(bytes, &error), 1);
  auto back = std::make_unique<CQJ3File>();
  EXPECT_EQ(back->ReadFromMemory(bytes.data(), bytes.size(), &error), 1);
  back->SetCurrentPatternIndex(0);
  return back;
}

} // namespace drill_end_to_end_test

using namespace drill_end_to_end_test;

TEST_F(DrillEndToEnd, TheHubsArmOverThePlaneGuidesToThePatternsHoleAsTheClosedFormDoes)
{
  MetricUnits metres;
  simtest::ScopedLocalization localization(simtest::ScopedLocalization::Calibrated);
  MakeRig();
  ASSERT_TRUE(rig);
  ASSERT_NE(rig->Head(), nullptr);
  SendAttitudes();
  const Grid antenna{5000.0, 3000.0, 104.0, 0.4};
  PositionAt(CGeoPoint(antenna.north, antenna.east, antenna.elevation), antenna.bearing);
  ASSERT_TRUE(rig->POIsValid());

  // The angles are the hub's pitches (level body, no mounting offsets), in single precision.
  const CDrillMachine::ArmAngles angles = rig->Angles();
  EXPECT_NEAR(angles.boom, kBoom.pitch, 1e-7);
  EXPECT_NEAR(angles.secondaryBoom, kSecondary.pitch, 1e-7);
  EXPECT_NEAR(angles.head, kHeadTilt.pitch, 1e-7);
  EXPECT_TRUE(rig->SensorsOnline());

  // Closed form of the chain, machine-local (ahead, right, up) from the antenna: the boom pivot
  // behind the antenna's offsets, the booms along their angles, then the shaft's offset from the
  // head pivot with the tip below and the top of frame above it, the feeder turned `h` ahead.
  const double b = kBoom.pitch, s = kSecondary.pitch, h = kHeadTilt.pitch;
  const double pivotAhead = -kAntennaAhead + kBoomLength * std::cos(b) + kSecondaryLength * std::cos(s);
  const double pivotUp = -kAntennaAbove + kBoomLength * std::sin(b) + kSecondaryLength * std::sin(s);
  const double right = -kAntennaRight - kShaftLeft;
  const auto feederPoint = [&](double along) {
    return antenna.At(pivotAhead + kShaftAhead * std::cos(h) - along * std::sin(h), right,
                      pivotUp + kShaftAhead * std::sin(h) + along * std::cos(h));
  };
  CGeoPoint tip = feederPoint(-kPivotToTip);
  CGeoPoint top = feederPoint(kPivotToTop);
  const auto expectAt = [](CGeoPoint got, CGeoPoint want, const char* what, double tolerance = 1e-6) {
    EXPECT_NEAR(got.Northing(), want.Northing(), tolerance) << what;
    EXPECT_NEAR(got.Easting(), want.Easting(), tolerance) << what;
    EXPECT_NEAR(got.Elevation(), want.Elevation(), tolerance) << what;
  };
  expectAt(rig->Head()->DrillTip(), tip, "tip");
  expectAt(rig->Head()->Collar(), tip, "the collar is the tip");
  expectAt(rig->Head()->Feeder().StartPt(), top, "top of frame");
  EXPECT_NEAR(rig->Head()->Heading(), antenna.bearing, 1e-9) << "the feeder leans along the bearing";

  // The feeder, top to tip, as a unit vector in grid.
  const double dn = tip.Northing() - top.Northing(), de = tip.Easting() - top.Easting();
  const double dz = tip.Elevation() - top.Elevation();
  const double length = std::sqrt(dn * dn + de * de + dz * dz);
  ASSERT_NEAR(length, kPivotToTip + kPivotToTop, 1e-9);
  const double un = dn / length, ue = de / length, uz = dz / length;

  // Over the plane TIN, no target: the feeder continued from the tip meets the plane at the
  // closed form's distance, the tip above it.
  const auto plane = simtest::PlaneTIN(kZ0, kGradeNorth, kGradeEast, 10000.0);
  rig->SetElevationSurface(plane.get(), false);
  rig->noNavigation = true;
  ASSERT_TRUE(rig->CalcControlData());
  const double toPlane =
      (PlaneAt(tip.Northing(), tip.Easting()) - tip.Elevation()) / (uz - kGradeNorth * un - kGradeEast * ue);
  ASSERT_GT(toPlane, 0.5) << "the tip stands above the design";
  CGeoLine meeting = rig->Head()->GetSurfaceIntersectAtPPOI();
  expectAt(
      meeting.EndPt(),
      CGeoPoint(tip.Northing() + toPlane * un, tip.Easting() + toPlane * ue, tip.Elevation() + toPlane * uz),
      "where the feeder meets the plane", kAlongFeeder);
  EXPECT_NEAR(rig->Head()->GetLastCalcDz(), -toPlane, kAlongFeeder)
      << "the tip above the design by its length to go";

  // The pattern's hole: its collar on the plane 3 m ahead and 1 m left of the tip, its bottom
  // 6 m down and 1.5 m further north-east.
  const double holeNorth = tip.Northing() + 3.0 * std::cos(antenna.bearing) + 1.0 * std::sin(antenna.bearing);
  const double holeEast = tip.Easting() + 3.0 * std::sin(antenna.bearing) - 1.0 * std::cos(antenna.bearing);
  CGeoPoint holeTop(holeNorth, holeEast, PlaneAt(holeNorth, holeEast));
  CGeoPoint holeBottom(holeNorth + 1.2, holeEast + 0.9, holeTop.Elevation() - 6.0);
  const auto project =
      PatternProject(CDrillHole(L"B7-12", holeTop, holeBottom, 0.115),
                     CDrillHole(L"B7-13", CGeoPoint(holeNorth + 4.0, holeEast, holeTop.Elevation()),
                                CGeoPoint(holeNorth + 4.0, holeEast, holeTop.Elevation() - 6.0), 0.115));
  CDrillPattern* pattern = project->CurrentPattern();
  ASSERT_NE(pattern, nullptr);
  ASSERT_EQ(pattern->size(), 2u);
  CDrillHole& hole = (*pattern)[0];
  EXPECT_EQ(hole.Name(), CString(L"B7-12"));
  expectAt(hole.StartPt(), holeTop, "the hole's collar as the project carries it");
  expectAt(hole.EndPt(), holeBottom, "the hole's bottom as the project carries it");

  // The hole as the navigation target: its collar, its line and the level of its bottom.
  CGeoNavIterator navigation;
  navigation.SetTargetPt(hole.StartPt(), hole.Name().GetString());
  CGeoLine line(hole.StartPt(), hole.EndPt());
  navigation.SetTargetLine(line);
  CGeoPlane bottomLevel;
  bottomLevel.SetFlatPlane(geo_nee{holeBottom.Northing(), holeBottom.Easting(), holeBottom.Elevation()});
  navigation.SetTargetPlane(bottomLevel);
  navigation.SetTargetReferences(L"Bench", L"", pattern->Name().GetString());
  rig->noNavigation = false;
  rig->navigation = &navigation;
  rig->targetAvailable = true;
  ASSERT_TRUE(rig->CalcControlData());
  OpenDrill::DrillTextLines lines;
  rig->Navigate(lines);

  // Direction, angle from the vertical and slope depth of the hole.
  const double hn = holeBottom.Northing() - holeTop.Northing(), he = holeBottom.Easting() - holeTop.Easting();
  const double hz = holeBottom.Elevation() - holeTop.Elevation();
  const double holeAzimuth = std::atan2(he, hn);
  const double holeAngle = std::atan2(std::hypot(hn, he), -hz);
  const double holeDepth = std::sqrt(hn * hn + he * he + hz * hz);
  CQuantityUnits* units = CQuantityUnits::Instance();
  wchar_t buffer[65] = {};
  EXPECT_EQ(rig->BaseText(OpenDrill::TEXT_NAV_TARGET), CString(L"Target : B7-12"));
  EXPECT_EQ(lines.direction, CString(L"  Direction : ") + units->FormatBearing(holeAzimuth, buffer, 65, 3));
  EXPECT_EQ(lines.angle,
            CString(L"  Angle : ") + Formatted(&CQuantityUnits::FormatDegreesGrade, holeAngle, 1));
  EXPECT_EQ(lines.depth, CString(L"  Depth : ") + Formatted(&CQuantityUnits::FormatVDistance, holeDepth, 2));
  EXPECT_NE(holeAzimuth, 0.0);
  EXPECT_GT(holeAngle, 0.1) << "an inclined hole";

  // Collar offsets: from the tip to where the hole's line crosses the tip's level, across and
  // along the feeder.
  const double t = (tip.Elevation() - holeTop.Elevation()) / hz;
  CGeoPoint designCollar(holeTop.Northing() + t * hn, holeTop.Easting() + t * he, tip.Elevation());
  expectAt(rig->Point(CDrillMachine::kDesignCollar), designCollar, "design collar");
  const Offsets collar = Turned(designCollar.Easting() - tip.Easting(),
                                designCollar.Northing() - tip.Northing(), antenna.bearing);
  CGeoLine& collarLine = rig->PrimaryNavTargetDeltas();
  EXPECT_NEAR(collarLine.GridDeltaEast(), collar.across, 1e-6);
  EXPECT_NEAR(collarLine.GridDeltaNorth(), collar.along, 1e-6);
  EXPECT_EQ(lines.collarOffsets, CDrillMachine::OffsetsText(collar.across, collar.along));

  // Bottom offsets: from where the feeder, continued, meets the level of the bottom to the
  // bottom; the depth to go is the feeder's length to that level.
  const double toBottom = (holeBottom.Elevation() - tip.Elevation()) / uz;
  CGeoPoint meetsBottom(tip.Northing() + toBottom * un, tip.Easting() + toBottom * ue,
                        holeBottom.Elevation());
  const Offsets bottom = Turned(holeBottom.Easting() - meetsBottom.Easting(),
                                holeBottom.Northing() - meetsBottom.Northing(), antenna.bearing);
  CGeoLine& bottomLine = rig->SecondaryNavTargetDeltas();
  EXPECT_NEAR(bottomLine.GridDeltaEast(), bottom.across, kAlongFeeder);
  EXPECT_NEAR(bottomLine.GridDeltaNorth(), bottom.along, kAlongFeeder);
  EXPECT_EQ(lines.bottomOffsets, CDrillMachine::OffsetsText(bottom.across, bottom.along));
  EXPECT_NEAR(rig->Head()->GetLastCalcDz(), -toBottom, kAlongFeeder);
  EXPECT_EQ(rig->BaseText(OpenDrill::TEXT_CUT),
            CString(L"Depth to go : ") +
                Formatted(&CQuantityUnits::FormatVDistance, toBottom, units->VDistPrecision()));

  rig->navigation = nullptr;
  rig->SetElevationSurface(nullptr, false);

  // The site record the rig sends goes through the site server to the office's client, whose
  // copy poses the office's virtual drill, made from the same file, with the hub's arm.
  qelv_vesk::VeskMachinePosition sent{};
  rig->UpdateVeskMachineData(sent);
  EXPECT_EQ(sent.machineValues[4], kBoom.pitch);
  EXPECT_EQ(sent.machineValues[5], kSecondary.pitch);
  EXPECT_EQ(sent.machineValues[7], kHeadTilt.pitch);
  vesk_test::SiteServer server;
  server.SetProtocolVersion(12); // positions go straight to the server (no data logger)
  vesk_test::NotificationLog rigLog, officeLog;
  auto rigClient = vesk_test::ConnectedClient(server.Port(), L"Rig", L"drill", rigLog);
  auto officeClient = vesk_test::ConnectedClient(server.Port(), L"Office", L"velmora office", officeLog);
  ASSERT_TRUE(rigClient);
  ASSERT_TRUE(officeClient);
  const std::uint32_t rigId = rigClient->ClientId();
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        qelv_vesk::CVeskListsLock lock(officeClient.get());
        return officeClient->GetVeskMachineFromClientId(rigId) != nullptr;
      },
      20s));
  ASSERT_EQ(rigClient->SetPosition(sent), 0);
  qelv_vesk::VeskMachinePosition held{};
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        qelv_vesk::CVeskListsLock lock(officeClient.get());
        qelv_vesk::CVeskClient* client = officeClient->GetVeskMachineFromClientId(rigId);
        if (!client)
          return false;
        client->GetPosition(&held);
        return held.northing == sent.northing && held.machineValues[4] == sent.machineValues[4] &&
               held.machineValues[5] == sent.machineValues[5] && held.machineValues[7] == sent.machineValues[7];
      },
      20s))
      << "the rig's record never reached the office";
  rigClient->DisconnectFromServer();
  officeClient->DisconnectFromServer();
  const std::unique_ptr<CVirtualMachine> mirror = OfficeMirror(held);
  auto* office = mirror ? dynamic_cast<CDrillMachine*>(mirror->Machine()) : nullptr;
  ASSERT_NE(office, nullptr);
  // The arm it shows: the chain's points where the rig has them.
  for (CDrillMachine::GeometryPoint point :
       {CDrillMachine::kBoomPivot, CDrillMachine::kSecondaryBoomPivot, CDrillMachine::kHeadPivot,
        CDrillMachine::kDrillTip, CDrillMachine::kHeadTopOfFrame})
    expectAt(office->Point(point), rig->Point(point), "the office's arm");
}

// The rig's own path to the site: with the machine-side site client connected, the event
// thread's pass over a receiver position reads the arm from the hub and sends the site record;
// the office's client holds it through the site server and its virtual drill shows the arm.
TEST_F(DrillEndToEnd, TheEventThreadPublishesTheHubsArmThroughTheSiteClient)
{
  vesk_test::SiteServer server;
  server.SetProtocolVersion(12); // positions go straight to the server (no data logger)
  ASSERT_EQ(CSiteMachineClient::Instance(), nullptr);
  CSiteMachineClient::CreateInstance(vesk_test::FastClientSettings(), nullptr, L"unit-rig");
  CSiteMachineClient* siteClient = CSiteMachineClient::Instance();
  ASSERT_NE(siteClient, nullptr);
  struct DropClient {
    ~DropClient() { CSiteMachineClient::DestroyInstance(); }
  } dropClient;
  vesk_test::NotificationLog rigLog, officeLog;
  siteClient->RegisterInterest(&rigLog);
  siteClient->Connect(L"Rig", L"drill", L"", L"127.0.0.1", server.Port());
  ASSERT_TRUE(rigLog.WaitForIndex(1));
  auto office = vesk_test::ConnectedClient(server.Port(), L"Office", L"velmora office", officeLog);
  ASSERT_TRUE(office);
  const std::uint32_t rigId = siteClient->ClientId();
  ASSERT_NE(rigId, 0u);

  simtest::ScopedLocalization localization(simtest::ScopedLocalization::Calibrated);
  // A pass can send the record before the last attitude frame or the move has been taken in;
  // the passes after it, at the same place, send it again only at the rig's longest interval,
  // which is made short so that the record with the whole arm follows at once.
  MakeRig(20);
  ASSERT_TRUE(rig);
  CGeoPoint start(5000.0, 3000.0, 104.0);
  auto simulator = rigvanetest::MakeSimulator(rig->PrimarySensor()->Name(), *file, rig->PositionEvent(), start, &clock);
  rigvanetest::MachineGPSSimulator* receiver = simulator.get();
  rig->ReplacePrimary(simulator.release());
  MachineEventTiming timing;
  timing.IdleTimeout = 1;
  timing.SimulatorTimeout = 1;
  rig->SetEventTiming(timing);
  rig->OpenComms();
  ASSERT_TRUE(rig->EventThreadRunning());
  // The thread ends before the site client goes (its passes send through it).
  struct StopThread {
    CDrillMachine& rig;
    ~StopThread() { rig.ShutDownEventThread(false); }
  } stopThread{*rig};
  SendAttitudes();
  ASSERT_FALSE(HasFatalFailure());
  rigvanetest::MoveSimulator(*receiver, start.Northing(), start.Easting(), start.Elevation());

  qelv_vesk::VeskMachinePosition held{};
  const bool arrived = testsupport::WaitFor(
      [&] {
        qelv_vesk::CVeskListsLock lock(office.get());
        qelv_vesk::CVeskClient* client = office->GetVeskMachineFromClientId(rigId);
        if (!client)
          return false;
        client->GetPosition(&held);
        return held.clientId == rigId && held.northing == start.Northing() && held.machineValues[4] == kBoom.pitch &&
               held.machineValues[5] == kSecondary.pitch && held.machineValues[7] == kHeadTilt.pitch;
      },
      20s);
  rig->ShutDownEventThread(false);
  ASSERT_TRUE(arrived) << "the event thread's record never reached the office: " << held.clientId << " "
                       << held.northing << " " << held.machineValues[4] << " " << held.machineValues[5] << " "
                       << held.machineValues[7];
  EXPECT_EQ(held.easting, start.Easting());
  EXPECT_EQ(held.elevation, start.Elevation());

  OfficeMirror(held);
  siteClient->LoseInterest(&rigLog);
  office->DisconnectFromServer();
}
