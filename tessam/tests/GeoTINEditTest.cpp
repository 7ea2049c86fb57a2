// Editing a TIN before triangulation.
#include "tessam/GeoTIN.h"

#include "TinTestSupport.h"

#include <gtest/gtest.h>

TEST(CGeoTINEdit, AddPointsMergesRepeatedActivePositions)
{
  const geo_nee pts[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  CGeoTIN merged, kept;
  merged.AddPoints(3, pts, nullptr, GEOTIN_PT_ACTIVE);
  merged.AddPoints(3, pts, nullptr, GEOTIN_PT_ACTIVE);
  EXPECT_EQ(merged.NumberOfPoints(), 3u);
  kept.AddPoints(3, pts, nullptr, 0);
  kept.AddPoints(3, pts, nullptr, 0);
  EXPECT_EQ(kept.NumberOfPoints(), 6u);
  geotin_Error error = geotin_NoError;
  EXPECT_EQ(merged.AddPoints(0, pts, &error, GEOTIN_PT_ACTIVE), 0);
  EXPECT_EQ(error, geotin_BadInput);
  EXPECT_EQ(merged.MaxNorthing(), 1.0);
}

TEST(CGeoTINEdit, BreakLinesAndSegments)
{
  CGeoTIN tin;
  const geo_nee one{0, 0, 0};
  EXPECT_EQ(tin.AddBreakLine(1, &one), 0);
  EXPECT_EQ(tin.NumberOfPoints(), 0u);
  const geo_nee pts[8] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0},
                          {4, 0, 0}, {5, 0, 0}, {6, 0, 0}, {7, 0, 0}};
  tin.AddPoints(8, pts, nullptr, GEOTIN_PT_ACTIVE);
  ASSERT_EQ(tin.AddSegment(7, 3, geotin_BreakLine), 1);
  EXPECT_EQ(tin.AddSegment(7, 8, geotin_BreakLine), 0);
  ASSERT_EQ(tin.AddUniqueSegment(3, 7, geotin_RegionBoundary), 1);
  EXPECT_EQ(tin.NumberOfLineSegments(), 1u);
  EXPECT_EQ(tin.NthSegment(0)->marker, geotin_RegionBoundary);
  EXPECT_EQ(tin.AddUniqueSegment(2, 2, geotin_BreakLine), 0);
  EXPECT_EQ(tin.DeleteNthSegment(0), 1);
  EXPECT_EQ(tin.DeleteNthSegment(0), 0);
}

TEST(CGeoTINEdit, DeletePointsRemovesOnlyWithoutTriangles)
{
  CGeoTIN tin;
  const geo_nee pts[5] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
  tin.AddPoints(5, pts, nullptr, GEOTIN_PT_ACTIVE);
  tin.AddSegment(1, 4, geotin_BreakLine);
  tin.AddSegment(2, 4, geotin_BreakLine);
  tin.DeletePoints({2, 3, 77});
  ASSERT_EQ(tin.NumberOfPoints(), 3u);
  EXPECT_EQ(tin.NthPoint(2)->nee.north, 4.0);
  // The segment between kept points follows them; the one from a removed point is gone.
  ASSERT_EQ(tin.NumberOfLineSegments(), 1u);
  EXPECT_EQ(tin.NthSegment(0)->point0, 1u);
  EXPECT_EQ(tin.NthSegment(0)->point1, 2u);
  CGeoPoint old(2, 0, 0);
  EXPECT_EQ(tin.ClosestPointWithinTolerance(old, 0.1, 1), GEOTIN_NONE);

  CGeoTIN triangulated;
  tintest::Square(triangulated);
  triangulated.DeletePoints({1});
  EXPECT_EQ(triangulated.NumberOfPoints(), 4u);
  EXPECT_TRUE(triangulated.NthPoint(1)->status & GEOTIN_PT_DELETED);
  const geo_nee again{0, 10, 1};
  triangulated.AddPoints(1, &again, nullptr, GEOTIN_PT_ACTIVE); // no longer a duplicate
  EXPECT_EQ(triangulated.NumberOfPoints(), 5u);
}

TEST(CGeoTINEdit, HolesAndRegionsFromSegmentsAndPolylines)
{
  CGeoTIN tin;
  const geo_nee pts[4] = {{0, 0, 0}, {0, 5, 0}, {5, 5, 0}, {5, 0, 0}};
  tin.AddPoints(4, pts, nullptr, GEOTIN_PT_ACTIVE);
  for (std::uint32_t i = 0; i < 4; ++i)
    tin.AddSegment(i, (i + 1) % 4, geotin_HoleBoundary);
  ASSERT_EQ(tin.CreateHolesAndRegions(), 1);
  ASSERT_EQ(tin.NumberOfHoles(), 1u);
  EXPECT_EQ(tin.NthHole(0)->count, 0u);
  const geo_nee seed = tin.NthHole(0)->seed;
  EXPECT_TRUE(seed.north > 0 && seed.north < 5 && seed.east > 0 && seed.east < 5);

  CGeoTIN two;
  two.AddPoints(4, pts, nullptr, GEOTIN_PT_ACTIVE);
  two.AddSegment(0, 1, geotin_HoleBoundary);
  two.AddSegment(1, 2, geotin_HoleBoundary);
  two.CreateHolesAndRegions();
  EXPECT_EQ(two.NumberOfHoles(), 0u);

  CGeoPolyLine open;
  open.push_back(CGeoPoint(0, 0, 0));
  open.push_back(CGeoPoint(1, 1, 0));
  CGeoTIN poly;
  EXPECT_EQ(poly.CreateHole(open), 0);
  open.push_back(CGeoPoint(0, 1, 0));
  EXPECT_EQ(poly.CreateHole(open), 0); // not closed
  open.Close(1);
  EXPECT_EQ(poly.CreateRegion(open), 1);
  EXPECT_EQ(poly.NumberOfRegions(), 1u);
  EXPECT_EQ(poly.NumberOfLineSegments(), 3u);
  EXPECT_EQ(poly.NumberOfPoints(), 3u);
  EXPECT_EQ(poly.DeleteNthRegion(0), 1);
  EXPECT_EQ(poly.DeleteNthRegion(0), 0);
  EXPECT_EQ(poly.NumberOfLineSegments(), 3u); // the sides stay
}

TEST(CGeoTINEdit, TriangulatedRegionsAppendWithShiftedIndices)
{
  CGeoTIN base;
  const std::vector<geo_nee> pts = tintest::RandomPoints(10, 8, 100);
  base.AddPoints(10, pts.data(), nullptr, GEOTIN_PT_ACTIVE);
  ASSERT_EQ(base.Triangulate(CGeoTIN::kConvexHull, 0, 0, nullptr), 1);
  CGeoTIN other;
  const geo_nee sq[4] = {{500, 500, 0}, {500, 510, 0}, {510, 510, 0}, {510, 500, 0}};
  other.AddPoints(4, sq, nullptr, GEOTIN_PT_ACTIVE);
  ASSERT_EQ(other.Triangulate(CGeoTIN::kConvexHull, 0, 0, nullptr), 1);
  const std::uint32_t points = base.NumberOfPoints(), triangles = base.NumberOfTriangles();
  const std::uint32_t segments = base.NumberOfLineSegments();
  const double area = base.Area();
  ASSERT_TRUE(base.AddTriangulatedRegions(&other));
  EXPECT_FALSE(base.AddTriangulatedRegions(nullptr));
  EXPECT_EQ(base.NumberOfPoints(), points + 4);
  EXPECT_EQ(base.NumberOfTriangles(), triangles + 2);
  EXPECT_EQ(base.NthSegment(segments)->point0, other.NthSegment(0)->point0 + points);
  EXPECT_EQ(base.NumberOfRegions(), 2u);
  EXPECT_NEAR(base.Area(), area + 100, 1e-9);
  CGeoPoint q(505, 505, 0);
  EXPECT_NE(base.Triangle(q, false), GEOTIN_NONE);
  EXPECT_TRUE(base.IsModified());
}

// A TIN given itself as the TIN to add takes a second copy of its own points, triangles, lines
// and regions, as it takes those of an equal TIN.
TEST(CGeoTINEdit, TriangulatedRegionsOfItselfAppendAsThoseOfAnEqualTin)
{
  CGeoTIN tin;
  const std::vector<geo_nee> pts = tintest::RandomPoints(10, 8, 100);
  tin.AddPoints(10, pts.data(), nullptr, GEOTIN_PT_ACTIVE);
  ASSERT_EQ(tin.Triangulate(CGeoTIN::kConvexHull, 0, 0, nullptr), 1);
  ASSERT_GT(tin.NumberOfLineSegments(), 0u);
  ASSERT_GT(tin.NumberOfRegions(), 0u);
  CGeoTIN twin(tin);
  const CGeoTIN equal(tin);
  ASSERT_TRUE(twin.AddTriangulatedRegions(&equal));
  ASSERT_TRUE(tin.AddTriangulatedRegions(&tin));
  EXPECT_EQ(tin.NumberOfPoints(), twin.NumberOfPoints());
  EXPECT_EQ(tin.NumberOfTriangles(), twin.NumberOfTriangles());
  ASSERT_EQ(tin.NumberOfLineSegments(), twin.NumberOfLineSegments());
  for (std::uint32_t i = 0; i < tin.NumberOfLineSegments(); ++i) {
    EXPECT_EQ(tin.NthSegment(i)->point0, twin.NthSegment(i)->point0) << i;
    EXPECT_EQ(tin.NthSegment(i)->point1, twin.NthSegment(i)->point1) << i;
  }
  EXPECT_EQ(tin.NumberOfRegions(), twin.NumberOfRegions());
  EXPECT_EQ(tin.NumberOfHoles(), twin.NumberOfHoles());
  EXPECT_NEAR(tin.Area(), twin.Area(), 1e-9);
}
