// The machine plan window for drawing tests: its back buffer made without a window, a view set
// on it, and its protected parts in reach.
#pragma once

#include "rigvane/views/PlanWnd.h"

#include <algorithm>
#include <climits>

namespace planwndtest {

// The plan window with its buffer made without a window and its protected parts in reach.
class TestPlanWnd : public CPlanWnd {
public:
  using CPlanWnd::DrawMachines;
  using CPlanWnd::DrawVirtualMachine;
  using CPlanWnd::m_InstrumentPosition;
  using CPlanWnd::m_NewMachineTrans;
  bool MakeBuffer(int width, int height)
  {
    HDC screen = ::GetDC(nullptr);
    const bool made = CreateBackBuffer(screen, width, height, 32);
    ::ReleaseDC(nullptr, screen);
    return made;
  }
  void Activate()
  {
    ::EnterCriticalSection(&m_RenderLock);
    TakeOverView();
    ::LeaveCriticalSection(&m_RenderLock);
  }
  // A buffer of this size showing the view centred on (east, north) at `scale` pixels a metre,
  // cleared to `background`.
  bool ShowAt(int width, int height, double east, double north, double scale, COLORREF background)
  {
    if (!MakeBuffer(width, height))
      return false;
    SetMapBkColor(background);
    SetView(east, north, 0.0, scale, 0);
    Activate();
    Fill(background);
    return true;
  }
  void Fill(COLORREF colour) { m_BackBufferDC.FillSolidRect(0, 0, m_Width + 1, m_Height + 1, colour); }
  COLORREF Pixel(int x, int y) { return m_BackBufferDC.GetPixel(x, y); }
  CRect BoxOf(COLORREF colour)
  {
    CRect box(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    for (int y = 0; y <= m_Height; ++y)
      for (int x = 0; x <= m_Width; ++x)
        if (Pixel(x, y) == colour)
          box = CRect(std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x),
                      std::max<LONG>(box.bottom, y));
    return box;
  }
};

} // namespace planwndtest
