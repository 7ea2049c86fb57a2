// Road segments and slope surfaces: the worked examples, the planes the slope surfaces stand
// for, moving and swapping them, and segments cut out of a road.
#include "tessam/road/GeoRoad.h"

#include "tessam/road/GeoRoadIterator.h"

#include "RoadSurfaceSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

using namespace roadtest;

namespace {
// The slope surface's elevation at random points within 100 m of its reference point, against a
// plane with grade angles a (rising to grid north) and m (rising to grid east).
void expectPlane(CGeoRoad& road, double n0, double e0, double z, double a, double m)
{
  // One iterator serves every sample, since only the queried point changes between calls.
  CGeoRoadIterator it(&road);
  // The fixed seed repeats the same points from run to run with a given standard library, so a
  // failure can be reproduced.
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  int compared = 0;
  // Counts accepted points rather than draws, so 300 comparisons are made however many draws the
  // circle test below throws away.
  while (compared < 300) {
    const double dn = 100 * u(rng), de = 100 * u(rng);
    // The draws fill a square whose corners lie about 141 m out, past the surfaces' half length of
    // 121.146 m. Keeping to the 100 m circle leaves every sample on the surface itself.
    if (dn * dn + de * de > 100 * 100)
      continue;
    // The point carries the reference elevation because the iterator gives no design elevation for
    // a point without one. The expected height comes from dn and de alone.
    CGeoPoint p(n0 + dn, e0 + de, z);
    EXPECT_NEAR(it.Elevation(p), z + std::tan(a) * dn + std::tan(m) * de, 1e-9) << dn << " " << de;
    ++compared;
  }
}
} // namespace

TEST(SlopeSurfaces, KindsAreRecognisedByTheirHalfLength)
{
  CGeoPoint point(5000, 3000, 100);
  std::unique_ptr<CGeoRoad> simple(CGeoRoad::CreateSimpleSlopeSurface(point, 0.1, CString(L"S")));
  std::unique_ptr<CGeoRoad> dual(CGeoRoad::CreateDualSlopeSurface(point, 0.1, 0.05, CString(L"D")));
  CGeoTemplate left = FormationTemplate(L"any");
  std::unique_ptr<CGeoRoad> complex(CGeoRoad::CreateComplexSlopeSurface(point, &left, nullptr, CString(L"C")));
  CGeoRoad plain;
  StraightRoad(plain);
  struct Case {
    const char* what;
    CGeoRoad* road;
    bool simple, dual, complex;
  };
  // The table borrows the roads; the unique_ptrs and the local above own them and must outlive the
  // loop. The ordinary road is the case where every test has to say no.
  const Case cases[] = {{"simple", simple.get(), true, false, false},
                        {"dual", dual.get(), false, true, false},
                        {"complex", complex.get(), false, false, true},
                        {"a road", &plain, false, false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.road->IsSimpleSlope(), c.simple) << c.what;
    EXPECT_EQ(c.road->IsDualSlope(), c.dual) << c.what;
    EXPECT_EQ(c.road->IsComplexSlope(), c.complex) << c.what;
    EXPECT_EQ(c.road->Is2DSlope(), c.simple || c.dual || c.complex) << c.what;
  }
  // Stations count from the reference point, so the alignment starts at minus the half length. It
  // runs due east: the start lies at easting 3000 - 121.146 = 2878.854, with the northing
  // unchanged.
  EXPECT_EQ(simple->StartStationHorizontal(), -121.146);
  EXPECT_NEAR(simple->StartPtHorizontal().Easting(), 2878.854, 1e-9);
  EXPECT_NEAR(simple->StartPtHorizontal().Northing(), 5000.0, 1e-9);
  EXPECT_EQ(simple->Name(), CString(L"S"));

  // Lengthened by a ten-thousandth of a millimetre it is no slope surface any more.
  CGeoLine longer(simple->StartPtHorizontal(), 1.5707963267948966, 2 * 121.146 + 0.0000001, 0.0);
  // The replacement keeps the start point and the azimuth, so the length is the only thing that
  // can change the answer below.
  ASSERT_EQ(simple->SetNthHorizontal(0, georoad_HorzLine, &longer, 0), 1);
  EXPECT_FALSE(simple->IsSimpleSlope());
}

TEST(SlopeSurfaces, SimpleAndDualSlopesAreThePlanesTheyStandFor)
{
  CGeoPoint point(5000, 3000, 100);
  std::unique_ptr<CGeoRoad> simple(CGeoRoad::CreateSimpleSlopeSurface(point, 0.1, CString(L"S")));
  // The alignment runs east, so the first angle is the templates' fall across it, seen along the
  // northing, and the second is the profile grade, seen along the easting. A simple slope has a
  // level profile, hence 0.
  expectPlane(*simple, 5000, 3000, 100, 0.1, 0.0);
  std::unique_ptr<CGeoRoad> dual(CGeoRoad::CreateDualSlopeSurface(point, -0.07, 0.05, CString(L"D")));
  expectPlane(*dual, 5000, 3000, 100, -0.07, 0.05);
  // The profile points stand 122.146 m either side of the reference point, 1 m past each end of
  // the alignment. With tan(0.05) = 0.05004 the rise is 6.112 m, giving about 93.888 in the west
  // and 106.112 in the east.
  EXPECT_NEAR(dual->NthPVIElevation(0), 100 - std::tan(0.05) * 122.146, 1e-12);
  EXPECT_NEAR(dual->NthPVIElevation(1), 100 + std::tan(0.05) * 122.146, 1e-12);
  // The templates are the library's "Left" and "Right", one grade element of the half length.
  CGeoTemplate left, right;
  simple->GetNthTemplate(0, &left);
  simple->GetNthTemplate(1, &right);
  EXPECT_EQ(left.Name(), CString(L"Left"));
  EXPECT_EQ(right.Name(), CString(L"Right"));
  EXPECT_NEAR(left.HOffsetShoulder(), 121.146, 1e-12);
  EXPECT_EQ(simple->NumberTemplateApplications(), 4);
}

TEST(SlopeSurfaces, MovingADualSlopeKeepsItsMainFall)
{
  std::unique_ptr<CGeoRoad> dual(CGeoRoad::CreateDualSlopeSurface(CGeoPoint(5000, 3000, 100), 0.1, 0.05,
                                                                  CString(L"D")));
  // Cleared first, so that the flag found set below can only come from the move.
  dual->SetModifiedFlag(0);
  CGeoPoint moved(5100, 2950, 80);
  dual->UpdatePointOnSlopeSurface(moved);
  EXPECT_EQ(dual->IsModified(), 1);
  EXPECT_TRUE(dual->IsDualSlope());
  // Both profile points are equally far from the reference point, so their mean is the elevation
  // there, whatever the grade.
  EXPECT_NEAR((dual->NthPVIElevation(0) + dual->NthPVIElevation(1)) / 2, 80.0, 1e-9);
  expectPlane(*dual, 5100, 2950, 80, 0.1, 0.05);

  CGeoRoad plain;
  StraightRoad(plain);
  plain.SetModifiedFlag(0);
  // An ordinary road has no reference point to move, so the call must leave its modified flag
  // clear.
  plain.UpdatePointOnSlopeSurface(moved);
  EXPECT_EQ(plain.IsModified(), 0);
}

TEST(SlopeSurfaces, OnlyComplexSlopesSwapSides)
{
  CGeoPoint point(5000, 3000, 100);
  std::unique_ptr<CGeoRoad> simple(CGeoRoad::CreateSimpleSlopeSurface(point, 0.1, CString(L"S")));
  EXPECT_FALSE(simple->SwapSidesOfSlopeSurface());

  CGeoTemplate left = FormationTemplate(L"a"), right = FormationTemplate(L"b", 2.0);
  std::unique_ptr<CGeoRoad> complex(CGeoRoad::CreateComplexSlopeSurface(point, &left, &right, CString(L"C")));
  EXPECT_EQ(left.Name(), CString(L"L")); // the caller's templates are renamed in place
  EXPECT_EQ(right.Name(), CString(L"R"));
  // Reads the sides in application order from the road as it is at the time of the call, so the
  // same lambda serves before and after each swap.
  auto sides = [&]() {
    std::vector<int> s;
    for (int i = 0; i < complex->NumberTemplateApplications(); ++i) {
      CGeoTemplateApplication a;
      complex->GetNthTemplateApplication(i, a);
      s.push_back(a.side);
    }
    return s;
  };
  const std::vector<int> before = sides();
  // 1 is left and 2 is right. The swap exchanges these values but not the order of the list, so a
  // second swap restores the start.
  EXPECT_EQ(before, (std::vector<int>{1, 1, 2, 2}));
  EXPECT_TRUE(complex->SwapSidesOfSlopeSurface());
  EXPECT_EQ(sides(), (std::vector<int>{2, 2, 1, 1}));
  EXPECT_TRUE(complex->SwapSidesOfSlopeSurface());
  EXPECT_EQ(sides(), before);

  // Null templates are accepted: the alignment alone makes it a complex slope, but with no
  // template there is no surface to use.
  std::unique_ptr<CGeoRoad> bare(CGeoRoad::CreateComplexSlopeSurface(point, nullptr, nullptr, CString(L"B")));
  EXPECT_TRUE(bare->IsComplexSlope());
  EXPECT_EQ(bare->NumberTemplates(), 0);
  EXPECT_FALSE(bare->IsAUsefulSurface());
}

TEST(SlopeSurfaces, ComplexSlopeElementsAreReducedToTheChain)
{
  CGeoTemplate t;
  t.SetName(CString(L"Mixed"));
  const double grade[2] = {-0.02, 3.0}, step[2] = {1.0, 0.5}, fromCL[2] = {4.0, 0.2}, slope[3] = {0.5, 0.5, 1.0};
  const double curb[3] = {2.0, 0.1, 0.0};
  t.AddElement(geotemp_Grade, grade);
  t.AddElement(geotemp_Curb, curb);
  t.AddElement(geotemp_HVDist, step);
  t.AddElement(geotemp_OffsetFromCL, fromCL);
  t.AddElement(geotemp_SideSlope, slope);
  // Works on the template in place. Of the five elements the curb and the side slope go, and the
  // other three keep their order.
  CGeoRoad::ValidateComplexSlopeElements(&t);
  EXPECT_EQ(t.Name(), CString(L"Mixed"));
  ASSERT_EQ(t.NumberElements(), 3);
  EXPECT_EQ(t.GetElementType(0), geotemp_Grade);
  EXPECT_EQ(t.GetElementType(1), geotemp_HVDist);
  EXPECT_EQ(t.GetElementType(2), geotemp_HVDist); // was an offset from the centre line
  rd3def_TemplateElement e;
  t.GetElement(2, e);
  // The EXPECT macros take their arguments by reference, and a field of a packed record may not be
  // aligned for that.
  const double p0 = e.params[0], p1 = e.params[1]; // copied out of the packed record
  // Only the element's type changed; its two numbers are carried over as they were.
  EXPECT_EQ(p0, 4.0);
  EXPECT_EQ(p1, 0.2);
}

TEST(SlopeSurfaces, AComplexSlopeFromARoadPutsTheMachinesSideOnTheLeft)
{
  CGeoRoad road;
  RoadBuilder(road, 1000, 2000, 0.0).Line(200);
  road.AddVertical(georoad_VertPoint, 0.0, 100.0, 0, nullptr);
  road.AddVertical(georoad_VertPoint, 200.0, 102.0, 0, nullptr);
  CGeoTemplate l = FormationTemplate(L"narrow", 2.0, false), r = FormationTemplate(L"wide", 6.0, false);
  road.AddTemplate(&l);
  road.AddTemplate(&r);
  // The same template at both ends keeps each side's width constant, so the slope cut at station
  // 100 shows 2 m or 6 m exactly, with no interpolation in it.
  for (double s : {0.0, 200.0}) {
    road.AddTemplateApplication(CString(L"narrow"), s, geodef_LeftSide);
    road.AddTemplateApplication(CString(L"wide"), s, geodef_RightSide);
  }
  CGeoPoint point(5000, 3000, 100);
  for (int side : {1, 2}) {
    // The side argument picks which side of the road supplies the left template: 1 gives the
    // narrow one, 2 the wide one. Either is renamed "L".
    std::unique_ptr<CGeoRoad> slope(CGeoRoad::CreateComplexSlopeSurfaceFromRoad(&road, point, side, 100, CString(L"X")));
    ASSERT_NE(slope, nullptr);
    CGeoTemplate left;
    slope->GetNthTemplate(0, &left);
    EXPECT_EQ(left.Name(), CString(L"L"));
    EXPECT_NEAR(left.HOffsetShoulder(), side == 1 ? 2.0 : 6.0, 1e-9) << side;
  }
  CGeoRoad empty;
  EXPECT_EQ(CGeoRoad::CreateComplexSlopeSurfaceFromRoad(&empty, point, 1, 0, CString(L"X")), nullptr);
  EXPECT_EQ(CGeoRoad::CreateComplexSlopeSurfaceFromRoad(nullptr, point, 1, 0, CString(L"X")), nullptr);
}

TEST(RoadSegments, ASegmentTakesTheElementsThatReachItsStations)
{
  CGeoRoad road;
  RoadBuilder(road, 1000, 2000, 0.0).Line(100).Arc(300, 100, geodef_TurnRight).Line(100);
  road.AddVertical(georoad_VertPoint, 0, 100, 0, nullptr);
  road.AddVertical(georoad_VertSymParabola, 120, 104, 40, nullptr);
  road.AddVertical(georoad_VertSymParabola, 220, 101, 40, nullptr);
  road.AddVertical(georoad_VertPoint, 300, 103, 0, nullptr);
  CGeoTemplate t = FormationTemplate(L"T");
  road.AddTemplate(&t);
  for (double s : {0.0, 180.0, 300.0})
    road.AddTemplateApplication(CString(L"T"), s, geodef_BothSides);

  // The same stations with the second flag off give no segment at all, not a partial one.
  EXPECT_EQ(CGeoRoad::CreateRoadSegment(&road, CString(L"x"), 150, 250, true, false, true, 3), nullptr);

  std::unique_ptr<CGeoRoad> segment(
      CGeoRoad::CreateRoadSegment(&road, CString(L"Part"), 150, 250, true, true, true, geodef_BothSides));
  ASSERT_NE(segment, nullptr);
  EXPECT_EQ(segment->Name(), CString(L"Part"));
  ASSERT_EQ(segment->NumberHorizontalElements(), 2);
  EXPECT_EQ(segment->NthHorizontalType(0), georoad_HorzArc);
  EXPECT_EQ(segment->NthHorizontalType(1), georoad_HorzLine);
  // Elements are taken whole, not trimmed. Station 150 lies in the arc from 100 to 200 and 250 in
  // the line from 200 to 300, so the segment covers 100 to 300.
  EXPECT_NEAR(segment->StartStationHorizontal(), 100.0, 1e-9);
  EXPECT_NEAR(segment->EndStationHorizontal(), 300.0, 1e-9);
  // The segment's alignment lies on the source's.
  CGeoRoadIterator a(&road), b(segment.get());
  // Two stations on the arc and one on the line. 110 lies before the requested 150, but the whole
  // arc was copied.
  for (double s : {110.0, 190.0, 260.0}) {
    CGeoPoint p, q;
    double az;
    a.CenterlinePoint(s, 0.0, 0.0, p, az, nullptr, nullptr);
    b.CenterlinePoint(s, 0.0, 0.0, q, az, nullptr, nullptr);
    EXPECT_NEAR(p.Northing(), q.Northing(), 1e-6);
    EXPECT_NEAR(p.Easting(), q.Easting(), 1e-6);
  }
  // Profile: a point just before the first curve that reaches 150, that curve, and the point at
  // 300 that passes 250 (a closing point after 250 would not follow it and is left out).
  ASSERT_EQ(segment->NumberVerticalElements(), 3);
  // The curve at 220 is 40 long and so begins at 200; the added point sits just ahead of that. The
  // curve at 120 ends at 140, short of 150, and is left out.
  EXPECT_NEAR(segment->NthPVIStation(0), 200 - 0.0001, 1e-9);
  EXPECT_NEAR(segment->NthPVIStation(1), 220, 1e-9);
  EXPECT_NEAR(segment->NthPVIStation(2), 300, 1e-9);
  // These cover both halves of the curve, its middle and the straight grade after it, all beyond
  // the segment's first profile point.
  for (double s : {205.0, 220.0, 235.0, 280.0}) {
    double z1, z2, g;
    a.VerticalCurveDeltas(s, z1, g);
    b.VerticalCurveDeltas(s, z2, g);
    // The closing grades into the copied curve differ a little from the source's.
    EXPECT_NEAR(z1, z2, 1e-4) << s;
  }
  // Templates: pinned at both ends, the application at 180 between them.
  std::vector<double> stations;
  for (const CGeoTemplateApplication& app : segment->LeftApplications())
    stations.push_back(app.station);
  // The source's applications at 0 and 300 fall outside the range; the ones at 150 and 250 are
  // made for the segment.
  EXPECT_EQ(stations, (std::vector<double>{150.0, 180.0, 250.0}));
  CGeoTemplate pinned;
  segment->GetNthTemplate(0, &pinned);
  // A pinned template is named from its source template, the station to two decimals and the side.
  EXPECT_EQ(pinned.Name(), CString(L"T_150.00_left"));
}
