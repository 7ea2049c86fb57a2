// The trimmer: made by the factory, its body sized from the head and the legs, each leg's
// correction along straight and curved RD3 roads, the pass that stops without a steering road,
// and the stationing the controller gets one pass late.
#include "rigvane/pavers/Trimmer.h"

#include "dovrel/implement/CuttingHead.h"
#include "dovrel/implement/NavigationData.h"
#include "dovrel/tests/propulsion/SteeringRoads.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/tests/pavers/AsphaltPaverViewsSupport.h"
#include "rigvane/tests/pavers/DualPaverTestSupport.h"
#include "rigvane/tests/support/MachineDrawingTestSupport.h"
#include "rigvane/tests/support/MachineFactoryTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace trimmer_test {

using namespace pavertest;
using steeringtest::kStraight;

// A cutting head whose steering point and left edge (grid) the test sets.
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
  double width = 2.4;
};

// A two-track whose cross-track answer the test may fix (radius and all), recording the radii.
class FixedCrossTrack : public RecordingTwoTrack {
public:
  using RecordingTwoTrack::RecordingTwoTrack;
  bool CrossTrack(CGeoPoint& point, double heading, double& a, double& b, double& c, double& d, double& radius,
                  double frontScale, double radiusScale) override
  {
    ++crossTrackCalls;
    if (!fixedRadius)
      return RecordingTwoTrack::CrossTrack(point, heading, a, b, c, d, radius, frontScale, radiusScale);
    a = 0.1, b = 0.2, c = 10.0, d = 12.0, radius = *fixedRadius;
    return true;
  }
  void SendControlData() override { ++sends; }
  std::optional<double> fixedRadius;
  int crossTrackCalls = 0;
  int sends = 0;
};

class TestTrimmer : public RecordingControllerSwap<CTrimmer> {
public:
  using RecordingControllerSwap::RecordingControllerSwap;
  PlacedHead* UsePlacedHead(CXMLMachineFile& file)
  {
    auto* head = new PlacedHead(file);
    delete m_screed;
    m_screed = m_cuttingHead = head;
    SetupScreed();
    return head;
  }
  FixedCrossTrack* UseTrack(CXMLMachineFile& file)
  {
    auto* track = new FixedCrossTrack(file);
    track->SetAllowAlignmentSteering(false);
    track->SetControlInterface(m_steeringControl);
    delete m_twoTrack;
    m_twoTrack = track;
    m_propulsion = track;
    return track;
  }
  double bearing = 0.0;
  double Bearing() override { return bearing; }
};

PaverFileSpec TrimmerFile(const CString& controlType, double headWidth = 2.4)
{
  PaverFileSpec setup;
  setup.controlType = controlType;
  setup.screedWidth = headWidth;
  setup.receivers = {{L"Left GPS"}, {L"Right GPS"}};
  return setup;
}

std::unique_ptr<CXMLMachineFile> FileWithLegs(const PaverFileSpec& setup, const std::vector<XMLOffset2D>& legs)
{
  auto file = PaverFile(setup);
  XMLPropulsion propulsion;
  file->ExtractRecord(propulsion, 0);
  propulsion.Offsets = legs;
  file->ModifyRecord(propulsion, false, 0);
  return file;
}

TEST(Trimmer, TheFactoryMakesItWithItsIdentity)
{
  CMachineFactory::DestroyInstance();
  auto file = rigvanetest::TypedMachineFile(L"Trimmer", L"Trim 2");
  std::unique_ptr<CMachine> machine(CMachineFactory::Instance()->CreateMachine(L"Trim 2", file.get()));
  auto* trimmer = dynamic_cast<CTrimmer*>(machine.get());
  ASSERT_NE(trimmer, nullptr);
  EXPECT_EQ(trimmer->Identifier(), CString(L"Trimmer"));
  EXPECT_EQ(trimmer->StringID(), 14251u);
  EXPECT_EQ(trimmer->MenuIconID(), 13293u);
  EXPECT_EQ(trimmer->SlopeControlBitmapID(), 13305u);
  EXPECT_EQ(trimmer->GetImplementName(), CString(L"Cutting Head"));
  ASSERT_NE(trimmer->CuttingHead(), nullptr);
  EXPECT_EQ(trimmer->Screed(), trimmer->CuttingHead());
  EXPECT_TRUE(trimmer->RaiseImplementViewPoint());
  EXPECT_TRUE(trimmer->CanDoSteeringSetpoints());
  machine.reset();
  CMachineFactory::DestroyInstance();
}

TEST(Trimmer, TheBodyFollowsTheHeadAndTheLegsOrTheHeadAloneOnTheControlBox)
{
  struct Case {
    const char* controlType;
    double width, length;
  };
  const Case cases[] = {
      // The control box: 0.3 narrower than the head, 1.2 times as long as wide.
      {"Kordel", 2.1, 2.52},
      // Legs at -1.5 and +1.5, the left one 2.0 behind: the head plus both legs less 0.3 wide,
      // twice the left leg's distance long.
      {"Gomaco G+", 5.1, 4.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.controlType);
    auto file = FileWithLegs(TrimmerFile(c.controlType), asphaltviewtest::TwoTrackLegs(-2.0, -1.5, 1.5));
    CTrimmer trimmer(L"Paver 3", *file);
    trimmer.UpdateParametersFromXML(*file);
    ASSERT_NE(trimmer.CuttingHead(), nullptr);
    ASSERT_DOUBLE_EQ(trimmer.CuttingHead()->Width(), 2.4);
    EXPECT_NEAR(trimmer.BodyWidth(), c.width, 1e-12);
    EXPECT_NEAR(trimmer.BodyLength(), c.length, 1e-12);
  }
}

TEST(Trimmer, ALegsCorrectionIsZeroOffACurveAndTakesTheSteeringRadiussSign)
{
  struct Case {
    double road, offset, steering, correction;
  };
  const Case cases[] = {
      {kStraight, 1.0, 50.0, 0.0},
      {kStraight, 1.0, -50.0, 0.0},
      {50.0, -1.5, 50.0, 51.5},
      {50.0, 1.5, 50.0, 48.5},
      {-50.0, 1.5, -50.0, -51.5},
      // Past the turn's centre the difference changes sign: it takes the steering radius's.
      {2.0, 3.0, 50.0, 1.0},
      {-2.0, -3.0, -50.0, -1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.road << " " << c.offset << " " << c.steering);
    EXPECT_DOUBLE_EQ(CTrimmer::LegCorrection(c.road, c.offset, c.steering), c.correction);
  }
}

// A trimmer on the control box's steering with its head placed by the test, its legs 1.5 m out
// from the head's edges and 2.0 m behind.
struct SteeringTrimmer {
  explicit SteeringTrimmer(std::unique_ptr<CGeoRoad> steeringRoad) : road(std::move(steeringRoad))
  {
    file = FileWithLegs(TrimmerFile(L"Gomaco G+"), asphaltviewtest::TwoTrackLegs(-2.0, -1.5, 1.5));
    trimmer = std::make_unique<TestTrimmer>(L"Paver 3", *file);
    trimmer->UpdateParametersFromXML(*file);
    head = trimmer->UsePlacedHead(*file);
    track = trimmer->UseTrack(*file);
    controller = trimmer->UseRecordingGPlus(*file);
    if (road)
      trimmer->SetSteeringSurface(road.get(), false);
  }
  ~SteeringTrimmer()
  {
    if (trimmer)
      trimmer->SetSteeringSurface(nullptr, false);
  }
  // The head's steering point on the centre line at `station`, its left edge half the head
  // width left of it, heading along the road; one steering pass.
  template <class At> void SteerAt(double station, double azimuth, At at)
  {
    trimmer->bearing = azimuth;
    head->steering = at(station, 0.0);
    head->leftGrid = at(station, -head->width / 2.0);
    CGeoPoint point = head->steering;
    trimmer->CalcSteering(point);
  }
  std::unique_ptr<CGeoRoad> road;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<TestTrimmer> trimmer;
  PlacedHead* head = nullptr;
  FixedCrossTrack* track = nullptr;
  RecordingGPlus* controller = nullptr;
};

const auto kOnLead = [](double station, double offset) { return steeringtest::OnLead(station, offset); };
const auto kOnArc = [](double station, double offset) { return steeringtest::OnArc(station, offset); };

TEST(Trimmer, OnAStraightBothCorrectionsAreZeroAndTheStationingSentLagsOnePass)
{
  SteeringTrimmer s(steeringtest::StraightRoad());
  ASSERT_NE(s.road, nullptr);
  const double before = s.trimmer->KeptStation();
  s.SteerAt(50.0, 0.0, kOnLead);
  s.SteerAt(60.0, 0.0, kOnLead);
  ASSERT_EQ(s.track->radiiCalls, 2);
  EXPECT_DOUBLE_EQ(s.track->radii[1], 0.0);
  EXPECT_DOUBLE_EQ(s.track->radii[3], 0.0);
  EXPECT_EQ(s.track->sends, 2);
  double station = -1.0, crossTrack = -1.0, value = -1.0;
  bool filled = false;
  ASSERT_TRUE(s.trimmer->GetNavigationDataFront(station, crossTrack, value, filled));
  EXPECT_NEAR(station, 60.0, 1e-6);
  EXPECT_NEAR(crossTrack, 0.0, 1e-6);
  EXPECT_DOUBLE_EQ(value, 0.0);
  EXPECT_NEAR(s.trimmer->Stationing(), 60.0, 1e-6);
  // Each pass sends, at position 4, the station the pass before kept.
  ASSERT_EQ(s.controller->stations.size(), 2u);
  EXPECT_EQ(s.controller->stations[0].first, 4);
  EXPECT_EQ(s.controller->stations[1].first, 4);
  // The first pass sends what the trimmer held before any pass, the second the first's station.
  EXPECT_DOUBLE_EQ(s.controller->stations[0].second, before);
  EXPECT_NEAR(s.controller->stations[1].second, 50.0, 1e-6);
  EXPECT_NEAR(s.trimmer->KeptStation(), 60.0, 1e-6);
}

TEST(Trimmer, OnAnArcEachLegIsCorrectedByTheRoadsRadiusAtThatLegWithTheTurnsSign)
{
  SteeringTrimmer s(steeringtest::ArcRoad());
  ASSERT_NE(s.road, nullptr);
  const double station = steeringtest::kLead + 30.0;
  s.SteerAt(station, steeringtest::ArcAzimuth(station), kOnArc);
  ASSERT_EQ(s.track->radiiCalls, 1);
  const double r = steeringtest::kRadius, half = s.head->width / 2.0;
  // The left leg 1.5 left of the head's left edge, the right one 1.5 right of its right edge;
  // the right turn's centre lies right of the road: the left leg runs on the larger circle.
  const double left = r + half + 1.5, right = r - half - 1.5;
  EXPECT_NEAR(s.track->radii[1], left, 1e-6);
  EXPECT_NEAR(s.track->radii[3], right, 1e-6);
  double navStation = 0.0, crossTrack = 0.0, value = 0.0;
  bool filled = false;
  ASSERT_TRUE(s.trimmer->GetNavigationDataFront(navStation, crossTrack, value, filled));
  EXPECT_NEAR(value, left, 1e-6);
  EXPECT_NEAR(navStation, station, 1e-6);
  ASSERT_TRUE(s.trimmer->GetNavigationDataRear(navStation, crossTrack, value, filled));
  EXPECT_NEAR(value, right, 1e-6);
  EXPECT_NEAR(s.trimmer->FrontCrossTrack(), 0.0, 1e-6);
}

TEST(Trimmer, WithoutASteeringRoadACurvedAnswerStopsThePassAfterTheCrossTrack)
{
  SteeringTrimmer s(nullptr);
  s.track->fixedRadius = 50.0;
  const double kept = s.trimmer->KeptStation();
  const double crossTrack = s.trimmer->FrontCrossTrack();
  s.SteerAt(50.0, 0.0, kOnLead);
  EXPECT_EQ(s.track->crossTrackCalls, 1);
  EXPECT_EQ(s.track->radiiCalls, 0);
  EXPECT_EQ(s.track->sends, 0);
  EXPECT_TRUE(s.controller->stations.empty());
  EXPECT_DOUBLE_EQ(s.trimmer->KeptStation(), kept);
  EXPECT_DOUBLE_EQ(s.trimmer->FrontCrossTrack(), crossTrack);
  double station = 0.0, cross = 0.0, value = 0.0;
  bool filled = false;
  s.trimmer->GetNavigationDataFront(station, cross, value, filled);
  EXPECT_NE(station, 12.0) << "the navigation data stay as they were";

  // Off a curve the corrections need no road: the pass goes on with zero corrections.
  s.track->fixedRadius = kStraight;
  s.SteerAt(50.0, 0.0, kOnLead);
  ASSERT_EQ(s.track->radiiCalls, 1);
  EXPECT_EQ(s.track->radii, (std::array<double, 4>{0.2, 0.0, 0.1, 0.0}));
  EXPECT_EQ(s.track->sends, 1);
  // The stopped pass kept nothing: the controller still gets the station held before it.
  ASSERT_EQ(s.controller->stations.size(), 1u);
  EXPECT_DOUBLE_EQ(s.controller->stations[0].second, kept);
  EXPECT_DOUBLE_EQ(s.trimmer->KeptStation(), 12.0);
  EXPECT_DOUBLE_EQ(s.trimmer->Stationing(), 12.0);
}

} // namespace trimmer_test

namespace trimmer_drawing_test {

using namespace pavertest;

constexpr COLORREF kBackground = RGB(0, 0, 0);
constexpr COLORREF kBody = RGB(0, 176, 240);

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

TEST(TrimmerDrawing, ThePlanShowsTheBodyBetweenTheLegsAtItsSizeAndTheOtherViewsNothing)
{
  PaverFileSpec setup = trimmer_test::TrimmerFile(L"Gomaco G+");
  auto file = trimmer_test::FileWithLegs(setup, asphaltviewtest::TwoTrackLegs(-2.0, -1.5, 1.5));
  CTrimmer trimmer(L"Paver 3", *file);
  trimmer.UpdateParametersFromXML(*file);
  trimmer.SetBodyFillColour(kBody);
  trimmer.CreateDrawingPolys();
  auto body = trimmer.BodyPolygon(), left = trimmer.LeftTrackPolygon(), right = trimmer.RightTrackPolygon();
  ASSERT_EQ(body.size(), 4u);
  ASSERT_EQ(left.size(), 4u);
  ASSERT_EQ(right.size(), 4u);
  // The body runs its length back from its start line; each strip twice its leg's distance.
  EXPECT_NEAR(body[1].Northing() - body[0].Northing(), -4.0, 1e-12);
  EXPECT_NEAR(body[2].Easting() - body[1].Easting(), 5.1, 1e-12);
  EXPECT_NEAR(left[2].Northing() - left[0].Northing(), -4.0, 1e-12);
  EXPECT_NEAR(right[2].Northing() - right[0].Northing(), -4.0, 1e-12);

  drawtest::Canvas canvas(400, 400, kBackground);
  drawtest::PlanView view = drawtest::PlanViewAt(-2.3, 1.2, 30.0, 200, 200);
  CPen* pen = canvas.Dc()->GetCurrentPen();
  CBrush* brush = canvas.Dc()->GetCurrentBrush();
  trimmer.DrawPlanToDC(canvas.Dc(), kBackground, &drawtest::PlanView::Map, &view);
  EXPECT_EQ(canvas.Dc()->GetCurrentPen(), pen);
  EXPECT_EQ(canvas.Dc()->GetCurrentBrush(), brush);

  // Nothing moved the machine: its frame is the grid's.
  CGeo7PTrans none;
  POINT centre{}, leftAt{}, rightAt{};
  drawtest::PlanView::Map(&view, Centre(body), &none, centre);
  drawtest::PlanView::Map(&view, Centre(left), &none, leftAt);
  drawtest::PlanView::Map(&view, Centre(right), &none, rightAt);
  EXPECT_TRUE(canvas.Is(centre.x, centre.y, kBody)) << centre.x << "," << centre.y;
  const COLORREF track = RGB(0x50, 0x50, 0x50);
  EXPECT_TRUE(canvas.Is(leftAt.x, leftAt.y, track)) << leftAt.x << "," << leftAt.y;
  EXPECT_TRUE(canvas.Is(rightAt.x, rightAt.y, track)) << rightAt.x << "," << rightAt.y;
  // 5.1 m across at 30 pixels a metre; 4.0 m along, the head's 0.3 m strip (in the body's
  // fill) ahead of it.
  int across = 0;
  for (int x = 0; x < canvas.Width(); ++x)
    across += canvas.Is(x, centre.y, kBody);
  EXPECT_NEAR(across, 5.1 * 30.0, 3.0);
  int along = 0;
  for (int y = 0; y < canvas.Height(); ++y)
    along += canvas.Is(centre.x, y, kBody);
  EXPECT_NEAR(along, (4.0 + 0.3) * 30.0, 4.0);

  // Not drawn in profile and section.
  drawtest::Canvas other(400, 400, kBackground);
  CGeo7PTrans viewTrans;
  trimmer.DrawProfileToDC(other.Dc(), kBackground, viewTrans);
  trimmer.DrawSectionToDC(other.Dc(), kBackground, viewTrans);
  EXPECT_EQ(other.Count(kBackground), 400 * 400);
}

} // namespace trimmer_drawing_test
