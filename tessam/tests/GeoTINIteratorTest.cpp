// Evaluating a TIN: elevations, slopes, closest entities, picking.
#include "tessam/GeoTINIterator.h"
#include "tessam/GeoTIN.h"

#include "TinTestSupport.h"
#include "zentha/Geodesy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <iomanip>
#include <random>
#include <vector>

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

namespace {

// What the iterator answered before it walked to triangles: the quadtree search's triangle and the
// plane through it.
struct Answer {
  double z;
  std::uint32_t triangle;
};

Answer SearchAnswer(CGeoTIN& tin, const geo_nee& q, bool isolatedOnly, double offset)
{
  CGeoPoint point(q);
  const std::uint32_t t = tin.Triangle(point, isolatedOnly);
  if (t == GEOTIN_NONE)
    return {GEO_UNSET, GEOTIN_NONE};
  const geotin_Triangle* tri = tin.NthTriangle(t);
  const geo_nee corners[3] = {tin.NthPoint(tri->point[0])->nee, tin.NthPoint(tri->point[1])->nee,
                              tin.NthPoint(tri->point[2])->nee};
  // The search names a triangle with a shared side through the point when none holds it.
  if (std::fabs(tri->normal[2]) <= 0.00001 ||
      (!geo_point_in_poly(3, corners, &q) &&
       !geo_point_in_poly_2(3, corners, &q, CGeoTIN::OnSideTolerance(q))))
    return {GEO_UNSET, GEOTIN_NONE};
  const geo_nee& p0 = corners[0];
  const double a = tri->normal[0], b = tri->normal[1], c = tri->normal[2];
  const double d = -(c * p0.elev + a * p0.east + b * p0.north);
  return {-(d + a * q.east + b * q.north) / c + offset, t};
}

// Query points over a TIN: random ones over its extent and a margin beyond, every vertex, points on
// and a hair off every edge, and triangle centroids; first in that grouped order (neighbouring
// queries, the walk starts from the last triangle), then shuffled.
std::vector<geo_nee> QueriesOver(CGeoTIN& tin, unsigned seed)
{
  std::mt19937 rng(seed);
  std::vector<geo_nee> q;
  const double w = tin.MaxEasting() - tin.MinEasting(), h = tin.MaxNorthing() - tin.MinNorthing();
  std::uniform_real_distribution<double> e(tin.MinEasting() - 0.1 * w, tin.MaxEasting() + 0.1 * w);
  std::uniform_real_distribution<double> n(tin.MinNorthing() - 0.1 * h, tin.MaxNorthing() + 0.1 * h);
  std::uniform_real_distribution<double> f(0.0, 1.0);
  for (int i = 0; i < 3000; ++i)
    q.push_back(geo_nee{n(rng), e(rng), 0});
  for (std::uint32_t i = 0; i < tin.NumberOfPoints(); ++i)
    q.push_back(geo_nee{tin.NthPoint(i)->nee.north, tin.NthPoint(i)->nee.east, 0});
  for (std::uint32_t i = 0; i < tin.NumberOfEdges(); ++i) {
    const geotin_Edge* edge = tin.NthEdge(i);
    const geo_nee& a = tin.NthPoint(edge->point0)->nee;
    const geo_nee& b = tin.NthPoint(edge->point1)->nee;
    for (double t : {0.5, f(rng)}) {
      const geo_nee on{a.north + t * (b.north - a.north), a.east + t * (b.east - a.east), 0};
      q.push_back(on);
      q.push_back(geo_nee{std::nextafter(on.north, 1e300), std::nextafter(on.east, -1e300), 0});
    }
  }
  for (std::uint32_t i = 0; i < tin.NumberOfTriangles(); ++i) {
    const geotin_Triangle* t = tin.NthTriangle(i);
    geo_nee c{0, 0, 0};
    for (std::uint32_t p : t->point) {
      c.north += tin.NthPoint(p)->nee.north / 3;
      c.east += tin.NthPoint(p)->nee.east / 3;
    }
    q.push_back(c);
  }
  const std::size_t grouped = q.size();
  q.insert(q.end(), q.begin(), q.begin() + static_cast<std::ptrdiff_t>(grouped));
  std::shuffle(q.begin() + static_cast<std::ptrdiff_t>(grouped), q.end(), rng);
  return q;
}

// The heights of a batch query equal, to the bit, those of the same queries one by one, and leave
// the same current triangle.
void ExpectBatchAnswers(CGeoTIN& tin, const std::vector<geo_nee>& queries, bool isolatedOnly)
{
  CGeoTINIterator single(&tin, 0.25), batch(&tin, 0.25);
  single.EnableIsolatedSurfaceRegionOnly(isolatedOnly);
  batch.EnableIsolatedSurfaceRegionOnly(isolatedOnly);
  std::vector<double> heights(queries.size(), 123.0);
  batch.Elevations(queries.data(), queries.size(), heights.data());
  int mismatches = 0;
  for (std::size_t i = 0; i < queries.size(); ++i) {
    CGeoPoint p(queries[i]);
    const double z = single.Elevation(p);
    if (std::bit_cast<std::uint64_t>(z) != std::bit_cast<std::uint64_t>(heights[i]) && ++mismatches <= 5)
      ADD_FAILURE() << std::setprecision(17) << "query " << i << " at " << queries[i].north << ","
                    << queries[i].east << ": batch " << heights[i] << ", one by one " << z;
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(batch.CurrentTriangle(), single.CurrentTriangle());
}

// Every query answered as the quadtree search answers it: same elevation to the bit, same
// triangle, no elevation where it has none; and the same queries at once as one by one.
void ExpectSearchAnswers(CGeoTIN& tin, bool isolatedOnly, unsigned seed)
{
  CGeoTINIterator it(&tin, 0.25);
  it.EnableIsolatedSurfaceRegionOnly(isolatedOnly);
  int mismatches = 0, answered = 0;
  const std::vector<geo_nee> queries = QueriesOver(tin, seed);
  ExpectBatchAnswers(tin, queries, isolatedOnly);
  for (const geo_nee& q : queries) {
    CGeoPoint p(q);
    std::uint32_t triangle = 0;
    const double z = it.Elevation(p, &triangle);
    const Answer want = SearchAnswer(tin, q, isolatedOnly, 0.25);
    answered += z != GEO_UNSET;
    if ((z != want.z || triangle != want.triangle) && ++mismatches <= 5)
      ADD_FAILURE() << std::setprecision(17) << "at " << q.north << "," << q.east << ": " << z << " in "
                    << triangle << ", search " << want.z << " in " << want.triangle;
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(answered, 0);
}

} // namespace

TEST(CGeoTINIterator, ElevationsMatchTheQuadtreeSearchOnRandomTINs)
{
  {
    SCOPED_TRACE("random points");
    CGeoTIN tin;
    ASSERT_TRUE(tintest::Triangulated(tin, tintest::RandomPoints(3000, 11)));
    ExpectSearchAnswers(tin, false, 1);
  }
  {
    SCOPED_TRACE("site coordinates");
    auto points = tintest::RandomPoints(2000, 12, 300.0);
    for (geo_nee& p : points)
      p.north += 6123456.0, p.east += 512345.0;
    CGeoTIN tin;
    ASSERT_TRUE(tintest::Triangulated(tin, points));
    ExpectSearchAnswers(tin, false, 2);
  }
  {
    SCOPED_TRACE("lattice: queries fall on edges and vertices exactly");
    std::vector<geo_nee> points;
    for (int i = 0; i <= 20; ++i)
      for (int j = 0; j <= 20; ++j)
        points.push_back(geo_nee{i * 5.0, j * 5.0, std::sin(i * 0.3) + j * 0.1});
    CGeoTIN tin;
    ASSERT_TRUE(tintest::Triangulated(tin, points));
    ExpectSearchAnswers(tin, false, 3);
  }
}

// A point on an edge two triangles share has the height of the edge there, one by one and in a
// batch: each of the two rounds the edge's crossing its own way, and a point on it (the middle of
// the edge, a quarter along it) fell outside both, as on a gap in the surface. At site
// coordinates as at the origin.
TEST(CGeoTINIterator, PointsOnAnEdgeInsideTheSurfaceHaveItsHeight)
{
  for (const double north : {0.0, 5000000.0}) {
    std::vector<geo_nee> points = tintest::RandomPoints(2000, 7);
    for (geo_nee& p : points)
      p.north += north, p.east += north / 10;
    CGeoTIN tin;
    ASSERT_TRUE(tintest::Triangulated(tin, points));
    std::vector<geo_nee> queries;
    std::vector<double> expected;
    for (std::uint32_t i = 0; i < tin.NumberOfEdges(); ++i) {
      const geotin_Edge* edge = tin.NthEdge(i);
      if (edge->triangle0 >= tin.NumberOfTriangles() || edge->triangle1 >= tin.NumberOfTriangles())
        continue; // the outline
      const geo_nee& a = tin.NthPoint(edge->point0)->nee;
      const geo_nee& b = tin.NthPoint(edge->point1)->nee;
      for (const double t : {0.5, 0.25}) {
        queries.push_back(geo_nee{a.north + t * (b.north - a.north), a.east + t * (b.east - a.east), 0});
        expected.push_back(a.elev + t * (b.elev - a.elev));
      }
    }
    CGeoTINIterator single(&tin, 0.0), batch(&tin, 0.0);
    std::vector<double> heights(queries.size());
    batch.Elevations(queries.data(), queries.size(), heights.data());
    int missing = 0;
    for (std::size_t i = 0; i < queries.size(); ++i) {
      CGeoPoint p(queries[i]);
      const double z = single.Elevation(p);
      // The planes are kept in single precision: a millimetre.
      if ((std::fabs(z - expected[i]) > 0.001 || heights[i] != z) && ++missing <= 5)
        ADD_FAILURE() << std::setprecision(17) << "at " << queries[i].north << "," << queries[i].east << ": "
                      << z << " one by one, " << heights[i] << " in the batch, the edge " << expected[i];
    }
    EXPECT_EQ(missing, 0) << "of " << queries.size() << " at northing " << north;
  }
}

TEST(CGeoTINIterator, ElevationsMatchTheQuadtreeSearchWithHolesBreakLinesAndDeletions)
{
  {
    SCOPED_TRACE("hole and break lines");
    CGeoTIN tin;
    const auto points = tintest::RandomPoints(2000, 21);
    ASSERT_EQ(
        tin.AddPoints(static_cast<std::uint32_t>(points.size()), points.data(), nullptr, GEOTIN_PT_ACTIVE),
        1);
    const geo_nee hole[4] = {{400, 400, 5}, {400, 600, 5}, {600, 600, 5}, {600, 400, 5}};
    const std::uint32_t first = tin.NumberOfPoints();
    ASSERT_EQ(tin.AddPoints(4, hole, nullptr, GEOTIN_PT_ACTIVE), 1);
    const std::uint32_t loop[4] = {first, first + 1, first + 2, first + 3};
    ASSERT_TRUE(tin.CreateHole(4, loop));
    const geo_nee line1[3] = {{100, 50, 3}, {150, 900, 4}, {180, 950, 2}};
    const geo_nee line2[2] = {{800, 100, 1}, {820, 990, 6}};
    ASSERT_EQ(tin.AddBreakLine(3, line1), 1);
    ASSERT_EQ(tin.AddBreakLine(2, line2), 1);
    ASSERT_EQ(tin.Triangulate(CGeoTIN::kConvexHull, 0, 0, nullptr), 1);
    ExpectSearchAnswers(tin, false, 4);
  }
  {
    SCOPED_TRACE("long triangles deleted: a ragged outline");
    auto points = tintest::RandomPoints(1500, 22);
    for (geo_nee& p : points)
      p.east = p.east * p.east / 1000.0; // sparse toward the west
    CGeoTIN tin;
    ASSERT_TRUE(tintest::Triangulated(tin, points));
    tin.DeleteTrianglesWithLongSides(60.0);
    ExpectSearchAnswers(tin, false, 5);
  }
  {
    SCOPED_TRACE("isolated region only");
    CGeoTIN tin;
    ASSERT_TRUE(tintest::Triangulated(tin, tintest::RandomPoints(1500, 23)));
    for (std::uint32_t i = 0; i < tin.NumberOfTriangles(); i += 2)
      tin.NthTriangle(i)->flags |= GEOTIN_TRI_ISOLATED;
    ExpectSearchAnswers(tin, true, 6);
  }
}

TEST(CGeoTINIterator, ElevationsMatchTheQuadtreeSearchWhereTrianglesOverlap)
{
  // Triangles given one by one may overlap; the search's first candidate decides there.
  std::vector<geo_nee> corners;
  std::mt19937 rng(31);
  std::uniform_real_distribution<double> u(0.0, 100.0);
  for (int i = 0; i < 3 * 300; ++i)
    corners.push_back(geo_nee{u(rng), u(rng), u(rng) * 0.1});
  CGeoTIN tin;
  ASSERT_EQ(tin.CreateTriangles(300, corners.data(), nullptr, nullptr, nullptr, 1e-6), 1);
  ExpectSearchAnswers(tin, false, 7);
}

TEST(CGeoTINIterator, ElevationsFollowChangesMadeAfterTheWalkIndex)
{
  // The walk index copies plan corners once; planes, elevations and flags changed afterwards
  // without new triangles must show in the answers as they show in the search's.
  CGeoTIN tin;
  ASSERT_TRUE(tintest::Triangulated(tin, tintest::RandomPoints(3000, 41)));
  ASSERT_NE(tin.GetTinQuadTree()->WalkIndex(), nullptr);
  ExpectSearchAnswers(tin, false, 8);
  {
    SCOPED_TRACE("points raised and their planes updated");
    for (std::uint32_t p = 0; p < tin.NumberOfPoints(); p += 7) {
      tin.NthPoint(p)->nee.elev += 3.5 + p * 0.001;
      tin.UpdatePointReferences(p);
    }
    ExpectSearchAnswers(tin, false, 9);
  }
  {
    SCOPED_TRACE("triangles marked deleted and isolated in place");
    for (std::uint32_t t = 0; t < tin.NumberOfTriangles(); t += 5)
      tin.NthTriangle(t)->flags |= GEOTIN_TRI_DELETED;
    for (std::uint32_t t = 1; t < tin.NumberOfTriangles(); t += 3)
      tin.NthTriangle(t)->flags |= GEOTIN_TRI_ISOLATED;
    ExpectSearchAnswers(tin, false, 10);
    ExpectSearchAnswers(tin, true, 11);
  }
}

TEST(CGeoTINIterator, BatchHeightsEqualSingleQueriesOverALargeBatch)
{
  // A batch larger than the iterator orders at one time (it works through a large batch a few
  // hundred thousand queries at a time): the heights and the current triangle must still be those
  // of the queries one by one, in the caller's order, across the pieces. Unset and outside
  // queries are spread through it, and the batch ends on one the walk leaves to the search.
  CGeoTIN tin;
  ASSERT_TRUE(tintest::Triangulated(tin, tintest::RandomPoints(3000, 51)));
  const std::vector<geo_nee> base = QueriesOver(tin, 12);
  std::mt19937 rng(13);
  std::vector<geo_nee> queries;
  while (queries.size() < 700000) {
    std::vector<geo_nee> round = base;
    std::shuffle(round.begin(), round.end(), rng);
    queries.insert(queries.end(), round.begin(), round.end());
  }
  for (std::size_t i = 0; i < queries.size(); i += 9973)
    queries[i] = geo_nee{GEO_UNSET, 5, 0};
  for (std::size_t i = 4999; i < queries.size(); i += 65537)
    queries[i] = geo_nee{-1e6, -1e6, 0};
  queries.push_back(geo_nee{tin.NthPoint(0)->nee.north, tin.NthPoint(0)->nee.east, 0}); // on a vertex
  ExpectBatchAnswers(tin, queries, false);
}

TEST(CGeoTINIterator, BatchHeightsEqualSingleQueriesAtEdgeCases)
{
  // The square 0..30 around the hole 10..20: vertices, edges, the hole, outside, unset and
  // unusable coordinates, mixed so that walked and left-over queries alternate within a group.
  CGeoTIN tin;
  ASSERT_TRUE(tintest::SquareWithHole(tin));
  const double nan = std::nan("");
  std::vector<geo_nee> cases = {
      {5, 5, 0},           {15, 15, 0},        {0, 0, 0},         {10, 10, 0},   {10, 15, 0},
      {30, 30, 0},         {15, 0, 0},         {-1, 5, 0},        {5, 31, 0},    {5, 5, GEO_UNSET},
      {GEO_UNSET, 5, 0},   {5, GEO_UNSET, 0},  {nan, 5, 0},       {5, nan, 0},   {25, 25, 0},
      {std::nextafter(10.0, 0.0), 15, 0},      {std::nextafter(10.0, 11.0), 15, 0},
      {1e300, 1e300, 0},   {2, 28, 0},         {28, 2, 0},        {20, 20, 0},   {12, 25, 0}};
  ExpectBatchAnswers(tin, cases, false);
  // Enough queries for the batch to walk (an eighth of the triangles at least), each case many
  // times over in shifted groups.
  std::vector<geo_nee> many;
  for (int round = 0; round < 7; ++round)
    for (std::size_t i = 0; i < cases.size(); ++i)
      many.push_back(cases[(i * 5 + round) % cases.size()]);
  ExpectBatchAnswers(tin, many, false);

  CGeoTINIterator unbound;
  double z = 1;
  unbound.Elevations(cases.data(), 1, &z);
  EXPECT_EQ(z, GEO_UNSET);
  CGeoTINIterator it(&tin, 0);
  it.Elevations(cases.data(), 0, nullptr); // no queries: nothing written
}

TEST(CGeoTINIterator, BatchHeightsEqualSingleQueriesOnASmallAndALargeTIN)
{
  for (const int points : {50, 200000}) {
    SCOPED_TRACE(points);
    CGeoTIN tin;
    ASSERT_TRUE(tintest::Triangulated(tin, tintest::RandomPoints(points, 17)));
    std::mt19937 rng(18);
    std::uniform_real_distribution<double> u(-20.0, 1020.0);
    std::vector<geo_nee> queries;
    for (int i = 0; i < 100003; ++i)
      queries.push_back(geo_nee{u(rng), u(rng), 0});
    ExpectBatchAnswers(tin, {queries.begin(), queries.begin() + 9}, false); // fewer than repay the walk index
    ExpectBatchAnswers(tin, queries, false);
  }
}
