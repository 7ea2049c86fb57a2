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
