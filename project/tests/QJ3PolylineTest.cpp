// Polyline geometry, editing and the segment index.
#include "project/QJ3File.h"
#include "project/tests/QJ3TestSupport.h"
#include "platform/mfc/AfxExceptions.h"
#include "tessam/GeoArc.h"
#include "tessam/GeoPolyLine.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qj3_test;

namespace {

// Exercises polyline lengths, extents and editing in a project, along with the spatial index that
// holds one edge per segment. A test builds its polylines through the project, edits them, and
// compares coordinates, bulges, layer totals and numbering with values worked out by hand. Many
// end in a consistency check from the support header, which returns an empty string when it finds
// nothing wrong. Deletion only marks a polyline, while purging, exploding and layer removal
// renumber, so the numbers used after such a step differ from those before it. Index queries fill
// selections that go stale when edges change and must be queried again.
const double kQuarter = std::tan(M_PI / 8); // the bulge of a quarter circle

// A project with one layer. Table-driven tests make a new one per case, so the polyline of a case
// has number 0.
struct Fixture {
  CQJ3File f;
  // Declared after the project because the constructor gets this number from it, and members are
  // initialized in declaration order.
  std::uint16_t layer;
  Fixture() : layer(f.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr)) {}
};

} // namespace

TEST(QJ3Geometry, BulgeArcsAndSegmentLengths)
{
  const struct {
    const char* what;
    V a, b;
    // The radius of a segment without a bulge is reported as 2e100, and slope is the length with
    // the rise included. For a rise of 5 over (3, 4) that is sqrt(9 + 16 + 25) = sqrt(50).
    double angle, radius, length, slope;
  } cases[] = {
      {"quarter circle over a chord of 10", {0, 0, 0, kQuarter}, {0, 10, 0, 0}, M_PI / 2, 7.0710678, 11.1072073,
       11.1072073},
      {"straight", {0, 0, 0, 0}, {3, 4, 0, 0}, 0, 2e100, 5, 5},
      {"straight with a grade", {0, 0, 0, 0}, {3, 4, 5, 0}, 0, 2e100, 5, std::sqrt(50.0)},
      {"vertical", {1, 1, 0, 0}, {1, 1, -2.5, 0}, 0, 2e100, 0, 2.5},
  };
  for (const auto& c : cases) {
    Fixture x;
    AddPolyline(x.f, x.layer, {c.a, c.b});
    EXPECT_NEAR(x.f.PLineBulgeAngle(x.layer, 0, 0), c.angle, 1e-9) << c.what;
    // The tolerance scales with the radius because the expected values run from about 7 to 2e100,
    // where a fixed one would be lost in rounding.
    EXPECT_NEAR(x.f.PLineBulgeRadius(x.layer, 0, 0), c.radius, c.radius * 1e-8) << c.what;
    EXPECT_NEAR(x.f.PLineVLength(x.layer, 0, 0, false), c.length, 1e-7) << c.what;
    EXPECT_NEAR(x.f.PLineVLength(x.layer, 0, 0, true), c.slope, 1e-7) << c.what;
    CGeoArc arc;
    EXPECT_EQ(x.f.GetPLineBulgeArc(x.layer, 0, 0, arc), c.a.bulge != 0) << c.what;
  }
  // A chord too short for an arc of at least a millimetre's radius gives no arc.
  Fixture x;
  // A quarter circle over a chord of 0.0005 has a radius of only about 0.00035.
  AddPolyline(x.f, x.layer, {{0, 0, 0, kQuarter}, {0, 0.0005, 0, 0}});
  CGeoArc arc;
  EXPECT_FALSE(x.f.GetPLineBulgeArc(x.layer, 0, 0, arc));
  // An unknown layer has length 0 rather than raising an error.
  EXPECT_EQ(x.f.PLineVLength(9, 0, 0, false), 0.0);
}

TEST(QJ3Geometry, AClimbingArcIsAsLongAsTheHelixOverIt)
{
  // A segment rising dz over a plan arc of length L climbs at dz / L all along it; its slope
  // length is that of the helix, hypot(L, dz), walked either way.
  const double r = 5.0;
  const struct {
    const char* what;
    V a, b;
    // Radius times swept angle. The first chord of 10 gives a radius of sqrt(50); the other two
    // circles have radius r.
    double plan;
  } cases[] = {
      {"quarter circle rising 5", {0, 0, 0, kQuarter}, {0, 10, 5, 0}, M_PI / 2 * std::sqrt(50.0)},
      {"half circle falling 10", {0, 0, 20, 1.0}, {0, 2 * r, 10, 0}, M_PI * r},
      {"three-quarter circle rising 3", {0, 0, 0, std::tan(3 * M_PI / 8)}, {r, r, 3, 0}, 1.5 * M_PI * r},
  };
  for (const auto& c : cases) {
    // May be negative, which hypot ignores: the half circle falling 10 gives hypot(15.708, -10),
    // about 18.62.
    const double dz = c.b.z - c.a.z;
    const double helix = std::hypot(c.plan, dz);
    Fixture x;
    AddPolyline(x.f, x.layer, {c.a, c.b});
    // The same arc walked back: the ends change places and the bulge changes sign, which must not
    // alter either length.
    AddPolyline(x.f, x.layer, {{c.b.n, c.b.e, c.b.z, -c.a.bulge}, {c.a.n, c.a.e, c.a.z, 0}});
    for (std::uint16_t p : {0, 1}) {
      EXPECT_NEAR(x.f.PLineVLength(x.layer, p, 0, false), c.plan, 1e-9 * c.plan) << c.what << " " << p;
      EXPECT_NEAR(x.f.PLineVLength(x.layer, p, 0, true), helix, 1e-9 * helix) << c.what << " " << p;
      EXPECT_NEAR(x.f.PLineLength(x.layer, p, true), helix, 1e-9 * helix) << c.what << " " << p;
    }
    // Both directions lie on the layer, so its total is twice the helix.
    EXPECT_NEAR(x.f.LayerPLineLength(x.layer, true), 2 * helix, 2e-9 * helix) << c.what;
  }
  // A closed ring of two half circles of radius 5, the second end 4 higher: the climb out and
  // the fall back are each a half helix.
  Fixture x;
  // The second vertex carries the bulge of the closing segment, which falls the 4 that the first
  // segment climbs.
  AddPolyline(x.f, x.layer, {{0, 0, 0, 1.0}, {0, 2 * r, 4, 1.0}}, true);
  const double half = std::hypot(M_PI * r, 4.0);
  EXPECT_NEAR(x.f.PLineLength(x.layer, 0, false), 2 * M_PI * r, 1e-9);
  EXPECT_NEAR(x.f.PLineLength(x.layer, 0, true), 2 * half, 1e-9);
}

TEST(QJ3Geometry, ClosingAddsTheClosingSegment)
{
  Fixture x;
  AddPolyline(x.f, x.layer, {{0, 0, 0, 0}, {3, 0, 0, 0}, {3, 4, 0, 0.3}});
  // The bulge of 0.3 on the last vertex has no segment while the polyline is open, so only 3 + 4
  // count.
  EXPECT_DOUBLE_EQ(x.f.PLineLength(x.layer, 0, false), 7.0);
  x.f.ClosePLine(x.layer, 0);
  // The closing chord from (3, 4) to (0, 0) is 5, and the waiting bulge now bends it, so the total
  // must pass 3 + 4 + 5 = 12.
  EXPECT_GT(x.f.PLineLength(x.layer, 0, false), 12.0);
  x.f.ClosePLine(x.layer, 0); // closing twice indexes the closing segment once
  EXPECT_EQ(CheckInvariants(x.f), "");
  x.f.UnclosePLine(x.layer, 0);
  // Opening also clears the last vertex's bulge, so closing again would give a straight segment.
  EXPECT_EQ(x.f.PLineBulge(x.layer, 0, 2), 0.0);
  EXPECT_DOUBLE_EQ(x.f.PLineLength(x.layer, 0, false), 7.0);
  EXPECT_EQ(CheckInvariants(x.f), "");
  CGeoPolyLine line;
  EXPECT_TRUE(x.f.PLineToGeoPolyline(x.layer, 0, line));
  EXPECT_EQ(line.GetSize(), 3);
  // One vertex makes no line: the conversion reports failure and empties the output, which still
  // held three points.
  AddPolyline(x.f, x.layer, {{0, 0, 0, 0}});
  EXPECT_FALSE(x.f.PLineToGeoPolyline(x.layer, 1, line));
  EXPECT_EQ(line.GetSize(), 0);
}

TEST(QJ3Geometry, LayerTotalsSkipDeletedPolylines)
{
  Fixture x;
  AddPolyline(x.f, x.layer, {{0, 0, 0, 0}, {3, 0, 0, 0}});
  AddPolyline(x.f, x.layer, {{0, 0, 0, 0}, {0, 4, 0, 0}});
  AddPolyline(x.f, x.layer, {{-10, -10, 0, 0}, {-10, -5, 0, 0}});
  x.f.DeletePLine(x.layer, 2);
  EXPECT_DOUBLE_EQ(x.f.LayerPLineLength(x.layer, false), 7.0);
  // The deleted polyline alone reached easting -10, so deletion has to shrink the extents as well
  // as the length.
  EXPECT_DOUBLE_EQ(x.f.MinEasting(x.layer), 0.0);
  // With 0 the count leaves out deleted polylines; with 1 it includes them, as they keep their
  // numbers until a purge.
  EXPECT_EQ(x.f.NumberOfPLines(x.layer, 0), 2);
  EXPECT_EQ(x.f.NumberOfPLines(x.layer, 1), 3);
  EXPECT_EQ(CheckInvariants(x.f), "");
}

TEST(QJ3Geometry, ProjectExtentsOverLayersAndPoints)
{
  CQJ3File f;
  double minN, maxN, minE, maxE;
  f.MinMaxNE(minN, maxN, minE, maxE);
  // Without any points or polylines the extents are the unset marker, not zero.
  EXPECT_EQ(minN, GEO_UNSET);
  EXPECT_EQ(maxE, GEO_UNSET);
  const std::uint16_t l = f.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
  // Negative coordinates throughout, so an extent that wrongly started at 0 would show up as a
  // maximum of 0.
  AddGridPoint(f, l, -5, -7, 0);
  AddGridPoint(f, l, -2, -3, 0);
  f.MinMaxNE(minN, maxN, minE, maxE);
  EXPECT_DOUBLE_EQ(minN, -5);
  EXPECT_DOUBLE_EQ(maxN, -2);
  EXPECT_DOUBLE_EQ(minE, -7);
  EXPECT_DOUBLE_EQ(maxE, -3);
}

TEST(QJ3Editing, AddingVerticesGrowsTotalsAndIndex)
{
  Fixture x;
  const std::uint16_t p = x.f.CreateNewPLine(x.layer, 0, 0, 0);
  x.f.AddPLineVertex(x.layer, p, geo_nee{0, 0, 0}, 0);
  // A single vertex has no segment yet, so neither the total nor the index may gain anything.
  EXPECT_EQ(x.f.LayerPLineLength(x.layer, false), 0.0);
  EXPECT_EQ(CheckPolylineIndex(x.f), "");
  x.f.AddPLineVertex(x.layer, p, geo_nee{3, 0, 0}, 0);
  x.f.AddPLineVertex(x.layer, p, geo_nee{3, 4, 0}, 0);
  EXPECT_DOUBLE_EQ(x.f.LayerPLineLength(x.layer, false), 7.0);
  // There is no polyline 5; the addition returns 0 instead of 1.
  EXPECT_EQ(x.f.AddPLineVertex(x.layer, 5, geo_nee{0, 0, 0}, 0), 0);
  // Growing a closed polyline moves its closing segment to the new last vertex.
  x.f.ClosePLine(x.layer, p);
  // The closing segment of 5 gives way to a side of 3 and a new closing segment of 4, taking the
  // total from 12 to 3 + 4 + 3 + 4 = 14.
  x.f.AddPLineVertex(x.layer, p, geo_nee{0, 4, 0}, 0);
  EXPECT_DOUBLE_EQ(x.f.LayerPLineLength(x.layer, false), 14.0);
  EXPECT_EQ(CheckInvariants(x.f), "");
}

// A polyline made closed and then grown vertex by vertex (as a drawing's closed polylines are
// read) keeps the layer's plan and slope totals of a recount and the extents of its vertices,
// its arcs and elevations included.
TEST(QJ3Editing, GrowingAClosedPolylineKeepsTheTotalsOfARecount)
{
  Fixture x;
  // A fixed neighbour on the layer. Its plan length of 6 also keeps the recount, and so the
  // relative tolerance below, above zero while the closed polyline has only one vertex.
  const std::uint16_t other = x.f.CreateNewPLine(x.layer, 0, 0, 0);
  x.f.AddPLineVertex(x.layer, other, geo_nee{-10, -10, 0}, 0);
  x.f.AddPLineVertex(x.layer, other, geo_nee{-10, -4, 3}, 0);
  // Closed before it has a vertex, so each later addition has to replace the closing segment as
  // well as add one.
  const std::uint16_t p = x.f.CreateNewPLine(x.layer, 0, qjfile_PLClosed, 0);
  double minN = 1e9, maxN = -1e9, minE = 1e9, maxE = -1e9;
  for (int v = 0; v < 40; ++v) {
    const double angle = v * M_PI / 20;
    // One turn of an ellipse in 40 steps; the easting drifts by 0.1 a step and the elevations
    // repeat 0, 5, 10.
    const geo_nee at{20 * std::sin(angle), 30 * std::cos(angle) + v * 0.1, 5.0 * (v % 3)};
    // Arcs of both directions alternate with straight segments. A new vertex's bulge first bends
    // the closing segment, then the segment to the next vertex.
    x.f.AddPLineVertex(x.layer, p, at, v % 4 == 1 ? kQuarter : v % 4 == 3 ? -0.2 : 0.0);
    minN = std::min(minN, at.north);
    maxN = std::max(maxN, at.north);
    minE = std::min(minE, at.east);
    maxE = std::max(maxE, at.east);
    for (bool slope : {false, true}) {
      const double recount = x.f.PLineLength(x.layer, other, slope) + x.f.PLineLength(x.layer, p, slope);
      // Compared after every vertex, so a total that drifts is caught at the step that causes it.
      ASSERT_NEAR(x.f.LayerPLineLength(x.layer, slope), recount, 1e-9 * recount) << v << " " << slope;
    }
  }
  // These extents come from vertices alone. The arc from vertex 29 to 30 bulges south to about
  // -20.9, yet the minimum northing stays at the -20 of vertex 30.
  EXPECT_DOUBLE_EQ(x.f.MinNorthing(x.layer), std::min(minN, -10.0));
  EXPECT_DOUBLE_EQ(x.f.MaxNorthing(x.layer), maxN);
  EXPECT_DOUBLE_EQ(x.f.MinEasting(x.layer), std::min(minE, -10.0));
  EXPECT_DOUBLE_EQ(x.f.MaxEasting(x.layer), maxE);
  EXPECT_EQ(CheckInvariants(x.f), "");
}

TEST(QJ3Editing, SixteenBitNumbersAreNeverReused)
{
  Fixture x;
  const std::uint16_t p = x.f.CreateNewPLine(x.layer, 0, 0, 0);
  // Fills vertex numbers 0 to 0xFFFE, so the count reaches the largest value 16 bits can hold. One
  // more would wrap to 0.
  for (int v = 0; v < 0xFFFF; ++v)
    ASSERT_EQ(x.f.AddPLineVertex(x.layer, p, geo_nee{double(v), 0, 0}, 0), 1);
  EXPECT_EQ(x.f.AddPLineVertex(x.layer, p, geo_nee{1, 1, 0}, 0), 0);
  EXPECT_EQ(x.f.PLineVCount(x.layer, p), 0xFFFF);
  // Starts at 1 because polyline 0 exists already. The last number handed out is 0xFFFE, since
  // 0xFFFF means that no polyline was made.
  for (int i = 1; i < 0xFFFF; ++i)
    ASSERT_EQ(x.f.CreateNewPLine(x.layer, 0, 0, 0), i);
  EXPECT_EQ(x.f.CreateNewPLine(x.layer, 0, 0, 0), 0xFFFF);
  // Copying needs a new number too and fails the same way when none is left.
  EXPECT_EQ(x.f.CopyPLine(x.layer, 0, x.layer), 0xFFFF);
  EXPECT_EQ(x.f.NumberOfPLines(x.layer, 1), 0xFFFF);
  EXPECT_EQ(x.f.PLineVCount(x.layer, 0), 0xFFFF) << "polyline 0 was not written over";
}

TEST(QJ3Editing, SetPLineClosesWhenTheEndsMeet)
{
  const struct {
    // The last vertex is equally close to the first in plan in both cases, so its elevation alone
    // decides whether the ends meet.
    double lastZ;
    bool closed;
  } cases[] = {{0.0004, true}, {0.001, false}};
  for (const auto& c : cases) {
    Fixture x;
    AddPolyline(x.f, x.layer, {{0, 0, 0, 0}, {1, 1, 0, 0}});
    qjfile_VertexList list(3);
    list[0].nez = {0, 0, 0};
    list[1].nez = {5, 5, 0};
    list[2].nez = {0.0004, 0.0004, c.lastZ};
    x.f.SetPLine(x.layer, 0, list);
    EXPECT_EQ(x.f.PLineClosed(x.layer, 0) != 0, c.closed) << c.lastZ;
    // The vertex that meets the start is kept, not folded into it, so a closed result still has
    // three.
    EXPECT_EQ(x.f.PLineVCount(x.layer, 0), 3);
    EXPECT_EQ(CheckInvariants(x.f), "");
  }
}

TEST(QJ3Editing, VertexEditsKeepTheIndex)
{
  Fixture x;
  AddPolyline(x.f, x.layer, {{0, 0, 0, 0.2}, {10, 0, 0, 0}, {10, 10, 0, 0}});
  // Vertex 1 ends the arc that leaves vertex 0. Moving it with the bulge unset must leave that
  // arc's 0.2 alone.
  x.f.SetPLineVertex(x.layer, 0, 1, geo_nee{20, 0, 1}, GEO_UNSET);
  EXPECT_EQ(x.f.PLineBulge(x.layer, 0, 0), 0.2);
  EXPECT_EQ(x.f.PLineNEZ(x.layer, 0, 1).north, 20);
  // An explicit 0 is a real bulge, unlike the unset marker, and straightens the segment.
  x.f.SetPLineVertex(x.layer, 0, 0, geo_nee{0, 0, 0}, 0);
  EXPECT_EQ(x.f.PLineBulge(x.layer, 0, 0), 0.0);
  x.f.DeletePLineVertex(x.layer, 0, 1);
  EXPECT_EQ(x.f.PLineVCount(x.layer, 0), 2);
  EXPECT_EQ(CheckInvariants(x.f), "");
  // The shift is given as north, east, elevation, so vertex 0 goes from easting 0 to 200. The
  // index has to follow it.
  EXPECT_EQ(x.f.MovePolyline(x.layer, 0, 100, 200, 1), 1);
  EXPECT_EQ(x.f.PLineNEZ(x.layer, 0, 0).east, 200);
  EXPECT_EQ(CheckInvariants(x.f), "");
}

TEST(QJ3Editing, ReversingMovesEachBulgeToItsNewSegment)
{
  Fixture x;
  AddPolyline(x.f, x.layer, {{0, 0, 0, 0.5}, {10, 0, 0, 0}, {10, 10, 0, 0}});
  const double length = x.f.PLineLength(x.layer, 0, false);
  x.f.ReversePLine(x.layer, 0);
  // Northing, easting and bulge per vertex. The arc left old vertex 0 for (10, 0); reversed, it
  // leaves (10, 0), now vertex 1, and turns the other way, hence -0.5 there.
  const double expected[][3] = {{10, 10, 0}, {10, 0, -0.5}, {0, 0, 0}};
  for (std::uint16_t v = 0; v < 3; ++v) {
    EXPECT_EQ(x.f.PLineNEZ(x.layer, 0, v).north, expected[v][0]) << v;
    EXPECT_EQ(x.f.PLineNEZ(x.layer, 0, v).east, expected[v][1]) << v;
    EXPECT_EQ(x.f.PLineBulge(x.layer, 0, v), expected[v][2]) << v;
  }
  EXPECT_NEAR(x.f.PLineLength(x.layer, 0, false), length, 1e-9);
  EXPECT_EQ(CheckInvariants(x.f), "");
}

TEST(QJ3Editing, ReversingAClosedPolylineKeepsItsClosingArcOnTheClosingSegment)
{
  // A closed triangle whose closing segment, from (10, 10) back to (0, 0), is an arc; reversed,
  // the same outline runs (10, 10), (10, 0), (0, 0) and closes along that arc the other way.
  const struct {
    const char* what;
    std::vector<qj3_test::V> vertices;
    // The closing bulge stays on the last vertex with its sign changed, while the others trade
    // places: 0.25, 0.125, 0.5 becomes -0.125, -0.25, -0.5.
    double expected[3][3];
  } cases[] = {
      {"closing arc only",
       {{0, 0, 0, 0}, {10, 0, 0, 0}, {10, 10, 0, 0.5}},
       {{10, 10, 0}, {10, 0, 0}, {0, 0, -0.5}}},
      {"arcs on every segment",
       {{0, 0, 0, 0.25}, {10, 0, 0, 0.125}, {10, 10, 0, 0.5}},
       {{10, 10, -0.125}, {10, 0, -0.25}, {0, 0, -0.5}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture x;
    AddPolyline(x.f, x.layer, c.vertices, true);
    const double length = x.f.PLineLength(x.layer, 0, false);
    x.f.ReversePLine(x.layer, 0);
    EXPECT_TRUE(x.f.PLineClosed(x.layer, 0));
    for (std::uint16_t v = 0; v < 3; ++v) {
      EXPECT_EQ(x.f.PLineNEZ(x.layer, 0, v).north, c.expected[v][0]) << v;
      EXPECT_EQ(x.f.PLineNEZ(x.layer, 0, v).east, c.expected[v][1]) << v;
      EXPECT_EQ(x.f.PLineBulge(x.layer, 0, v), c.expected[v][2]) << v;
    }
    EXPECT_NEAR(x.f.PLineLength(x.layer, 0, false), length, 1e-9);
    EXPECT_EQ(CheckInvariants(x.f), "");
  }
}

TEST(QJ3Editing, ExplodingAClosedSquareGivesFourSegments)
{
  Fixture x;
  AddPolyline(x.f, x.layer, {{0, 0, 0, 0}, {1, 1, 0, 0}});
  AddPolyline(x.f, x.layer, {{0, 0, 0, 0}, {10, 0, 0, 0}, {10, 10, 0, 0}, {0, 10, 0, 0}}, true);
  AddPolyline(x.f, x.layer, {{5, 5, 0, 0}, {6, 6, 0, 0}});
  x.f.ExplodePLine(x.layer, 1);
  // Three polylines less the exploded one plus its four sides. The pieces go to the end, as
  // numbers 2 to 5.
  ASSERT_EQ(x.f.NumberOfPLines(x.layer, 1), 6);
  EXPECT_EQ(x.f.PLineNEZ(x.layer, 1, 0).north, 5) << "the later polyline moved down";
  for (std::uint16_t p = 2; p < 6; ++p) {
    EXPECT_EQ(x.f.PLineVCount(x.layer, p), 2);
    EXPECT_FALSE(x.f.PLineClosed(x.layer, p));
  }
  EXPECT_EQ(x.f.PLineNEZ(x.layer, 5, 0).east, 10);
  EXPECT_EQ(x.f.PLineNEZ(x.layer, 5, 1).east, 0);
  EXPECT_EQ(x.f.PLineNEZ(x.layer, 5, 1).north, 0) << "the last runs from vertex 3 to vertex 0";
  // Four sides of 10, plus the two untouched diagonals of sqrt(2) each.
  EXPECT_DOUBLE_EQ(x.f.LayerPLineLength(x.layer, false), 40 + 2 * std::sqrt(2.0));
  EXPECT_EQ(CheckInvariants(x.f), "");
}

// A polyline whose vertices repeat one another (a closed one drawn back to its start, as the
// polyline points dialog leaves it, or a vertex entered twice) explodes into the pieces that have
// a length: two vertices at the same place make no piece.
TEST(QJ3Editing, ExplodingMakesNoPieceOfNoLength)
{
  const struct {
    const char* what;
    std::vector<V> vertices;
    bool closed;
    std::vector<std::pair<V, V>> pieces; // ends only, bulges in the first
  } cases[] = {
      {"closed, its last vertex on its first",
       {{0, 0, 0, 0}, {10, 0, 0, 0}, {10, 10, 0, 0}, {0, 0, 0, 0}},
       true,
       {{{0, 0, 0, 0}, {10, 0, 0, 0}}, {{10, 0, 0, 0}, {10, 10, 0, 0}}, {{10, 10, 0, 0}, {0, 0, 0, 0}}}},
      {"open, a vertex entered twice",
       {{0, 0, 0, 0}, {10, 0, 0, 0}, {10, 0, 0, 0}, {10, 10, 0, 0}},
       false,
       {{{0, 0, 0, 0}, {10, 0, 0, 0}}, {{10, 0, 0, 0}, {10, 10, 0, 0}}}},
      {"straight up at one place is a piece",
       {{0, 0, 0, 0}, {0, 0, 2, 0}},
       false,
       {{{0, 0, 0, 0}, {0, 0, 2, 0}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture x;
    AddPolyline(x.f, x.layer, c.vertices, c.closed);
    // Plan length before exploding. Leaving out pieces of no length must not change it; for the
    // vertical case it is 0 both times.
    const double length = x.f.LayerPLineLength(x.layer, false);
    x.f.ExplodePLine(x.layer, 0);
    // The exploded polyline was alone on the layer and is removed, so the pieces are numbered from
    // 0.
    ASSERT_EQ(x.f.NumberOfPLines(x.layer, 1), static_cast<int>(c.pieces.size()));
    for (std::uint16_t p = 0; p < c.pieces.size(); ++p) {
      ASSERT_EQ(x.f.PLineVCount(x.layer, p), 2) << p;
      const auto& [from, to] = c.pieces[p];
      EXPECT_EQ(x.f.PLineNEZ(x.layer, p, 0).north, from.n) << p;
      EXPECT_EQ(x.f.PLineNEZ(x.layer, p, 0).east, from.e) << p;
      EXPECT_EQ(x.f.PLineNEZ(x.layer, p, 1).north, to.n) << p;
      EXPECT_EQ(x.f.PLineNEZ(x.layer, p, 1).east, to.e) << p;
      // Needed for the vertical case, whose two ends differ in elevation only.
      EXPECT_EQ(x.f.PLineNEZ(x.layer, p, 1).elev, to.z) << p;
    }
    EXPECT_DOUBLE_EQ(x.f.LayerPLineLength(x.layer, false), length);
    EXPECT_EQ(CheckInvariants(x.f), "");
  }
}

TEST(QJ3Editing, JoiningKeepsEachSegmentsBulge)
{
  Fixture x;
  AddPolyline(x.f, x.layer, {{0, 0, 0, 0.1}, {10, 0, 0, 0.2}, {20, 0, 0, 0}});
  AddPolyline(x.f, x.layer, {{30, 0, 0, 0.3}, {40, 0, 0, 0.4}, {50, 0, 0, 0.9}});
  x.f.SelectPLine(x.layer, 0);
  x.f.SelectPLine(x.layer, 1);
  // The result is the first selected polyline, extended in place with the vertices of the second.
  EXPECT_EQ(x.f.JoinSelectedPLines(), 0);
  ASSERT_EQ(x.f.PLineVCount(x.layer, 0), 6);
  // Entry 2 is the new straight segment from (20, 0) to (30, 0). The 0.9 of the last source vertex
  // never bent a segment and ends up as 0.
  const double bulges[] = {0.1, 0.2, 0, 0.3, 0.4, 0};
  for (std::uint16_t v = 0; v < 6; ++v)
    EXPECT_EQ(x.f.PLineBulge(x.layer, 0, v), bulges[v]) << v;
  // The polyline that was joined on is only marked deleted and also leaves the selection, which
  // keeps the extended one.
  EXPECT_TRUE(x.f.PLineFlags(x.layer, 1) & qjfile_PLDeleted);
  EXPECT_TRUE(x.f.PLineFlags(x.layer, 0) & qjfile_PLSelected);
  EXPECT_EQ(x.f.TotalNumberSelectedPLines(), 1u);
  EXPECT_EQ(CheckInvariants(x.f), "");

  // A closed source keeps its closing arc; the segment joining it on is straight.
  Fixture y;
  AddPolyline(y.f, y.layer, {{0, 0, 0, 0}, {10, 0, 0, 0}});
  AddPolyline(y.f, y.layer, {{20, 0, 0, 0}, {30, 0, 0, 0}, {30, 10, 0, 0.7}}, true);
  y.f.SelectPLine(y.layer, 0);
  y.f.SelectPLine(y.layer, 1);
  y.f.JoinSelectedPLines();
  // The closed source is opened by repeating its start: 2 + 3 + 1 = 6 vertices. Its closing arc
  // then runs from vertex 4 to vertex 5.
  ASSERT_EQ(y.f.PLineVCount(y.layer, 0), 6);
  EXPECT_EQ(y.f.PLineBulge(y.layer, 0, 4), 0.7);
  EXPECT_EQ(y.f.PLineBulge(y.layer, 0, 5), 0.0);
  EXPECT_EQ(CheckInvariants(y.f), "");

  Fixture none;
  // Joining with nothing selected raises an exception instead of returning a number.
  EXPECT_TRUE(ThrowsInvalidArgument([&] { none.f.JoinSelectedPLines(); }));
}

TEST(QJ3Editing, FindPLineTestsStationAndOffset)
{
  Fixture x;
  AddPolyline(x.f, x.layer, {{0, 0, 0, 0}, {0, 10, 0, 0}});
  AddPolyline(x.f, x.layer, {{0, 20, 0, kQuarter}, {0, 30, 0, 0}});
  const struct {
    geo_nee at;
    // 0xFFFF means nothing was found. The point (0, 10.5) is only 0.5 past the end, inside the
    // distance of 1, but lies beyond the segment's stations and so does not count.
    std::uint16_t found;
  } cases[] = {{{0.5, 5, 0}, 0}, {{-0.5, 5, 0}, 0}, {{2, 5, 0}, 0xFFFF}, {{0, 10.5, 0}, 0xFFFF},
               {{-0.5, -0.3, 0}, 0xFFFF}, {{-5, 25, 0}, 0xFFFF}};
  for (const auto& c : cases)
    EXPECT_EQ(x.f.FindPLine(x.layer, c.at, 1.0), c.found) << c.at.north << "," << c.at.east;
  CGeoArc arc;
  ASSERT_TRUE(x.f.GetPLineBulgeArc(x.layer, 1, 0, arc));
  CGeoPoint mid;
  arc.GridHorzPoint(arc.GridArcLength() / 2, mid);
  // The middle of the arc is about 2.07 south of its chord, so a search distance of 0.01 finds it
  // only if the curve itself is tested.
  EXPECT_EQ(x.f.FindPLine(x.layer, mid.Grid(), 0.01), 1);
}

TEST(QJ3Editing, DeletingCopyingAndMovingBetweenLayers)
{
  Fixture x;
  const std::uint16_t other = x.f.CreateNewLayer(CString(L"O"), 1, nullptr, nullptr);
  AddPolyline(x.f, x.layer, {{0, 0, 0, 0}, {3, 0, 0, 0}});
  AddPolyline(x.f, x.layer, {{0, 0, 0, 0}, {0, 4, 0, 0}});
  // The copy takes the next free number on the target layer, and the layer total grows to 3 + 4 +
  // 3.
  EXPECT_EQ(x.f.CopyPLine(x.layer, 0, x.layer), 2);
  EXPECT_EQ(x.f.CopyPLine(x.layer, 9, x.layer), 0xFFFF);
  EXPECT_DOUBLE_EQ(x.f.LayerPLineLength(x.layer, false), 10.0);
  x.f.SelectPLine(x.layer, 1);
  // Selects a vertex of a polyline that is about to be deleted, to see that it does not stay in
  // the vertex selection.
  x.f.SelectPLineVertex(x.layer, 0, 0, true);
  x.f.SelectPLine(x.layer, 0);
  x.f.DeleteSelectedPLines();
  // Deleted polylines are still stored and numbered; only the copy, number 2, counts as present.
  EXPECT_EQ(x.f.NumberOfPLines(x.layer, 1), 3);
  EXPECT_EQ(x.f.NumberOfPLines(x.layer, 0), 1);
  EXPECT_EQ(x.f.TotalNumberSelectedVertices(), 0u);
  // The vertex is out of the selection total, but its own flags can still be read and carry the
  // full VxMark2 value.
  EXPECT_EQ(x.f.PLineVertexFlags(x.layer, 0, 0) & qjfile_VxMark2, qjfile_VxMark2);
  EXPECT_EQ(CheckInvariants(x.f), "");
  x.f.PurgeDeletedPLines();
  // Purging frees the marked ones, and the copy moves from number 2 to 0.
  EXPECT_EQ(x.f.NumberOfPLines(x.layer, 1), 1);
  EXPECT_EQ(CheckInvariants(x.f), "");
  x.f.SelectPLine(x.layer, 0);
  x.f.ChangeLayerSelectedPLines(other, nullptr);
  // A move leaves no deleted entry behind on the source layer, even in the count that includes
  // deleted ones.
  EXPECT_EQ(x.f.NumberOfPLines(x.layer, 1), 0);
  EXPECT_EQ(x.f.NumberOfPLines(other, 1), 1);
  // The polyline arrives unselected, so later steps cannot rely on the selection made before the
  // move.
  EXPECT_EQ(x.f.PLineFlags(other, 0) & qjfile_PLSelected, 0);
  EXPECT_DOUBLE_EQ(x.f.LayerPLineLength(other, false), 3.0);
  EXPECT_EQ(CheckInvariants(x.f), "");
  x.f.DeletePLines(qjfile_AllLayers, false);
  EXPECT_EQ(CheckInvariants(x.f), "");
  x.f.DeletePLines(other, true);
  EXPECT_EQ(x.f.NumberOfPLines(other, 1), 0);
  EXPECT_EQ(CheckInvariants(x.f), "");
}

// --- The segment index ---

TEST(QJ3Index, TheRootGrowsUntilTheSegmentFits)
{
  CQJ3File f;
  const std::uint16_t l = f.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
  AddPolyline(f, l, {{0, 0, 0, 0}, {10, 10, 0, 0}});
  const yaqt::CRect first = f.PolyLineIndex().Tree().RootRect();
  // The first root is 1000 wide and centred on the first segment at (5, 5): left is 5 - 500 = -495
  // and top is 5 + 500 = 505.
  EXPECT_DOUBLE_EQ(first.Width(), 1000);
  EXPECT_DOUBLE_EQ(first.left, -495);
  EXPECT_DOUBLE_EQ(first.top, 505);
  AddPolyline(f, l, {{0, 3000, 0, 0}, {10, 3010, 0, 0}});
  const yaqt::CRect grown = f.PolyLineIndex().Tree().RootRect();
  // Each step doubles the width and keeps one corner. South-east gives right 505 + 1000 = 1505,
  // north-west gives left 1505 - 4000 = -2495, and the last step gives right -2495 + 8000 = 5505,
  // the first to cover easting 3010.
  EXPECT_DOUBLE_EQ(grown.Width(), 8000); // south-east 2000, north-west 4000, south-east 8000
  EXPECT_DOUBLE_EQ(grown.left, -2495);
  EXPECT_DOUBLE_EQ(grown.top, 2505);
  EXPECT_EQ(CheckPolylineIndex(f), "");
}

TEST(QJ3Index, The257thEdgeSplitsTheNode)
{
  CQJ3File f;
  const std::uint16_t l = f.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
  // 127 small segments in the north-west quarter, 129 straddling the centre lines (the first
  // included).
  AddPolyline(f, l, {{0, 0, 0, 0}, {1, 1, 0, 0}});
  for (int i = 0; i < 127; ++i)
    AddPolyline(f, l, {{100.0 + i, -100.0 - i, 0, 0}, {101.0 + i, -99.0 - i, 0, 0}});
  // The root is centred at (0.5, 0.5), so a segment from -1 to 1 crosses both centre lines and
  // fits in no quarter.
  for (int i = 0; i < 128; ++i)
    AddPolyline(f, l, {{-1.0 - i * 0.01, -1, 0, 0}, {1, 1, 0, 0}});
  qjfile_EdgeSelection all;
  const yaqt::CRect root = f.PolyLineIndex().Tree().RootRect();
  f.QueryPolylinesUpdate(root, 0.0, &all);
  // 1 + 127 + 128 = 256 edges, the most a node holds before it splits.
  EXPECT_EQ(all.GetSize(), 256);
  // A window in the north-west quarter away from the centre: still one node, so every edge.
  const yaqt::CRect nw(root.left, root.top, root.left + 10, root.top - 10);
  qjfile_EdgeSelection before;
  f.QueryPolylinesUpdate(nw, 0.0, &before);
  // A query returns the contents of the nodes the window touches without testing single edges
  // against the window, so callers may get edges outside it.
  EXPECT_EQ(before.GetSize(), 256);
  AddPolyline(f, l, {{200, -200, 0, 0}, {201, -199, 0, 0}});
  // Adding an edge makes an existing selection stale; only a new query makes it valid again.
  EXPECT_FALSE(before.IsValid());
  f.QueryPolylinesUpdate(nw, 0.0, &before);
  EXPECT_TRUE(before.IsValid());
  // After the split the straddling edges stay in the root and the others moved to the child.
  EXPECT_EQ(before.GetSize(), 129 + 128);
  const yaqt::CRect se(root.right - 10, root.bottom + 10, root.right, root.bottom);
  qjfile_EdgeSelection far;
  f.QueryPolylinesUpdate(se, 0.0, &far);
  // The south-east window touches the root but not the north-west child, so just the 129
  // straddling edges are returned.
  EXPECT_EQ(far.GetSize(), 129);
  EXPECT_EQ(CheckPolylineIndex(f), "");
}

TEST(QJ3Index, ArcRectanglesTakeTheAxesTheArcPasses)
{
  // From north-east to south-east of the centre (0, 0) on a circle of radius 10.
  const double s = 10 / std::sqrt(2.0);
  const double b = std::tan(M_PI / 8);
  const struct {
    const char* what;
    // The clockwise quarter passes due east only. The counter-clockwise arc sweeps 270 degrees
    // past north, west and south, leaving the right side at s.
    double bulge;
    yaqt::CRect expected;
  } cases[] = {
      {"clockwise widens the right side", -b, yaqt::CRect(s, s, 10, -s)},
      {"counter-clockwise widens top, left and bottom", std::tan(3 * M_PI / 8), yaqt::CRect(-10, 10, s, -10)},
  };
  for (const auto& c : cases) {
    CQJ3File f;
    const std::uint16_t l = f.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
    AddPolyline(f, l, {{s, s, 0, c.bulge}, {-s, s, 0, 0}});
    // Built directly, so the rectangle is tested apart from the tree.
    CEdge edge(&f, l, 0, 0, 1);
    yaqt::CRect r;
    edge.MBR(r);
    EXPECT_NEAR(r.left, c.expected.left, 1e-9) << c.what;
    EXPECT_NEAR(r.top, c.expected.top, 1e-9) << c.what;
    EXPECT_NEAR(r.right, c.expected.right, 1e-9) << c.what;
    EXPECT_NEAR(r.bottom, c.expected.bottom, 1e-9) << c.what;
  }
}

TEST(QJ3Index, RemovalsAndRenumberingMarkSelectionsStale)
{
  CQJ3File f;
  for (int i = 0; i < 4; ++i) {
    const std::uint16_t l = f.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
    // Three vertices give two segments; only the polyline on layer 3 is closed and has a third.
    AddPolyline(f, l, {{0, 0, 0, 0}, {double(i), 5, 0, 0}, {1, 1, 0, 0}}, i == 3);
  }
  qjfile_EdgeSelection sel;
  const yaqt::CRect all(-1e6, 1e6, 1e6, -1e6);
  f.QueryPolylinesUpdate(all, 0, &sel);
  EXPECT_EQ(sel.GetSize(), 2 + 2 + 2 + 3);
  f.DeletePLine(1, 0);
  EXPECT_FALSE(sel.IsValid());
  f.QueryPolylinesUpdate(all, 0, &sel);
  // The deleted polyline's two edges are gone: 9 - 2 = 7.
  EXPECT_EQ(sel.GetSize(), 7);
  // Later layers move down by one, so edges that name their layer by number have to be renumbered
  // along with it.
  f.DeleteLayer(2);
  EXPECT_FALSE(sel.IsValid());
  f.QueryPolylinesUpdate(all, 0, &sel);
  int layer2 = 0;
  for (int i = 0; i < sel.GetSize(); ++i)
    layer2 += sel[i]->Layer() == 2;
  EXPECT_EQ(layer2, 3) << "the closed polyline of old layer 3 is now on layer 2";
  EXPECT_EQ(CheckInvariants(f), "");
}

TEST(QJ3Index, ACoarseResolutionShowsOneEdgePerSmallNode)
{
  CQJ3File f;
  const std::uint16_t l = f.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
  // More than one node can hold, so the tree has split and has small nodes to simplify.
  for (int i = 0; i < 600; ++i)
    AddPolyline(f, l, {{i * 0.5, i * 0.5, 0, 0}, {i * 0.5 + 0.1, i * 0.5 + 0.1, 0, 0}});
  const yaqt::CRect root = f.PolyLineIndex().Tree().RootRect();
  qjfile_EdgeSelection fine, coarse;
  f.QueryPolylinesUpdate(root, 0, &fine);
  // With a resolution as wide as the root, the nodes count as too small to show in detail, and at
  // most one edge stands for them.
  f.QueryPolylinesUpdate(root, root.Width(), &coarse);
  EXPECT_EQ(fine.GetSize(), 600);
  EXPECT_LE(coarse.GetSize(), 1);
}

TEST(QJ3Index, PointAndLabelQueriesFillOneSelectionPerLayer)
{
  CQJ3File f;
  const std::uint16_t a = f.CreateNewLayer(CString(L"A"), 1, nullptr, nullptr);
  const std::uint16_t b = f.CreateNewLayer(CString(L"B"), 1, nullptr, nullptr);
  AddGridPoint(f, a, 1, 1, 0);
  AddGridPoint(f, a, 50, 50, 0);
  AddGridPoint(f, b, 2, 2, 0);
  f.AddLabel(L"T", b, geo_nee{3, 3, 0}, 1, 0, 0, 0);
  {
    CQJ3PointSelection points;
    // Rectangles are given as left, top, right, bottom, with east across and north up, so top is
    // the larger number.
    f.QueryPointsUpdate(yaqt::CRect(0, 10, 10, 0), &points, false);
    ASSERT_EQ(points.GetNumLayers(), 2);
    EXPECT_EQ(points[0]->GetSize(), 1);
    EXPECT_EQ(points[1]->GetSize(), 1);
    // The project remembers the selection it filled last, which is why its destruction has to be
    // reported back.
    EXPECT_EQ(f.RegisteredPointSelection(), &points);
    f.QueryPointsUpdate(yaqt::CRect(40, 60, 60, 40), &points, false);
    // The second query replaces the first result instead of adding to it: only the point at (50,
    // 50), number 1, remains, and layer B's list becomes empty.
    EXPECT_EQ(points[0]->GetSize(), 1);
    EXPECT_EQ((*points[0])[0], 1u);
    EXPECT_EQ(points[1]->GetSize(), 0);
    f.CreateNewLayer(CString(L"C"), 1, nullptr, nullptr);
    f.QueryPointsUpdate(yaqt::CRect(40, 60, 60, 40), &points, false);
    // A selection filled before the layer was added gets a list for it at the next query.
    EXPECT_EQ(points.GetNumLayers(), 3);
    CQJ3PointSelection labels;
    f.QueryLabelsUpdate(yaqt::CRect(0, 10, 10, 0), &labels, false);
    EXPECT_EQ(labels[1]->GetSize(), 1);
    EXPECT_EQ(f.RegisteredLabelSelection(), &labels);
  }
  // Destroyed selections unregister themselves.
  EXPECT_EQ(f.RegisteredPointSelection(), nullptr);
  EXPECT_EQ(f.RegisteredLabelSelection(), nullptr);
  // A selection that outlives its project is left detached.
  CQJ3PointSelection survivor;
  {
    // Destroyed at the end of this block, before the selection it filled, so the selection's own
    // destructor must not call back into it.
    CQJ3File g;
    g.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
    g.QueryPointsUpdate(yaqt::CRect(0, 1, 1, 0), &survivor, false);
  }
  // The list made for the project's one layer is still there and readable after the project has
  // gone.
  EXPECT_EQ(survivor.GetNumLayers(), 1);
}
