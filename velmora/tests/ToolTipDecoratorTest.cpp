// The view tooltip mixin over a plain view and over the plan view base: the tracking tool is
// registered once and follows the cursor, the ordinary tool replaces it, mode 0 removes it, an
// empty text shows no tip, and nothing touches the control before the view's initial update.
#include "velmora/views/ToolTipDecorator.h"

#include "rigvane/views/PlanView.h"

#include <gtest/gtest.h>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
}

namespace tooltip_decorator_test {
namespace {

class TipView : public ToolTipDecorator<CView> {
public:
  void OnDraw(CDC*) override {}
  using ToolTipDecorator<CView>::OnToolTipModeChanged;
};

class TipPlanView : public ToolTipDecorator<CPlanView> {
public:
  using ToolTipDecorator<CPlanView>::OnToolTipModeChanged;
};

template <class View> class ToolTipDecoratorTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(1000, 800);
    frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, L"Tips", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 800, 600)));
    view = new View;
    ASSERT_TRUE(view->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), frame, 1234));
  }
  void TearDown() override
  {
    if (::IsWindow(frame->m_hWnd))
      frame->DestroyWindow();
  }
  int ToolCount() { return static_cast<int>(view->m_toolTip.SendMessage(TTM_GETTOOLCOUNT, 0, 0)); }
  bool TipVisible() { return ::IsWindowVisible(view->m_toolTip.GetSafeHwnd()) != FALSE; }
  CRect TipRect()
  {
    CRect r;
    ::GetWindowRect(view->m_toolTip.GetSafeHwnd(), &r);
    return r;
  }
  // Sends the tip's text request to the view as the control does; true when it was answered.
  bool AskText(UINT flags, std::wstring& text)
  {
    NMTTDISPINFOW request{};
    request.hdr.hwndFrom = view->m_toolTip.GetSafeHwnd();
    request.hdr.idFrom = reinterpret_cast<UINT_PTR>(view->m_hWnd);
    request.hdr.code = TTN_NEEDTEXTW;
    request.lpszText = request.szText;
    request.uFlags = flags;
    LRESULT result = 0;
    const BOOL answered = view->OnWndMsg(WM_NOTIFY, request.hdr.idFrom, reinterpret_cast<LPARAM>(&request), &result);
    text = request.lpszText ? request.lpszText : L"";
    return answered != FALSE;
  }

  CFrameWnd* frame = nullptr;
  View* view = nullptr;
};

using Views = ::testing::Types<TipView, TipPlanView>;
TYPED_TEST_SUITE(ToolTipDecoratorTest, Views);

TYPED_TEST(ToolTipDecoratorTest, StartsWithNoToolAndTheOffsetsTenAndTwenty)
{
  EXPECT_EQ(this->view->m_toolTipMode, 0);
  EXPECT_EQ(this->view->m_toolTipOffsetX, 10);
  EXPECT_EQ(this->view->m_toolTipOffsetY, 20);
  EXPECT_TRUE(this->view->m_toolTipText.IsEmpty());
  // No control before the initial update: the mode is kept, the control left alone.
  this->view->SetToolTipMode(2);
  EXPECT_EQ(this->view->m_toolTipMode, 2);
  EXPECT_EQ(this->view->m_toolTip.GetSafeHwnd(), nullptr);
  this->view->SetToolTipMode(0);
  this->view->OnInitialUpdate();
  ASSERT_NE(this->view->m_toolTip.GetSafeHwnd(), nullptr);
  EXPECT_TRUE(this->view->m_toolTip.GetStyle() & TTS_ALWAYSTIP);
  EXPECT_EQ(this->ToolCount(), 0);
}

TYPED_TEST(ToolTipDecoratorTest, ModeTwoTwiceRegistersOneToolAndMovesTheTipEachTime)
{
  this->view->OnInitialUpdate();
  this->view->m_toolTipText = L"E 512300.25";
  ::SetCursorPos(300, 200);
  this->view->SetToolTipMode(2);
  EXPECT_EQ(this->ToolCount(), 1);
  EXPECT_EQ(this->view->m_toolInfo.uFlags, 0x1A1u);
  EXPECT_EQ(this->view->m_toolInfo.cbSize, 44u);
  EXPECT_EQ(this->view->m_toolInfo.uId, reinterpret_cast<UINT_PTR>(this->view->m_hWnd));
  EXPECT_EQ(this->view->m_toolInfo.lpszText, LPSTR_TEXTCALLBACK);
  EXPECT_EQ(CRect(this->view->m_toolInfo.rect), CRect(0, 0, 400, 300));
  ASSERT_TRUE(this->TipVisible());
  EXPECT_EQ(this->TipRect().TopLeft(), CPoint(310, 220));

  ::SetCursorPos(420, 260);
  this->view->SetToolTipMode(2);
  EXPECT_EQ(this->ToolCount(), 1);
  EXPECT_TRUE(this->TipVisible());
  EXPECT_EQ(this->TipRect().TopLeft(), CPoint(430, 280));
}

TYPED_TEST(ToolTipDecoratorTest, SwitchingFromTrackingToNormalLeavesOneOrdinaryToolAndZeroRemovesIt)
{
  this->view->OnInitialUpdate();
  this->view->m_toolTipText = L"Select polyline";
  this->view->SetToolTipMode(2);
  ASSERT_TRUE(this->TipVisible());
  this->view->SetToolTipMode(1);
  EXPECT_EQ(this->ToolCount(), 1);
  EXPECT_EQ(this->view->m_toolInfo.uFlags, static_cast<UINT>(TTF_IDISHWND));
  EXPECT_FALSE(this->TipVisible()) << "the tracking tip is put away";
  this->view->SetToolTipMode(1);
  EXPECT_EQ(this->ToolCount(), 1);
  this->view->SetToolTipMode(0);
  EXPECT_EQ(this->ToolCount(), 0);
  EXPECT_EQ(this->view->m_toolTipMode, 0);
  // Adding the same tool twice registers it once.
  this->view->AddToolTipTool(TTF_IDISHWND);
  this->view->AddToolTipTool(TTF_IDISHWND);
  EXPECT_EQ(this->ToolCount(), 1);
  // A tool not named by the window has the id 1001.
  this->view->AddToolTipTool(0);
  EXPECT_EQ(this->ToolCount(), 2);
  EXPECT_EQ(this->view->m_toolInfo.uId, 1001u);
  this->view->RemoveToolTipTool();
  EXPECT_EQ(this->ToolCount(), 1);
  this->view->OnToolTipModeChanged(); // does nothing in the mixin
  EXPECT_EQ(this->ToolCount(), 1);
}

TYPED_TEST(ToolTipDecoratorTest, AnEmptyTextShowsNoTipInAnyMode)
{
  this->view->OnInitialUpdate();
  std::wstring text;
  for (int mode : {2, 1, 2}) {
    SCOPED_TRACE(mode);
    this->view->SetToolTipMode(mode);
    EXPECT_FALSE(this->TipVisible());
    EXPECT_FALSE(this->AskText(TTF_IDISHWND, text));
  }
  this->view->m_toolTipText = L"N 6230011.50";
  EXPECT_TRUE(this->AskText(TTF_IDISHWND, text));
  EXPECT_EQ(text, L"N 6230011.50");
  // A request for a tool that is not the window itself is left unanswered.
  EXPECT_FALSE(this->AskText(0, text));
}

} // namespace
} // namespace tooltip_decorator_test
