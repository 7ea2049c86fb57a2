// The grid lines of a design plane: lines across and along the main fall spaced from the TIN's
// centroid, clipped to the plane TIN's outline in pairs of crossings, lying on the plane, and the
// outline itself; what a plane without an outline or with an unusable spacing gets.
#include "velmora/render3d/PlaneGridLines.h"

#include "tessam/GeoPlane.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoTIN.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

// Named for this file alone: the test program compiles its sources in batches.
namespace plane_grid_lines_test {

using irr::core::vector2df;
using irr::core::vector3df;
using qelv_3d_render::BuildPlaneGridLines;
using qelv_3d_render::PlaneLineLists;
using qelv_3d_render::TerrainTree;

constexpr double kNorth = 1000, kEast = 500, kElevation = 40;

struct GridSegment {
  vector3df a, b;
  irr::u32 colour;
};

// Every line of a list, checking on the way that each is two vertices of its own.
std::vector<GridSegment> SegmentsOf(const TerrainTree::MeshList& list)
{
  std::vector<GridSegment> out;
  for (const auto& mesh : list) {
    EXPECT_EQ(mesh->Indices.size(), mesh->Vertices.size());
    for (std::size_t i = 0; i + 1 < mesh->Indices.size(); i += 2) {
      EXPECT_EQ(mesh->Indices[i], i);
      EXPECT_EQ(mesh->Indices[i + 1], i + 1);
      const auto& a = mesh->Vertices[i];
      const auto& b = mesh->Vertices[i + 1];
      EXPECT_EQ(a.Normal, vector3df(0, 0, 0));
      EXPECT_EQ(a.TCoords, irr::core::vector2df(0, 0));
      EXPECT_EQ(a.Color, b.Color);
      out.push_back({a.Pos, b.Pos, a.Color.color});
    }
  }
  return out;
}

// A plane with its perimeter given as (east, north) offsets from (kNorth, kEast), flat or
// sloping, and the TIN made from it.
struct PlaneAndTin {
  CGeoPlane plane;
  CGeoTIN tin;
  PlaneAndTin(const std::vector<std::pair<double, double>>& outline, double interval, double cross,
              double orientation = 0, double mainfall = 0, double crossfall = 0)
  {
    const geo_nee at{kNorth, kEast, kElevation};
    if (orientation == 0 && mainfall == 0 && crossfall == 0)
      plane.SetFlatPlane(at);
    else
      plane.SetSlopingPlane(at, orientation, mainfall, crossfall);
    plane.SetGridInterval(interval, cross);
    std::vector<geo_nee> points;
    for (auto [e, n] : outline)
      points.push_back({kNorth + n, kEast + e, kElevation});
    plane.SetPerimeter(CGeoPolyLine(points, 1));
    CGeoSurface::ConvertPlaneToTin(&plane, &tin);
  }
  // The centroid in (east, north) offsets from (kNorth, kEast).
  vector2df Centre()
  {
    const geo_nee& c = tin.Centroid();
    return {static_cast<float>(c.east - kEast), static_cast<float>(c.north - kNorth)};
  }
};

void ExpectSegment(const GridSegment& s, vector2df a, vector2df b, const char* what)
{
  EXPECT_NEAR(s.a.X, a.X, 1e-3) << what;
  EXPECT_NEAR(s.a.Z, a.Y, 1e-3) << what;
  EXPECT_NEAR(s.b.X, b.X, 1e-3) << what;
  EXPECT_NEAR(s.b.Z, b.Y, 1e-3) << what;
}

TEST(PlaneGridLines, AFlatPlaneDueNorthGetsLinesAlongTheAxesSpacedFromTheCentroid)
{
  PlaneAndTin p({{-10, -10}, {10, -10}, {10, 10}, {-10, 10}}, 6, 7);
  ASSERT_GE(p.tin.NumberOfRegions(), 1u);
  const vector2df c = p.Centre();
  ASSERT_NEAR(c.X, 0, 1e-6);
  ASSERT_NEAR(c.Y, 0, 1e-6);
  PlaneLineLists lines;
  ASSERT_TRUE(BuildPlaneGridLines(p.plane, p.tin, lines));

  // Across the fall: north offsets 6, 0, -6 (k from 3 down to -3; |18|, |12| miss), west to east.
  const auto across = SegmentsOf(lines.AcrossFall);
  ASSERT_EQ(across.size(), 3u);
  const float rows[3] = {6, 0, -6};
  for (int i = 0; i < 3; ++i) {
    ExpectSegment(across[i], {-10, rows[i]}, {10, rows[i]}, "across the fall");
    EXPECT_EQ(across[i].colour, 0xFFFFFFFFu);
  }
  // Along the fall: east offsets 7, 0, -7 (k from 2 down to -2), south to north.
  const auto along = SegmentsOf(lines.AlongFall);
  ASSERT_EQ(along.size(), 3u);
  const float columns[3] = {7, 0, -7};
  for (int i = 0; i < 3; ++i) {
    ExpectSegment(along[i], {columns[i], -10}, {columns[i], 10}, "along the fall");
    EXPECT_EQ(along[i].colour, 0xFFFFFF00u);
  }
  // The outline: four separate red lines, eight vertices, joining the corners in a ring.
  const auto outline = SegmentsOf(lines.Outline);
  ASSERT_EQ(outline.size(), 4u);
  std::set<std::pair<int, int>> corners;
  for (std::size_t i = 0; i < outline.size(); ++i) {
    EXPECT_EQ(outline[i].colour, 0xFFFF0000u);
    EXPECT_EQ(outline[i].b, outline[(i + 1) % 4].a) << "edge i ends where edge i + 1 starts";
    corners.insert(
        {static_cast<int>(std::lround(outline[i].a.X)), static_cast<int>(std::lround(outline[i].a.Z))});
  }
  EXPECT_EQ(corners, (std::set<std::pair<int, int>>{{-10, -10}, {10, -10}, {10, 10}, {-10, 10}}));
  for (const auto& list : {across, along, outline})
    for (const auto& s : list) {
      EXPECT_FLOAT_EQ(s.a.Y, 0.0f) << "a flat plane lies at the origin's height";
      EXPECT_FLOAT_EQ(s.b.Y, 0.0f);
    }
}

TEST(PlaneGridLines, TurnsTheGridOntoTheMainFallAndLaysItOnThePlane)
{
  const double bearing = 30 * M_PI / 180;
  PlaneAndTin p({{-40, -40}, {40, -40}, {40, 40}, {-40, 40}}, 9, 11, bearing, 0.05, -0.02);
  PlaneLineLists lines;
  ASSERT_TRUE(BuildPlaneGridLines(p.plane, p.tin, lines));
  const vector2df fall(static_cast<float>(std::sin(bearing)), static_cast<float>(std::cos(bearing)));
  const vector2df across(fall.Y, -fall.X);
  double a = 0, b = 0, cc = 0, d = 0;
  p.plane.GetPlaneParameters(a, b, cc, d);

  struct Pass {
    const char* what;
    std::vector<GridSegment> segments;
    vector2df direction, offsetAxis;
    float spacing;
  };
  const Pass passes[2] = {{"across the fall", SegmentsOf(lines.AcrossFall), across, fall, 9},
                          {"along the fall", SegmentsOf(lines.AlongFall), fall, across, 11}};
  for (const Pass& pass : passes) {
    ASSERT_FALSE(pass.segments.empty()) << pass.what;
    std::set<long> offsets;
    for (const GridSegment& s : pass.segments) {
      const vector2df a2(s.a.X, s.a.Z), b2(s.b.X, s.b.Z);
      const vector2df run = (b2 - a2).normalize();
      EXPECT_NEAR(std::fabs(run.dotProduct(pass.direction)), 1.0, 1e-4) << pass.what;
      // Offset of the line from the centroid, across its direction: a whole number of spacings.
      const float offset = a2.dotProduct(pass.offsetAxis) / pass.spacing;
      EXPECT_NEAR(offset, std::round(offset), 1e-3) << pass.what;
      offsets.insert(std::lround(offset));
      // On the plane of normal (A, C, B) through the scene origin.
      for (const vector3df& v : {s.a, s.b})
        EXPECT_NEAR(a * v.X + b * v.Z + cc * v.Y, 0.0, 1e-3 * std::sqrt(a * a + b * b + cc * cc))
            << pass.what;
    }
    EXPECT_EQ(offsets.count(0), 1u) << pass.what << ": a line through the centroid";
    EXPECT_EQ(offsets.size(), pass.segments.size()) << pass.what << ": one segment per line inside a square";
  }
}

TEST(PlaneGridLines, AConcaveOutlineGivesTwoSegmentsWhereALineCrossesItFourTimes)
{
  // A U open to the north: arms from north offset 10 to 30 at east 0 ... 10 and 20 ... 30.
  PlaneAndTin p({{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}}, 3, 1000);
  PlaneLineLists lines;
  ASSERT_TRUE(BuildPlaneGridLines(p.plane, p.tin, lines));
  const vector2df c = p.Centre();
  std::map<long, std::vector<GridSegment>> byRow;
  for (const GridSegment& s : SegmentsOf(lines.AcrossFall))
    byRow[std::lround((s.a.Z + c.Y) * 1000)].push_back(s);
  ASSERT_FALSE(byRow.empty());
  int armRows = 0;
  for (const auto& [row, segments] : byRow) {
    const double north = row / 1000.0;
    if (north > 10.001 && north < 29.999) {
      ++armRows;
      ASSERT_EQ(segments.size(), 2u) << "north " << north;
      ExpectSegment(segments[0], {0 - c.X, segments[0].a.Z}, {10 - c.X, segments[0].a.Z}, "west arm");
      ExpectSegment(segments[1], {20 - c.X, segments[1].a.Z}, {30 - c.X, segments[1].a.Z}, "east arm");
    } else if (north > 0.001 && north < 9.999) {
      ASSERT_EQ(segments.size(), 1u) << "north " << north;
      ExpectSegment(segments[0], {0 - c.X, segments[0].a.Z}, {30 - c.X, segments[0].a.Z}, "base");
    }
  }
  EXPECT_GE(armRows, 5);
  EXPECT_EQ(SegmentsOf(lines.Outline).size(), 8u);
}

TEST(PlaneGridLines, ALineThroughAnOutlineVertexThatGivesThreePointsIsLeftOut)
{
  // A triangle with its apex due north of its centre, which is the centroid: the along-fall line
  // through the centroid meets the apex (reported by both its edges) and the base.
  PlaneAndTin p({{0, 22}, {-15, -11}, {15, -11}}, 4, 4);
  const vector2df c = p.Centre();
  ASSERT_NEAR(c.X, 0, 1e-5);
  ASSERT_NEAR(c.Y, 0, 1e-5);
  PlaneLineLists lines;
  ASSERT_TRUE(BuildPlaneGridLines(p.plane, p.tin, lines));
  std::set<long> columns;
  for (const GridSegment& s : SegmentsOf(lines.AlongFall)) {
    EXPECT_NEAR(s.a.X, s.b.X, 1e-4);
    columns.insert(std::lround(s.a.X));
  }
  EXPECT_EQ(columns, (std::set<long>{-12, -8, -4, 4, 8, 12})) << "east 0 left out; 16 ... 28 miss";
  // Across the fall nothing passes a vertex: north 20 down to -8.
  EXPECT_EQ(SegmentsOf(lines.AcrossFall).size(), 8u);
}

TEST(PlaneGridLines, AnUnusableSpacingOrNoOutlineBuildsNoLinesForThatPass)
{
  const std::vector<std::pair<double, double>> square{{-10, -10}, {10, -10}, {10, 10}, {-10, 10}};
  struct Case {
    const char* what;
    double interval, cross;
    std::size_t across, along;
  };
  const Case cases[] = {
      {"across spacing 0", 0, 7, 0, 3},
      {"along spacing 0", 6, 0, 3, 0},
      {"negative spacing", -6, 7, 0, 3},
      {"unset spacing", GEO_UNSET, 7, 0, 3},
      {"spacing wider than the plane", 50, 50, 1, 1},
  };
  for (const Case& c : cases) {
    PlaneAndTin p(square, c.interval, c.cross);
    PlaneLineLists lines;
    EXPECT_TRUE(BuildPlaneGridLines(p.plane, p.tin, lines)) << c.what;
    EXPECT_EQ(SegmentsOf(lines.AcrossFall).size(), c.across) << c.what;
    EXPECT_EQ(SegmentsOf(lines.AlongFall).size(), c.along) << c.what;
    EXPECT_EQ(SegmentsOf(lines.Outline).size(), 4u) << c.what << ": the outline is drawn all the same";
  }

  CGeoPlane plane;
  plane.SetFlatPlane({kNorth, kEast, kElevation});
  plane.SetGridInterval(5, 5);
  CGeoTIN noRegion;
  PlaneLineLists lines;
  lines.Outline.push_back(std::make_unique<TerrainTree::Mesh>());
  EXPECT_FALSE(BuildPlaneGridLines(plane, noRegion, lines));
  EXPECT_TRUE(lines.AcrossFall.empty() && lines.AlongFall.empty() && lines.Outline.empty());
}

TEST(PlaneGridLines, AFineGridOverALargePlaneContinuesInFurtherMeshes)
{
  // 40,001 lines across a 10 km square at 0.25 m: 80,002 vertices, past one 16-bit mesh.
  PlaneAndTin p({{-5000, -5000}, {5000, -5000}, {5000, 5000}, {-5000, 5000}}, 0.25, 1e6);
  PlaneLineLists lines;
  ASSERT_TRUE(BuildPlaneGridLines(p.plane, p.tin, lines));
  ASSERT_GE(lines.AcrossFall.size(), 2u);
  std::size_t vertices = 0;
  for (const auto& mesh : lines.AcrossFall) {
    EXPECT_LE(mesh->Vertices.size(), TerrainTree::kMaxMeshVertices);
    EXPECT_EQ(mesh->Vertices.size() % 2, 0u);
    vertices += mesh->Vertices.size();
  }
  EXPECT_GE(vertices, 2u * 39999);
  EXPECT_EQ(SegmentsOf(lines.AcrossFall).size() * 2, vertices);
}

TEST(PlaneGridLines, IntersectsTheGridLineWithAnEdgeBothEndsIncluded)
{
  struct Case {
    vector2df l0, l1, e0, e1;
    bool hit;
    vector2df at;
  };
  const Case cases[] = {
      {{-5, 0}, {5, 0}, {1, -1}, {1, 1}, true, {1, 0}},
      {{-5, 0}, {5, 0}, {1, 0}, {1, 1}, true, {1, 0}},        // edge starts on the line
      {{-5, 0}, {5, 0}, {1, 1}, {1, 0}, true, {1, 0}},        // edge ends on it
      {{-5, 0}, {5, 0}, {1, 0.5f}, {1, 1}, false, {}},        // edge wholly above
      {{-5, 0}, {5, 0}, {-3, 0}, {3, 0}, false, {}},          // along the line: parallel
      {{-5, 0}, {5, 0}, {100, -1}, {100, 1}, true, {100, 0}}, // the grid line is infinite
  };
  for (const Case& c : cases) {
    vector2df at(-99, -99);
    EXPECT_EQ(qelv_3d_render::IntersectGridLine(c.l0, c.l1, c.e0, c.e1, at), c.hit);
    if (c.hit) {
      EXPECT_NEAR(at.X, c.at.X, 1e-5);
      EXPECT_NEAR(at.Y, c.at.Y, 1e-5);
    }
  }
}

} // namespace plane_grid_lines_test
