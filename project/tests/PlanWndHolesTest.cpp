#include "project/tests/PlanWndTestSupport.h"

#include "project/DrillPattern.h"

namespace {

class HolePlanWnd : public planwndtest::TestPlanWnd {
public:
  using CPlanWndB::m_pPatternTree;
  using CPlanWndB::m_pPatternTree2;
  void Draw(std::uint64_t layers)
  {
    SetView(0, 0, 0, 1, layers); // origin at the window centre (100, 100)
    Clear();
    RenderHolePattern(m_pPatternTree.get(), m_pPatternTree2.get());
  }
};

class PlanWndHoles : public planwndtest::HeadlessFixture {
protected:
  void SetUp() override
  {
    HeadlessFixture::SetUp();
    ASSERT_TRUE(wnd.MakeBuffer(200, 200, 32));
    // A vertical hole at the origin; a slanted one whose top is off screen and whose bottom is
    // on it; one whose bottom is off screen.
    pattern.push_back(
        CDrillHole(CString(L"H1"), CGeoPoint(geo_nee{0, 0, 10}), CGeoPoint(geo_nee{0, 0, 2}), 0.1));
    pattern.push_back(
        CDrillHole(CString(L"H2"), CGeoPoint(geo_nee{0, 150, 10}), CGeoPoint(geo_nee{50, 50, 2}), 0.1));
    pattern.push_back(
        CDrillHole(CString(L"H3"), CGeoPoint(geo_nee{-50, -50, 10}), CGeoPoint(geo_nee{-50, -150, 2}), 0.1));
  }
  CDrillPattern pattern;
  HolePlanWnd wnd;
};

} // namespace

TEST_F(PlanWndHoles, TopsGetDotsAndBottomsCrossesWhereOnScreen)
{
  wnd.SetPatternData(&pattern);
  wnd.Draw(0);
  const std::uint32_t white = wnd.DevicePixel(RGB(255, 255, 255));
  EXPECT_EQ(wnd.Pixel(100, 100), white); // H1 top
  EXPECT_EQ(wnd.Pixel(140, 40), white);  // H2 bottom's cross, arms from (140, 40) to (160, 60)
  EXPECT_EQ(wnd.Pixel(150, 50), white);  // H2 bottom
  EXPECT_EQ(wnd.Pixel(50, 150), white);  // H3 top
  EXPECT_NE(wnd.Pixel(60, 160), white);  // no cross: H3's bottom is off screen
}

TEST_F(PlanWndHoles, LabelsJoinTheChosenPartsWithoutALeadingComma)
{
  wnd.SetPatternData(&pattern);
  auto labelPixels = [&] {
    int n = 0;
    for (int y = 103; y < 120; ++y)
      for (int x = 112; x < 200; ++x) // beside the cross at the bottom of H1
        n += wnd.Pixel(x, y) != 0;
    return n;
  };
  wnd.Draw(0);
  EXPECT_EQ(labelPixels(), 0);
  wnd.Draw(0x80000ull << 32);
  const int depth = labelPixels();
  wnd.Draw(0x40000ull << 32);
  const int name = labelPixels();
  wnd.Draw((0x40000ull | 0x80000ull) << 32);
  EXPECT_GT(depth, 0);
  EXPECT_GT(labelPixels(), depth + name); // the comma
}

TEST_F(PlanWndHoles, ANullPatternRemovesTheIndexes)
{
  wnd.SetPatternData(&pattern);
  EXPECT_NE(wnd.m_pPatternTree, nullptr);
  wnd.SetPatternData(nullptr);
  EXPECT_EQ(wnd.m_pPatternTree, nullptr);
  EXPECT_EQ(wnd.m_pPatternTree2, nullptr);
  wnd.Draw(~0ull);
  EXPECT_EQ(wnd.CountSet(), 0);
}
