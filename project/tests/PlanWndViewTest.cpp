#include "project/tests/PlanWndTestSupport.h"

#include "platform/mfc/AfxExceptions.h"

#include <climits>
#include <cmath>
#include <numbers>

using planwndtest::TestPlanWnd;

namespace {

class PlanWndView : public planwndtest::HeadlessFixture {
protected:
  void SetUp() override
  {
    HeadlessFixture::SetUp();
    ASSERT_TRUE(wnd.MakeBuffer(400, 300, 32));
  }
  TestPlanWnd wnd;
};

} // namespace

// World points go to the window and back with and without rotation; north is up and east right
// when not rotated, and a rotation turns the world under the window.
TEST_F(PlanWndView, WorldAndWindowRoundTrip)
{
  struct Case {
    double rotation, scale;
  };
  for (const Case c : {Case{0, 1}, Case{0, 7.5}, Case{0.3, 2}, Case{-2.1, 0.25}, Case{std::numbers::pi, 3}}) {
    wnd.SetView(5000, 2000, c.rotation, c.scale, 0);
    for (const geo_nee& p : {geo_nee{2000, 5000, 0}, geo_nee{2010.5, 4990.25, 3}, geo_nee{1980, 5033, -1}}) {
      const geo_nee w = wnd.Transform(p);
      geo_nee back{};
      wnd.RenderThreadWindowToWorld(0, 0, back); // the mapping of integer pixels is checked below
      const double dx = (w.east - 200) / c.scale, dy = (150 - w.north) / c.scale;
      const double n = 2000 + dy * std::cos(c.rotation) - dx * std::sin(c.rotation);
      const double e = 5000 + dx * std::cos(c.rotation) + dy * std::sin(c.rotation);
      EXPECT_NEAR(n, p.north, 1e-9);
      EXPECT_NEAR(e, p.east, 1e-9);
      EXPECT_EQ(w.elev, p.elev);
    }
    // Integer pixels back to the world and into the window again.
    for (const POINT px : {POINT{0, 0}, POINT{17, 233}, POINT{399, 1}}) {
      geo_nee world{};
      wnd.RenderThreadWindowToWorld(px.x, px.y, world);
      EXPECT_EQ(world.elev, GEO_UNSET);
      int x = 0, y = 0;
      EXPECT_EQ(wnd.WorldToWindow(world.east, world.north, x, y), 1);
      EXPECT_EQ(x, px.x);
      EXPECT_EQ(y, px.y);
    }
  }
  wnd.SetView(100, 200, 0, 2, 0);
  const geo_nee north = wnd.Transform(geo_nee{210, 100, 0});
  const geo_nee east = wnd.Transform(geo_nee{200, 110, 0});
  EXPECT_DOUBLE_EQ(north.north, 130); // 10 m north is 20 pixels up
  EXPECT_DOUBLE_EQ(east.east, 220);
  // A view turned a quarter to the east shows north to the left.
  wnd.SetView(100, 200, std::numbers::pi / 2, 2, 0);
  const geo_nee turned = wnd.Transform(geo_nee{210, 100, 0});
  EXPECT_NEAR(turned.east, 180, 1e-9);
  EXPECT_NEAR(turned.north, 150, 1e-9);
}

// A scale of 2560 pixels per metre or more keeps the scale asked before; the window's mouse
// mapping follows a requested centre at once but the scale and rotation only once rendered.
TEST_F(PlanWndView, ScaleRuleAndPendingCentre)
{
  wnd.SetView(0, 0, 0, 4, 0);
  wnd.SetView(0, 0, 0, 2560, 0);
  EXPECT_EQ(wnd.PixelsToMeters(4), 1);
  wnd.SetView(0, 0, 0, 2559, 0);
  EXPECT_DOUBLE_EQ(wnd.MetersToPixels(1), 2559);

  wnd.SetView(0, 0, 0, 1, 0);
  wnd.SetContext(nullptr, nullptr, 1); // renders wait for the (absent) render thread
  wnd.SetView(1000, 500, 0.5, 10, 0);
  geo_nee mouse{}, render{};
  wnd.WindowToWorld(210, 150, mouse);
  wnd.RenderThreadWindowToWorld(210, 150, render);
  EXPECT_DOUBLE_EQ(mouse.north, 500);
  EXPECT_DOUBLE_EQ(mouse.east, 1010); // old scale 1, no rotation
  EXPECT_DOUBLE_EQ(render.north, 0);
  EXPECT_DOUBLE_EQ(render.east, 10);
  wnd.Activate();
  wnd.WindowToWorld(210, 150, mouse);
  EXPECT_NEAR(mouse.east, 1000 + std::cos(0.5), 1e-9);
}

// Points on the right and bottom edges are inside; points far away saturate at the int range
// and are outside; a cached state is returned without computing.
TEST_F(PlanWndView, TransformAndClipPointStates)
{
  wnd.SetView(0, 0, 0, 1, 0);
  struct Case {
    double north, east;
    int state, x, y;
  };
  const Case cases[] = {
      {150, -200, 1, 0, 0},    {-150, 200, 1, 400, 300},   {-150.6, 200, 0, 400, 301},
      {0, 200.5, 0, 401, 150}, {0, 1e12, 0, INT_MAX, 150}, {-1e12, -1e12, 0, INT_MIN, INT_MAX},
  };
  for (const Case& c : cases) {
    geo_clip clip;
    clip.code = planwnd_ClipUnset;
    EXPECT_EQ(wnd.TransformAndClipPoint(geo_nee{c.north, c.east, 0}, clip), c.state)
        << c.north << "," << c.east;
    EXPECT_EQ(clip.x, c.x);
    EXPECT_EQ(clip.y, c.y);
  }
  geo_clip cached;
  cached.x = 7, cached.y = 8, cached.code = 0;
  EXPECT_EQ(wnd.TransformAndClipPoint(geo_nee{0, 0, 0}, cached), 0);
  EXPECT_EQ(cached.x, 7);
}

TEST_F(PlanWndView, CohenSutherlandClipping)
{
  EXPECT_EQ(wnd.OutCode(0, 0, 10, 10, 10, 10), 0);
  EXPECT_EQ(wnd.OutCode(0, 0, 10, 10, -1, 11), 4 | 1);
  EXPECT_EQ(wnd.OutCode(0, 0, 10, 10, 11, -1), 8 | 2);
  struct Case {
    int x1, y1, x2, y2;
    int kept, cx1, cy1, cx2, cy2;
  };
  const Case cases[] = {
      {10, 10, 50, 50, 1, 10, 10, 50, 50},        // inside
      {-10, 20, -5, 80, 0, 0, 0, 0, 0},           // beyond the left edge
      {500, -10, 600, -20, 0, 0, 0, 0, 0},        // beyond the top and right
      {-100, 150, 500, 150, 1, 0, 150, 400, 150}, // across
      {200, -50, 200, 350, 1, 200, 0, 200, 300},  // down through
      {-100, -100, 500, 500, 1, 0, 0, 300, 300},  // diagonal, ends on the edges
      {INT_MIN, 0, INT_MAX, 300, 1, 0, 150, 400, 150},
  };
  for (const Case& c : cases) {
    int x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    const int kept = wnd.ClipLine(x1, y1, x2, y2);
    EXPECT_EQ(kept, c.kept) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    if (kept) {
      EXPECT_EQ(x1, c.cx1);
      EXPECT_EQ(y1, c.cy1);
      EXPECT_EQ(x2, c.cx2);
      EXPECT_EQ(y2, c.cy2);
    }
  }
}

TEST_F(PlanWndView, TextBoxesFollowTheFormatAnchors)
{
  CString a(L"A"), b(L"B");
  struct Case {
    UINT format;
    RECT box;
  };
  const Case cases[] = {
      {0, {50, 60, 150, 80}},
      {DT_CENTER | DT_VCENTER, {-50, 40, 150, 80}},
      {DT_RIGHT | DT_BOTTOM, {-50, 40, 50, 60}},
  };
  for (const Case& c : cases) {
    const int index = wnd.SetText(&a, 50, 60, nullptr, 0, c.format);
    RECT r{};
    ASSERT_TRUE(wnd.GetTextRect(index, r));
    EXPECT_EQ(r.left, c.box.left);
    EXPECT_EQ(r.top, c.box.top);
    EXPECT_EQ(r.right, c.box.right);
    EXPECT_EQ(r.bottom, c.box.bottom);
  }
  const int last = wnd.SetText(&b, 0, 0, nullptr, 0, 0);
  EXPECT_EQ(last, 3);
  b = L"changed";
  EXPECT_EQ(wnd.GetText(last), L"changed"); // the caller's string, not a copy
  wnd.MoveText(0, 5, -5);
  RECT moved{};
  wnd.GetTextRect(0, moved);
  EXPECT_EQ(moved.left, 55);
  EXPECT_EQ(moved.top, 55);
  wnd.MoveText(99, 1, 1); // ignored
  bool thrown = false;
  try {
    wnd.MoveText(-1, 1, 1);
  } catch (CInvalidArgException* e) {
    thrown = true;
    e->Delete();
  }
  EXPECT_TRUE(thrown);
  EXPECT_TRUE(wnd.GetText(99).IsEmpty());
  RECT none{};
  EXPECT_FALSE(wnd.GetTextRect(-1, none));
  wnd.RemoveAllText();
  EXPECT_FALSE(wnd.GetTextRect(0, none));
}

// A station label font turns with the road: a road running east gives an upright font.
TEST_F(PlanWndView, StationLabelFontTurnsWithTheAngle)
{
  for (const auto& [angle, tenths] :
       {std::pair{std::numbers::pi / 2, 0}, std::pair{0.0, 900}, std::pair{1.0, 327}}) {
    HFONT font = wnd.StationLabelFont(angle);
    ASSERT_NE(font, nullptr);
    LOGFONTW lf{};
    ::GetObjectW(font, sizeof(lf), &lf);
    EXPECT_EQ(lf.lfEscapement, tenths);
    EXPECT_EQ(lf.lfOrientation, tenths);
    EXPECT_EQ(lf.lfHeight, 14);
    EXPECT_STREQ(lf.lfFaceName, L"Arial bold");
    ::DeleteObject(font);
  }
}

// A machine window's render takes over the transform its SetNewMachineTransform wrote under the
// view lock, and a heading-only form of it (rotations about x and y dropped, z normalised).
TEST_F(PlanWndView, MachineWindowsTakeOverTheMachineTransform)
{
  class MachineWnd : public TestPlanWnd {
  public:
    bool IsMachineWnd() override { return true; }
    void SetNewMachineTransform() override
    {
      m_NewMachineTrans.Set(geo_nee{1, 2, 3}, 0.1, 0.2, -0.5, 10, 20, 30, 1, 0, 0);
    }
    using CPlanWndB::m_MachineHeadingTrans;
    using CPlanWndB::m_MachineTrans;
  } machine;
  ASSERT_TRUE(machine.MakeBuffer(100, 100, 32));
  machine.SetView(0, 0, 0, 1, 0);
  EXPECT_DOUBLE_EQ(machine.m_MachineTrans.RotX(), 0.1);
  EXPECT_DOUBLE_EQ(machine.m_MachineTrans.RotZ(), -0.5);
  EXPECT_DOUBLE_EQ(machine.m_MachineHeadingTrans.RotX(), 0);
  EXPECT_DOUBLE_EQ(machine.m_MachineHeadingTrans.RotY(), 0);
  EXPECT_NEAR(machine.m_MachineHeadingTrans.RotZ(), 2 * std::numbers::pi - 0.5, 1e-12);
  EXPECT_DOUBLE_EQ(machine.m_MachineHeadingTrans.ShiftY(), 20);
}
