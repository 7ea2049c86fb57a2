// The walk index of a TIN: starts near each point, and the proof that the triangles never overlap.
#include "tessam/TinWalkIndex.h"

#include "tessam/GeoPoint.h"
#include "tessam/GeoTIN.h"
#include "tessam/GeoTINIterator.h"
#include "tessam/TinQuadTree.h"

#include "TinTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace {

// Plan triangles given as east, north corner pairs (elevation 0), made into a TIN one by one.
void Triangles(CGeoTIN& tin, std::initializer_list<std::array<double, 6>> list)
{
  // A geo_nee holds north first, while the lists give east first, so each pair is swapped here: in
  // {0, 0, 30, 0, 20, 10} the second corner is east 30, north 0 and becomes {0, 30, 0}.
  std::vector<geo_nee> corners;
  for (const auto& t : list)
    for (int k = 0; k < 3; ++k)
      corners.push_back(geo_nee{t[2 * k + 1], t[2 * k], 0});
  // A failed ASSERT in this helper returns only from the helper; the calling test carries on with
  // whatever the TIN holds.
  ASSERT_EQ(tin.CreateTriangles(static_cast<std::uint32_t>(list.size()), corners.data(), nullptr, nullptr,
                                nullptr, 1e-6),
            1);
}

// A square ring 0..30 around a square hole 10..20, in eight triangles.
constexpr std::array<double, 6> kRing[8] = {
    {0, 0, 30, 0, 20, 10},   {0, 0, 20, 10, 10, 10},   {30, 0, 30, 30, 20, 20}, {30, 0, 20, 20, 20, 10},
    {30, 30, 0, 30, 10, 20}, {30, 30, 10, 20, 20, 20}, {0, 30, 0, 0, 10, 10},   {0, 30, 10, 10, 10, 20}};

// True needs both an index and its proof. False covers a null index as well as an unproven one, so
// it does not by itself mean that triangles overlap.
bool NeverOverlap(CGeoTIN& tin)
{
  const TinWalkIndex* index = tin.GetTinQuadTree()->WalkIndex();
  return index && index->TrianglesNeverOverlap();
}

} // namespace

TEST(TinWalkIndex, TriangulatedSurfacesAreProvenNeverToOverlap)
{
  CGeoTIN random;
  ASSERT_TRUE(tintest::Triangulated(random, tintest::RandomPoints(2000, 5)));
  EXPECT_TRUE(NeverOverlap(random));

  CGeoTIN holed;
  ASSERT_TRUE(tintest::SquareWithHole(holed));
  EXPECT_TRUE(NeverOverlap(holed));

  CGeoTIN ring;
  Triangles(ring, {kRing[0], kRing[1], kRing[2], kRing[3], kRing[4], kRing[5], kRing[6], kRing[7]});
  EXPECT_TRUE(NeverOverlap(ring));

  // The first square ends at east 10 and the second starts at east 20, so the proof must cope with
  // two outlines that lie side by side.
  CGeoTIN apart; // two separate squares
  Triangles(apart,
            {{0, 0, 10, 0, 10, 10}, {0, 0, 10, 10, 0, 10}, {20, 0, 30, 0, 30, 10}, {20, 0, 30, 10, 20, 10}});
  EXPECT_TRUE(NeverOverlap(apart));
}

// The answer is one-sided: a real overlap has to give false, but false is also accepted for a
// sound surface. The island, 12..18 inside the hole 10..20, pins that down. Unlike the two squares
// side by side, its outline lies within another one.
TEST(TinWalkIndex, OverlapsAndUnprovableOutlinesAreNotProven)
{
  struct Case {
    const char* what;
    std::vector<std::array<double, 6>> triangles;
  };
  // In the second case both apexes, (5, 10) and (5, 5), lie north of the shared edge, so the
  // smaller triangle is inside the larger. In the third the triangles have no corner in common and
  // only their sides cross.
  const Case cases[] = {
      {"a triangle lying on a square", {{0, 0, 10, 0, 10, 10}, {0, 0, 10, 10, 0, 10}, {2, 2, 8, 2, 5, 8}}},
      {"two triangles on one side of their common edge", {{0, 0, 10, 0, 5, 10}, {0, 0, 10, 0, 5, 5}}},
      {"crossing triangles", {{0, 0, 10, 0, 5, 10}, {0, 6, 10, 6, 5, -4}}},
      {"an island in a hole (no overlap, but left unproven)",
       {kRing[0],
        kRing[1],
        kRing[2],
        kRing[3],
        kRing[4],
        kRing[5],
        kRing[6],
        kRing[7],
        {12, 12, 18, 12, 18, 18},
        {12, 12, 18, 18, 12, 18}}},
  };
  // Triangles() takes an initializer_list, which cannot be made from a vector at run time, so the
  // corners are laid out here in the same north, east order.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<geo_nee> corners;
    for (const auto& t : c.triangles)
      for (int k = 0; k < 3; ++k)
        corners.push_back(geo_nee{t[2 * k + 1], t[2 * k], 0});
    CGeoTIN tin;
    ASSERT_EQ(tin.CreateTriangles(static_cast<std::uint32_t>(c.triangles.size()), corners.data(), nullptr,
                                  nullptr, nullptr, 1e-6),
              1);
    EXPECT_FALSE(NeverOverlap(tin));
  }
}

TEST(TinWalkIndex, ASmallTriangleLyingOnOthersIsFoundAtSiteCoordinates)
{
  // A triangle of a centimetre (at height 5) lying on a square of two triangles (at height 0), as
  // a mesh of faces can bring: the overlap is seen wherever the surface lies, and a point in the
  // small triangle takes the height the search gives at the origin.
  struct Origin {
    double east, north;
  };
  // At north 5400000 neighbouring doubles are about 1e-9 apart, so the centimetre triangle keeps
  // its shape, but products of full coordinates would lose far more than that.
  const Origin origins[] = {{0, 0}, {650000, 5400000}, {650000.37, 5400001.13}, {609600, 609600}};
  const std::array<double, 6> faces[3] = {
      {0, 0, 10, 0, 10, 10}, {0, 0, 10, 10, 0, 10}, {6, 3, 6.01, 3, 6.005, 3.01}};
  // GEO_UNSET marks that no height has been taken yet. The first origin supplies it, so its own
  // comparison is trivial and the later origins are the real check.
  double atOrigin = GEO_UNSET;
  for (const Origin& o : origins) {
    SCOPED_TRACE(testing::Message() << "E " << o.east << " N " << o.north);
    std::vector<geo_nee> corners;
    for (int f = 0; f < 3; ++f)
      for (int k = 0; k < 3; ++k)
        corners.push_back(
            geo_nee{o.north + faces[f][2 * k + 1], o.east + faces[f][2 * k], f == 2 ? 5.0 : 0.0});
    CGeoTIN tin;
    ASSERT_EQ(tin.CreateTriangles(3, corners.data(), nullptr, nullptr, nullptr, 1e-6), 1);
    EXPECT_FALSE(NeverOverlap(tin));
    CGeoTINIterator it(&tin, 0.0);
    // The point is 6.005 east, 3.003 north of the origin: inside the small triangle, whose north
    // runs from 3 to 3.01, and also inside the lower half of the square.
    CGeoPoint p(o.north + 3.003, o.east + 6.005, 0);
    const double z = it.Elevation(p);
    if (atOrigin == GEO_UNSET)
      atOrigin = z;
    EXPECT_EQ(z, atOrigin);
  }
}

TEST(TinWalkIndex, StartsLieNearTheirPointAndFollowTheTriangles)
{
  CGeoTIN tin;
  ASSERT_TRUE(tintest::Triangulated(tin, tintest::RandomPoints(4000, 9)));
  const TinWalkIndex* index = tin.GetTinQuadTree()->WalkIndex();
  ASSERT_NE(index, nullptr);
  // About two triangles to a cell over 1000 × 1000: cells of some 16 units.
  const double cell = 1000.0 / std::sqrt(tin.NumberOfTriangles() / 2.0);
  std::mt19937 rng(4);
  std::uniform_real_distribution<double> u(0.0, 1000.0);
  double worst = 0;
  for (int i = 0; i < 2000; ++i) {
    const double e = u(rng), n = u(rng);
    // The random points do not quite reach the borders of the square, so a query can fall outside
    // the extents, where no start is required. Between the hull and the extents one still is.
    if (e < tin.MinEasting() || e > tin.MaxEasting() || n < tin.MinNorthing() || n > tin.MaxNorthing())
      continue;
    const std::uint32_t t = index->StartNear(e, n);
    ASSERT_LT(t, tin.NumberOfTriangles());
    double ce = 0, cn = 0;
    for (std::uint32_t p : tin.NthTriangle(t)->point) {
      ce += tin.NthPoint(p)->nee.east / 3;
      cn += tin.NthPoint(p)->nee.north / 3;
    }
    worst = std::max(worst, std::hypot(ce - e, cn - n));
  }
  // 4000 points give nearly 8000 triangles, so a cell is about 16 units and the centroid of a
  // start may be at most some 95 units away.
  EXPECT_LT(worst, 6 * cell);
  EXPECT_EQ(index->StartNear(-1, 500), GEOTIN_NONE);
  EXPECT_EQ(index->StartNear(500, 1001), GEOTIN_NONE);
  // Comparisons with NaN are false, so a range test that only looks for "too small" or "too large"
  // would let it through.
  EXPECT_EQ(index->StartNear(std::nan(""), 500), GEOTIN_NONE);

  // A new triangulation makes a new index over the new triangles.
  tin.Reset();
  tintest::Square(tin);
  index = tin.GetTinQuadTree()->WalkIndex();
  ASSERT_NE(index, nullptr);
  // (5, 5) is the middle of the square and lies on either diagonal, so both triangles, 0 and 1,
  // are right answers.
  EXPECT_LT(index->StartNear(5, 5), 2u);
  EXPECT_TRUE(index->TrianglesNeverOverlap());
}

TEST(TinWalkIndex, PointQueriesWaitForAnEighthOfTheTrianglesBeforeTheIndexIsMade)
{
  CGeoTIN tin;
  ASSERT_TRUE(tintest::Triangulated(tin, tintest::RandomPoints(1000, 13)));
  TinQuadTree& tree = *tin.GetTinQuadTree();
  // The division rounds down: 1976 triangles give 247, so queries 1 to 246 get null and the 247th
  // gets the index.
  const std::uint32_t wait = tin.NumberOfTriangles() / 8;
  for (int round = 0; round < 2; ++round) {
    for (std::uint32_t i = 1; i < wait; ++i)
      ASSERT_EQ(tree.WalkIndexForQuery(), nullptr) << "query " << i;
    const TinWalkIndex* index = tree.WalkIndexForQuery();
    ASSERT_NE(index, nullptr);
    // Once made, the index is kept: both calls must return the same object. WalkIndex() comes last
    // because it does not wait for queries and would end the count early.
    EXPECT_EQ(tree.WalkIndexForQuery(), index);
    EXPECT_EQ(tree.WalkIndex(), index);
    // New triangles: the count starts again.
    tin.RebuildTinQuadTree();
  }
}

TEST(TinWalkIndex, RecordsCopyEachUsableTriangleAndLinkItsNeighbours)
{
  // A hole, break lines and deleted triangles: records only for the usable triangles, each with
  // its corners as the TIN has them and a link across every side another usable triangle shares.
  CGeoTIN tin;
  ASSERT_TRUE(tintest::SquareWithHole(tin));
  auto points = tintest::RandomPoints(3000, 17, 30.0);
  ASSERT_EQ(tin.AddPoints(static_cast<std::uint32_t>(points.size()), points.data(), nullptr, GEOTIN_PT_ACTIVE),
            1);
  const geo_nee line[3] = {{1, 1, 2}, {5, 28, 3}, {29, 29, 1}};
  ASSERT_EQ(tin.AddBreakLine(3, line), 1);
  ASSERT_EQ(tin.Triangulate(CGeoTIN::kConvexHull, 0, 0, nullptr), 1);
  // Triangles 0, 9, 18 and so on are flagged directly, so the rebuild has to follow for the index
  // to leave them out.
  for (std::uint32_t t = 0; t < tin.NumberOfTriangles(); t += 9)
    tin.NthTriangle(t)->flags |= GEOTIN_TRI_DELETED;
  tin.RebuildTinQuadTree();
  const TinWalkIndex* index = tin.GetTinQuadTree()->WalkIndex();
  ASSERT_NE(index, nullptr);
  auto usable = [&](std::uint32_t t) { return !(tin.NthTriangle(t)->flags & GEOTIN_TRI_DELETED); };
  std::vector<int> copies(tin.NumberOfTriangles(), 0);
  // Both totals count sides, not edges: an edge between two usable triangles adds two to each, one
  // from either record.
  std::uint32_t links = 0, sharedSides = 0;
  for (std::uint32_t r = 0; r < index->RecordCount(); ++r) {
    const TinWalkIndex::Record& record = index->Records()[r];
    ASSERT_LT(record.triangle, tin.NumberOfTriangles());
    ASSERT_TRUE(usable(record.triangle));
    ++copies[record.triangle];
    const geotin_Triangle* tri = tin.NthTriangle(record.triangle);
    EXPECT_EQ(record.point0, tri->point[0]);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(record.east[k], tin.NthPoint(tri->point[k])->nee.east);
      EXPECT_EQ(record.north[k], tin.NthPoint(tri->point[k])->nee.north);
    }
    for (int k = 0; k < 3; ++k) {
      const geotin_Edge* edge = tin.NthEdge(tri->edge[k]);
      const std::uint32_t other = edge->triangle0 == record.triangle ? edge->triangle1 : edge->triangle0;
      // The range test must come first: an outline edge has no second triangle, and usable() would
      // look up an index that does not exist.
      const bool shared = other < tin.NumberOfTriangles() && usable(other);
      sharedSides += shared;
      const std::int32_t link = TinWalkIndex::Link(record, k);
      if (link == TinWalkIndex::kNoLink) {
        EXPECT_FALSE(shared) << "record " << r << " side " << k;
        continue;
      }
      ++links;
      // A link is a signed step from the record's own position, so record 7 with link -3 leads to
      // record 4. The sum is taken in 64 bits because unsigned arithmetic would wrap on a negative
      // step.
      const std::int64_t across = std::int64_t(r) + link;
      ASSERT_GE(across, 0);
      ASSERT_LT(across, std::int64_t(index->RecordCount()));
      EXPECT_EQ(index->Records()[across].triangle, other) << "record " << r << " side " << k;
    }
  }
  EXPECT_EQ(links, sharedSides);
  // Without this, an index with no links over a surface with no shared sides would pass the
  // comparison above as 0 == 0.
  EXPECT_GT(links, 0u);
  // The loop over records cannot notice a triangle that has none, so the copies are checked from
  // the TIN's side too: one for a usable triangle, none for a deleted one.
  for (std::uint32_t t = 0; t < tin.NumberOfTriangles(); ++t)
    EXPECT_EQ(copies[t], usable(t) ? 1 : 0) << "triangle " << t;
}
