// Drawing helpers of the suite's custom-drawn user interface: the contrasting colour for text
// over a background, transparent bitmap copy, gradient fill with rounded corners and HSV to
// RGB conversion. Colours are COLORREF values 0x00BBGGRR.
//
// `_transparentblt` and `_gradientfill` choose their drawing path by the operating-system
// code (`_operatingsystem`), which the main program settles at start-up when it sets the
// installation paths.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/gui/GdiTypes.h"

#include <vector>

// White when R + G + B <= 384, else dark grey 0x505050: the colour for text or lines drawn
// over a background of colour `c`.
COLORREF _complementarycolor(COLORREF c);

// Copies the source rectangle onto the destination rectangle, leaving out the source pixels
// of colour `transparent`:
// - operating-system code 5 or more: TransparentBlt, stretching as it does;
// - codes 2 to 4: `qelv_util::MaskedTransparentBlt` (no stretching);
// - codes 0 and 1: a plain AND copy of w x h from the source origin.
BOOL _transparentblt(HDC dst, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs,
                     UINT transparent);

// Fills (left, top)-(right, bottom) with a two-colour gradient: `colour` at (left, top), and
// at (right, bottom) each channel of `colour` divided by `factor`. `mode` is
// GRADIENT_FILL_RECT_V for a vertical gradient; any other value gives the horizontal one. With `radius` > 0 the four corners are then
// painted in `corner` outside a rounded rectangle with radius x radius corner ellipses.
// Does nothing below operating-system code 5.
void _gradientfill(HDC dc, int left, int top, int right, int bottom, int radius, COLORREF corner,
                   COLORREF colour, float factor, ULONG mode);

namespace qelv_util {

// Transparent copy built from monochrome masks, for systems without TransparentBlt: the ws x hs
// source rectangle is copied unstretched to (x, y), its pixels of colour `transparent`
// leaving the destination as it was. The source is not changed.
BOOL MaskedTransparentBlt(HDC dst, int x, int y, HDC src, int xs, int ys, int ws, int hs, UINT transparent);

// The second gradient vertex's 16-bit channel: (channel * 256) / factor, cut toward zero and
// kept inside 0 to 0xFFFF (a factor of 0 or below 1 cannot overflow the channel).
COLOR16 DarkenedChannel(BYTE channel, float factor);

// Cuts the line (x0, y0)-(x1, y1) in window pixels to the part inside left <= x <= right,
// top <= y <= bottom, working in doubles: an end far outside, past the int range a window
// coordinate takes, keeps the line's direction. False (the ends left as they were) when no part
// lies inside or an end is not a number.
bool ClipWindowLine(double& x0, double& y0, double& x1, double& y1, double left, double top, double right,
                    double bottom);

// A window position in pixels, in doubles: before it becomes an int window coordinate.
struct WindowPoint {
  double x, y;
};

// Cuts the closed polygon `points` to left <= x <= right, top <= y <= bottom in doubles: the part
// inside keeps the polygon's own edges, and where the polygon runs outside its outline follows the
// box's edges. Gives the cut polygon's corners as window pixels, truncated toward zero as a plain
// cast takes them (the box lies inside the int range); empty when no part lies inside or a point is
// not a number.
std::vector<POINT> ClipWindowPolygon(const std::vector<WindowPoint>& points, double left, double top,
                                     double right, double bottom);

// Cuts the open polyline `points` to the same box, segment by segment (ClipWindowLine): the runs
// of it that lie inside, each as its window pixels. A segment with an end that is not a number is
// left out.
std::vector<std::vector<POINT>> ClipWindowPolyline(const std::vector<WindowPoint>& points, double left,
                                                   double top, double right, double bottom);

// A window coordinate this many pixels or more out lies off any view: a mark of a few pixels about
// it could not reach the view, and its pixels past the int range would wrap round and cross the
// whole view. Such a mark is left out.
constexpr double kFarWindowPixels = 1e6;

// True when the window position (x, y) lies that far off any view, or either is not a number.
bool FarOffWindow(double x, double y);
bool FarOffWindow(POINT w);

} // namespace qelv_util

namespace qelv_lib {

// HSV to RGB with h in [0, 1) (one turn; 1 acts as 0), s and v in [0, 1].
void HSVtoRGB(float h, float s, float v, float& r, float& g, float& b);

} // namespace qelv_lib
