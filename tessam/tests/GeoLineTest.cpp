// Line element.
#include "tessam/GeoLine.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(CGeoLine, EastwardLineMeasuresOffsetAndStation)
{
  CGeoLine line(geo_nee{0, 0, 0}, geo_nee{0, 10, 0});
  CGeoPoint p(-5, 5, 0);
  EXPECT_DOUBLE_EQ(line.GridAzimuth(), M_PI / 2);
  EXPECT_NEAR(line.GridOffset(p), 5.0, 1e-12);
  EXPECT_NEAR(line.GridStation(p), 5.0, 1e-12);
}

TEST(CGeoLine, ZeroLengthGrade)
{
  struct Case {
    double endElevation;
    double grade;
  };
  for (const Case& c : {Case{0.0, 0.0}, Case{0.0001, M_PI / 2}, Case{-0.0002, -M_PI / 2}}) {
    CGeoLine line(geo_nee{1, 1, 0}, geo_nee{1, 1, c.endElevation});
    EXPECT_EQ(line.GridAzimuth(), 0.0);
    EXPECT_EQ(line.GeoidGrade(), c.grade) << c.endElevation;
  }
}

TEST(CGeoLine, PolarSetWithNegativeDistanceRunsBackwards)
{
  CGeoLine line(CGeoPoint(0, 0, 0), 0.0, -10.0, 0.1);
  EXPECT_NEAR(line.EndPt().Northing(), -10.0, 1e-12);
  EXPECT_DOUBLE_EQ(line.GridAzimuth(), M_PI);
  EXPECT_DOUBLE_EQ(line.GeoidGrade(), -0.1);
  EXPECT_NEAR(line.EndPt().Elevation(), 10 * std::tan(-0.1), 1e-12);
}

TEST(CGeoLine, HorzPointBehindStartFollowsGrade)
{
  CGeoLine line(geo_nee{0, 0, 0}, geo_nee{10, 0, 1});
  CGeoPoint p;
  line.GridHorzPoint(-5, p);
  EXPECT_NEAR(p.Northing(), -5, 1e-12);
  EXPECT_NEAR(p.Elevation(), -0.5, 1e-12);
  CGeoPoint o;
  line.GridHorzOffsetPoint(5, 2, o, 0.0);
  EXPECT_NEAR(o.Northing(), 5, 1e-12);
  EXPECT_NEAR(o.Easting(), 2, 1e-12); // right of a northward line is east
}

TEST(CGeoLine, IntersectionTable)
{
  struct Case {
    geo_nee b0, b1;
    std::uint16_t bits;
    double station;
    double north, east;
  };
  // First line from (0,0) to (0,10) eastward, tolerance 0.001.
  const Case cases[] = {
      {{-5, 4, 0}, {5, 4, 0}, 0x01, 4.0, 0, 4},   // interior crossing
      {{0, 4, 0}, {0, 6, 0}, 0x06, 6.0, 0, 6},    // collinear, inside: farther end
      {{0, 4, 0}, {0, 15, 0}, 0x07, 10.0, 0, 10}, // collinear, running past the end
      {{0, 5, 0}, {5, 5, 0}, 0x05, 5.0, 0, 5},    // end point on the line
      {{1, 0, 0}, {1, 10, 0}, 0x00, 0, 0, 0},     // parallel, apart
      {{-5, 14, 0}, {5, 14, 0}, 0x00, 0, 0, 0},   // crossing beyond the end
  };
  for (const Case& c : cases) {
    CGeoLine a(geo_nee{0, 0, 0}, geo_nee{0, 10, 0});
    CGeoLine b(c.b0, c.b1);
    double station = -1;
    CGeoPoint p(99, 99, 99);
    const std::uint16_t bits = a.Intersection(b, station, p, 0.001);
    EXPECT_EQ(bits, c.bits) << c.b0.east << "," << c.b1.east;
    if (bits) {
      EXPECT_NEAR(station, c.station, 1e-9);
      EXPECT_NEAR(p.Northing(), c.north, 1e-9);
      EXPECT_NEAR(p.Easting(), c.east, 1e-9);
    }
  }
}

TEST(CGeoLine, UnsetEndGivesUnsetEveryTime)
{
  CGeoLine line(geo_nee{0, 0, 0}, geo_nee{GEO_UNSET, 1, 0});
  EXPECT_EQ(line.GridHDistance(), GEO_UNSET);
  EXPECT_EQ(line.GridHDistance(), GEO_UNSET);
  EXPECT_EQ(line.GridAzimuth(), GEO_UNSET);
}

TEST(CGeoLine, CircleIntersections)
{
  CGeoLine line(geo_nee{0, 0, 0}, geo_nee{0, 10, 0});
  CGeoPoint p1, p2;
  ASSERT_TRUE(line.GridIntersectionPointFromEndpoints(6, 8, p1, p2));
  EXPECT_NEAR(std::hypot(p1.Northing(), p1.Easting()), 6, 1e-9);
  EXPECT_NEAR(std::hypot(p2.Northing(), p2.Easting() - 10), 8, 1e-9);
  EXPECT_LT(p1.Northing(), 0); // right-hand solution of an eastward line lies south
  EXPECT_FALSE(line.GridIntersectionPointFromEndpoints(2, 3, p1, p2));
  EXPECT_FALSE(line.GridIntersectionPointFromEndpoints(1, 20, p1, p2)); // one circle inside the other
  ASSERT_TRUE(line.GridIntersectionPointFromEndpoints(4, 6, p1, p2));
  EXPECT_NEAR(p1.Easting(), 4, 1e-12);
}

TEST(CGeoLine, CirclesAboutOneCentreDoNotIntersect)
{
  // A line whose ends coincide: equal circles about them meet everywhere, so no two points are
  // theirs; the points come back as the line's ends, not as points that are no number.
  CGeoLine line(geo_nee{100, 200, 5}, geo_nee{100, 200, 5});
  for (const double r : {0.5, 5.0, 1000.0}) {
    CGeoPoint p1, p2;
    EXPECT_FALSE(line.GridIntersectionPointFromEndpoints(r, r, p1, p2)) << r;
    EXPECT_EQ(p1.Northing(), 100) << r;
    EXPECT_EQ(p2.Easting(), 200) << r;
  }
  CGeoPoint p1, p2;
  EXPECT_FALSE(line.GridIntersectionPointFromEndpoints(3, 4, p1, p2)) << "unequal circles about one centre";
}
