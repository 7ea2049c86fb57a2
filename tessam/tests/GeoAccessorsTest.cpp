// Small accessors of the TIN and the point quadtree selection, and copies of TINs.
#include "tessam/GeoTIN.h"

#include "TinTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

TEST(CGeoTINAccessors, ContourIntervalsCountFromTheBaseElevation)
{
  // Elevations 100 ... 103; interval 0.5 with offset 0.2 puts the base at 100.2.
  const geo_nee pts[4] = {{0, 0, 100}, {0, 10, 101}, {10, 10, 103}, {10, 0, 102}};
  CGeoTIN tin;
  tin.AddPoints(4, pts, nullptr, GEOTIN_PT_ACTIVE);
  ASSERT_EQ(tin.Triangulate(CGeoTIN::kConvexHull, 0, 0, nullptr), 1);
  tin.AllowContourBuilding(1);
  tin.BuildContours(0.5, 0.2);
  tin.MaxMinNEE();
  ASSERT_DOUBLE_EQ(tin.ContourBase(), 100.2);
  EXPECT_EQ(tin.GetContourIntervalCount(), 6);
  EXPECT_NEAR(tin.GetContourIndexElevation(3), 101.7, 1e-12);
}

TEST(CGeoTINAccessors, ClosestPointIsAnIndex)
{
  CGeoTIN tin;
  tintest::Square(tin);
  CGeoPoint near(9, 1, 0);
  const std::uint32_t i = tin.ClosestPoint(near);
  ASSERT_LT(i, tin.NumberOfPoints());
  EXPECT_EQ(tin.NthPoint(i)->nee.north, 10);
  EXPECT_EQ(tin.NthPoint(i)->nee.east, 0);
  CGeoTIN empty;
  EXPECT_EQ(empty.ClosestPoint(near), GEOTIN_NONE);
  tin.SetModifiedFlag(0);
  EXPECT_EQ(tin.IsModified(), 0);
  tin.SetModifiedFlag(1);
  EXPECT_EQ(tin.IsModified(), 1);
}

// Copying takes both TINs' locks; two threads copying the same pair opposite ways must not
// each hold one lock and wait for the other.
TEST(CGeoTINAccessors, CopiesBothWaysAtOnceFinish)
{
  CGeoTIN a, b;
  ASSERT_TRUE(tintest::SquareWithHole(a));
  ASSERT_TRUE(tintest::SquareWithHole(b));
  std::thread other([&] {
    for (int i = 0; i < 300; ++i)
      a = b;
  });
  for (int i = 0; i < 300; ++i)
    b = a;
  other.join();
  EXPECT_EQ(a.NumberOfTriangles(), b.NumberOfTriangles());
  EXPECT_EQ(a.NumberOfHoles(), 1u);
}

TEST(CGeoTINAccessors, CopyIsIndependent)
{
  CGeoTIN tin;
  ASSERT_TRUE(tintest::SquareWithHole(tin));
  tin.SetName(L"pad");
  CGeoTIN copy(tin);
  EXPECT_EQ(copy.Name(), CString(L"pad"));
  EXPECT_EQ(copy.NumberOfTriangles(), tin.NumberOfTriangles());
  EXPECT_EQ(copy.NumberOfHoles(), 1u);
  EXPECT_NE(copy.NthPoint(0), tin.NthPoint(0));
  EXPECT_NE(copy.GetTinQuadTree(), tin.GetTinQuadTree());
  // Locking the copy does not block a thread holding the source's lock.
  tin.Lock();
  copy.Lock();
  copy.Unlock();
  tin.Unlock();
  // The copy finds its triangles through its own index.
  CGeoPoint inside(5, 5, 0);
  EXPECT_NE(copy.Triangle(inside, false), GEOTIN_NONE);
  tin.Reset();
  EXPECT_NE(copy.Triangle(inside, false), GEOTIN_NONE);
}

TEST(CGeoQuadTreeSelection, NeverAttachedIsNeitherAttachedNorValid)
{
  CGeoQuadTreeSelection selection;
  EXPECT_FALSE(selection.IsAttached());
  EXPECT_FALSE(selection.IsValid());
  EXPECT_TRUE(selection.Indices().empty());
}
