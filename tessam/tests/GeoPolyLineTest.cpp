// Polyline, offset and polygon merge.
#include "tessam/GeoPolyLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

CGeoPolyLine Square(int closed, double size = 10)
{
  const std::vector<geo_nee> pts{{0, 0, 0}, {0, size, 0}, {size, size, 0}, {size, 0, 0}};
  return CGeoPolyLine(pts, closed);
}

geo_nee At(const CGeoPointArray& a, int i)
{
  CGeoPoint p = a[i];
  return p.Grid();
}

} // namespace

TEST(CGeoPolyLine, AreaAndLengthOfOpenAndClosedSquare)
{
  CGeoPolyLine closed = Square(1);
  EXPECT_DOUBLE_EQ(closed.ClosedArea(), 100);
  EXPECT_DOUBLE_EQ(closed.Length(), 40);
  CGeoPolyLine open = Square(0);
  EXPECT_DOUBLE_EQ(open.Length(), 30);
  EXPECT_EQ(open.ClosedArea(), GEO_UNSET);
}

TEST(CGeoPolyLine, HorzPointAtEndsOfRange)
{
  CGeoPolyLine open = Square(0);
  open.Length();
  CGeoPoint p;
  open.GridHorzPoint(30, p);
  EXPECT_FALSE(p.Ok2DGrid());
  open.GridHorzPoint(0, p);
  EXPECT_EQ(p.Easting(), 0);
  open.GridHorzPoint(10, p); // end of the first segment: start of the next
  EXPECT_NEAR(p.Easting(), 10, 1e-12);
  EXPECT_NEAR(p.Northing(), 0, 1e-12);
}

TEST(CGeoPolyLine, InsideTests)
{
  CGeoPolyLine sq = Square(1);
  CGeoPoint vertex(0, 0, 0), inside(5, 5, 0), nearEdge(-0.05, 5, 0), outside(20, 20, 0);
  EXPECT_EQ(sq.IsInside(vertex, 0), 1);
  EXPECT_EQ(sq.IsInside(inside, 0), 1);
  EXPECT_EQ(sq.IsInside(nearEdge, 0), 0);
  EXPECT_EQ(sq.IsInside(nearEdge, 0.1), 1);
  EXPECT_EQ(sq.IsInside(outside, 0.1), 0);
  CGeoPolyLine open = Square(0);
  EXPECT_EQ(open.IsInside(inside, 0), 0);
}

TEST(CGeoPolyLine, ClosestPointNeedsElevations)
{
  const std::vector<geo_nee> flat{{0, 0, GEO_UNSET}, {0, 10, GEO_UNSET}};
  CGeoPolyLine line(flat, 0);
  CGeoPoint x(3, 5, 0), out(7, 7, 7);
  line.ClosestPointOnPolyline(x, out);
  EXPECT_EQ(out.Northing(), 7);
  const std::vector<geo_nee> rising{{0, 0, 0}, {0, 10, 10}};
  CGeoPolyLine line3(rising, 0);
  line3.ClosestPointOnPolyline(x, out);
  EXPECT_NEAR(out.Easting(), 5, 1e-9);
  EXPECT_NEAR(out.Elevation(), 5, 1e-9);
}

TEST(CGeoPolyLine, FindPartialWrapsAroundAClosedRing)
{
  CGeoPolyLine sq = Square(1);
  CGeoPoint a(10, 5, 0); // on segment 2 (10,10)->(10,0)
  CGeoPoint b(0, 5, 0);  // on segment 0 (0,0)->(0,10)
  CGeoPolyLine part;
  ASSERT_EQ(sq.FindPartial(a, b, part, 0.001), 1);
  ASSERT_EQ(part.GetSize(), 4);
  const double expected[4][2] = {{10, 5}, {10, 0}, {0, 0}, {0, 5}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(At(part, i).north, expected[i][0], 1e-9) << i;
    EXPECT_NEAR(At(part, i).east, expected[i][1], 1e-9) << i;
  }
  CGeoPoint off(50, 50, 0);
  EXPECT_EQ(sq.FindPartial(off, b, part, 0.001), 0);
  EXPECT_EQ(part.GetSize(), 0);
}

// A ring cut down to a part of itself, between two of its own vertices among others, becomes the
// part a copy of it would give.
TEST(CGeoPolyLine, FindPartialIntoItselfCutsItDown)
{
  CGeoPolyLine equal = Square(1), expected;
  CGeoPoint a(10, 5, 0), b(0, 5, 0);
  ASSERT_EQ(equal.FindPartial(a, b, expected, 0.001), 1);
  ASSERT_EQ(expected.GetSize(), 4);
  CGeoPolyLine sq = Square(1);
  ASSERT_EQ(sq.FindPartial(a, b, sq, 0.001), 1);
  ASSERT_EQ(sq.GetSize(), expected.GetSize());
  for (int i = 0; i < sq.GetSize(); ++i) {
    EXPECT_NEAR(At(sq, i).north, At(expected, i).north, 1e-9) << i;
    EXPECT_NEAR(At(sq, i).east, At(expected, i).east, 1e-9) << i;
  }
}

TEST(CGeoPolyLine, RemoveLoopsCutsAFigureEight)
{
  // Goes east, turns north, west across the first leg's line and back south through it.
  const std::vector<geo_nee> pts{{0, 0, 0}, {0, 10, 0}, {5, 10, 0}, {5, 5, 0}, {-5, 5, 0}, {-5, 0, 0}};
  CGeoPolyLine line(pts, 0);
  line.RemoveLoops();
  ASSERT_EQ(line.GetSize(), 4);
  EXPECT_NEAR(At(line, 1).east, 5, 1e-9); // the crossing point
  EXPECT_NEAR(At(line, 1).north, 0, 1e-9);
  EXPECT_NEAR(At(line, 2).north, -5, 1e-9);
}

TEST(CGeoPolyLine, RemoveLoopsKeepsAClosedSquareWhoseLastVertexRepeatsTheFirst)
{
  // No segment crosses another: the last one meets the first only at the closing vertex.
  for (const bool repeated : {false, true}) {
    SCOPED_TRACE(repeated);
    std::vector<geo_nee> pts{{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}};
    if (repeated)
      pts.push_back(pts.front());
    CGeoPolyLine sq(pts, 1);
    sq.RemoveLoops();
    ASSERT_EQ(sq.GetSize(), static_cast<int>(pts.size()));
    for (int i = 0; i < sq.GetSize(); ++i) {
      EXPECT_NEAR(At(sq, i).north, pts[i].north, 1e-9) << i;
      EXPECT_NEAR(At(sq, i).east, pts[i].east, 1e-9) << i;
    }
    EXPECT_EQ(sq.IsClosed(), 1);
    EXPECT_DOUBLE_EQ(sq.ClosedArea(), 100);
  }
}

TEST(CGeoPolyLine, DensifyLeavesLastGapBetweenStepAndTwoSteps)
{
  const std::vector<geo_nee> pts{{0, 0, 0}, {0, 10, 10}};
  CGeoPolyLine line(pts, 0);
  line.Densify(1.0);
  ASSERT_EQ(line.GetSize(), 10); // 0, 1..8, 10
  EXPECT_NEAR(At(line, 8).east, 8, 1e-9);
  EXPECT_NEAR(At(line, 8).elev, 8, 1e-9);
  line.Densify(0.0); // no meaning: unchanged, and it ends
  EXPECT_EQ(line.GetSize(), 10);
}

TEST(CGeoPolyLine, AddSegmentChainsAndCloses)
{
  CGeoPolyLine line;
  CGeoLine s1(geo_nee{0, 0, 0}, geo_nee{0, 1, 0});
  CGeoLine s2(geo_nee{0, 1, 0}, geo_nee{1, 1, 0});
  CGeoLine s3(geo_nee{1, 1, 0}, geo_nee{0, 0, 0});
  CGeoLine far(geo_nee{9, 9, 0}, geo_nee{8, 8, 0});
  EXPECT_EQ(line.AddSegment(s1), 1);
  EXPECT_EQ(line.AddSegment(s2), 1);
  EXPECT_EQ(line.AddSegment(far), 0);
  EXPECT_EQ(line.AddSegment(s3), 1);
  EXPECT_EQ(line.IsClosed(), 1);
  EXPECT_EQ(line.GetSize(), 3);
  EXPECT_EQ(line.AddSegment(s1), 0);
}

TEST(CGeoPolyLine, IntersectionThroughAVertexReportsItOnce)
{
  CGeoPolyLine sq = Square(1);
  CGeoLine diagonal(geo_nee{-5, -5, 0}, geo_nee{15, 15, 0});
  CGeoPointArray hits;
  EXPECT_NE(sq.Intersection(diagonal, hits, 0.001), 0);
  ASSERT_EQ(hits.GetSize(), 2);
  EXPECT_NEAR(At(hits, 0).north, 0, 1e-9);
  EXPECT_NEAR(At(hits, 1).north, 10, 1e-9);
}

TEST(CGeoPolyLine, IntersectionThroughTheFirstVertexReportsItOnceWhenTheLastRepeatsIt)
{
  // The closed 10 m square, once with four vertices and once with the first repeated as a fifth.
  const struct {
    geo_nee from, to;
    std::vector<geo_nee> hits; // in order along the line
  } cases[] = {
      {{-5, -5, 0}, {15, 15, 0}, {{0, 0, 0}, {10, 10, 0}}}, // through the first vertex and the third
      {{-5, -5, 0}, {5, 5, 0}, {{0, 0, 0}}},                // into the square through the first vertex
      {{5, -5, 0}, {5, 15, 0}, {{5, 0, 0}, {5, 10, 0}}},    // across the closing side and the second
  };
  for (const bool repeated : {false, true}) {
    std::vector<geo_nee> pts{{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}};
    if (repeated)
      pts.push_back(pts.front());
    CGeoPolyLine sq(pts, 1);
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << (repeated ? "repeated " : "") << c.to.north << "," << c.to.east);
      CGeoLine line(c.from, c.to);
      CGeoPointArray hits;
      EXPECT_NE(sq.Intersection(line, hits, 0.001), 0);
      ASSERT_EQ(hits.GetSize(), static_cast<int>(c.hits.size()));
      for (int i = 0; i < hits.GetSize(); ++i) {
        EXPECT_NEAR(At(hits, i).north, c.hits[i].north, 1e-9) << i;
        EXPECT_NEAR(At(hits, i).east, c.hits[i].east, 1e-9) << i;
      }
    }
  }
}

TEST(CGeoPolyLine, SelfAssignmentKeepsPoints)
{
  CGeoPolyLine sq = Square(1);
  CGeoPolyLine& alias = sq;
  sq = alias;
  EXPECT_EQ(sq.GetSize(), 4);
  EXPECT_EQ(sq.IsClosed(), 1);
}

TEST(CGeoPolyLineOffset, OpenLineToTheRightIsSouthOfAnEastwardLine)
{
  const std::vector<geo_nee> pts{{0, 0, 0}, {0, 10, 0}};
  CGeoPolyLine line(pts, 0);
  line.Offset(2, GEO_UNSET, nullptr, nullptr);
  ASSERT_EQ(line.GetSize(), 2);
  EXPECT_NEAR(At(line, 0).north, -2, 1e-9);
  EXPECT_NEAR(At(line, 1).east, 10, 1e-9);
}

TEST(CGeoPolyLineOffset, InflateAndDeflateIgnoreOrientation)
{
  for (bool reversed : {false, true}) {
    CGeoPolyLine sq = Square(1);
    if (reversed)
      sq.Reverse();
    CGeoPolyLine bigger = sq;
    bigger.InflatePolygon(1, GEO_UNSET, nullptr, nullptr);
    EXPECT_NEAR(bigger.ClosedArea(), 144, 1e-4) << reversed;
    CGeoPolyLine smaller = sq;
    smaller.DeflatePolygon(1, GEO_UNSET, nullptr, nullptr);
    EXPECT_NEAR(smaller.ClosedArea(), 64, 1e-4) << reversed;
  }
}

// A vertex that repeats its neighbour (the closing vertex of an outline repeating the first, a point
// entered twice, or one a rounding off) gives the offset of the line without the repeat: every
// point lies on a corner of the offset square, and inflating never shrinks. At site coordinates as
// at the origin.
TEST(CGeoPolyLineOffset, RepeatedVerticesOffsetAsTheLineWithoutThem)
{
  for (const double north : {0.0, 5000000.0}) {
    const double east = north / 10;
    const geo_nee a{north, east, 0}, b{north, east + 10, 0}, c{north + 10, east + 10, 0},
        d{north + 10, east, 0};
    const geo_nee b2{north, std::nextafter(b.east, 1e300), 0};
    const std::vector<std::vector<geo_nee>> outlines = {
        {a, b, c, d, a}, {a, a, b, c, d}, {a, b, b, c, d}, {a, b, b2, c, d}, {a, b, c, c, c, d}};
    for (std::size_t which = 0; which < outlines.size(); ++which) {
      for (const double grow : {1.0, -1.0}) {
        CGeoPolyLine outline(outlines[which], 1);
        if (grow > 0)
          outline.InflatePolygon(1, GEO_UNSET, nullptr, nullptr);
        else
          outline.DeflatePolygon(1, GEO_UNSET, nullptr, nullptr);
        EXPECT_NEAR(outline.ClosedArea(), grow > 0 ? 144 : 64, 1e-4) << which << " " << north;
        ASSERT_EQ(outline.GetSize(), static_cast<int>(outlines[which].size()));
        for (int i = 0; i < outline.GetSize(); ++i) {
          const geo_nee p = At(outline, i);
          const double n = p.north - north, e = p.east - east;
          // The corners are met from lines 1e10 m long: a few micrometres.
          EXPECT_NEAR(std::fabs(n - 5), 5 + grow, 1e-5) << which << " " << north << " " << i;
          EXPECT_NEAR(std::fabs(e - 5), 5 + grow, 1e-5) << which << " " << north << " " << i;
        }
      }
    }
    // An open line east then north, its start, corner or end repeated: 2 to the right of it.
    const std::vector<std::vector<geo_nee>> lines = {{a, a, b, c}, {a, b, b, c}, {a, b, c, c}};
    const double expected[3][2] = {{-2, 0}, {-2, 12}, {10, 12}}; // north, east from a
    for (std::size_t which = 0; which < lines.size(); ++which) {
      CGeoPolyLine line(lines[which], 0);
      line.Offset(2, GEO_UNSET, nullptr, nullptr);
      ASSERT_EQ(line.GetSize(), 4);
      for (int i = 0; i < 4; ++i) {
        // Each input vertex gives the offset of the distinct vertex it repeats.
        const int distinct = std::min(2, std::max(0, i - (i > static_cast<int>(which) ? 1 : 0)));
        const geo_nee p = At(line, i);
        EXPECT_NEAR(p.north - north, expected[distinct][0], 1e-5) << which << " " << north << " " << i;
        EXPECT_NEAR(p.east - east, expected[distinct][1], 1e-5) << which << " " << north << " " << i;
      }
    }
  }
}

TEST(CGeoPolyLineOffset, ArcsFanAroundConvexCorners)
{
  CGeoPolyLine sq = Square(1);
  sq.InflatePolygon(1, M_PI / 8, nullptr, nullptr);
  // Each corner: the fan 0, pi/8 ... (pi/2 when rounding lets the last step land on it) and the
  // outgoing normal.
  EXPECT_GE(sq.GetSize(), 4 * 5);
  EXPECT_LE(sq.GetSize(), 4 * 6);
  for (const CGeoPoint& constPoint : static_cast<const std::vector<CGeoPoint>&>(sq)) {
    CGeoPoint p = constPoint;
    const double dn = std::max({0.0, -p.Northing(), p.Northing() - 10});
    const double de = std::max({0.0, -p.Easting(), p.Easting() - 10});
    EXPECT_NEAR(std::hypot(dn, de), 1.0, 1e-6);
  }
}

TEST(CGeoPolyLineOffset, SlopeCallbackRaisesOffsetPoints)
{
  const std::vector<geo_nee> pts{{0, 0, 0}, {0, 10, 0}, {10, 10, 0}};
  CGeoPolyLine line(pts, 0);
  auto slope = [](CGeoPoint&, double, void*) { return 0.5; };
  line.Offset(-3, GEO_UNSET, slope, nullptr);
  ASSERT_EQ(line.GetSize(), 3);
  EXPECT_NEAR(At(line, 0).elev, -3 * std::tan(0.5), 1e-9); // first point: lowered
  EXPECT_NEAR(At(line, 2).elev, 3 * std::tan(0.5), 1e-9);
  EXPECT_NEAR(At(line, 1).elev, std::hypot(3, 3) * std::tan(0.5), 1e-6);
}

TEST(CGeoPolyLineOffset, MergeTwoSquaresSharingAnEdge)
{
  const std::vector<geo_nee> a{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
  const std::vector<geo_nee> b{{0, 1, 0}, {0, 2, 0}, {1, 2, 0}, {1, 1, 0}};
  CGeoPolyLine merged;
  ASSERT_EQ(merged.MergePolygons(CGeoPolyLine(a, 1), CGeoPolyLine(b, 1)), 1);
  EXPECT_EQ(merged.GetSize(), 6);
  EXPECT_EQ(merged.IsClosed(), 1);
  EXPECT_NEAR(merged.ClosedArea(), 2.0, 1e-12);

  const std::vector<geo_nee> c{{1, 1, 0}, {1, 2, 0}, {2, 2, 0}, {2, 1, 0}};
  CGeoPolyLine untouched;
  EXPECT_EQ(untouched.MergePolygons(CGeoPolyLine(a, 1), CGeoPolyLine(c, 1)), 0);
  EXPECT_EQ(untouched.GetSize(), 0);
}

TEST(CGeoPolyLine, PolygonsOverlapByVertices)
{
  struct Case {
    double shift;
    int closed;
    int expected;
  };
  for (const Case& c : {Case{5, 1, 1}, Case{20, 1, 0}, Case{5, 0, 0}}) {
    CGeoPolyLine a = Square(c.closed);
    const std::vector<geo_nee> pts{{c.shift, c.shift, 0}, {c.shift, c.shift + 10, 0}, {c.shift + 10, c.shift + 10, 0}};
    CGeoPolyLine b(pts, 0); // read as a ring whatever its flag
    EXPECT_EQ(a.PolygonsOverlap(&b, 0), c.expected) << c.shift << "," << c.closed;
  }
}
