// The TIN's points from face corners: every corner takes the closest point made before it within
// the tolerance, or makes a new one. The spatial hash that finds it, the corner-number entry and
// the point tree's search must all give the points, triangles and edges the search through the
// point tree alone gave.
#include "tessam/GeoQuadTree.h"
#include "tessam/GeoTIN.h"
#include "tessam/TinCornerHash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

// A uniform number in [0, 1) from the generator's raw output (the standard fixes that sequence,
// not the one of its distributions).
double Unit(std::mt19937_64& rng)
{
  return static_cast<double>(rng() >> 11) * 0x1.0p-53;
}

// Faces over a grid of `side` by `side` points 2 m apart at survey coordinates, in shuffled order,
// every face listing its corners by point number. `jitter` of the corners are written moved by up
// to `reach` metres; `twins` of the points get a listed neighbour `twinGap` away that the faces of
// one cell use instead.
struct Faces {
  std::vector<geo_nee> points;
  std::vector<std::uint32_t> corners;
  std::vector<geo_nee> Positions() const
  {
    std::vector<geo_nee> out;
    out.reserve(corners.size());
    for (std::uint32_t c : corners)
      out.push_back(points[c]);
    return out;
  }
};

Faces GridFaces(int side, std::uint64_t seed, double jitter, double reach, double twins, double twinGap)
{
  std::mt19937_64 rng(seed);
  Faces f;
  for (int r = 0; r < side; ++r)
    for (int c = 0; c < side; ++c)
      f.points.push_back(
          geo_nee{6650000.0 + 2.0 * r, 600000.0 + 2.0 * c, 100.0 + 0.01 * ((r * 31 + c * 17) % 97)});
  std::vector<std::uint32_t> faces;
  for (int r = 0; r + 1 < side; ++r)
    for (int c = 0; c + 1 < side; ++c) {
      std::uint32_t a = r * side + c, b = a + 1, d = a + side, e = a + side + 1;
      if (Unit(rng) < twins) { // this cell's faces use a listed neighbour of their first corner
        geo_nee twin = f.points[a];
        twin.east += twinGap * (Unit(rng) < 0.5 ? 1 : -1);
        twin.north += twinGap * (Unit(rng) - 0.5);
        f.points.push_back(twin);
        a = static_cast<std::uint32_t>(f.points.size() - 1);
      }
      faces.insert(faces.end(), {a, b, e, a, e, d});
    }
  std::vector<std::uint32_t> order(faces.size() / 3);
  for (std::uint32_t i = 0; i < order.size(); ++i)
    order[i] = i;
  std::shuffle(order.begin(), order.end(), rng);
  for (std::uint32_t o : order)
    for (int k = 0; k < 3; ++k) {
      std::uint32_t p = faces[3 * o + k];
      if (Unit(rng) < jitter) { // a copy of the point, moved
        geo_nee moved = f.points[p];
        moved.east += reach * (2 * Unit(rng) - 1);
        moved.north += reach * (2 * Unit(rng) - 1);
        f.points.push_back(moved);
        p = static_cast<std::uint32_t>(f.points.size() - 1);
      }
      f.corners.push_back(p);
    }
  return f;
}

// The points and corners the search through the point tree alone gives: each corner the closest
// point within the tolerance among those made before, else a new point.
struct Merged {
  std::vector<geo_nee> points;
  std::vector<std::uint32_t> corners;
};

Merged TreeMerge(const std::vector<geo_nee>& corners, double tolerance)
{
  Merged m;
  CGeoQuadTree tree(
      256,
      [](std::uint32_t i, geo_nee& out, void* data) {
        out = (*static_cast<std::vector<geo_nee>*>(data))[i];
        return 1;
      },
      &m.points, nullptr);
  double minE = 1e308, minN = 1e308, maxE = -1e308, maxN = -1e308;
  for (const geo_nee& c : corners) {
    minE = std::min(minE, c.east), minN = std::min(minN, c.north);
    maxE = std::max(maxE, c.east), maxN = std::max(maxN, c.north);
  }
  tree.PrepareExtent(minE, minN, maxE, maxN);
  for (const geo_nee& c : corners) {
    std::uint32_t i = tree.FindClosest(c, tolerance, nullptr, nullptr, 0);
    if (i == CGeoQuadTree::kNone) {
      i = static_cast<std::uint32_t>(m.points.size());
      m.points.push_back(c);
      tree.AddPoints(i, 1);
    }
    m.corners.push_back(i);
  }
  return m;
}

void ExpectMerged(CGeoTIN& tin, const Merged& m)
{
  ASSERT_EQ(tin.NumberOfPoints(), m.points.size());
  for (std::uint32_t p = 0; p < m.points.size(); ++p) {
    const geo_nee& at = tin.NthPoint(p)->nee;
    ASSERT_TRUE(std::memcmp(&at, &m.points[p], sizeof at) == 0) << "point " << p;
  }
  std::uint32_t t = 0;
  for (std::size_t f = 0; f + 2 < m.corners.size(); f += 3) {
    const std::uint32_t* c = &m.corners[f];
    if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2])
      continue;
    ASSERT_LT(t, tin.NumberOfTriangles());
    for (int k = 0; k < 3; ++k)
      ASSERT_EQ(tin.NthTriangle(t)->point[k], c[k]) << "triangle " << t;
    ++t;
  }
  EXPECT_EQ(tin.NumberOfTriangles(), t);
}

// FNV-1a over every point, triangle and edge record of the TIN and its area.
std::uint64_t Digest(CGeoTIN& tin)
{
  std::uint64_t h = 0xcbf29ce484222325ull;
  auto add = [&h](const void* data, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
      h = (h ^ static_cast<const unsigned char*>(data)[i]) * 0x100000001b3ull;
  };
  for (std::uint32_t i = 0; i < tin.NumberOfPoints(); ++i) {
    add(&tin.NthPoint(i)->nee, sizeof(geo_nee));
    add(&tin.NthPoint(i)->status, sizeof(std::uint16_t));
  }
  for (std::uint32_t i = 0; i < tin.NumberOfTriangles(); ++i) {
    add(tin.NthTriangle(i)->point, sizeof tin.NthTriangle(i)->point);
    add(tin.NthTriangle(i)->edge, sizeof tin.NthTriangle(i)->edge);
    add(&tin.NthTriangle(i)->flags, sizeof(std::uint16_t));
  }
  for (std::uint32_t i = 0; i < tin.NumberOfEdges(); ++i) {
    const geotin_Edge& e = *tin.NthEdge(i);
    const std::uint32_t v[4] = {e.point0, e.point1, e.triangle0, e.triangle1};
    add(v, sizeof v);
    add(&e.flags, sizeof e.flags);
  }
  const double area = tin.Area();
  add(&area, sizeof area);
  return h;
}

TEST(TinCornerMerge, CornersTakeThePointsTheTreeSearchGave)
{
  struct Case {
    const char* name;
    Faces faces;
    double tolerance;
  };
  const Case cases[] = {
      {"a clean grid", GridFaces(30, 1, 0.0, 0.0, 0.0, 0.0), 0.001},
      {"corners moved within the tolerance", GridFaces(30, 2, 0.3, 0.0009, 0.0, 0.0), 0.001},
      {"corners moved about the tolerance", GridFaces(30, 3, 0.5, 0.0015, 0.0, 0.0), 0.001},
      {"neighbours just beyond the tolerance", GridFaces(30, 4, 0.2, 0.0012, 0.3, 0.0011), 0.001},
      {"a fine tolerance", GridFaces(20, 5, 0.4, 2e-6, 0.2, 1.5e-6), 1e-6},
      {"a coarse tolerance", GridFaces(20, 6, 0.4, 0.3, 0.2, 0.5), 0.4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<geo_nee> positions = c.faces.Positions();
    const Merged expected = TreeMerge(positions, c.tolerance);
    CGeoTIN byPosition, byNumber;
    geotin_Error e1 = geotin_NoError, e2 = geotin_NoError;
    ASSERT_EQ(byPosition.CreateTriangles(static_cast<std::uint32_t>(positions.size() / 3), positions.data(),
                                         nullptr, nullptr, &e1, c.tolerance),
              1);
    ExpectMerged(byPosition, expected);
    std::vector<geo_nee> points = c.faces.points;
    std::vector<std::uint32_t> corners = c.faces.corners;
    ASSERT_EQ(
        byNumber.CreateTriangles(std::move(points), std::move(corners), nullptr, nullptr, &e2, c.tolerance),
        1);
    EXPECT_TRUE(points.empty() && corners.empty());
    ExpectMerged(byNumber, expected);
    EXPECT_EQ(Digest(byPosition), Digest(byNumber));
  }
}

// A listed point that first joins a neighbour within the tolerance must be searched again later:
// a point made after it may lie closer.
TEST(TinCornerMerge, ANumberedCornerTakesACloserPointMadeLater)
{
  const double tol = 0.001;
  Faces f;
  f.points = {{0, 0, 1},      {0, 10, 1},       {10, 0, 1}, {0, 0.0009, 5},
              {0, 0.0017, 2}, {10, 10.0017, 2}, {10, 5, 2}, {20, 20, 3}};
  // Face 1 makes points 0-2; face 2's first corner (listed point 3) joins point 0; face 3 makes
  // a point at 0.0017, 0.0008 from listed point 3, which face 4 names again: it now takes the
  // closer point.
  f.corners = {0, 1, 2, 3, 6, 7, 4, 5, 6, 3, 5, 7};
  const std::vector<geo_nee> positions = f.Positions();
  const Merged expected = TreeMerge(positions, tol);
  ASSERT_EQ(expected.corners[3], 0u);
  ASSERT_NE(expected.corners[9], 0u);
  CGeoTIN tin;
  geotin_Error error = geotin_NoError;
  std::vector<geo_nee> points = f.points;
  std::vector<std::uint32_t> corners = f.corners;
  ASSERT_EQ(tin.CreateTriangles(std::move(points), std::move(corners), nullptr, nullptr, &error, tol), 1);
  ExpectMerged(tin, expected);
}

// Corners with a coordinate that is not finite never join a point, nor does any corner join them;
// a tolerance the hash cannot serve goes through the tree, with the same points.
TEST(TinCornerMerge, OddCornersAndTolerancesMergeAsTheTreeSearch)
{
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const std::vector<geo_nee> corners = {{0, 0, 1}, {0, 1, 1},      {1, 0, 1},   {nan, 0, 1},
                                        {0, 1, 2}, {1, 0.0005, 2}, {nan, 0, 1}, {5, 5, 1},
                                        {0, 1, 3}, {inf, 0, 0},    {0, 0, 4},   {inf, 0, 0}};
  for (double tol : {0.001, 0.0, -1.0, nan, 1e300}) {
    SCOPED_TRACE(tol);
    for (std::size_t keep : {std::size_t(9), corners.size()}) { // without and with an infinite corner
      const std::vector<geo_nee> some(corners.begin(), corners.begin() + keep);
      CGeoTIN tin;
      geotin_Error error = geotin_NoError;
      ASSERT_EQ(tin.CreateTriangles(static_cast<std::uint32_t>(keep / 3), some.data(), nullptr, nullptr,
                                    &error, tol),
                1);
      const Merged expected = TreeMerge(some, tol);
      ASSERT_EQ(tin.NumberOfPoints(), expected.points.size());
      std::uint32_t t = 0;
      for (std::size_t f = 0; f < keep; f += 3) {
        const std::uint32_t* c = &expected.corners[f];
        if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2])
          continue;
        for (int k = 0; k < 3; ++k)
          EXPECT_EQ(tin.NthTriangle(t)->point[k], c[k]);
        ++t;
      }
      EXPECT_EQ(tin.NumberOfTriangles(), t);
    }
  }
}

// One place listed many times over, beside ordinary points: the numbered corners all take one
// point, as the tree search gave, without pairing every listed point with every other.
TEST(TinCornerMerge, OnePlaceListedOverAndOverMergesIntoOnePoint)
{
  Faces f = GridFaces(12, 21, 0.0, 0.0, 0.0, 0.0);
  const auto first = static_cast<std::uint32_t>(f.points.size());
  for (int i = 0; i < 20000; ++i)
    f.points.push_back(geo_nee{6650001.0, 600001.0, 100.0 + i});
  for (std::uint32_t i = 0; i + 1 < 20000; i += 2)
    f.corners.insert(f.corners.end(), {first + i, first + i + 1, 5});
  const std::vector<geo_nee> positions = f.Positions();
  const Merged expected = TreeMerge(positions, 0.001);
  CGeoTIN tin;
  geotin_Error error = geotin_NoError;
  std::vector<geo_nee> points = f.points;
  std::vector<std::uint32_t> corners = f.corners;
  ASSERT_EQ(tin.CreateTriangles(std::move(points), std::move(corners), nullptr, nullptr, &error, 0.001), 1);
  ExpectMerged(tin, expected);
}

// The hash on its own: the closest filed point within the tolerance, the later of two at one
// distance, none beyond it; filing more cells than it was made for grows it.
TEST(TinCornerHash, FindsTheClosestPointWithinTheTolerance)
{
  const double tol = 0.001;
  std::vector<geotin_Point> points;
  CTinCornerHash hash(tol, 0.0, 0.0, 400, 0);
  for (int i = 0; i < 400; ++i) { // more cells than the table first holds
    points.push_back(geotin_Point{{0.01 * (i / 20), 0.01 * (i % 20), 0.0}, GEOTIN_PT_ACTIVE});
    hash.Add(static_cast<std::uint32_t>(i), points.back().nee);
  }
  struct Case {
    geo_nee at;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {{0.0, 0.0, 0.0}, 0},
      {{0.0502, 0.0898, 0.0}, 109},          // within reach of point 5 * 20 + 9
      {{0.05, 0.0915, 0.0}, GEOTIN_NONE},    // 1.5 mm from the nearest
      {{0.05, 0.0955, 0.0}, GEOTIN_NONE},    // between two, 4.5 mm from each
      {{-0.0009, 0.0, 0.0}, 0},              // beyond the extent's corner, still within reach
      {{0.19, 0.1901, 0.0}, 399},
  };
  for (const Case& c : cases)
    EXPECT_EQ(hash.Closest(c.at, points.data()), c.expected) << c.at.north << " " << c.at.east;
  // Two points at one distance (0.0005 each side): the later one.
  std::vector<geotin_Point> two = {{{0.0, 0.0, 0.0}, GEOTIN_PT_ACTIVE}, {{0.0, 0.001, 0.0}, GEOTIN_PT_ACTIVE}};
  CTinCornerHash pair(tol, 0.0, 0.0, 2, 2);
  pair.Add(0, two[0].nee);
  pair.Add(1, two[1].nee);
  EXPECT_EQ(pair.Closest(geo_nee{0.0, 0.0005, 0.0}, two.data()), 1u);
  EXPECT_EQ(pair.Closest(geo_nee{0.0, 0.0004, 0.0}, two.data()), 0u);
}

// The TIN's point tree is filed when first used: then it is the tree filing every point at once
// gave (the same points in the same order everywhere), and the TIN's extents are those of its
// points before it is filed.
TEST(TinCornerMerge, ThePointTreeFiledLaterIsTheTreeFiledAtOnce)
{
  struct Reader {
    static int Get(std::uint32_t i, geo_nee& out, void* data)
    {
      auto* tin = static_cast<CGeoTIN*>(data);
      if (i >= tin->NumberOfPoints())
        return 0;
      out = tin->NthPoint(i)->nee;
      return 1;
    }
  };
  auto everything = [](CGeoQuadTree& tree) {
    qelv_lib::tlVector<std::uint32_t> all;
    tree.FindAll(geo_nee{-1e300, -1e300, 0}, geo_nee{1e300, 1e300, 0}, nullptr, nullptr, all);
    return std::vector<std::uint32_t>(all.begin(), all.end());
  };
  const Faces f = GridFaces(30, 31, 0.3, 0.0015, 0.1, 0.0011);
  const std::vector<geo_nee> positions = f.Positions();
  double minE = 1e308, minN = 1e308, maxE = -1e308, maxN = -1e308;
  for (const geo_nee& c : positions) {
    minE = std::min(minE, c.east), minN = std::min(minN, c.north);
    maxE = std::max(maxE, c.east), maxN = std::max(maxN, c.north);
  }
  // From corners: a tree prepared over the corners' extent.
  CGeoTIN fromCorners;
  geotin_Error error = geotin_NoError;
  ASSERT_EQ(fromCorners.CreateTriangles(static_cast<std::uint32_t>(positions.size() / 3), positions.data(), nullptr,
                                        nullptr, &error, 0.001),
            1);
  double lowE = 1e308, highE = -1e308, lowZ = 1e308, highZ = -1e308;
  for (std::uint32_t i = 0; i < fromCorners.NumberOfPoints(); ++i) {
    lowE = std::min(lowE, fromCorners.NthPoint(i)->nee.east), highE = std::max(highE, fromCorners.NthPoint(i)->nee.east);
    lowZ = std::min(lowZ, fromCorners.NthPoint(i)->nee.elev), highZ = std::max(highZ, fromCorners.NthPoint(i)->nee.elev);
  }
  EXPECT_EQ(fromCorners.MinEasting(), lowE);
  EXPECT_EQ(fromCorners.MaxEasting(), highE);
  EXPECT_EQ(fromCorners.MinElevation(), lowZ);
  EXPECT_EQ(fromCorners.MaxElevation(), highZ);
  CGeoQuadTree prepared(256, &Reader::Get, &fromCorners, nullptr);
  prepared.PrepareExtent(minE, minN, maxE, maxN);
  prepared.AddPoints(0, fromCorners.NumberOfPoints());
  CGeoTIN copy = fromCorners; // a copy takes the tree as filed
  EXPECT_EQ(everything(*fromCorners.GetPointQuadTree()), everything(prepared));
  EXPECT_EQ(everything(*copy.GetPointQuadTree()), everything(prepared));
  // From numbered corners, most of whose points need no search: the same tree.
  CGeoTIN fromNumbers;
  std::vector<geo_nee> listed = f.points;
  std::vector<std::uint32_t> numbers = f.corners;
  ASSERT_EQ(fromNumbers.CreateTriangles(std::move(listed), std::move(numbers), nullptr, nullptr, &error, 0.001), 1);
  EXPECT_EQ(fromNumbers.GetPointQuadTree()->NumberOfPoints(), fromCorners.NumberOfPoints());
  EXPECT_EQ(everything(*fromNumbers.GetPointQuadTree()), everything(prepared));
  // From points triangulated: a tree over the output points, its square fitted to them.
  std::vector<geo_nee> scattered;
  std::mt19937_64 rng(5);
  for (int i = 0; i < 3000; ++i)
    scattered.push_back(geo_nee{6650000.0 + 300 * Unit(rng), 600000.0 + 200 * Unit(rng), 100 * Unit(rng)});
  CGeoTIN triangulated;
  ASSERT_EQ(triangulated.AddPoints(static_cast<std::uint32_t>(scattered.size()), scattered.data(), &error,
                                   GEOTIN_PT_ACTIVE),
            1);
  ASSERT_EQ(triangulated.Triangulate(CGeoTIN::kConvexHull, 0, 0, &error), 1);
  CGeoQuadTree fitted(256, &Reader::Get, &triangulated, nullptr);
  fitted.AddPoints(0, triangulated.NumberOfPoints());
  EXPECT_EQ(triangulated.MinNorthing(), fitted.MinNorthing());
  EXPECT_EQ(triangulated.MaxElevation(), fitted.MaxElevation());
  EXPECT_EQ(everything(*triangulated.GetPointQuadTree()), everything(fitted));
}

// A build cancelled while its corners are merged keeps the points made so far, each in the point
// tree, as the search through the tree left them.
TEST(TinCornerMerge, ACancelledMergeLeavesItsPointsInTheTree)
{
  const Faces f = GridFaces(20, 41, 0.2, 0.0009, 0.0, 0.0);
  const std::vector<geo_nee> positions = f.Positions();
  struct Stop {
    int left;
    static int Report(void* data, double) { return --static_cast<Stop*>(data)->left > 0; }
  } stop{500};
  CGeoTIN tin;
  geotin_Error error = geotin_NoError;
  EXPECT_EQ(tin.CreateTriangles(static_cast<std::uint32_t>(positions.size() / 3), positions.data(), &Stop::Report,
                                &stop, &error, 0.001),
            0);
  EXPECT_EQ(error, geotin_Cancelled);
  ASSERT_GT(tin.NumberOfPoints(), 0u);
  ASSERT_NE(tin.GetPointQuadTree(), nullptr);
  EXPECT_EQ(tin.GetPointQuadTree()->NumberOfPoints(), tin.NumberOfPoints());
  const geo_nee last = tin.NthPoint(tin.NumberOfPoints() - 1)->nee;
  EXPECT_EQ(tin.GetPointQuadTree()->FindClosest(last, 0.0, nullptr, nullptr, 0), tin.NumberOfPoints() - 1);
}

TEST(TinCornerMerge, ANumberBeyondThePointsIsRefused)
{
  CGeoTIN tin;
  geotin_Error error = geotin_NoError;
  EXPECT_EQ(tin.CreateTriangles(std::vector<geo_nee>{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}},
                                std::vector<std::uint32_t>{0, 1, 3}, nullptr, nullptr, &error, 0.001),
            0);
  EXPECT_EQ(error, geotin_BadInput);
  EXPECT_EQ(tin.NumberOfPoints(), 0u);
  EXPECT_EQ(tin.NumberOfTriangles(), 0u);
}

// A listed point that no search can find (a NaN place, or any place at a tolerance the hash does
// not serve) makes one TIN point for all the corners naming it, not one each: the point buffer
// holds one point per listed point.
TEST(TinCornerMerge, ANumberedPointNoSearchFindsMakesOnePoint)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<geo_nee> points{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {nan, nan, 0}};
  const std::vector<std::uint32_t> corners{0, 1, 3, 1, 2, 3, 2, 0, 3};
  for (const double tolerance : {0.001, 0.0, -1.0}) {
    SCOPED_TRACE(tolerance);
    CGeoTIN tin;
    geotin_Error error = geotin_NoError;
    tin.CreateTriangles(std::vector<geo_nee>(points), std::vector<std::uint32_t>(corners), nullptr, nullptr, &error,
                        tolerance);
    EXPECT_LE(tin.NumberOfPoints(), points.size());
  }
}

// The whole TIN (points, triangles, edges, area) of fixed inputs, as the search through the point
// tree built it before the hash.
TEST(TinCornerMerge, TheBuiltTinIsUnchanged)
{
  struct Case {
    Faces faces;
    double tolerance;
    std::uint64_t digest;
  };
  const Case cases[] = {
      {GridFaces(40, 11, 0.3, 0.0015, 0.2, 0.0011), 0.001, 928617133220789727ull},
      {GridFaces(25, 12, 0.5, 0.0009, 0.0, 0.0), 0.001, 4477167802071254936ull},
  };
  for (const Case& c : cases) {
    const std::vector<geo_nee> positions = c.faces.Positions();
    CGeoTIN tin;
    geotin_Error error = geotin_NoError;
    ASSERT_EQ(tin.CreateTriangles(static_cast<std::uint32_t>(positions.size() / 3), positions.data(), nullptr,
                                  nullptr, &error, c.tolerance),
              1);
    EXPECT_EQ(Digest(tin), c.digest) << std::hex << Digest(tin);
  }
}

} // namespace
