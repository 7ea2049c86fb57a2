// Picking in a project: points, labels, polylines, vertices, segments, closed regions and
// control points inside a pick square or a polygon.
#include "project/QJ3File.h"

#include "project/tests/QJ3TestSupport.h"
#include "tessam/GeoArc.h"
#include "tessam/GeoPolyLine.h"

#include <gtest/gtest.h>

namespace {

using qj3_test::AddGridPoint;
using qj3_test::AddPolyline;

CGeoPolyLine Polygon(const std::vector<geo_nee>& points)
{
  CGeoPolyLine line;
  for (const geo_nee& p : points)
    line.Add(CGeoPoint(p));
  return line;
}

class QJ3Pick : public ::testing::Test {
protected:
  CQJ3File f;
  std::uint16_t a = f.CreateNewLayer(CString(L"A"), 1, nullptr, nullptr);
  std::uint16_t hidden = f.CreateNewLayer(CString(L"Hidden"), 2, nullptr, nullptr);
};

TEST_F(QJ3Pick, PointOnTheCornerOfThePickSquareIsTakenOnce)
{
  AddGridPoint(f, a, 10.5, 19.5, 0);
  AddGridPoint(f, a, 12, 22, 0);
  AddGridPoint(f, hidden, 10, 20, 0);
  f.SetLayerState(hidden, 0);
  f.SelectVisiblePoint(geo_nee{10, 20, 0}, 0.5);
  ASSERT_EQ(f.TotalNumberSelectedPoints(), 1u);
  EXPECT_EQ(f.Selection(qjfile_MainSelection)->points[0], 0u);
  EXPECT_TRUE(f.PointFlags(a, 0) & qjfile_PtSelected);
  f.SelectVisiblePoint(geo_nee{10, 20, 0}, 0.5);
  EXPECT_EQ(f.TotalNumberSelectedPoints(), 1u);

  // A set of the caller's own: listed there, marks untouched.
  CQJ3SelectionSet own;
  CGeoPolyLine box = Polygon({{0, 0, 0}, {0, 30, 0}, {30, 30, 0}, {30, 0, 0}});
  f.SelectPointsWithinPoly(box, 0, qjfile_AllLayers, 0, 0, &own);
  EXPECT_EQ(own.points.GetSize(), 2);
  EXPECT_FALSE(f.PointFlags(a, 1) & qjfile_PtSelected);
  f.SelectVisiblePointsWithinPoly(box, 0, qjfile_AllLayers);
  EXPECT_EQ(f.TotalNumberSelectedPoints(), 2u);
}

// Picked where two of its segments meet, or boxed with several segments inside, a polyline is
// toggled once: a second segment of the same polyline does not toggle it back.
TEST_F(QJ3Pick, ATogglePickActsOnceOnAPolylineOfSeveralSegments)
{
  const std::uint16_t corner = AddPolyline(f, a, {{10, 0, 0, 0}, {10, 10, 0, 0}, {20, 10, 0, 0}});
  f.SelectVisiblePLine(geo_nee{10, 10, 0}, 1.0, 1);
  ASSERT_EQ(f.TotalNumberSelectedPLines(), 1u);
  f.SelectVisiblePLine(geo_nee{10, 10, 0}, 1.0, 1);
  EXPECT_EQ(f.TotalNumberSelectedPLines(), 0u) << "the pick at the corner toggles it off";
  EXPECT_FALSE(f.PLineFlags(a, corner) & qjfile_PLSelected);
  const geo_nee box[4] = {{5, -5, 0}, {5, 15, 0}, {25, 15, 0}, {25, -5, 0}};
  f.SelectVisiblePLinesWithinPoly(box, 4, 0, qjfile_AllLayers, 1);
  ASSERT_EQ(f.TotalNumberSelectedPLines(), 1u) << "the box toggles it on, and lists it once";
  EXPECT_TRUE(f.PLineFlags(a, corner) & qjfile_PLSelected);
  f.SelectVisiblePLinesWithinPoly(box, 4, 0, qjfile_AllLayers, 1);
  EXPECT_EQ(f.TotalNumberSelectedPLines(), 0u) << "and toggles it off again";
  EXPECT_FALSE(f.PLineFlags(a, corner) & qjfile_PLSelected);
}

// A polygon drawn with its corners snapped onto points takes those points, at site coordinates as
// at the origin: a point on a corner is inside, and the box the points are first looked up in
// reaches the polygon's outermost corners.
TEST_F(QJ3Pick, PointsUnderThePolygonCornersAreTakenAtSiteCoordinates)
{
  const struct {
    const char* what;
    double south, west, north, east;
  } boxes[] = {{"at the origin", 1.25, 2.5, 3.75, 5.0},
               {"at site coordinates", 5399187.719, 5400671.53, 5399189.137, 5400693.169}};
  for (const auto& b : boxes) {
    SCOPED_TRACE(b.what);
    CQJ3File project;
    const std::uint16_t layer = project.CreateNewLayer(CString(L"A"), 1, nullptr, nullptr);
    const std::vector<geo_nee> corners = {{b.south, b.west, 0}, {b.north, b.west, 0}, {b.north, b.east, 0}};
    for (const geo_nee& c : corners)
      AddGridPoint(project, layer, c.north, c.east, 0);
    CGeoPolyLine triangle = Polygon(corners);
    project.SelectVisiblePointsWithinPoly(triangle, 0, qjfile_AllLayers);
    EXPECT_EQ(project.TotalNumberSelectedPoints(), 3u);
  }
}

TEST_F(QJ3Pick, PolylinesByCrossingOrStartVertexAndSegmentsByCrossingOnly)
{
  const std::uint16_t through = AddPolyline(f, a, {{0, 0, 0, 0}, {0, 100, 0, 0}});
  f.SelectVisiblePLine(geo_nee{0.2, 50, 0}, 1.0, 1);
  ASSERT_EQ(f.TotalNumberSelectedPLines(), 1u);
  f.SelectVisiblePLine(geo_nee{0.2, 50, 0}, 1.0, 1); // toggles off
  EXPECT_EQ(f.TotalNumberSelectedPLines(), 0u);
  EXPECT_FALSE(f.PLineFlags(a, through) & qjfile_PLSelected);

  // A segment wholly inside the polygon: the polyline test takes it by its start vertex, the
  // segment test needs a crossing and finds none.
  const std::uint16_t inside = AddPolyline(f, a, {{50, 50, 0, 0}, {52, 52, 0, 0}});
  const geo_nee around[4] = {{40, 40, 0}, {40, 60, 0}, {60, 60, 0}, {60, 40, 0}};
  f.SelectVisibleSegmentsWithinPoly(around, 4, 0, qjfile_AllLayers);
  EXPECT_EQ(f.TotalNumberSelectedVertices(), 0u);
  f.SelectVisiblePLinesWithinPoly(around, 4, 0, qjfile_AllLayers, 0);
  ASSERT_EQ(f.TotalNumberSelectedPLines(), 1u);
  EXPECT_EQ(f.Selection(qjfile_MainSelection)->plines[0], inside);

  // Around the last vertex of an open polyline no vertex is taken; around its first one it is.
  const geo_nee aroundEnd[4] = {{51, 51, 0}, {51, 53, 0}, {53, 53, 0}, {53, 51, 0}};
  f.SelectVisibleVerticesWithinPoly(aroundEnd, 4, 0, qjfile_AllLayers);
  EXPECT_EQ(f.TotalNumberSelectedVertices(), 0u);
  f.SelectVisibleVertex(geo_nee{50, 50, 0}, 0.5);
  EXPECT_EQ(f.TotalNumberSelectedVertices(), 1u);
  // A segment crossing the pick square is taken by the segment test.
  f.SelectVisibleSegment(geo_nee{0, 30, 0}, 0.5);
  EXPECT_EQ(f.TotalNumberSelectedVertices(), 2u);
}

TEST_F(QJ3Pick, ArcsAreHitWherePolygonSidesCrossThem)
{
  // A half circle of radius 5 from (0, 0) to (0, 10).
  AddPolyline(f, a, {{0, 0, 0, 1.0}, {0, 10, 0, 0}});
  CGeoArc arc;
  ASSERT_TRUE(f.GetPLineBulgeArc(a, 0, 0, arc));
  CGeoPoint apex;
  arc.GridHorzPoint(arc.GridArcLength() / 2, apex);
  f.SelectVisiblePLine(geo_nee{apex.Northing(), apex.Easting(), 0}, 0.5, 0);
  EXPECT_EQ(f.TotalNumberSelectedPLines(), 1u);
  f.ClearSelection(qjfile_AllLayers, qjfile_MainSelection);
  // Far from the arc but inside its box: nothing.
  f.SelectVisiblePLine(geo_nee{0, 5, 0}, 0.5, 0);
  EXPECT_EQ(f.TotalNumberSelectedPLines(), 0u);
  f.SelectVisibleSegment(geo_nee{apex.Northing(), apex.Easting(), 0}, 0.5);
  EXPECT_EQ(f.TotalNumberSelectedVertices(), 1u);
}

TEST_F(QJ3Pick, ArcSegmentIsPickedAsFarAsTheSquareReaches)
{
  // The pick square of tolerance 0.5 reaches 0.5 to each side of the click, as a straight
  // segment's pick does: an arc 0.4 off the click is inside the square, one 0.6 off is not.
  AddPolyline(f, a, {{0, 0, 0, 1.0}, {0, 10, 0, 0}}); // a half circle of radius 5
  AddPolyline(f, a, {{100, 0, 0, 0}, {100, 10, 0, 0}});
  CGeoArc arc;
  ASSERT_TRUE(f.GetPLineBulgeArc(a, 0, 0, arc));
  const struct {
    double across;
    bool picked;
  } cases[] = {{0.4, true}, {-0.4, true}, {0.6, false}, {-0.6, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.across);
    CGeoPoint click;
    arc.GridHorzOffsetPoint(arc.GridArcLength() / 2, c.across, click);
    f.ClearSelection(qjfile_AllLayers, qjfile_MainSelection);
    f.SelectVisibleSegment(geo_nee{click.Northing(), click.Easting(), 0}, 0.5);
    EXPECT_EQ(f.TotalNumberSelectedVertices(), c.picked ? 1u : 0u);
    f.ClearSelection(qjfile_AllLayers, qjfile_MainSelection);
    f.SelectVisibleSegment(geo_nee{100 + c.across, 5, 0}, 0.5);
    EXPECT_EQ(f.TotalNumberSelectedVertices(), c.picked ? 1u : 0u);
  }
}

TEST_F(QJ3Pick, RegionsContainingAPointOfThePolygon)
{
  const std::uint16_t region = AddPolyline(f, a, {{0, 0, 0, 0}, {0, 10, 0, 0}, {10, 10, 0, 0}, {10, 0, 0, 0}}, true);
  const std::uint16_t open = AddPolyline(f, a, {{0, 0, 0, 0}, {0, 10, 0, 0}, {10, 10, 0, 0}});
  f.SetPLineInView(a, open, 1);
  CGeoPolyLine square = Polygon({{5.5, 4.5, 0}, {5.5, 5.5, 0}, {4.5, 5.5, 0}, {4.5, 4.5, 0}});
  f.SelectVisiblePGonsWithinPoly(square, 0, qjfile_AllLayers);
  EXPECT_EQ(f.TotalNumberSelectedPLines(), 0u); // the region is not in view yet
  EXPECT_TRUE(f.PGonWithinPoly(square, qjfile_AllLayers));
  f.SetPLineInView(a, region, 1);
  f.SelectVisiblePGonsWithinPoly(square, 0, qjfile_AllLayers);
  ASSERT_EQ(f.TotalNumberSelectedPLines(), 1u);
  EXPECT_EQ(f.Selection(qjfile_MainSelection)->plines[0], region);
  CGeoPolyLine surrounding = Polygon({{-5, -5, 0}, {-5, 15, 0}, {15, 15, 0}, {15, -5, 0}});
  EXPECT_FALSE(f.PGonWithinPoly(surrounding, qjfile_AllLayers));
}

TEST_F(QJ3Pick, LabelsInsideThePolygonOnce)
{
  f.AddLabel(L"In", a, geo_nee{5, 5, 0}, 1.0, 0.0, 0, 0);
  f.AddLabel(L"Out", a, geo_nee{50, 5, 0}, 1.0, 0.0, 0, 0);
  f.SelectVisibleLabel(geo_nee{5.2, 4.9, 0}, 0.5);
  ASSERT_EQ(f.TotalNumberSelectedLabels(), 1u);
  f.SelectVisibleLabel(geo_nee{5.2, 4.9, 0}, 0.5);
  EXPECT_EQ(f.TotalNumberSelectedLabels(), 1u);
}

} // namespace
