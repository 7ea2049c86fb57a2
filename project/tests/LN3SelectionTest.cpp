// Selecting polylines and vertices of a linework file by mark, by pick square and by polygon,
// hiding and deleting what was picked, and offsetting a polyline sideways.
#include "project/LN3File.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct V {
  double n, e, z, bulge;
};

class LN3Selection : public ::testing::Test {
protected:
  std::uint16_t Line(std::uint16_t l, const std::vector<V>& vertices, bool closed = false, bool inView = true)
  {
    const std::uint16_t p = f.CreateNewPLine(l, 0, 0);
    for (const V& v : vertices)
      f.AddPLineVertex(l, p, geo_nee{v.n, v.e, v.z}, v.bulge);
    if (closed)
      f.ClosePLine(l, p);
    f.SetPLineInView(l, p, inView);
    return p;
  }

  CLN3File f;
  std::uint16_t a = f.CreateNewLayer(L"A", 1);
  std::uint16_t b = f.CreateNewLayer(L"B", 2);
};

TEST_F(LN3Selection, VerticesButTheLastSelectThePolyline)
{
  const std::uint16_t p = Line(a, {{0, 0, 0, 0}, {0, 10, 0, 0}, {10, 10, 0, 0}});
  f.SelectVertex(a, p, 0);
  EXPECT_FALSE(f.PLineFlags(a, p) & lnfile_PLSelected);
  f.SelectVertex(a, p, 1);
  EXPECT_TRUE(f.PLineFlags(a, p) & lnfile_PLSelected);
  EXPECT_EQ(f.TotalNumberSelectedVertices(), 2u);
  f.SelectVertex(a, p, 2); // the polyline is selected: nothing
  EXPECT_EQ(f.TotalNumberSelectedVertices(), 2u);
  EXPECT_EQ(f.Selection()[4].GetSize(), 2);
  f.DeselectVertex(a, p, 0);
  EXPECT_EQ(f.Selection().vertices[0], 1);
  f.SetVertexFlag(a, p, 2, lnfile_VxMark4);
  f.SetVertexFlag(a, p, 2, lnfile_VxMark8);
  EXPECT_EQ(f.PLineBulgeFlags(a, p, 2), lnfile_VxMark8);
  f.ClearSelection();
  EXPECT_EQ(f.TotalNumberSelectedPLines(), 0u);
  EXPECT_EQ(f.TotalNumberSelectedVertices(), 0u);
  EXPECT_FALSE(f.PLineFlags(a, p) & lnfile_PLSelected);
  EXPECT_EQ(f.PLineBulgeFlags(a, p, 1) & lnfile_VxSelected, 0);
}

TEST_F(LN3Selection, PickSquareTogglesAndPolygonsSkipWhatIsSelected)
{
  const std::uint16_t p = Line(a, {{0, 0, 0, 0}, {0, 10, 0, 0}});
  const std::uint16_t q = Line(b, {{5, 0, 0, 0}, {5, 10, 0, 0}});
  f.SelectVisiblePLine(geo_nee{0.5, 5, 0}, 1.0);
  EXPECT_EQ(f.TotalNumberSelectedPLines(), 1u);
  f.SelectVisiblePLine(geo_nee{0.5, 5, 0}, 1.0); // toggles off
  EXPECT_EQ(f.TotalNumberSelectedPLines(), 0u);
  // A polygon across both: stopAtFirst takes the first; without toggle the selected one is skipped.
  const geo_nee box[4] = {{-1, 4, 0}, {-1, 6, 0}, {6, 6, 0}, {6, 4, 0}};
  f.SelectVisiblePLinesWithinPoly(box, 4, 1, 0);
  EXPECT_EQ(f.TotalNumberSelectedPLines(), 1u);
  ASSERT_EQ(f.Selection().plineLayers.GetSize(), 1);
  EXPECT_EQ(f.Selection().plineLayers[0], a);
  f.SelectVisiblePLinesWithinPoly(box, 4, 0, 0);
  ASSERT_EQ(f.TotalNumberSelectedPLines(), 2u);
  EXPECT_EQ(f.Selection().plines[1], q);
  f.HideSelectedLayers();
  EXPECT_EQ(f.NumberOfVisibleLayers(), 0);
  EXPECT_EQ(f.TotalNumberSelectedPLines(), 0u);
  EXPECT_EQ(f.IsModified(), 1);
  (void)p;
}

TEST_F(LN3Selection, HitsNeedTheInViewMarksAndArcsOfARealRadius)
{
  // Not in view: the polyline test never hits it, the vertex test still does.
  const std::uint16_t hidden = Line(a, {{0, 0, 0, 0}, {0, 10, 0, 0}}, false, false);
  const geo_nee crossing[4] = {{-1, 4, 0}, {-1, 6, 0}, {1, 6, 0}, {1, 4, 0}};
  f.SelectVisiblePLinesWithinPoly(crossing, 4, 0, 0);
  EXPECT_EQ(f.TotalNumberSelectedPLines(), 0u);
  f.SelectVisibleVerticesWithinPoly(crossing, 4, 0, lnfile_AllLayers);
  ASSERT_EQ(f.TotalNumberSelectedVertices(), 1u);
  EXPECT_EQ(f.Selection().vertexPlines[0], hidden);
  f.ClearSelection();

  // A polyline wholly inside the polygon crosses no edge: its vertices count as points only when
  // their segment is in view (1), not while it is unknown (255) or out of view (0).
  const std::uint16_t p = Line(b, {{20, 20, 0, 0}, {20, 40, 0, 0}});
  const geo_nee around[4] = {{10, 10, 0}, {10, 50, 0}, {30, 50, 0}, {30, 10, 0}};
  f.SelectVisibleVerticesWithinPoly(around, 4, 0, b);
  f.SelectVisiblePLinesWithinPoly(around, 4, 0, 0);
  EXPECT_EQ(f.TotalNumberSelectedVertices(), 0u);
  EXPECT_EQ(f.TotalNumberSelectedPLines(), 0u);
  f.SetPLineSegInView(b, p, 0, 1);
  f.SelectVisibleVerticesWithinPoly(around, 4, 0, b);
  f.SelectVisiblePLinesWithinPoly(around, 4, 0, 0);
  EXPECT_EQ(f.TotalNumberSelectedVertices(), 1u);
  EXPECT_EQ(f.TotalNumberSelectedPLines(), 1u);
  f.ClearSelection();

  // An arc of radius 0.00005 never hits; a half circle of radius 5 hits where its samples enter.
  const std::uint16_t tiny = Line(a, {{0, 100, 0, 1.0}, {0, 100.0001, 0, 0}});
  const geo_nee all[4] = {{-1, 99, 0}, {-1, 101, 0}, {1, 101, 0}, {1, 99, 0}};
  f.SelectVisiblePLinesWithinPoly(all, 4, 0, 0);
  EXPECT_EQ(f.TotalNumberSelectedPLines(), 0u);
  const std::uint16_t arc = Line(a, {{0, 200, 0, 1.0}, {0, 210, 0, 0}});
  const geo_nee apex[4] = {{-6, 204, 0}, {-6, 206, 0}, {6, 206, 0}, {6, 204, 0}};
  f.SelectVisiblePLinesWithinPoly(apex, 4, 0, 0);
  ASSERT_EQ(f.TotalNumberSelectedPLines(), 1u);
  EXPECT_EQ(f.Selection().plines[0], arc);
  (void)tiny;
}

TEST_F(LN3Selection, DeletingSelectedPolylinesMarksThemOnly)
{
  const std::uint16_t p = Line(a, {{0, 0, 0, 0}, {0, 10, 0, 0}, {5, 5, 0, 0}});
  Line(a, {{50, 0, 0, 0}, {50, 10, 0, 0}});
  f.SelectVertex(a, 1, 0);
  f.SelectAllVisible(nullptr);
  EXPECT_EQ(f.TotalNumberSelectedPLines(), 2u);
  f.DeselectPLine(a, 1);
  f.DeleteSelectedPLines();
  EXPECT_EQ(f.NumberOfPLines(a), 2);
  EXPECT_EQ(f.NumberOfUndeletedPLines(a), 1);
  EXPECT_TRUE(f.PLineFlags(a, p) & lnfile_PLDeleted);
  EXPECT_EQ(f.PLineBulgeFlags(a, p, 1), lnfile_VxMark2);
  EXPECT_EQ(f.PLineBulgeFlags(a, p, 2), 0);
  EXPECT_EQ(f.TotalNumberSelectedVertices(), 0u);
}

// --- Offsets (positive across: to the right of the direction of travel) ---

struct OffsetCase {
  const char* what;
  std::vector<V> line;
  bool closed;
  double along, across, vertical;
  std::vector<geo_nee> expected;
};

TEST_F(LN3Selection, OffsetMovesVerticesSidewaysAndAlong)
{
  const OffsetCase cases[] = {
      {"straight, right by 2", {{0, 0, 1, 0}, {0, 10, 1, 0}}, false, 0, 2, 0.5, {{-2, 0, 1.5}, {-2, 10, 1.5}}},
      {"straight, left by 2", {{0, 0, 1, 0}, {0, 10, 1, 0}}, false, 0, -2, 0, {{2, 0, 1}, {2, 10, 1}}},
      {"straight, along 5", {{0, 0, 0, 0}, {0, 10, 0, 0}}, false, 5, 2, 0, {{-2, 5, 0}, {-2, 15, 0}}},
      {"the L corner", {{0, 0, 0, 0}, {0, 10, 0, 0}, {10, 10, 0, 0}}, false, 0, 2, 0,
       {{-2, 0, 0}, {-2, 12, 0}, {10, 12, 0}}},
      {"three collinear vertices", {{0, 0, 0, 0}, {0, 5, 0, 0}, {0, 10, 0, 0}}, false, 0, 2, 0,
       {{-2, 0, 0}, {-2, 5, 0}, {-2, 10, 0}}},
      {"a clockwise closed square shrinks", {{0, 0, 0, 0}, {10, 0, 0, 0}, {10, 10, 0, 0}, {0, 10, 0, 0}}, true, 0, 1,
       0, {{1, 1, 0}, {9, 1, 0}, {9, 9, 0}, {1, 9, 0}}},
  };
  for (const OffsetCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::uint16_t p = Line(a, c.line, c.closed);
    f.SelectPLine(a, p);
    f.OffsetPLine(a, p, c.along, c.across, c.vertical);
    EXPECT_EQ(f.TotalNumberSelectedPLines(), 0u);
    ASSERT_EQ(f.PLineVCount(a, p), c.expected.size());
    // Corners come from offset lines reaching 1e10 m either way: exact to some micrometres.
    for (std::uint16_t v = 0; v < c.expected.size(); ++v) {
      EXPECT_NEAR(f.PLineNEZ(a, p, v).north, c.expected[v].north, 1e-5) << v;
      EXPECT_NEAR(f.PLineNEZ(a, p, v).east, c.expected[v].east, 1e-5) << v;
      EXPECT_NEAR(f.PLineNEZ(a, p, v).elev, c.expected[v].elev, 1e-6) << v;
    }
  }
}

TEST_F(LN3Selection, OffsetChangesArcRadiiByTheirDirection)
{
  // A half circle of radius 5 turning right (negative bulge: direction 1) then left.
  const std::uint16_t p = Line(a, {{0, 0, 0, -1.0}, {0, 10, 0, 1.0}, {0, 20, 0, 0}});
  const double r0 = f.PLineBulgeRadius(a, p, 0), r1 = f.PLineBulgeRadius(a, p, 1);
  f.OffsetPLine(a, p, 0, 2, 0);
  EXPECT_NEAR(f.PLineBulgeRadius(a, p, 0), r0 - 2, 1e-5);
  EXPECT_NEAR(f.PLineBulgeRadius(a, p, 1), r1 + 2, 1e-5);
  EXPECT_EQ(f.PLineBulgeDirection(a, p, 0), 1);
  EXPECT_EQ(f.IsModified(), 1);
  // Out of range or too short: nothing.
  const std::uint16_t one = Line(a, {{0, 0, 0, 0}});
  f.OffsetPLine(a, one, 0, 2, 0);
  EXPECT_EQ(f.PLineNEZ(a, one, 0).north, 0.0);
  f.OffsetPLine(a, 99, 0, 2, 0);
}

TEST_F(LN3Selection, OffsetClosedPolylineMovesItsClosingArcWithTheOthers)
{
  // A stadium run anticlockwise: straight sides along north 0 and north 10, ends turning left on
  // half circles of radius 5, the second of them the closing segment (from the last vertex back to
  // the first). Every arc meets its sides on their line, so the offset outline is the stadium
  // grown or shrunk by the offset: its radii 5 plus the offset to the outside.
  const struct {
    double across; // positive: to the right, here outward
    std::vector<geo_nee> expected;
  } cases[] = {
      {1.0, {{-1, 0, 0}, {-1, 10, 0}, {11, 10, 0}, {11, 0, 0}}},
      {-1.0, {{1, 0, 0}, {1, 10, 0}, {9, 10, 0}, {9, 0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.across);
    const std::uint16_t p = Line(a, {{0, 0, 0, 0}, {0, 10, 0, 1.0}, {10, 10, 0, 0}, {10, 0, 0, 1.0}}, true);
    ASSERT_NEAR(f.PLineBulgeRadius(a, p, 3), 5.0, 1e-5);
    f.OffsetPLine(a, p, 0, c.across, 0);
    ASSERT_EQ(f.PLineVCount(a, p), c.expected.size());
    for (std::uint16_t v = 0; v < c.expected.size(); ++v) {
      EXPECT_NEAR(f.PLineNEZ(a, p, v).north, c.expected[v].north, 1e-5) << v;
      EXPECT_NEAR(f.PLineNEZ(a, p, v).east, c.expected[v].east, 1e-5) << v;
    }
    EXPECT_NEAR(f.PLineBulgeRadius(a, p, 1), 5.0 + c.across, 1e-5);
    EXPECT_NEAR(f.PLineBulgeRadius(a, p, 3), 5.0 + c.across, 1e-5);
    EXPECT_EQ(f.PLineBulgeDirection(a, p, 3), 0);
  }
}

} // namespace
