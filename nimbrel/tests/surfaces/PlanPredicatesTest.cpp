// The plan tests the grid updater decides cell membership with: line against segment, segment
// and triangle against a cell square, touching within the tolerance, and the fallbacks for
// figures reduced to a point or a segment.
#include "nimbrel/PlanPredicates.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Nimbrel::plan;

Vector P(double x, double z, double y = 0.0)
{
  return Vector(x, y, z);
}

const Square kUnit{0.0, 0.0, 1.0, 1.0};

TEST(PlanPredicates, LineMeetsSegmentByTheSegmentsRangeOnly)
{
  struct Case {
    const char* what;
    Vector a, b, c, d;
    bool meets;
    Vector at;
  };
  const Case cases[] = {
      {"crossing in the middle", P(0, 0), P(2, 2), P(0, 2), P(2, 0), true, P(1, 1)},
      // The line has no ends: the crossing lies beyond b.
      {"beyond the line's points", P(0, 0), P(0.5, 0.5), P(0, 2), P(2, 0), true, P(1, 1)},
      {"at the segment's start", P(0, 0), P(1, 0), P(0, 0), P(0, 5), true, P(0, 0)},
      {"at the segment's end", P(0, 5), P(1, 5), P(0, 0), P(0, 5), true, P(0, 5)},
      {"past the segment's end", P(0, 6), P(1, 6), P(0, 0), P(0, 5), false, P(0, 0)},
      {"parallel", P(0, 0), P(1, 0), P(0, 1), P(5, 1), false, P(0, 0)},
      {"collinear", P(0, 0), P(1, 0), P(2, 0), P(5, 0), false, P(0, 0)},
      // A denominator below 1e-6 counts as parallel.
      {"nearly parallel", P(0, 0), P(1, 0), P(0, 1), P(1000, 1.0000000001), false, P(0, 0)},
      {"elevations ignored", P(0, 0, 7), P(2, 2, -3), P(0, 2, 100), P(2, 0, 100), true, P(1, 1, 100)},
  };
  for (const Case& c : cases) {
    Vector at(-9, -9, -9);
    EXPECT_EQ(LineMeetsSegment(c.a, c.b, c.c, c.d, &at), c.meets) << c.what;
    if (c.meets) {
      EXPECT_NEAR(at.X, c.at.X, 1e-12) << c.what;
      EXPECT_NEAR(at.Y, c.at.Y, 1e-12) << c.what;
      EXPECT_NEAR(at.Z, c.at.Z, 1e-12) << c.what;
    }
  }
}

TEST(PlanPredicates, SegmentAgainstSquare)
{
  struct Case {
    const char* what;
    Vector a, b;
    Square square;
    bool meets;
  };
  const Case cases[] = {
      {"inside", P(0.2, 0.2), P(0.8, 0.7), kUnit, true},
      {"crossing through", P(-1, 0.5), P(2, 0.5), kUnit, true},
      {"cutting a corner", P(-0.5, 0.4), P(0.4, 1.3), kUnit, true},
      {"missing a corner", P(-0.5, 1.1), P(0.4, 2.0), kUnit, false},
      {"ending short", P(-3, 0.5), P(-0.1, 0.5), kUnit, false},
      {"along an edge", P(-1, 1), P(2, 1), kUnit, true},
      {"touching within 1e-6", P(-1, 1.0000005), P(2, 1.0000005), kUnit, true},
      {"apart by 2e-6", P(-1, 1.000002), P(2, 1.000002), kUnit, false},
      {"end touching the corner", P(1.0000005, 1.0000005), P(3, 3), kUnit, true},
      // A diagonal passing the corner (1, 1) at a distance of about 7e-6.
      {"diagonal near a corner", P(2, 0.00001), P(0.00001, 2), kUnit, false},
      {"diagonal through a corner", P(2, 0), P(0, 2), Square{0, 0, 1, 1}, true},
      // Reduced to a point: the first end in the closed square, with no tolerance.
      {"point inside", P(0.5, 0.5), P(0.5, 0.5, 3), kUnit, true},
      {"point on the border", P(1, 0.5), P(1, 0.5, 3), kUnit, true},
      {"point just outside", P(1.0000005, 0.5), P(1.0000005, 0.5), kUnit, false},
      {"ends within 1e-6", P(0.5, 0.5), P(0.5000005, 0.5000005, 0.0000005), kUnit, true},
      {"ends within 1e-6, first outside", P(1.0000001, 0.5), P(0.9999999, 0.5), kUnit, false},
      // A square reduced to a point: the point on the segment.
      {"point square on the segment", P(0, 0), P(2, 2), Square{1, 1, 1, 1}, true},
      {"point square off the segment", P(0, 0), P(2, 2), Square{1, 1.00001, 1, 1.00001}, false},
      // A square of zero width: the segment along its diagonal (left, top) - (right, bottom).
      {"flat square crossed", P(-1, 0.5), P(1, 0.5), Square{0, 0, 0, 1}, true},
      {"flat square missed", P(-1, 1.5), P(1, 1.5), Square{0, 0, 0, 1}, false},
      {"flat square collinear apart", P(0, 2), P(0, 3), Square{0, 0, 0, 1}, false},
      {"flat square collinear overlapping", P(0, 0.5), P(0, 3), Square{0, 0, 0, 1}, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SegmentMeetsSquare(c.a, c.b, c.square), c.meets) << c.what;
}

TEST(PlanPredicates, TriangleAgainstSquare)
{
  struct Case {
    const char* what;
    Triangle t;
    Square square;
    bool meets;
  };
  const Case cases[] = {
      {"square inside the triangle", Triangle(P(-5, -5), P(5, -5), P(0, 5)), kUnit, true},
      {"triangle inside the square", Triangle(P(0.1, 0.1), P(0.9, 0.1), P(0.5, 0.9)), kUnit, true},
      {"overlapping", Triangle(P(0.5, 0.5), P(3, 0.5), P(3, 3)), kUnit, true},
      // The bounding rectangles overlap, but the hypotenuse passes beyond the corner (1, 1).
      {"beyond the hypotenuse", Triangle(P(3, 0), P(3, 3), P(0, 3)), kUnit, false},
      {"hypotenuse through the corner", Triangle(P(2, 0), P(2, 2), P(0, 2)), kUnit, true},
      {"hypotenuse cutting the corner", Triangle(P(1.8, 0), P(1.8, 1.8), P(0, 1.8)), kUnit, true},
      {"either winding", Triangle(P(0, 1.8), P(1.8, 1.8), P(1.8, 0)), kUnit, true},
      {"either winding, apart", Triangle(P(0, 3), P(3, 3), P(3, 0)), kUnit, false},
      {"corner touching within 1e-6", Triangle(P(1.0000005, 1), P(3, 1), P(3, 3)), kUnit, true},
      {"apart by 2e-6", Triangle(P(1.000002, 0), P(3, 0), P(3, 3)), kUnit, false},
      // Fallbacks.
      {"three coinciding corners inside", Triangle(P(0.5, 0.5), P(0.5, 0.5), P(0.5000001, 0.5)), kUnit, true},
      {"three coinciding corners outside", Triangle(P(1.5, 0.5), P(1.5, 0.5), P(1.5, 0.5)), kUnit, false},
      {"zero-length first edge is a segment", Triangle(P(-1, 0.5), P(-1, 0.5, 4), P(2, 0.5)), kUnit, true},
      {"zero-length second edge is a segment", Triangle(P(-1, 2.5), P(2, 0.5), P(2, 0.5)), kUnit, false},
      {"zero-length third edge is a segment", Triangle(P(-1, -1), P(2, 2), P(-1, -1)), kUnit, true},
      {"collinear corners", Triangle(P(-1, 0.5), P(0, 0.5), P(3, 0.5)), kUnit, true},
      {"collinear corners apart", Triangle(P(-3, 0.5), P(-2, 0.5), P(-1, 0.5)), kUnit, false},
      {"point square in the triangle", Triangle(P(0, 0), P(4, 0), P(0, 4)), Square{1, 1, 1, 1}, true},
      {"point square outside", Triangle(P(0, 0), P(4, 0), P(0, 4)), Square{3, 3, 3, 3}, false},
      {"flat square crossing", Triangle(P(0, 0), P(4, 0), P(0, 4)), Square{1, -1, 1, 1}, true},
      {"flat square apart", Triangle(P(0, 0), P(4, 0), P(0, 4)), Square{5, 0, 5, 1}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TriangleMeetsSquare(c.t, c.square), c.meets) << c.what;
}

TEST(PlanPredicates, PointsOnSegmentsAndInTriangles)
{
  const Triangle t(P(0, 0), P(4, 0), P(0, 4));
  EXPECT_TRUE(PointInTriangle(P(1, 1), t));
  EXPECT_TRUE(PointInTriangle(P(2, 2), t));         // on the hypotenuse
  EXPECT_TRUE(PointInTriangle(P(2.0000005, 2), t)); // within 1e-6 of it
  EXPECT_FALSE(PointInTriangle(P(2.00001, 2), t));
  EXPECT_FALSE(PointInTriangle(P(-0.1, 1), t));
  EXPECT_TRUE(PointOnSegment(P(1, 1), P(0, 0), P(2, 2)));
  EXPECT_FALSE(PointOnSegment(P(3, 3), P(0, 0), P(2, 2))); // on the line, past the end
  EXPECT_TRUE(PointOnSegment(P(2.0000005, 2), P(0, 0), P(2, 2)));
  EXPECT_TRUE(SegmentMeetsSegment(P(0, 0), P(2, 2), P(0, 2), P(2, 0)));
  EXPECT_FALSE(SegmentMeetsSegment(P(0, 0), P(1, 1), P(0, 3), P(3, 0)));
  EXPECT_FALSE(SegmentMeetsSegment(P(0, 0), P(1, 0), P(2, 0), P(3, 0))); // collinear, apart
  EXPECT_TRUE(SegmentMeetsSegment(P(0, 0), P(2, 0), P(1, 0), P(3, 0)));  // collinear, overlapping
}

} // namespace
