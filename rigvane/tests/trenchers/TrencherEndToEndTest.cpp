// A trencher from its machine file to its picture in the office: the machine factory builds it,
// its simulated receivers drive it on the event thread over a plane design along a straight road,
// and what the passes leave is held against the closed forms of the plane and the road: the
// heading, the body slopes the design gives, the tracks' cross-tracks and station, the
// attachment's elevation error, the plan drawing at the pixels the outlines map to, the as-built
// edges and the site record. The file it publishes becomes the office's virtual trencher.
#include "rigvane/trenchers/Trencher.h"

#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/implement/ImplementComponent.h"
#include "dovrel/implement/OrientationSensor.h"
#include "dovrel/implement/TrencherAttachment.h"
#include "dovrel/mc/TervascLPSSimulator.h"
#include "dovrel/propulsion/2Track.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "dovrel/tests/propulsion/SteeringRoads.h"
#include "dovrel/tests/support/SteppedClock.h"
#include "dovrel/tests/support/implement/RecordingController.h"
#include "dovrel/tests/support/implement/RecordingSteering.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/machine/VeskMachinePositionSubscriber.h"
#include "rigvane/machine/VirtualMachine.h"
#include "rigvane/site/HostObjectFile.h"
#include "rigvane/tests/support/MachineDrawingTestSupport.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "rigvane/tests/trenchers/TrencherTestSupport.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoTIN.h"
#include "tessam/tests/SurfaceTestSupport.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <numbers>
#include <string>
#include <vector>

namespace trencher_end_to_end_test {

using namespace trenchertest;
using implementtest::RecordingController;
using implementtest::RecordingSteering;
using implementtest::Send;
using implementtest::SteeringCall;

namespace {

constexpr COLORREF kBackground = RGB(20, 40, 200);
constexpr COLORREF kRed = RGB(255, 0, 0);

// The design: a plane rising 2 % north and falling 1 % east about the road's start.
constexpr double kRiseNorth = 0.02;
constexpr double kRiseEast = -0.01;
double PlaneAt(double north, double east)
{
  return 100.0 + kRiseNorth * (north - steeringtest::kN0) + kRiseEast * (east - steeringtest::kE0);
}

std::unique_ptr<CGeoSurface> PlaneDesign()
{
  auto* tin = new CGeoTIN;
  surfacetest::RectangleTIN(*tin, steeringtest::kN0 - 100.0, steeringtest::kE0 - 100.0, steeringtest::kN0 + 300.0,
                            steeringtest::kE0 + 100.0, &PlaneAt);
  return std::make_unique<CGeoSurface>(tin, geosurf_TIN);
}

// Keeps every site record the trencher sends.
class RecordKeeper : public VeskMachinePositionSubscriber {
public:
  void OnVeskMachinePosition(const qelv_vesk::VeskMachinePosition& record, CMachine*) override
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_sent.push_back(record);
  }
  std::vector<qelv_vesk::VeskMachinePosition> Sent()
  {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_sent;
  }

private:
  std::mutex m_lock;
  std::vector<qelv_vesk::VeskMachinePosition> m_sent;
};

// The layouts the simulators drive: one receiver on the body, or one on the boom and one on the
// body.
struct RunLayout {
  const char* what;
  const wchar_t* sensor;
  bool bodyOnline;
  bool oneReceiver; // its heading is the receiver's turned round; a record poses it whole
  bool bodyRed;     // drawn red: one receiver and no body source to trust
};

// The trencher's simulated receivers are made for the machine to move (no thread of their own):
// the test steps the main one, each step until the machine's pass has taken its position, then
// waits for a guidance pass to reach `window` and stops the event thread, so that what the passes
// left is read without racing them. False when a wait ran out.
// `sensor` is the simulator as a position sensor; `beforeStep` runs before each step.
bool DriveOnEventThread(CMachine& machine, CPositionSensorSimulator& simulator, CPositionSensor& sensor,
                        rigvanetest::MachineWindows& windows, CWnd* window, int steps,
                        const std::function<void()>& beforeStep = {})
{
  machine.Attach(window);
  machine.OpenComms();
  bool caughtUp = true;
  for (int step = 0; step < steps && caughtUp; ++step) {
    if (beforeStep)
      beforeStep();
    simulator.UpdatePosition();
    CGeoPoint driven;
    caughtUp = sensor.GetPosition(driven) && testsupport::WaitFor(
                                                 [&] {
                                                   CGeoPoint p;
                                                   double b = 0.0;
                                                   machine.GetPositionAndBearing(p, b);
                                                   return p.Northing() == driven.Northing() &&
                                                          p.Easting() == driven.Easting() &&
                                                          p.Elevation() == driven.Elevation();
                                                 },
                                                 rigvanetest::kPatience);
  }
  const bool guided = windows.PumpUntil([&] { return windows.Count(window, MM_GUIDANCE_UPDATED) >= 1; });
  machine.ShutDownEventThread(false);
  return caughtUp && guided;
}

// What the last guidance pass of a trencher facing `heading` on the straight road over the plane
// left, against the closed forms, and what it sent the tracks and the attachment's controller.
void ExpectGuidanceOnTheStraightAndThePlane(CTrencher& trencher, double heading, RecordingSteering& steering,
                                            RecordingController& controller)
{
  // The steering on the straight road heading north: the body error is the attachment's middle's
  // offset from the line, the front error and the station those of the soft wand's end, the
  // wand's length times its ratio along the heading from the middle; an error is the offset
  // right of the line as the machine faces, and a straight adds no curve correction.
  CGeoPoint steer;
  ASSERT_TRUE(trencher.Attachment()->GetPOI(L"Implement Middle", steer, true));
  C2Track& tracks = *trencher.Tracks();
  const double reach =
      tracks.SoftWand() *
      CTrencher::SoftWandRatio(tracks.SoftWand(), trencher.Chain()->Length(), trencher.Chain()->PlanLength());
  EXPECT_GT(std::fabs(reach), 0.5) << "the wand's end lies away from the middle: the test tells them apart";
  const double wandNorth = steer.Northing() + reach * std::cos(heading);
  const double wandEast = steer.Easting() + reach * std::sin(heading);
  const double facing = std::cos(heading) > 0.0 ? 1.0 : -1.0;
  EXPECT_NEAR(trencher.BodyCrossTrack(), facing * (steer.Easting() - steeringtest::kE0), 1e-6);
  EXPECT_NEAR(trencher.FrontCrossTrack(), facing * (wandEast - steeringtest::kE0), 1e-6);
  EXPECT_NEAR(trencher.Stationing(), wandNorth - steeringtest::kN0, 1e-6);
  EXPECT_NEAR(trencher.SteeringStation(), wandNorth - steeringtest::kN0, 1e-6);
  EXPECT_EQ(trencher.BodyCrossTrackText(), CTrencher::CrossTrackText(trencher.BodyCrossTrack()));
  // Each pass sent the tracks no radii, the two errors, then the send.
  const std::vector<SteeringCall> calls = steering.Calls();
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls.size() % 4, 0u);
  EXPECT_EQ(calls[calls.size() - 4], (SteeringCall{SteeringCall::Radii, -1, 0.0, 0.0}));
  EXPECT_EQ(calls[calls.size() - 3].kind, SteeringCall::CrossTrack);
  EXPECT_NEAR(calls[calls.size() - 3].value, trencher.BodyCrossTrack(), 1e-12);
  EXPECT_EQ(calls[calls.size() - 2].kind, SteeringCall::CrossTrack);
  EXPECT_NEAR(calls[calls.size() - 2].value, trencher.FrontCrossTrack(), 1e-12);
  EXPECT_EQ(calls.back().kind, SteeringCall::Send);

  // The control data: the controller got the plane's height above the wheel's contact.
  CGeoPoint contact;
  trencher.Attachment()->GetContactPoint(contact);
  ASSERT_TRUE(contact.Ok3DGrid());
  const std::vector<Send> elevations = controller.Sends(Send::Elevation);
  ASSERT_FALSE(elevations.empty());
  EXPECT_NEAR(elevations.back().value, PlaneAt(contact.Northing(), contact.Easting()) - contact.Elevation(),
              1e-9);
}

} // namespace

class TrencherEndToEnd : public ::testing::TestWithParam<RunLayout> {
protected:
  void TearDown() override { CMachineFactory::DestroyInstance(); }
};

TEST_P(TrencherEndToEnd, TheSimulatedTrencherFollowsThePlaneAndTheRoadAndIsDrawnWhereItIs)
{
  simtest::ScopedLocalization localization{simtest::ScopedLocalization::Calibrated};
  const RunLayout run = GetParam();
  auto file = LayoutFile(SimulatedLayout(run.sensor, run.sensor));
  // Every pass that moves sends a site record, so that the last record is the last pass's.
  XMLTarvello logging;
  logging.PosUpdateTriggerDistanceOverride = 0.0;
  file->CreateRecord(logging);
  if (run.bodyOnline) // the offline rows read the same file
    testsupport::LeaveFuzzSeed("hostobject", std::string("trencher-") + run.what + ".mx3", FileText(*file));
  // What the trencher is given outlives it.
  auto design = PlaneDesign();
  const auto road = steeringtest::StraightRoad();
  RecordingSteering steering;
  RecordingController controller;
  RecordKeeper records;
  rigvanetest::MachineWindows windows;
  dovreltest::SteppedClock clock;
  std::unique_ptr<CMachine> made(CMachineFactory::Instance()->CreateMachine(L"Trencher One", file.get()));
  auto* trencher = dynamic_cast<CTrencher*>(made.get());
  ASSERT_NE(trencher, nullptr);

  // The simulated receivers' time stamps on the test clock.
  GPSSimulatorSeams seams;
  seams.Clock = &clock;
  trencher->SetSimulatorSeams(seams);
  trencher->SimulatorRequested();
  ASSERT_TRUE(trencher->SimulatorActive());
  auto* simulator = dynamic_cast<CGPSSimulator*>(trencher->PrimaryReceiver());
  ASSERT_NE(simulator, nullptr);

  // The design, the road and the recording controllers of the attachment and the tracks.
  trencher->SetElevationSurface(design.get(), false);
  trencher->Tracks()->SetSteeringSurface(road.get(), false);
  trencher->Tracks()->SetControlInterface(&steering);
  trencher->Attachment()->SetControlInterface(&controller);
  // The simulated body source, or none to trust: then the design gives the body's slopes.
  OrientationSensor* bodySource = trencher->Chain()->GetBodyOrientation();
  ASSERT_NE(bodySource, nullptr);
  bodySource->SetOnline(run.bodyOnline);

  simulator->SetSteadyElevation(true);
  CGeoPoint start = steeringtest::OnLead(20.0, 0.4, 101.5);
  simulator->ChangeSimulatorPos(start);
  const double simHeading = 0.05;
  simulator->SetSimHeading(simHeading);
  simulator->SetSimulatorVelocity(0.5);
  trencher->AddVeskMachinePositionSubscriber(&records);
  CWnd* window = windows.Make();
  ASSERT_TRUE(DriveOnEventThread(*trencher, *simulator, *simulator, windows, window, 6));
  simulator->SetSimulatorVelocity(0.0);
  trencher->RemoveVeskMachinePositionSubscriber(&records);
  trencher->Detach(window);

  // The heading: one receiver's turned round, the digging end behind; with two the machine
  // base's simulated heading.
  CGeoPoint position;
  double bearing = 0.0;
  trencher->GetPositionAndBearing(position, bearing);
  const double heading = trencher->Bearing();
  EXPECT_NEAR(heading, run.oneReceiver ? CTrencher::ReversedHeading(simHeading) : simHeading, 1e-9);

  // The body's slopes: the simulated source's level body, or without it the plane's along and
  // across the heading.
  CGeo7PTrans body = trencher->Body();
  auto grid = [&](double ahead, double right) {
    CGeoPoint p(ahead, right, 0.0);
    p.GridTransform(body);
    return p;
  };
  CGeoPoint origin = grid(0.0, 0.0), ahead = grid(1.0, 0.0), right = grid(0.0, 1.0);
  const double along = ahead.Elevation() - origin.Elevation(), across = right.Elevation() - origin.Elevation();
  if (run.bodyOnline) {
    EXPECT_NEAR(along, 0.0, 1e-12);
    EXPECT_NEAR(across, 0.0, 1e-12);
  } else {
    const double main = std::atan(kRiseNorth * std::cos(heading) + kRiseEast * std::sin(heading));
    const double cross = std::atan(-kRiseNorth * std::sin(heading) + kRiseEast * std::cos(heading));
    EXPECT_NEAR(along, std::sin(main) * std::cos(cross), 1e-9);
    EXPECT_NEAR(across, std::sin(cross), 1e-9);
  }

  ExpectGuidanceOnTheStraightAndThePlane(*trencher, heading, steering, controller);

  // The as-built shapes: the attachment's two edges its width apart, then the four track edges
  // below the pivot at the tracks' ends.
  std::vector<WORD> shapes;
  std::vector<CGeoPoint> points;
  ASSERT_TRUE(trencher->GetAsBuiltShapes(shapes, points, false, true));
  EXPECT_EQ(shapes, (std::vector<WORD>{160, 0, 36}));
  ASSERT_EQ(points.size(), 6u);
  EXPECT_NEAR(CGeoLine(points[0], points[1]).GridSlopeDistance(), 0.6, 1e-9);
  C2Track& tracks = *trencher->Tracks();
  const double z = -(2.0 + 1.4), trackLength = 3.0;
  const C2Track::Leg left = tracks.LeftLeg(), rightLeg = tracks.RightLeg();
  auto edge = [&](double x, double y) {
    CGeoPoint p(x, y, z);
    p.GridTransform(body);
    return p;
  };
  std::vector<CGeoPoint> edges = {edge(trackLength / 2 + left.ahead, left.right),
                                        edge(trackLength / 2 + rightLeg.ahead, rightLeg.right),
                                        edge(left.ahead - trackLength / 2, left.right),
                                        edge(rightLeg.ahead - trackLength / 2, rightLeg.right)};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(points[2 + i].Northing(), edges[i].Northing(), 1e-9);
    EXPECT_NEAR(points[2 + i].Easting(), edges[i].Easting(), 1e-9);
    EXPECT_NEAR(points[2 + i].Elevation(), edges[i].Elevation(), 1e-9);
  }

  // The site record: the last pass's position.
  const auto sent = records.Sent();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back().easting, position.Easting());
  EXPECT_EQ(sent.back().northing, position.Northing());

  // The plan: the body's fill within its outline's box through the body frame, red when its
  // attitude cannot be trusted.
  drawtest::PlanView view;
  view.north0 = position.Northing();
  view.east0 = position.Easting();
  view.scale = 40.0;
  view.x0 = 350;
  view.y0 = 350;
  drawtest::Canvas canvas(700, 700, kBackground);
  trencher->DrawPlanToDC(canvas.Dc(), kBackground, &drawtest::PlanView::Map, &view);
  EXPECT_EQ(trencher->BodyOrientationInvalid(), run.bodyRed);
  const COLORREF bodyColour = run.bodyRed ? kRed : trencher->GetBodyColor();
  const drawtest::Box outline = drawtest::MappedBox(view, trencher->OutlinePoints(CTrencher::kBodyPlan), &body);
  const drawtest::Box filled = canvas.BoxOf(bodyColour);
  ASSERT_FALSE(filled.Empty());
  EXPECT_GE(filled.left, outline.left - 1);
  EXPECT_LE(filled.right, outline.right + 1);
  EXPECT_GE(filled.top, outline.top - 1);
  EXPECT_LE(filled.bottom, outline.bottom + 1);
  EXPECT_EQ(canvas.Count(kRed) == 0, !run.bodyRed);

  // The office: the file the trencher publishes is a host object that gives a virtual trencher,
  // which the last record draws where the trencher is.
  CXMLMachineFile published;
  published.NewDocument();
  XMLMachine header;
  ASSERT_TRUE(file->ExtractHeader(header, 0));
  published.CreateHeader(header);
  trencher->BuildXML(published);
  const std::string hostObject = FileText(published);
  testsupport::LeaveFuzzSeed("hostobject", std::string("trencher-") + run.what + "-published.mx3", hostObject);
  std::unique_ptr<CVirtualMachine> office(host_object::MachineFromBytes(hostObject));
  ASSERT_NE(office, nullptr);
  ASSERT_NE(dynamic_cast<CTrencher*>(office->Machine()), nullptr);
  office->UpdateFromVeskMachineData(sent.back());
  drawtest::Canvas officeCanvas(700, 700, kBackground);
  office->DrawPlanToDC(officeCanvas.Dc(), kBackground, &drawtest::PlanView::Map, &view);
  const drawtest::Box officeBody = officeCanvas.BoxOf(office->GetBodyColor());
  // The office's trencher has the site's outline; with one receiver it stands where the site's
  // does, the record's position being the main antenna's and the body drawn about the pivot the
  // chain gives. (A record carries no body receiver to pose a body-and-boom trencher's body by.)
  ASSERT_FALSE(officeBody.Empty());
  EXPECT_NEAR(officeBody.right - officeBody.left, filled.right - filled.left, 1);
  EXPECT_NEAR(officeBody.bottom - officeBody.top, filled.bottom - filled.top, 1);
  if (run.oneReceiver) {
    EXPECT_NEAR(officeBody.left, filled.left, 1);
    EXPECT_NEAR(officeBody.top, filled.top, 1);
  }

  trencher->Tracks()->SetControlInterface(nullptr);
  trencher->Attachment()->SetControlInterface(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Layouts, TrencherEndToEnd,
                         ::testing::Values(RunLayout{"body", L"Body", true, true, false},
                                           RunLayout{"bodyoffline", L"Body", false, true, true},
                                           RunLayout{"bodyandboom", L"Body and Boom", true, false, false},
                                           RunLayout{"bodyandboomoffline", L"Body and Boom", false, false, false}),
                         [](const ::testing::TestParamInfo<RunLayout>& info) { return std::string(info.param.what); });

// The long-range-link layout: three in-use stations, the main one moved by the test (the others
// follow its moves). Its heading is the path's turned round (a station with followers
// has none of its own), on the test's clock, and its guidance is the closed form's.
TEST(TrencherLongLinkRun, TheSimulatedStationsDriveTheTrencherAlongTheRoadOverThePlane)
{
  simtest::ScopedLocalization localization{simtest::ScopedLocalization::Calibrated};
  auto file = LayoutFile(SimulatedLayout(L"Body", L"Body"));
  XMLMachine header;
  ASSERT_TRUE(file->ExtractHeader(header, 0));
  header.CurrentPositionInput = L"DOSTREL-SLR4";
  header.CurrentSensorType = L"TotalStation";
  ASSERT_TRUE(file->ModifyHeader(header, 0));
  XMLTervascLPS link;
  link.PrimaryLPSName = L"Main";
  link.SecondaryLPSName = L"Aux";
  file->CreateRecord(link);
  for (const wchar_t* name : {L"Main", L"Aux", L"Extra"}) {
    XMLTotalStation record;
    record.Name = name;
    record.Type = L"TotalStation";
    record.InUse = true;
    file->CreateRecord(record);
  }
  // Every pass that moves sends a site record.
  XMLTarvello logging;
  logging.PosUpdateTriggerDistanceOverride = 0.0;
  file->CreateRecord(logging);
  testsupport::LeaveFuzzSeed("hostobject", "trencher-longlink.mx3", FileText(*file));
  RecordKeeper records;
  auto design = PlaneDesign();
  const auto road = steeringtest::StraightRoad();
  RecordingSteering steering;
  RecordingController controller;
  rigvanetest::MachineWindows windows;
  dovreltest::SteppedClock clock;
  auto trencher = std::make_unique<TrencherUnderTest>(L"Trencher One", *file);
  trencher->UpdateParametersFromXML(*file);
  // The path the heading comes from takes its times from the test's clock.
  trencher->Path().SetClock(&clock);
  TervascSimulatorSeams seams;
  seams.Random = [] { return 5; }; // no noise: (5 mod 10) - 5
  trencher->SetStationSimulatorSeams(seams);
  trencher->SimulatorRequested();
  auto* main = dynamic_cast<CTervascLPSSimulator*>(trencher->PrimaryStation());
  auto* aux = dynamic_cast<CTervascLPSSimulator*>(trencher->SecondaryStation());
  ASSERT_NE(main, nullptr);
  ASSERT_NE(aux, nullptr);
  ASSERT_EQ(trencher->Stations().size(), 3u);

  trencher->SetElevationSurface(design.get(), false);
  trencher->Tracks()->SetSteeringSurface(road.get(), false);
  trencher->Tracks()->SetControlInterface(&steering);
  trencher->Attachment()->SetControlInterface(&controller);
  CGeoPoint start = steeringtest::OnLead(20.0, 0.4, 101.5);
  main->ChangeSimulatorPos(start);
  const double simHeading = 0.05;
  main->SetSimHeading(simHeading);
  main->SetSimulatorVelocity(1.0); // 0.2 m a tick: 2 m/s at a tick each 100 ms
  CWnd* window = windows.Make();
  trencher->AddVeskMachinePositionSubscriber(&records);
  ASSERT_TRUE(DriveOnEventThread(*trencher, *main, *main, windows, window, 8, [&] { clock.Advance(100); }));
  main->SetSimulatorVelocity(0.0);
  trencher->RemoveVeskMachinePositionSubscriber(&records);
  trencher->Detach(window);

  // The main station went on along its heading over the plane.
  CGeoPoint at = main->SimulatedPosition();
  EXPECT_NEAR(at.Northing(), start.Northing() + 8 * 0.2 * std::cos(simHeading), 1e-9);
  EXPECT_NEAR(at.Easting(), start.Easting() + 8 * 0.2 * std::sin(simHeading), 1e-9);
  EXPECT_NEAR(at.Elevation(), PlaneAt(at.Northing(), at.Easting()), 1e-9);

  const double heading = trencher->Bearing();
  EXPECT_NEAR(heading, CTrencher::ReversedHeading(simHeading), 1e-6);
  ExpectGuidanceOnTheStraightAndThePlane(*trencher, heading, steering, controller);
  EXPECT_FALSE(trencher->AllowPrismSearch()) << "three stations";

  // The office: the published file gives a virtual trencher with the same three stations, which
  // a site record moves to where the machine is.
  CXMLMachineFile published;
  published.NewDocument();
  ASSERT_TRUE(file->ExtractHeader(header, 0));
  published.CreateHeader(header);
  trencher->BuildXML(published);
  std::unique_ptr<CVirtualMachine> office(host_object::MachineFromBytes(FileText(published)));
  ASSERT_NE(office, nullptr);
  auto* officeTrencher = dynamic_cast<CTrencher*>(office->Machine());
  ASSERT_NE(officeTrencher, nullptr);
  EXPECT_EQ(officeTrencher->Stations().size(), 3u);
  const auto sent = records.Sent();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back().northing, at.Northing());
  EXPECT_EQ(sent.back().easting, at.Easting());
  office->UpdateFromVeskMachineData(sent.back());
  CGeoPoint officeAt;
  double officeBearing = 0.0;
  officeTrencher->GetPositionAndBearing(officeAt, officeBearing);
  EXPECT_EQ(officeAt.Northing(), at.Northing());
  EXPECT_EQ(officeAt.Easting(), at.Easting());

  trencher->Tracks()->SetControlInterface(nullptr);
  trencher->Attachment()->SetControlInterface(nullptr);
  trencher->Path().SetClock(nullptr);
}

// The simulator's body and boom keys pressed on the test's thread (the program's UI thread)
// while the event thread poses the trencher from those sources on a millisecond time-out: every
// step counts, and the thread checker's run shows that the keys' writes and the passes' reads of
// the sources' slopes do not meet.
TEST(TrencherKeys, BodyAndBoomKeysPressedWhileTheEventThreadPosesEachCount)
{
  simtest::ScopedLocalization localization{simtest::ScopedLocalization::Calibrated};
  auto file = LayoutFile(SimulatedLayout(L"Body", L"Body"));
  auto design = PlaneDesign();
  dovreltest::SteppedClock clock;
  std::unique_ptr<CMachine> made(CMachineFactory::Instance()->CreateMachine(L"Trencher One", file.get()));
  auto* trencher = dynamic_cast<CTrencher*>(made.get());
  ASSERT_NE(trencher, nullptr);
  GPSSimulatorSeams seams;
  seams.Clock = &clock;
  trencher->SetSimulatorSeams(seams);
  trencher->SimulatorRequested();
  ASSERT_TRUE(trencher->SimulatorActive());
  auto* simulator = dynamic_cast<CGPSSimulator*>(trencher->PrimaryReceiver());
  ASSERT_NE(simulator, nullptr);
  trencher->SetElevationSurface(design.get(), false);
  OrientationSensor* body = trencher->Chain()->GetBodyOrientation();
  OrientationSensor* boom = trencher->Chain()->GetBoomOrientation();
  ASSERT_TRUE(body && body->SimulationActive() && body->Online());
  ASSERT_TRUE(boom && boom->SimulationActive());
  simulator->SetSteadyElevation(true);
  MachineEventTiming timing;
  timing.IdleTimeout = 1;
  timing.SimulatorTimeout = 1;
  trencher->SetEventTiming(timing);
  trencher->OpenComms();
  ASSERT_TRUE(trencher->EventThreadRunning());

  // The simulator moved to the next point along the road; true once a pass has taken it.
  double along = 20.0;
  const auto movedAndPassed = [&] {
    along += 0.5;
    CGeoPoint at = steeringtest::OnLead(along, 0.4, 101.5);
    simulator->ChangeSimulatorPos(at);
    simulator->UpdatePosition();
    CGeoPoint driven;
    return simulator->GetPosition(driven) && testsupport::WaitFor(
                                                 [&] {
                                                   CGeoPoint p;
                                                   double b = 0.0;
                                                   trencher->GetPositionAndBearing(p, b);
                                                   return p.Northing() == driven.Northing() &&
                                                          p.Easting() == driven.Easting();
                                                 },
                                                 rigvanetest::kPatience);
  };
  ASSERT_TRUE(movedAndPassed());
  double main0 = 0.0, cross0 = 0.0, boom0 = 0.0;
  ASSERT_TRUE(body->GetMainSlope(main0) && body->GetCrossSlope(cross0) && boom->GetMainSlope(boom0));

  // Bursts of keys that come back to where they started, pressed with nothing between them
  // while the passes run.
  const unsigned char back[] = {'U', 'W', VK_F2, 'I', 'Q', VK_F3};
  for (int burst = 0; burst < 200; ++burst)
    for (unsigned char key : back)
      ASSERT_TRUE(trencher->KeyPressed(key));
  // Body pitch (U up, I down) and roll (W up, Q down) 2 degrees a key, boom pitch (F2 up, F3 down)
  // 5 degrees a key, each key followed by the pass of a new position.
  const unsigned char keys[] = {'U', 'W', VK_F2, 'U', 'Q', VK_F2, 'W', 'I', VK_F3, 'U', 'W', VK_F2};
  for (unsigned char key : keys) {
    ASSERT_TRUE(trencher->KeyPressed(key));
    ASSERT_TRUE(movedAndPassed());
  }
  trencher->ShutDownEventThread(false);
  constexpr double kDegree = std::numbers::pi / 180.0;
  double main = 0.0, cross = 0.0, boomPitch = 0.0;
  ASSERT_TRUE(body->GetMainSlope(main) && body->GetCrossSlope(cross) && boom->GetMainSlope(boomPitch));
  EXPECT_NEAR(main, main0 + 2 * 2.0 * kDegree, 1e-11);
  EXPECT_NEAR(cross, cross0 + 2 * 2.0 * kDegree, 1e-11);
  EXPECT_NEAR(boomPitch, boom0 + 2 * 5.0 * kDegree, 1e-11);
  trencher->SetElevationSurface(nullptr, false);
}

// The file read again on the test's thread (as a save that reapplies it does on the UI thread)
// while the event thread poses and steers the simulated trencher on a millisecond time-out, two
// files of other track pivots in turn: the base's reading puts the legs where the file's
// propulsion has them and the trencher then stands them from the pivot, and the thread checker's
// run shows that the reading's writes and the passes' reads of the legs, the offsets and the
// model do not meet. Between two passes the legs stand where the file read last puts them.
TEST(TrencherFile, ReadAgainWhileTheEventThreadSteersItChangesTheLegsBetweenTwoPasses)
{
  simtest::ScopedLocalization localization{simtest::ScopedLocalization::Calibrated};
  // The legs stand half the track length less the pivot offset and the main antenna's ahead:
  // 1.5 - (1.0 - 1.5) and 1.5 - (2.0 - 1.5).
  Layout nearLayout = SimulatedLayout(L"Body", L"Body"), farLayout = nearLayout;
  farLayout.trackPivotOffset = 2.0;
  auto file = LayoutFile(nearLayout), farFile = LayoutFile(farLayout);
  auto design = PlaneDesign();
  const auto road = steeringtest::StraightRoad();
  RecordingSteering steering;
  dovreltest::SteppedClock clock;
  std::unique_ptr<CMachine> made(CMachineFactory::Instance()->CreateMachine(L"Trencher One", file.get()));
  auto* trencher = dynamic_cast<CTrencher*>(made.get());
  ASSERT_NE(trencher, nullptr);
  GPSSimulatorSeams seams;
  seams.Clock = &clock;
  trencher->SetSimulatorSeams(seams);
  trencher->SimulatorRequested();
  ASSERT_TRUE(trencher->SimulatorActive());
  auto* simulator = dynamic_cast<CGPSSimulator*>(trencher->PrimaryReceiver());
  ASSERT_NE(simulator, nullptr);
  trencher->SetElevationSurface(design.get(), false);
  trencher->Tracks()->SetSteeringSurface(road.get(), false);
  trencher->Tracks()->SetControlInterface(&steering);
  simulator->SetSteadyElevation(true);
  CGeoPoint start = steeringtest::OnLead(20.0, 0.4, 101.5);
  simulator->ChangeSimulatorPos(start);
  simulator->UpdatePosition();
  ASSERT_EQ(trencher->Tracks()->LeftLeg().ahead, 2.0);
  MachineEventTiming timing;
  timing.IdleTimeout = 1;
  timing.SimulatorTimeout = 1;
  trencher->SetEventTiming(timing);
  trencher->OpenComms();
  ASSERT_TRUE(trencher->EventThreadRunning());
  // The steering passes hand the tracks their cross-tracks.
  const auto steered = [&] { return steering.Calls().size(); };
  ASSERT_TRUE(testsupport::WaitFor([&] { return steered() > 2; }, rigvanetest::kPatience));

  const struct {
    CXMLMachineFile* file;
    double legAhead;
  } reads[] = {{farFile.get(), 1.0}, {file.get(), 2.0}, {farFile.get(), 1.0}, {file.get(), 2.0}};
  for (const auto& read : reads) {
    SCOPED_TRACE(read.legAhead);
    const size_t seen = steered();
    trencher->UpdateParametersFromXML(*read.file);
    ASSERT_TRUE(testsupport::WaitFor([&] { return steered() > seen + 1; }, rigvanetest::kPatience));
    CSingleLock between(&trencher->EventProcessingLock(), TRUE);
    EXPECT_EQ(trencher->Tracks()->LeftLeg().ahead, read.legAhead);
    EXPECT_EQ(trencher->Tracks()->RightLeg().ahead, read.legAhead);
  }
  trencher->ShutDownEventThread(false);
  trencher->Tracks()->SetControlInterface(nullptr);
  trencher->Tracks()->SetSteeringSurface(nullptr, false);
  trencher->SetElevationSurface(nullptr, false);
}

} // namespace trencher_end_to_end_test
