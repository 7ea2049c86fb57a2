// The drawing maths the machine profile views share (the window, the button and their
// multi-surface twins): the view transform of the vertical plane through the machine along its
// drawing bearing, world-to-window conversions both ways, the section line either side of the
// position, Cohen-Sutherland clipping of window lines, the text rectangles of both views and the
// compass's place and arrow.
//
// Window coordinates: x = width/2 + scale * (distance ahead along the bearing), y = height/2 -
// scale * (elevation - position elevation); the position sits at the centre of the view.
#pragma once

#include "platform/mfc/Afx.h"
#include "zentha/GeoTypes.h"

#include <cstdint>

class CGeo7PTrans;
class CGeoSection;
namespace qelv_util {
struct WindowPoint;
}

// Out-code bits of a window point against 0..width and 0..height.
enum profile_OutCode : int {
  profile_Left = 1,   // x < 0
  profile_Right = 2,  // x > width
  profile_Bottom = 4, // y > height
  profile_Top = 8,    // y < 0
};

// Flag bits of the views' SetView argument.
inline constexpr std::uint32_t kProfileReversed = 0x01;    // heading to the left, compass right
inline constexpr std::uint32_t kProfileCompass = 0x02;     // draw the compass
inline constexpr std::uint32_t kProfileCompassInset = 0x04; // compass at 134 instead of 8
inline constexpr std::uint32_t kProfileSurfaceNames = 0x08;
inline constexpr std::uint32_t kProfileVertexTicks = 0x10;
inline constexpr std::uint32_t kProfileVertexNames = 0x20;

// The drawing bearing the view looks along: the machine's, turned by pi when reversed.
double ProfileViewBearing(double drawingBearing, std::uint32_t flags);

// Sets `trans` for a view of width x height pixels at `scale` pixels per metre about `position`
// looking along `bearing`.
void ProfileSetViewTransform(CGeo7PTrans& trans, const geo_nee& position, double bearing, double scale, int width,
                             int height);
// Window pixel of a world point (truncated), and the world point in the section plane of one.
POINT ProfileWorldToWindow(CGeo7PTrans& trans, const geo_nee& world);
geo_nee ProfileWindowToWorld(CGeo7PTrans& trans, POINT window);
// The window position of a world point in doubles, before it becomes a pixel: one far off the view
// lies past the int range a pixel holds.
qelv_util::WindowPoint ProfileWorldToWindowPoint(CGeo7PTrans& trans, const geo_nee& world);

// The section line: `halfMetres` behind the position to the same distance ahead along
// `bearing`, both at the position's elevation.
void ProfileSectionLine(const geo_nee& position, double bearing, double halfMetres, geo_nee& start, geo_nee& end);

int ProfileOutCode(int x, int y, int width, int height);
// Clips the line to 0..width x 0..height; 0 (nothing visible) when both ends share an out-code
// bit, else 1 with the clipped ends written back.
int ProfileClipLine(int& x0, int& y0, int& x1, int& y1, int width, int height);

// A text's rectangle in the window (100 x 20 aligned by the DrawText format both ways) and on
// the button (aligned horizontally only).
CRect ProfileWindowTextRect(int x, int y, UINT format);
CRect ProfileButtonTextRect(int x, int y, UINT format);

// The compass: its left edge for the view width and flags, and the arrow's seven points turned
// by -bearing about the compass centre.
int ProfileCompassLeft(int width, std::uint32_t flags);
void ProfileCompassArrow(int left, double bearing, POINT (&out)[7]);
// Draws the compass (circle, arrow, four ticks) in `colour` with a hollow brush.
void ProfileDrawCompass(CDC& dc, int left, double bearing, COLORREF colour);

// Drawing both views share: a world line through the view and clipped to it; a surface's
// profile from the section's start (at `fallbackElevation` when the section has none there), a
// gap segment moving the pen and any other drawing to its point, in the DC's pen; one text label
// in its font and the given colour, transparent. The lines are cut at a box far about the view in
// doubles before their ends become pixels, so a line toward a point far off keeps its direction.
void ProfileDrawWorldLine(CDC& dc, CGeo7PTrans& trans, const geo_nee& a, const geo_nee& b, int width, int height);
void ProfileDrawSection(CDC& dc, CGeo7PTrans& trans, CGeoSection& section, double fallbackElevation);
void ProfileDrawLabel(CDC& dc, const CRect& rect, const CString& text, HFONT font, UINT format, COLORREF colour);
