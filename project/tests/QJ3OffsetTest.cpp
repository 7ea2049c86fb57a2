// Whole-polyline geometry of a project: sideways offsets with arcs, merging polylines end to end,
// and arcs cut into chords.
#include "project/QJ3File.h"

#include "project/tests/QJ3TestSupport.h"
#include "tessam/GeoArc.h"
#include "zentha/Geodesy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using qj3_test::AddPolyline;
using qj3_test::V;

// Builds small polylines whose results can be worked out by hand, runs one whole-polyline
// operation on them and reads the stored vertices and bulges back. The fixture gives a test its
// own project with one layer. Offsets are written into the polyline itself, so tests compare the
// same polyline number before and after. Merges renumber polylines, so those tests go by the
// returned number, and several use a separate project where numbering starts at 0. A bulge belongs
// to the segment that leaves its vertex; on a closed polyline the last vertex holds the closing
// segment's.
class QJ3Offset : public ::testing::Test {
protected:
  std::vector<geo_nee> Vertices(std::uint16_t p)
  {
    std::vector<geo_nee> out;
    for (std::uint16_t v = 0; v < f.PLineVCount(a, p); ++v)
      out.push_back(f.PLineNEZ(a, p, v));
    return out;
  }

  // Must stay declared before the layer number below, whose initializer already calls it.
  CQJ3File f;
  std::uint16_t a = f.CreateNewLayer(CString(L"A"), 1, nullptr, nullptr);
};

struct OffsetCase {
  const char* what;
  std::vector<V> line;
  // A positive offset goes to the right of travel and a negative one to the left; dz is added to
  // the elevations.
  double offset, dz;
  std::vector<geo_nee> expected;
};

TEST_F(QJ3Offset, VerticesMoveToTheRightOfTravel)
{
  // The half circle runs from north 10 to 10 + 2 * 3 = 16. Its radius would become 3 - 4 = -1, so
  // only the chord can remain, moved sideways like a straight segment.
  const double r = 3.0; // an inner clockwise arc of radius 3 offset by 4 turns inside out
  const OffsetCase cases[] = {
      {"straight, by 2", {{0, 0, 1, 0}, {10, 0, 1, 0}}, 2, 0, {{0, 2, 1}, {10, 2, 1}}},
      {"straight, by -2, raised", {{0, 0, 1, 0}, {10, 0, 1, 0}}, -2, 0.5, {{0, -2, 1.5}, {10, -2, 1.5}}},
      {"the L corner", {{0, 0, 0, 0}, {10, 0, 0, 0}, {10, 10, 0, 0}}, 2, 0, {{0, 2, 0}, {8, 2, 0}, {8, 10, 0}}},
      {"three collinear vertices", {{0, 0, 0, 0}, {5, 0, 0, 0}, {10, 0, 0, 0}}, 2, 0, {{0, 2, 0}, {5, 2, 0}, {10, 2, 0}}},
      {"a vertex 0.0009 from the next is dropped", {{0, 0, 0, 0}, {5, 0, 0, 0}, {5.0009, 0, 0, 0}, {10, 0, 0, 0}}, 1,
       0, {{0, 1, 0}, {5.0009, 1, 0}, {10, 1, 0}}},
      {"a vertex 0.001 from the next stays", {{0, 0, 0, 0}, {5, 0, 0, 0}, {5.001, 0, 0, 0}, {10, 0, 0, 0}}, 1, 0,
       {{0, 1, 0}, {5, 1, 0}, {5.001, 1, 0}, {10, 1, 0}}},
      {"an inner arc becomes its chord", {{0, 0, 0, 0}, {10, 0, 0, -1}, {10 + 2 * r, 0, 0, 0}, {26, 0, 0, 0}}, 4, 0,
       {{0, 4, 0}, {10, 4, 0}, {16, 4, 0}, {26, 4, 0}}},
      {"an inner first arc goes with vertex 0", {{0, 0, 0, -1}, {6, 0, 0, 0}, {16, 0, 0, 0}}, 4, 0,
       {{6, 4, 0}, {16, 4, 0}}},
      {"an inner last arc goes with the last vertex", {{0, 0, 0, 0}, {10, 0, 0, -1}, {16, 0, 0, 0}}, 4, 0,
       {{0, 4, 0}, {10, 4, 0}}},
  };
  for (const OffsetCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one project, so the index check after the loop covers the offset polylines
    // side by side.
    const std::uint16_t p = AddPolyline(f, a, c.line);
    f.OffsetPLine(a, p, c.offset, c.dz);
    const std::vector<geo_nee> got = Vertices(p);
    // Has to stop the test on a mismatch, because the loop below indexes the expected list by the
    // resulting vertex number.
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t v = 0; v < got.size(); ++v) {
      EXPECT_NEAR(got[v].north, c.expected[v].north, 1e-5) << v;
      EXPECT_NEAR(got[v].east, c.expected[v].east, 1e-5) << v;
      EXPECT_NEAR(got[v].elev, c.expected[v].elev, 1e-9) << v;
      // Zero holds for the arc cases too: an arc that turned inside out is straight afterwards or
      // has gone with its vertex.
      EXPECT_EQ(f.PLineBulge(a, p, static_cast<std::uint16_t>(v)), 0.0) << v;
    }
  }
  EXPECT_EQ(qj3_test::CheckPolylineIndex(f), "");
}

TEST_F(QJ3Offset, ArcsKeepTheirCentreWithTheRadiusChanged)
{
  // A bulge is the tangent of a quarter of the swept angle, so 90 degrees gives tan(22.5 degrees),
  // about 0.414.
  const double quarter = std::tan(std::numbers::pi / 8);
  struct Case {
    double bulge, offset, radius;
  };
  // A positive bulge turns left and has its centre on the left, so moving right by 1 gives 10 + 1
  // = 11. A negative bulge has it on the right and gives 9, as does a positive one moved left.
  for (const Case c : {Case{quarter, 1, 11}, Case{-quarter, 1, 9}, Case{quarter, -1, 9}}) {
    // A quarter circle of radius 10 (chord 10 * sqrt(2)).
    const std::uint16_t p = AddPolyline(f, a, {{0, 0, 0, c.bulge}, {10, 10, 0, 0}});
    ASSERT_NEAR(f.PLineBulgeRadius(a, p, 0), 10, 1e-9);
    f.OffsetPLine(a, p, c.offset, 0);
    EXPECT_NEAR(f.PLineBulgeRadius(a, p, 0), c.radius, 1e-6);
    // Both ends move along their radii, so the swept angle, and with it the size of the bulge, is
    // unchanged.
    EXPECT_NEAR(std::fabs(f.PLineBulge(a, p, 0)), quarter, 1e-9);
    EXPECT_EQ(f.PLineBulge(a, p, 0) < 0, c.bulge < 0);
  }
  // A closed polyline: the closing arc is offset like the others.
  const std::uint16_t closed = AddPolyline(f, a, {{0, 0, 0, 0}, {10, 0, 0, 0}, {10, 10, 0, 0.2}}, true);
  // Vertex 2 is the last, so its bulge bends the segment back to vertex 0. The radius is chord *
  // (1 + b * b) / (4 * b) = 14.142 * 1.04 / 0.8, about 18.385. An offset of -1 moves towards the
  // centre on the left and leaves about 17.385.
  const double before = f.PLineBulgeRadius(a, closed, 2);
  f.OffsetPLine(a, closed, -1, 0);
  EXPECT_GT(f.PLineBulge(a, closed, 2), 0.0);
  EXPECT_NEAR(f.PLineBulgeRadius(a, closed, 2), before - 1, 1e-3);
}

TEST_F(QJ3Offset, MergeJoinsAtTheMidpointOfTheEndsThatMeet)
{
  const std::uint16_t A = AddPolyline(f, a, {{0, 0, 0, 0.25}, {10, 0, 0, 0}});
  AddPolyline(f, a, {{10.0005, 0, 0, 0}, {20, 0, 0, 0}, {20, 5, 0, 0}});
  // The ends lie 0.0005 apart, inside the 0.001 tolerance, and become one vertex at 10.00025. That
  // leaves 2 + 3 - 1 = 4 vertices, and as both sources are gone the result is number 0.
  const std::uint16_t merged = f.MergePLines(a, {A, 1}, 0.001);
  ASSERT_EQ(merged, 0);
  ASSERT_EQ(f.NumberOfPLines(a, 1), 1);
  ASSERT_EQ(f.PLineVCount(a, merged), 4);
  EXPECT_NEAR(f.PLineNEZ(a, merged, 1).north, 10.00025, 1e-12);
  EXPECT_EQ(f.PLineBulge(a, merged, 0), 0.25);
  EXPECT_EQ(f.PLineNEZ(a, merged, 3).east, 5.0);

  // B's end meets A's start: B goes in front, unreversed; reversed walks negate the bulges.
  CQJ3File g;
  const std::uint16_t l = g.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
  AddPolyline(g, l, {{0, 0, 0, 0}, {5, 0, 0, 0}});
  AddPolyline(g, l, {{-5, 0, 0, 0}, {0, 0, 0, 0}});
  AddPolyline(g, l, {{5, 9, 0, 0}, {5, 0, 0, 0.5}, {0, 0, 0, 0}}); // not chained: 5,0 ends first
  // After the purge the untouched polyline is first and the merged one last.
  EXPECT_EQ(g.MergePLines(l, {0, 1}, 0.001), 1);
  EXPECT_EQ(g.PLineNEZ(l, 1, 0).north, -5.0);
  EXPECT_EQ(g.PLineVCount(l, 1), 3);

  // A polyline that meets no end: nothing changes.
  CQJ3File h;
  const std::uint16_t m = h.CreateNewLayer(CString(L"M"), 1, nullptr, nullptr);
  AddPolyline(h, m, {{0, 0, 0, 0}, {5, 0, 0, 0}});
  AddPolyline(h, m, {{50, 0, 0, 0}, {60, 0, 0, 0}});
  // 0xFFFF is the answer for no merge; the same comes back below for a layer number that does not
  // exist.
  EXPECT_EQ(h.MergePLines(m, {0, 1}, 0.001), 0xFFFF);
  EXPECT_EQ(h.NumberOfPLines(m, 1), 2);
  EXPECT_EQ(h.MergePLines(9, {0}, 0.001), 0xFFFF);
}

// A closed polyline ends where it starts, after its closing segment: joined to another polyline
// at its first vertex it keeps that segment, arc and all, walked either way round.
TEST_F(QJ3Offset, MergeKeepsTheClosingSegmentOfAClosedPolyline)
{
  const double quarter = std::tan(std::numbers::pi / 8);
  const std::vector<V> square{{0, 0, 0, 0}, {10, 0, 0, 0}, {10, 10, 0, 0}, {0, 10, 0, quarter}};
  const struct {
    const char* what;
    std::vector<V> tail;
    // Opening the square repeats its start as a fifth vertex. With the two of the tail, less the
    // one they share, that makes 6.
    std::vector<V> expected; // the merged polyline's vertices with their bulges
  } cases[] = {
      {"the square in front of the tail, walked backwards",
       {{0, 0, 0, 0}, {-5, 0, 0, 0}},
       {{0, 0, 0, -quarter}, {0, 10, 0, 0}, {10, 10, 0, 0}, {10, 0, 0, 0}, {0, 0, 0, 0}, {-5, 0, 0, 0}}},
      {"the square behind the tail, walked as stored",
       {{-5, 0, 0, 0}, {0, 0, 0, 0}},
       {{-5, 0, 0, 0}, {0, 0, 0, 0}, {10, 0, 0, 0}, {10, 10, 0, 0}, {0, 10, 0, quarter}, {0, 0, 0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CQJ3File g;
    const std::uint16_t l = g.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
    const std::uint16_t closed = AddPolyline(g, l, square, true);
    const std::uint16_t tail = AddPolyline(g, l, c.tail);
    // Taken before the merge, since the sources no longer exist afterwards. The ends meet exactly,
    // so nothing may be gained or lost, the closing arc included.
    const double length = g.LayerPLineLength(l, false);
    // The tail first: the square is placed against it.
    const std::uint16_t merged = g.MergePLines(l, {tail, closed}, 0.001);
    ASSERT_NE(merged, 0xFFFF);
    ASSERT_EQ(g.NumberOfPLines(l, 1), 1);
    ASSERT_EQ(g.PLineVCount(l, merged), c.expected.size());
    for (std::uint16_t v = 0; v < c.expected.size(); ++v) {
      EXPECT_NEAR(g.PLineNEZ(l, merged, v).north, c.expected[v].n, 1e-12) << v;
      EXPECT_NEAR(g.PLineNEZ(l, merged, v).east, c.expected[v].e, 1e-12) << v;
      EXPECT_NEAR(g.PLineBulge(l, merged, v), c.expected[v].bulge, 1e-12) << v;
    }
    EXPECT_NEAR(g.PLineLength(l, merged, false), length, 1e-9);
  }
}

TEST_F(QJ3Offset, ArcsAreCutIntoChordsWithinTheTolerance)
{
  const std::uint16_t p =
      AddPolyline(f, a, {{0, 0, 0, std::tan(std::numbers::pi / 8)}, {10, 10, 0, 0}, {20, 10, 0, 0}});
  std::vector<geo_nee> points;
  f.ExplodePLineBulge(a, p, 0, 0.01, points);
  // With radius 10 and a tolerance of 0.01 a chord may span 2 * acos(1 - 0.01 / 10), about 0.0894
  // radians. A quarter circle needs 1.5708 / 0.0894 = 17.6, hence 18 chords and 19 points.
  ASSERT_EQ(points.size(), 19u); // start, 17 intermediate points, end
  EXPECT_EQ(points.front().north, 0.0);
  EXPECT_NEAR(points.back().north, 10.0, 1e-9);
  EXPECT_NEAR(points.back().east, 10.0, 1e-9);
  CGeoArc arc;
  ASSERT_TRUE(f.GetPLineBulgeArc(a, p, 0, arc));
  const geo_nee centre{arc.CentrePt().Northing(), arc.CentrePt().Easting(), 0};
  for (const geo_nee& q : points)
    EXPECT_NEAR(geo_horz_dist(centre, q), 10.0, 1e-9);
  // The vector still holds the 19 points of the arc, so finding it empty shows that a straight
  // segment clears the output.
  f.ExplodePLineBulge(a, p, 1, 0.01, points);
  EXPECT_TRUE(points.empty());
  // Vertex 2 ends an open polyline and has no segment leaving it.
  f.ExplodePLineBulge(a, p, 2, 0.01, points);
  EXPECT_TRUE(points.empty());
}

} // namespace
