// The plan window for the machine drawing tests: its back buffer made without a window, the view
// set on a point at a scale, the machines drawn by the window's own machine pass, and the pixels
// of a colour read back.
#pragma once

#include "rigvane/tests/support/MachineDrawingTestSupport.h"
#include "rigvane/views/PlanWnd.h"

#include <algorithm>

namespace viewtest {

class TestPlanWnd : public CPlanWnd {
public:
  using CPlanWnd::DrawMachines;
  bool ShowAt(int width, int height, double east, double north, double scale, COLORREF background)
  {
    HDC screen = ::GetDC(nullptr);
    const bool made = CreateBackBuffer(screen, width, height, 32);
    ::ReleaseDC(nullptr, screen);
    if (!made)
      return false;
    SetMapBkColor(background);
    SetView(east, north, 0.0, scale, 0);
    ::EnterCriticalSection(&m_RenderLock);
    TakeOverView();
    ::LeaveCriticalSection(&m_RenderLock);
    m_BackBufferDC.FillSolidRect(0, 0, m_Width + 1, m_Height + 1, background);
    return true;
  }
  drawtest::Box BoxOf(COLORREF colour)
  {
    drawtest::Box box;
    for (int y = 0; y <= m_Height; ++y)
      for (int x = 0; x <= m_Width; ++x)
        if (m_BackBufferDC.GetPixel(x, y) == colour) {
          box.left = std::min(box.left, x);
          box.right = std::max(box.right, x);
          box.top = std::min(box.top, y);
          box.bottom = std::max(box.bottom, y);
        }
    return box;
  }
};

} // namespace viewtest
