// Hooks through which other parts of the layer draw and handle non-client parts that the
// window manager only reserves room for: the menu bar (menus) and the window's own scroll
// bars (scroll-bar code). Without a hook the area is painted plain and clicks do nothing.
#pragma once

#include "platform/gui/WinUser.h"

#include <functional>

namespace platform::gui {

struct NonClientHooks {
  // Paints the menu bar; `dc` is a window DC, `area` in window coordinates.
  std::function<void(HWND hwnd, HDC dc, const RECT& area)> paintMenuBar;
  // WM_NCLBUTTONDOWN on HTMENU reached DefWindowProc (screen point).
  std::function<void(HWND hwnd, POINT screen)> menuBarPressed;
  // Paints the window's own scroll bar `bar` (SB_HORZ or SB_VERT); `area` in window coordinates.
  std::function<void(HWND hwnd, HDC dc, int bar, const RECT& area)> paintScrollBar;
  // WM_NCLBUTTONDOWN on HTHSCROLL / HTVSCROLL reached DefWindowProc (screen point).
  std::function<void(HWND hwnd, int bar, POINT screen)> scrollBarPressed;
};

void SetNonClientHooks(NonClientHooks hooks);
NonClientHooks GetNonClientHooks();

// The non-client areas of a window in window coordinates (empty when absent).
RECT MenuBarRect(HWND hwnd);
RECT ScrollBarRect(HWND hwnd, int bar);

// Asks for the frame (caption, borders, menu bar, scroll bars) to be drawn again.
void RedrawFrame(HWND hwnd);

} // namespace platform::gui
