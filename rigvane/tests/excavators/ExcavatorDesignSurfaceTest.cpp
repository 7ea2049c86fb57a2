// The excavator's design surfaces and 2D slope reference: the sub-TIN window about the bucket on
// a TIN of known cells (and a second cut after a first), the templates and reference indices read
// from slope roads, the shift of a reference element on either side, the profile point of a
// complex slope benchmark and the heading a slope design asks for with a compass; then the same
// on a posed excavator: the sub-TIN with an outside angle source, the steering road referenced to
// the bucket once, a complex slope's reference element -2, a benchmark with profile element 0 on
// the project's current alignment, and the heading with a compass on each kind of slope.
#include "rigvane/excavators/ExcavatorDesignSurface.h"

#include "dovrel/compass/TnrCompass.h"
#include "dovrel/propulsion/2Track.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"
#include "rigvane/tests/dialogs/SlopeDialogsTestSupport.h"
#include "rigvane/tests/excavators/ExcavatorGuidanceTestSupport.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoTIN.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace excavatordesigntest {

using namespace excavator;

constexpr double kPi = std::numbers::pi;

// A TIN of square cells 2 m wide, two triangles each, whose corners lie at 900.5 + 2i northing
// and 1900.5 + 2j easting (i, j = 0..100); z = 10 + 0.01 north.
void CellTIN(CGeoTIN& tin)
{
  std::vector<geo_nee> corners;
  auto at = [](int i, int j) { return geo_nee{900.5 + 2 * i, 1900.5 + 2 * j, 10 + 0.01 * (900.5 + 2 * i)}; };
  for (int i = 0; i < 100; ++i)
    for (int j = 0; j < 100; ++j) {
      corners.insert(corners.end(), {at(i, j), at(i, j + 1), at(i + 1, j + 1)});
      corners.insert(corners.end(), {at(i, j), at(i + 1, j + 1), at(i + 1, j)});
    }
  ASSERT_EQ(tin.CreateTriangles(static_cast<std::uint32_t>(corners.size() / 3), corners.data(), nullptr,
                                nullptr, nullptr, 0.00001),
            1);
}

TEST(ExcavatorSubSurface, WindowIs66By70MetresAboutTheMidEdge)
{
  geo_nee corners[4];
  SubSurfaceWindow(CGeoPoint(1000, 2000, 55), corners);
  const geo_nee expected[4] = {{1033, 1965, 55}, {1033, 2035, 55}, {967, 2035, 55}, {967, 1965, 55}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(corners[i].north, expected[i].north) << i;
    EXPECT_EQ(corners[i].east, expected[i].east) << i;
    EXPECT_EQ(corners[i].elev, expected[i].elev) << i;
  }
}

TEST(ExcavatorSubSurface, KeepsTheCellsThatMeetTheWindowCutAfterCut)
{
  CGeoTIN design;
  CellTIN(design);
  // Cells meeting northing 967..1033 run from 966.5 to 1034.5, those meeting easting 1965..2035
  // from 1964.5 to 2036.5; a second cut elsewhere, clipped by the TIN's north edge, is as whole
  // as the first.
  const struct {
    CGeoPoint centre;
    double minN, maxN, minE, maxE;
  } cuts[] = {
      {CGeoPoint(1000, 2000, 20), 966.5, 1034.5, 1964.5, 2036.5},
      {CGeoPoint(1080, 1950, 20), 1046.5, 1100.5, 1914.5, 1986.5},
      {CGeoPoint(1000, 2000, 20), 966.5, 1034.5, 1964.5, 2036.5},
  };
  CGeoTIN sub;
  for (const auto& c : cuts) {
    CGeoPoint centre = c.centre;
    SCOPED_TRACE(testing::Message() << centre.Northing() << ", " << centre.Easting());
    ASSERT_EQ(CutSubSurface(design, centre, sub), 1);
    EXPECT_DOUBLE_EQ(sub.MinNorthing(), c.minN);
    EXPECT_DOUBLE_EQ(sub.MaxNorthing(), c.maxN);
    EXPECT_DOUBLE_EQ(sub.MinEasting(), c.minE);
    EXPECT_DOUBLE_EQ(sub.MaxEasting(), c.maxE);
    const std::uint32_t cells =
        static_cast<std::uint32_t>(std::lround((c.maxN - c.minN) / 2 * (c.maxE - c.minE) / 2));
    EXPECT_EQ(sub.NumberOfTriangles(), 2 * cells);
    EXPECT_TRUE(design.SelectedTriangles().empty()) << "the design keeps no selection of the cut";
  }
}

TEST(ExcavatorSubSurface, OutsideTheTINNothingIsCutAndTheLastSubTINStays)
{
  CGeoTIN design;
  CellTIN(design);
  CGeoTIN sub;
  ASSERT_EQ(CutSubSurface(design, CGeoPoint(1000, 2000, 20), sub), 1);
  const std::uint32_t before = sub.NumberOfTriangles();
  EXPECT_EQ(CutSubSurface(design, CGeoPoint(5000, 5000, 20), sub), 0);
  EXPECT_EQ(sub.NumberOfTriangles(), before);
}

// ---- Slope references ----

using slopetest::Element;

CGeoTemplate Template(std::vector<rd3def_TemplateElement> elements)
{
  CGeoTemplate t;
  for (const auto& e : elements)
    t.AddElement(e);
  return t;
}

// Side 1: 2 m out and 1 m up, then 3 m out and 0.5 m down; side 2: a 10 % fall over 4 m, then
// 1.5 m out and 2 m up.
SlopeReference Slope(int reference, int profile)
{
  SlopeReference slope;
  slope.side1 = Template({Element(geotemp_HVDist, 2, 1), Element(geotemp_HVDist, 3, -0.5)});
  slope.side2 = Template({Element(geotemp_Grade, std::atan(-0.1), 4), Element(geotemp_HVDist, 1.5, 2)});
  slope.reference = reference;
  slope.profile = profile;
  slope.complexSlope = true;
  return slope;
}

TEST(ExcavatorSlopeReference, ShiftIsTheReferenceElementsEndNegatedOnSideOne)
{
  const struct {
    int reference;
    double north, elevation;
  } cases[] = {
      {0, 0, 0},      {-1, -2, -1}, // side-1 element 0 ends 2 out, 1 up
      {-2, -5, -0.5},               // side-1 element 1 ends 5 out, 0.5 up
      {1, 4, 0.4},                  // side-2 element 0 ends 4 out, 0.4 down
      {2, 5.5, -1.6},               // side-2 element 1 ends 5.5 out, 1.6 up
      {3, 0, 0},                    // no such element: no move
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reference);
    const SlopeShift shift = ReferenceShift(Slope(c.reference, 0));
    EXPECT_NEAR(shift.north, c.north, 1e-12);
    EXPECT_NEAR(shift.elevation, c.elevation, 1e-12);
  }
}

TEST(ExcavatorSlopeReference, ProfilePointFollowsTheProfileElement)
{
  const CGeoPoint measured(1000, 500, 20), second(1003, 501, 25);
  const SlopeShift shift{-5, -0.5};
  const double grade = std::atan(-0.1);
  const struct {
    const char* what;
    int profile;
    bool complexProfile, complexAlignment;
    CGeoPoint second;
    double n, z;
  } cases[] = {
      {"plain benchmark: the shift", 0, false, true, second, 995, 19.5},
      // Index 0: side-2 element 0 (start 0, 0, grade negated): north 3 - 5 = -2,
      // rise tan(-grade) * (0 - 2) + 0.
      {"profile 0", 0, true, true, second, 998, 20 + std::tan(-grade) * -2},
      // Index -2: side-1 element 1 (start 2 out, 1 up, height negated): tan(angle) (2 - 2) - 1.
      {"profile -2", -2, true, true, second, 998, 19},
      {"alignment no complex slope", 0, true, false, second, 1000, 20},
      {"second point without a plan position", 0, true, true, CGeoPoint(2e-308, 2e-308, 25), 1000, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CGeoPoint q = ProfileReferencePoint(measured, c.second, Slope(0, c.profile), shift, c.complexProfile,
                                        c.complexAlignment);
    EXPECT_NEAR(q.Northing(), c.n, 1e-12);
    EXPECT_NEAR(q.Easting(), 500, 1e-12);
    EXPECT_NEAR(q.Elevation(), c.z, 1e-12);
  }
}

TEST(ExcavatorSlopeReference, ProfileMinusTwoUsesTheSecondSideOneElementsAngle)
{
  // Side 1 with a graded second element: the rise follows its angle over start + north.
  SlopeReference slope = Slope(0, -2);
  slope.side1 = Template({Element(geotemp_HVDist, 2, 1), Element(geotemp_Grade, std::atan(0.2), 3)});
  const SlopeElement element = TemplateElement(slope.side1, 1);
  ASSERT_NEAR(element.startOffset, 2, 1e-12);
  ASSERT_NEAR(element.startHeight, 1, 1e-12);
  CGeoPoint q = ProfileReferencePoint(CGeoPoint(1000, 500, 20), CGeoPoint(1010, 500, 0), slope,
                                      SlopeShift{1, 0}, true, true);
  EXPECT_NEAR(q.Northing(), 1011, 1e-12);
  EXPECT_NEAR(q.Elevation(), 20 + 0.2 * (2 + 11) - 1, 1e-12);
}

TEST(ExcavatorSlopeReference, ReadFromRoadsWithTheComplexSlopesStoredIndices)
{
  CGeoTemplate left = Template({Element(geotemp_HVDist, 2, 1), Element(geotemp_HVDist, 3, -0.5)});
  CGeoTemplate right = Template({Element(geotemp_HVDist, 4, -0.4)});
  std::unique_ptr<CGeoRoad> complex(
      CGeoRoad::CreateComplexSlopeSurface(CGeoPoint(1000, 500, 20), &left, &right, L"Trench ref"));
  std::unique_ptr<CGeoRoad> simple(
      CGeoRoad::CreateSimpleSlopeSurface(CGeoPoint(1000, 500, 20), 0.1, L"Trench ref"));
  ASSERT_TRUE(complex && simple);
  CSiteParameters::Instance()->SetComplexSlopeReference(L"Trench ref", -2, 1);

  const SlopeReference fromComplex = ReadSlopeReference(*complex);
  EXPECT_TRUE(fromComplex.complexSlope);
  EXPECT_EQ(fromComplex.reference, -2);
  EXPECT_EQ(fromComplex.profile, 1);
  EXPECT_EQ(fromComplex.side1.NumberElements(), 2);
  EXPECT_EQ(fromComplex.side2.NumberElements(), 1);
  const SlopeShift shift = ReferenceShift(fromComplex);
  EXPECT_NEAR(shift.north, -5, 1e-9);
  EXPECT_NEAR(shift.elevation, -0.5, 1e-9);

  // Another kind of road under the same name keeps no reference: no shift.
  const SlopeReference fromSimple = ReadSlopeReference(*simple);
  EXPECT_FALSE(fromSimple.complexSlope);
  EXPECT_EQ(fromSimple.reference, 0);
  EXPECT_EQ(fromSimple.profile, 0);
  CSiteParameters::Instance()->RemoveComplexSlopeReference(L"Trench ref");
}

TEST(ExcavatorSlopeReference, HeadingForEachSlopeKindAndCompassState)
{
  CGeoTemplate left = Template({Element(geotemp_HVDist, 2, 1)});
  const CGeoPoint at(1000, 500, 20);
  std::unique_ptr<CGeoRoad> simple(CGeoRoad::CreateSimpleSlopeSurface(at, 0.1, L"S"));
  std::unique_ptr<CGeoRoad> dual(CGeoRoad::CreateDualSlopeSurface(at, 0.1, 0.05, L"D"));
  std::unique_ptr<CGeoRoad> complex(CGeoRoad::CreateComplexSlopeSurface(at, &left, nullptr, L"C"));
  CGeoRoad plain;
  const struct {
    CGeoRoad* road;
    bool compassReady;
    SlopeHeading heading;
  } cases[] = {
      {simple.get(), false, SlopeHeading::FixedNorth},
      {simple.get(), true, SlopeHeading::FixedNorth},
      {dual.get(), false, SlopeHeading::Free},
      {dual.get(), true, SlopeHeading::Free},
      {complex.get(), false, SlopeHeading::FixedNorth},
      {complex.get(), true, SlopeHeading::Free},
      {&plain, true, SlopeHeading::Keep},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(&c - cases) << " ready " << c.compassReady);
    EXPECT_EQ(HeadingForSlope(*c.road, c.compassReady), c.heading);
  }
}

// ---- On a posed excavator ----

using excavatorguidancetest::PosedExcavator;
using excavatorguidancetest::TestExcavator;
constexpr double kDown = -kPi / 2;

// The bucket's mid edge at (1000, 2000, 94.5): the antenna 6 m behind and 2 m left of it.
void BucketAt1000By2000(PosedExcavator& x, double heading = 0.0)
{
  x.Pose(CGeoPoint(994, 1998, 100), heading, 0.0, kDown, kDown);
  CGeoPoint mid = x.Mid();
  ASSERT_NEAR(mid.Northing(), 1000, 1e-9);
  ASSERT_NEAR(mid.Easting(), 2000, 1e-9);
}

TEST(ExcavatorDesignSurfaces, SubTINAboutTheBucketOnlyWithAnOutsideAngleSource)
{
  for (bool outside : {false, true}) {
    SCOPED_TRACE(outside);
    PosedExcavator x;
    x.machine->SetExternalAngleSource(outside);
    BucketAt1000By2000(x);
    auto* tin = new CGeoTIN;
    CellTIN(*tin);
    CGeoSurface design(tin, geosurf_TIN);
    x.machine->SetElevationSurface(&design, false);
    CGeoTIN* sub = x.machine->SubSurfaceTIN();
    if (!outside) {
      EXPECT_EQ(sub, nullptr);
    } else {
      ASSERT_NE(sub, nullptr);
      // Triangles within northing 967 to 1033 and easting 1965 to 2035 (the cells meeting it).
      EXPECT_DOUBLE_EQ(sub->MinNorthing(), 966.5);
      EXPECT_DOUBLE_EQ(sub->MaxNorthing(), 1034.5);
      EXPECT_DOUBLE_EQ(sub->MinEasting(), 1964.5);
      EXPECT_DOUBLE_EQ(sub->MaxEasting(), 2036.5);
      CGeoPoint centre = x.machine->SubSurfaceCentre();
      EXPECT_NEAR(centre.Northing(), 1000, 1e-9);
      EXPECT_NEAR(centre.Easting(), 2000, 1e-9);
    }
    x.machine->SetElevationSurface(nullptr, false);
  }
}

TEST(ExcavatorDesignSurfaces, TransformedTINIsCopiedOut)
{
  PosedExcavator x;
  ASSERT_NE(x.machine->TransformedTIN(), nullptr);
  CGeoTIN copy;
  EXPECT_TRUE(x.machine->GetTransformedTIN(copy));
  EXPECT_EQ(copy.NumberOfTriangles(), 0u);
  CellTIN(*x.machine->TransformedTIN());
  EXPECT_TRUE(x.machine->GetTransformedTIN(copy));
  EXPECT_EQ(copy.NumberOfTriangles(), x.machine->TransformedTIN()->NumberOfTriangles());
  EXPECT_GT(copy.NumberOfTriangles(), 0u);
}

// Offset across and height above the road's centre line at `point` (extrapolated).
std::pair<double, double> AcrossAndAbove(CGeoRoad& road, CGeoPoint point)
{
  CGeoRoadIterator it(&road);
  it.EnableExtrapolationBeyondRoadExtents(true);
  double station = 2e-308, offset = 2e-308, dz = 2e-308, azimuth = 2e-308, grade = 2e-308;
  it.CenterlineDeltas(point, station, offset, dz, azimuth, grade, nullptr);
  return {offset, dz};
}

void ExpectThrough(CGeoRoad& road, CGeoPoint point)
{
  const auto [across, above] = AcrossAndAbove(road, point);
  EXPECT_NEAR(across, 0.0, 1e-6);
  EXPECT_NEAR(above, 0.0, 1e-6);
}

TEST(ExcavatorDesignSurfaces, SteeringRoadIn2DFollowsTheBucketOnlyWhenItIsANewRoad)
{
  PosedExcavator x;
  TestExcavator& m = *x.machine;
  std::unique_ptr<CGeoRoad> first(CGeoRoad::CreateSimpleSlopeSurface(CGeoPoint(0, 0, 0), 0.0, L"First"));
  std::unique_ptr<CGeoRoad> second(CGeoRoad::CreateSimpleSlopeSurface(CGeoPoint(0, 0, 0), 0.0, L"Second"));
  m.Set2DMode(true, false);
  m.SetSteeringSurface(first.get(), false);
  ExpectThrough(*first, CGeoPoint(0, 0, 0)); // no points of interest yet: not referenced
  EXPECT_EQ(m.LastSteeringSurface(), first.get());

  BucketAt1000By2000(x);
  ASSERT_TRUE(m.POIsValid());
  CGeoPoint bucket = x.Mid();
  m.SetSteeringSurface(second.get(), false);
  ExpectThrough(*second, bucket);
  EXPECT_EQ(m.LastSteeringSurface(), second.get());

  // The same road again, the bucket elsewhere: it stays where the first setting put it.
  x.Pose(CGeoPoint(980, 1990, 90), 0.0, 0.0, kDown, kDown);
  m.SetSteeringSurface(second.get(), false);
  ExpectThrough(*second, bucket);
  // Another road is referenced, and so is the first one again, being new after the second.
  CGeoPoint moved = x.Mid();
  m.SetSteeringSurface(first.get(), false);
  ExpectThrough(*first, moved);

  // In 3D a road is never moved; a cleared road keeps the last one.
  m.Set2DMode(false, true);
  x.Pose(CGeoPoint(994, 1998, 100), 0.0, 0.0, kDown, kDown);
  m.SetSteeringSurface(second.get(), false);
  ExpectThrough(*second, bucket);
  m.SetSteeringSurface(nullptr, false);
  EXPECT_EQ(m.LastSteeringSurface(), second.get());
}

TEST(ExcavatorDesignSurfaces, ComplexSlopeReferenceMinusTwoPutsTheRoadBesideTheBucket)
{
  CGeoTemplate left = Template({Element(geotemp_HVDist, 2, 1), Element(geotemp_HVDist, 3, -0.5)});
  CGeoTemplate right = Template({Element(geotemp_HVDist, 4, -0.4)});
  std::unique_ptr<CGeoRoad> road(
      CGeoRoad::CreateComplexSlopeSurface(CGeoPoint(0, 0, 0), &left, &right, L"Excavator trench"));
  ASSERT_TRUE(road);
  CSiteParameters::Instance()->SetComplexSlopeReference(L"Excavator trench", -2, 0);
  PosedExcavator x;
  BucketAt1000By2000(x);
  x.machine->ReferenceToBucket(road.get());
  // Minus the end offset of side-1 element 1 (5 m) and minus its end height (0.5 m).
  ExpectThrough(*road, CGeoPoint(995, 2000, 94.0));
  CSiteParameters::Instance()->RemoveComplexSlopeReference(L"Excavator trench");
}

TEST(ExcavatorDesignSurfaces, BenchmarkOnTheCurrentAlignmentWithProfileElementZero)
{
  CSiteParameters* site = CSiteParameters::Instance();
  CQJ3File* project = site->m_pProject;
  ASSERT_NE(project, nullptr);
  PosedExcavator x;
  TestExcavator& m = *x.machine;

  // Without a current alignment nothing happens.
  project->SetCurrentAlignmentIndex(0xFFFF);
  ASSERT_EQ(project->CurrentAlignment(), nullptr);
  m.ProjectChangedAfterRequest();
  m.Adjust2DSurfaceProfile(CGeoPoint(1000, 500, 20), CGeoPoint(1003, 500, 25), true);
  EXPECT_FALSE(m.ProjectChangedAfterRequest());

  // Side 2: a 10 % fall over 4 m first; the reference element -2 of side 1 ends 5 m out, 0.5 up.
  CGeoTemplate left = Template({Element(geotemp_HVDist, 2, 1), Element(geotemp_HVDist, 3, -0.5)});
  CGeoTemplate right =
      Template({Element(geotemp_Grade, std::atan(-0.1), 4), Element(geotemp_HVDist, 1.5, 2)});
  CGeoRoad* road =
      CGeoRoad::CreateComplexSlopeSurface(CGeoPoint(0, 0, 0), &left, &right, L"Benchmark trench");
  ASSERT_NE(road, nullptr);
  site->SetComplexSlopeReference(L"Benchmark trench", -2, 0);
  project->AddAlignment(road, 0xFFFF, 256, 0, 0);
  const std::uint16_t index = project->NumberOfAlignments() - 1;
  project->SetCurrentAlignmentIndex(index);
  ASSERT_EQ(project->CurrentAlignment(), road);

  const SlopeElement first = TemplateElement(ReadSlopeReference(*road).side2, 0);
  m.Adjust2DSurfaceProfile(CGeoPoint(1000, 500, 20), CGeoPoint(1003, 500, 25), true);
  // North 3 - 5 = -2; the first side-2 element's grade negated over (-start offset - 2).
  const double rise = std::tan(-first.angle) * (-first.startOffset - 2) - first.startHeight;
  ExpectThrough(*road, CGeoPoint(998, 500, 20 + rise));
  EXPECT_NEAR(rise, -0.2, 1e-9);
  EXPECT_TRUE(m.ProjectChangedAfterRequest());
  EXPECT_FALSE(m.ControlLoopInhibited());
  EXPECT_EQ(m.Propulsion()->SteeringSurfaceIterator() ? m.Propulsion()->SteeringSurfaceIterator()->Surface()
                                                      : nullptr,
            road)
      << "the alignment steers again";

  // A plain benchmark moves the road through the point less the reference shift.
  m.Adjust2DSurfaceProfile(CGeoPoint(1010, 520, 30), CGeoPoint(), false);
  ExpectThrough(*road, CGeoPoint(1005, 520, 29.5));

  m.SetSteeringSurface(nullptr, false);
  project->SetCurrentAlignmentIndex(0xFFFF);
  project->RemoveAlignment(index);
  site->RemoveComplexSlopeReference(L"Benchmark trench");
}

TEST(ExcavatorDesignSurfaces, HeadingIn2DWithACompassFollowsTheSlopeKind)
{
  CGeoTemplate left = Template({Element(geotemp_HVDist, 2, 1)});
  const struct {
    const char* what;
    CGeoRoad* (*make)(CGeoTemplate&);
    bool compassReady;
    bool twoD, compass;
    MachineHeadingOverride kind;
    bool bearingZero;
  } cases[] = {
      {"simple slope",
       [](CGeoTemplate&) { return CGeoRoad::CreateSimpleSlopeSurface(CGeoPoint(1000, 500, 20), 0.1, L"S"); },
       true, true, true, HEADING_OVERRIDE_FIXED_AZIMUTH, true},
      {"dual slope",
       [](CGeoTemplate&) {
         return CGeoRoad::CreateDualSlopeSurface(CGeoPoint(1000, 500, 20), 0.1, 0.0, L"D");
       },
       false, true, true, HEADING_OVERRIDE_NONE, false},
      {"complex, compass ready",
       [](CGeoTemplate& t) {
         return CGeoRoad::CreateComplexSlopeSurface(CGeoPoint(1000, 500, 20), &t, nullptr, L"C");
       },
       true, true, true, HEADING_OVERRIDE_NONE, false},
      {"complex, compass not enabled",
       [](CGeoTemplate& t) {
         return CGeoRoad::CreateComplexSlopeSurface(CGeoPoint(1000, 500, 20), &t, nullptr, L"C");
       },
       false, true, true, HEADING_OVERRIDE_FIXED_AZIMUTH, true},
      {"simple slope without a compass",
       [](CGeoTemplate&) { return CGeoRoad::CreateSimpleSlopeSurface(CGeoPoint(1000, 500, 20), 0.1, L"S"); },
       true, true, false, HEADING_OVERRIDE_UP_STATIONING, false},
      {"simple slope in 3D",
       [](CGeoTemplate&) { return CGeoRoad::CreateSimpleSlopeSurface(CGeoPoint(1000, 500, 20), 0.1, L"S"); },
       true, false, true, HEADING_OVERRIDE_UP_STATIONING, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PosedExcavator x;
    TestExcavator& m = *x.machine;
    CTnrCompass compass(*x.file);
    compass.SetInUse(c.compassReady);
    compass.SetEnabled(true);
    if (c.compass)
      m.LendCompass(&compass);
    x.Pose(CGeoPoint(994, 1998, 100), 1.0, 0.0, kDown, kDown);
    m.Set2DMode(c.twoD, !c.twoD);
    m.Track()->SetHeadingOverride(HEADING_OVERRIDE_UP_STATIONING, 0.7);
    CGeoSurface design(c.make(left), geosurf_Road);
    m.SetElevationSurface(&design, false);
    MachineHeadingOverride kind = HEADING_OVERRIDE_NONE;
    double azimuth = -1.0;
    m.Track()->GetHeadingOverride(kind, azimuth);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(azimuth, c.kind == HEADING_OVERRIDE_UP_STATIONING ? 0.7 : 0.0);
    EXPECT_EQ(m.Bearing(), c.bearingZero ? 0.0 : 1.0);
    m.SetElevationSurface(nullptr, false);
    m.Set2DMode(false, true);
  }
}

} // namespace excavatordesigntest
