// Parts of cut/fill TINs: break lines split along a line, a TIN cut to an outline (straight or
// following the surface), a TIN's elevations inside an outline, break lines carried across two
// TINs' outlines, corners clipped within one triangle, and holes and regions from the draping's
// boundary edges. Areas and volumes are checked against exact integrals.
#include "tessam/GeoCutFillTIN.h"

#include "SurfaceTestSupport.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoSurface.h"
#include "zentha/Geodesy.h"

#include <cmath>
#include <limits>
#include <memory>

using namespace surfacetest;

namespace {

// Looks a point up by its plan position. The 0.0 elevation is a filler: points with values such as
// 5 or -4 are found all the same. A result of GEOTIN_NONE means no point lies within the
// tolerance, and several tests rely on that to show that no point was made.
std::uint32_t PointAt(CGeoTIN& tin, double north, double east, double tolerance = 1e-6)
{
  CGeoPoint at(north, east, 0.0);
  return tin.ClosestPointWithinTolerance(at, tolerance, 1);
}

// Counting by marker shows splits indirectly, since a break line split once counts as two
// segments.
int CountSegments(CGeoTIN& tin, geotin_SegmentMarker marker)
{
  int count = 0;
  for (std::uint32_t s = 0; s < tin.NumberOfLineSegments(); ++s)
    count += tin.NthSegment(s)->marker == marker;
  return count;
}

// Matches the two ends in either order, so a test need not know which way round a split or a merge
// stored the segment.
bool HasSegment(CGeoTIN& tin, std::uint32_t a, std::uint32_t b, geotin_SegmentMarker marker)
{
  for (std::uint32_t s = 0; s < tin.NumberOfLineSegments(); ++s) {
    const geotin_LineSegment& seg = *tin.NthSegment(s);
    if (seg.marker == marker &&
        ((seg.point0 == a && seg.point1 == b) || (seg.point0 == b && seg.point1 == a)))
      return true;
  }
  return false;
}

// Break lines given as pairs of end points (north, east, value), no triangles.
void BreakLines(CGeoCutFillTIN& tin, const std::vector<std::pair<geo_nee, geo_nee>>& lines)
{
  for (const auto& [a, b] : lines) {
    // Points that cannot be found again by position (not a number) are added as they are.
    auto add = [&](const geo_nee& p) {
      const std::uint32_t i = tin.AddUniquePoint(p, 1e-8);
      // The fallback takes the last point as the one just added, so it holds only while new points
      // go at the end of the list.
      return i != GEOTIN_NONE ? i : tin.NumberOfPoints() - 1;
    };
    // The two declarators run in order, so the index of a is settled before b is added; the
    // last-point fallback depends on this. When a and b coincide, b is found again as a and the
    // segment joins a point to itself, which is what the zero-length case wants.
    const std::uint32_t i = add(a), j = add(b);
    ASSERT_EQ(tin.AddSegment(i, j, geotin_BreakLine), 1);
  }
}

// Only the plan position of the line matters to these tests. Its elevations are 0, while the split
// points are expected to carry the break line's own value.
CGeoLine Line(double n0, double e0, double n1, double e1)
{
  return CGeoLine(geo_nee{n0, e0, 0}, geo_nee{n1, e1, 0});
}

} // namespace

// ----- Break-line insertions -----------------------------------------------------------------------

TEST(CGeoCutFillTINBreakLines, EachBreakLineTheLineCrossesIsSplitAtTheCrossing)
{
  CGeoCutFillTIN tin;
  // The break lines run east at norths 0, 5 and 20. The line runs north along east 5 and ends at
  // north 10, so it meets the first two and stops short of the third.
  BreakLines(tin, {{{0, 0, 0}, {0, 10, 10}}, {{5, 0, -4}, {5, 10, -4}}, {{20, 0, 0}, {20, 10, 0}}});
  CGeoLine line = Line(-5, 5, 10, 5);
  EXPECT_EQ(tin.BreakLineInsertions(line), 2);

  // Each split puts two segments in place of one: three break lines with two splits make 3 + 2 =
  // 5.
  EXPECT_EQ(CountSegments(tin, geotin_BreakLine), 5);
  const std::uint32_t first = PointAt(tin, 0, 5), second = PointAt(tin, 5, 5);
  ASSERT_NE(first, GEOTIN_NONE);
  ASSERT_NE(second, GEOTIN_NONE);
  // The crossing is halfway between the ends' values 0 and 10, hence 5. The other break line is
  // level at -4, so any point along it must give -4.
  EXPECT_NEAR(tin.NthPoint(first)->nee.elev, 5.0, 1e-9) << "the value along the break line";
  EXPECT_NEAR(tin.NthPoint(second)->nee.elev, -4.0, 1e-9);
  EXPECT_TRUE(HasSegment(tin, PointAt(tin, 0, 0), first, geotin_BreakLine));
  EXPECT_TRUE(HasSegment(tin, first, PointAt(tin, 0, 10), geotin_BreakLine));
  EXPECT_TRUE(HasSegment(tin, PointAt(tin, 20, 0), PointAt(tin, 20, 10), geotin_BreakLine)) << "not crossed";

  // A second pass along the same line finds every break line met at an end and stops.
  EXPECT_EQ(tin.BreakLineInsertions(line), 0);
  EXPECT_EQ(CountSegments(tin, geotin_BreakLine), 5);
}

TEST(CGeoCutFillTINBreakLines, ALineThroughTheEndOfABreakLineStopsThePass)
{
  CGeoCutFillTIN tin;
  // The first is crossed in its middle, the second ends on the line, the third is never reached.
  BreakLines(tin, {{{0, 0, 0}, {0, 10, 0}}, {{5, 5, 0}, {5, 10, 0}}, {{8, 0, 0}, {8, 10, 0}}});
  CGeoLine line = Line(-5, 5, 10, 5);
  EXPECT_EQ(tin.BreakLineInsertions(line), 1);
  // The line does cross this break line in plan, at (8, 5). Finding it whole, with no point there,
  // shows that the pass ended at the second break line instead of skipping it and going on.
  EXPECT_TRUE(HasSegment(tin, PointAt(tin, 8, 0), PointAt(tin, 8, 10), geotin_BreakLine));
  EXPECT_EQ(PointAt(tin, 8, 5), GEOTIN_NONE);
}

TEST(CGeoCutFillTINBreakLines, HostileGeometryEndsWithoutSplittingForever)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<std::pair<geo_nee, geo_nee>> lines;
    CGeoLine line;
    // An upper bound, not an exact count: for such input the test fixes only that the pass ends
    // and splits no more than this.
    int most;
  };
  const Case cases[] = {
      {"huge coordinates",
       {{{-1e300, 5, 0}, {1e300, 5, 0}}, {{0, -1e300, 0}, {0, 1e300, 0}}},
       Line(-1e300, -1e300, 1e300, 1e300),
       2},
      {"not a number", {{{nan, 0, 0}, {10, nan, 0}}, {{0, 0, nan}, {10, 10, nan}}}, Line(0, 10, 10, 0), 2},
      {"along the break line", {{{0, 0, 0}, {0, 10, 0}}}, Line(0, -5, 0, 20), 1},
      {"zero-length line", {{{0, 0, 0}, {0, 10, 0}}}, Line(0, 5, 0, 5), 1},
      {"zero-length break line", {{{3, 3, 0}, {3, 3, 0}}}, Line(0, 0, 10, 10), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CGeoCutFillTIN tin;
    BreakLines(tin, c.lines);
    // The case is const, so the call works on a copy of its line.
    CGeoLine line = c.line;
    const int insertions = tin.BreakLineInsertions(line);
    EXPECT_GE(insertions, 0);
    EXPECT_LE(insertions, c.most);
    // Allows one split for each break line, so two lines may become four segments at most.
    // Splitting the same piece again and again would break this bound.
    EXPECT_LE(tin.NumberOfLineSegments(), 2 * c.lines.size());
  }
}

// ----- A TIN cut to an outline ---------------------------------------------------------------------

namespace {

// Elevation is 3 + 0.1 north - 0.05 east, so (5, 7) gives 3 + 0.5 - 0.35 = 3.15. Because it is
// linear, any triangulation with its vertices on it reproduces it exactly, and new points and
// volumes can be checked against exact values however the triangles fall. It stays positive over
// the whole 40 by 40 square, with its lowest value, 1, at (0, 40).
const LinearFn kGround{3.0, 0.1, -0.05};

// The ground over 0..40 × 0..40 as a triangulated lattice of 10-unit cells.
void Ground(CGeoTIN& tin)
{
  RectangleTIN(tin, 0, 0, 40, 40, kGround, 4);
}

// The same ground from its lattice points and one break line, triangulated.
void GroundWithBreakLine(CGeoTIN& tin, double n0, double e0, double n1, double e1)
{
  std::vector<geo_nee> lattice;
  for (int i = 0; i <= 4; ++i)
    for (int j = 0; j <= 4; ++j)
      lattice.push_back(geo_nee{10.0 * i, 10.0 * j, kGround(10.0 * i, 10.0 * j)});
  tin.AddPoints(static_cast<std::uint32_t>(lattice.size()), lattice.data(), nullptr, GEOTIN_PT_ACTIVE);
  // Both ends take their elevation from the ground function, so the break line changes the
  // triangulation but not the surface. Ends off that plane would spoil the exact integrals used by
  // the callers.
  const geo_nee breakLine[2] = {{n0, e0, kGround(n0, e0)}, {n1, e1, kGround(n1, e1)}};
  // A fatal assertion leaves only this helper, not the test that called it, which is why the tests
  // wrap the call in ASSERT_NO_FATAL_FAILURE.
  ASSERT_EQ(tin.AddBreakLine(2, breakLine), 1);
  geotin_Error error = geotin_NoError;
  ASSERT_EQ(tin.Triangulate(CGeoTIN::kConvexHull, 0, 0, &error), 1) << error;
}

// Gives every vertex the same elevation. For PartialCutFillTIN that number selects how edges are
// treated: 0.0 for straight edges, kFollowSurface or its negative for edges that gain a point at
// each triangle edge they cross.
CGeoPolyLine Outline(const Polygon& corners, double elevation)
{
  std::vector<geo_nee> points;
  for (const auto& [n, e] : corners)
    points.push_back(geo_nee{n, e, elevation});
  return CGeoPolyLine(points, 1);
}

} // namespace

TEST(CGeoCutFillTINPartial, ATINCutToAnOutlineCoversItExactly)
{
  const Polygon inside = {{5, 7}, {33, 7}, {36, 29}, {12, 31}};
  struct Case {
    const char* name;
    double elevation;
    bool moreOutlinePoints;
  };
  const Case cases[] = {
      {"straight edges", 0.0, false},
      {"edges following the surface", CGeoCutFillTIN::kFollowSurface, true},
      {"edges following the surface, below", -CGeoCutFillTIN::kFollowSurface, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CGeoTIN ground;
    Ground(ground);
    CGeoPolyLine outline = Outline(inside, c.elevation);
    CGeoCutFillTIN cutFill;
    ASSERT_EQ(cutFill.PartialCutFillTIN(&ground, outline, false), 1);
    cutFill.CalcVolumes();

    double area, integral;
    // The exact area here is 603 by the corner formula. Tolerances are scaled by the expected
    // value, so they stay relative to the size of the result.
    Integrate(inside, kGround, area, integral);
    EXPECT_NEAR(TriangulatedArea(cutFill), area, 1e-9 * area);
    EXPECT_NEAR(cutFill.BalancedVolume(), integral, 1e-9 * integral);
    int outlinePoints = 0;
    for (std::uint32_t i = 0; i < cutFill.NumberOfPoints(); ++i) {
      const geotin_Point& p = *cutFill.NthPoint(i);
      // Checks new points on the outline as well as copied lattice points; a point interpolated
      // from the wrong triangle edge or given the outline's elevation would miss the ground here.
      EXPECT_NEAR(p.nee.elev, kGround(p.nee.north, p.nee.east), 1e-9);
      // The status is a set of bits, so the flag is masked out, and comparing with 0 turns it into
      // 1 or 0; adding the masked value itself would not count points.
      outlinePoints += (p.status & CGeoCutFillTIN::kOutlinePoint) != 0;
    }
    for (const auto& [n, e] : inside)
      EXPECT_NE(PointAt(cutFill, n, e), GEOTIN_NONE);
    if (c.moreOutlinePoints)
      EXPECT_GT(outlinePoints, 4) << "a point wherever an edge crosses a triangle edge";
    else
      EXPECT_EQ(outlinePoints, 4);
  }
}

TEST(CGeoCutFillTINPartial, BreakLinesAreSplitWhereTheOutlineCrossesThem)
{
  CGeoTIN ground;
  // The break line gains 2 east over 36 north, or 1/18 per unit. North 5 is 3 units along, giving
  // 22 + 3/18; north 33 is 31 units along, giving 22 + 31/18 = 23 + 13/18. Both ends lie outside
  // the outline, so it is cut twice.
  ASSERT_NO_FATAL_FAILURE(GroundWithBreakLine(ground, 2, 22, 38, 24));

  CGeoPolyLine outline = Outline({{5, 7}, {33, 7}, {33, 31}, {5, 31}}, CGeoCutFillTIN::kFollowSurface);
  CGeoCutFillTIN cutFill;
  ASSERT_EQ(cutFill.PartialCutFillTIN(&ground, outline, true), 1);
  // The break line meets the outline at (5, 22 + 1/6) and (33, 23 + 13/18).
  const std::uint32_t low = PointAt(cutFill, 5, 22 + 1.0 / 6), high = PointAt(cutFill, 33, 23 + 13.0 / 18);
  ASSERT_NE(low, GEOTIN_NONE);
  ASSERT_NE(high, GEOTIN_NONE);
  EXPECT_NEAR(cutFill.NthPoint(low)->nee.elev, kGround(5, 22 + 1.0 / 6), 1e-9);
  bool breakLineEndsThere = false;
  for (std::uint32_t s = 0; s < cutFill.NumberOfLineSegments(); ++s) {
    const geotin_LineSegment& seg = *cutFill.NthSegment(s);
    // A point at the crossing is not enough: a segment still marked as a break line must end
    // there, so the part inside the outline has kept its role.
    breakLineEndsThere |= seg.marker == geotin_BreakLine && (seg.point0 == low || seg.point1 == low);
  }
  EXPECT_TRUE(breakLineEndsThere);
  double area, integral;
  Integrate({{5, 7}, {33, 7}, {33, 31}, {5, 31}}, kGround, area, integral);
  EXPECT_NEAR(TriangulatedArea(cutFill), area, 1e-9 * area);
}

TEST(CGeoCutFillTINPartial, BreakLinesLeftWholeAcrossAStraightOutline)
{
  // Without splitting, the break line crosses the outline's straight edges between vertices;
  // the cut still covers the outline, its values still the ground's.
  CGeoTIN ground;
  ASSERT_NO_FATAL_FAILURE(GroundWithBreakLine(ground, 2, 22, 38, 24));
  CGeoPolyLine outline = Outline({{5, 7}, {33, 7}, {33, 31}, {5, 31}}, 0.0);
  CGeoCutFillTIN cutFill;
  ASSERT_EQ(cutFill.PartialCutFillTIN(&ground, outline, false), 1);
  cutFill.CalcVolumes();
  double area, integral;
  // The mean of a linear function over an area is its value at the centroid. Here that is (19,
  // 19), where the ground is 3.95, so the integral is 28 × 24 × 3.95 = 2654.4.
  Integrate({{5, 7}, {33, 7}, {33, 31}, {5, 31}}, kGround, area, integral);
  EXPECT_NEAR(TriangulatedArea(cutFill), area, 1e-9 * area);
  EXPECT_NEAR(cutFill.BalancedVolume(), integral, 1e-9 * integral);
}

TEST(CGeoCutFillTINPartial, UnusableOutlinesAndTINsGiveNothing)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  CGeoTIN ground;
  Ground(ground);
  CGeoTIN empty;
  struct Case {
    const char* name;
    CGeoTIN* tin;
    Polygon corners;
    double elevation;
  };
  const Case cases[] = {
      {"two vertices", &ground, {{5, 5}, {20, 20}}, 0.0},
      {"all outside, following the surface", &ground, {{100, 100}, {140, 100}, {140, 140}}, 2e300},
      {"all outside", &ground, {{100, 100}, {140, 100}, {140, 140}}, 0.0},
      {"not a number", &ground, {{nan, 5}, {20, nan}, {nan, nan}}, 0.0},
      {"empty TIN", &empty, {{5, 5}, {20, 5}, {20, 20}}, 0.0},
      {"no TIN", nullptr, {{5, 5}, {20, 5}, {20, 20}}, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CGeoPolyLine outline = Outline(c.corners, c.elevation);
    // A new object for each case, so that no result of an earlier case can affect the next.
    CGeoCutFillTIN cutFill;
    EXPECT_EQ(cutFill.PartialCutFillTIN(c.tin, outline, true), 0);
  }
}

TEST(CGeoCutFillTINPartial, TheExistingTINCutToTheDesignPlanesPerimeter)
{
  const LinearFn design{1.0, 0.02, 0.04};
  const Polygon perimeter = {{4, 6}, {30, 6}, {30, 35}, {4, 35}};
  // The plane, like the TIN below, is made with new and handed to its CGeoSurface; the test itself
  // does not delete either.
  auto* plane = new CGeoPlane;
  // The plane is given by a point, an azimuth and a slope angle. The gradient is (0.02, 0.04), so
  // the negated parts point downhill, to the south-west, and the angle along that direction is
  // negative to match. Changing the sign of only one of the two would tilt the plane the opposite
  // way.
  plane->SetSlopingPlane(geo_nee{4, 6, design(4, 6)}, std::atan2(-design.ce, -design.cn),
                         -std::atan(std::hypot(design.cn, design.ce)), 0.0);
  plane->SetPerimeter(Rectangle(4, 6, 30, 35));
  CGeoSurface designSurface(plane, geosurf_Plane);
  auto* ground = new CGeoTIN;
  Ground(*ground);
  CGeoSurface existing(ground, geosurf_TIN);

  // Ground minus design, 2 + 0.08 north - 0.09 east: positive is cut, negative is fill. Corner
  // (30, 6) gives 3.86 and corner (4, 35) gives -0.83, so the zero line runs through the perimeter
  // and both volumes are put to the test.
  const LinearFn diff{kGround.c0 - design.c0, kGround.cn - design.cn, kGround.ce - design.ce};
  double area, total, cutArea, cut, fillArea, fill;
  Integrate(perimeter, diff, area, total);
  // Clipping at the zero line before integrating keeps cut and fill from cancelling. The part
  // below zero has a negative integral, so its sign is turned when it is compared with FillVolume.
  Integrate(Clip(perimeter, diff, +1), diff, cutArea, cut);
  Integrate(Clip(perimeter, diff, -1), diff, fillArea, fill);
  // Guards the test data: if the design were changed so that one side vanished, the comparison for
  // that side would prove little.
  ASSERT_GT(cut, 0.0);
  ASSERT_LT(fill, 0.0);

  CGeoCutFillTIN cutFill;
  ASSERT_EQ(cutFill.PartialCutFillTIN(&designSurface, &existing, true, false), 1);
  EXPECT_NEAR(TriangulatedArea(cutFill), area, 1e-9 * area);
  EXPECT_NEAR(cutFill.CutVolume(), cut, 1e-9 * std::fabs(total));
  EXPECT_NEAR(cutFill.FillVolume(), -fill, 1e-9 * std::fabs(total));
  for (std::uint32_t i = 0; i < cutFill.NumberOfPoints(); ++i) {
    const geo_nee& p = cutFill.NthPoint(i)->nee;
    EXPECT_NEAR(p.elev, diff(p.north, p.east), 1e-9);
  }
  EXPECT_EQ(cutFill.DesignSurface(), &designSurface);

  // Without rebuilding, the values stay the ground's elevations.
  CGeoCutFillTIN elevations;
  ASSERT_EQ(elevations.PartialCutFillTIN(&designSurface, &existing, false, false), 1);
  double groundArea, groundIntegral;
  Integrate(perimeter, kGround, groundArea, groundIntegral);
  EXPECT_NEAR(elevations.BalancedVolume(), groundIntegral, 1e-9 * groundIntegral);

  EXPECT_EQ(elevations.PartialCutFillTIN(&existing, &designSurface, true, false), 0) << "roles swapped";
  CGeoSurface none;
  EXPECT_EQ(elevations.PartialCutFillTIN(&designSurface, &none, false, false), 0);
  EXPECT_EQ(elevations.PartialCutFillTIN(nullptr, &existing, false, false), 0);
}

TEST(CGeoCutFillTINPartial, ATINsElevationsInsideAnOutline)
{
  struct Case {
    const char* name;
    Polygon outline;
    Polygon covered; // the part of the outline over the ground
  };
  const Case cases[] = {
      {"inside", {{5, 7}, {33, 7}, {36, 29}, {12, 31}}, {{5, 7}, {33, 7}, {36, 29}, {12, 31}}},
      {"reaching beyond the ground",
       {{25, 25}, {55, 25}, {55, 55}, {25, 55}},
       {{25, 25}, {40, 25}, {40, 40}, {25, 40}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CGeoTIN ground;
    Ground(ground);
    // The outline's 123 is far above the ground, which lies between 1 and 7. If it leaked into the
    // result, the volume would show it at once.
    CGeoPolyLine outline = Outline(c.outline, 123.0);
    CGeoCutFillTIN cutFill;
    ASSERT_EQ(cutFill.PartialTIN(&ground, outline, nullptr), 1);
    double area, integral;
    // Integrates over the overlap only. In the second case the outline reaches 55 but the ground
    // ends at 40, leaving a 15 by 15 square of area 225 with mean elevation 4.625, or 1040.625 in
    // volume.
    Integrate(c.covered, kGround, area, integral);
    EXPECT_NEAR(TriangulatedArea(cutFill), area, 1e-9 * area);
    EXPECT_NEAR(cutFill.BalancedVolume(), integral, 1e-9 * integral);
    EXPECT_EQ(cutFill.DesignSurface(), nullptr) << "the surfaces of the call are gone";
    EXPECT_EQ(cutFill.ExistingSurface(), nullptr);
  }
  // A TIN's own elevations inside an outline, asked of itself.
  CGeoCutFillTIN itself;
  Ground(itself);
  CGeoPolyLine square = Outline({{10, 10}, {30, 10}, {30, 30}, {10, 30}}, 0);
  // The same object is source and result, so the source must be read before it is replaced. The 20
  // by 20 square has its centroid at (20, 20), where the ground is 4, so the volume must be 1600.
  ASSERT_EQ(itself.PartialTIN(&itself, square, nullptr), 1);
  double area, integral;
  Integrate({{10, 10}, {30, 10}, {30, 30}, {10, 30}}, kGround, area, integral);
  EXPECT_NEAR(itself.BalancedVolume(), integral, 1e-9 * integral);

  CGeoTIN ground;
  Ground(ground);
  CGeoPolyLine line = Outline({{5, 5}, {20, 20}}, 0);
  CGeoCutFillTIN cutFill;
  EXPECT_EQ(cutFill.PartialTIN(&ground, line, nullptr), 0);
  CGeoPolyLine away = Outline({{100, 100}, {140, 100}, {140, 140}}, 0);
  EXPECT_EQ(cutFill.PartialTIN(&ground, away, nullptr), 0) << "no overlap";
  EXPECT_EQ(cutFill.PartialTIN(nullptr, away, nullptr), 0);
}

// ----- Two TINs ------------------------------------------------------------------------------------

TEST(CGeoCutFillTINMerge, ABreakLineLeavingTheDesignEndsWhereItCrossesTheDesignsOutline)
{
  // The existing ground's break line from (12, 4) to (32, 14) leaves the design (0..20 square) at
  // (20, 8), between two of the design's outline points.
  CGeoTIN existing;
  ASSERT_NO_FATAL_FAILURE(GroundWithBreakLine(existing, 12, 4, 32, 14));
  geotin_Error error = geotin_NoError;
  CGeoTIN design;
  RectangleTIN(
      design, 0, 0, 20, 20, [](double, double) { return 2.0; }, 3);

  CGeoCutFillTIN cutFill;
  ASSERT_EQ(cutFill.SetTINs(&design, &existing, nullptr, nullptr, &error), 1) << error;
  const std::uint32_t inside = PointAt(cutFill, 12, 4), crossing = PointAt(cutFill, 20, 8);
  ASSERT_NE(inside, GEOTIN_NONE);
  ASSERT_NE(crossing, GEOTIN_NONE) << "draped where the break line meets the design's outline";
  // The ground at (20, 8) is 3 + 2 - 0.4 = 4.6 and the design is flat at 2, so the difference
  // stored there is 2.6.
  EXPECT_NEAR(cutFill.NthPoint(crossing)->nee.elev, kGround(20, 8) - 2.0, 1e-9);
  EXPECT_TRUE(HasSegment(cutFill, inside, crossing, geotin_BreakLine));
  EXPECT_EQ(PointAt(cutFill, 32, 14), GEOTIN_NONE) << "the far end lies outside the design";
  // The design lies wholly over the ground, so the overlap is its full 20 by 20 square.
  EXPECT_NEAR(TriangulatedArea(cutFill), 400.0, 1e-9 * 400);
}

TEST(CGeoCutFillTINMerge, ACornerClippedWithinOneTriangleKeepsItsOverlap)
{
  // The design's edge from (12, 5) to (5, 12) cuts the ground's corner at (10, 10) inside one
  // triangle: it enters and leaves across the ground's outline with no other crossing between.
  CGeoTIN existing, design;
  const geo_nee ground[4] = {{0, 0, 5}, {10, 0, 5}, {10, 10, 5}, {0, 10, 5}};
  existing.AddPoints(4, ground, nullptr, GEOTIN_PT_ACTIVE);
  ASSERT_EQ(existing.Triangulate(CGeoTIN::kConvexHull, 0, 0, nullptr), 1);
  const geo_nee corner[3] = {{12, 5, 3}, {5, 12, 3}, {20, 20, 3}};
  design.AddPoints(3, corner, nullptr, GEOTIN_PT_ACTIVE);
  ASSERT_EQ(design.Triangulate(CGeoTIN::kConvexHull, 0, 0, nullptr), 1);
  // The four corners of a square can be split along either diagonal. This test needs the one from
  // (10, 0) to (0, 10), which leaves the corner (10, 10) within one triangle, so the diagonal is
  // checked instead of assumed.
  for (std::uint32_t e = 0; e < existing.NumberOfEdges(); ++e) {
    const geotin_Edge& edge = *existing.NthEdge(e);
    const geo_nee &a = existing.NthPoint(edge.point0)->nee, &b = existing.NthPoint(edge.point1)->nee;
    if (edge.flags & GEOTIN_EDGE_INTERIOR) {
      ASSERT_DOUBLE_EQ(a.north + a.east, 10.0) << "the diagonal misses the clipped corner";
      ASSERT_DOUBLE_EQ(b.north + b.east, 10.0);
    }
  }

  CGeoCutFillTIN cutFill;
  geotin_Error error = geotin_NoError;
  ASSERT_EQ(cutFill.SetTINs(&design, &existing, nullptr, nullptr, &error), 1) << error;
  // The design's edge lies on north + east = 17 and meets the ground's sides at (10, 7) and (7,
  // 10). That leaves a right triangle with legs of 3, area 4.5. Ground at 5 over design at 3 is a
  // depth of 2, hence a cut of 9.
  EXPECT_NEAR(TriangulatedArea(cutFill), 4.5, 1e-9);
  EXPECT_NEAR(cutFill.CutVolume(), 9.0, 1e-9);
  EXPECT_NE(PointAt(cutFill, 7, 10), GEOTIN_NONE);
  EXPECT_NE(PointAt(cutFill, 10, 7), GEOTIN_NONE);

  // Two TINs that do not meet give no cut/fill TIN.
  CGeoTIN far;
  RectangleTIN(
      far, 100, 100, 110, 110, [](double, double) { return 1.0; }, 1);
  CGeoCutFillTIN none;
  EXPECT_EQ(none.SetTINs(&far, &existing, nullptr, nullptr, &error), 0);
}

// ----- Holes and regions from boundary edges -------------------------------------------------------

TEST(CGeoCutFillTINMerge, BoundaryEdgesBecomeARegionAroundAHole)
{
  CGeoCutFillTIN tin;
  const geo_nee outer[4] = {{0, 0, 1}, {0, 30, 1}, {30, 30, 1}, {30, 0, 1}};
  const geo_nee inner[4] = {{10, 10, 1}, {10, 20, 1}, {20, 20, 1}, {20, 10, 1}};
  const geo_nee loose[2] = {{40, 40, 1}, {45, 45, 1}};
  // The order of these calls fixes the numbers used by the edges below: the outer corners are 0 to
  // 3, the inner ones 4 to 7 and the loose points 8 and 9.
  tin.AddPoints(4, outer, nullptr, GEOTIN_PT_ACTIVE);
  tin.AddPoints(4, inner, nullptr, GEOTIN_PT_ACTIVE);
  tin.AddPoints(2, loose, nullptr, GEOTIN_PT_ACTIVE);
  // The outer loop out of order, one edge reversed and one twice; the inner loop; a dangling
  // edge; a pair that only goes there and back.
  for (auto [a, b] : {std::pair{2u, 3u},
                      {0u, 1u},
                      {3u, 0u},
                      {2u, 1u},
                      {1u, 0u},
                      {4u, 5u},
                      {5u, 6u},
                      {6u, 7u},
                      {7u, 4u},
                      {3u, 8u},
                      {8u, 9u},
                      {9u, 8u}})
    tin.AddBoundaryEdge(a, b);
  // Twelve edges go in and eight should remain. The repeat of 0-1 adds nothing, while 3-8 and the
  // pair between 8 and 9 enclose no area. Of the two closed loops, the one lying inside the other
  // becomes the hole.
  tin.BuildCutFillHolesAndRegions();
  EXPECT_EQ(tin.NumberOfRegions(), 1u);
  EXPECT_EQ(tin.NumberOfHoles(), 1u);
  EXPECT_EQ(CountSegments(tin, geotin_RegionBoundary), 4);
  EXPECT_EQ(CountSegments(tin, geotin_HoleBoundary), 4);
  EXPECT_TRUE(HasSegment(tin, 4, 5, geotin_HoleBoundary));
  geotin_Error error = geotin_NoError;
  // Called without kConvexHull, so the region and hole bound the triangles. A hull would also
  // reach out to the loose points and cover the hole, and the area would not be 800.
  ASSERT_EQ(tin.Triangulate(0, 0, 0, &error), 1) << error;
  EXPECT_NEAR(TriangulatedArea(tin), 900.0 - 100.0, 1e-9);

  // This object has no points, so every edge refers to a point that does not exist, one of them
  // also joining a number to itself. The build must drop them all and make neither a region nor a
  // hole.
  CGeoCutFillTIN hostile;
  hostile.AddBoundaryEdge(0, 1);
  hostile.AddBoundaryEdge(7, 7);
  hostile.AddBoundaryEdge(0xFFFFFFFF, 3);
  hostile.BuildCutFillHolesAndRegions();
  EXPECT_EQ(hostile.NumberOfRegions() + hostile.NumberOfHoles(), 0u);
}
