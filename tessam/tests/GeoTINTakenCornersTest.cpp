// CreateTriangles from corners the TIN takes over: the same TIN as from a pointer to them, and the
// corners are gone once it is built.
#include "tessam/GeoTIN.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Every point and triangle of two TINs the same, in the same order.
void ExpectSameTin(CGeoTIN& a, CGeoTIN& b)
{
  ASSERT_EQ(a.NumberOfPoints(), b.NumberOfPoints());
  ASSERT_EQ(a.NumberOfTriangles(), b.NumberOfTriangles());
  ASSERT_EQ(a.NumberOfEdges(), b.NumberOfEdges());
  for (std::uint32_t p = 0; p < a.NumberOfPoints(); ++p) {
    EXPECT_EQ(a.NthPoint(p)->nee.north, b.NthPoint(p)->nee.north);
    EXPECT_EQ(a.NthPoint(p)->nee.east, b.NthPoint(p)->nee.east);
    EXPECT_EQ(a.NthPoint(p)->nee.elev, b.NthPoint(p)->nee.elev);
  }
  for (std::uint32_t t = 0; t < a.NumberOfTriangles(); ++t)
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(a.NthTriangle(t)->point[k], b.NthTriangle(t)->point[k]) << t;
      EXPECT_EQ(a.NthTriangle(t)->edge[k], b.NthTriangle(t)->edge[k]) << t;
    }
  EXPECT_DOUBLE_EQ(a.Area(), b.Area());
}

// A grid of triangles, each written with its own three corners.
std::vector<geo_nee> GridCorners(int side)
{
  std::vector<geo_nee> corners;
  const auto at = [](int r, int c) { return geo_nee{100.0 + 3 * r, 50.0 + 2 * c, 10.0 + 0.1 * r * c}; };
  for (int r = 0; r + 1 < side; ++r)
    for (int c = 0; c + 1 < side; ++c)
      corners.insert(corners.end(), {at(r, c), at(r, c + 1), at(r + 1, c + 1), at(r, c), at(r + 1, c + 1),
                                     at(r + 1, c)});
  return corners;
}

TEST(GeoTINTakenCorners, BuildsTheSameTinAndFreesTheCorners)
{
  struct Case {
    const char* name;
    std::vector<geo_nee> corners;
  };
  std::vector<geo_nee> nearTwins = GridCorners(6);
  nearTwins[4].east += 0.0004; // within the tolerance: one point
  std::vector<geo_nee> degenerate = GridCorners(4);
  degenerate.insert(degenerate.end(), {degenerate[0], degenerate[0], degenerate[1]}); // no triangle
  const Case cases[] = {{"grid", GridCorners(12)}, {"near twins merge", nearTwins},
                        {"a degenerate triangle", degenerate}, {"none", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CGeoTIN fromPointer, fromTaken;
    geotin_Error e1 = geotin_NoError, e2 = geotin_NoError;
    ASSERT_EQ(fromPointer.CreateTriangles(static_cast<std::uint32_t>(c.corners.size() / 3), c.corners.data(),
                                          nullptr, nullptr, &e1, 0.001),
              1);
    std::vector<geo_nee> taken = c.corners;
    ASSERT_EQ(fromTaken.CreateTriangles(std::move(taken), nullptr, nullptr, &e2, 0.001), 1);
    EXPECT_EQ(e1, e2);
    EXPECT_TRUE(taken.empty());
    ExpectSameTin(fromPointer, fromTaken);
  }
}

TEST(GeoTINTakenCorners, ACancelledBuildFailsAsFromAPointer)
{
  std::vector<geo_nee> corners = GridCorners(8);
  CGeoTIN tin;
  geotin_Error error = geotin_NoError;
  const geotin_ProgressCallback stop = [](void*, double) -> int { return 0; };
  EXPECT_EQ(tin.CreateTriangles(std::move(corners), stop, nullptr, &error, 0.001), 0);
  EXPECT_EQ(error, geotin_Cancelled);
}

} // namespace
