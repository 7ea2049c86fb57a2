// The skid steer: made by the factory, its body sized from the cutting head and the tracks, its
// plan outlines, the second receiver of a total-station "Orvan Squared" machine, the control
// menu's claimed ids and each track's radius along straight and curved roads read back from
// their RD3 images, also from two receivers' simulators through the machine's event thread.
#include "rigvane/smallmachines/SkidSteer.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/implement/CuttingHead.h"
#include "dovrel/implement/NavigationData.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "dovrel/tests/propulsion/SteeringRoads.h"
#include "dovrel/tests/support/ReceiverSimulator.h"
#include "dovrel/tests/support/can/ControllerBusPeer.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/tests/pavers/DualPaverTestSupport.h"
#include "rigvane/tests/support/MachineDrawingTestSupport.h"
#include "rigvane/tests/support/MachineFactoryTestSupport.h"
#include "testsupport/PtyLine.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

namespace skid_steer_test {

using namespace pavertest;
using steeringtest::kStraight;
using simtest::ScopedLocalization;

// A cutting head whose steering point and left edge (grid and machine frame) the test sets.
class PlacedHead : public CCuttingHead {
public:
  explicit PlacedHead(CXMLMachineFile& file) : CCuttingHead(L"Cutting Head", file) {}
  bool GetPOI(CString, CGeoPoint& point, bool) override
  {
    point = steering;
    return true;
  }
  bool LeftEdge(CGeoPoint& point, bool transform, bool) override
  {
    point = transform ? leftGrid : CGeoPoint(0.0, 0.0, 0.0);
    return true;
  }
  double Width() const override { return width; }
  CGeoPoint steering{0.0, 0.0, 0.0};
  CGeoPoint leftGrid{0.0, 0.0, 0.0};
  double width = 2.5;
};

class TestSkidSteer : public CSkidSteer {
public:
  using CSkidSteer::CSkidSteer;
  // A head the test places instead of the file's, and a recording two-track and controller.
  PlacedHead* UsePlacedHead(CXMLMachineFile& file)
  {
    auto* head = new PlacedHead(file);
    delete m_screed;
    m_screed = m_cuttingHead = head;
    SetupScreed();
    return head;
  }
  RecordingTwoTrack* UseRecordingTwoTrack(CXMLMachineFile& file)
  {
    auto* track = new RecordingTwoTrack(file);
    track->SetAllowAlignmentSteering(false);
    track->SetControlInterface(m_steeringControl);
    delete m_twoTrack;
    m_twoTrack = track;
    m_propulsion = track;
    return track;
  }
  RecordingGPlus* UseRecordingGPlus(CXMLMachineFile& file)
  {
    auto* controller = new RecordingGPlus(file);
    CControlInterface* old = m_paverController;
    for (CControlInterface*& listed : m_controlInterfaces)
      if (listed == old)
        listed = controller;
    m_paverController = controller;
    m_steeringControl = controller;
    m_slopeControl = controller;
    m_controllerSlopeChannels.clear();
    delete old;
    m_propulsion->SetControlInterface(controller);
    SetupScreed();
    return controller;
  }
  double bearing = 0.0;
  double Bearing() override { return bearing; }
  const std::vector<CPositionSensor*>& SensorList() const { return m_positionSensors; }
  CPositionSensor* Primary() const { return m_primarySensor; }
  CPositionSensor* Secondary() const { return m_secondarySensor; }
};

PaverFileSpec SkidFile(const CString& controlType, const CString& propulsion = L"2Track")
{
  PaverFileSpec setup;
  setup.machineType = L"SkidSteer";
  setup.controlType = controlType;
  setup.propulsion = propulsion;
  setup.screedWidth = 2.5;
  setup.receivers = {{L"Left GPS"}, {L"Right GPS"}};
  return setup;
}

double MinNorthing(const std::vector<CGeoPoint>& points)
{
  double least = 1e300;
  for (CGeoPoint p : points)
    least = std::min(least, p.Northing());
  return least;
}

double MaxNorthing(const std::vector<CGeoPoint>& points)
{
  double most = -1e300;
  for (CGeoPoint p : points)
    most = std::max(most, p.Northing());
  return most;
}

TEST(SkidSteer, TheBodyFollowsTheHeadAndTheTracksAndTheOutlinesRunFromTheirStartLine)
{
  struct Case {
    const char* controlType;
    double width, length;
    // How far the body and the strips reach from their start line (negative: behind it).
    double reach;
  };
  const Case cases[] = {
      // A 2.5 m head on the control box: the body 0.3 narrower, 1.2 times as long.
      {"Kordel", 2.2, 2.64, -2.64},
      // Default legs (1.5 ahead, 0 right): the length is -3, the outlines run 3 forward.
      {"Gomaco G+", 2.2, -3.0, 3.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.controlType);
    auto file = PaverFile(SkidFile(c.controlType));
    CSkidSteer skid(L"Paver 3", *file);
    skid.UpdateParametersFromXML(*file);
    ASSERT_NE(skid.CuttingHead(), nullptr);
    EXPECT_DOUBLE_EQ(skid.CuttingHead()->Width(), 2.5);
    EXPECT_NEAR(skid.BodyWidth(), c.width, 1e-12);
    EXPECT_NEAR(skid.BodyLength(), c.length, 1e-12);

    skid.CreateDrawingPolys();
    auto body = skid.BodyPolygon(), left = skid.LeftTrackPolygon(), right = skid.RightTrackPolygon();
    ASSERT_EQ(body.size(), 4u);
    ASSERT_EQ(left.size(), 4u);
    ASSERT_EQ(right.size(), 4u);
    // Each outline starts on its start line and ends `reach` from it.
    const double bodyStart = body[0].Northing();
    EXPECT_NEAR(body[1].Northing() - bodyStart, c.reach, 1e-12);
    EXPECT_NEAR(left[2].Northing() - left[0].Northing(), c.reach, 1e-12);
    EXPECT_NEAR(right[2].Northing() - right[0].Northing(), c.reach, 1e-12);
    EXPECT_NEAR(MaxNorthing(body) - MinNorthing(body), std::fabs(c.reach), 1e-12);
    // The body is the body width wide, beside the left strip's inner edge.
    EXPECT_NEAR(body[2].Easting() - body[1].Easting(), c.width, 1e-12);
    EXPECT_NEAR(left[1].Easting(), body[0].Easting(), 1e-12);
    EXPECT_NEAR(right[0].Easting() - left[0].Easting(), c.width + 0.6, 1e-12);
  }
}

TEST(SkidSteer, OnlyATotalStationOnTheOrvanSquaredSystemGetsTheSecondReceiver)
{
  struct Case {
    const char* sensorType;
    const char* sensorInput;
    bool second;
  };
  const Case cases[] = {
      {"TotalStation", "Orvan Squared", true},
      {"TotalStation", "None", false},
      {"GPS", "Orvan Squared", false},
      {"pzGPS", "Orvan Squared", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sensorType << " + " << c.sensorInput);
    PaverFileSpec setup = SkidFile(L"None");
    setup.sensorFamily = CString(c.sensorType);
    setup.slopeSystem = CString(c.sensorInput);
    setup.mount = SMP_IMPLEMENT_LEFT;
    if (setup.sensorFamily == L"TotalStation") {
      setup.receivers.clear();
      setup.stations = {{L"Implement Left"}};
    }
    auto file = PaverFile(setup);
    TestSkidSteer skid(L"Paver 3", *file);
    CGPS* second = skid.SecondReceiver();
    EXPECT_EQ(second != nullptr, c.second);
    if (!second)
      continue;
    EXPECT_EQ(second->Name(), CString(L"ebrisk"));
    const auto& sensors = skid.SensorList();
    EXPECT_EQ(std::count(sensors.begin(), sensors.end(), second), 1);
  }
}

TEST(SkidSteer, ItsIdentityAndTheFactorysRowMakeIt)
{
  CMachineFactory::DestroyInstance();
  auto file = rigvanetest::TypedMachineFile(L"SkidSteer", L"Skid 7");
  std::unique_ptr<CMachine> machine(CMachineFactory::Instance()->CreateMachine(L"Skid 7", file.get()));
  auto* skid = dynamic_cast<CSkidSteer*>(machine.get());
  ASSERT_NE(skid, nullptr);
  EXPECT_EQ(skid->Identifier(), CString(L"SkidSteer"));
  EXPECT_EQ(skid->StringID(), 14533u);
  EXPECT_EQ(skid->GetImplementName(), CString(L"Cutting Head"));
  EXPECT_TRUE(skid->RaiseImplementViewPoint());
  EXPECT_TRUE(skid->CanDoSteeringSetpoints());
  EXPECT_DOUBLE_EQ(skid->ReceiverElevationDifference(), 2e-308);
  machine.reset();
  CMachineFactory::DestroyInstance();
}

TEST(SkidSteer, TheControlMenuEndsOneIdAfterTheMachinesAndClaimsTwoIdsWithoutEntries)
{
  auto file = PaverFile(SkidFile(L"None"));
  CSkidSteer skid(L"Paver 3", *file);
  std::vector<MenuTree> own, base;
  const int next = skid.GetControlMenuIDs(500, own);
  const int machineNext = skid.CMachine::GetControlMenuIDs(500, base);
  EXPECT_EQ(skid.MenuBase(), machineNext);
  EXPECT_EQ(next, machineNext + 1);
  EXPECT_EQ(own.size(), base.size()) << "no entry of its own";
  skid.GetControlMenuIDs(500, own);
  const int b = skid.MenuBase();
  unsigned result = 0;
  CWnd* dialog = nullptr;
  bool save = false;
  for (int offset : {1, 2}) {
    SCOPED_TRACE(offset);
    EXPECT_TRUE(skid.MenuRequest(static_cast<unsigned>(b + offset), &dialog, nullptr, 0, result));
    EXPECT_EQ(dialog, nullptr) << "nothing opens";
    EXPECT_TRUE(skid.EndMenuRequest(static_cast<unsigned>(b + offset), 1, save));
  }
  EXPECT_FALSE(skid.MenuRequest(static_cast<unsigned>(b + 3), &dialog, nullptr, 0, result));
  EXPECT_FALSE(skid.EndMenuRequest(static_cast<unsigned>(b + 3), 1, save));
}

TEST(SkidSteer, ATrackRadiusIsTheRoadsRadiusLessTheTracksOffsetWithTheSteeringPointsSign)
{
  struct Case {
    double road, offset, steering, radius;
  };
  const Case cases[] = {
      {kStraight, 1.0, 50.0, 0.0}, {50.0, -1.25, 50.0, 51.25}, {50.0, 1.25, 50.0, 48.75},
      {-50.0, 1.25, -50.0, -51.25},
      // Past the centre of the turn the difference changes sign: it keeps the steering point's.
      {2.0, 3.0, 50.0, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.road << " " << c.offset);
    EXPECT_DOUBLE_EQ(CSkidSteer::TrackRadius(c.road, c.offset, c.steering), c.radius);
  }
}

// A skid steer on the control box's steering, with its head placed by the test, steering
// along a road.
struct SteeringSkid {
  explicit SteeringSkid(std::unique_ptr<CGeoRoad> steeringRoad) : road(std::move(steeringRoad))
  {
    file = PaverFile(SkidFile(L"Gomaco G+"));
    skid = std::make_unique<TestSkidSteer>(L"Paver 3", *file);
    head = skid->UsePlacedHead(*file);
    track = skid->UseRecordingTwoTrack(*file);
    controller = skid->UseRecordingGPlus(*file);
    skid->SetSteeringSurface(road.get(), false);
  }
  // The head's steering point on the centre line at `station`, its left edge half the head
  // width left of it, heading along the road; one steering step.
  template <class At> void SteerAt(double station, double azimuth, At at)
  {
    skid->bearing = azimuth;
    head->steering = at(station, 0.0);
    head->leftGrid = at(station, -head->width / 2.0);
    CGeoPoint point = head->steering;
    skid->CalcSteering(point);
  }
  std::unique_ptr<CGeoRoad> road;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<TestSkidSteer> skid;
  PlacedHead* head = nullptr;
  RecordingTwoTrack* track = nullptr;
  RecordingGPlus* controller = nullptr;
};

TEST(SkidSteer, OnAStraightBothTrackRadiiAreZeroAndTheDataStillGoes)
{
  SteeringSkid s(steeringtest::StraightRoad());
  ASSERT_NE(s.road, nullptr);
  s.SteerAt(50.0, 0.0, [](double station, double offset) { return steeringtest::OnLead(station, offset); });
  ASSERT_EQ(s.track->radiiCalls, 1);
  EXPECT_DOUBLE_EQ(s.track->radii[1], 0.0);
  EXPECT_DOUBLE_EQ(s.track->radii[3], 0.0);
  double station = -1.0, crossTrack = -1.0, value = -1.0;
  bool filled = false;
  EXPECT_TRUE(s.skid->GetNavigationDataFront(station, crossTrack, value, filled));
  EXPECT_NEAR(station, 50.0, 1e-6);
  EXPECT_NEAR(crossTrack, 0.0, 1e-6);
  EXPECT_DOUBLE_EQ(value, 0.0);
  EXPECT_NEAR(s.skid->Stationing(), 50.0, 1e-6);
  // The controller gets, at position 4, the machine's station as it stands before this step
  // stores its own: the one the machine's own steering step left.
  ASSERT_EQ(s.controller->stations.size(), 1u);
  EXPECT_EQ(s.controller->stations[0].first, 4);
  CGeoPoint point = s.head->steering;
  s.skid->CMachine::CalcSteering(point);
  EXPECT_DOUBLE_EQ(s.controller->stations[0].second, s.skid->Stationing());
  EXPECT_NE(s.controller->stations[0].second, 50.0);
}

TEST(SkidSteer, OnAnArcEachTrackSteersByTheRoadsRadiusAtThatTrack)
{
  SteeringSkid s(steeringtest::ArcRoad());
  ASSERT_NE(s.road, nullptr);
  const double station = steeringtest::kLead + 30.0;
  s.SteerAt(station, steeringtest::ArcAzimuth(station),
            [](double at, double offset) { return steeringtest::OnArc(at, offset); });
  ASSERT_EQ(s.track->radiiCalls, 1);
  const double r = steeringtest::kRadius, half = s.head->width / 2.0;
  // Default legs: the left track runs on the head's left edge, the right one a head width
  // right of it (the right turn's centre lies right of the road).
  EXPECT_NEAR(s.track->radii[1], r + half, 1e-6);
  EXPECT_NEAR(s.track->radii[3], r - half, 1e-6);
  double navStation = 0.0, crossTrack = 0.0, value = 0.0;
  bool filled = false;
  ASSERT_TRUE(s.skid->GetNavigationDataFront(navStation, crossTrack, value, filled));
  EXPECT_NEAR(value, r + half, 1e-6);
  EXPECT_NEAR(navStation, station, 1e-6);
  ASSERT_TRUE(s.skid->GetNavigationDataRear(navStation, crossTrack, value, filled));
  EXPECT_NEAR(value, r - half, 1e-6);
  EXPECT_NEAR(s.skid->BodyCrossTrack(), 0.0, 1e-6);
}


// A skid steer whose site's conditions for control (a site, its leave and localization) are met.
class SitedSkidSteer : public TestSkidSteer {
public:
  using TestSkidSteer::TestSkidSteer;
  bool CalcControlConditionNotMet() override { return false; }
};

// The skid steer from its file on two receivers, each reaching a receiver simulator on a
// pseudo-terminal, its head's edges on the arc road's arc a head width apart across the centre
// line: the machine's event thread runs the positions through the steering step.
class SkidSteerOnTheArc : public testing::Test {
protected:
  static constexpr double kStation = steeringtest::kLead + 30.0, kWidth = 2.5, kElevation = 40.0;
  static constexpr int kLeftCom = 25, kRightCom = 26;

  void SetUp() override
  {
    leftCom.emplace(kLeftCom, leftLine.SlavePath());
    rightCom.emplace(kRightCom, rightLine.SlavePath());
    leftSim = Simulator(leftLine, -kWidth / 2.0);
    rightSim = Simulator(rightLine, kWidth / 2.0);
    PaverFileSpec setup = SkidFile(L"Gomaco G+");
    setup.screedWidth = kWidth;
    setup.receivers = {{L"Implement Left", L"", kLeftCom}, {L"Implement Right", L"", kRightCom}};
    file = PaverFile(setup);
    skid = std::make_unique<SitedSkidSteer>(L"Paver 3", *file);
    skid->UpdateParametersFromXML(*file);
    left = dynamic_cast<CGPS*>(skid->Primary());
    right = dynamic_cast<CGPS*>(skid->Secondary());
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    for (CGPS* receiver : {left, right}) {
      GPSWaits waits = gnsstest::FastWaits();
      // Every exchange is answered: a long answer wait costs nothing on a loaded machine.
      waits.CommandTimeout = 3000;
      receiver->SetWaits(waits);
    }
    track = skid->UseRecordingTwoTrack(*file);
    gplus = skid->UseRecordingGPlus(*file);
    ASSERT_TRUE(bus.Bound());
    gplus->UsePortBase(bus.PortBase());
    skid->SetSteeringSurface(road.get(), false);
    skid->bearing = steeringtest::ArcAzimuth(kStation);
    GuidanceWorkerTiming workers;
    workers.WaitTimeout = 5;
    skid->SetGuidanceWorkerTiming(workers);
  }
  void TearDown() override
  {
    if (skid) {
      skid->ShutDownEventThread(false);
      skid->CloseComms();
      skid->SetSteeringSurface(nullptr, false);
      skid.reset();
    }
    leftSim.reset();
    rightSim.reset();
    leftCom.reset();
    rightCom.reset();
  }

  // A simulator on `line` whose antenna stands on the arc at the test's station and `offset`.
  std::unique_ptr<gnsstest::ReceiverSimulator> Simulator(testsupport::PtyLine& line, double offset)
  {
    CGeoPoint grid = steeringtest::OnArc(kStation, offset, kElevation);
    CGeoPoint antenna;
    antenna.SetTransformation(localization.Transform());
    antenna.SetGrid(grid.Northing(), grid.Easting(), kElevation);
    const geo_llh llh = antenna.WGS84();
    gnsstest::ReceiverSimulator::Options options;
    options.Latitude = llh.lat;
    options.Longitude = llh.lon;
    options.Height = llh.height;
    return std::make_unique<gnsstest::ReceiverSimulator>(line, options);
  }

  static bool Holds(CGPS* receiver, double offset)
  {
    CGeoPoint expected = steeringtest::OnArc(kStation, offset, kElevation);
    CGeoPoint held;
    CString reason;
    if (!receiver->PositionDataValid(reason, true) || !receiver->GetPosition(held))
      return false;
    return std::fabs(held.Northing() - expected.Northing()) < 1e-4 &&
           std::fabs(held.Easting() - expected.Easting()) < 1e-4;
  }

  ScopedLocalization localization{ScopedLocalization::Calibrated};
  testsupport::PtyLine leftLine, rightLine;
  std::optional<testsupport::ScopedComName> leftCom, rightCom;
  std::unique_ptr<gnsstest::ReceiverSimulator> leftSim, rightSim;
  std::unique_ptr<CGeoRoad> road = steeringtest::ArcRoad();
  dovreltest::ControllerBusPeer bus;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<SitedSkidSteer> skid;
  CGPS* left = nullptr;
  CGPS* right = nullptr;
  RecordingTwoTrack* track = nullptr;
  RecordingGPlus* gplus = nullptr;
};

TEST_F(SkidSteerOnTheArc, TheReceiversPositionsGiveEachTrackTheArcsRadiusAtThatTrack)
{
  ASSERT_NE(road, nullptr);
  ASSERT_TRUE(skid->OpenComms() || skid->EventThreadRunning());
  ASSERT_TRUE(testsupport::WaitFor([&] { return Holds(left, -kWidth / 2.0) && Holds(right, kWidth / 2.0); },
                                   gnsstest::kPatience))
      << "the receivers never held the simulators' positions";
  // The steering step's navigation data, read under their lock, once the head stands on the centre
  // line: the right receiver's position has placed the head's right side (before it does, the
  // head hangs off the left receiver at the file's default heading).
  const double r = steeringtest::kRadius, half = kWidth / 2.0;
  const auto headPlaced = [&] {
    double station = 0.0, crossTrack = 1.0, value = 0.0;
    bool filled = false;
    return skid->GetNavigationDataFront(station, crossTrack, value, filled) && std::fabs(crossTrack) < 1e-3;
  };
  ASSERT_TRUE(testsupport::WaitFor(headPlaced, gnsstest::kPatience))
      << "the steering step never had the head on the centre line";
  skid->ShutDownEventThread(false);

  // The left track runs on the head's left edge, a half width inside the right turn's radius;
  // the right track a head width right of it (default legs).
  EXPECT_GE(track->radiiCalls, 1);
  EXPECT_NEAR(track->radii[1], r + half, 1e-3);
  EXPECT_NEAR(track->radii[3], r - half, 1e-3);
  double station = 0.0, crossTrack = 0.0, value = 0.0;
  bool filled = false;
  // The navigation data carry each track's radius, the front one the station of the receivers'
  // radial line, both on the centre line.
  ASSERT_TRUE(skid->GetNavigationDataFront(station, crossTrack, value, filled));
  EXPECT_NEAR(value, r + half, 1e-3);
  EXPECT_NEAR(station, kStation, 1e-3);
  ASSERT_TRUE(skid->GetNavigationDataRear(station, crossTrack, value, filled));
  EXPECT_NEAR(value, r - half, 1e-3);
  EXPECT_NEAR(crossTrack, 0.0, 1e-3);
}

// The machine-frame centre of an outline's corners.
CGeoPoint Centre(std::vector<CGeoPoint> points)
{
  double north = 0.0, east = 0.0;
  for (CGeoPoint& p : points) {
    north += p.Northing();
    east += p.Easting();
  }
  const double n = static_cast<double>(points.size());
  return CGeoPoint(north / n, east / n, 0.0);
}

// An outline's centre carried into the grid by the machine's body frame.
CGeoPoint GridCentre(std::vector<CGeoPoint> outline, CGeo7PTrans& body)
{
  CGeoPoint centre = Centre(std::move(outline));
  centre.GridTransform(body);
  return centre;
}

TEST_F(SkidSteerOnTheArc, ThePlanDrawsTheBodyBetweenTheTracksWhereTheReceiversPutThem)
{
  ASSERT_NE(road, nullptr);
  ASSERT_TRUE(skid->OpenComms() || skid->EventThreadRunning());
  ASSERT_TRUE(testsupport::WaitFor([&] { return Holds(left, -kWidth / 2.0) && Holds(right, kWidth / 2.0); },
                                   gnsstest::kPatience))
      << "the receivers never held the simulators' positions";
  const auto headPlaced = [&] {
    double station = 0.0, crossTrack = 1.0, value = 0.0;
    bool filled = false;
    return skid->GetNavigationDataFront(station, crossTrack, value, filled) && std::fabs(crossTrack) < 1e-3;
  };
  ASSERT_TRUE(testsupport::WaitFor(headPlaced, gnsstest::kPatience));
  skid->ShutDownEventThread(false);

  constexpr COLORREF kBackground = RGB(0, 0, 0), kBody = RGB(0, 176, 240), kTrack = RGB(0x50, 0x50, 0x50);
  skid->SetBodyFillColour(kBody);
  skid->CreateDrawingPolys();
  // On the arc the body stands across the centre line and each track on its edge of the head, a
  // half head width outside and inside the turn's radius about the arc's centre (the outlines lie
  // a little behind the head, which adds only their lag squared over twice the radius).
  const double r = steeringtest::kRadius, half = kWidth / 2.0;
  const CGeoPoint arcCentre(steeringtest::kN0 + steeringtest::kLead, steeringtest::kE0 + r, 0.0);
  const auto fromCentre = [&](CGeoPoint p) {
    CGeoPoint c = arcCentre;
    return std::hypot(p.Northing() - c.Northing(), p.Easting() - c.Easting());
  };
  CGeo7PTrans& frame = skid->Body();
  const CGeoPoint body = GridCentre(skid->BodyPolygon(), frame);
  const CGeoPoint leftTrack = GridCentre(skid->LeftTrackPolygon(), frame);
  const CGeoPoint rightTrack = GridCentre(skid->RightTrackPolygon(), frame);
  EXPECT_NEAR(fromCentre(body), r, 0.1);
  EXPECT_NEAR(fromCentre(leftTrack), r + half, 0.1);
  EXPECT_NEAR(fromCentre(rightTrack), r - half, 0.1);

  // Drawn at 20 pixels a metre about the head's station on the centre line.
  const CGeoPoint middle = steeringtest::OnArc(kStation, 0.0, 0.0);
  CGeoPoint m = middle;
  drawtest::PlanView view = drawtest::PlanViewAt(m.Northing(), m.Easting(), 20.0, 200, 200);
  drawtest::Canvas canvas(400, 400, kBackground);
  skid->DrawPlanToDC(canvas.Dc(), kBackground, &drawtest::PlanView::Map, &view);
  const struct {
    const char* what;
    CGeoPoint at;
    COLORREF colour;
  } shapes[] = {
      {"body", body, kBody}, {"left track", leftTrack, kTrack}, {"right track", rightTrack, kTrack}};
  std::vector<POINT> pixels;
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.what);
    POINT pixel{};
    drawtest::PlanView::Map(&view, shape.at, nullptr, pixel);
    EXPECT_TRUE(canvas.Is(pixel.x, pixel.y, shape.colour)) << pixel.x << "," << pixel.y;
    pixels.push_back(pixel);
  }
  // The tracks a head width apart on screen, the body midway.
  EXPECT_NEAR(std::hypot(pixels[1].x - pixels[2].x, pixels[1].y - pixels[2].y), kWidth * 20.0, 2.0);
  EXPECT_NEAR(pixels[0].x, (pixels[1].x + pixels[2].x) / 2.0, 2.0);
  EXPECT_NEAR(pixels[0].y, (pixels[1].y + pixels[2].y) / 2.0, 2.0);
}

} // namespace skid_steer_test

namespace skid_steer_drawing_test {

using namespace pavertest;

constexpr COLORREF kBackground = RGB(0, 0, 0);
constexpr COLORREF kBody = RGB(0, 176, 240);

using skid_steer_test::Centre;

TEST(SkidSteerDrawing, ThePlanShowsTheBodyBetweenTheTracksAndTheOtherViewsNothing)
{
  PaverFileSpec setup;
  setup.controlType = L"Kordel";
  setup.screedWidth = 2.5;
  setup.receivers = {{L"Left GPS"}, {L"Right GPS"}};
  auto file = PaverFile(setup);
  CSkidSteer skid(L"Paver 3", *file);
  skid.UpdateParametersFromXML(*file);
  skid.SetBodyFillColour(kBody);
  skid.CreateDrawingPolys();

  drawtest::Canvas canvas(400, 400, kBackground);
  drawtest::PlanView view = drawtest::PlanViewAt(-1.5, 1.25, 40.0, 200, 200);
  CPen* pen = canvas.Dc()->GetCurrentPen();
  CBrush* brush = canvas.Dc()->GetCurrentBrush();
  skid.DrawPlanToDC(canvas.Dc(), kBackground, &drawtest::PlanView::Map, &view);
  EXPECT_EQ(canvas.Dc()->GetCurrentPen(), pen);
  EXPECT_EQ(canvas.Dc()->GetCurrentBrush(), brush);

  // Nothing moved the machine: its frame is the grid's.
  CGeo7PTrans none;
  POINT body{}, left{}, right{};
  drawtest::PlanView::Map(&view, Centre(skid.BodyPolygon()), &none, body);
  drawtest::PlanView::Map(&view, Centre(skid.LeftTrackPolygon()), &none, left);
  drawtest::PlanView::Map(&view, Centre(skid.RightTrackPolygon()), &none, right);
  EXPECT_TRUE(canvas.Is(body.x, body.y, kBody)) << body.x << "," << body.y;
  const COLORREF track = RGB(0x50, 0x50, 0x50);
  EXPECT_TRUE(canvas.Is(left.x, left.y, track)) << left.x << "," << left.y;
  EXPECT_TRUE(canvas.Is(right.x, right.y, track)) << right.x << "," << right.y;
  // The body is 2.2 m wide at 40 pixels a metre, and runs 2.64 m behind its start line, the
  // head's 0.3 m strip (in the body's fill) ahead of it.
  int across = 0;
  for (int x = 0; x < canvas.Width(); ++x)
    across += canvas.Is(x, body.y, kBody);
  EXPECT_NEAR(across, 2.2 * 40.0, 3.0);
  int along = 0;
  for (int y = 0; y < canvas.Height(); ++y)
    along += canvas.Is(body.x, y, kBody);
  EXPECT_NEAR(along, (2.64 + 0.3) * 40.0, 4.0);

  drawtest::Canvas other(400, 400, kBackground);
  CGeo7PTrans viewTrans;
  skid.DrawProfileToDC(other.Dc(), kBackground, viewTrans);
  skid.DrawSectionToDC(other.Dc(), kBackground, viewTrans);
  EXPECT_EQ(other.Count(kBackground), 400 * 400);
}

} // namespace skid_steer_drawing_test
