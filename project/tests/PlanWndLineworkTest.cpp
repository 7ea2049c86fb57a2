#include "project/tests/PlanWndTestSupport.h"

#include "project/LN3File.h"

namespace {

class PlanWndLinework : public planwndtest::HeadlessFixture {
protected:
  void SetUp() override
  {
    HeadlessFixture::SetUp();
    ASSERT_TRUE(wnd.MakeBuffer(200, 200, 32));
    layer = lines.CreateNewLayer(L"Lines", 1);
    lines.SetLayerState(layer, 1);
    wnd.SetLineData(&lines);
  }
  std::uint16_t Polyline(std::initializer_list<geo_nee> points, std::uint16_t flags)
  {
    const std::uint16_t p = lines.CreateNewPLine(layer, flags, 1);
    for (const geo_nee& v : points)
      lines.AddPLineVertex(layer, p, v, 0);
    return p;
  }
  // Set pixels along row y from x0 to x1.
  int Row(int y, int x0, int x1)
  {
    int n = 0;
    for (int x = x0; x <= x1; ++x)
      n += wnd.Pixel(x, y) != 0;
    return n;
  }
  CLN3File lines;
  std::uint16_t layer = 0;
  planwndtest::TestPlanWnd wnd;
};

} // namespace

// Polylines are drawn with the linework layer only, selected ones dashed, and the segments and
// polylines drawn are marked in view.
TEST_F(PlanWndLinework, PolylinesDrawnWithTheirLayerAndMarkedInView)
{
  const std::uint16_t plain = Polyline({{10, -40, 0}, {10, 40, 0}}, 0);      // row 90
  const std::uint16_t chosen = Polyline({{-10, -40, 0}, {-10, 40, 0}}, 0x8); // row 110, selected
  const std::uint16_t away = Polyline({{500, 500, 0}, {510, 500, 0}}, 0);
  wnd.SetView(0, 0, 0, 1, 0);
  EXPECT_EQ(Row(90, 60, 140), 0);
  wnd.SetView(0, 0, 0, 1, planwnd_LayerLinework);
  EXPECT_EQ(Row(90, 60, 140), 81);
  const int dashed = Row(110, 60, 140);
  EXPECT_GT(dashed, 30);
  EXPECT_LT(dashed, 70);
  EXPECT_TRUE(lines.PLineInView(layer, plain));
  EXPECT_TRUE(lines.PLineSegInView(layer, plain, 0));
  EXPECT_TRUE(lines.PLineInView(layer, chosen));
  EXPECT_FALSE(lines.PLineInView(layer, away));
  // A hidden layer draws nothing.
  lines.SetLayerState(layer, 0);
  wnd.SetView(0, 0, 0, 1, planwnd_LayerLinework);
  EXPECT_EQ(Row(90, 60, 140), 0);
}

// An open polyline ends at its last vertex; a closed one draws the segment back to the first.
TEST_F(PlanWndLinework, ClosedPolylinesDrawTheirClosingSegment)
{
  const std::uint16_t p = Polyline({{20, -20, 0}, {20, 20, 0}, {-20, 20, 0}}, 0);
  wnd.SetView(0, 0, 0, 1, planwnd_LayerLinework);
  // The closing segment would run from (-20, 20) to (20, -20): through the centre.
  EXPECT_EQ(wnd.Pixel(100, 100), 0u);
  lines.ClosePLine(layer, p);
  wnd.SetView(0, 0, 0, 1, planwnd_LayerLinework);
  EXPECT_NE(wnd.Pixel(100, 100), 0u);
}

// Every vertex keeps the window position of the last render and whether it was in the window;
// a pan moves them.
TEST_F(PlanWndLinework, VerticesKeepTheirLastWindowPositions)
{
  const std::uint16_t p = Polyline({{10, -40, 0}, {10, 40, 0}, {10, 500, 0}}, 0);
  wnd.SetView(0, 0, 0, 1, planwnd_LayerLinework);
  const geo_clip* first = lines.PLineClip(layer, p, 0);
  const geo_clip* far = lines.PLineClip(layer, p, 2);
  EXPECT_EQ(first->x, 60);
  EXPECT_EQ(first->y, 90);
  EXPECT_EQ(first->code, 1);
  EXPECT_EQ(far->x, 600);
  EXPECT_EQ(far->code, 0);
  wnd.SetView(10, 5, 0, 1, planwnd_LayerLinework);
  EXPECT_EQ(first->x, 50);
  EXPECT_EQ(first->y, 95);
  EXPECT_EQ(lines.PLineClip(layer, p, 1)->x, 130);
}

namespace {

// Counts the arcs the site pass hands to the virtual and where they leave the walk.
class BulgeCountingWnd : public planwndtest::TestPlanWnd {
public:
  int calls = 0;
  geo_clip* lastEnd = nullptr;

protected:
  void DrawBulge(CLN3File* file, unsigned short layer, unsigned short polyline, unsigned short vertex,
                 geo_clip** current, int style) override
  {
    ++calls;
    CPlanWndB::DrawBulge(file, layer, polyline, vertex, current, style);
    lastEnd = *current;
  }
};

} // namespace

// Linework arcs go through the window's virtual; the walk goes on from the end vertex's
// position in the file.
TEST_F(PlanWndLinework, ArcsGoThroughTheVirtualAndEndAtTheNextVertex)
{
  BulgeCountingWnd arcs;
  ASSERT_TRUE(arcs.MakeBuffer(200, 200, 32));
  arcs.SetLineData(&lines);
  // A half circle of radius 40 from (0, -40) to (0, 40), then straight on east.
  const std::uint16_t p = lines.CreateNewPLine(layer, 0, 1);
  lines.AddPLineVertex(layer, p, geo_nee{0, -40, 0}, 1);
  lines.AddPLineVertex(layer, p, geo_nee{0, 40, 0}, 0);
  lines.AddPLineVertex(layer, p, geo_nee{0, 80, 0}, 0);
  arcs.SetView(0, 0, 0, 1, planwnd_LayerLinework);
  EXPECT_EQ(arcs.calls, 1);
  EXPECT_EQ(arcs.lastEnd, lines.PLineClip(layer, p, 1));
  EXPECT_EQ(arcs.lastEnd->x, 140);
  // The arc passes 40 pixels north or south of the centre, not through it.
  EXPECT_EQ(arcs.Pixel(100, 100), 0u);
  EXPECT_NE(arcs.Pixel(100, 60) | arcs.Pixel(100, 140), 0u);
  EXPECT_TRUE(lines.PLineSegInView(layer, p, 0));
  // The straight segment after it starts at the arc's end.
  int straight = 0;
  for (int x = 141; x <= 180; ++x)
    straight += arcs.Pixel(x, 100) != 0;
  EXPECT_EQ(straight, 40);
}

// A segment whose bulge is all but nothing, as design files carry on segments meant to be
// straight, is an arc of a radius of many thousands of kilometres: its pixel radius lies beyond
// the int range, or it lies so near its chord that no step along it is found. Either way it is
// drawn as its chord, and a segment beside the window is still not drawn.
TEST_F(PlanWndLinework, AnArcOfAHugeRadiusIsDrawnAsItsChord)
{
  const struct {
    double bulge;
    double north; // of the segment from east -40 to east 40
    int expected; // pixels set along its row
  } cases[] = {
      {1e-9, 0, 81},  // a radius of 2e10 m, 2e10 pixels
      {-1e-9, 0, 81}, // the same, turning the other way
      {1e-20, 0, 81}, // a radius of 2e21 m, no step away from 1 in the cosine
      {1e-9, 500, 0}, // far north of the window
  };
  for (const auto& c : cases) {
    CLN3File file;
    const std::uint16_t l = file.CreateNewLayer(L"Lines", 1);
    file.SetLayerState(l, 1);
    const std::uint16_t p = file.CreateNewPLine(l, 0, 1);
    file.AddPLineVertex(l, p, geo_nee{c.north, -40, 0}, c.bulge);
    file.AddPLineVertex(l, p, geo_nee{c.north, 40, 0}, 0);
    wnd.SetLineData(&file);
    wnd.SetView(0, 0, 0, 1, planwnd_LayerLinework);
    EXPECT_EQ(Row(100, 60, 140), c.north == 0 ? c.expected : 0) << c.bulge;
    EXPECT_EQ(wnd.CountSet(), c.expected) << c.bulge;
    EXPECT_EQ(file.PLineSegInView(l, p, 0) != 0, c.expected != 0) << c.bulge;
    wnd.SetLineData(&lines);
  }
}

// The selection arrow stands at the middle of the segment's visible part and points towards
// its end; a part shorter than 24 pixels gets none.
TEST(PlanWndSelectionArrow, PointsToTheEndAtTheVisibleMiddle)
{
  platform::gui::UseHeadlessDisplay(800, 600);
  for (const int bits : {16, 32}) {
    planwndtest::TestPlanWnd wnd;
    ASSERT_TRUE(wnd.MakeBuffer(200, 200, bits));
    wnd.SetLineColor(RGB(255, 255, 255));
    auto arrow = [&](int x1, int y1, int x2, int y2) {
      wnd.Clear();
      geo_clip from{x1, y1, 1}, to{x2, y2, 1};
      wnd.DrawSelectionPLineArrow(from, to);
    };
    arrow(20, 100, 180, 100);
    EXPECT_NE(wnd.Pixel(98, 98), 0u) << bits;
    EXPECT_NE(wnd.Pixel(98, 102), 0u);
    EXPECT_NE(wnd.Pixel(100, 100), 0u);
    EXPECT_EQ(wnd.Pixel(102, 98), 0u);
    EXPECT_EQ(wnd.Pixel(102, 102), 0u);
    EXPECT_LE(wnd.CountSet(), 10);
    arrow(180, 100, 20, 100);
    EXPECT_NE(wnd.Pixel(102, 98), 0u);
    EXPECT_EQ(wnd.Pixel(98, 98), 0u);
    // Clipped to x 0 .. 120: the middle is at 60.
    arrow(-1000, 100, 120, 100);
    EXPECT_NE(wnd.Pixel(58, 98), 0u);
    EXPECT_EQ(wnd.Pixel(98, 98), 0u);
    arrow(90, 100, 110, 100);
    EXPECT_EQ(wnd.CountSet(), 0);
    arrow(300, 10, 400, 10);
    EXPECT_EQ(wnd.CountSet(), 0);
  }
}
