#include "project/tests/PlanWndTestSupport.h"

#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadGeometryCache.h"
#include "tessam/tests/road/RoadSurfaceSupport.h"

using planwndtest::TestPlanWnd;

namespace {

class RoadPlanWnd : public TestPlanWnd {
public:
  using CPlanWndB::m_pRoad;
  using CPlanWndB::m_RoadColors;
  using CPlanWndB::m_RoadFeatureName;
  using CPlanWndB::m_RoadFeatureOffset;
  using CPlanWndB::m_RoadFeatureSide;
  // Easting of the shown feature's line on a side at the road's first station, or NaN.
  double FakeFeatureEast(int side)
  {
    for (const CGeoRoad2DLine& line : m_pRoad->GeometryCache()->Lines())
      if (line.name == L"Fake_feature" && line.side == side && !line.vertices.empty())
        return line.vertices.front().east;
    return std::nan("");
  }
};

class PlanWndRoad : public planwndtest::HeadlessFixture {
protected:
  void SetUp() override
  {
    HeadlessFixture::SetUp();
    roadtest::StraightRoad(road); // due north from N 1000, E 2000, edges "EP" at 3.5 m
    ASSERT_TRUE(wnd.MakeBuffer(200, 200, 32));
  }
  CGeoRoad road;
  RoadPlanWnd wnd;
};

} // namespace

// The centre line chosen with side 2 and 5 m shows 5 m to the right of the road (east of a road
// running north); copying the road again does not shift it a second time.
TEST_F(PlanWndRoad, CentreLineFeatureIsShiftedOnceToItsSide)
{
  wnd.SetRoadFeature(1, L"CL###", 5);
  EXPECT_EQ(wnd.m_RoadFeatureSide, 2);
  wnd.SetRoadData(&road);
  EXPECT_NEAR(wnd.FakeFeatureEast(2), 2005, 1e-6);
  EXPECT_EQ(wnd.m_RoadFeatureName, L"Fake_feature");
  EXPECT_EQ(wnd.m_RoadFeatureOffset, 0);
  EXPECT_DOUBLE_EQ(wnd.DefaultCenter().north, 1000);
  EXPECT_DOUBLE_EQ(wnd.DefaultZoom(), 4);
  wnd.SetRoadData(&road);
  EXPECT_FALSE(wnd.FakeFeatureEast(2) > 2005 + 1e-6); // not shifted a second time
  // The caller's road is left as it was.
  for (int i = 0; i < road.NumberTemplates(); ++i) {
    CGeoTemplate t;
    road.GetNthTemplate(i, &t);
    double h = 0, v = 0;
    int index = -1;
    t.FeatureOffsets(CString(L"Fake_feature"), h, v, &index);
    EXPECT_LT(index, 0);
  }
}

// A named feature moves by the offset away from the centre line on side 2.
TEST_F(PlanWndRoad, NamedFeatureIsShiftedFromItsTemplateOffset)
{
  wnd.SetRoadFeature(2, L"EP", 2);
  wnd.SetRoadData(&road);
  EXPECT_NEAR(wnd.FakeFeatureEast(2), 2005.5, 1e-6);
}

// The feature layer draws the features but not the centre line, the centre-line layer only the
// centre line; the shown feature is drawn on its own side only, width 3.
TEST_F(PlanWndRoad, FeatureAndCentreLineLayersDrawTheirOwnLines)
{
  wnd.SetRoadFeature(2, L"CL###", 5);
  wnd.SetRoadData(&road);
  const unsigned centre = wnd.DevicePixel(wnd.m_RoadColors[0]);
  const unsigned features = wnd.DevicePixel(wnd.m_RoadColors[1]);
  const unsigned shown = wnd.DevicePixel(RGB(255, 255, 255));
  // 2 pixels a metre, the centre line at x 100.
  wnd.SetView(2000, 1100, 0, 2, planwnd_LayerRoadFeatures);
  EXPECT_NE(wnd.Pixel(100, 100), centre);
  EXPECT_EQ(wnd.Pixel(107, 100), features);
  EXPECT_EQ(wnd.Pixel(93, 100), features);
  EXPECT_EQ(wnd.Pixel(110, 100), shown);
  EXPECT_EQ(wnd.Pixel(111, 100), shown);
  EXPECT_NE(wnd.Pixel(90, 100), shown); // the other side's copy is not shown
  wnd.SetView(2000, 1100, 0, 2, planwnd_LayerRoadCenterline);
  EXPECT_EQ(wnd.Pixel(100, 100), centre);
  EXPECT_NE(wnd.Pixel(107, 100), features);
}
