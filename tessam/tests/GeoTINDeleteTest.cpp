// Deleting and selecting triangles, contours and grid sampling.
#include "tessam/GeoTIN.h"
#include "tessam/GeoTINIterator.h"

#include "TinTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// A side x side grid of points (spacing 10) triangulated.
void Grid(CGeoTIN& tin, int side)
{
  std::vector<geo_nee> pts;
  for (int r = 0; r < side; ++r)
    for (int c = 0; c < side; ++c)
      pts.push_back(geo_nee{10.0 * r, 10.0 * c + 0.001 * r, double(r + c)});
  tin.AddPoints(static_cast<std::uint32_t>(pts.size()), pts.data(), nullptr, GEOTIN_PT_ACTIVE);
  ASSERT_EQ(tin.Triangulate(CGeoTIN::kConvexHull, 0, 0, nullptr), 1);
}

// 3 x 3 grid: 8 triangles, one interior vertex.
void Grid3(CGeoTIN& tin)
{
  Grid(tin, 3);
}

std::uint32_t InteriorTriangle(CGeoTIN& tin)
{
  for (std::uint32_t t = 0; t < tin.NumberOfTriangles(); ++t) {
    bool interior = true;
    for (std::uint32_t e : tin.NthTriangle(t)->edge)
      interior = interior && tin.NthEdge(e)->flags == GEOTIN_EDGE_INTERIOR;
    if (interior)
      return t;
  }
  return GEOTIN_NONE;
}

} // namespace

TEST(CGeoTINDelete, DeletingTurnsEdgesIntoBoundariesThenUnused)
{
  CGeoTIN tin;
  tintest::Square(tin);
  ASSERT_EQ(tin.NumberOfTriangles(), 2u);
  tin.DeleteTriangles({0});
  EXPECT_EQ(tin.NumberOfTriangles(), 2u);
  EXPECT_EQ(tin.NumberOfActiveTriangles(), 1u);
  std::uint32_t shared = GEOTIN_NONE;
  for (std::uint32_t e : tin.NthTriangle(0)->edge)
    if (tin.NthEdge(e)->triangle1 != GEOTIN_NONE)
      shared = e;
  ASSERT_NE(shared, GEOTIN_NONE);
  EXPECT_EQ(tin.NthEdge(shared)->flags, GEOTIN_EDGE_BOUNDARY);
  tin.DeleteTriangles({1});
  EXPECT_EQ(tin.NthEdge(shared)->flags, 0);
  EXPECT_NEAR(tin.Area(), 0.0, 1e-9);
  CGeoPoint inside(5, 2, 0);
  EXPECT_EQ(tin.Triangle(inside, false), GEOTIN_NONE);
}

TEST(CGeoTINDelete, InteriorTriangleLeavesThreeBoundaryEdges)
{
  // The middle square of a 4 x 4 grid touches no side of the hull, whichever way it is split.
  CGeoTIN tin;
  Grid(tin, 4);
  const std::uint32_t t = InteriorTriangle(tin);
  ASSERT_NE(t, GEOTIN_NONE);
  tin.DeleteTriangles({t});
  for (std::uint32_t e : tin.NthTriangle(t)->edge)
    EXPECT_EQ(tin.NthEdge(e)->flags, GEOTIN_EDGE_BOUNDARY);
}

TEST(CGeoTINDelete, ApplyTriangleDeletionsCompactsAndRenumbers)
{
  CGeoTIN tin;
  Grid3(tin);
  const std::uint32_t before = tin.NumberOfTriangles();
  tin.ApplyTriangleDeletions(); // nothing deleted: nothing changes
  EXPECT_EQ(tin.NumberOfTriangles(), before);
  tin.DeleteTrianglesWithLongSides(1000.0);
  EXPECT_EQ(tin.NumberOfActiveTriangles(), before);
  // Delete every triangle touching the corner point (0,0).
  qelv_lib::tlVector<std::uint32_t> list;
  for (std::uint32_t t = 0; t < tin.NumberOfTriangles(); ++t)
    for (std::uint32_t p : tin.NthTriangle(t)->point)
      if (tin.NthPoint(p)->nee.north == 0 && tin.NthPoint(p)->nee.east == 0)
        list.push_back(t);
  // A plain line between two points that stay, and one from the corner that goes.
  ASSERT_EQ(tin.AddSegment(8, 4, geotin_PlainLine), 1);
  ASSERT_EQ(tin.AddSegment(0, 8, geotin_PlainLine), 1);
  const geo_nee a = tin.NthPoint(8)->nee, b = tin.NthPoint(4)->nee;
  ASSERT_EQ(tin.NthPoint(0)->nee.north, 0);
  tin.DeleteTriangles(list);
  tin.ApplyTriangleDeletions();
  int plain = 0;
  for (std::uint32_t s = 0; s < tin.NumberOfLineSegments(); ++s) {
    const geotin_LineSegment* seg = tin.NthSegment(s);
    if (seg->marker != geotin_PlainLine)
      continue;
    ++plain;
    EXPECT_EQ(tin.NthPoint(seg->point0)->nee.north, a.north);
    EXPECT_EQ(tin.NthPoint(seg->point1)->nee.east, b.east);
  }
  EXPECT_EQ(plain, 1);
  EXPECT_EQ(tin.NumberOfTriangles(), before - list.size());
  EXPECT_EQ(tin.NumberOfActiveTriangles(), tin.NumberOfTriangles());
  EXPECT_EQ(tin.NumberOfPoints(), 8u); // the corner went with its triangles
  for (std::uint32_t t = 0; t < tin.NumberOfTriangles(); ++t) {
    const geotin_Triangle* tri = tin.NthTriangle(t);
    EXPECT_FALSE(tri->flags & GEOTIN_TRI_DELETED);
    for (int k = 0; k < 3; ++k) {
      ASSERT_LT(tri->point[k], tin.NumberOfPoints());
      ASSERT_LT(tri->edge[k], tin.NumberOfEdges());
      const geotin_Edge* e = tin.NthEdge(tri->edge[k]);
      EXPECT_TRUE(e->triangle0 == t || e->triangle1 == t);
    }
  }
  // Nearest-point searches see the renumbered points.
  CGeoPoint q(20, 20.002, 0);
  const std::uint32_t found = tin.ClosestPointWithinTolerance(q, 0.01, 1);
  ASSERT_LT(found, tin.NumberOfPoints());
  EXPECT_EQ(tin.NthPoint(found)->nee.north, 20);
  EXPECT_EQ(tin.NumberOfRegions(), 1u);
}

TEST(CGeoTINDelete, LongSidesAndSelectedTriangles)
{
  CGeoTIN tin;
  const geo_nee pts[4] = {{0, 0, 0}, {0, 10, 0}, {10, 0, 0}, {100, 100, 0}};
  tin.AddPoints(4, pts, nullptr, GEOTIN_PT_ACTIVE);
  ASSERT_EQ(tin.Triangulate(CGeoTIN::kConvexHull, 0, 0, nullptr), 1);
  tin.DeleteTrianglesWithLongSides(50.0);
  EXPECT_EQ(tin.NumberOfActiveTriangles(), 1u);

  CGeoTIN other;
  Grid3(other);
  CGeoTINIterator it(&other, 0.0);
  geo_nee p{2, 5, 0};
  it.SelectTriangle(p, 0);
  ASSERT_EQ(other.SelectedTriangles().size(), 1u);
  const std::uint32_t regionsBefore = other.NumberOfRegions();
  other.DeleteSelectedTriangles();
  EXPECT_TRUE(other.SelectedTriangles().empty());
  EXPECT_EQ(other.NumberOfActiveTriangles(), other.NumberOfTriangles() - 1);
  EXPECT_EQ(other.NumberOfRegions(), regionsBefore);
}

// A copy of a TIN with selected triangles holds the same selection: the triangles it marks as
// selected are the ones its delete takes, and clearing the selection frees them to be picked again.
TEST(CGeoTINDelete, ACopyHoldsTheSelectionItsTrianglesAreMarkedWith)
{
  CGeoTIN source;
  Grid3(source);
  geo_nee p{2, 5, 0};
  CGeoTINIterator(&source, 0.0).SelectTriangle(p, 0);
  ASSERT_EQ(source.SelectedTriangles().size(), 1u);
  const std::uint32_t picked = source.SelectedTriangles()[0];
  const struct {
    const char* what;
    void (*clear)(CGeoTIN&, std::uint32_t);
  } cases[] = {{"deleted as it is", [](CGeoTIN&, std::uint32_t) {}},
               {"cleared and picked again", [](CGeoTIN& tin, std::uint32_t t) {
                  tin.ClearSelection();
                  EXPECT_FALSE(tin.NthTriangle(t)->flags & GEOTIN_TRI_SELECTED);
                  geo_nee again{2, 5, 0};
                  CGeoTINIterator(&tin, 0.0).SelectTriangle(again, 0);
                }}};
  for (const auto& c : cases)
    for (bool assigned : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.what << (assigned ? ", assigned" : ", constructed"));
      CGeoTIN assignedCopy;
      assignedCopy = source;
      CGeoTIN constructedCopy(source);
      CGeoTIN& copy = assigned ? assignedCopy : constructedCopy;
      c.clear(copy, picked);
      const qelv_lib::tlVector<std::uint32_t>& selected = copy.SelectedTriangles();
      EXPECT_EQ(std::vector<std::uint32_t>(selected.begin(), selected.end()),
                std::vector<std::uint32_t>{picked});
      copy.DeleteSelectedTriangles();
      EXPECT_EQ(copy.NumberOfActiveTriangles(), copy.NumberOfTriangles() - 1);
      EXPECT_TRUE(copy.NthTriangle(picked)->flags & GEOTIN_TRI_DELETED);
      EXPECT_EQ(source.NumberOfActiveTriangles(), source.NumberOfTriangles())
          << "the source keeps its triangles";
    }
}

TEST(CGeoTINDelete, PolygonSelectionAndCutting)
{
  CGeoTIN tin;
  Grid3(tin);
  const geo_nee poly[4] = {{1, 1, 0}, {1, 9, 0}, {9, 9, 0}, {9, 1, 0}};
  qelv_lib::tlVector<std::uint32_t> inside;
  tin.PointsWithinPoly(poly, 4, inside, 1);
  EXPECT_TRUE(inside.empty());
  const geo_nee big[4] = {{-1, -1, 0}, {-1, 11, 0}, {11, 11, 0}, {11, -1, 0}};
  tin.PointsWithinPoly(big, 4, inside, 1);
  EXPECT_EQ(inside.size(), 4u);
  tin.NthPoint(inside[0])->status &= ~GEOTIN_PT_ACTIVE;
  tin.PointsWithinPoly(big, 4, inside, 1);
  EXPECT_EQ(inside.size(), 3u);

  TinQuadTree::Selection candidates(*tin.GetTinQuadTree());
  candidates.Select(0, 10, 10, 0);
  tin.SelectVisibleTrisWithinPoly(candidates, poly, 4, 0);
  EXPECT_GE(tin.SelectedTriangles().size(), 2u);
  CGeoTIN cut;
  ASSERT_EQ(cut.CreateTINFromSelectedTriangles(&tin), 1);
  EXPECT_EQ(cut.NumberOfTriangles(), tin.SelectedTriangles().size());
  tin.ClearSelection();
  CGeoTIN untouched;
  tintest::Square(untouched);
  EXPECT_EQ(untouched.CreateTINFromSelectedTriangles(&tin), 0);
  EXPECT_EQ(untouched.NumberOfTriangles(), 2u);
}

TEST(CGeoTINContours, FlatTinHasNoContours)
{
  CGeoTIN tin;
  const geo_nee pts[4] = {{0, 0, 5}, {0, 10, 5}, {10, 10, 5}, {10, 0, 5}};
  tin.AddPoints(4, pts, nullptr, GEOTIN_PT_ACTIVE);
  ASSERT_EQ(tin.Triangulate(CGeoTIN::kConvexHull, 0, 0, nullptr), 1);
  tin.AllowContourBuilding(1);
  tin.BuildContours(1.0, 0.0);
  EXPECT_EQ(tin.NumberOfContourPoints(), 0u);
  EXPECT_EQ(tin.NumberOfContourSegments(), 0u);
  EXPECT_FALSE(tin.ContoursNeedRebuilding());
}

TEST(CGeoTINContours, OneTriangleTenElevenTwelve)
{
  const geo_nee corners[3] = {{0, 0, 10}, {0, 10, 11}, {10, 10, 12}};
  CGeoTIN tin;
  ASSERT_EQ(tin.CreateTriangles(1, corners, nullptr, nullptr, nullptr, 0.001), 1);
  tin.BuildContours(1.0, 0.0);
  EXPECT_EQ(tin.NumberOfContourSegments(), 0u); // building not allowed
  tin.AllowContourBuilding(1);
  tin.BuildContours(0.0005, 0.0);
  EXPECT_EQ(tin.NumberOfContourSegments(), 0u); // interval too small
  tin.BuildContours(1.0, 0.0);
  EXPECT_EQ(tin.NumberOfContourPoints(), 7u); // 2 + 2 + 3
  ASSERT_EQ(tin.NumberOfContourSegments(), 1u); // level 11 from its corner across
  geo_nee a, b;
  ASSERT_TRUE(tin.ContourSegmentEnds(0, a, b));
  EXPECT_DOUBLE_EQ(a.elev, 11.0);
  EXPECT_DOUBLE_EQ(b.elev, 11.0);
  EXPECT_NEAR(std::hypot(a.north - b.north, a.east - b.east), std::sqrt(50.0), 1e-9);
  EXPECT_EQ(tin.GetNextContourIndex(11.0), 2);
  EXPECT_EQ(tin.GetNextContourIndex(9.0), 0);
}

// A corner exactly at a contour level is on two edges of its triangle; the level's line from it
// across the triangle is one segment whichever edges meet at that corner.
TEST(CGeoTINContours, ALevelThroughACornerIsOneSegment)
{
  const geo_nee corners[3] = {{0, 0, 10}, {0, 10, 11}, {10, 10, 12}};
  const int orders[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {2, 1, 0}, {1, 0, 2}};
  for (const auto& order : orders) {
    SCOPED_TRACE(testing::Message() << order[0] << order[1] << order[2]);
    const geo_nee ordered[3] = {corners[order[0]], corners[order[1]], corners[order[2]]};
    CGeoTIN tin;
    ASSERT_EQ(tin.CreateTriangles(1, ordered, nullptr, nullptr, nullptr, 0.001), 1);
    tin.AllowContourBuilding(1);
    tin.BuildContours(1.0, 0.0);
    EXPECT_EQ(tin.NumberOfContourSegments(), 1u);
    geo_nee a, b;
    ASSERT_TRUE(tin.ContourSegmentEnds(0, a, b));
    EXPECT_DOUBLE_EQ(a.elev, 11.0);
    EXPECT_DOUBLE_EQ(b.elev, 11.0);
    EXPECT_NEAR(std::hypot(a.north - b.north, a.east - b.east), std::sqrt(50.0), 1e-9);
  }
}

// An edge whose two ends lie at a contour level carries that level's line, which both triangles
// beside the edge see: the line along it is one segment, whether the ground rises on one side and
// falls on the other, rises or falls on both, or is flat on one side.
TEST(CGeoTINContours, ALevelAlongAnEdgeIsOneSegment)
{
  struct Case {
    const char* name;
    double left, right; // elevations of the corners either side of the edge at level 1
  };
  const Case cases[] = {{"slope", 2, 0},
                        {"valley", 2, 2},
                        {"ridge", 0, 0},
                        {"flat beside a rise", 1, 2},
                        {"flat beside a fall", 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The edge (0, 0) - (10, 0) is the shorter diagonal of the four points, so the triangulation
    // keeps it.
    const geo_nee pts[4] = {{0, 0, 1}, {10, 0, 1}, {5, 8, c.left}, {5, -8, c.right}};
    CGeoTIN tin;
    tin.AddPoints(4, pts, nullptr, GEOTIN_PT_ACTIVE);
    ASSERT_EQ(tin.Triangulate(CGeoTIN::kConvexHull, 0, 0, nullptr), 1);
    ASSERT_EQ(tin.NumberOfTriangles(), 2u);
    tin.AllowContourBuilding(1);
    tin.BuildContours(1.0, 0.0);
    int atLevel = 0;
    CGeoTIN::SegmentedSegments* segments = tin.GetContourSegments();
    ASSERT_NE(segments, nullptr);
    for (DWORD h = 0; segments->GetCount() > 0 && h != CGeoTIN::SegmentedSegments::kNone;
         h = segments->NextHandle(h)) {
      geo_nee a, b;
      ASSERT_TRUE(tin.ContourSegmentEnds(h, a, b));
      if (std::fabs(a.elev - 1.0) > 1e-9)
        continue;
      ++atLevel;
      EXPECT_NEAR(std::fabs(a.north - b.north), 10.0, 1e-9);
      EXPECT_NEAR(a.east, 0.0, 1e-9);
      EXPECT_NEAR(b.east, 0.0, 1e-9);
    }
    EXPECT_EQ(atLevel, 1);
  }
}

TEST(CGeoTINContours, TooManyPointsOnOneEdgeAbandonsTheBuild)
{
  const geo_nee corners[3] = {{0, 0, 0}, {0, 10, 9000}, {10, 10, 1}};
  CGeoTIN tin;
  ASSERT_EQ(tin.CreateTriangles(1, corners, nullptr, nullptr, nullptr, 0.001), 1);
  tin.AllowContourBuilding(1);
  tin.BuildContours(1.0, 0.0);
  EXPECT_EQ(tin.NumberOfContourPoints(), 0u);
  EXPECT_EQ(tin.NumberOfContourSegments(), 0u);
  EXPECT_TRUE(tin.ContoursNeedRebuilding());
  tin.BuildContours(10.0, 0.0); // a coarser interval fits
  EXPECT_GT(tin.NumberOfContourSegments(), 0u);
  EXPECT_FALSE(tin.ContoursNeedRebuilding());
  // Contour segments are found through the triangle index by area.
  TinQuadTree::Selection selection(*tin.GetTinQuadTree());
  selection.Select(-1, 11, 11, -1);
  ASSERT_NE(selection.GetSelectedContourSegments(), nullptr);
  EXPECT_FALSE(selection.GetSelectedContourSegments()->empty());
  EXPECT_TRUE(selection.IsValid());
  tin.GetTinQuadTree()->InvalidateSelections();
  EXPECT_FALSE(selection.IsValid());
}

// A TIN cut from selected triangles has the points, triangles and edges that building it from the
// triangles' corner places gives: exact duplicates in the source merge, points closer than the
// cut's tolerance (10 micrometres) merge into the first named, points just beyond it stay apart,
// and the points come in the order the corners first name them.
TEST(CGeoTINDelete, ACutTinIsTheTinOfItsCornerPlaces)
{
  // A 6 x 6 grid of cells, each cell's four corners its own points; the right-hand neighbour's
  // copies of a shared corner are placed exactly, within the tolerance or just beyond it, by
  // column.
  std::vector<double> coordinates;
  std::vector<int> triangles;
  const double offsets[] = {0.0, 4e-6, 0.0, 1.2e-5, 8e-6, 0.0};
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 6; ++c) {
      const int first = static_cast<int>(coordinates.size() / 3);
      const double d = offsets[c];
      for (const auto& at : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}}) {
        coordinates.push_back(10.0 * (c + at.first) + (at.first ? 0.0 : d));
        coordinates.push_back(10.0 * (r + at.second) + (at.second ? 0.0 : d / 2));
        coordinates.push_back(r + c + 0.1 * at.first);
      }
      for (int k : {0, 1, 3, 0, 3, 2})
        triangles.push_back(first + k);
    }
  CGeoTIN source;
  geotin_Error error = geotin_NoError;
  ASSERT_EQ(source.SetTINData(coordinates.data(), static_cast<std::uint32_t>(coordinates.size() / 3),
                              triangles.data(), static_cast<std::uint32_t>(triangles.size() / 3), nullptr, 0,
                              nullptr, nullptr, &error),
            1);
  const struct {
    const char* what;
    geo_nee polygon[4];
  } cases[] = {{"all", {{-1, -1, 0}, {-1, 61, 0}, {61, 61, 0}, {61, -1, 0}}},
               {"a window inside it", {{5, 5, 0}, {5, 45, 0}, {35, 45, 0}, {35, 5, 0}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    source.ClearSelection();
    TinQuadTree::Selection candidates(*source.GetTinQuadTree());
    candidates.Select(-100, 100, 100, -100);
    source.SelectVisibleTrisWithinPoly(candidates, c.polygon, 4, 0);
    ASSERT_FALSE(source.SelectedTriangles().empty());
    std::vector<geo_nee> corners;
    std::vector<bool> used(source.NumberOfPoints());
    for (std::uint32_t t : source.SelectedTriangles())
      for (std::uint32_t p : source.NthTriangle(t)->point) {
        corners.push_back(source.NthPoint(p)->nee);
        used[p] = true;
      }
    CGeoTIN byPlace, cut;
    ASSERT_EQ(byPlace.CreateTriangles(static_cast<std::uint32_t>(corners.size() / 3), corners.data(), nullptr,
                                      nullptr, &error, 0.00001),
              1);
    ASSERT_EQ(cut.CreateTINFromSelectedTriangles(&source), 1);
    ASSERT_LT(byPlace.NumberOfPoints(), std::count(used.begin(), used.end(), true)); // some points did merge
    ASSERT_EQ(cut.NumberOfPoints(), byPlace.NumberOfPoints());
    for (std::uint32_t i = 0; i < cut.NumberOfPoints(); ++i) {
      ASSERT_EQ(cut.NthPoint(i)->nee.east, byPlace.NthPoint(i)->nee.east) << i;
      ASSERT_EQ(cut.NthPoint(i)->nee.north, byPlace.NthPoint(i)->nee.north) << i;
      ASSERT_EQ(cut.NthPoint(i)->nee.elev, byPlace.NthPoint(i)->nee.elev) << i;
    }
    ASSERT_EQ(cut.NumberOfTriangles(), byPlace.NumberOfTriangles());
    for (std::uint32_t t = 0; t < cut.NumberOfTriangles(); ++t)
      for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(cut.NthTriangle(t)->point[k], byPlace.NthTriangle(t)->point[k]) << t;
        ASSERT_EQ(cut.NthTriangle(t)->edge[k], byPlace.NthTriangle(t)->edge[k]) << t;
      }
    EXPECT_EQ(cut.NumberOfEdges(), byPlace.NumberOfEdges());
    EXPECT_EQ(cut.Area(), byPlace.Area());
  }
}

// A triangle deleted while selected leaves the selection: the selected-triangles list names only
// live triangles, so a TIN cut from the selection takes only those.
TEST(CGeoTINDelete, DeletedTrianglesLeaveTheSelection)
{
  // A small triangle at elevation 0 and a long one at 7, far apart.
  const geo_nee corners[6] = {{0, 0, 0}, {0, 10, 0}, {10, 5, 0}, {100, 0, 7}, {100, 40, 7}, {110, 20, 7}};
  const struct {
    const char* how;
    void (*remove)(CGeoTIN&);
  } cases[] = {{"by its long sides", [](CGeoTIN& tin) { tin.DeleteTrianglesWithLongSides(30.0); }},
               {"by its number", [](CGeoTIN& tin) { tin.DeleteTriangles({1}); }}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    CGeoTIN tin;
    ASSERT_EQ(tin.CreateTriangles(2, corners, nullptr, nullptr, nullptr, 0.001), 1);
    ASSERT_DOUBLE_EQ(tin.NthPoint(tin.NthTriangle(1)->point[0])->nee.elev, 7.0);
    const geo_nee all[4] = {{-1, -1, 0}, {-1, 41, 0}, {111, 41, 0}, {111, -1, 0}};
    TinQuadTree::Selection candidates(*tin.GetTinQuadTree());
    candidates.Select(-1, 41, 111, -1);
    tin.SelectVisibleTrisWithinPoly(candidates, all, 4, 0);
    ASSERT_EQ(tin.SelectedTriangles().size(), 2u);
    c.remove(tin);
    ASSERT_EQ(tin.NumberOfActiveTriangles(), 1u);
    const qelv_lib::tlVector<std::uint32_t>& selected = tin.SelectedTriangles();
    EXPECT_EQ(std::vector<std::uint32_t>(selected.begin(), selected.end()), std::vector<std::uint32_t>{0});
    CGeoTIN cut;
    ASSERT_EQ(cut.CreateTINFromSelectedTriangles(&tin), 1);
    EXPECT_EQ(cut.NumberOfTriangles(), 1u);
    EXPECT_DOUBLE_EQ(cut.MaxElevation(), 0.0);
  }
}
