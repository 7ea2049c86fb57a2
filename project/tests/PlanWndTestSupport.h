// Shared support of the plan window tests: a window class that opens the protected drawing and
// transform members, a back buffer made without a window (at 16 or 32 bits) and pixel reads.
#pragma once

#include "project/planwnd/PlanWndB.h"

#include "platform/base/Thread.h"
#include "platform/gui/Gdi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>

// The headless screen of the window layer (its header needs the drawing library's headers,
// which the tests do not see).
namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
void ComposeScreen();
} // namespace platform::gui

namespace planwndtest {

// The device value of a back-buffer pixel at 16 or 32 bits.
inline std::uint32_t PixelAt(unsigned char* const* rows, int bits, int x, int y)
{
  if (bits == 32) {
    std::uint32_t v;
    std::memcpy(&v, rows[y] + x * 4, 4);
    return v;
  }
  std::uint16_t v;
  std::memcpy(&v, rows[y] + x * 2, 2);
  return v;
}

class TestPlanWnd : public CPlanWndB {
public:
  using CPlanWndB::adjust;
  using CPlanWndB::ClipLine;
  using CPlanWndB::ClipLineToRect;
  using CPlanWndB::CreateBackBuffer;
  using CPlanWndB::DrawCutFillShadedTriangle;
  using CPlanWndB::drawline;
  using CPlanWndB::drawpixel;
  using CPlanWndB::DrawSelectionPLineArrow;
  using CPlanWndB::DrawSelectionSymbol;
  using CPlanWndB::DrawWorldLine;
  using CPlanWndB::edge;
  using CPlanWndB::FillConvexPolygon;
  using CPlanWndB::m_BitsPerPixel;
  using CPlanWndB::m_CompassNeedle;
  using CPlanWndB::m_CutFillReady;
  using CPlanWndB::m_FillPixel;
  using CPlanWndB::m_LinePixel;
  using CPlanWndB::m_NorthArrow;
  using CPlanWndB::m_pDIBRows;
  using CPlanWndB::m_RenderLock;
  using CPlanWndB::m_Shader;
  using CPlanWndB::m_TINReady;
  using CPlanWndB::OutCode;
  using CPlanWndB::poly;
  using CPlanWndB::SetLineColor;
  using CPlanWndB::SetPolyColor;
  using CPlanWndB::span;
  using CPlanWndB::StationLabelFont;
  using CPlanWndB::Transform;
  using CPlanWndB::TransformAndClipPoint;

  // A back buffer of the given size and depth without a window.
  bool MakeBuffer(int width, int height, int bits)
  {
    HDC screen = ::GetDC(nullptr);
    const bool made = CreateBackBuffer(screen, width, height, bits);
    ::ReleaseDC(nullptr, screen);
    return made;
  }
  std::uint32_t Pixel(int x, int y) const { return PixelAt(m_pDIBRows, m_BitsPerPixel, x, y); }
  // Clears the whole buffer (m_Width + 1 by m_Height + 1) to device value 0.
  void Clear()
  {
    for (int y = 0; y <= m_Height; ++y)
      std::memset(m_pDIBRows[y], 0, static_cast<std::size_t>(m_Width + 1) * m_BitsPerPixel / 8);
  }
  int CountSet() const
  {
    int n = 0;
    for (int y = 0; y <= m_Height; ++y)
      for (int x = 0; x <= m_Width; ++x)
        n += Pixel(x, y) != 0;
    return n;
  }
  // Makes the pending view the active one without rendering.
  void Activate()
  {
    ::EnterCriticalSection(&m_RenderLock);
    TakeOverView();
    ::LeaveCriticalSection(&m_RenderLock);
  }
  int Width() const { return m_Width; }
  int Height() const { return m_Height; }
};

// Dispatches what the thread's queue holds, three rounds (messages that post messages).
inline void PumpMessages()
{
  MSG m;
  for (int round = 0; round < 3; ++round)
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&m);
      ::DispatchMessageW(&m);
    }
}

// The colour the headless screen shows at a client point of the window.
inline COLORREF ScreenPixel(HWND window, int x, int y)
{
  POINT p{x, y};
  ::ClientToScreen(window, &p);
  platform::gui::ComposeScreen();
  HDC screen = ::GetDC(nullptr);
  const COLORREF c = ::GetPixel(screen, p.x, p.y);
  ::ReleaseDC(nullptr, screen);
  return c;
}

// A window whose renders signal an event once they are done, and count and note their thread.
template <class Base> class SignallingWnd : public Base {
public:
  SignallingWnd() { rendered = ::CreateEventW(nullptr, FALSE, FALSE, nullptr); }
  ~SignallingWnd() override
  {
    if (this->m_hWnd)
      this->DestroyWindow();
    ::CloseHandle(rendered);
  }
  void RenderSite() override
  {
    rendererThread = ::GetCurrentThreadId();
    Base::RenderSite();
    renders.fetch_add(1);
    ::SetEvent(rendered);
  }
  HANDLE rendered;
  std::atomic<int> renders{0};
  DWORD rendererThread = 0;
};

class HeadlessFixture : public ::testing::Test {
protected:
  void SetUp() override { platform::gui::UseHeadlessDisplay(800, 600); }
};

} // namespace planwndtest
