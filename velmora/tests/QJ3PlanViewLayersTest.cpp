// The project plan view's display layers on a headless screen: the road, plane and region cache
// rebuilds, the rainbow ramp and grid-cell colours, arcs of polylines, plane grids, TIN edges and
// the square marker, checked on the frame buffer's pixels.
#include "velmora/views/QJ3PlanViewLayers.h"

#include "pemrin/QuantityUnits.h"
#include "project/QJ3Surface.h"
#include "tessam/GeoArc.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoTIN.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadGeometryCache.h"
#include "velmora/production/DozerProductionColors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

namespace platform::gui {
// The fixture calls this before it creates any window. Its 1000 x 800 pixels leave room for the
// 800 x 600 frame and the 200 x 160 view inside it.
void UseHeadlessDisplay(int width, int height);
}

namespace planview_layers_test {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Opens m_rows, the table of row pointers into the view's frame buffer, to the tests, so that they
// can judge a drawing by its pixels. The buffer has to exist before any of these readers is
// called.
class TestLayers : public CQJ3PlanViewLayers {
public:
  using CQJ3PlanViewLayers::m_rows;
  // Whether the buffer pixel is lit (32-bit screen).
  bool Lit(int x, int y) const
  {
    // m_width and m_height count as the last valid column and row, not as one past them. The plane
    // grid test relies on this when it reads x = 200 in a view 200 wide. Outside that range the
    // pixel counts as unlit and the row table is not touched.
    if (x < 0 || y < 0 || x > m_width || y > m_height)
      return false;
    // The mask drops the unused top byte, so a pixel is lit when its red, green or blue is not
    // zero. Drawing in black therefore cannot be told from no drawing.
    return (reinterpret_cast<const std::uint32_t*>(m_rows[y])[x] & 0xFFFFFF) != 0;
  }
  // Gives the pixel as 0xRRGGBB, the reverse byte order of a COLORREF: a line drawn in RGB(255, 0,
  // 0) reads 0xFF0000 here, while the COLORREF itself is 0x0000FF. Unlike Lit it checks no bounds,
  // so the caller keeps x and y inside the view.
  std::uint32_t Pixel(int x, int y) const { return reinterpret_cast<const std::uint32_t*>(m_rows[y])[x] & 0xFFFFFF; }
  std::set<std::pair<int, int>> LitSet() const
  {
    // Collects the lit pixels as (x, y) pairs. Whatever earlier drawing left in the buffer is
    // included, so a test that draws twice clears the buffer in between if it wants the second
    // result alone.
    std::set<std::pair<int, int>> lit;
    for (int y = 0; y <= m_height; ++y)
      for (int x = 0; x <= m_width; ++x)
        if (Lit(x, y))
          lit.insert({x, y});
    return lit;
  }
};

// Gives the tests a live 200 x 160 view in a frame. With SetView the given world point lands on
// pixel (100, 80), x grows to the east and y to the south; the expected pixels below are worked
// out from that.
class PlanViewLayersTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(1000, 800);
    frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, L"Layers", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600)));
    view = new TestLayers;
    ASSERT_TRUE(view->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 160), frame, 1234));
    // Creating the window has to fill the row table, since the pixel readers index it directly. A
    // fatal failure here keeps the test body from running.
    ASSERT_FALSE(view->m_rows.empty());
  }
  void TearDown() override
  {
    // Destroying the frame destroys the child view's window with it, and a CFrameWnd deletes its
    // own object once its window is gone, so there is no delete here. TearDown also runs after a
    // failed assertion in SetUp, hence the check of the handle.
    if (::IsWindow(frame->m_hWnd))
      frame->DestroyWindow();
  }
  CFrameWnd* frame = nullptr;
  TestLayers* view = nullptr;
};

// Builds a level square from its south-west corner, going south-west, south-east, north-east,
// north-west. The parameters are west then south, but geo_nee holds north first, so the two change
// places in the corner list.
CGeoPolyLine Square(double west, double south, double side)
{
  CGeoPolyLine line;
  const geo_nee corners[4] = {{south, west, 0}, {south, west + side, 0}, {south + side, west + side, 0},
                              {south + side, west, 0}};
  line.Set(corners, 4, 1);
  return line;
}

// ---- Display caches ----

TEST_F(PlanViewLayersTest, ATenMetreSquarePlaneAtIntervalThreeGivesSixTenMetreSegments)
{
  CQJ3File project;
  auto* plane = new CGeoPlane;
  // The grid lines run through this origin, north 500 and east 1000. The perimeter spans east 995
  // to 1005 and north 495 to 505, so offsets -3, 0 and 3 fall inside while -6 and 6 miss it: three
  // lines each way, six in all.
  plane->SetFlatPlane(geo_nee{500.0, 1000.0, 10.0});
  plane->SetGridInterval(3.0, 3.0);
  plane->SetPerimeter(Square(995.0, 495.0, 10.0));
  project.AddPlane(plane, 0, 0, 0, 0);
  project.AddPlane(new CGeoPlane, 0, 0, 0, 0); // no perimeter: an empty cache
  view->RebuildPlaneCaches(project);
  ASSERT_EQ(view->m_planeCaches.size(), 2u);
  EXPECT_EQ(view->m_planeCaches[1]->m_count, 0);
  const CQJ3PlaneCache& cache = *view->m_planeCaches[0];
  ASSERT_EQ(cache.m_count, 6);
  std::multiset<double> eastOfNorthSouth, northOfEastWest;
  for (int i = 0; i < cache.m_count; ++i) {
    const qj3plane_Segment& s = cache.m_segments[i];
    EXPECT_NEAR(std::hypot(s.end.east - s.start.east, s.end.north - s.start.north), 10.0, 1e-6) << i;
    // The clip code of a fresh segment is 0xFF.
    EXPECT_EQ(s.startClip.code, 0xFF);
    // Equal eastings at both ends mean a north-south line, which is filed by its east offset from
    // the origin; the others are filed by their north offset. Rounding to a millionth lets the
    // multisets be compared exactly despite floating-point noise.
    if (std::fabs(s.end.east - s.start.east) < 1e-6)
      eastOfNorthSouth.insert(std::round((s.start.east - 1000.0) * 1e6) / 1e6);
    else
      northOfEastWest.insert(std::round((s.start.north - 500.0) * 1e6) / 1e6);
  }
  EXPECT_EQ(eastOfNorthSouth, (std::multiset<double>{-3.0, 0.0, 3.0}));
  EXPECT_EQ(northOfEastWest, (std::multiset<double>{-3.0, 0.0, 3.0}));
}

TEST_F(PlanViewLayersTest, APlaneOriginFarOutsideItsPerimeterStillFindsEveryLine)
{
  CGeoPlane plane;
  plane.SetFlatPlane(geo_nee{0.0, 0.0, 0.0});
  plane.SetGridInterval(3.0, 3.0);
  // The sweep has to start from lines near the perimeter and not from the origin, which lies 100 m
  // west and 200 m south of it. The lines stay at multiples of 3 from the origin, so the first one
  // inside is at east 102, not 100.
  plane.SetPerimeter(Square(100.0, 200.0, 10.0)); // east 100..110, north 200..210
  CQJ3PlaneCache cache;
  CQJ3PlanViewLayers::SweepPlaneGrid(plane, cache);
  // East lines at 102, 105, 108 and north lines at 201, 204, 207, 210 (the last on the edge
  // goes along it and crosses nothing).
  int northSouth = 0, eastWest = 0;
  for (int i = 0; i < cache.m_count; ++i) {
    const qj3plane_Segment& s = cache.m_segments[i];
    EXPECT_NEAR(std::hypot(s.end.east - s.start.east, s.end.north - s.start.north), 10.0, 1e-6);
    (std::fabs(s.end.east - s.start.east) < 1e-6 ? northSouth : eastWest)++;
  }
  EXPECT_EQ(northSouth, 3);
  // A lower bound, because the line at north 210 coincides with the perimeter's edge: the three
  // inner lines must be there, and a fourth along the edge is tolerated.
  EXPECT_GE(eastWest, 3);
  // An unusable interval makes nothing and ends.
  plane.SetGridInterval(0.0, 0.0);
  // A fresh cache, so that the count of 0 comes from this sweep and not from the one before.
  CQJ3PlaneCache none;
  CQJ3PlanViewLayers::SweepPlaneGrid(plane, none);
  EXPECT_EQ(none.m_count, 0);
}

// Makes a road starting at the given point with one straight of the given length in direction 0,
// which is north. A length of 0 adds no horizontal element and leaves the alignment empty. The
// caller passes the new road on to a project.
CGeoRoad* StraightRoad(double north, double east, double length)
{
  auto* road = new CGeoRoad;
  road->SetPOBInfo(0.0, north, east, 20.0, false);
  if (length > 0) {
    CGeoLine line(road->EndPtHorizontal(), 0.0, length, 0.0);
    road->AddHorizontal(georoad_HorzLine, &line);
  }
  return road;
}

TEST_F(PlanViewLayersTest, ThreeAlignmentsWithAnEmptySecondGiveTwoCachePairs)
{
  CQJ3File project;
  project.AddAlignment(StraightRoad(0, 0, 100), 0, 0, 0, 0);
  project.AddAlignment(StraightRoad(0, 50, 0), 0, 0, 0, 0);
  project.AddAlignment(StraightRoad(0, 100, 80), 0, 0, 0, 0);
  // Both passes run on the same view, so the rebuild has to replace the earlier caches: if it
  // appended, the second pass would find four instead of two.
  for (bool mine : {false, true}) {
    SCOPED_TRACE(mine);
    view->RebuildRoadCaches(project, mine);
    // The empty alignment gets no slot at all, so an index into these four lists is not an
    // alignment index: slot 1 belongs to the third alignment. The lists keep equal lengths, as
    // they are used side by side.
    ASSERT_EQ(view->m_roadGeometryCaches.size(), 2u);
    EXPECT_EQ(view->m_roadSectionsCaches.size(), 2u);
    EXPECT_EQ(view->m_roadFeatureSelections.size(), 2u);
    EXPECT_EQ(view->m_roadSectionSelections.size(), 2u);
    for (const auto& cache : view->m_roadGeometryCaches) {
      ASSERT_FALSE(cache->Lines().empty());
      const CGeoRoad2DLine& centre = cache->Lines()[0];
      // The first line of a cache is the centre line, and it alone changes with the kind of
      // project: white with flags 5 for a mine, dark red with flags 1 otherwise. The lines after
      // it are yellow in both.
      EXPECT_EQ(centre.colour, mine ? RGB(255, 255, 255) : RGB(192, 0, 0));
      EXPECT_EQ(centre.flags2, mine ? 5u : 1u);
      for (std::size_t k = 1; k < cache->Lines().size(); ++k)
        EXPECT_EQ(cache->Lines()[k].colour, RGB(255, 255, 0));
    }
    // The caches of the third alignment start where it does.
    EXPECT_NEAR(view->m_roadGeometryCaches[1]->MinEasting(), 100.0, 1e-6);
    for (const auto& selection : view->m_roadFeatureSelections)
      EXPECT_EQ(selection.Owner(), nullptr);
  }
  EXPECT_TRUE(CQJ3PlanViewLayers::IsMineProject(L"C:\\Sites\\Pit.ms3"));
  EXPECT_FALSE(CQJ3PlanViewLayers::IsMineProject(L"C:\\Sites\\Road.qj3"));
}

// Copies the points in order as the region's vertices. The first point is not repeated at the end:
// four points are enough for a square.
CQJ3Region RegionOf(const std::vector<geo_nee>& points)
{
  CQJ3Region region;
  for (const geo_nee& p : points) {
    qjfile_PLVertex v;
    v.nez = p;
    region.vertices.push_back(v);
  }
  return region;
}

TEST_F(PlanViewLayersTest, ARegionUnderOneHundredthOfASquareMetreGetsNoTriangulation)
{
  CQJ3File project;
  std::vector<CQJ3Region> regions = {
      RegionOf({{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}}),      // 100 m²
      RegionOf({{0, 0, 0}, {0, 0.09, 0}, {0.09, 0.09, 0}, {0.09, 0, 0}}), // 0.0081 m²
      RegionOf({{0, 0, 0}, {0, 10, 0}}),                                // no area
  };
  project.SetRegions(regions);
  view->RebuildRegionTins(project);
  // Unlike the empty road, a region without a triangulation keeps its slot with a null entry, so
  // the index here stays the region's index. Code that walks the lists has to expect null. The
  // middle region is 0.09 x 0.09 = 0.0081 square metres, just below the limit of 0.01.
  ASSERT_EQ(view->m_regionTins.size(), 3u);
  ASSERT_NE(view->m_regionTins[0], nullptr);
  EXPECT_GE(view->m_regionTins[0]->NumberOfTriangles(), 2u);
  EXPECT_NE(view->m_regionSelections[0], nullptr);
  EXPECT_EQ(view->m_regionTins[1], nullptr);
  EXPECT_EQ(view->m_regionSelections[1], nullptr);
  EXPECT_EQ(view->m_regionTins[2], nullptr);

  // The triangulated region fills its square on the plan.
  view->SetView(geo_nee{5.0, 5.0, 0.0}, 4.0, 0.0);
  // The layer is drawn directly here, without a full repaint, so the test itself sets the drawn
  // extents and marks them valid. They reach well past the 10 m square on all sides.
  view->m_drawnExtents = yaqt::CRect(-20, 30, 30, -20);
  view->m_extentsValid = true;
  view->DrawRegions(project);
  // With (5, 5) in the middle at 4 pixels a metre, the square covers x 80 to 120 and y 60 to 100.
  // So (100, 80) is its centre, (81, 99) lies just inside the south-west corner and (70, 80) is 10
  // pixels west of it.
  EXPECT_TRUE(view->Lit(100, 80));
  EXPECT_TRUE(view->Lit(81, 99));
  EXPECT_FALSE(view->Lit(70, 80));
}

// ---- Rendering routines ----

TEST(PlanViewRainbow, RunsFromVioletAtTheBaseToRedTenIntervalsAbove)
{
  // With base 0 and interval 0.1 the value is the ramp position t itself; each boundary belongs
  // to the segment below it.
  struct Case {
    // The colour changes gradually within a segment but may jump at a boundary: green is 170 at
    // 0.84, still in the lower segment, and 139 at 0.841. Positions below 0 and above 1 take the
    // end colours.
    double t;
    COLORREF colour;
  } cases[] = {
      {-0.5, RGB(148, 0, 211)}, {0.0, RGB(148, 0, 211)}, {0.17, RGB(75, 0, 130)},   {0.33, RGB(0, 0, 255)},
      {0.5, RGB(0, 255, 0)},    {0.67, RGB(255, 255, 0)}, {0.84, RGB(255, 170, 0)}, {0.841, RGB(255, 139, 0)},
      {1.0, RGB(255, 0, 0)},    {2.5, RGB(255, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    const COLORREF got = CQJ3PlanViewLayers::RainbowColour(0.0, 0.1, c.t);
    // Blending may round a channel either way, so a difference of 1 is accepted.
    EXPECT_NEAR(GetRValue(got), GetRValue(c.colour), 1);
    EXPECT_NEAR(GetGValue(got), GetGValue(c.colour), 1);
    EXPECT_NEAR(GetBValue(got), GetBValue(c.colour), 1);
  }
  EXPECT_EQ(CQJ3PlanViewLayers::RainbowColour(100.0, 0.5, 100.0), RGB(148, 0, 211));
  // The ramp spans ten intervals: 100 + 10 x 0.5 = 105 is its red end.
  EXPECT_EQ(CQJ3PlanViewLayers::RainbowColour(100.0, 0.5, 105.0), RGB(255, 0, 0));
}

// A production grid (a dozer production's result) is coloured by its cells' flags in the
// production's colours (a view without a document: the set's defaults).
TEST_F(PlanViewLayersTest, ProductionGridCellsTakeTheProductionColourOfTheirFlags)
{
  CGeoZGrid grid;
  ASSERT_TRUE(grid.SetGrid(0.0, 0.0, 0.0, 1.0, 4, 4));
  grid.SetType(geogrid_DozerProductivity);
  const float z = 10.0f;
  const struct {
    std::uint32_t flags;
    CDozerProductionColors::Colour colour;
  } cases[] = {{3, CDozerProductionColors::kCut}, {5, CDozerProductionColors::kFill},
               {12, CDozerProductionColors::kPivotSide}, {13, CDozerProductionColors::kFillRehandle},
               {0, CDozerProductionColors::kUnknownPoint}};
  for (int i = 0; i < 5; ++i) {
    // Spreads the five cases over the four columns, so the fifth goes to column 0 of row 1. Mind
    // the order of the arguments: SetValue takes the column first, CellColour the row first.
    const int column = i % 4, row = i / 4;
    ASSERT_TRUE(grid.SetValue(column, row, &z, &cases[i].flags, nullptr, nullptr, nullptr));
    EXPECT_EQ(view->CellColour(row, column, grid), CDozerProductionColors::DefaultColour(cases[i].colour))
        << "flags " << cases[i].flags;
  }
}

TEST_F(PlanViewLayersTest, GridCellsWithoutAValueAreNotPaintedAndSmallCellsAreOnePixel)
{
  CGeoZGrid grid;
  ASSERT_TRUE(grid.SetGrid(0.0, 0.0, 0.0, 1.0, 4, 4));
  grid.SetType(geogrid_MultiColorElevations);
  grid.SetBaseValue(0.0);
  grid.SetColorInterval(1.0);
  const float elevation = 5.0f;
  ASSERT_TRUE(grid.SetValue(1, 1, &elevation, nullptr, nullptr, nullptr, nullptr));
  // All bits set serves as "no colour". It cannot be mistaken for an RGB value, whose top byte is
  // zero.
  EXPECT_EQ(view->CellColour(2, 2, grid), static_cast<COLORREF>(-1));
  // Elevation 5 with base 0 and interval 1 is position 0.5 of the ramp, which is pure green.
  EXPECT_EQ(view->CellColour(1, 1, grid), CQJ3PlanViewLayers::RainbowColour(0.0, 1.0, 5.0));
  // A type-3 cell holding the largest float has no colour.
  grid.SetType(geogrid_PreviousPassHeightDiff);
  const float none = 3.4028235e38f;
  // The elevation is still valid here; the largest float goes in as the last argument, and that
  // value decides the colour for this grid type.
  ASSERT_TRUE(grid.SetValue(1, 1, &elevation, nullptr, nullptr, nullptr, &none));
  EXPECT_EQ(CQJ3PlanViewLayers::GridTableColour(grid, 1, 1), static_cast<COLORREF>(-1));

  // One pixel covers a cell at half a pixel per metre: the cell is one pixel.
  grid.SetType(geogrid_MultiColorElevations);
  qj3paint_Record record{view, &grid};
  view->SetView(geo_nee{0.0, 0.0, 0.0}, 0.5, 0.0);
  EXPECT_TRUE(CQJ3PlanViewLayers::PaintGridCell(1, 1, nullptr, &record));
  // A cell without a value also returns true; it is skipped, not reported as a failure.
  EXPECT_TRUE(CQJ3PlanViewLayers::PaintGridCell(2, 2, nullptr, &record)); // no value: nothing
  EXPECT_EQ(view->LitSet().size(), 1u);
  // At 10 pixels a metre it is a filled square of about 10 x 10.
  view->SetView(geo_nee{0.0, 0.0, 0.0}, 10.0, 0.0);
  // Clears the whole buffer as one block: the distance between two rows times the number of rows.
  // This holds because the rows follow each other in memory at equal distances, starting with row
  // 0. Without it the pixel of the first drawing would be counted again.
  std::memset(view->m_rows[0], 0, static_cast<std::size_t>(view->m_rows[1] - view->m_rows[0]) * view->m_rows.size());
  CQJ3PlanViewLayers::PaintGridCell(1, 1, nullptr, &record);
  // The tolerance allows for the edge pixels, which may fall to either side in rounding.
  EXPECT_NEAR(static_cast<double>(view->LitSet().size()), 100.0, 25.0);
}

TEST_F(PlanViewLayersTest, AnArcUnderHalfAPixelIsDrawnInQuarterTurns)
{
  CQJ3File project;
  const std::uint16_t layer = project.CreateNewLayer(L"Arcs", 1, L"1", nullptr);
  // Bulge is the tangent of a quarter of the arc's angle, so 1 means 180 degrees. The chord of 0.2
  // m is then the diameter, and the radius 0.1 m.
  const std::uint16_t pline = project.CreateNewPLine(layer, 0, 0, 1);
  // A half circle (bulge 1) of radius 0.1 m from (0, 0) to (0, 0.2), then an open end.
  project.AddPLineVertex(layer, pline, geo_nee{0.0, 0.0, 0.0}, 1.0);
  project.AddPLineVertex(layer, pline, geo_nee{0.0, 0.2, 0.0}, 0.0);
  CGeoArc arc;
  ASSERT_TRUE(project.GetPLineBulgeArc(layer, pline, 0, arc));
  ASSERT_NEAR(arc.Radius(), 0.1, 1e-9);

  // At 4 px/m the radius (0.1 m) is under half a pixel (0.125 m): steps of a quarter turn give
  // one arc point between the ends (100, 80) and (101, 80), and the segment lights only those.
  view->SetView(geo_nee{0.0, 0.0, 0.0}, 4.0, 0.0);
  view->SelectPen(PS_SOLID, 1, RGB(255, 255, 255));
  geo_clip previous;
  int x = 0, y = 0;
  // DrawBulgeSegment continues from the point passed in and leaves the segment's end in it, so a
  // polyline can be drawn segment by segment. The caller sets up the first point: its window
  // position, with code 1 if it could be placed in the window and 0 otherwise.
  previous.code = view->WorldToWindow(0.0, 0.0, x, y) ? 1 : 0;
  previous.x = x;
  previous.y = y;
  view->DrawBulgeSegment(pline, layer, project, 0, previous);
  // The end at east 0.2 is 0.8 pixel right of the centre, so 100.8 rounds to 101. The arc's middle
  // lies 0.4 pixel off in both directions and rounds back to (100, 80), which is why two lit
  // pixels are enough.
  EXPECT_EQ(previous.x, 101);
  EXPECT_EQ(previous.y, 80);
  const auto lit = view->LitSet();
  EXPECT_FALSE(lit.empty());
  EXPECT_EQ(lit, (std::set<std::pair<int, int>>{{100, 80}, {101, 80}}));
  EXPECT_TRUE(project.PLineInView(layer, pline));

  // The last vertex of an open polyline draws nothing and leaves the previous point alone.
  geo_clip before = previous;
  view->DrawBulgeSegment(pline, layer, project, 1, previous);
  EXPECT_EQ(previous.x, before.x);
  EXPECT_EQ(previous.y, before.y);
}

// ---- Surface overlays ----

TEST_F(PlanViewLayersTest, APlaneAtIntervalOneTenthAtTwoPixelsAMetreDrawsEveryHalfMetre)
{
  CQJ3File project;
  auto* plane = new CGeoPlane;
  plane->SetFlatPlane(geo_nee{0.0, 0.0, 0.0});
  // 0.1 m is a fifth of a pixel at this scale. The drawing widens the spacing to 0.5 m, one pixel,
  // instead of drawing five lines on top of each other.
  plane->SetGridInterval(0.1, 0.1);
  project.AddPlane(plane, 0, 0, 0, 0);
  CGeoSurface* surface = project.Surfaces()[0];
  view->SetView(geo_nee{0.0, 0.0, 0.0}, 2.0, 0.0);
  view->DrawSurfaceOverlay(project, qj3display_PlaneGrid, surface, nullptr, qj3overlay_Plane);
  // Lines one pixel apart: every pixel of the window is lit.
  int unlit = 0;
  for (int x = 0; x <= 200; ++x)
    if (!view->Lit(x, 37))
      ++unlit;
  EXPECT_EQ(unlit, 0);
  EXPECT_EQ(view->Pixel(10, 10), 0x00DF00u);

  // At interval 10 the lines are 20 pixels apart.
  std::memset(view->m_rows[0], 0, static_cast<std::size_t>(view->m_rows[1] - view->m_rows[0]) * view->m_rows.size());
  plane->SetGridInterval(10.0, 10.0);
  view->DrawSurfaceOverlay(project, qj3display_PlaneGrid, surface, nullptr, qj3overlay_Plane);
  // Lines lie at multiples of 20 pixels from (100, 80). Row 37 falls between the horizontal ones
  // at 20 and 40, so it is lit by vertical lines alone; row 120 lies on a horizontal one and is
  // lit throughout.
  std::vector<int> columns;
  for (int x = 0; x <= 200; ++x)
    if (view->Lit(x, 37) && view->Lit(x, 120))
      columns.push_back(x);
  EXPECT_EQ(columns, (std::vector<int>{0, 20, 40, 60, 80, 100, 120, 140, 160, 180, 200}));
}

// A project TIN over the 10 m square (0, 0)-(10, 10), split along its diagonal; null when it
// cannot be made.
CGeoTIN* AddSquareTin(CQJ3File& project)
{
  auto* tin = new CGeoTIN;
  // Four points at elevation 10, three numbers each. Both triangles use points 0 and 2, so that
  // diagonal is their shared edge.
  const double corners[] = {0, 0, 10, 10, 0, 10, 10, 10, 10, 0, 10, 10};
  const int triangles[] = {0, 1, 2, 0, 2, 3};
  // A TIN is deleted here only if it never reached the project. After AddTin the pointer is
  // returned so that the test can set it up further.
  if (!tin->SetBasicTINData(corners, 4, triangles, 2, nullptr)) {
    delete tin;
    return nullptr;
  }
  project.AddTin(tin, 0, 0, 0, 0);
  return tin;
}

TEST_F(PlanViewLayersTest, BitTwentyFiveAloneDrawsBreakLinesOnly)
{
  CQJ3File project;
  CGeoTIN* tin = AddSquareTin(project);
  ASSERT_NE(tin, nullptr);
  tin->SetTriangleColor(RGB(0, 0, 255));
  tin->SetSegmentColor(RGB(255, 0, 0));
  // Mark one edge a break line, the others plain edges.
  ASSERT_GE(tin->NumberOfEdges(), 5u);
  int breakEdge = -1;
  for (std::uint32_t e = 0; e < tin->NumberOfEdges(); ++e) {
    geotin_Edge* edge = tin->NthEdge(e);
    // An edge may run either way between its two points, so both directions are compared. Flag
    // value 1 makes a break line, 2 a plain edge.
    const bool diagonal = (edge->point0 == 0 && edge->point1 == 2) || (edge->point0 == 2 && edge->point1 == 0);
    edge->flags = diagonal ? 1 : 2;
    if (diagonal)
      breakEdge = static_cast<int>(e);
  }
  ASSERT_GE(breakEdge, 0);
  tin->RebuildTinQuadTree();
  ASSERT_NE(tin->GetTinQuadTree(), nullptr);
  view->RenewTinSelections(project);
  ASSERT_EQ(view->m_tinSelections.size(), 1u);
  ASSERT_NE(view->m_tinSelections[0], nullptr);
  view->m_drawnExtents = yaqt::CRect(-20, 30, 30, -20);
  view->m_extentsValid = true;
  view->SetView(geo_nee{5.0, 5.0, 0.0}, 8.0, 0.0);
  CGeoSurface* surface = project.Surfaces()[0];

  // Corners (0, 0) at (60, 120) and (10, 10) at (140, 40).
  view->DrawSurfaceOverlay(project, qj3display_BreakLines, surface, nullptr, qj3overlay_Tin);
  // (100, 80) is the middle of the diagonal, (100, 120) the middle of the south side and (60, 80)
  // the middle of the west side.
  EXPECT_EQ(view->Pixel(100, 80), 0xFF0000u) << "the break line in the segment colour";
  EXPECT_FALSE(view->Lit(100, 120)) << "a plain edge is left out";
  EXPECT_FALSE(view->Lit(60, 80));

  // With bit 21 every edge, the break line in the triangle colour.
  view->DrawSurfaceOverlay(project, qj3display_TinTriangles, surface, nullptr, qj3overlay_Tin);
  // The buffer is not cleared between the two drawings, so the diagonal has to be painted over:
  // its pixel turns from red to blue.
  EXPECT_EQ(view->Pixel(100, 120), 0x0000FFu);
  EXPECT_EQ(view->Pixel(100, 80), 0x0000FFu);
  // The project is local and goes before TearDown destroys the view, so the selections made from
  // its TIN are dropped first.
  view->m_tinSelections.clear();
}

TEST_F(PlanViewLayersTest, TheSquareMarkerIsASevenPixelHollowSquare)
{
  view->SetBackgroundColor(RGB(0, 0, 0));
  view->SelectPen(PS_SOLID, 1, RGB(255, 0, 0));
  view->DrawSquareMarker(50, 50);
  const auto lit = view->LitSet();
  // A 7 x 7 square without its 5 x 5 inside: 49 - 25 = 24 pixels, from 47 to 53 in both
  // directions.
  EXPECT_EQ(lit.size(), 24u);
  EXPECT_TRUE(lit.count({47, 47}));
  EXPECT_TRUE(lit.count({53, 53}));
  EXPECT_FALSE(lit.count({50, 50}));
  // The marker is white here although the selected pen is red, so it does not use the pen's
  // colour.
  EXPECT_EQ(view->Pixel(53, 50), 0xFFFFFFu);
  // The pen's colour is back.
  view->CacheLine(10, 10, 10, 10);
  // A line from a point to itself lights that one pixel, enough to read the current colour.
  EXPECT_EQ(view->Pixel(10, 10), 0xFF0000u);
}

TEST_F(PlanViewLayersTest, TheWindowMakesTheTwoTriangleStamps)
{
  ASSERT_NE(view->m_triangleStampDC.GetSafeHdc(), nullptr);
  EXPECT_EQ(view->m_triangleStampDC.GetPixel(4, 4), RGB(255, 255, 0));
  EXPECT_EQ(view->m_triangleStampDC.GetPixel(4, 0), RGB(255, 255, 0));
  // (4, 6) tells the stamps apart: in the first it has the same darker yellow as the corner
  // outside the triangle, in the filled one the bright yellow of the triangle itself.
  EXPECT_EQ(view->m_triangleStampDC.GetPixel(4, 6), RGB(192, 192, 0));
  EXPECT_EQ(view->m_triangleStampDC.GetPixel(0, 0), RGB(192, 192, 0));
  EXPECT_EQ(view->m_filledTriangleStampDC.GetPixel(4, 6), RGB(255, 255, 0));
  EXPECT_EQ(view->m_filledTriangleStampDC.GetPixel(0, 0), RGB(192, 192, 0));
}

TEST_F(PlanViewLayersTest, PlaneChevronsNeedFourTickSizesAndAFall)
{
  CQJ3File project;
  auto* plane = new CGeoPlane;
  project.AddPlane(plane, 0, 0, 0, 0);
  CGeoSurface* surface = project.Surfaces()[0];
  view->SetView(geo_nee{0.0, 0.0, 0.0}, 1.0, 0.0);
  struct Case {
    double interval, mainfall, crossfall;
    bool nearVertical, nearHorizontal; // chevrons beside the lines along north / east
  } cases[] = {
      {20.0, 0.05, 0.05, false, false}, // 4 ticks (24 m) exceed the interval
      {30.0, 0.0, 0.0, false, false},   // a flat plane
      {30.0, 0.05, 0.0, true, false},   // the mainfall marks the lines along the orientation
      {30.0, 0.0, 0.05, false, true},   // the crossfall the lines across it
      {30.0, 0.000001, 0.0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.interval << " " << c.mainfall << " " << c.crossfall);
    // The orientation is 0, so the lines along it run north and appear vertical in the window.
    plane->SetSlopingPlane(geo_nee{0.0, 0.0, 0.0}, 0.0, c.mainfall, c.crossfall);
    plane->SetGridInterval(c.interval, c.interval);
    std::memset(view->m_rows[0], 0, static_cast<std::size_t>(view->m_rows[1] - view->m_rows[0]) * view->m_rows.size());
    view->DrawSurfaceOverlay(project, qj3display_PlaneGrid, surface, nullptr, qj3overlay_Plane);
    const int spacing = static_cast<int>(c.interval);
    bool besideVertical = false, besideHorizontal = false;
    for (const auto& p : view->LitSet()) {
      // Distance to the grid line on the left, always from 0 to spacing - 1. C++ keeps the sign of
      // the remainder, so x = 0 at spacing 30 gives -100 % 30 = -10, and adding 30 makes it 20.
      const int dx = ((p.first - 100) % spacing + spacing) % spacing;
      const int dy = ((p.second - 80) % spacing + spacing) % spacing;
      if (dx == 0 || dy == 0)
        continue; // on a grid line
      // A pixel off the lines belongs to the nearer line if it is within 7 pixels of it. At (135,
      // 90) with spacing 30, dx is 5 and dy is 10, so it counts as beside a vertical line. A pixel
      // equally near to both is left undecided.
      const int nearX = std::min(dx, spacing - dx), nearY = std::min(dy, spacing - dy);
      if (nearX <= 7 && nearX < nearY)
        besideVertical = true;
      if (nearY <= 7 && nearY < nearX)
        besideHorizontal = true;
    }
    EXPECT_EQ(besideVertical, c.nearVertical);
    EXPECT_EQ(besideHorizontal, c.nearHorizontal);
  }
}

TEST_F(PlanViewLayersTest, GridCellsDrawAsCentrePixelsFilledCellsOrBoth)
{
  CQJ3File project;
  CGeoZGrid grid;
  // Four by four cells of 10 m cover -20 to 20 in both directions. Cells (1, 1) and (2, 2) meet at
  // the centre of the view, and at one pixel a metre they fill about 100 pixels each.
  ASSERT_TRUE(grid.SetGrid(-20.0, -20.0, 0.0, 10.0, 4, 4));
  grid.SetType(geogrid_MultiColorElevations);
  grid.SetBaseValue(0.0);
  grid.SetColorInterval(1.0);
  const float elevation = 5.0f;
  ASSERT_TRUE(grid.SetValue(1, 1, &elevation, nullptr, nullptr, nullptr, nullptr));
  ASSERT_TRUE(grid.SetValue(2, 2, &elevation, nullptr, nullptr, nullptr, nullptr));
  view->SetView(geo_nee{0.0, 0.0, 0.0}, 1.0, 0.0);
  // Clears the buffer, draws the whole grid with the given display flags and returns the lit
  // pixels. The two ranges are first and last column, then first and last row, with the last ones
  // included.
  auto draw = [&](std::uint32_t flags) {
    std::memset(view->m_rows[0], 0, static_cast<std::size_t>(view->m_rows[1] - view->m_rows[0]) * view->m_rows.size());
    view->DrawGridCells(project, flags, &grid, 0, 3, 0, 3);
    return view->LitSet();
  };
  const auto points = draw(qj3display_GridCellPoints);
  EXPECT_EQ(points.size(), 2u);
  const auto filled = draw(qj3display_GridCellsFilled);
  EXPECT_NEAR(static_cast<double>(filled.size()), 200.0, 50.0);
  const auto both = draw(qj3display_GridCellPoints | qj3display_GridCellsFilled);
  for (const auto& p : points)
    EXPECT_TRUE(both.count(p));
  EXPECT_GE(both.size(), filled.size());
  // A column range that leaves the cells out draws nothing.
  std::memset(view->m_rows[0], 0, static_cast<std::size_t>(view->m_rows[1] - view->m_rows[0]) * view->m_rows.size());
  view->DrawGridCells(project, qj3display_GridCellsFilled, &grid, 3, 3, 0, 3);
  EXPECT_TRUE(view->LitSet().empty());
  // The last row's and column's cell: its far corners lie one step past the grid's boundary
  // tables, and it fills its own 10 m square (east and north 10 to 20), nothing beyond.
  ASSERT_TRUE(grid.SetValue(3, 3, &elevation, nullptr, nullptr, nullptr, nullptr));
  const auto last = [&] {
    std::memset(view->m_rows[0], 0, static_cast<std::size_t>(view->m_rows[1] - view->m_rows[0]) * view->m_rows.size());
    view->DrawGridCells(project, qj3display_GridCellsFilled, &grid, 3, 3, 3, 3);
    return view->LitSet();
  }();
  EXPECT_NEAR(static_cast<double>(last.size()), 100.0, 25.0);
  int left = 0, top = 0, right = 0, bottom = 0;
  // WorldToWindow takes east before north, the reverse of geo_nee. The first call is therefore the
  // cell's north-west corner, about (110, 60), and the second its south-east corner, about (120,
  // 70).
  view->WorldToWindow(10.0, 20.0, left, top);
  view->WorldToWindow(20.0, 10.0, right, bottom);
  for (const auto& [x, y] : last) {
    // One pixel of slack on each side covers rounding at the edges.
    EXPECT_TRUE(x >= left - 1 && x <= right + 1 && y >= top - 1 && y <= bottom + 1) << x << " " << y;
  }
}

TEST_F(PlanViewLayersTest, PointElevationsAreWrittenBesideTheirPixels)
{
  CQJ3File project;
  CGeoTIN* tin = AddSquareTin(project);
  ASSERT_NE(tin, nullptr);
  // Sets bit 0 of the status on point 0 and clears it on the others, whatever they held before;
  // the remaining bits are kept.
  for (std::uint32_t i = 0; i < tin->NumberOfPoints(); ++i)
    tin->NthPoint(i)->status = static_cast<std::uint16_t>(i == 0 ? tin->NthPoint(i)->status | 1
                                                                 : tin->NthPoint(i)->status & ~1u);
  CQuantityUnits* units = CQuantityUnits::LocalInstance();
  // The elevation text is written with the view's units, so they have to be in place before the
  // drawing.
  view->m_units = units;
  view->RenewTinSelections(project);
  view->SetBackgroundColor(RGB(0, 0, 0));
  view->SetView(geo_nee{5.0, 5.0, 0.0}, 8.0, 0.0);
  CGeoSurface* surface = project.Surfaces()[0];
  CFont font;
  // The size is in tenths of a point, so this is a 9 point font.
  font.CreatePointFont(90, L"Arial");
  view->DrawSurfaceOverlay(project, qj3display_TinPointElevations, surface, &font, qj3overlay_Tin);
  // Point 0 at (60, 120): its pixel and its elevation text to the lower right.
  EXPECT_TRUE(view->Lit(60, 120));
  int text = 0, elsewhere = 0;
  for (const auto& p : view->LitSet()) {
    // The text's box starts 2 pixels right of and below the point. The exact glyph pixels depend
    // on the font, so the test asks for more than five in the box and for none outside it except
    // the point's own.
    if (p.first >= 62 && p.first < 160 && p.second >= 122 && p.second <= 140)
      ++text;
    else if (p != std::make_pair(60, 120))
      ++elsewhere;
  }
  EXPECT_GT(text, 5);
  EXPECT_EQ(elsewhere, 0) << "points without the flag are left out";
  // The view lives on until TearDown, so its pointer is cleared before the units are destroyed.
  view->m_units = nullptr;
  CQuantityUnits::DestroyLocalInstance(units);
}

} // namespace
} // namespace planview_layers_test
