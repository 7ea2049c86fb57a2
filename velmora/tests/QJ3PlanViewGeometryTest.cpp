// Draping polylines onto a TIN and chaining polylines into the pivot line: the algorithms on
// small closed forms (a planar TIN, straight and arc polylines whose answers are known), and the
// commands of a project plan view in the program's main frame on a headless screen.
#include "velmora/views/QJ3PlanView.h"

#include "project/QJ3File.h"
#include "tessam/GeoArc.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoTIN.h"
#include "tessam/road/GeoRoad.h"
#include "velmora/QJ3Doc.h"
#include "velmora/resources/PlanViewGeometryResource.h"
#include "velmora/tests/PlanViewFixture.h"
#include "zentha/Geodesy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <vector>

namespace fs = std::filesystem;

namespace {

using PLineRef = CQJ3PlanView::PLineRef;
using velmora::test::PumpMessages;

// The plane every test TIN lies in.
double PlaneZ(double east, double north)
{
  return 100.0 + 0.1 * east + 0.2 * north;
}

// A strip of `squares` 10 m squares along east from (north0, east0), each split by its diagonal
// from the south-west to the north-east corner, on the plane.
CGeoTIN* StripTin(int squares, double side = 10.0, double north0 = 0.0, double east0 = 0.0)
{
  std::vector<double> coordinates;
  for (int row = 0; row < 2; ++row)
    for (int i = 0; i <= squares; ++i) {
      const double east = east0 + side * i, north = north0 + side * row;
      coordinates.insert(coordinates.end(), {east, north, PlaneZ(east, north)});
    }
  const int top = squares + 1;
  std::vector<int> triangles;
  for (int i = 0; i < squares; ++i)
    triangles.insert(triangles.end(), {i, i + 1, top + i + 1, i, top + i + 1, top + i});
  auto* tin = new CGeoTIN;
  tin->SetBasicTINData(coordinates.data(), static_cast<std::uint32_t>(2 * top), triangles.data(),
                       static_cast<std::uint32_t>(2 * squares), nullptr);
  tin->RebuildTinQuadTree(); // as reading the TIN from a file makes it
  return tin;
}

// A project with one layer, optionally with a current TIN.
struct Site {
  explicit Site(CGeoTIN* tin)
  {
    layer = project.CreateNewLayer(L"Lines", 1, L"1", L"");
    if (tin) {
      project.AddTin(tin, 0xFFFF, 0x100, 0, 0);
      project.SetCurrentTinIndex(0);
      iterator.Set(project.CurrentTin());
    }
  }
  // A new polyline through the vertices (east, north, elevation; bulge of the segment from each).
  PLineRef Add(std::initializer_list<std::array<double, 4>> vertices, bool closed = false)
  {
    const std::uint16_t p = project.CreateNewPLine(layer, 0, closed ? qjfile_PLClosed : 0, 1);
    for (const auto& v : vertices)
      project.AddPLineVertex(layer, p, geo_nee{v[1], v[0], v[2]}, v[3]);
    return {layer, p};
  }
  std::vector<qjfile_PLVertex> Vertices(const PLineRef& ref)
  {
    std::vector<qjfile_PLVertex> out;
    for (std::uint16_t k = 0; k < project.PLineVCount(ref.layer, ref.pline); ++k) {
      qjfile_PLVertex v;
      project.GetPLineVertex(ref.layer, ref.pline, k, v);
      out.push_back(v);
    }
    return out;
  }

  CQJ3File project;
  CGeoTINIterator iterator;
  std::uint16_t layer = 0;
};

// The bulge of an arc piece: tangent of a quarter of its angle, negative turning right.
double Bulge(double angle, bool right)
{
  return (right ? -1.0 : 1.0) * std::tan(angle / 4.0);
}

struct StraightCase {
  double fromEast, toEast;
  std::vector<double> easts; // of the draped polyline, all at north 5
};

class DrapeStraight : public ::testing::TestWithParam<StraightCase> {};

// Rebuilt, a straight polyline at north 5 gets a vertex at each edge it crosses (diagonals at
// east 5 and 15, the edge at east 10), every vertex at the plane's elevation; points closer than
// 0.001 to the one before are one.
TEST_P(DrapeStraight, RebuildAddsAVertexAtEachEdgeCrossing)
{
  const StraightCase& c = GetParam();
  Site site(StripTin(3));
  const PLineRef line = site.Add({{c.fromEast, 5, 0, 0}, {c.toEast, 5, 0, 0}});
  ASSERT_TRUE(CQJ3PlanView::DrapeRebuild(site.project, site.iterator, {line}));
  const auto v = site.Vertices(line);
  ASSERT_EQ(v.size(), c.easts.size());
  for (std::size_t k = 0; k < v.size(); ++k) {
    EXPECT_NEAR(v[k].nez.east, c.easts[k], 1e-6) << k;
    EXPECT_NEAR(v[k].nez.north, 5.0, 1e-6) << k;
    EXPECT_NEAR(v[k].nez.elev, PlaneZ(v[k].nez.east, v[k].nez.north), 1e-6) << k;
    EXPECT_EQ(v[k].bulge, 0.0) << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DrapeStraight,
                         ::testing::Values(StraightCase{2, 18, {2, 5, 10, 15, 18}}, // three edges
                                           StraightCase{2, 8, {2, 5, 8}},           // one edge
                                           StraightCase{
                                               4.9995, 18, {4.9995, 10, 15, 18}},     // start on a crossing
                                           StraightCase{2, 15.0006, {2, 5, 10, 15}},  // end on a crossing
                                           StraightCase{18, 2, {18, 15, 10, 5, 2}})); // the other way

// A polyline along the TIN's outline through its corners is shifted sideways before the rebuild:
// to the inside it drapes whole, to the outside it is refused whole and keeps its vertices. So
// it is at site coordinates as well as at the origin, although the TIN takes a point within a
// share of the coordinates' magnitude of a side as on it.
TEST(DrapeRebuild, APolylineAlongTheOutlineDrapesWholeOrNotAtAllFarFromTheOrigin)
{
  const struct {
    const char* what;
    std::vector<std::array<double, 2>> vertices; // east, north from the strip's corner
    bool draped;
  } lines[] = {
      {"south side eastward", {{0, 0}, {30, 0}}, false},
      {"south side westward", {{30, 0}, {0, 0}}, true},
      {"west side southward", {{0, 10}, {0, 0}}, false},
      {"west side northward", {{0, 0}, {0, 10}}, true},
      {"three sides anticlockwise", {{0, 0}, {30, 0}, {30, 10}, {0, 10}}, false},
      {"three sides clockwise", {{0, 0}, {0, 10}, {30, 10}, {30, 0}}, true},
  };
  for (const auto& [north0, east0] : {std::pair{0.0, 0.0}, std::pair{5400000.0, 300000.0}})
    for (const auto& l : lines) {
      SCOPED_TRACE(std::string(l.what) + (north0 ? " at site coordinates" : " at the origin"));
      Site site(StripTin(3, 10.0, north0, east0));
      const PLineRef line{site.layer, site.project.CreateNewPLine(site.layer, 0, 0, 1)};
      for (const auto& [east, north] : l.vertices)
        site.project.AddPLineVertex(site.layer, line.pline, geo_nee{north0 + north, east0 + east, 7.0}, 0);
      EXPECT_EQ(CQJ3PlanView::DrapeRebuild(site.project, site.iterator, {line}), l.draped);
      const auto v = site.Vertices(line);
      if (!l.draped) {
        ASSERT_EQ(v.size(), l.vertices.size());
        for (std::size_t k = 0; k < v.size(); ++k) {
          EXPECT_EQ(v[k].nez.east, east0 + l.vertices[k][0]) << k;
          EXPECT_EQ(v[k].nez.north, north0 + l.vertices[k][1]) << k;
          EXPECT_EQ(v[k].nez.elev, 7.0) << k;
        }
        continue;
      }
      ASSERT_GE(v.size(), l.vertices.size());
      for (std::size_t k = 0; k < v.size(); ++k)
        EXPECT_NEAR(v[k].nez.elev, PlaneZ(v[k].nez.east, v[k].nez.north), 1e-4) << k;
      // The ends come back where they were (the shift there and back is not exact).
      for (const auto& [at, end] :
           {std::pair{v.front(), l.vertices.front()}, std::pair{v.back(), l.vertices.back()}})
        EXPECT_LT(geo_horz_dist(at.nez, geo_nee{north0 + end[1], east0 + end[0], 0}), 1e-4);
    }
}

// Vertices only: the two vertices take the plane's elevations and nothing is added.
TEST(DrapeVertices, OnlyTheVerticesTakeTheSurfaceElevations)
{
  Site site(StripTin(3));
  const PLineRef line = site.Add({{2, 5, 0, 0}, {18, 5, 0, 0}});
  const PLineRef off = site.Add({{50, 5, 7, 0}, {60, 5, 7, 0}});
  ASSERT_TRUE(CQJ3PlanView::DrapeVertices(site.project, site.iterator, {off, line}));
  const auto v = site.Vertices(line);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_NEAR(v[0].nez.elev, PlaneZ(2, 5), 1e-9);
  EXPECT_NEAR(v[1].nez.elev, PlaneZ(18, 5), 1e-9);
  EXPECT_EQ(site.Vertices(off)[0].nez.elev, 7.0);
  EXPECT_FALSE(CQJ3PlanView::DrapeVertices(site.project, site.iterator, {off}));
}

// A polyline wholly off the TIN keeps its vertices and does not stop the next one; with none on
// the TIN the rebuild reports that nothing met the surface.
TEST(DrapeRebuild, PolylinesOffTheTinStayAsTheyWere)
{
  Site site(StripTin(3));
  const PLineRef off = site.Add({{50, 5, 7, 0}, {55, 5, 7, 0.2}, {60, 8, 7, 0}});
  const PLineRef line = site.Add({{2, 5, 0, 0}, {18, 5, 0, 0}});
  const auto before = site.Vertices(off);
  ASSERT_TRUE(CQJ3PlanView::DrapeRebuild(site.project, site.iterator, {off, line}));
  const auto after = site.Vertices(off);
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t k = 0; k < after.size(); ++k) { // exactly as they were
    EXPECT_EQ(after[k].nez.east, before[k].nez.east);
    EXPECT_EQ(after[k].nez.north, before[k].nez.north);
    EXPECT_EQ(after[k].nez.elev, 7.0);
    EXPECT_EQ(after[k].bulge, before[k].bulge);
  }
  EXPECT_EQ(site.Vertices(line).size(), 5u);
  EXPECT_FALSE(CQJ3PlanView::DrapeRebuild(site.project, site.iterator, {off}));
  // A closed ring off the TIN stays closed too.
  const PLineRef ring = site.Add({{50, 5, 7, 0}, {55, 5, 7, 0}, {55, 8, 7, 0}}, true);
  EXPECT_FALSE(CQJ3PlanView::DrapeRebuild(site.project, site.iterator, {ring}));
  EXPECT_TRUE(site.project.PLineClosed(ring.layer, ring.pline));
}

// A closed triangle over the strip comes back closed without a repeat of its first vertex.
TEST(DrapeRebuild, AClosedPolylineDoesNotRepeatItsFirstVertex)
{
  Site site(StripTin(3));
  const PLineRef ring = site.Add({{2, 5, 0, 0}, {18, 5, 0, 0}, {18, 8, 0, 0}}, true);
  ASSERT_TRUE(CQJ3PlanView::DrapeRebuild(site.project, site.iterator, {ring}));
  EXPECT_TRUE(site.project.PLineClosed(ring.layer, ring.pline));
  const auto v = site.Vertices(ring);
  ASSERT_GE(v.size(), 6u);
  EXPECT_GT(geo_horz_dist(v.back().nez, v.front().nez), 0.001);
  EXPECT_NEAR(v.front().nez.east, 2.0, 1e-5); // the sideways shift there and back is not exact
  // (the shift back moves a closed ring's corners by up to 2e-5 m on a slope of about 0.1)
  for (const auto& x : v)
    EXPECT_NEAR(x.nez.elev, PlaneZ(x.nez.east, x.nez.north), 1e-5);
}

// An arc of radius 50 over the diagonal of one square becomes two arc pieces on the same circle,
// meeting on the diagonal at the plane's elevation.
TEST(DrapeRebuild, AnArcOverOneEdgeBecomesTwoPiecesOfTheSameCircle)
{
  for (const bool right : {true, false}) {
    Site site(StripTin(1, 100.0));
    // From (40, 30) to (30, 40): the chord crosses the diagonal north = east at (35, 35).
    const geo_nee from{30, 40, 0}, to{40, 30, 0};
    const double radius = 50.0;
    const double angle = 2.0 * std::asin(geo_horz_dist(from, to) / (2.0 * radius));
    const PLineRef arcLine = site.Add({{40, 30, 0, Bulge(angle, right)}, {30, 40, 0, 0}});
    CGeoArc original;
    ASSERT_TRUE(site.project.GetPLineBulgeArc(arcLine.layer, arcLine.pline, 0, original));
    const geo_nee centre{original.CentrePt().Northing(), original.CentrePt().Easting(), 0};

    ASSERT_TRUE(CQJ3PlanView::DrapeRebuild(site.project, site.iterator, {arcLine}));
    const auto v = site.Vertices(arcLine);
    ASSERT_EQ(v.size(), 3u) << "right " << right;
    EXPECT_NEAR(v[1].nez.north, v[1].nez.east, 1e-6); // on the diagonal
    double total = 0.0;
    for (std::uint16_t k = 0; k < 2; ++k) {
      EXPECT_EQ(v[k].bulge < 0, right);
      CGeoArc piece;
      ASSERT_TRUE(site.project.GetPLineBulgeArc(arcLine.layer, arcLine.pline, k, piece));
      EXPECT_NEAR(piece.Radius(), radius, 1e-6);
      EXPECT_NEAR(piece.CentrePt().Northing(), centre.north, 1e-6);
      EXPECT_NEAR(piece.CentrePt().Easting(), centre.east, 1e-6);
      total += 4.0 * std::atan(std::fabs(v[k].bulge));
    }
    EXPECT_NEAR(total, angle, 1e-9);
    // The crossing is found on a step's chord, within the chord error (0.001) of the arc, and
    // keeps the elevation found there.
    for (const auto& x : v) {
      EXPECT_NEAR(geo_horz_dist(x.nez, centre), radius, 1e-6);
      EXPECT_NEAR(x.nez.elev, PlaneZ(x.nez.east, x.nez.north), 0.001 * 0.23);
    }
    EXPECT_NEAR(v[0].nez.elev, PlaneZ(40, 30), 1e-6);
    EXPECT_NEAR(v[2].nez.elev, PlaneZ(30, 40), 1e-6);
  }
}

// A straight followed by an arc and a straight again: the straight pieces stay straight and
// every arc piece lies on the arc's circle, so the joints between the kinds keep the right bulge.
TEST(DrapeRebuild, StraightsAndAnArcKeepTheirKindPieceByPiece)
{
  Site site(StripTin(3));
  const geo_nee b{5, 12, 0}, c{5, 22, 0};
  const double radius = 20.0, angle = 2.0 * std::asin(geo_horz_dist(b, c) / (2.0 * radius));
  const PLineRef line =
      site.Add({{2, 5, 0, 0}, {12, 5, 0, Bulge(angle, false)}, {22, 5, 0, 0}, {28, 5, 0, 0}});
  CGeoArc original;
  ASSERT_TRUE(site.project.GetPLineBulgeArc(line.layer, line.pline, 1, original));
  const geo_nee centre{original.CentrePt().Northing(), original.CentrePt().Easting(), 0};
  ASSERT_TRUE(CQJ3PlanView::DrapeRebuild(site.project, site.iterator, {line}));
  const auto v = site.Vertices(line);
  ASSERT_GT(v.size(), 6u);
  double arcAngle = 0.0;
  for (std::size_t k = 0; k + 1 < v.size(); ++k) {
    // (the sideways shift there and back moves the arc's ends by some 2e-5)
    const bool onArc = v[k].nez.east >= 12 - 1e-4 && v[k + 1].nez.east <= 22 + 1e-4;
    EXPECT_EQ(v[k].bulge != 0.0, onArc) << k << " at east " << v[k].nez.east;
    if (!onArc)
      continue;
    CGeoArc piece;
    ASSERT_TRUE(site.project.GetPLineBulgeArc(line.layer, line.pline, static_cast<std::uint16_t>(k), piece));
    // (the shifted corner vertices are found within 1e-4, the offset's intersection tolerance)
    EXPECT_NEAR(piece.CentrePt().Northing(), centre.north, 1e-4) << k;
    EXPECT_NEAR(piece.CentrePt().Easting(), centre.east, 1e-4) << k;
    arcAngle += 4.0 * std::atan(std::fabs(v[k].bulge));
  }
  EXPECT_NEAR(arcAngle, angle, 1e-6);
  EXPECT_NEAR(v.back().nez.east, 28.0, 1e-5);
}

// ---- Pivot line chaining ----

struct RoadElement {
  int type;
  geo_nee start;
  double azimuth, length;
};

std::vector<RoadElement> Elements(CGeoRoad& road)
{
  std::vector<RoadElement> out;
  for (int n = 0; n < road.NumberHorizontalElements(); ++n) {
    const int type = road.NthHorizontalType(static_cast<unsigned>(n));
    double station = 0, azimuth = 0;
    CGeoPoint start;
    CGeoLine line;
    CGeoArc arc;
    road.GetNthHorizontal(static_cast<unsigned>(n), type, station, start, azimuth,
                          type == georoad_HorzArc ? static_cast<void*>(&arc) : static_cast<void*>(&line));
    geo_nee s;
    start.GetGrid(s);
    out.push_back({type, s, azimuth, road.HorizontalElementLength(n)});
  }
  return out;
}

geo_nee RoadEnd(CGeoRoad& road)
{
  geo_nee end;
  road.EndPtHorizontal().GetGrid(end);
  return end;
}

struct ChainCase {
  const char* name;
  bool firstForward; // the first polyline digitised towards the middle one
  bool lastForward;  // the last polyline digitised away from the middle one
};

class PivotChain : public ::testing::TestWithParam<ChainCase> {};

// Picked middle, first, last, the polylines chain into first-middle-last whichever way each
// was digitised; the verticals carry the vertex elevations at the stations.
TEST_P(PivotChain, PickedMiddleFirstLastChainInOrder)
{
  const ChainCase& c = GetParam();
  Site site(nullptr);
  const PLineRef middle = site.Add({{10, 0, 2, 0}, {20, 0, 3, 0}});
  const PLineRef first =
      c.firstForward ? site.Add({{0, 0, 1, 0}, {10, 0, 2, 0}}) : site.Add({{10, 0, 2, 0}, {0, 0, 1, 0}});
  const PLineRef last =
      c.lastForward ? site.Add({{20, 0, 3, 0}, {30, 0, 4, 0}}) : site.Add({{30, 0, 4, 0}, {20, 0, 3, 0}});
  CGeoRoad road;
  ASSERT_TRUE(CQJ3PlanView::ChainPivotLine(site.project, {middle, first, last}, road));
  const auto e = Elements(road);
  ASSERT_EQ(e.size(), 3u);
  for (int n = 0; n < 3; ++n) {
    EXPECT_EQ(e[n].type, georoad_HorzLine);
    EXPECT_NEAR(e[n].start.east, 10.0 * n, 1e-9) << n;
    EXPECT_NEAR(e[n].start.north, 0.0, 1e-9) << n;
    EXPECT_NEAR(e[n].azimuth, std::numbers::pi / 2, 1e-9) << n;
  }
  EXPECT_NEAR(RoadEnd(road).east, 30.0, 1e-9);
  EXPECT_NEAR(road.EndStationHorizontal(), 30.0, 1e-9);
  ASSERT_EQ(road.NumberVerticalElements(), 4);
  for (int n = 0; n < 4; ++n) {
    EXPECT_NEAR(road.NthPVIStation(n), 10.0 * n, 1e-9);
    EXPECT_NEAR(road.NthPVIElevation(n), 1.0 + n, 1e-9);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PivotChain,
                         ::testing::Values(ChainCase{"AllForward", true, true},
                                           ChainCase{"FirstReversed", false, true},
                                           ChainCase{"LastReversed", true, false},
                                           ChainCase{"BothReversed", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A single polyline is the pivot line as it stands.
TEST(PivotLine, ASinglePolylineIsTakenAsItIs)
{
  Site site(nullptr);
  const PLineRef only = site.Add({{0, 0, 1, 0}, {10, 0, 2, 0}, {10, 10, 3, 0}});
  CGeoRoad road;
  ASSERT_TRUE(CQJ3PlanView::ChainPivotLine(site.project, {only}, road));
  const auto e = Elements(road);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_NEAR(e[1].start.east, 10.0, 1e-9);
  EXPECT_NEAR(e[1].azimuth, 0.0, 1e-9);
  EXPECT_NEAR(RoadEnd(road).north, 10.0, 1e-9);
  EXPECT_NEAR(road.EndStationHorizontal(), 20.0, 1e-9);
}

// A gap within 0.5 m is closed at its middle; a wider one does not chain.
TEST(PivotLine, GapsUpToHalfAMetreCloseAtTheirMiddle)
{
  const struct {
    double gap;
    bool chains;
  } cases[] = {{0.4, true}, {0.5, true}, {0.6, false}};
  for (const auto& c : cases) {
    Site site(nullptr);
    const PLineRef a = site.Add({{0, 0, 1, 0}, {10, 0, 1, 0}});
    const PLineRef b = site.Add({{10 + c.gap, 0, 1, 0}, {20, 0, 1, 0}});
    CGeoRoad road;
    ASSERT_EQ(CQJ3PlanView::ChainPivotLine(site.project, {a, b}, road), c.chains) << c.gap;
    if (!c.chains)
      continue;
    const auto e = Elements(road);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_NEAR(e[0].length, 10 + c.gap / 2, 1e-9) << c.gap;
    EXPECT_NEAR(e[1].start.east, 10 + c.gap / 2, 1e-9) << c.gap;
    EXPECT_NEAR(RoadEnd(road).east, 20.0, 1e-9) << c.gap;
  }
}

// The vertices of an arc leaving (10, 0) on the entry bearing, radius 50, angle 0.2, turning left.
std::array<double, 4> ArcEnd(double entry, geo_nee& end)
{
  CGeoArc arc(CGeoPoint(geo_nee{0, 10, 5}), entry, 50.0, 10.0, geodef_TurnLeft, 0.0);
  arc.EndPt().GetGrid(end);
  return {end.east, end.north, 5, 0};
}

// An arc after a straight with a kink gets a 0.005 m tangent on the arc's entry bearing first;
// an arc that runs on tangent does not.
TEST(PivotLine, AKinkedArcGetsAShortTangentFirst)
{
  const double east = std::numbers::pi / 2;
  const struct {
    double entry;
    std::size_t elements;
  } cases[] = {{east, 2}, {east + 0.01, 3}, {east + 0.00005, 2}};
  for (const auto& c : cases) {
    Site site(nullptr);
    geo_nee end;
    const auto endVertex = ArcEnd(c.entry, end);
    const PLineRef straight = site.Add({{0, 0, 5, 0}, {10, 0, 5, 0}});
    const PLineRef curve = site.Add({{10, 0, 5, Bulge(0.2, false)}, endVertex});
    CGeoRoad road;
    ASSERT_TRUE(CQJ3PlanView::ChainPivotLine(site.project, {straight, curve}, road));
    const auto e = Elements(road);
    ASSERT_EQ(e.size(), c.elements) << c.entry;
    EXPECT_EQ(e.back().type, georoad_HorzArc);
    if (c.elements == 3) {
      EXPECT_EQ(e[1].type, georoad_HorzLine);
      EXPECT_NEAR(e[1].length, 0.005, 1e-12);
      EXPECT_NEAR(e[1].azimuth, c.entry, 1e-9);
      EXPECT_NEAR(e[2].start.east, 10 + 0.005 * std::sin(c.entry), 1e-9);
    }
    EXPECT_NEAR(RoadEnd(road).east, end.east, 0.006) << c.entry;
    EXPECT_NEAR(RoadEnd(road).north, end.north, 0.006) << c.entry;
  }
}

// An arc walked backwards runs on from the road's end: digitised towards the straight, it gives
// the same road as digitised away from it (the arc from the straight's end on the same circle).
TEST(PivotLine, AnArcWalkedBackwardsRunsOnFromTheRoadsEnd)
{
  geo_nee end;
  const auto endVertex = ArcEnd(std::numbers::pi / 2, end);
  for (const bool backwards : {false, true}) {
    Site site(nullptr);
    const PLineRef straight = site.Add({{0, 0, 5, 0}, {10, 0, 5, 0}});
    // Digitised from its end back to (10, 0), the arc turns right.
    const PLineRef curve = backwards ? site.Add({{end.east, end.north, 5, Bulge(0.2, true)}, {10, 0, 5, 0}})
                                     : site.Add({{10, 0, 5, Bulge(0.2, false)}, endVertex});
    CGeoRoad road;
    ASSERT_TRUE(CQJ3PlanView::ChainPivotLine(site.project, {straight, curve}, road));
    const auto e = Elements(road);
    ASSERT_EQ(e.size(), 2u) << "backwards " << backwards;
    EXPECT_EQ(e[1].type, georoad_HorzArc);
    EXPECT_NEAR(e[1].start.east, 10.0, 1e-9);
    EXPECT_NEAR(e[1].azimuth, std::numbers::pi / 2, 1e-9);
    EXPECT_NEAR(RoadEnd(road).east, end.east, 1e-6) << "backwards " << backwards;
    EXPECT_NEAR(RoadEnd(road).north, end.north, 1e-6) << "backwards " << backwards;
    EXPECT_NEAR(road.EndStationHorizontal(), 20.0, 1e-6);
  }
}

// ---- The commands in a plan view ----

class QJ3PlanViewGeometryTest : public velmora::test::PlanViewFixture {
protected:
  void SetUp() override
  {
    PlanViewFixture::SetUp();
    platform::mfc::SetMessageBoxHook([this](HWND, LPCWSTR text, LPCWSTR, UINT type) {
      m_boxes.push_back({text ? text : L"", type});
      return m_answer;
    });
  }
  void TearDown() override
  {
    PlanViewFixture::TearDown();
  }
  // Opens a project whose current TIN is the 3-square strip, with one alignment of its own and
  // the polylines given (east, north pairs), all selected.
  CQJ3PlanView* OpenSite(std::initializer_list<std::vector<std::array<double, 2>>> plines, int alignments = 1)
  {
    {
      CQJ3File project;
      project.CreateNewLayer(L"Lines", 1, L"1", L"");
      project.AddTin(StripTin(3), 0xFFFF, 0x100, 0, 0);
      project.SetCurrentTinIndex(0);
      for (int i = 0; i < alignments; ++i) {
        auto* road = new CGeoRoad;
        road->SetName(CString(L"Road ") + CString(std::to_wstring(i).c_str()));
        road->SetPOBInfo(0, 0, 0, 10, false);
        CGeoLine line(geo_nee{0, 0, 0}, geo_nee{0, 5, 0});
        road->AddHorizontal(georoad_HorzLine, &line);
        project.AddAlignment(road, 0xFFFF, 0x100, 0, 0);
      }
      for (const auto& vertices : plines) {
        const std::uint16_t p = project.CreateNewPLine(0, 0, 0, 1);
        for (const auto& v : vertices)
          project.AddPLineVertex(0, p, geo_nee{v[1], v[0], 0}, 0);
      }
      EXPECT_TRUE(project.Write(Wide(Folder() / "site.qj3"), nullptr));
    }
    CDocument* doc = AfxGetDocManager()->OpenDocumentFile(Wide(Folder() / "site.qj3"));
    if (!doc)
      return nullptr;
    PumpMessages();
    POSITION pos = doc->GetFirstViewPosition();
    auto* view = dynamic_cast<CQJ3PlanView*>(doc->GetNextView(pos));
    if (view)
      for (std::uint16_t p = 0; p < Project(view).NumberOfPLines(0, 1); ++p)
        Project(view).SelectPLine(0, p);
    return view;
  }
  static CQJ3File& Project(CQJ3PlanView* view) { return *view->GetDocument()->Project(); }
  static bool Enabled(CQJ3PlanView* view, UINT id, int* check = nullptr)
  {
    struct Ui : velmora::test::RecordingCmdUI {
      void SetCheck(int state) override { checked = state; }
      int checked = -1;
    } ui;
    ui.m_nID = id;
    ui.enabled = true;
    ui.DoUpdate(view, FALSE);
    if (check)
      *check = ui.checked;
    return ui.enabled;
  }
  static CString UndoText(CQJ3Doc* doc)
  {
    velmora::test::RecordingCmdUI ui;
    ui.m_nID = ID_EDIT_UNDO;
    ui.DoUpdate(doc, TRUE);
    return ui.text;
  }

  struct Box {
    std::wstring text;
    UINT type;
  };
  std::vector<Box> m_boxes;
  int m_answer = IDYES;
};

// Yes rebuilds, No sets the elevations only, Cancel changes nothing; each answer but Cancel
// records the undo step "&Undo drape polylines".
TEST_F(QJ3PlanViewGeometryTest, DrapeCommandFollowsTheAnswer)
{
  const struct {
    int answer;
    std::size_t vertices;
    double elevation; // of the first vertex
    bool undoStep;
  } cases[] = {{IDYES, 5, PlaneZ(2, 5), true}, {IDNO, 2, PlaneZ(2, 5), true}, {IDCANCEL, 2, 0.0, false}};
  for (const auto& c : cases) {
    CQJ3PlanView* view = OpenSite({{{2, 5}, {18, 5}}});
    ASSERT_NE(view, nullptr);
    CQJ3Doc* doc = view->GetDocument();
    EXPECT_TRUE(Enabled(view, 32921));
    const std::size_t undoBefore = doc->UndoFiles().size();
    m_boxes.clear();
    m_answer = c.answer;
    view->SendMessage(WM_COMMAND, 32921, 0);
    ASSERT_GE(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, L"Allow creation of new vertices at triangle edges ?");
    EXPECT_EQ(m_boxes[0].type & 0xF, static_cast<UINT>(MB_YESNOCANCEL));
    EXPECT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(Project(view).PLineVCount(0, 0), c.vertices) << c.answer;
    EXPECT_NEAR(Project(view).PLineNEZ(0, 0, 0).elev, c.elevation, 1e-6) << c.answer;
    EXPECT_EQ(doc->UndoFiles().size(), undoBefore + (c.undoStep ? 1 : 0)) << c.answer;
    if (c.undoStep) {
      EXPECT_EQ(UndoText(doc), CString(L"&Undo drape polylines\tCtrl+Z"));
    }
    AfxGetDocManager()->CloseAllDocuments(TRUE);
    PumpMessages();
  }
}

// With no selected polyline on the TIN the command says so and still records the undo step.
TEST_F(QJ3PlanViewGeometryTest, DrapeWithNothingOnTheTinSaysSoAndRecordsTheStep)
{
  for (const int answer : {IDYES, IDNO}) {
    CQJ3PlanView* view = OpenSite({{{50, 5}, {60, 5}}});
    ASSERT_NE(view, nullptr);
    CQJ3Doc* doc = view->GetDocument();
    const std::size_t undoBefore = doc->UndoFiles().size();
    m_boxes.clear();
    m_answer = answer;
    view->SendMessage(WM_COMMAND, 32921, 0);
    ASSERT_EQ(m_boxes.size(), 2u) << answer;
    EXPECT_EQ(m_boxes[1].text, L"No polyline vertices coincide with TIN surface !");
    EXPECT_EQ(m_boxes[1].type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
    EXPECT_EQ(doc->UndoFiles().size(), undoBefore + 1);
    EXPECT_EQ(UndoText(doc), CString(L"&Undo drape polylines\tCtrl+Z"));
    AfxGetDocManager()->CloseAllDocuments(TRUE);
    PumpMessages();
  }
}

// The command is there only with a current TIN and a selected polyline.
TEST_F(QJ3PlanViewGeometryTest, DrapeNeedsATinAndASelectedPolyline)
{
  CQJ3PlanView* view = OpenSite({{{2, 5}, {18, 5}}});
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(Enabled(view, 32921));
  Project(view).ClearSelection(qjfile_AllLayers, qjfile_MainSelection);
  EXPECT_FALSE(Enabled(view, 32921));
  Project(view).SelectPLine(0, 0);
  Project(view).RemoveTin(0);
  EXPECT_FALSE(Enabled(view, 32921));
}

// Three polylines picked middle, first, last become the one alignment "Pivot line", current,
// in place of every alignment the project had.
TEST_F(QJ3PlanViewGeometryTest, PivotLineReplacesEveryAlignment)
{
  CQJ3PlanView* view = OpenSite({{{10, 0}, {20, 0}}, {{10, 0}, {0, 0}}, {{20, 0}, {30, 0}}}, 2);
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(Project(view).NumberOfAlignments(), 2);
  ASSERT_TRUE(view->BuildPivotLine());
  CQJ3File& project = Project(view);
  ASSERT_EQ(project.NumberOfAlignments(), 1);
  EXPECT_EQ(project.CurrentAlignmentIndex(), 0);
  CGeoRoad* road = project.Alignment(0);
  EXPECT_EQ(road->Name(), CString(L"Pivot line"));
  EXPECT_NEAR(road->StartPtHorizontal().Easting(), 0.0, 1e-9);
  EXPECT_NEAR(RoadEnd(*road).east, 30.0, 1e-9);
  EXPECT_TRUE(m_boxes.empty());
}

// Polylines that do not chain: the message, false, and the project's alignments untouched.
TEST_F(QJ3PlanViewGeometryTest, PivotLineRefusesPolylinesThatDoNotChain)
{
  CQJ3PlanView* view = OpenSite({{{0, 0}, {10, 0}}, {{10.6, 0}, {20, 0}}}, 2);
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->BuildPivotLine());
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].text, L"Polylines are not contiguous !");
  EXPECT_EQ(m_boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
  EXPECT_EQ(Project(view).NumberOfAlignments(), 2);
  EXPECT_EQ(Project(view).Alignment(0)->Name(), CString(L"Road 0"));
}

// The toggle: on, it clears the selection, selects the select mode and tracks the tip; its
// item is checked; off again, the tip is plain.
TEST_F(QJ3PlanViewGeometryTest, PivotLineToolToggles)
{
  CQJ3PlanView* view = OpenSite({{{2, 5}, {18, 5}}});
  ASSERT_NE(view, nullptr);
  view->SetCursorMode(planview_Pan);
  int check = -1;
  Enabled(view, 32979, &check);
  EXPECT_EQ(check, 0);
  view->SendMessage(WM_COMMAND, 32979, 0);
  EXPECT_TRUE(view->m_mouseState & toolPivotLine);
  EXPECT_TRUE(view->TestCursorMode(planview_Select));
  EXPECT_EQ(Project(view).TotalNumberSelectedPLines(), 0u);
  EXPECT_EQ(view->m_toolTipMode, 2);
  Enabled(view, 32979, &check);
  EXPECT_EQ(check, 1);
  view->SendMessage(WM_COMMAND, 32979, 0);
  EXPECT_FALSE(view->m_mouseState & toolPivotLine);
  EXPECT_EQ(view->m_toolTipMode, 1);
  Enabled(view, 32979, &check);
  EXPECT_EQ(check, 0);

  // The rotated-grid tool ends first.
  view->SetCursorMode(planview_RotatedRect);
  view->m_mouseState = toolGridRotated;
  view->SendMessage(WM_COMMAND, 32979, 0);
  EXPECT_EQ(view->m_mouseState, toolPivotLine);
  EXPECT_TRUE(view->TestCursorMode(planview_Select));
}

} // namespace
