// Isolation of surface regions on a TIN: the spread order against a plain recursive search, a
// million triangles without exhausting the stack, the strict grade threshold, the radius, the
// perimeter, the extension ring and the selections.
#include "tessam/GeoTIN.h"

#include "zentha/Geodesy.h"

#include "TinTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace {
constexpr double kUnset = GEO_UNSET;

// A grid of n x n points spaced 1 apart, elevations from the function, triangulated.
template <class Z> void gridTin(CGeoTIN& tin, int n, Z z)
{
  std::vector<geo_nee> pts;
  pts.reserve(static_cast<std::size_t>(n) * n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      pts.push_back(geo_nee{double(i), double(j), z(double(i), double(j))});
  ASSERT_EQ(tin.AddPoints(static_cast<std::uint32_t>(pts.size()), pts.data(), nullptr, GEOTIN_PT_ACTIVE), 1);
  geotin_Error error = geotin_NoError;
  ASSERT_EQ(tin.Triangulate(CGeoTIN::kConvexHull, 0, 0, &error), 1);
}

// The search as a plain recursion, written from the rules of the spread: the order in which it
// takes triangles and bounds edges.
struct Recursive {
  CGeoTIN& tin;
  geo_nee seed;
  double maxDeflection, radius;
  std::set<std::uint32_t> taken, flagged;
  std::vector<std::uint32_t> triangles, edges;

  void flag(std::uint32_t e)
  {
    flagged.insert(e);
    edges.push_back(e);
  }
  void step(std::uint32_t t, std::uint32_t through)
  {
    if (taken.count(t))
      return;
    const geotin_Triangle& tri = *tin.NthTriangle(t);
    bool near = false, bounded = false;
    for (int k = 0; k < 3; ++k) {
      near = near || geo_horz_dist(tin.NthPoint(tri.point[k])->nee, seed) <= radius;
      bounded = bounded || flagged.count(tri.edge[k]);
    }
    if (!near || bounded) {
      if (through != GEOTIN_NONE)
        flag(through);
      return;
    }
    taken.insert(t);
    triangles.push_back(t);
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t e = tri.edge[k];
      const geotin_Edge& edge = *tin.NthEdge(e);
      if (edge.flags & GEOTIN_EDGE_BOUNDARY)
        flag(e);
      else if (tin.EdgeDeflection(e) < maxDeflection)
        step(edge.triangle0 == t ? edge.triangle1 : edge.triangle0, e);
      else
        flag(e);
    }
  }
};
} // namespace

TEST(TinIsolation, TheSpreadOrderIsThatOfARecursiveSearch)
{
  struct Case {
    double maxDeflection, radius;
  };
  const Case cases[] = {{0.05, 1e9}, {0.2, 1e9}, {0.05, 6.0}, {10.0, 4.0}};
  for (const Case& c : cases) {
    CGeoTIN tin;
    gridTin(tin, 20, [](double x, double y) { return std::sin(x * 0.7) * std::cos(y * 0.4) * 0.8; });
    geo_nee seed{9.3, 9.6, 0.0};
    CGeoPoint at(seed);
    Recursive plain{tin, seed, c.maxDeflection, c.radius, {}, {}, {}, {}};
    plain.step(tin.Triangle(at, false), GEOTIN_NONE);
    tin.IsolateSurfaceRegion(seed, c.maxDeflection, 0.0, c.radius, kUnset);
    EXPECT_EQ(std::vector<std::uint32_t>(tin.IsolatedTriangles().begin(), tin.IsolatedTriangles().end()),
              plain.triangles)
        << c.maxDeflection << " " << c.radius;
    EXPECT_EQ(std::vector<std::uint32_t>(tin.IsolatedEdges().begin(), tin.IsolatedEdges().end()), plain.edges)
        << c.maxDeflection << " " << c.radius;
    EXPECT_GT(plain.triangles.size(), 1u);
    EXPECT_LT(plain.triangles.size(), static_cast<std::size_t>(tin.NumberOfTriangles())) << c.maxDeflection;
    // Flags mark exactly the listed triangles and edges.
    for (std::uint32_t t = 0; t < tin.NumberOfTriangles(); ++t)
      EXPECT_EQ((tin.NthTriangle(t)->flags & GEOTIN_TRI_ISOLATED) != 0, plain.taken.count(t) == 1);
  }
}

TEST(TinIsolation, AMillionFlatTrianglesAreTakenWithoutExhaustingTheStack)
{
  CGeoTIN tin;
  gridTin(tin, 709, [](double, double) { return 5.0; });
  ASSERT_GE(tin.NumberOfTriangles(), 1000000u);
  geo_nee seed{354.25, 354.5, 5.0};
  ASSERT_TRUE(tin.IsolateSurfaceRegion(seed, 0.01, 0.0, 1e9, kUnset));
  EXPECT_EQ(tin.IsolatedTriangles().size(), static_cast<std::size_t>(tin.NumberOfTriangles()));
  // The bound is the outer boundary, and the perimeter follows it all round.
  EXPECT_EQ(tin.IsolatedEdges().size(), 4u * 708);
  EXPECT_EQ(tin.IsolatedPerimeter().GetSize(), 4 * 708);
  EXPECT_TRUE(tin.IsolatedPerimeter().IsClosed());
}

TEST(TinIsolation, ARidgeAtExactlyTheThresholdStopsTheSpread)
{
  CGeoTIN tin;
  gridTin(tin, 21, [](double x, double) { return std::fabs(x - 10.0) * 0.1; });
  // The ridge edges lie along north 10; their grade change is about 2 atan(0.1).
  double lowest = 1e9, highest = 0;
  for (std::uint32_t e = 0; e < tin.NumberOfEdges(); ++e) {
    const geotin_Edge& edge = *tin.NthEdge(e);
    if (tin.NthPoint(edge.point0)->nee.north == 10.0 && tin.NthPoint(edge.point1)->nee.north == 10.0 &&
        !(edge.flags & GEOTIN_EDGE_BOUNDARY)) {
      lowest = std::min(lowest, tin.EdgeDeflection(e));
      highest = std::max(highest, tin.EdgeDeflection(e));
    }
  }
  ASSERT_NEAR(lowest, 2 * std::atan(0.1), 1e-6);
  geo_nee seed{4.3, 7.6, 0.0};
  tin.IsolateSurfaceRegion(seed, lowest, 0.0, 1e9, kUnset);
  for (std::uint32_t t : tin.IsolatedTriangles())
    for (std::uint32_t p : tin.NthTriangle(t)->point)
      EXPECT_LE(tin.NthPoint(p)->nee.north, 10.0);
  EXPECT_EQ(tin.IsolatedTriangles().size(), static_cast<std::size_t>(tin.NumberOfTriangles()) / 2);

  tin.IsolateSurfaceRegion(seed, highest * (1 + 1e-9) + 1e-12, 0.0, 1e9, kUnset);
  EXPECT_EQ(tin.IsolatedTriangles().size(), static_cast<std::size_t>(tin.NumberOfTriangles()));
}

TEST(TinIsolation, TheRadiusAndTheSeedDecideWhatIsTaken)
{
  CGeoTIN tin;
  gridTin(tin, 10, [](double, double) { return 0.0; });
  struct Case {
    const char* what;
    geo_nee seed;
    double radius;
    bool isolated;
  };
  const Case cases[] = {
      {"seed on a vertex, radius 0", {4.0, 4.0, 0.0}, 0.0, true},
      {"seed inside a triangle, radius 0", {4.3, 4.6, 0.0}, 0.0, false},
      {"seed outside the TIN", {40.0, 4.0, 0.0}, 1e9, false},
      {"any distance", {4.3, 4.6, 0.0}, kUnset, true},
  };
  for (Case c : cases) {
    EXPECT_EQ(tin.IsolateSurfaceRegion(c.seed, 0.1, 0.0, c.radius, kUnset), c.isolated) << c.what;
    EXPECT_EQ(tin.SurfaceIsIsolated(), c.isolated) << c.what;
  }
  geo_nee seed{4.0, 4.0, 0.0};
  tin.IsolateSurfaceRegion(seed, 0.1, 0.0, 0.0, kUnset);
  // Only the triangles around the vertex at the seed.
  for (std::uint32_t t : tin.IsolatedTriangles()) {
    bool touches = false;
    for (std::uint32_t p : tin.NthTriangle(t)->point)
      touches = touches || (tin.NthPoint(p)->nee.north == 4.0 && tin.NthPoint(p)->nee.east == 4.0);
    EXPECT_TRUE(touches);
  }
}

TEST(TinIsolation, TheExtensionRingSurroundsThePerimeter)
{
  CGeoTIN tin;
  gridTin(tin, 11, [](double x, double y) { return 0.05 * x + 0.02 * y; });
  geo_nee seed{5.2, 5.3, 0.0};
  ASSERT_TRUE(tin.IsolateSurfaceRegion(seed, 0.1, 0.0, 1e9, kUnset));
  EXPECT_EQ(tin.GetGradeExtensionFromIsolatedRegion(), nullptr);
  ASSERT_TRUE(tin.IsolateSurfaceRegion(seed, 0.1, 5.0, 1e9, kUnset));
  CGeoTIN* extension = tin.GetGradeExtensionFromIsolatedRegion();
  ASSERT_NE(extension, nullptr);
  EXPECT_EQ(extension->NumberOfRegions(), 1u);
  EXPECT_EQ(extension->NumberOfHoles(), 1u);
  EXPECT_GT(extension->NumberOfActiveTriangles(), 0u);
  // The ring lies outside the region, within the extension distance of it.
  for (std::uint32_t i = 0; i < extension->NumberOfPoints(); ++i) {
    const geo_nee& p = extension->NthPoint(i)->nee;
    EXPECT_GE(p.north, -5.0 - 1e-6);
    EXPECT_LE(p.north, 15.0 + 1e-6);
  }
  tin.StopSurfaceIsolation();
  EXPECT_EQ(tin.GetGradeExtensionFromIsolatedRegion(), nullptr);
  EXPECT_FALSE(tin.SurfaceIsIsolated());
  for (std::uint32_t t = 0; t < tin.NumberOfTriangles(); ++t)
    EXPECT_EQ(tin.NthTriangle(t)->flags & GEOTIN_TRI_ISOLATED, 0);
  for (std::uint32_t e = 0; e < tin.NumberOfEdges(); ++e)
    EXPECT_EQ(tin.NthEdge(e)->flags & GEOTIN_EDGE_ISOLATION, 0);
}

TEST(TinIsolation, TheRegionBecomesTheSelection)
{
  CGeoTIN tin;
  gridTin(tin, 8, [](double x, double) { return std::fabs(x - 4.0) * 0.2; });
  geo_nee seed{1.2, 3.3, 0.0};
  ASSERT_TRUE(tin.IsolateSurfaceRegion(seed, 0.1, 0.0, 1e9, kUnset));
  tin.SelectIsolatedRegionTriangles();
  EXPECT_EQ(tin.SelectedTriangles().size(), tin.IsolatedTriangles().size());
  for (std::uint32_t t : tin.IsolatedTriangles())
    EXPECT_TRUE(tin.NthTriangle(t)->flags & GEOTIN_TRI_SELECTED);
  tin.SelectIsolatedRegionEdges();
  EXPECT_EQ(tin.SelectedEdges().size(), tin.IsolatedEdges().size());
  for (std::uint32_t e : tin.IsolatedEdges())
    EXPECT_TRUE(tin.NthEdge(e)->flags & GEOTIN_EDGE_SELECTED);
  CGeoPolyLine perimeter;
  EXPECT_TRUE(tin.GetIsolatedRegionPerimeter(perimeter));
  EXPECT_GE(perimeter.GetSize(), 4);
}

// Compacting away deleted triangles renumbers the triangles and edges the isolation names: the
// flags it left must go with it, and the region isolated again is the one it was.
TEST(TinIsolation, CompactingLeavesNoStrayIsolationFlags)
{
  CGeoTIN tin;
  gridTin(tin, 8, [](double x, double) { return std::fabs(x - 4.0) * 0.2; });
  geo_nee seed{1.2, 3.3, 0.0};
  ASSERT_TRUE(tin.IsolateSurfaceRegion(seed, 0.1, 0.0, 1e9, kUnset));
  const std::size_t region = tin.IsolatedTriangles().size();
  ASSERT_LT(region, static_cast<std::size_t>(tin.NumberOfTriangles()));
  // The first triangle beyond the ridge goes: the isolated triangles after it move down.
  std::uint32_t outside = 0;
  while (tin.NthTriangle(outside)->flags & GEOTIN_TRI_ISOLATED)
    ++outside;
  ASSERT_LT(outside, tin.IsolatedTriangles().back());
  tin.DeleteTriangles({outside});
  tin.ApplyTriangleDeletions();
  tin.StopSurfaceIsolation();
  for (std::uint32_t t = 0; t < tin.NumberOfTriangles(); ++t)
    EXPECT_EQ(tin.NthTriangle(t)->flags & GEOTIN_TRI_ISOLATED, 0) << t;
  for (std::uint32_t e = 0; e < tin.NumberOfEdges(); ++e)
    EXPECT_EQ(tin.NthEdge(e)->flags & GEOTIN_EDGE_ISOLATION, 0) << e;
  ASSERT_TRUE(tin.IsolateSurfaceRegion(seed, 0.1, 0.0, 1e9, kUnset));
  EXPECT_EQ(tin.IsolatedTriangles().size(), region);
}
