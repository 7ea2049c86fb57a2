// The anchored child layout on a headless screen: children anchored by their edges to fractions of
// the parent's client size follow a resize (stretching, keeping to the right edge, moving with
// the centre), a child destroyed after anchoring leaves at the next layout, and an anchor with
// left and top both -1 is refused.
#include "velmora/site/ExtWA.h"

#include <gtest/gtest.h>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace {

class AnchoredWindow : public CExtWA<CWnd> {};

class AnchoredLayout : public ::testing::Test {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(800, 600);
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), L"anchored", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100),
                                nullptr, 0));
  }
  void TearDown() override
  {
    if (parent.m_hWnd)
      parent.DestroyWindow();
  }
  HWND Child(const RECT& r)
  {
    return ::CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
                             r.bottom - r.top, parent.m_hWnd, nullptr, nullptr, nullptr);
  }
  CRect Place(HWND child)
  {
    CRect r;
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, parent.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  void Resize(int width, int height) { parent.SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER); }

  AnchoredWindow parent;
};

TEST_F(AnchoredLayout, AnchoredChildrenFollowTheClientSize)
{
  struct Case {
    const char* name;
    RECT start;
    int left, top, right, bottom;
    CRect after; // at 400 x 200
  } cases[] = {
      {"stretches with the width", {10, 20, 190, 40}, 0, 20, 100, 40, CRect(10, 40, 390, 80)},
      {"keeps to the right edge", {150, 60, 190, 80}, 100, 60, 100, 80, CRect(350, 120, 390, 160)},
      {"moves with the centre", {90, 40, 110, 60}, 50, 50, -1, -1, CRect(190, 90, 210, 110)},
  };
  std::vector<HWND> children;
  for (const Case& c : cases) {
    children.push_back(Child(c.start));
    EXPECT_EQ(parent.AddAnchor(children.back(), c.left, c.top, c.right, c.bottom), 1) << c.name;
  }
  Resize(400, 200);
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(Place(children[i]), cases[i].after) << cases[i].name;
  Resize(200, 100);
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(Place(children[i]), CRect(cases[i].start)) << cases[i].name << ", back at the start";
  EXPECT_TRUE(parent.LayoutFlags() & AnchoredWindow::kInitialised);
}

TEST_F(AnchoredLayout, ARefusedOrForeignAnchorStoresNothingAndADestroyedChildLeaves)
{
  HWND child = Child({10, 10, 50, 30});
  EXPECT_EQ(parent.AddAnchor(child, -1, -1, 100, 100), kAnchorRefused);
  EXPECT_EQ(parent.AnchorCount(), 0u);
  AnchoredWindow other;
  ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0), L"other", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
  EXPECT_EQ(other.AddAnchor(child, 0, 0, 100, 100), 0) << "not its child";
  other.DestroyWindow();

  ASSERT_EQ(parent.AddAnchor(child, 0, 0, 100, 100), 1);
  ::DestroyWindow(child);
  Resize(300, 150);
  EXPECT_EQ(parent.AnchorCount(), 0u);
}

TEST_F(AnchoredLayout, TheFirstSizeBecomesTheMinimumTrackingSize)
{
  Resize(260, 120);
  Resize(300, 150);
  MINMAXINFO info{};
  parent.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_GT(info.ptMinTrackSize.x, 0);
  EXPECT_LE(info.ptMinTrackSize.x, 260);
  parent.SetMinTrackSize(200, 200);
  parent.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, 200);
  EXPECT_EQ(info.ptMinTrackSize.y, 200);
}

// Before the first size the tracking sizes are left alone; afterwards the minimum, and a maximum
// once set, are filled in. A minimise moves no child; an anchor by dialog item id finds its child.
TEST_F(AnchoredLayout, TrackingSizesFollowTheFlagsAndAMinimiseMovesNothing)
{
  AnchoredWindow fresh;
  ASSERT_TRUE(fresh.CreateEx(0, AfxRegisterWndClass(0), L"fresh", WS_POPUP, CRect(0, 0, 120, 80), nullptr, 0));
  const struct {
    const char* what;
    bool size, setMax;
    POINT min, max;
  } cases[] = {
      {"before the first size", false, false, {7, 7}, {9999, 9999}},
      {"after it", true, false, {120, 80}, {9999, 9999}},
      {"with a maximum", true, true, {120, 80}, {640, 480}},
  };
  // The window may have had its first size while it was made: then the first case shows the
  // minimum already.
  const bool sizedAtCreation = (fresh.LayoutFlags() & AnchoredWindow::kInitialised) != 0;
  for (const auto& c : cases) {
    if (!c.size && sizedAtCreation)
      continue;
    if (c.size)
      fresh.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(120, 80));
    if (c.setMax)
      fresh.SetMaxTrackSize(640, 480);
    MINMAXINFO info{};
    info.ptMinTrackSize = POINT{7, 7};
    info.ptMaxTrackSize = POINT{9999, 9999};
    EXPECT_EQ(fresh.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info)), 0) << c.what;
    EXPECT_EQ(info.ptMinTrackSize.x, c.min.x) << c.what;
    EXPECT_EQ(info.ptMinTrackSize.y, c.min.y) << c.what;
    EXPECT_EQ(info.ptMaxTrackSize.x, c.max.x) << c.what;
    EXPECT_EQ(info.ptMaxTrackSize.y, c.max.y) << c.what;
  }
  fresh.DestroyWindow();

  HWND child = ::CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 150, 60, 40, 20, parent.m_hWnd,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(1234)), nullptr, nullptr);
  EXPECT_EQ(parent.AddAnchor(1234u, 100, 100, 100, 100), 1);
  EXPECT_TRUE(parent.IsAnchored(child));
  EXPECT_EQ(parent.AddAnchor(4321u, 100, 100, 100, 100), 0) << "no such item";
  Resize(300, 150);
  EXPECT_EQ(Place(child), CRect(250, 110, 290, 130));
  parent.SendMessage(WM_SIZE, SIZE_MINIMIZED, 0);
  EXPECT_EQ(Place(child), CRect(250, 110, 290, 130)) << "a minimise changes nothing";
  parent.SendMessage(WM_SIZE, SIZE_MAXHIDE, MAKELPARAM(10, 10));
  EXPECT_EQ(Place(child), CRect(250, 110, 290, 130)) << "nor does another window's maximise";
}

} // namespace
