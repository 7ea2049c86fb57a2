// The QJ3 window's buttons, headless: the render thread draws each visible button's face into
// the frame and copies that area onto the button's own window.
#include "project/planwnd/QJ3WndB.h"
#include "project/tests/PlanWndTestSupport.h"

#include "pemrin/BitmapButton.h"
#include "platform/mfc/Afx.h"
#include "project/QJ3File.h"

#include <memory>

namespace {

constexpr COLORREF kNavy = RGB(0, 0, 128);
constexpr COLORREF kRed = RGB(255, 0, 0);

// A QJ3 window whose renders signal an event once they are done.
class SignallingQJ3Wnd : public planwndtest::SignallingWnd<CQJ3WndB> {
public:
  std::uint32_t FramePixel(int x, int y) const { return planwndtest::PixelAt(m_pDIBRows, m_BitsPerPixel, x, y); }
};

class QJ3WndButtons : public planwndtest::HeadlessFixture {
protected:
  void SetUp() override
  {
    HeadlessFixture::SetUp();
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), L"owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300),
                               nullptr, 0));
    ASSERT_TRUE(wnd.Create(nullptr, L"qj3", WS_CHILD | WS_VISIBLE, CRect(0, 0, 320, 240), &owner, 1));
    wnd.SetContext(nullptr, &owner, 1);
    wnd.SetMapBkColor(kNavy);
    wnd.SetProject(&project, 0xFFFF);
    // A 40 x 20 button at (20, 30) whose face is red on the left and see-through on the right.
    CRect at(20, 30, 60, 50);
    button = std::make_unique<VU21BitmapButton>(&wnd, at);
    button->ShowWindow(SW_SHOW);
    CClientDC dc(&wnd);
    button->Bitmap()->CreateCompatibleBitmap(&dc, 40, 20);
    CDC face;
    face.CreateCompatibleDC(&dc);
    CBitmap* old = face.SelectObject(button->Bitmap());
    face.FillSolidRect(0, 0, 20, 20, kRed);
    face.FillSolidRect(20, 0, 20, 20, V21_TRANSPARENT_COLOR);
    face.SelectObject(old);
    planwndtest::PumpMessages();
  }
  void TearDown() override
  {
    wnd.RemoveAllButtons();
    button.reset();
    if (wnd.m_hWnd)
      wnd.DestroyWindow();
    owner.DestroyWindow();
    planwndtest::PumpMessages();
  }
  void RenderOnThread()
  {
    wnd.SetView(0, 0, 0, 1, 0);
    ASSERT_EQ(::WaitForSingleObject(wnd.rendered, 10000), WAIT_OBJECT_0);
    EXPECT_NE(wnd.rendererThread, ::GetCurrentThreadId());
  }
  COLORREF ButtonPixel(int x, int y) { return planwndtest::ScreenPixel(button->m_hWnd, x, y); }
  CWnd owner;
  CQJ3File project;
  SignallingQJ3Wnd wnd;
  std::unique_ptr<VU21BitmapButton> button;
};

} // namespace

// With transparency updates the render thread lays the face over the frame (the key colour
// showing the map) and copies that part of the frame onto the button window.
TEST_F(QJ3WndButtons, TheRenderThreadCopiesTheFaceOntoTheButton)
{
  button->EnableTransparencyUpdate(1);
  wnd.AddButton(button.get());
  RenderOnThread();
  EXPECT_EQ(ButtonPixel(5, 10), kRed);
  EXPECT_EQ(ButtonPixel(35, 10), kNavy);
  EXPECT_EQ(wnd.FramePixel(25, 40), wnd.DevicePixel(kRed));
  EXPECT_EQ(wnd.FramePixel(55, 40), wnd.DevicePixel(kNavy));
}

// Without them the face is copied whole into the frame, the button takes the map's colour as
// its background and its window is left to paint itself.
TEST_F(QJ3WndButtons, WithoutTransparencyUpdatesTheFaceGoesIntoTheFrameOnly)
{
  button->EnableTransparencyUpdate(0);
  wnd.AddButton(button.get());
  RenderOnThread();
  EXPECT_EQ(button->BackgroundColor(), kNavy);
  EXPECT_EQ(wnd.FramePixel(25, 40), wnd.DevicePixel(kRed));
  EXPECT_EQ(wnd.FramePixel(55, 40), wnd.DevicePixel(V21_TRANSPARENT_COLOR));
  // A hidden button is not drawn at all.
  button->ShowWindow(SW_HIDE);
  button->SetBackgroundColor(0);
  RenderOnThread();
  EXPECT_EQ(button->BackgroundColor(), 0u);
  EXPECT_EQ(wnd.FramePixel(25, 40), wnd.DevicePixel(kNavy));
}
