// A mastless dozer from its machine file to its picture in the office: its simulator drives it
// over a plane design on the event thread, the body takes the plane's slopes below the body
// antenna and the track footprint follows the body frame, and its site records go through a site
// client and the site server to an office client, whose virtual mastless dozer, made from the
// same configuration and moved by the record the office holds, draws the same pixels. Driven
// forward and reversing while the receiver reports the blade's and the body's attitudes, the
// blade angle follows those reports and the as-built shapes lie at the blade's edges and the
// footprint the body frame puts on the plane.
#include "rigvane/tests/dozers/MastlessDozerTestSupport.h"

#include "rigvane/tests/dozers/DozerRunSupport.h"

#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "dovrel/tests/support/ReceiverSimulator.h"
#include "dovrel/tests/support/SteppedClock.h"
#include "pemrin/QuantityUnits.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/machine/VeskMachinePositionSubscriber.h"
#include "rigvane/machine/VirtualMachine.h"
#include "rigvane/tests/support/MachineDrawingTestSupport.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoTIN.h"
#include "tessam/tests/SurfaceTestSupport.h"
#include "testsupport/WaitFor.h"
#include "vesk/client/Vesk.h"
#include "vesk/data/SiteClients.h"
#include "vesk/data/SiteLists.h"
#include "vesk/tests/support/ClientHarness.h"
#include "vesk/tests/support/SiteServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace mastlesstest {
namespace {

using qelv_vesk::VeskMachinePosition;

constexpr double kGradeNorth = 0.02;
constexpr double kGradeEast = 0.01;
constexpr COLORREF kBackground = RGB(20, 40, 200);

double PlaneAt(double north, double east) { return 30.0 + kGradeNorth * (north - 1000.0) + kGradeEast * (east - 2000.0); }

std::unique_ptr<CGeoSurface> Plane()
{
  auto* tin = new CGeoTIN;
  surfacetest::RectangleTIN(*tin, 900.0, 1900.0, 1100.0, 2100.0, &PlaneAt);
  return std::make_unique<CGeoSurface>(tin, geosurf_TIN);
}

// The stepped clock for the simulator's ticks only: any other wait (a command's reply time-out
// while the simulated receiver takes the configuration, before its link is open) ends at once.
class SteppedTicks : public dovreltest::SteppedClock {
public:
  static constexpr DWORD kTickMs = 777;
  DWORD Wait(HANDLE event, DWORD ms) const override
  {
    if (ms == kTickMs)
      return dovreltest::SteppedClock::Wait(event, ms);
    return ::WaitForSingleObject(event, 0) == WAIT_OBJECT_0 ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
  }
};

dozerrun::Picture DrawPlan(CMachine& machine, drawtest::PlanView& view, COLORREF tracks, COLORREF body)
{
  return dozerrun::DrawPlan(machine, view, tracks, body, kBackground);
}

// Hands one framed receiver message to the receiver as its read thread does.
void HandToReceiver(CGPS& receiver, const std::string& message)
{
  std::vector<std::uint8_t> buffer(message.begin(), message.end());
  buffer.push_back(0);
  const std::size_t length = std::stoul(message.substr(2, 3), nullptr, 16);
  receiver.ParseJGPSData(buffer.data(), buffer.data() + message.size(), length);
}

// The receiver's attitude report of the blade ("DN") or the body ("Dn"). The simulator places the
// dozer: the reports carry no position (their vectors are not numbers).
std::string SimulatedAttitudeReport(const char* id, float fall, float cross, float heading)
{
  gnsstest::SimDozerNav nav;
  nav.X = nav.Y = nav.Z = std::numeric_limits<double>::quiet_NaN();
  nav.Fall = fall;
  nav.Cross = cross;
  nav.Heading = heading;
  nav.First = 4;
  nav.Second = 2;
  return gnsstest::DozerNavMessage(id, nav);
}

bool SameGridPoint(CGeoPoint a, CGeoPoint b)
{
  return a.Northing() == b.Northing() && a.Easting() == b.Easting() && a.Elevation() == b.Elevation();
}

// One pose of the run: the simulated heading and speed (negative: reversing), the body's reported
// fall and cross slope, and the blade's yaw against the body (the blade reported with the body's
// fall and cross slope).
struct SimulatedPose {
  const char* label;
  double heading;
  double velocity;
  float bodyFall;
  float bodyCross;
  float bladeYaw;
};

} // namespace

TEST(MastlessDozerEndToEnd, TheSimulatedDozerSitsOnThePlaneAndIsDrawnAlikeInTheOffice)
{
  simtest::ScopedLocalization localization{simtest::ScopedLocalization::Calibrated};
  vesk_test::SiteServer server;
  server.SetProtocolVersion(12);
  vesk_test::NotificationLog machineLog, officeLog;
  auto siteClient = vesk_test::ConnectedClient(server.Port(), L"Mastless 3", L"Bulldozer", machineLog);
  auto office = vesk_test::ConnectedClient(server.Port(), L"Office", L"velmora office", officeLog);
  ASSERT_TRUE(siteClient);
  ASSERT_TRUE(office);
  const std::uint32_t machineId = siteClient->ClientId();
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        qelv_vesk::CVeskListsLock lock(office.get());
        return office->GetVeskMachineFromClientId(machineId) != nullptr;
      },
      rigvanetest::kPatience));

  // The mastless dozer of a file with the front and rear antennas, without valves.
  MastlessFileSpec spec;
  spec.controlType = L"None";
  spec.record->MeasureSlant = false;
  auto file = MastlessFile(spec);
  // The clock outlives the dozer, whose simulator's thread waits on it until the dozer ends.
  SteppedTicks clock;
  auto dozer = MakeMastless(*file);
  GPSSimulatorSeams seams;
  seams.Clock = &clock;
  seams.TickMs = SteppedTicks::kTickMs;
  dozer->SetSimulatorSeams(seams);
  ASSERT_TRUE(dozer->StartSimulator());
  auto* simulator = dynamic_cast<CGPSSimulator*>(dozer->PrimarySensor());
  ASSERT_NE(simulator, nullptr);
  EXPECT_EQ(dozer->JDStatus(), 1);
  auto design = Plane();
  dozer->SetElevationSurface(design.get(), false);
  dozer->SetSimulatorActive(true);
  simulator->SetSteadyElevation(true);
  CGeoPoint start(1000.0, 2000.0, 31.0);
  simulator->ChangeSimulatorPos(start);
  simulator->SetSimHeading(0.3);
  simulator->SetSimulatorVelocity(0.5);

  dozer->SetSiteLogDistance(0.0);
  dozerrun::RecordForwarder forwarder(*siteClient);
  dozer->AddVeskMachinePositionSubscriber(&forwarder);
  rigvanetest::MachineWindows windows;
  CWnd* window = windows.Make();
  ASSERT_TRUE(rigvanetest::DriveSimulatorOnEventThread(*dozer, *simulator, clock, windows, window, 6));
  dozer->RemoveVeskMachinePositionSubscriber(&forwarder);
  dozer->Detach(window);

  // The body's attitude: the plane's slopes along and across the machine's heading, as the body's
  // rotations.
  CGeoPoint position;
  double bearing = 0.0;
  dozer->GetPositionAndBearing(position, bearing);
  bearing = dozer->Heading();
  const double along = std::atan(kGradeNorth * std::cos(bearing) + kGradeEast * std::sin(bearing));
  const double across = std::atan(-kGradeNorth * std::sin(bearing) + kGradeEast * std::cos(bearing));
  double mainRotation = 0.0, crossRotation = 0.0;
  CBullDozer::BodyRotationsFromSlopes(along, across, mainRotation, crossRotation);
  EXPECT_NEAR(dozer->MainSlope(), mainRotation, 1e-3);
  EXPECT_NEAR(dozer->CrossSlope(), crossRotation, 1e-3);
  EXPECT_GT(std::fabs(dozer->MainSlope()), 5e-3) << "the plane tilts the body: the test tells it from level";

  // The track footprint's corners lie in the body frame below the body antenna.
  CGeoPoint corner;
  ASSERT_TRUE(dozer->AsBuiltFrontEdgeLeft(corner, true));
  geo_nee expected{dozer->FrontTrackEdge(), -1.0, -dozer->MastlessBlade()->SensorOffsetAbove()};
  dozer->Body().Transform(expected);
  EXPECT_NEAR(corner.Northing(), expected.north, 1e-9);
  EXPECT_NEAR(corner.Easting(), expected.east, 1e-9);
  EXPECT_NEAR(corner.Elevation(), expected.elev, 1e-9);

  // The plan view of the dozer on the site.
  drawtest::PlanView view;
  view.north0 = position.Northing();
  view.east0 = position.Easting() - 1.0;
  view.scale = 60.0;
  view.x0 = 350;
  view.y0 = 350;
  const COLORREF tracksColour = dozer->GetPropulsionColor();
  const COLORREF bodyColour = dozer->GetBodyColor();
  const dozerrun::Picture onSite = DrawPlan(*dozer, view, tracksColour, bodyColour);
  ASSERT_FALSE(onSite.tracks.Empty());

  // The office holds the dozer's last record.
  const std::vector<VeskMachinePosition> sent = forwarder.Sent();
  ASSERT_FALSE(sent.empty());
  const VeskMachinePosition last = sent.back();
  VeskMachinePosition held{};
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        qelv_vesk::CVeskListsLock lock(office.get());
        qelv_vesk::CVeskClient* client = office->GetVeskMachineFromClientId(machineId);
        if (!client)
          return false;
        client->GetPosition(&held);
        return held.timeStamp == last.timeStamp && held.easting == last.easting && held.northing == last.northing;
      },
      rigvanetest::kPatience));

  // The office's virtual dozer from the dozer's configuration, moved by that record: a mastless
  // dozer again, drawn where the dozer on the site is.
  CXMLMachineFile published;
  published.NewDocument();
  XMLMachine header;
  file->ExtractHeader(header, 0);
  published.CreateHeader(header);
  dozer->BuildXML(published);
  std::unique_ptr<CVirtualMachine> mirror(CMachineFactory::Instance()->CreateVirtualMachine(L"Mastless 3", &published));
  ASSERT_NE(mirror, nullptr);
  auto* copy = dynamic_cast<CMastlessDozer*>(mirror->Machine());
  ASSERT_NE(copy, nullptr);
  mirror->UpdateFromVeskMachineData(held);
  CGeoPoint left, copyLeft;
  ASSERT_TRUE(dozer->Blade()->LeftEdge(left, true, false));
  ASSERT_TRUE(copy->Blade()->LeftEdge(copyLeft, true, false));
  EXPECT_NEAR(copyLeft.Easting(), left.Easting(), 1e-3);
  EXPECT_NEAR(copyLeft.Northing(), left.Northing(), 1e-3);
  const dozerrun::Picture inOffice = DrawPlan(*mirror, view, tracksColour, bodyColour);
  dozerrun::ExpectBoxNear(inOffice.tracks, onSite.tracks, 1);
  dozerrun::ExpectBoxNear(inOffice.body, onSite.body, 1);

  dozer->SetElevationSurface(nullptr, false);
  dozer.reset();
  siteClient->DisconnectFromServer();
  office->DisconnectFromServer();
}

TEST(MastlessDozerEndToEnd, TheBladeAngleBodyAndAsBuiltShapesFollowEachSimulatedPose)
{
  simtest::ScopedLocalization localization{simtest::ScopedLocalization::Calibrated};
  const SimulatedPose poses[] = {
      {"forward", 0.3, 0.5, 0.12f, -0.08f, 0.25f},
      {"reversing", 2.0, -0.5, -0.1f, 0.15f, -0.4f},
  };
  for (const SimulatedPose& pose : poses) {
    SCOPED_TRACE(pose.label);
    MastlessFileSpec spec;
    spec.controlType = L"None";
    spec.record->MeasureSlant = false;
    auto file = MastlessFile(spec);
    // The clock outlives the dozer, whose simulator's thread waits on it until the dozer ends.
    SteppedTicks clock;
    auto dozer = MakeMastless(*file);
    GPSSimulatorSeams seams;
    seams.Clock = &clock;
    seams.TickMs = SteppedTicks::kTickMs;
    dozer->SetSimulatorSeams(seams);
    ASSERT_TRUE(dozer->StartSimulator());
    auto* simulator = dynamic_cast<CGPSSimulator*>(dozer->PrimarySensor());
    ASSERT_NE(simulator, nullptr);
    ASSERT_TRUE(simulator->CommsConnected());
    auto design = Plane();
    dozer->SetElevationSurface(design.get(), false);
    dozer->SetSimulatorActive(true);
    simulator->SetSteadyElevation(true);
    CGeoPoint start(1000.0, 2000.0, 31.0);
    simulator->ChangeSimulatorPos(start);
    simulator->SetSimHeading(pose.heading);
    simulator->SetSimulatorVelocity(pose.velocity);

    // The receiver's read thread reports the attitudes while the event thread's passes run; the
    // last reports hold the pose.
    const float bladeHeading = static_cast<float>(pose.heading) + pose.bladeYaw;
    const std::string blade = SimulatedAttitudeReport("DN", pose.bodyFall, pose.bodyCross, bladeHeading);
    const std::string body = SimulatedAttitudeReport("Dn", pose.bodyFall, pose.bodyCross, static_cast<float>(pose.heading));
    std::thread reader([&] {
      for (int i = 0; i < 40; ++i) {
        HandToReceiver(*simulator, blade);
        HandToReceiver(*simulator, body);
      }
    });
    rigvanetest::MachineWindows windows;
    CWnd* window = windows.Make();
    const bool driven = rigvanetest::DriveSimulatorOnEventThread(*dozer, *simulator, clock, windows, window, 6);
    reader.join();
    dozer->Detach(window);
    ASSERT_TRUE(driven);
    EXPECT_EQ(dozer->IsReversing(), pose.velocity < 0.0);

    // The blade angle: the blade's yaw against the body with both pitched by the fall and rolled
    // by the cross slope, cos(fall) (cos(cross) sin(yaw) - sin(cross) sin(fall) (1 - cos(yaw))).
    const double fall = pose.bodyFall, cross = pose.bodyCross;
    const double yaw = static_cast<double>(bladeHeading) - static_cast<double>(static_cast<float>(pose.heading));
    const double angle = std::asin(
        std::cos(fall) * (std::cos(cross) * std::sin(yaw) - std::sin(cross) * std::sin(fall) * (1.0 - std::cos(yaw))));
    EXPECT_NEAR(dozer->CalculateBladeAngle(0.0), angle, 1e-6);
    EXPECT_GT(std::fabs(angle - yaw), 1e-3) << "the attitudes tilt the yaw: the test tells the two apart";
    // The cab text shows it.
    wchar_t buffer[65] = {};
    const std::wstring text = std::wstring(L"BA ") + CQuantityUnits::Instance()->FormatBearing(angle, buffer, 65, 1);
    dozer->DoMachineTextUpdate(false);
    EXPECT_EQ(std::wstring(dozer->BladeAngleText().GetString()), text);

    // The body's attitude: the plane's slopes along and across the machine's heading.
    const double heading = dozer->Heading();
    const double along = std::atan(kGradeNorth * std::cos(heading) + kGradeEast * std::sin(heading));
    const double acrossSlope = std::atan(-kGradeNorth * std::sin(heading) + kGradeEast * std::cos(heading));
    double mainRotation = 0.0, crossRotation = 0.0;
    CBullDozer::BodyRotationsFromSlopes(along, acrossSlope, mainRotation, crossRotation);
    EXPECT_NEAR(dozer->MainSlope(), mainRotation, 1e-3);
    EXPECT_NEAR(dozer->CrossSlope(), crossRotation, 1e-3);

    // The footprint's corners in the body frame below the body antenna, lying parallel to the plane.
    struct Corner {
      double ahead;
      double right;
      CGeoPoint at;
    };
    Corner corners[4] = {{dozer->FrontTrackEdge(), -1.0, {}},
                         {dozer->FrontTrackEdge(), 1.0, {}},
                         {dozer->RearTrackEdge(), -1.0, {}},
                         {dozer->RearTrackEdge(), 1.0, {}}};
    ASSERT_TRUE(dozer->AsBuiltFrontEdgeLeft(corners[0].at, true));
    ASSERT_TRUE(dozer->AsBuiltFrontEdgeRight(corners[1].at, true));
    ASSERT_TRUE(dozer->AsBuiltRearEdgeLeft(corners[2].at, true));
    ASSERT_TRUE(dozer->AsBuiltRearEdgeRight(corners[3].at, true));
    const double halfTrack = (CGeoLine(corners[0].at, corners[1].at).GridSlopeDistance()) / 2.0;
    EXPECT_GT(halfTrack, 0.1);
    const double clearance = corners[0].at.Elevation() - PlaneAt(corners[0].at.Northing(), corners[0].at.Easting());
    for (Corner& corner : corners) {
      geo_nee expected{corner.ahead, corner.right * halfTrack, -dozer->MastlessBlade()->SensorOffsetAbove()};
      dozer->Body().Transform(expected);
      EXPECT_NEAR(corner.at.Northing(), expected.north, 1e-9);
      EXPECT_NEAR(corner.at.Easting(), expected.east, 1e-9);
      EXPECT_NEAR(corner.at.Elevation(), expected.elev, 1e-9);
      EXPECT_NEAR(corner.at.Elevation() - PlaneAt(corner.at.Northing(), corner.at.Easting()), clearance, 1e-4);
    }

    // The as-built shapes: forward the cutting edge first and the leading line across the front
    // corners; reversing across the rear corners and the cutting edge last.
    CGeoPoint left, right;
    ASSERT_TRUE(dozer->Blade()->LeftEdge(left, true, false));
    ASSERT_TRUE(dozer->Blade()->RightEdge(right, true, false));
    const bool reversing = pose.velocity < 0.0;
    const CGeoPoint& leadLeft = reversing ? corners[2].at : corners[0].at;
    const CGeoPoint& leadRight = reversing ? corners[3].at : corners[1].at;
    struct Shape {
      WORD code;
      CGeoPoint a, b;
    };
    std::vector<Shape> expected{{36, leadLeft, leadRight},
                                {32, corners[0].at, corners[2].at},
                                {32, corners[1].at, corners[3].at},
                                {64, leadLeft, leadRight}};
    if (reversing)
      expected.push_back({680, left, right});
    else
      expected.insert(expected.begin(), Shape{680, left, right});
    std::vector<WORD> codes;
    std::vector<CGeoPoint> points;
    ASSERT_TRUE(dozer->GetAsBuiltShapes(codes, points, false, true));
    ASSERT_EQ(codes.size(), expected.size());
    ASSERT_EQ(points.size(), 2 * expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(codes[i], expected[i].code);
      EXPECT_TRUE(SameGridPoint(points[2 * i], expected[i].a));
      EXPECT_TRUE(SameGridPoint(points[2 * i + 1], expected[i].b));
    }
    // The leading line lies on the side the dozer travels to.
    CGeoPoint position;
    double bearing = 0.0;
    dozer->GetPositionAndBearing(position, bearing);
    const double travelNorth = position.Northing() - start.Northing();
    const double travelEast = position.Easting() - start.Easting();
    ASSERT_GT(std::hypot(travelNorth, travelEast), 0.5);
    // The body faces the way it travels forward and away from it reversing.
    const double travel = std::atan2(travelEast, travelNorth) + (reversing ? std::numbers::pi : 0.0);
    EXPECT_NEAR(std::remainder(dozer->Heading() - travel, 2.0 * std::numbers::pi), 0.0, 1e-6);
    const double leadNorth = (CGeoPoint(leadLeft).Northing() + CGeoPoint(leadRight).Northing()) / 2.0;
    const double leadEast = (CGeoPoint(leadLeft).Easting() + CGeoPoint(leadRight).Easting()) / 2.0;
    const double trailNorth = reversing ? (corners[0].at.Northing() + corners[1].at.Northing()) / 2.0
                                        : (corners[2].at.Northing() + corners[3].at.Northing()) / 2.0;
    const double trailEast = reversing ? (corners[0].at.Easting() + corners[1].at.Easting()) / 2.0
                                       : (corners[2].at.Easting() + corners[3].at.Easting()) / 2.0;
    EXPECT_GT((leadNorth - trailNorth) * travelNorth + (leadEast - trailEast) * travelEast, 0.0);

    dozer->SetElevationSurface(nullptr, false);
  }
}

} // namespace mastlesstest
