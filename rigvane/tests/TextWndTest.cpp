// The text window on a headless screen and a hand-driven clock: text placement by format, the
// throttle of its drawing thread, the picture after removing the texts, a changed string shown at
// the next drawing, and clicks posted to the parent.
#include "rigvane/views/TextWnd.h"

#include "rigvane/tests/support/ViewTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace textwnd_test {
namespace {

using viewtest::HandClock;
using viewtest::kBound;

struct PlacementCase {
  UINT format;
  LONG left, right;
};

TEST(TextWnd, TextIsPlacedByItsHorizontalFormatOnly)
{
  const PlacementCase cases[] = {
      {DT_LEFT, 300, 400}, {DT_RIGHT, 200, 300}, {DT_CENTER, 200, 400}, {DT_RIGHT | DT_BOTTOM, 200, 300}};
  CTextWnd window;
  CString text(L"A");
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.format);
    const int index = window.SetText(&text, 300, 50, nullptr, 0, c.format);
    CTextWnd::tw_text record;
    ASSERT_TRUE(window.GetTextRecord(index, record));
    EXPECT_EQ(record.rect.left, c.left);
    EXPECT_EQ(record.rect.right, c.right);
    EXPECT_EQ(record.rect.top, 50); // the text window never places vertically
    EXPECT_EQ(record.rect.bottom, 70);
  }
  CTextWnd::tw_text record;
  EXPECT_FALSE(window.GetTextRecord(4, record));
}

class TextWndTest : public viewtest::HostedViewTest {};

TEST_F(TextWndTest, DrawsTextsInTheComplementInsideTheirRectanglesOnly)
{
  auto* window = new CTextWnd(clock.Source(), 150);
  ASSERT_TRUE(Host(window, 500, 100));
  window->SetMapBkColor(RGB(0, 0, 0));
  CString& right = strings[0];
  right = L"WWWWWWWWWW";
  CString& centre = strings[1];
  centre = L"WWWWWWWWWWWWWWWWWW";
  window->SetText(&right, 300, 10, Font(), RGB(255, 0, 0), DT_RIGHT | DT_SINGLELINE);
  window->SetText(&centre, 300, 60, Font(), RGB(255, 0, 0), DT_CENTER | DT_SINGLELINE);
  window->SetView(1);
  ASSERT_TRUE(window->DrawingThread().WaitForFrames(1, kBound));
  const CViewBackBuffers& b = window->BackBuffers();
  // Texts are white (the complement of black), never their own red, and clipped to their rows.
  // The right-aligned text is wider than its 100 pixels: cut at its left edge, ending near x 300.
  const CRect right_ = viewtest::BoundsOf(b, RGB(255, 255, 255), CRect(0, 0, 500, 50));
  EXPECT_GE(right_.left, 200);
  EXPECT_LE(right_.left, 212);
  EXPECT_LE(right_.right, 300);
  EXPECT_GE(right_.right, 290);
  EXPECT_GE(right_.top, 10);
  EXPECT_LE(right_.bottom, 30);
  const CRect centred = viewtest::BoundsOf(b, RGB(255, 255, 255), CRect(0, 50, 500, 100));
  EXPECT_GE(centred.left, 200);
  EXPECT_LE(centred.right, 400);
  EXPECT_LT(centred.left, 300);
  EXPECT_GT(centred.right, 300);
  EXPECT_EQ(viewtest::Count(b, RGB(255, 0, 0)), 0);
  EXPECT_EQ(window->Flags(), 1u);
}

TEST_F(TextWndTest, ThrottleAndTheLatestStringAndRemovingTexts)
{
  auto* window = new CTextWnd(clock.Source(), 150);
  ASSERT_TRUE(Host(window, 300, 60));
  window->SetMapBkColor(RGB(255, 255, 255)); // light: texts in dark grey
  CString& text = strings[0];
  window->SetText(&text, 0, 0, Font(), 0, DT_LEFT | DT_SINGLELINE);
  window->SetView(0);
  ASSERT_TRUE(window->DrawingThread().WaitForFrames(1, kBound));
  EXPECT_EQ(viewtest::Count(window->BackBuffers(), RGB(0x50, 0x50, 0x50)), 0);

  // The caller changes its string: 100 ms later the request is put off, 150 ms later drawn.
  text = L"WWWW";
  clock.now += 100;
  window->SetView(0);
  EXPECT_EQ(window->DrawingThread().FrameCount(), 1u);
  clock.now += 50;
  window->SetView(0);
  ASSERT_TRUE(window->DrawingThread().WaitForFrames(2, kBound));
  EXPECT_GT(viewtest::Count(window->BackBuffers(), RGB(0x50, 0x50, 0x50)), 0);

  window->RemoveAllText();
  clock.now += 150;
  window->SetView(0);
  ASSERT_TRUE(window->DrawingThread().WaitForFrames(3, kBound));
  EXPECT_EQ(viewtest::Count(window->BackBuffers(), RGB(255, 255, 255)), 300 * 60);
}

// A text without a font of its own is drawn in the view's font, however many texts with fonts
// of their own come before it: it looks the same as when it is the only text.
TEST_F(TextWndTest, ATextWithoutAFontKeepsTheViewsFontAfterTextsWithTheirOwn)
{
  auto* window = new CTextWnd(clock.Source(), 150);
  ASSERT_TRUE(Host(window, 400, 100));
  window->SetMapBkColor(RGB(0, 0, 0));
  CFont large;
  ASSERT_TRUE(large.CreatePointFont(480, L"Arial"));
  CString& title = strings[0];
  title = L"Cut";
  CString& plain = strings[1];
  plain = L"WWWWWWWW";
  const CRect plainRect(10, 60, 110, 80);
  // The plain text's pixels in the frame drawn last.
  const auto plainPixels = [&] {
    std::vector<COLORREF> pixels;
    for (int y = plainRect.top; y < plainRect.bottom; ++y)
      for (int x = plainRect.left; x < plainRect.right; ++x)
        pixels.push_back(window->BackBuffers().FrontPixel(x, y));
    return pixels;
  };
  window->SetText(&plain, plainRect.left, plainRect.top, nullptr, 0, DT_LEFT | DT_SINGLELINE);
  window->SetView(0);
  ASSERT_TRUE(window->DrawingThread().WaitForFrames(1, kBound));
  const std::vector<COLORREF> alone = plainPixels();
  ASSERT_GT(viewtest::Count(window->BackBuffers(), RGB(255, 255, 255), plainRect), 0);

  window->RemoveAllText();
  window->SetText(&title, 250, 0, static_cast<HFONT>(large.GetSafeHandle()), 0, DT_LEFT | DT_SINGLELINE);
  window->SetText(&plain, plainRect.left, plainRect.top, nullptr, 0, DT_LEFT | DT_SINGLELINE);
  clock.now += 150;
  window->SetView(0);
  ASSERT_TRUE(window->DrawingThread().WaitForFrames(2, kBound));
  EXPECT_TRUE(plainPixels() == alone);
  window->RemoveAllText();
  window->DestroyWindow();
}

TEST_F(TextWndTest, ClicksArePostedToTheParentWithTheStoredPoint)
{
  auto* window = new CTextWnd(clock.Source(), 150);
  ASSERT_TRUE(Host(window, 300, 60));
  const struct {
    UINT mouse;
    UINT posted;
  } cases[] = {{WM_LBUTTONDOWN, 0x805A}, {WM_RBUTTONDOWN, 0x805C}};
  for (const auto& c : cases) {
    ::SendMessage(window->GetSafeHwnd(), c.mouse, 0, MAKELPARAM(12, 34));
    MSG msg{};
    ASSERT_TRUE(viewtest::TakePosted(frame->GetSafeHwnd(), c.posted, msg));
    const POINT* point = reinterpret_cast<const POINT*>(msg.wParam);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->x, 12);
    EXPECT_EQ(point->y, 34);
    EXPECT_EQ(msg.lParam, 0);
  }
  ::SendMessage(window->GetSafeHwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(1, 1));
  MSG msg{};
  EXPECT_FALSE(viewtest::TakePosted(frame->GetSafeHwnd(), 0x805B, msg));
}

} // namespace
} // namespace textwnd_test
