// Sections of a TIN.
#include "tessam/GeoTIN.h"
#include "tessam/GeoTINIterator.h"

#include "TinTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using SectionFn = void (CGeoTINIterator::*)(CGeoSection&);

// A plane z = north + east over 0..30 x 0..30 with a square hole 10..20.
void HoledPlane(CGeoTIN& tin)
{
  ASSERT_TRUE(tintest::SquareWithHole(tin));
  for (std::uint32_t i = 0; i < tin.NumberOfPoints(); ++i) {
    geotin_Point* p = tin.NthPoint(i);
    p->nee.elev = p->nee.north + p->nee.east;
    tin.UpdatePointReferences(i);
  }
}

// The grid of ProfileThroughAVertexKeepsEveryCrossing: points 10 apart, cells split along
// north + east = const, with these heights (north up):
//   north 20:  0  3  0
//   north 10:  2  6  1
//   north  0:  0  1  0
void BentGrid(CGeoTIN& tin)
{
  const double heights[3][3] = {{0, 1, 0}, {2, 6, 1}, {0, 3, 0}};
  std::vector<geo_nee> pts;
  for (int n = 0; n < 3; ++n)
    for (int e = 0; e < 3; ++e)
      pts.push_back(geo_nee{10.0 * n, 10.0 * e, heights[n][e]});
  ASSERT_TRUE(tintest::Triangulated(tin, pts));
}

// Both forms' sections of one line, each from an iterator of its own.
void BothSections(CGeoTIN& tin, const geo_nee& start, const geo_nee& end, CGeoSection& fast,
                  CGeoSection& robust)
{
  fast.Set(start, end, L"");
  robust.Set(start, end, L"");
  CGeoTINIterator a(&tin, 0.0), b(&tin, 0.0);
  a.FastSection(fast);
  b.RobustSection(robust);
}

void ExpectSamePoints(const CGeoSection& s, const CGeoSection& reference)
{
  ASSERT_EQ(s.NumberOfSegments(), reference.NumberOfSegments());
  for (int n = 0; n < s.NumberOfSegments(); ++n) {
    EXPECT_NEAR(s.NthStation(n), reference.NthStation(n), 1e-6) << n;
    EXPECT_NEAR(s.NthElevation(n), reference.NthElevation(n), 1e-6) << n;
    EXPECT_EQ(s.NthSegmentType(n), reference.NthSegmentType(n)) << n;
  }
}

} // namespace

class TINSection : public ::testing::TestWithParam<SectionFn> {};

TEST_P(TINSection, LineInsideOneTriangle)
{
  CGeoTIN tin;
  HoledPlane(tin);
  CGeoTINIterator it(&tin, 0.0);
  CGeoSection s;
  s.Set(geo_nee{1, 2, 0}, geo_nee{1.5, 2.5, 0}, L"");
  (it.*GetParam())(s);
  ASSERT_EQ(s.NumberOfSegments(), 1);
  EXPECT_EQ(s.NthUserDWORD(0), 0x10000000u);
  EXPECT_NEAR(s.Start().elev, 3, 1e-6);
  EXPECT_NEAR(s.End().elev, 4, 1e-6);
}

TEST_P(TINSection, ProfileReproducesTheSurfaceAndMarksTheHole)
{
  CGeoTIN tin;
  HoledPlane(tin);
  CGeoTINIterator it(&tin, 0.0);
  CGeoSection s;
  s.Set(geo_nee{15, 1, 0}, geo_nee{15.5, 29, 0}, L"");
  (it.*GetParam())(s);
  ASSERT_GE(s.NumberOfSegments(), 3);
  EXPECT_NEAR(s.End().elev, 15.5 + 29, 1e-6);
  // On-surface points lie on the plane; the gap starts at the hole's far side.
  int gaps = 0;
  for (int n = 0; n < s.NumberOfSegments(); ++n) {
    geo_nee p;
    s.GetNthSegmentPoint(n, p);
    EXPECT_NEAR(s.NthElevation(n), p.north + p.east, 1e-6) << n;
    if (s.NthSegmentType(n) == geosect_Gap) {
      ++gaps;
      EXPECT_NEAR(p.east, 20, 1e-6);
    }
  }
  EXPECT_EQ(gaps, 1);
}

TEST_P(TINSection, LineStartingOutsideBeginsWithAGap)
{
  CGeoTIN tin;
  HoledPlane(tin);
  CGeoTINIterator it(&tin, 0.0);
  CGeoSection s;
  s.Set(geo_nee{5.2, -10, 0}, geo_nee{5.2, 6.3, 0}, L"");
  (it.*GetParam())(s);
  EXPECT_EQ(s.Start().elev, GEO_UNSET);
  ASSERT_GE(s.NumberOfSegments(), 2);
  EXPECT_EQ(s.NthSegmentType(0), geosect_Gap);
  EXPECT_NEAR(s.NthStation(0), 10, 1e-6);
  EXPECT_NEAR(s.End().elev, 11.5, 1e-6);
}

TEST_P(TINSection, LineEndingOutsideHasNoEndElevation)
{
  CGeoTIN tin;
  HoledPlane(tin);
  CGeoTINIterator it(&tin, 0.0);
  CGeoSection s;
  s.Set(geo_nee{5.2, 6.3, 0}, geo_nee{5.2, 45, 0}, L"");
  (it.*GetParam())(s);
  EXPECT_NEAR(s.Start().elev, 11.5, 1e-6);
  EXPECT_EQ(s.End().elev, GEO_UNSET);
  for (int n = 0; n < s.NumberOfSegments(); ++n)
    EXPECT_NE(s.NthUserDWORD(n), 0x10000000u);
}

// A profile through a vertex of a surface that is not a plane bends at the vertex and at every
// crossing after it: a crossing left out cuts a corner off the profile. The 3 x 3 grid of points
// 10 apart, cells split along north + east = const, with these heights (north up):
//   north 20:  0  3  0
//   north 10:  2  6  1
//   north  0:  0  1  0
// A crossing of a cell's diagonal lies halfway along it, so its height is the mean of its ends'.
TEST_P(TINSection, ProfileThroughAVertexKeepsEveryCrossing)
{
  const double heights[3][3] = {{0, 1, 0}, {2, 6, 1}, {0, 3, 0}};
  std::vector<geo_nee> pts;
  for (int n = 0; n < 3; ++n)
    for (int e = 0; e < 3; ++e)
      pts.push_back(geo_nee{10.0 * n, 10.0 * e, heights[n][e]});
  CGeoTIN tin;
  ASSERT_TRUE(tintest::Triangulated(tin, pts));
  struct Point {
    double station, elevation;
    geosect_SegmentType type;
  };
  struct Case {
    geo_nee start, end;
    double startElevation, endElevation;
    std::vector<Point> points;
  };
  const double d = std::sqrt(50.0); // a quarter of a cell's diagonal
  const Case cases[] = {
      // Across the diagonals at (5,5) and (15,15), through the vertex at (10,10) between them.
      {{0, 0, 0},
       {20, 20, 0},
       0,
       0,
       {{d, 1.5, geosect_OnSurface},
        {2 * d, 6, geosect_OnSurface},
        {3 * d, 2, geosect_OnSurface},
        {4 * d, 0, geosect_OnSurface}}},
      {{20, 20, 0},
       {0, 0, 0},
       0,
       0,
       {{d, 2, geosect_OnSurface},
        {2 * d, 6, geosect_OnSurface},
        {3 * d, 1.5, geosect_OnSurface},
        {4 * d, 0, geosect_OnSurface}}},
      // Along the sides through the middle row, from off the surface to off it again.
      {{10, -5, 0},
       {10, 25, 0},
       GEO_UNSET,
       GEO_UNSET,
       {{5, 2, geosect_Gap}, {15, 6, geosect_OnSurface}, {25, 1, geosect_OnSurface}}},
      // Along the sides up the middle column, ending on a side past the vertex at (10,10).
      {{0, 10, 0}, {19, 10, 0}, 1, 3.3, {{10, 6, geosect_OnSurface}, {19, 3.3, geosect_OnSurface}}},
      // Along the sides of a diagonal, which run against the line, from off the surface to off it.
      {{-5, 25, 0},
       {25, -5, 0},
       GEO_UNSET,
       GEO_UNSET,
       {{d, 0, geosect_Gap}, {3 * d, 6, geosect_OnSurface}, {5 * d, 0, geosect_OnSurface}}},
      // Along the north and the east outline from a vertex, ending on a side.
      {{20, 10, 0}, {20, 5, 0}, 3, 1.5, {{5, 1.5, geosect_OnSurface}}},
      {{10, 20, 0}, {15, 20, 0}, 1, 0.5, {{5, 0.5, geosect_OnSurface}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start.north << "," << c.start.east << " to " << c.end.north << ","
                                    << c.end.east);
    CGeoTINIterator it(&tin, 0.0);
    CGeoSection s;
    s.Set(c.start, c.end, L"");
    (it.*GetParam())(s);
    if (c.startElevation == GEO_UNSET)
      EXPECT_EQ(s.Start().elev, GEO_UNSET);
    else
      EXPECT_NEAR(s.Start().elev, c.startElevation, 1e-9);
    if (c.endElevation == GEO_UNSET)
      EXPECT_EQ(s.End().elev, GEO_UNSET);
    else
      EXPECT_NEAR(s.End().elev, c.endElevation, 1e-6);
    EXPECT_EQ(s.NumberOfSegments(), static_cast<int>(c.points.size()));
    for (int n = 0; n < std::min(s.NumberOfSegments(), static_cast<int>(c.points.size())); ++n) {
      EXPECT_NEAR(s.NthStation(n), c.points[n].station, 1e-6) << n;
      EXPECT_NEAR(s.NthElevation(n), c.points[n].elevation, 1e-6) << n;
      EXPECT_EQ(s.NthSegmentType(n), c.points[n].type) << n;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothForms, TINSection,
                         ::testing::Values(&CGeoTINIterator::FastSection, &CGeoTINIterator::RobustSection));

TEST(CGeoTINSection, RobustSectionThroughAVertexContinues)
{
  CGeoTIN tin;
  tintest::Square(tin); // elevations 0, 1, 2, 1 at the corners
  CGeoTINIterator it(&tin, 0.0);
  CGeoSection s;
  s.Set(geo_nee{0, 0, 0}, geo_nee{10, 10, 0}, L""); // along the diagonal through two vertices
  it.RobustSection(s);
  EXPECT_NEAR(s.Start().elev, 0, 1e-9);
  EXPECT_NEAR(s.End().elev, 2, 1e-6);
}

// A grid of points 2.5 apart, five rows of nine, with heights 0.03 j^2 in column j: a line along a
// row runs along the sides there, some of them pointing its way and some against it, and every
// point of its profile has the surface's height, which along the row is that of the columns.
TEST(CGeoTINSection, RobustSectionAlongARowOfSidesTakesTheHeightsOfItsVertices)
{
  std::vector<geo_nee> pts;
  for (int i = 0; i <= 4; ++i)
    for (int j = 0; j <= 8; ++j)
      pts.push_back(geo_nee{2.5 * i, 2.5 * j, 0.03 * j * j});
  CGeoTIN tin;
  ASSERT_TRUE(tintest::Triangulated(tin, pts));
  auto height = [](double east) {
    const double j = std::clamp(std::floor(east / 2.5), 0.0, 7.0), f = east / 2.5 - j;
    return 0.03 * ((1 - f) * j * j + f * (j + 1) * (j + 1));
  };
  const double easts[][2] = {{-1, 21}, {21, -1}, {1, 19}, {19, 1}};
  for (const auto& e : easts) {
    SCOPED_TRACE(testing::Message() << "east " << e[0] << " to " << e[1]);
    CGeoTINIterator it(&tin, 0.0);
    CGeoSection s;
    s.Set(geo_nee{5, e[0], 0}, geo_nee{5, e[1], 0}, L"");
    it.RobustSection(s);
    ASSERT_GE(s.NumberOfSegments(), 8);
    for (int n = 0; n < s.NumberOfSegments(); ++n) {
      geo_nee p;
      s.GetNthSegmentPoint(n, p);
      EXPECT_NEAR(s.NthElevation(n), height(p.east), 1e-6) << "at east " << p.east;
    }
  }
}

TEST(CGeoTINSection, BuildSectionsAtASpacing)
{
  CGeoTIN tin;
  const geo_nee pts[4] = {{0, 0, 0}, {0, 25, 0}, {10, 25, 0}, {10, 0, 0}};
  tin.AddPoints(4, pts, nullptr, GEOTIN_PT_ACTIVE);
  ASSERT_EQ(tin.Triangulate(CGeoTIN::kConvexHull, 0, 0, nullptr), 1);
  tin.BuildSections(0.0005, nullptr);
  EXPECT_EQ(tin.NumberOfSections(), 0);
  tin.BuildSections(10, nullptr);
  ASSERT_EQ(tin.NumberOfSections(), 3);
  EXPECT_EQ(tin.Section(2).Start().east, 20);
}

TEST(CGeoTINGrid, BuildGridKeepsPointsOnTheSurface)
{
  CGeoTIN tin;
  const geo_nee pts[3] = {{0, 0, 0}, {0, 2, 2}, {2, 0, 2}};
  tin.AddPoints(3, pts, nullptr, GEOTIN_PT_ACTIVE);
  ASSERT_EQ(tin.Triangulate(CGeoTIN::kConvexHull, 0, 0, nullptr), 1);
  tin.BuildGrid(1.0, nullptr);
  // Of the 9 positions, those inside the triangle (north + east < 2, plus the hull) are kept.
  EXPECT_GE(tin.NumberOfGridPoints(), 3u);
  EXPECT_LE(tin.NumberOfGridPoints(), 6u);
  for (std::uint32_t i = 0; i < tin.NumberOfGridPoints(); ++i) {
    const geo_nee& g = tin.GridPoint(i);
    EXPECT_NEAR(g.elev, g.north + g.east, 1e-6);
  }
  tin.BuildGrid(0.0005, nullptr);
  EXPECT_EQ(tin.NumberOfGridPoints(), 0u);
}

TEST(CGeoTINGrid, PointsOnAGridThroughTheOrigin)
{
  CGeoTIN tin;
  const geo_nee pts[4] = {{0, 0, 0}, {0, 10, 10}, {10, 10, 20}, {10, 0, 10}};
  tin.AddPoints(4, pts, nullptr, GEOTIN_PT_ACTIVE);
  ASSERT_EQ(tin.Triangulate(CGeoTIN::kConvexHull, 0, 0, nullptr), 1);
  CGeoPoint origin(3.5, 4.5, 0);
  std::vector<geo_nee> out;
  tin.CalcPointsOnGrid(origin, 0.0, 2.0, out, nullptr);
  ASSERT_FALSE(out.empty());
  bool hasOrigin = false;
  for (const geo_nee& p : out) {
    EXPECT_NEAR(std::remainder(p.north - 3.5, 2.0), 0.0, 1e-6);
    EXPECT_NEAR(std::remainder(p.east - 4.5, 2.0), 0.0, 1e-6);
    EXPECT_NEAR(p.elev, p.north + p.east, 1e-6);
    hasOrigin = hasOrigin || (std::fabs(p.north - 3.5) < 1e-6 && std::fabs(p.east - 4.5) < 1e-6);
  }
  EXPECT_TRUE(hasOrigin);
}

// A line ending exactly on a side meets it at its end, where the side's crossing rule gives the
// end to one of the two triangles beside it, or on the north and east outline to none: the fast
// form has the end's height once, as the robust form has it, on every side.
TEST(CGeoTINSection, FastSectionEndingOnASideHasItsEndOnce)
{
  CGeoTIN tin;
  BentGrid(tin);
  const struct {
    geo_nee start, end;
    double endElevation;
  } cases[] = {
      {{3, 4, 0}, {15, 5, 0}, 3},    // the middle of a diagonal, met from the south west
      {{3, 4, 0}, {16, 4, 0}, 2.4},  // a diagonal, from the south
      {{3, 4, 0}, {17, 13, 0}, 2.4}, // a diagonal beyond the middle vertex
      {{13, 2, 0}, {13, 17, 0}, 1.6}, {{3, 4, 0}, {20, 10, 0}, 3}, // a vertex on the north outline
      {{3, 4, 0}, {20, 15, 0}, 1.5},                               // the north outline
      {{3, 4, 0}, {15, 20, 0}, 0.5},                               // the east outline
      {{13, 2, 0}, {0, 10, 0}, 1},                                 // a vertex on the south outline
      {{13, 2, 0}, {0, 5, 0}, 0.5},                                // the south outline
      {{7, 16, 0}, {5, 0, 0}, 1},                                  // the west outline
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start.north << "," << c.start.east << " to " << c.end.north << ","
                                    << c.end.east);
    CGeoSection fast, robust;
    BothSections(tin, c.start, c.end, fast, robust);
    EXPECT_NEAR(robust.End().elev, c.endElevation, 1e-6);
    EXPECT_NEAR(fast.End().elev, c.endElevation, 1e-6);
    ASSERT_GT(fast.NumberOfSegments(), 0);
    EXPECT_NEAR(fast.NthStation(fast.NumberOfSegments() - 1), fast.Length(), 1e-9);
    for (int n = 1; n < fast.NumberOfSegments(); ++n)
      EXPECT_GT(fast.NthStation(n), fast.NthStation(n - 1) + 1e-6) << n;
    ExpectSamePoints(fast, robust);
  }
}

// A line starting exactly on a vertex, inside the grid or on its outline, leaves the vertex into
// one of the triangles around it, or along a side of one; the fast form follows the triangles from
// there as the robust form does, to the height at the end.
TEST(CGeoTINSection, FastSectionStartingOnAVertexFollowsTheTriangles)
{
  CGeoTIN tin;
  BentGrid(tin);
  const struct {
    geo_nee start, end;
    double startElevation, endElevation;
  } cases[] = {
      {{10, 10, 0}, {17, 12, 0}, 6, 2.9}, // from the middle vertex, ending in the first triangle
      {{10, 10, 0}, {19, 19, 0}, 6, 0.4},
      {{10, 10, 0}, {3, 3, 0}, 6, 0.9},
      {{0, 10, 0}, {19, 19, 0}, 1, 0.4}, // from the south outline
      {{20, 10, 0}, {3, 3, 0}, 3, 0.9},  // from the north outline
      {{10, 20, 0}, {1, 1, 0}, 1, 0.3},  // from the east outline
      {{10, 0, 0}, {19, 19, 0}, 2, 0.4}, // from the west outline
      {{0, 0, 0}, {19, 19, 0}, 0, 0.4},  // from a corner, on through the middle vertex
      {{20, 20, 0}, {3, 4, 0}, 0, 1.0},
      {{10, 0, 0}, {10, 20, 0}, 2, 1},    // along the sides of the middle row
      {{0, 10, 0}, {20, 10, 0}, 1, 3},    // along the sides of the middle column
      {{20, 10, 0}, {17, 13, 0}, 3, 2.4}, // along a diagonal, ending on it
      {{0, 0, 0}, {0, 10, 0}, 0, 1},      // along the outline, the surface on the left
      {{20, 0, 0}, {10, 0, 0}, 0, 2},
      {{0, 10, 0}, {0, 0, 0}, 1, 0}, // along the outline, the surface on the right
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start.north << "," << c.start.east << " to " << c.end.north << ","
                                    << c.end.east);
    CGeoSection fast, robust;
    BothSections(tin, c.start, c.end, fast, robust);
    EXPECT_NEAR(robust.End().elev, c.endElevation, 1e-6);
    EXPECT_NEAR(fast.Start().elev, c.startElevation, 1e-9);
    EXPECT_NEAR(fast.End().elev, c.endElevation, 1e-6);
    ExpectSamePoints(fast, robust);
  }
}

// Over an isolated region the fast section keeps the region's points; its start and end have the
// region's heights where they lie in it and none where they do not, never the heights the caller's
// plan points came with (a section view draws its line from the start).
TEST(CGeoTINSection, IsolatedFastSectionEndsHaveTheRegionsHeights)
{
  CGeoTIN tin;
  BentGrid(tin);
  // The region: the triangles of the south-west cell.
  for (std::uint32_t t = 0; t < tin.NumberOfTriangles(); ++t) {
    geotin_Triangle* tri = tin.NthTriangle(t);
    bool inCell = true;
    for (const std::uint32_t p : tri->point)
      inCell = inCell && tin.NthPoint(p)->nee.north <= 10 && tin.NthPoint(p)->nee.east <= 10;
    if (inCell)
      tri->flags |= GEOTIN_TRI_ISOLATED;
  }
  const struct {
    geo_nee start, end;
    double startElevation, endElevation;
  } cases[] = {
      {{3, 4, 50}, {6, 7, 50}, 1.0, 2.8},         // inside the region
      {{3, 4, 50}, {17, 12, 50}, 1.0, GEO_UNSET}, // on out of it
      {{17, 12, 50}, {3, 4, 50}, GEO_UNSET, 1.0}, // in from outside it
      {{3, 4, 50}, {3, 25, 50}, 1.0, GEO_UNSET},  // off the surface
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start.north << "," << c.start.east << " to " << c.end.north << ","
                                    << c.end.east);
    CGeoTINIterator it(&tin, 0.0);
    it.EnableIsolatedSurfaceRegionOnly(true);
    CGeoSection s;
    s.Set(c.start, c.end, L"");
    it.FastSection(s);
    ASSERT_GT(s.NumberOfSegments(), 0);
    if (c.startElevation == GEO_UNSET)
      EXPECT_EQ(s.Start().elev, GEO_UNSET);
    else
      EXPECT_NEAR(s.Start().elev, c.startElevation, 1e-9);
    if (c.endElevation == GEO_UNSET)
      EXPECT_EQ(s.End().elev, GEO_UNSET);
    else
      EXPECT_NEAR(s.End().elev, c.endElevation, 1e-9);
  }
}

// A line starting on a side of the outline, between its vertices, starts on the surface at the
// side's height: on the north and east outline too, where the crossing rule gives the start to no
// triangle, the fast form follows the triangles from there as the robust form does.
TEST(CGeoTINSection, FastSectionStartingOnTheOutlineFollowsTheTriangles)
{
  CGeoTIN tin;
  BentGrid(tin);
  const struct {
    geo_nee start, end;
    double startElevation, endElevation;
  } cases[] = {
      {{20, 15, 0}, {3, 4, 0}, 1.5, 1},     // the north outline
      {{15, 20, 0}, {3, 4, 0}, 0.5, 1},     // the east outline
      {{20, 15, 0}, {17, 13, 0}, 1.5, 2.4}, // ending on a side of the first triangle
      {{0, 5, 0}, {13, 17, 0}, 0.5, 1.6},   // the south outline
      {{5, 0, 0}, {13, 17, 0}, 1, 1.6},     // the west outline
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start.north << "," << c.start.east << " to " << c.end.north << ","
                                    << c.end.east);
    CGeoSection fast, robust;
    BothSections(tin, c.start, c.end, fast, robust);
    EXPECT_NEAR(robust.Start().elev, c.startElevation, 1e-9);
    EXPECT_NEAR(fast.Start().elev, c.startElevation, 1e-9);
    EXPECT_NEAR(fast.End().elev, c.endElevation, 1e-6);
    ExpectSamePoints(fast, robust);
  }
}
