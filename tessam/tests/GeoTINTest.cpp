// TIN data model and triangulation.
#include "tessam/GeoTIN.h"
#include "tessam/TriangleCall.h"

#include "morvath/Geo7PTrans.h"
#include "zentha/Geodesy.h"

#include "TinTestSupport.h"

#include <triangle.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <utility>

using tintest::InCircle;
using tintest::RandomPoints;

namespace {

std::set<std::pair<std::uint32_t, std::uint32_t>> EdgeSet(const CGeoTIN& tin)
{
  std::set<std::pair<std::uint32_t, std::uint32_t>> edges;
  for (std::uint32_t e = 0; e < tin.NumberOfEdges(); ++e) {
    const geotin_Edge* edge = tin.NthEdge(e);
    edges.insert(std::minmax(edge->point0, edge->point1));
  }
  return edges;
}

std::uint32_t FindPoint(const CGeoTIN& tin, const geo_nee& p)
{
  for (std::uint32_t i = 0; i < tin.NumberOfPoints(); ++i)
    if (tin.NthPoint(i)->nee.north == p.north && tin.NthPoint(i)->nee.east == p.east)
      return i;
  return GEOTIN_NONE;
}

// A TIN's points as east, north, elevation triples and its triangles' corners, as the TIN data
// setters take them.
void TinData(const CGeoTIN& tin, std::vector<double>& coordinates, std::vector<int>& corners)
{
  for (std::uint32_t i = 0; i < tin.NumberOfPoints(); ++i) {
    const geo_nee& p = tin.NthPoint(i)->nee;
    coordinates.insert(coordinates.end(), {p.east, p.north, p.elev});
  }
  for (std::uint32_t t = 0; t < tin.NumberOfTriangles(); ++t)
    for (std::uint32_t p : tin.NthTriangle(t)->point)
      corners.push_back(static_cast<int>(p));
}

// A TIN's edges as (point, point, triangle, triangle), -1 for none.
using Edge = std::tuple<int, int, int, int>;
std::vector<Edge> EdgeTable(const CGeoTIN& tin)
{
  std::vector<Edge> edges;
  for (std::uint32_t e = 0; e < tin.NumberOfEdges(); ++e) {
    const geotin_Edge& x = *tin.NthEdge(e);
    edges.emplace_back(int(x.point0), int(x.point1), int(x.triangle0), int(x.triangle1));
  }
  return edges;
}

} // namespace

TEST(CGeoTIN, NewTinIsEmpty)
{
  CGeoTIN tin;
  EXPECT_EQ(tin.NumberOfPoints(), 0u);
  EXPECT_EQ(tin.NumberOfTriangles(), 0u);
  EXPECT_EQ(tin.NumberOfRegions(), 0u);
  EXPECT_EQ(tin.MaxNorthing(), -1e308);
  EXPECT_EQ(tin.MinEasting(), 1e308);
  EXPECT_FALSE(tin.IsAUsefulSurface());
  EXPECT_EQ(tin.GetFileExtension(), CString(L"TN3"));
  EXPECT_EQ(tin.GetSurfaceType(), geosurf_TIN);
  CGeoPoint p(1, 1, 0);
  EXPECT_EQ(tin.Triangle(p, false), GEOTIN_NONE);
}

TEST(CGeoTIN, SwitchTextFollowsFlags)
{
  struct Case {
    std::uint16_t flags;
    double angle, area;
    const char* text;
  };
  const Case cases[] = {
      {2, 0, 0, "pnzQcSY"},
      {66, 0, 0, "pnzQcSY"},
      {64, 0, 0, "pnzQSY"},
      {0x30, 0.349066, 2, "pnzQSYa2.000q20.000"},
      {0x04 | 0x08 | 0x80, 0, 0, "pnzQsi"},
      {0x01, 0, 0, "pnzQY"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CGeoTIN::SwitchText(c.flags, c.angle, c.area), c.text) << c.flags;
}

TEST(CGeoTIN, TriangulateRefusesTooFewOrCollinearPoints)
{
  CGeoTIN tin;
  const geo_nee two[2] = {{0, 0, 0}, {1, 1, 0}};
  tin.AddPoints(2, two, nullptr, GEOTIN_PT_ACTIVE);
  geotin_Error error = geotin_NoError;
  EXPECT_EQ(tin.Triangulate(CGeoTIN::kConvexHull, 0, 0, &error), 0);
  EXPECT_EQ(error, geotin_BadInput);
  EXPECT_EQ(tin.NumberOfPoints(), 2u);

  const geo_nee third{2, 2, 0};
  tin.AddPoints(1, &third, nullptr, GEOTIN_PT_ACTIVE);
  error = geotin_NoError;
  EXPECT_EQ(tin.Triangulate(CGeoTIN::kConvexHull, 0, 0, &error), 0);
  EXPECT_EQ(error, geotin_BadInput);
  EXPECT_EQ(tin.NumberOfPoints(), 3u); // unchanged
  EXPECT_EQ(tin.NumberOfTriangles(), 0u);
}

TEST(CGeoTIN, SquareGivesTwoTrianglesOneRegion)
{
  CGeoTIN tin;
  tintest::Square(tin);
  ASSERT_EQ(tin.NumberOfTriangles(), 2u);
  EXPECT_EQ(tin.NumberOfEdges(), 5u);
  EXPECT_EQ(tin.NumberOfRegions(), 1u);
  EXPECT_EQ(tin.NumberOfHoles(), 0u);
  EXPECT_TRUE(tin.IsAUsefulSurface());
  EXPECT_DOUBLE_EQ(tin.Area(), 100.0);
  int interior = 0, boundary = 0;
  for (std::uint32_t e = 0; e < tin.NumberOfEdges(); ++e)
    (tin.NthEdge(e)->flags == GEOTIN_EDGE_INTERIOR ? interior : boundary)++;
  EXPECT_EQ(interior, 1);
  EXPECT_EQ(boundary, 4);
  const geotin_Polygon* region = tin.NthRegion(0);
  EXPECT_EQ(region->count, 4u);
  for (std::uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(tin.NthPoint(i)->status, GEOTIN_PT_ACTIVE | GEOTIN_PT_BOUNDARY);
  // The seed is the centroid of the triangle beside the first boundary edge.
  std::uint32_t firstBoundary = 0;
  while (!(tin.NthEdge(firstBoundary)->flags & GEOTIN_EDGE_BOUNDARY))
    ++firstBoundary;
  const geotin_Triangle* t = tin.NthTriangle(tin.NthEdge(firstBoundary)->triangle0);
  double n = 0, e = 0;
  for (std::uint32_t p : t->point) {
    n += tin.NthPoint(p)->nee.north / 3;
    e += tin.NthPoint(p)->nee.east / 3;
  }
  EXPECT_NEAR(region->seed.north, n, 1e-12);
  EXPECT_NEAR(region->seed.east, e, 1e-12);
  // Four region sides were appended as segments.
  EXPECT_EQ(tin.NumberOfLineSegments(), 4u);
  EXPECT_EQ(tin.NthSegment(0)->marker, geotin_RegionBoundary);
}

TEST(CGeoTIN, SquareWithHoleGivesRegionAndHole)
{
  CGeoTIN tin;
  ASSERT_TRUE(tintest::SquareWithHole(tin));
  EXPECT_EQ(tin.NumberOfRegions(), 1u);
  ASSERT_EQ(tin.NumberOfHoles(), 1u);
  EXPECT_NEAR(tin.Area(), 900.0 - 100.0, 1e-9);
  const geotin_Polygon* hole = tin.NthHole(0);
  EXPECT_EQ(hole->count, 4u);
  // The seed lies 1e-5 inside the hole from the midpoint of its first boundary edge.
  const geotin_Edge* e = tin.NthEdge(*std::min_element(hole->edges, hole->edges + hole->count));
  const geo_nee& a = tin.NthPoint(e->point0)->nee;
  const geo_nee& b = tin.NthPoint(e->point1)->nee;
  const double distance =
      std::hypot(hole->seed.north - (a.north + b.north) / 2, hole->seed.east - (a.east + b.east) / 2);
  EXPECT_NEAR(distance, 1e-5, 1e-9);
  EXPECT_GT(hole->seed.north, 10);
  EXPECT_LT(hole->seed.north, 20);
  EXPECT_GT(hole->seed.east, 10);
  EXPECT_LT(hole->seed.east, 20);
  CGeoPoint inHole(15, 15, 0);
  EXPECT_EQ(tin.Triangle(inHole, false), GEOTIN_NONE);
  CGeoPoint onSurface(5, 5, 0);
  EXPECT_NE(tin.Triangle(onSurface, false), GEOTIN_NONE);
}

TEST(CGeoTIN, RandomPointsGiveADelaunayTriangulationKeepingEveryPoint)
{
  const std::vector<geo_nee> pts = RandomPoints(2000, 11);
  CGeoTIN tin;
  ASSERT_EQ(tin.AddPoints(static_cast<std::uint32_t>(pts.size()), pts.data(), nullptr, GEOTIN_PT_ACTIVE), 1);
  geotin_Error error = geotin_NoError;
  ASSERT_EQ(tin.Triangulate(CGeoTIN::kConvexHull, 0, 0, &error), 1);
  ASSERT_EQ(tin.NumberOfPoints(), pts.size());
  for (std::size_t i = 0; i < pts.size(); ++i) {
    EXPECT_EQ(tin.NthPoint(static_cast<std::uint32_t>(i))->nee.north, pts[i].north);
    EXPECT_EQ(tin.NthPoint(static_cast<std::uint32_t>(i))->nee.elev, pts[i].elev);
  }
  // Euler: every point is a vertex of the hull triangulation (2n - 2 - h triangles).
  std::vector<bool> used(pts.size(), false);
  for (std::uint32_t t = 0; t < tin.NumberOfTriangles(); ++t)
    for (std::uint32_t p : tin.NthTriangle(t)->point)
      used[p] = true;
  EXPECT_EQ(std::count(used.begin(), used.end(), false), 0);
  // Empty circumcircles: checked through each interior edge's opposite vertex (local = global).
  int violations = 0;
  for (std::uint32_t e = 0; e < tin.NumberOfEdges(); ++e) {
    const geotin_Edge* edge = tin.NthEdge(e);
    if (edge->flags & GEOTIN_EDGE_BOUNDARY)
      continue;
    const geotin_Triangle* t0 = tin.NthTriangle(edge->triangle0);
    const geotin_Triangle* t1 = tin.NthTriangle(edge->triangle1);
    std::uint32_t opposite = GEOTIN_NONE;
    for (std::uint32_t p : t1->point)
      if (p != edge->point0 && p != edge->point1)
        opposite = p;
    ASSERT_NE(opposite, GEOTIN_NONE);
    if (InCircle(tin.NthPoint(t0->point[0])->nee, tin.NthPoint(t0->point[1])->nee,
                 tin.NthPoint(t0->point[2])->nee, tin.NthPoint(opposite)->nee))
      ++violations;
  }
  EXPECT_EQ(violations, 0);
  // Plane normals point up for the library's counter-clockwise triangles.
  for (std::uint32_t t = 0; t < tin.NumberOfTriangles(); ++t)
    EXPECT_GT(tin.NthTriangle(t)->normal[2], 0.0f);
}

TEST(CGeoTIN, BreakLinesSurviveAndConstrainTheTriangulation)
{
  std::vector<geo_nee> pts = RandomPoints(800, 5);
  CGeoTIN tin;
  tin.AddPoints(static_cast<std::uint32_t>(pts.size()), pts.data(), nullptr, GEOTIN_PT_ACTIVE);
  const geo_nee line1[3] = {{100, 100, 5}, {500, 520, 6}, {900, 880, 7}};
  const geo_nee line2[2] = {{850, 100, 3}, {700, 300, 4}};
  ASSERT_EQ(tin.AddBreakLine(3, line1), 1);
  ASSERT_EQ(tin.AddBreakLine(2, line2), 1);
  geotin_Error error = geotin_NoError;
  ASSERT_EQ(tin.Triangulate(CGeoTIN::kConvexHull, 0, 0, &error), 1) << error;
  const auto edges = EdgeSet(tin);
  auto requireEdge = [&](const geo_nee& a, const geo_nee& b) {
    const std::uint32_t ia = FindPoint(tin, a), ib = FindPoint(tin, b);
    ASSERT_NE(ia, GEOTIN_NONE);
    ASSERT_NE(ib, GEOTIN_NONE);
    EXPECT_TRUE(edges.count(std::minmax(ia, ib))) << a.north << "," << a.east;
  };
  requireEdge(line1[0], line1[1]);
  requireEdge(line1[1], line1[2]);
  requireEdge(line2[0], line2[1]);
  int breakEdges = 0;
  for (std::uint32_t e = 0; e < tin.NumberOfEdges(); ++e)
    if (tin.NthEdge(e)->flags & GEOTIN_EDGE_BREAKLINE)
      ++breakEdges;
  EXPECT_EQ(breakEdges, 3);
  int breakSegments = 0;
  for (std::uint32_t s = 0; s < tin.NumberOfLineSegments(); ++s)
    if (tin.NthSegment(s)->marker == geotin_BreakLine)
      ++breakSegments;
  EXPECT_EQ(breakSegments, 3);
  // Constrained Delaunay: only break-line edges may fail the empty-circle test.
  for (std::uint32_t e = 0; e < tin.NumberOfEdges(); ++e) {
    const geotin_Edge* edge = tin.NthEdge(e);
    if ((edge->flags & GEOTIN_EDGE_BOUNDARY) || (edge->flags & GEOTIN_EDGE_BREAKLINE))
      continue;
    const geotin_Triangle* t0 = tin.NthTriangle(edge->triangle0);
    const geotin_Triangle* t1 = tin.NthTriangle(edge->triangle1);
    std::uint32_t opposite = GEOTIN_NONE;
    for (std::uint32_t p : t1->point)
      if (p != edge->point0 && p != edge->point1)
        opposite = p;
    EXPECT_FALSE(InCircle(tin.NthPoint(t0->point[0])->nee, tin.NthPoint(t0->point[1])->nee,
                          tin.NthPoint(t0->point[2])->nee, tin.NthPoint(opposite)->nee));
  }
}

// The edges a triangulation takes from the triangulator's neighbours are the ones the edge
// builder makes from the same points and triangles when it finds the neighbours itself: the same
// edges in the same order with the same ends, sides and kinds, the same edges per triangle slot,
// the same planes and area (the break-line mark is added by the triangulation alone).
TEST(CGeoTIN, TriangulationEdgesAreThoseTheEdgeBuilderMakes)
{
  std::vector<geo_nee> pts = RandomPoints(1500, 21);
  pts.push_back(pts[7]); // duplicates are dropped on the way in
  pts.push_back(pts[300]);
  CGeoTIN tin;
  tin.AddPoints(static_cast<std::uint32_t>(pts.size()), pts.data(), nullptr, GEOTIN_PT_ACTIVE);
  const geo_nee line[3] = {{120, 110, 5}, {480, 530, 6}, {880, 900, 7}};
  ASSERT_EQ(tin.AddBreakLine(3, line), 1);
  const geo_nee hole[4] = {{600.5, 150.5, 1}, {600.5, 350.5, 1}, {800.5, 350.5, 1}, {800.5, 150.5, 1}};
  std::vector<std::uint32_t> loop;
  for (const geo_nee& p : hole)
    loop.push_back(tin.AddUniquePoint(p, 1e-8));
  ASSERT_EQ(tin.CreateHole(4, loop.data()), 1);
  geotin_Error error = geotin_NoError;
  ASSERT_EQ(tin.Triangulate(CGeoTIN::kConvexHull, 0, 0, &error), 1) << error;
  ASSERT_EQ(tin.NumberOfHoles(), 1u);

  std::vector<double> coordinates;
  std::vector<int> corners;
  TinData(tin, coordinates, corners);
  CGeoTIN built;
  ASSERT_EQ(built.SetBasicTINData(coordinates.data(), tin.NumberOfPoints(), corners.data(),
                                  tin.NumberOfTriangles(), &error),
            1);
  ASSERT_EQ(built.NumberOfTriangles(), tin.NumberOfTriangles());
  ASSERT_EQ(built.NumberOfEdges(), tin.NumberOfEdges());
  int breakLines = 0;
  for (std::uint32_t e = 0; e < tin.NumberOfEdges(); ++e) {
    const geotin_Edge& a = *tin.NthEdge(e);
    const geotin_Edge& b = *built.NthEdge(e);
    EXPECT_EQ(a.point0, b.point0) << e;
    EXPECT_EQ(a.point1, b.point1) << e;
    EXPECT_EQ(a.triangle0, b.triangle0) << e;
    EXPECT_EQ(a.triangle1, b.triangle1) << e;
    EXPECT_EQ(a.flags & ~GEOTIN_EDGE_BREAKLINE, b.flags) << e;
    breakLines += (a.flags & GEOTIN_EDGE_BREAKLINE) ? 1 : 0;
  }
  EXPECT_GE(breakLines, 2);
  double area = 0;
  for (std::uint32_t j = 0; j < tin.NumberOfTriangles(); ++j) {
    const geotin_Triangle& a = *tin.NthTriangle(j);
    const geotin_Triangle& b = *built.NthTriangle(j);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(a.edge[k], b.edge[k]) << j;
      EXPECT_EQ(a.normal[k], b.normal[k]) << j;
    }
    area += geo_triangle_area(tin.NthPoint(a.point[0])->nee, tin.NthPoint(a.point[1])->nee,
                              tin.NthPoint(a.point[2])->nee);
  }
  EXPECT_DOUBLE_EQ(tin.Area(), area);
}

// The TIN takes the library's result as it is: its points (the active input points in order, then
// those it added) and its triangles with their corners in its order, whether the library writes
// them into lists handed to it or into lists it makes itself.
TEST(CGeoTIN, TriangulationTakesTheLibrarysPointsAndTrianglesAsTheyAre)
{
  struct Case {
    const char* name;
    std::uint16_t flags;
    double minAngle;
    bool inactiveFirst; // two inactive points ahead of the active ones
    bool breakLine;     // from the first active point to the second
  };
  const Case cases[] = {
      {"hull", CGeoTIN::kConvexHull, 0, false, false},
      {"inactive points", CGeoTIN::kConvexHull, 0, true, false},
      {"break line", CGeoTIN::kConvexHull, 0, false, true},
      {"added points", CGeoTIN::kConvexHull | CGeoTIN::kQuality | CGeoTIN::kNoSteinerLimit, 0.5, false, false},
  };
  const std::vector<geo_nee> pts = RandomPoints(600, 31);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CGeoTIN tin;
    if (c.inactiveFirst) {
      const geo_nee dead[2] = {{-50, -50, 0}, {2000, 2000, 0}};
      ASSERT_EQ(tin.AddPoints(2, dead, nullptr, 0), 1);
    }
    ASSERT_EQ(tin.AddPoints(static_cast<std::uint32_t>(pts.size()), pts.data(), nullptr, GEOTIN_PT_ACTIVE), 1);
    std::vector<int> segments, segmentMarkers;
    if (c.breakLine) {
      ASSERT_EQ(tin.AddSegment(0, 1, geotin_BreakLine), 1);
      segments = {0, 1};
      segmentMarkers = {geotin_BreakLine};
    }
    std::vector<REAL> xy, z;
    std::vector<int> markers(pts.size(), GEOTIN_PT_ACTIVE);
    for (const geo_nee& p : pts) {
      xy.insert(xy.end(), {p.east, p.north});
      z.push_back(p.elev);
    }
    triangulateio in{}, out{};
    in.numberofpoints = static_cast<int>(pts.size());
    in.numberofpointattributes = 1;
    in.pointlist = xy.data();
    in.pointattributelist = z.data();
    in.pointmarkerlist = markers.data();
    in.numberofsegments = static_cast<int>(segmentMarkers.size());
    in.segmentlist = segments.data();
    in.segmentmarkerlist = segmentMarkers.data();
    in.numberofcorners = 3;
    ASSERT_EQ(tessam_RunTriangle(CGeoTIN::SwitchText(c.flags, c.minAngle, 0).c_str(), &in, &out), 0);

    geotin_Error error = geotin_NoError;
    ASSERT_EQ(tin.Triangulate(c.flags, c.minAngle, 0, &error), 1) << error;
    ASSERT_EQ(tin.NumberOfPoints(), static_cast<std::uint32_t>(out.numberofpoints));
    if (c.flags & CGeoTIN::kQuality) {
      EXPECT_GT(tin.NumberOfPoints(), pts.size());
    }
    for (std::uint32_t i = 0; i < tin.NumberOfPoints(); ++i) {
      const geo_nee& p = tin.NthPoint(i)->nee;
      ASSERT_EQ(p.east, out.pointlist[2 * i]) << i;
      ASSERT_EQ(p.north, out.pointlist[2 * i + 1]) << i;
      ASSERT_EQ(p.elev, out.pointattributelist[i]) << i;
    }
    ASSERT_EQ(tin.NumberOfTriangles(), static_cast<std::uint32_t>(out.numberoftriangles));
    for (std::uint32_t t = 0; t < tin.NumberOfTriangles(); ++t) {
      for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(tin.NthTriangle(t)->point[k], static_cast<std::uint32_t>(out.trianglelist[3 * t + k])) << t;
      }
    }
    for (void* list : {static_cast<void*>(out.pointlist), static_cast<void*>(out.pointattributelist),
                       static_cast<void*>(out.pointmarkerlist), static_cast<void*>(out.trianglelist),
                       static_cast<void*>(out.neighborlist), static_cast<void*>(out.segmentlist),
                       static_cast<void*>(out.segmentmarkerlist)})
      std::free(list);
  }
}

TEST(CGeoTIN, PlainLineSurvivesAndInactivePointsDoNotShiftIndices)
{
  CGeoTIN tin;
  // An inactive point first: every later index shifts when the library numbers its input.
  const geo_nee dead{500, 500, 0};
  tin.AddPoints(1, &dead, nullptr, 0);
  const geo_nee outer[4] = {{0, 0, 0}, {0, 30, 0}, {30, 30, 0}, {30, 0, 0}};
  const geo_nee inner[4] = {{10, 10, 1}, {10, 20, 1}, {20, 20, 1}, {20, 10, 1}};
  tin.AddPoints(4, outer, nullptr, GEOTIN_PT_ACTIVE);
  tin.AddPoints(4, inner, nullptr, GEOTIN_PT_ACTIVE);
  const std::uint32_t loop[4] = {5, 6, 7, 8};
  ASSERT_EQ(tin.CreateHole(4, loop), 1);
  ASSERT_EQ(tin.AddSegment(1, 3, geotin_PlainLine), 1); // diagonal of the outer square
  ASSERT_EQ(tin.AddSegment(0, 2, geotin_BreakLine), 1); // from the inactive point: dropped
  geotin_Error error = geotin_NoError;
  ASSERT_EQ(tin.Triangulate(CGeoTIN::kConvexHull, 0, 0, &error), 1) << error;
  EXPECT_EQ(tin.NumberOfPoints(), 8u);
  ASSERT_EQ(tin.NumberOfHoles(), 1u);
  CGeoPoint inHole(15, 15, 0);
  EXPECT_EQ(tin.Triangle(inHole, false), GEOTIN_NONE);
  EXPECT_NEAR(tin.Area(), 800.0, 1e-9);
  int plain = 0, breaks = 0;
  for (std::uint32_t s = 0; s < tin.NumberOfLineSegments(); ++s) {
    const geotin_LineSegment* seg = tin.NthSegment(s);
    if (seg->marker == geotin_PlainLine) {
      ++plain;
      // Still joins (0,0) and (30,30) after renumbering.
      EXPECT_EQ(tin.NthPoint(seg->point0)->nee.north, 0);
      EXPECT_EQ(tin.NthPoint(seg->point1)->nee.north, 30);
      EXPECT_EQ(tin.NthPoint(seg->point1)->nee.east, 30);
    }
    if (seg->marker == geotin_BreakLine)
      ++breaks;
  }
  EXPECT_EQ(plain, 1);
  EXPECT_EQ(breaks, 0);
}

TEST(CGeoTIN, LibraryFailureComesBackAsAStatus)
{
  // Fewer than three vertices make the library give up (it would end the process).
  REAL points[6] = {0, 0, 1, 0, 0, 1};
  triangulateio in{}, out{};
  in.numberofpoints = 2;
  in.pointlist = points;
  in.numberofcorners = 3;
  EXPECT_EQ(tessam_RunTriangle("zQ", &in, &out), 1);
  // And the library still works afterwards.
  triangulateio in2{}, out2{};
  in2.numberofpoints = 3;
  in2.pointlist = points;
  in2.numberofcorners = 3;
  EXPECT_EQ(tessam_RunTriangle("zQ", &in2, &out2), 0);
  EXPECT_EQ(out2.numberoftriangles, 1);
  std::free(out2.pointlist);
  std::free(out2.pointmarkerlist);
  std::free(out2.trianglelist);
}

TEST(CGeoTIN, CreateTrianglesMergesCornersAndBuildsEdges)
{
  const geo_nee corners[9] = {{0, 0, 0},  {0, 10, 0},        {10, 0, 0},        // first
                              {0, 10, 0}, {10, 10, 0},       {10, 0.000001, 0}, // shares an edge
                              {5, 5, 0},  {5, 5.0000001, 0}, {6, 6, 0}};        // collapses
  CGeoTIN tin;
  geotin_Error error = geotin_NoError;
  ASSERT_EQ(tin.CreateTriangles(3, corners, nullptr, nullptr, &error, 0.001), 1);
  EXPECT_EQ(tin.NumberOfTriangles(), 2u);
  EXPECT_EQ(tin.NumberOfEdges(), 5u);
  int interior = 0;
  for (std::uint32_t e = 0; e < tin.NumberOfEdges(); ++e)
    interior += tin.NthEdge(e)->flags == GEOTIN_EDGE_INTERIOR;
  EXPECT_EQ(interior, 1);
  EXPECT_EQ(tin.NumberOfRegions(), 1u);
  EXPECT_TRUE(tin.IsModified());

  auto cancel = [](void*, double) { return 0; };
  CGeoTIN other;
  EXPECT_EQ(other.CreateTriangles(3, corners, cancel, nullptr, &error, 0.001), 0);
  EXPECT_EQ(error, geotin_Cancelled);
}

// Four triangles on one side (points 0 and 1), alternately on either hand of it: the sides pair
// in the order the triangles come, the first with the second and the third with the fourth, so
// the side is two edges.
TEST(CGeoTIN, SetTINDataPairsTrianglesOnOneSideInTheirOrder)
{
  const double coordinates[] = {0, 0, 0, 10, 0, 0, 5, 5, 0, 5, -5, 0, 5, 8, 0, 5, -8, 0};
  const int triangles[] = {0, 1, 2, 1, 0, 3, 0, 1, 4, 1, 0, 5};
  CGeoTIN tin;
  geotin_Error error = geotin_NoError;
  tin.SetTINData(coordinates, 6, triangles, 4, nullptr, 0, nullptr, nullptr, &error);
  ASSERT_EQ(tin.NumberOfTriangles(), 4u);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> sides;
  for (std::uint32_t e = 0; e < tin.NumberOfEdges(); ++e) {
    const geotin_Edge* edge = tin.NthEdge(e);
    if (std::min(edge->point0, edge->point1) == 0 && std::max(edge->point0, edge->point1) == 1)
      sides.emplace_back(edge->triangle0, edge->triangle1);
  }
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected{{0, 1}, {2, 3}};
  EXPECT_EQ(sides, expected);
}

// Triangles that share more than one side with another, or a side with two others: a triangle
// whose neighbours across two sides are one triangle loses its corners (and keeps no edges and a
// zero plane), and the sides of a pair used three times pair in triangle order.
TEST(CGeoTIN, SetTINDataGivesOddTrianglesTheirEdges)
{
  const double coordinates[] = {0, 0, 0, 10, 0, 0, 5, 5, 0, 5, -5, 0, 5, 9, 0};
  const struct {
    const char* what;
    std::vector<int> triangles;
    std::vector<std::array<int, 3>> edgesOfTriangles; // all -1: the triangle lost its corners
    std::vector<Edge> edges;
  } cases[] = {
      {"the same corners twice",
       {0, 1, 2, 1, 0, 3, 2, 0, 1},
       {{-1, -1, -1}, {0, 1, 2}, {-1, -1, -1}},
       {{1, 0, 1, -1}, {0, 3, 1, -1}, {3, 1, 1, -1}}},
      {"the same corners reversed", {0, 1, 2, 2, 1, 0}, {{-1, -1, -1}, {-1, -1, -1}}, {}},
      {"a side of three triangles",
       {0, 1, 2, 1, 0, 3, 0, 1, 4, 1, 2, 4},
       {{0, 1, 2}, {0, 3, 4}, {5, 6, 7}, {1, 8, 6}},
       {{0, 1, 0, 1},
        {1, 2, 0, 3},
        {2, 0, 0, -1},
        {0, 3, 1, -1},
        {3, 1, 1, -1},
        {0, 1, 2, -1},
        {1, 4, 2, 3},
        {4, 0, 2, -1},
        {2, 4, 3, -1}}},
      {"the same corners after a good triangle",
       {0, 1, 3, 0, 1, 2, 1, 0, 3, 1, 2, 4},
       {{-1, -1, -1}, {0, 1, 2}, {-1, -1, -1}, {1, 3, 4}},
       {{0, 1, 1, -1}, {1, 2, 1, 3}, {2, 0, 1, -1}, {2, 4, 3, -1}, {4, 1, 3, -1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CGeoTIN tin;
    ASSERT_EQ(1, tin.SetTINData(coordinates, 5, c.triangles.data(), std::uint32_t(c.triangles.size() / 3), nullptr,
                                0, nullptr, nullptr, nullptr));
    ASSERT_EQ(tin.NumberOfTriangles(), c.edgesOfTriangles.size());
    for (std::uint32_t t = 0; t < tin.NumberOfTriangles(); ++t) {
      const geotin_Triangle& tri = *tin.NthTriangle(t);
      const std::array<int, 3> edges{int(tri.edge[0]), int(tri.edge[1]), int(tri.edge[2])};
      EXPECT_EQ(edges, c.edgesOfTriangles[t]) << "triangle " << t;
      const bool lost = c.edgesOfTriangles[t][0] == -1;
      EXPECT_EQ(lost, tri.point[0] == GEOTIN_NONE) << "triangle " << t;
      EXPECT_EQ(lost, tri.normal[0] == 0 && tri.normal[1] == 0 && tri.normal[2] == 0) << "triangle " << t;
    }
    EXPECT_EQ(EdgeTable(tin), c.edges);
  }
}

// A stored mesh names the triangle across each edge. A triangle takes the edge an earlier
// triangle it names shares with it; any other number (none, out of range, its own, a later
// triangle's, one sharing no side, one left out) gives it an edge of its own, and the same number
// across two of its edges costs it its corners. Deleted triangles and triangles with repeated
// corners are left out, and the others are numbered on without them. Only the points the kept
// triangles use are active, and a point given without a plan position keeps none.
TEST(CGeoTIN, SetTINMeshLinksTheStoredNeighbours)
{
  // Points 0-3 make two triangles on the side 0-1; 4-6 a triangle apart from them; 7, with no
  // plan position, none.
  const double coordinates[] = {0,  0,  0, 10, 0,  0, 5,  5,  0, 5,         -5,        0,
                                20, 20, 0, 30, 20, 0, 25, 30, 0, GEO_UNSET, GEO_UNSET, 3};
  const std::vector<Edge> linked{{0, 1, 0, 1}, {1, 2, 0, -1}, {2, 0, 0, -1}, {0, 3, 1, -1}, {3, 1, 1, -1}};
  const std::vector<Edge> apart{{0, 1, 0, -1}, {1, 2, 0, -1}, {2, 0, 0, -1},
                                {1, 0, 1, -1}, {0, 3, 1, -1}, {3, 1, 1, -1}};
  const struct {
    const char* what;
    std::vector<std::int32_t> mesh; // six numbers a triangle
    std::vector<std::array<int, 3>> edgesOfTriangles;
    std::vector<Edge> edges;
  } cases[] = {
      {"each names the other", {0, 1, 2, 1, -1, -1, 1, 0, 3, 0, -1, -1}, {{0, 1, 2}, {0, 3, 4}}, linked},
      {"neither names the other", {0, 1, 2, -1, -1, -1, 1, 0, 3, -1, -1, -1}, {{0, 1, 2}, {3, 4, 5}}, apart},
      {"the later names the earlier",
       {0, 1, 2, -1, -1, -1, 1, 0, 3, 0, -1, -1},
       {{0, 1, 2}, {0, 3, 4}},
       linked},
      {"the earlier names the later",
       {0, 1, 2, 1, -1, -1, 1, 0, 3, -1, -1, -1},
       {{0, 1, 2}, {3, 4, 5}},
       apart},
      {"out of range, negative and own numbers",
       {0, 1, 2, 7, -5, 0, 1, 0, 3, 1, 2, 99},
       {{0, 1, 2}, {3, 4, 5}},
       apart},
      {"a neighbour sharing no side",
       {0, 1, 2, 1, -1, -1, 4, 5, 6, 0, -1, -1},
       {{0, 1, 2}, {3, 4, 5}},
       {{0, 1, 0, -1}, {1, 2, 0, -1}, {2, 0, 0, -1}, {4, 5, 1, -1}, {5, 6, 1, -1}, {6, 4, 1, -1}}},
      {"a deleted triangle first, named by the last",
       {-1, 5, 7, -1, -1, -1, 0, 1, 2, 2, -1, -1, 1, 0, 3, 1, 0, -1},
       {{0, 1, 2}, {0, 3, 4}},
       linked},
      {"repeated corners between them",
       {0, 1, 2, 2, 1, -1, 0, 0, 1, 0, 2, -1, 1, 0, 3, 0, 1, -1},
       {{0, 1, 2}, {0, 3, 4}},
       linked},
      {"one neighbour across two edges",
       {0, 1, 2, 1, -1, -1, 1, 0, 3, 0, 0, -1},
       {{0, 1, 2}, {-1, -1, -1}},
       {{0, 1, 0, -1}, {1, 2, 0, -1}, {2, 0, 0, -1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CGeoTIN tin;
    geotin_Error error = geotin_NoError;
    const geo_nee origin{6400000.5, 512000.25, 90}; // the elevation is not used
    ASSERT_EQ(1, tin.SetTINMesh(coordinates, 8, origin, c.mesh.data(), std::uint32_t(c.mesh.size() / 6),
                                nullptr, 0, &error));
    // The points the kept triangles use are active, the others not.
    std::set<std::int32_t> used;
    for (std::size_t k = 0; k < c.mesh.size(); k += 6)
      if (c.mesh[k] >= 0 && c.mesh[k] != c.mesh[k + 1] && c.mesh[k + 1] != c.mesh[k + 2] && c.mesh[k] != c.mesh[k + 2])
        used.insert({c.mesh[k], c.mesh[k + 1], c.mesh[k + 2]});
    EXPECT_EQ(tin.NumberOfActivePoints(), used.size());
    auto about = [](double value, double from) { return value == GEO_UNSET ? GEO_UNSET : value + from; };
    for (std::uint32_t i = 0; i < 8; ++i) {
      EXPECT_EQ((tin.NthPoint(i)->status & GEOTIN_PT_ACTIVE) != 0, used.count(std::int32_t(i)) == 1) << i;
      const geo_nee& p = tin.NthPoint(i)->nee;
      EXPECT_EQ(p.north, about(coordinates[3 * i + 1], origin.north)) << i;
      EXPECT_EQ(p.east, about(coordinates[3 * i], origin.east)) << i;
      EXPECT_EQ(p.elev, coordinates[3 * i + 2]) << i;
    }
    ASSERT_EQ(tin.NumberOfTriangles(), c.edgesOfTriangles.size());
    for (std::uint32_t t = 0; t < tin.NumberOfTriangles(); ++t) {
      const geotin_Triangle& tri = *tin.NthTriangle(t);
      const std::array<int, 3> edges{int(tri.edge[0]), int(tri.edge[1]), int(tri.edge[2])};
      EXPECT_EQ(edges, c.edgesOfTriangles[t]) << "triangle " << t;
      EXPECT_EQ(c.edgesOfTriangles[t][0] == -1, tri.point[0] == GEOTIN_NONE) << "triangle " << t;
    }
    EXPECT_EQ(EdgeTable(tin), c.edges);
  }
}

// A triangulation's own mesh, stored with the triangle across each edge, gives the TIN that
// SetTINData makes from the same corners: the same triangles and planes, edges, area, break
// lines and hole. So does it with a triangle deleted (left out, its number naming none). A wrong
// number late in the mesh, naming an earlier triangle without that side, costs only the link it
// breaks: the planes and area made before it are made again, and the side is two edges.
TEST(CGeoTIN, SetTINMeshOfATriangulationEqualsSetTINData)
{
  std::vector<geo_nee> pts = RandomPoints(3000, 5);
  CGeoTIN tin;
  tin.AddPoints(static_cast<std::uint32_t>(pts.size()), pts.data(), nullptr, GEOTIN_PT_ACTIVE);
  const geo_nee hole[4] = {{600.5, 150.5, 1}, {600.5, 350.5, 1}, {800.5, 350.5, 1}, {800.5, 150.5, 1}};
  std::vector<std::uint32_t> loop;
  for (const geo_nee& p : hole)
    loop.push_back(tin.AddUniquePoint(p, 1e-8));
  ASSERT_EQ(tin.CreateHole(4, loop.data()), 1);
  ASSERT_EQ(tin.Triangulate(CGeoTIN::kConvexHull, 0, 0, nullptr), 1);
  std::vector<double> coordinates;
  std::vector<int> corners;
  TinData(tin, coordinates, corners);
  const std::uint32_t count = tin.NumberOfTriangles();
  std::vector<std::int32_t> mesh;
  for (std::uint32_t t = 0; t < count; ++t) {
    const geotin_Triangle& tri = *tin.NthTriangle(t);
    mesh.insert(mesh.end(), tri.point, tri.point + 3);
    for (std::uint32_t e : tri.edge) {
      const geotin_Edge& edge = *tin.NthEdge(e);
      mesh.push_back(std::int32_t(edge.triangle0 == t ? edge.triangle1 : edge.triangle0));
    }
  }
  // A late triangle with an earlier neighbour, and an early triangle without that side.
  std::uint32_t late = count - 1, slot = 0;
  while (late > 0 && !(mesh[6 * late + 3] >= 0 && std::uint32_t(mesh[6 * late + 3]) < late))
    --late;
  const std::int32_t a = mesh[6 * late], b = mesh[6 * late + 1];
  std::int32_t wrong = 0;
  while (std::find(&mesh[6 * wrong], &mesh[6 * wrong] + 3, a) != &mesh[6 * wrong] + 3 ||
         std::find(&mesh[6 * wrong], &mesh[6 * wrong] + 3, b) != &mesh[6 * wrong] + 3)
    ++wrong;
  ASSERT_GT(late, count / 2);
  ASSERT_LT(std::uint32_t(wrong), late);
  const std::vector<int> segments{int(loop[0]), int(loop[1]), int(loop[1]), int(loop[2])};
  constexpr std::uint32_t kDeleted = 17;
  const struct {
    const char* what;
    bool deleted, wrongNumber;
  } cases[] = {{"every triangle kept", false, false},
               {"a triangle deleted", true, false},
               {"a wrong number late in the mesh", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::int32_t> storedMesh = mesh;
    std::vector<int> givenCorners = corners;
    if (c.deleted) {
      storedMesh[6 * kDeleted] = -1;
      givenCorners.erase(givenCorners.begin() + 3 * kDeleted, givenCorners.begin() + 3 * kDeleted + 3);
    }
    if (c.wrongNumber)
      storedMesh[6 * late + 3 + slot] = wrong;
    CGeoTIN stored, given;
    ASSERT_EQ(1, stored.SetTINMesh(coordinates.data(), tin.NumberOfPoints(), geo_nee{0, 0, 0}, storedMesh.data(),
                                   count, segments.data(), 2, nullptr));
    ASSERT_EQ(1, given.SetTINData(coordinates.data(), tin.NumberOfPoints(), givenCorners.data(),
                                  std::uint32_t(givenCorners.size() / 3), segments.data(), 2, nullptr, nullptr,
                                  nullptr));
    ASSERT_EQ(stored.NumberOfTriangles(), given.NumberOfTriangles());
    EXPECT_EQ(stored.Area(), given.Area());
    EXPECT_EQ(stored.NumberOfActiveTriangles(), given.NumberOfActiveTriangles());
    for (std::uint32_t t = 0; t < given.NumberOfTriangles(); ++t) {
      const geotin_Triangle &x = *stored.NthTriangle(t), &y = *given.NthTriangle(t);
      ASSERT_EQ(0, std::memcmp(x.point, y.point, sizeof x.point)) << t;
      ASSERT_EQ(0, std::memcmp(x.normal, y.normal, sizeof x.normal)) << t;
    }
    if (c.wrongNumber) {
      EXPECT_EQ(stored.NumberOfEdges(), given.NumberOfEdges() + 1);
      const geotin_Edge& own = *stored.NthEdge(stored.NthTriangle(late)->edge[slot]);
      EXPECT_EQ(std::tie(own.triangle0, own.triangle1), std::tie(late, GEOTIN_NONE));
      continue;
    }
    for (std::uint32_t t = 0; t < given.NumberOfTriangles(); ++t)
      ASSERT_EQ(0, std::memcmp(stored.NthTriangle(t), given.NthTriangle(t), sizeof(geotin_Triangle))) << t;
    EXPECT_EQ(EdgeTable(stored), EdgeTable(given));
    ASSERT_EQ(stored.NumberOfLineSegments(), given.NumberOfLineSegments());
    for (std::uint32_t k = 0; k < given.NumberOfLineSegments(); ++k) {
      const geotin_LineSegment& x = *stored.NthSegment(k);
      const geotin_LineSegment& y = *given.NthSegment(k);
      EXPECT_EQ(std::tie(x.point0, x.point1, x.marker), std::tie(y.point0, y.point1, y.marker)) << k;
    }
    EXPECT_EQ(stored.NumberOfHoles(), given.NumberOfHoles());
  }
}

TEST(CGeoTIN, SetTINDataReportsRisingProgress)
{
  const std::vector<geo_nee> pts = RandomPoints(300, 3);
  CGeoTIN source;
  source.AddPoints(300, pts.data(), nullptr, GEOTIN_PT_ACTIVE);
  ASSERT_EQ(source.Triangulate(CGeoTIN::kConvexHull, 0, 0, nullptr), 1);
  std::vector<double> coords;
  std::vector<int> tris;
  TinData(source, coords, tris);
  std::vector<double> seen;
  auto record = [](void* data, double percent) {
    static_cast<std::vector<double>*>(data)->push_back(percent);
    return 1;
  };
  CGeoTIN tin;
  ASSERT_EQ(tin.SetTINData(coords.data(), source.NumberOfPoints(), tris.data(), source.NumberOfTriangles(),
                           nullptr, 0, record, &seen, nullptr),
            1);
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[0], 0.0);
  EXPECT_EQ(seen[1], 2.0);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_LT(seen.back(), 100.0);
  EXPECT_EQ(tin.NumberOfEdges(), source.NumberOfEdges());
  EXPECT_NEAR(tin.Area(), source.Area(), 1e-6);

  CGeoTIN basic;
  ASSERT_EQ(basic.SetBasicTINData(coords.data(), source.NumberOfPoints(), tris.data(),
                                  source.NumberOfTriangles(), nullptr),
            1);
  EXPECT_EQ(basic.NumberOfEdges(), source.NumberOfEdges());
  EXPECT_EQ(basic.NumberOfRegions(), 1u);
}

TEST(CGeoTIN, SetBasicTINDataSkipsRepeatedCornersConsistently)
{
  const double coords[12] = {0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, 0}; // east, north, elevation
  const int tris[9] = {0, 0, 1, 0, 1, 2, 0, 2, 3};                    // first one is degenerate
  CGeoTIN tin;
  ASSERT_EQ(tin.SetBasicTINData(coords, 4, tris, 3, nullptr), 1);
  EXPECT_EQ(tin.NumberOfTriangles(), 2u);
  EXPECT_EQ(tin.NumberOfEdges(), 5u);
  EXPECT_EQ(tin.NumberOfRegions(), 1u);
}

TEST(CGeoTIN, EdgeDeflectionAndRecordQueries)
{
  CGeoTIN flat;
  const geo_nee pts[4] = {{0, 0, 5}, {0, 10, 5}, {10, 10, 5}, {10, 0, 5}};
  flat.AddPoints(4, pts, nullptr, GEOTIN_PT_ACTIVE);
  ASSERT_EQ(flat.Triangulate(CGeoTIN::kConvexHull, 0, 0, nullptr), 1);
  for (std::uint32_t e = 0; e < flat.NumberOfEdges(); ++e) {
    if (flat.NthEdge(e)->flags & GEOTIN_EDGE_BOUNDARY)
      EXPECT_EQ(flat.EdgeDeflection(e), GEO_UNSET);
    else
      EXPECT_NEAR(flat.EdgeDeflection(e), 0.0, 1e-12);
  }
  EXPECT_EQ(flat.EdgeDeflection(99), GEO_UNSET);
  std::uint32_t e0, e1, e2, p0, p1, p2;
  ASSERT_EQ(flat.GetTriangle(0, e0, e1, e2, p0, p1, p2), 1);
  EXPECT_EQ(e0, flat.NthTriangle(0)->edge[0]);
  EXPECT_EQ(p2, flat.NthTriangle(0)->point[2]);
  flat.NthTriangle(0)->flags |= GEOTIN_TRI_DELETED;
  EXPECT_EQ(flat.GetTriangle(0, e0, e1, e2, p0, p1, p2), 0);
  CGeoPolyLine poly;
  poly.push_back(CGeoPoint(1, 1, 1));
  EXPECT_EQ(flat.GetHole(3, poly), 0);
  EXPECT_EQ(poly.GetSize(), 0);
  EXPECT_EQ(flat.GetRegion(0, poly), 1);
  EXPECT_EQ(poly.GetSize(), 4);
  EXPECT_EQ(poly.IsClosed(), 1);
}

TEST(CGeoTIN, AssignmentCopiesDeeply)
{
  CGeoTIN source;
  ASSERT_TRUE(tintest::SquareWithHole(source));
  CGeoTIN copy;
  copy = source;
  EXPECT_EQ(copy.NumberOfTriangles(), source.NumberOfTriangles());
  ASSERT_EQ(copy.NumberOfHoles(), 1u);
  copy.NthHole(0)->points[0] = 999;
  EXPECT_NE(source.NthHole(0)->points[0], 999u);
  EXPECT_TRUE(copy.IsModified());
  CGeoPoint inside(5, 5, 0);
  EXPECT_NE(copy.Triangle(inside, false), GEOTIN_NONE);
  EXPECT_NE(copy.ClosestPointWithinTolerance(inside, 10.0, 1), GEOTIN_NONE);
}

// A copy takes whether contours may be built, and the contours its source has built: a copied
// surface draws the contours the source drew, and builds them on demand as the source would.
TEST(CGeoTIN, ACopyHasTheContoursItsSourceHas)
{
  const struct {
    const char* what;
    bool allowed, built;
  } cases[] = {
      {"built", true, true},
      {"allowed, not built", true, false},
      {"not allowed", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CGeoTIN source;
    // A 10 m square rising 8 m to the east.
    const double corners[] = {0, 0, 10, 0, 10, 10, 10, 10, 18, 10, 0, 18};
    const int triangles[] = {0, 1, 2, 0, 2, 3};
    ASSERT_TRUE(source.SetTINData(corners, 4, triangles, 2, nullptr, 0, nullptr, nullptr, nullptr));
    source.AllowContourBuilding(c.allowed ? 1 : 0);
    if (c.built)
      source.BuildContours(1.0, 0.0);
    CGeoTIN assigned;
    assigned = source;
    CGeoTIN constructed(source);
    for (const CGeoTIN* copy : {&assigned, &constructed}) {
      EXPECT_EQ(copy->IsContourBuildingAllowed(), source.IsContourBuildingAllowed());
      EXPECT_EQ(copy->NumberOfContourSegments(), source.NumberOfContourSegments());
    }
    if (c.built) {
      EXPECT_GT(assigned.NumberOfContourSegments(), 0u);
    }
    assigned.BuildContours(2.0, 0.0);
    source.BuildContours(2.0, 0.0);
    EXPECT_EQ(assigned.NumberOfContourSegments(), source.NumberOfContourSegments())
        << "built on demand alike";
  }
}

TEST(CGeoTIN, GridTransformOfAnEmptyTinChangesNothing)
{
  CGeoTIN tin;
  CGeo7PTrans shift(10.0, 20.0, 0.0);
  tin.GridTransform(shift);
  EXPECT_FALSE(tin.IsModified());
  tintest::Square(tin);
  tin.GridTransform(shift);
  EXPECT_TRUE(tin.IsModified());
  EXPECT_NEAR(tin.MinEasting(), 10.0, 1e-9);
  CGeoPoint moved(25, 15, 0);
  EXPECT_NE(tin.Triangle(moved, false), GEOTIN_NONE);
}
