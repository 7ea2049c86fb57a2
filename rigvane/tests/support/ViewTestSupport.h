// Shared pieces of the machine views' tests: a clock the test moves by hand, a headless screen
// with a frame that hosts the view under test, a font, and readers of the views' front buffers.
#pragma once

#include "rigvane/tests/support/ViewTestMachine.h"
#include "rigvane/views/ViewDrawingThread.h"

#include "platform/mfc/Afx.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <chrono>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
}

namespace viewtest {

constexpr std::chrono::seconds kBound(10);

// Milliseconds that only the test moves.
struct HandClock {
  std::atomic<std::uint64_t> now{1000};
  ViewClock Source()
  {
    return [this] { return now.load(); };
  }
};


// A headless screen and a frame window; hosted views are children of the frame and go with it.
class HostedViewTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(1600, 1200);
    frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, L"Views", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1200, 900)));
  }
  void TearDown() override
  {
    EndViews();
    for (CWnd* w : hosted)
      delete w;
    hosted.clear();
    if (::IsWindow(frame->GetSafeHwnd()))
      frame->DestroyWindow();
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  // Destroys the hosted windows, which stops their drawing threads: a test calls it before the
  // surfaces its views draw go, as an owner must.
  void EndViews()
  {
    for (CWnd* w : hosted)
      if (::IsWindow(w->GetSafeHwnd()))
        w->DestroyWindow();
  }
  // Creates `window` as a child of the frame at (0, 0) in the given size; the test owns it.
  bool Host(CWnd* window, int width, int height)
  {
    hosted.push_back(window);
    return window->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, width, height), frame, 4321) != FALSE;
  }
  HFONT Font()
  {
    if (!font.GetSafeHandle())
      font.CreatePointFont(240, L"Arial");
    return static_cast<HFONT>(font.GetSafeHandle());
  }

  HandClock clock;
  CFrameWnd* frame = nullptr;
  std::vector<CWnd*> hosted;
  CFont font;
  // Strings the hosted views' texts point at: they outlive the views, as a caller's must.
  CString strings[8];
};

// Pixels of `colour` in the front buffer inside `within` (the whole buffer when empty).
inline int Count(const CViewBackBuffers& b, COLORREF colour, CRect within = CRect())
{
  if (within.IsRectEmpty())
    within = CRect(0, 0, b.Width(), b.Height());
  int n = 0;
  for (int y = within.top; y < within.bottom; ++y)
    for (int x = within.left; x < within.right; ++x)
      n += b.FrontPixel(x, y) == colour;
  return n;
}

// The bounding rectangle (right and bottom exclusive) of the pixels of `colour` inside
// `within`; empty when there are none.
inline CRect BoundsOf(const CViewBackBuffers& b, COLORREF colour, CRect within)
{
  CRect bounds(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
  bool any = false;
  for (int y = within.top; y < within.bottom; ++y)
    for (int x = within.left; x < within.right; ++x)
      if (b.FrontPixel(x, y) == colour) {
        any = true;
        bounds.left = std::min<LONG>(bounds.left, x);
        bounds.top = std::min<LONG>(bounds.top, y);
        bounds.right = std::max<LONG>(bounds.right, x + 1);
        bounds.bottom = std::max<LONG>(bounds.bottom, y + 1);
      }
  return any ? bounds : CRect();
}

// Takes the first posted message `message` for `window` from the thread's queue.
inline bool TakePosted(HWND window, UINT message, MSG& out)
{
  return ::PeekMessage(&out, window, message, message, PM_REMOVE) != FALSE;
}

} // namespace viewtest

namespace viewtest {

// A pixel of a bitmap button's face, read under its bitmap lock.
template <class Button> COLORREF FacePixel(Button& button, int x, int y)
{
  button.LockBitmap();
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap* old = dc.SelectObject(button.Bitmap());
  const COLORREF c = dc.GetPixel(x, y);
  dc.SelectObject(old);
  button.UnlockBitmap();
  return c;
}

// A child placeholder control of `parent` at (x, y), w x h, for a bitmap button to stand on.
inline UINT Placeholder(CWnd* parent, UINT id, int x, int y, int w, int h)
{
  ::CreateWindowExW(0, L"Button", L"", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, x, y, w, h, parent->GetSafeHwnd(),
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
  return id;
}

} // namespace viewtest
