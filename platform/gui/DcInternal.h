// Device contexts on surfaces the window manager owns (internal to the layer).
//
// A window, client or paint DC draws into a top-level window's back buffer: a 32-bit Cairo
// image surface. `origin` is where the DC's device point (0, 0) lies on the surface (the
// client area inside the top-level buffer). `clipOrNull` is the visible part the DC may
// touch, in surface pixels (the update region intersected with the visible region); null
// means the whole surface. The DC copies the region, so the caller keeps its handle.
#pragma once

#include "platform/gui/GdiTypes.h"

#include <cairo.h>

namespace platform::gui {

HDC CreateSurfaceDC(cairo_surface_t* surface, POINT origin, HRGN clipOrNull, HWND window);
void DestroySurfaceDC(HDC dc);
cairo_surface_t* SurfaceOfDC(HDC dc);
// The window a surface DC was made for (WindowFromDC).
HWND WindowOfDC(HDC dc);
// Replaces the screen surface used by CreateDC("DISPLAY") and GetDC(nullptr) DCs made from
// now on (the window manager calls it when its display back end starts). Null returns to
// the built-in screen image.
void SetScreenSurface(cairo_surface_t* surface);
// The surface screen DCs draw on.
cairo_surface_t* ScreenSurface();

} // namespace platform::gui
