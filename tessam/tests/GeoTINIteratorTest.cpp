// Evaluating a TIN: elevations, slopes, closest entities, picking.
#include "tessam/GeoTINIterator.h"
#include "tessam/GeoTIN.h"

#include "TinTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A plane rising 1 per unit northwards over 0..10 x 0..10 (elevation = north).
void NorthRamp(CGeoTIN& tin)
{
  const geo_nee pts[5] = {{0, 0, 0}, {0, 10, 0}, {10, 10, 10}, {10, 0, 10}, {5, 5, 5}};
  tin.AddPoints(5, pts, nullptr, GEOTIN_PT_ACTIVE);
  ASSERT_EQ(tin.Triangulate(CGeoTIN::kConvexHull, 0, 0, nullptr), 1);
}

} // namespace

TEST(CGeoTINIterator, ElevationNeedsAQueryElevation)
{
  CGeoTIN tin;
  NorthRamp(tin);
  CGeoTINIterator it(&tin, 0.0);
  CGeoPoint noElevation(3, 4, GEO_UNSET), withElevation(3, 4, 0);
  EXPECT_EQ(it.Elevation(noElevation), GEO_UNSET);
  std::uint32_t triangle = 0;
  EXPECT_NEAR(it.Elevation(withElevation, &triangle), 3.0, 1e-6);
  EXPECT_LT(triangle, tin.NumberOfTriangles());
  CGeoPoint outside(30, 4, 0);
  EXPECT_EQ(it.Elevation(outside, &triangle), GEO_UNSET);
  EXPECT_EQ(triangle, GEOTIN_NONE);
  CGeoTINIterator unbound;
  EXPECT_EQ(unbound.Elevation(withElevation), GEO_UNSET);
}

TEST(CGeoTINIterator, OffsetAppliesToPlanesNotToFallbacks)
{
  CGeoTIN tin;
  NorthRamp(tin);
  CGeoTINIterator it(&tin, 0.5);
  CGeoPoint inside(3, 4, 0);
  EXPECT_NEAR(it.Elevation(inside), 3.5, 1e-6);
  // On the outline the point-in-triangle test may fail; the robust form then answers from the
  // vertex or the boundary edge, without the offset.
  int fallbacks = 0;
  for (const geo_nee& q :
       {geo_nee{10, 10, 0}, geo_nee{3, 10, 0}, geo_nee{0, 7, 0}, geo_nee{10, 3, 0}, geo_nee{7, 0, 0}}) {
    CGeoPoint p(q);
    const double fast = it.Elevation(p);
    const double robust = it.RobustElevation(p);
    if (fast == GEO_UNSET) {
      ++fallbacks;
      EXPECT_NEAR(robust, q.north, 1e-9) << q.north << "," << q.east;
    } else {
      EXPECT_NEAR(fast, q.north + 0.5, 1e-6);
      EXPECT_EQ(robust, fast);
    }
  }
  EXPECT_GT(fallbacks, 0);
}

TEST(CGeoTINIterator, SlopesAlongAndAcrossABearing)
{
  CGeoTIN tin;
  NorthRamp(tin);
  CGeoTINIterator it(&tin, 0.0);
  struct Case {
    double bearing, along, across;
  };
  const Case cases[] = {
      {0.0, std::atan(1.0), 0.0}, {M_PI / 2, 0.0, -std::atan(1.0)}, {M_PI, -std::atan(1.0), 0.0}};
  for (const Case& c : cases) {
    CGeoPoint q(3, 4, 0), result;
    double along = 0, across = 0;
    it.FastIntersection(q, c.bearing, result, along, across);
    EXPECT_NEAR(along, c.along, 1e-6) << c.bearing;
    EXPECT_NEAR(across, c.across, 1e-6) << c.bearing;
    EXPECT_NEAR(result.Elevation(), 3.0, 1e-6);
  }
  double along = 0, across = 0;
  EXPECT_EQ(tin.TriangleFastIntersection(0, 0.0, along, across), 1);
  EXPECT_NEAR(along, std::atan(1.0), 1e-6);
}

TEST(CGeoTINIterator, HolesHaveNoElevation)
{
  CGeoTIN tin;
  ASSERT_TRUE(tintest::SquareWithHole(tin));
  CGeoTINIterator it(&tin, 0.0);
  CGeoPoint inHole(15, 15, 0), onHoleVertex(10, 10, 0);
  EXPECT_EQ(it.Elevation(inHole), GEO_UNSET);
  EXPECT_EQ(it.RobustElevation(inHole), GEO_UNSET);
  EXPECT_NEAR(it.RobustElevation(onHoleVertex), 1.0, 1e-9);
  EXPECT_FALSE(tin.InTriangulatedRegion(geo_nee{15, 15, 0}));
  EXPECT_TRUE(tin.InTriangulatedRegion(geo_nee{5, 5, 0}));
}

TEST(CGeoTINIterator, IsolatedRegionOnlyExcludesOtherTriangles)
{
  CGeoTIN tin;
  NorthRamp(tin);
  CGeoTINIterator it(&tin, 0.0);
  it.EnableIsolatedSurfaceRegionOnly(true);
  CGeoPoint q(3, 4, 0);
  EXPECT_EQ(it.Elevation(q), GEO_UNSET);
  const std::uint32_t t = tin.Triangle(q, false);
  tin.NthTriangle(t)->flags |= GEOTIN_TRI_ISOLATED;
  EXPECT_NEAR(it.Elevation(q), 3.0, 1e-6);
}

TEST(CGeoTINIterator, IteratorSurvivesATableRebuild)
{
  CGeoTIN tin;
  NorthRamp(tin);
  CGeoTINIterator it(&tin, 0.0);
  CGeoPoint q(3, 4, 0);
  it.Elevation(q);
  tin.Reset();
  EXPECT_EQ(it.Elevation(q), GEO_UNSET);
  NorthRamp(tin);
  EXPECT_NEAR(it.Elevation(q), 3.0, 1e-6);
  CGeoTINIterator copy = it;
  EXPECT_EQ(copy.Surface(), &tin);
  EXPECT_NEAR(copy.Elevation(q), 3.0, 1e-6);
}

TEST(CGeoTIN, ClosestEntities)
{
  CGeoTIN tin;
  NorthRamp(tin);
  CGeoPoint near(5.05, 5.0, 0);
  EXPECT_EQ(tin.ClosestPointWithinTolerance(near, 0.1, 1), 4u);
  EXPECT_EQ(tin.ClosestPointWithinTolerance(near, 0.01, 1), GEOTIN_NONE);
  tin.NthPoint(4)->status |= GEOTIN_PT_DELETED;
  EXPECT_EQ(tin.ClosestPointWithinTolerance(near, 0.1, 1), GEOTIN_NONE);
  tin.NthPoint(4)->status &= ~GEOTIN_PT_DELETED;

  // A plain line from (0,0) to (0,10): a point beyond its end is ignored however close.
  tin.AddSegment(0, 1, geotin_PlainLine);
  const std::uint32_t seg = tin.NumberOfLineSegments() - 1;
  CGeoPoint beside(0.1, 5, 0), beyond(0, 10.05, 0);
  EXPECT_EQ(tin.ClosestLineWithinTolerance(beside, 0.5, geotin_PlainLine), seg);
  EXPECT_EQ(tin.ClosestLineWithinTolerance(beyond, 0.5, geotin_PlainLine), GEOTIN_NONE);
  EXPECT_NE(tin.ClosestBdyWithinTolerance(beside, 0.2), GEOTIN_NONE);
  CGeoPoint middle(5, 2, 0);
  EXPECT_EQ(tin.ClosestBdyWithinTolerance(middle, 0.2), GEOTIN_NONE);
}

TEST(CGeoTIN, CentroidIsTheMiddleOfTriangleCentroids)
{
  CGeoTIN tin;
  const geo_nee pts[4] = {{0, 0, -10}, {0, 10, -20}, {10, 10, -30}, {10, 0, -20}};
  tin.AddPoints(4, pts, nullptr, GEOTIN_PT_ACTIVE);
  ASSERT_EQ(tin.Triangulate(CGeoTIN::kConvexHull, 0, 0, nullptr), 1);
  const geo_nee c = tin.Centroid();
  EXPECT_LT(c.elev, -10);
  EXPECT_GT(c.elev, -30);
  EXPECT_NEAR(c.north, 5, 5.0 / 3 + 1e-9);
  CGeoTIN empty;
  EXPECT_EQ(empty.Centroid().north, 0.0);
}

TEST(CGeoTINIterator, FindNextTriangleWalksAroundAVertex)
{
  CGeoTIN tin;
  NorthRamp(tin);
  CGeoTINIterator it(&tin, 0.0);
  struct Probe : CGeoTINIterator {
    using CGeoTINIterator::CGeoTINIterator;
    using CGeoTINIterator::FindNextTriangle;
  } probe(&tin, 0.0);
  // Around the centre vertex 4 every direction falls into one of its four triangles.
  std::uint32_t start = GEOTIN_NONE;
  for (std::uint32_t t = 0; t < tin.NumberOfTriangles(); ++t)
    for (std::uint32_t p : tin.NthTriangle(t)->point)
      if (p == 4)
        start = t;
  ASSERT_NE(start, GEOTIN_NONE);
  for (double bearing : {0.3, 1.9, 3.5, 5.0}) {
    const std::uint32_t t = probe.FindNextTriangle(start, 4, bearing);
    CGeoPoint ahead(5 + std::cos(bearing), 5 + std::sin(bearing), 0);
    const std::uint32_t expected = tin.Triangle(ahead, false);
    if (t != GEOTIN_NONE) {
      EXPECT_EQ(t, expected) << bearing;
    } else {
      EXPECT_EQ(start, expected) << bearing; // the start triangle itself holds the direction
    }
  }
  EXPECT_EQ(probe.FindNextTriangle(start, 99, 0.0), GEOTIN_NONE);
}

TEST(CGeoTINIterator, PickingSelectsVertexEdgeOrTriangle)
{
  CGeoTIN tin;
  NorthRamp(tin);
  CGeoTINIterator it(&tin, 0.0);
  geo_nee nearVertex{5.01, 5.0, 0};
  it.SelectEntity(nearVertex, 0.1);
  ASSERT_EQ(tin.SelectedPoints().size(), 1u);
  EXPECT_EQ(tin.SelectedPoints()[0], 4u);
  EXPECT_TRUE(tin.NthPoint(4)->status & GEOTIN_PT_SELECTED);
  geo_nee nearSide{0.05, 3.0, 0};
  it.SelectEntity(nearSide, 0.1);
  EXPECT_EQ(tin.SelectedEdges().size(), 1u);
  geo_nee inside{2.0, 4.0, 0};
  it.SelectEntity(inside, 0.1);
  ASSERT_EQ(tin.SelectedTriangles().size(), 1u);
  const std::uint32_t t = tin.SelectedTriangles()[0];
  EXPECT_FALSE(tin.NthTriangle(t)->flags & GEOTIN_TRI_SELECTED);
  it.SelectTriangle(inside, 0);
  EXPECT_EQ(tin.SelectedTriangles().size(), 2u); // listed a second time
  it.SelectTriangle(inside, 1);
  EXPECT_FALSE(tin.NthTriangle(t)->flags & GEOTIN_TRI_SELECTED);
  for (std::uint32_t e : tin.NthTriangle(t)->edge)
    EXPECT_FALSE(tin.NthEdge(e)->flags & GEOTIN_EDGE_SELECTED);
  tin.ClearSelection();
  EXPECT_TRUE(tin.SelectedTriangles().empty());
  EXPECT_FALSE(tin.NthPoint(4)->status & GEOTIN_PT_SELECTED);
}
