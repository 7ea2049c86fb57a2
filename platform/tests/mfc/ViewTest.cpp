/*
 * Drives a splitter frame and a scroll view with real windows and injected mouse input. The frame
 * builds two panes on one document while it is being created, and the tests start from that
 * laid-out, pumped state. After injecting mouse input they pump the message queue before they read
 * positions back. The scroll tests set positions, send scroll messages or drag the thumb, and
 * compare logical sizes with device pixels.
 */
#include "FrameTestSupport.h"

using namespace frametest;

namespace {

class CBigView : public CScrollView {
  DECLARE_DYNCREATE(CBigView)
public:
  void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CBigView, CScrollView)

class CSplitFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CSplitFrame)
public:
  CSplitterWnd split;

protected:
  BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) override
  {
    // The grid has to exist before its panes, and && stops at the first failure, which makes
    // creation of the frame fail. The left column asks for 200 pixels; the last column takes what
    // remains, so its size of 0 has no effect.
    return split.CreateStatic(this, 1, 2) &&
           split.CreateView(0, 0, RUNTIME_CLASS(CCountingView), CSize(200, 0), pContext) &&
           split.CreateView(0, 1, RUNTIME_CLASS(CBigView), CSize(0, 0), pContext);
  }
};
IMPLEMENT_DYNCREATE(CSplitFrame, CFrameWnd)

// A frame with a splitter: a counting view on the left, a scroll view on the right.
class ViewTest : public AppFixture {
protected:
  void SetUp() override
  {
    AppFixture::SetUp();
    doc = new CTextDoc;
    // Otherwise the document would delete itself when its last view closes, and the delete in
    // TearDown would free it twice.
    doc->m_bAutoDelete = FALSE;
    CCreateContext context;
    context.m_pCurrentDoc = doc;
    frame = new CSplitFrame;
    ASSERT_TRUE(frame->Create(nullptr, L"Split", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(50, 50, 650, 450),
                              nullptr, nullptr, 0, &context));
    frame->InitialUpdateFrame(doc, TRUE);
    Pump();
  }
  void TearDown() override
  {
    // Destroying the window also deletes the frame object, so there is no delete for it. The views
    // go with it and detach from doc, which therefore has to be deleted after them.
    if (::IsWindow(frame->m_hWnd))
      frame->DestroyWindow();
    delete doc;
    AppFixture::TearDown();
  }
  CBigView& Big() { return *static_cast<CBigView*>(frame->split.GetPane(0, 1)); }

  CTextDoc* doc = nullptr;
  CSplitFrame* frame = nullptr;
};

TEST_F(ViewTest, SplitterPanesShareTheFrameAndStartWithTheFirstView)
{
  EXPECT_EQ(doc->GetViewCount(), 2);
  EXPECT_EQ(frame->GetActiveView(), frame->split.GetPane(0, 0));
  EXPECT_EQ(static_cast<CCountingView*>(frame->split.GetPane(0, 0))->initialUpdates, 1);
  CRect client, left, right;
  frame->split.GetClientRect(&client);
  frame->split.GetPane(0, 0)->GetWindowRect(&left);
  frame->split.GetPane(0, 1)->GetWindowRect(&right);
  EXPECT_EQ(left.Width(), 200);
  EXPECT_EQ(right.left - left.right, frame->split.m_cxSplitter);
  EXPECT_EQ(left.Width() + right.Width() + frame->split.m_cxSplitter, client.Width());
  int cur = 0, min = 0;
  frame->split.GetColumnInfo(1, cur, min);
  EXPECT_EQ(cur, right.Width());
}

TEST_F(ViewTest, DraggingTheSplitterBarMovesTheBoundary)
{
  CRect left;
  frame->split.GetPane(0, 0)->GetWindowRect(&left);
  const int y = left.top + 40;
  // The bar starts at left.right, the first pixel outside the pane, so + 2 grabs it. Moving to +
  // 62 is a shift of 60, which takes the column from 200 to 260.
  platform::gui::InjectMouse(left.right + 2, y, platform::gui::MouseEvent::Move);
  platform::gui::InjectMouse(left.right + 2, y, platform::gui::MouseEvent::LeftDown);
  Pump();
  platform::gui::InjectMouse(left.right + 62, y, platform::gui::MouseEvent::Move);
  Pump();
  platform::gui::InjectMouse(left.right + 62, y, platform::gui::MouseEvent::LeftUp);
  Pump();
  int cur = 0, min = 0;
  frame->split.GetColumnInfo(0, cur, min);
  EXPECT_EQ(cur, 260);
  CRect right;
  frame->split.GetPane(0, 1)->GetWindowRect(&right);
  EXPECT_EQ(right.left, left.left + 260 + frame->split.m_cxSplitter);
}

TEST_F(ViewTest, ScrollViewScrollsWithinItsDocument)
{
  CBigView& view = Big();
  view.SetScrollSizes(MM_TEXT, CSize(2000, 1500));
  CRect client; // with both scroll bars shown
  view.GetClientRect(&client);
  view.ScrollToPosition(CPoint(300, 200));
  EXPECT_EQ(view.GetScrollPosition(), CPoint(300, 200));
  {
    CClientDC dc(&view);
    view.OnPrepareDC(&dc);
    POINT origin{};
    ::GetViewportOrgEx(dc.m_hDC, &origin);
    EXPECT_EQ(origin.x, -300);
    EXPECT_EQ(origin.y, -200);
  }
  // Past the end it stops where the last page shows.
  view.ScrollToPosition(CPoint(5000, 5000));
  EXPECT_EQ(view.GetScrollPosition(), CPoint(2000 - client.Width(), 1500 - client.Height()));
  view.SendMessage(WM_VSCROLL, SB_TOP);
  // The view is already at the right end, so a line further changes nothing; the next pair goes
  // back to the left first to see one full line.
  view.SendMessage(WM_HSCROLL, SB_LINEDOWN);
  EXPECT_EQ(view.GetScrollPosition(), CPoint(2000 - client.Width() + 0, 0));
  view.SendMessage(WM_HSCROLL, SB_TOP);
  view.SendMessage(WM_HSCROLL, SB_LINEDOWN);
  int mode = 0;
  SIZE total{}, page{}, line{};
  view.GetDeviceScrollSizes(mode, total, page, line);
  EXPECT_EQ(view.GetScrollPosition(), CPoint(line.cx, 0));
  EXPECT_EQ(line.cx, 20); // a hundredth of the total
}

// Dragging the thumb of a document taller than a scroll message's 16-bit position reaches the
// place the thumb was dragged to, not the top (past 32767) or a wrapped place (past 65535).
TEST_F(ViewTest, DraggingTheThumbOfATallDocumentScrollsToWhereItIsDropped)
{
  CBigView& view = Big();
  view.SetScrollSizes(MM_TEXT, CSize(100, 400000));
  CRect window;
  view.GetWindowRect(&window);
  const int arrow = ::GetSystemMetrics(SM_CYVSCROLL);
  const int x = window.right - ::GetSystemMetrics(SM_CXVSCROLL) / 2 - 1;
  const int bottom = window.bottom - ::GetSystemMetrics(SM_CYHSCROLL); // above the horizontal bar
  const int grab = window.top + arrow + 2;
  // Of a range of 400000, 0.15 is about 60000, past a signed 16-bit value, and 0.5 is about
  // 200000, past an unsigned one.
  for (const double along : {0.15, 0.5}) {
    SCOPED_TRACE(along);
    // The thumb moves with the position, so the second round has to grab it where the first one
    // left it. At position 0 this is grab itself.
    const int from = grab + view.GetScrollPosition().y * (bottom - window.top - 2 * arrow) / 400000;
    const int to = grab + static_cast<int>(along * (bottom - window.top - 2 * arrow));
    platform::gui::InjectMouse(x, from, platform::gui::MouseEvent::Move);
    platform::gui::InjectMouse(x, from, platform::gui::MouseEvent::LeftDown);
    platform::gui::InjectMouse(x, to, platform::gui::MouseEvent::Move);
    platform::gui::InjectMouse(x, to, platform::gui::MouseEvent::LeftUp);
    Pump();
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
    ASSERT_TRUE(::GetScrollInfo(view.m_hWnd, SB_VERT, &si));
    EXPECT_GT(si.nTrackPos, 32767) << "the drag went past a signed 16-bit position";
    EXPECT_EQ(view.GetScrollPosition().y, si.nTrackPos);
  }
}

TEST_F(ViewTest, ScrollSizesInMetricUnitsBecomeDevicePixels)
{
  CBigView& view = Big();
  view.SetScrollSizes(MM_LOMETRIC, CSize(2540, 1270)); // 254 mm by 127 mm
  int mode = 0;
  SIZE total{}, page{}, line{};
  view.GetDeviceScrollSizes(mode, total, page, line);
  HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
  ::ReleaseDC(nullptr, screen);
  EXPECT_EQ(mode, MM_LOMETRIC);
  // 254 mm is 10 inches and 127 mm is 5, so at 96 dpi the total is 960 by 480, give or take a
  // pixel of rounding.
  EXPECT_NEAR(total.cx, dpi * 10, 1);
  EXPECT_NEAR(total.cy, dpi * 5, 1);
  EXPECT_EQ(view.GetTotalSize(), CSize(2540, 1270));
}

} // namespace
