// The excavator's design-surface helpers: the sub-TIN window about the bucket on a TIN of known
// cells (and a second cut after a first), the templates and reference indices read from slope
// roads, the shift of a reference element on either side, the profile point of a complex slope
// benchmark, and the heading a slope design asks for with a compass.
#include "rigvane/excavators/ExcavatorDesignSurface.h"

#include "project/SiteParameters.h"
#include "rigvane/tests/dialogs/SlopeDialogsTestSupport.h"
#include "tessam/GeoTIN.h"
#include "tessam/road/GeoRoad.h"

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
  ASSERT_EQ(tin.CreateTriangles(static_cast<std::uint32_t>(corners.size() / 3), corners.data(), nullptr, nullptr,
                                nullptr, 0.00001),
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
    const std::uint32_t cells = static_cast<std::uint32_t>(std::lround((c.maxN - c.minN) / 2 * (c.maxE - c.minE) / 2));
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
      {0, 0, 0},
      {-1, -2, -1},       // side-1 element 0 ends 2 out, 1 up
      {-2, -5, -0.5},     // side-1 element 1 ends 5 out, 0.5 up
      {1, 4, 0.4},        // side-2 element 0 ends 4 out, 0.4 down
      {2, 5.5, -1.6},     // side-2 element 1 ends 5.5 out, 1.6 up
      {3, 0, 0},          // no such element: no move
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
  CGeoPoint q = ProfileReferencePoint(CGeoPoint(1000, 500, 20), CGeoPoint(1010, 500, 0), slope, SlopeShift{1, 0},
                                      true, true);
  EXPECT_NEAR(q.Northing(), 1011, 1e-12);
  EXPECT_NEAR(q.Elevation(), 20 + 0.2 * (2 + 11) - 1, 1e-12);
}

TEST(ExcavatorSlopeReference, ReadFromRoadsWithTheComplexSlopesStoredIndices)
{
  CGeoTemplate left = Template({Element(geotemp_HVDist, 2, 1), Element(geotemp_HVDist, 3, -0.5)});
  CGeoTemplate right = Template({Element(geotemp_HVDist, 4, -0.4)});
  std::unique_ptr<CGeoRoad> complex(CGeoRoad::CreateComplexSlopeSurface(CGeoPoint(1000, 500, 20), &left, &right,
                                                                        L"Trench ref"));
  std::unique_ptr<CGeoRoad> simple(CGeoRoad::CreateSimpleSlopeSurface(CGeoPoint(1000, 500, 20), 0.1, L"Trench ref"));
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
      {simple.get(), false, SlopeHeading::FixedNorth}, {simple.get(), true, SlopeHeading::FixedNorth},
      {dual.get(), false, SlopeHeading::Free},         {dual.get(), true, SlopeHeading::Free},
      {complex.get(), false, SlopeHeading::FixedNorth}, {complex.get(), true, SlopeHeading::Free},
      {&plain, true, SlopeHeading::Keep},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(&c - cases) << " ready " << c.compassReady);
    EXPECT_EQ(HeadingForSlope(*c.road, c.compassReady), c.heading);
  }
}

} // namespace excavatordesigntest
