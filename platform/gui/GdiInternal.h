// GDI objects other than device contexts, as the layer holds them (internal).
#pragma once

#include "platform/gui/GdiObject.h"

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace platform::gui::detail {

class RegionObject : public GdiObject {
public:
  explicit RegionObject(cairo_region_t* r) : GdiObject(OBJ_REGION), region(r) {}
  ~RegionObject() override { cairo_region_destroy(region); }
  cairo_region_t* region;
};

class PenObject : public GdiObject {
public:
  PenObject() : GdiObject(OBJ_PEN) {}
  DWORD style = PS_SOLID; // full style word (type, end cap, join, dash style)
  int width = 1;          // logical units; 0 means one device pixel
  COLORREF color = 0;
  bool extended = false;
  std::vector<DWORD> userStyle;
  int Dash() const { return static_cast<int>(style & PS_STYLE_MASK); }
  bool Geometric() const { return (style & PS_TYPE_MASK) == PS_GEOMETRIC; }
};

class BrushObject : public GdiObject {
public:
  BrushObject() : GdiObject(OBJ_BRUSH) {}
  UINT style = BS_SOLID;
  COLORREF color = 0;
  int hatch = 0;
  // Pattern brushes: pixels as 0x00RRGGBB; a monochrome pattern keeps 0/1 and takes the
  // DC's text (0) and background (1) colours when painted.
  int patternWidth = 0;
  int patternHeight = 0;
  bool patternMono = false;
  std::vector<std::uint32_t> pattern;
};

class FontObject : public GdiObject {
public:
  FontObject() : GdiObject(OBJ_FONT) {}
  LOGFONTW logFont{};
};

class PaletteObject : public GdiObject {
public:
  PaletteObject() : GdiObject(OBJ_PAL) {}
  std::vector<PALETTEENTRY> entries;
};

// Region helpers shared by the DC code.
cairo_region_t* RegionOf(HRGN handle);
HRGN NewRegion(cairo_region_t* region);
int RegionComplexity(const cairo_region_t* region);
cairo_rectangle_int_t CairoRect(const RECT& rect);
RECT WinRect(const cairo_rectangle_int_t& rect);

// Coverage of a shape: an 8-bit mask of the pixels inside `bounds`, drawn aliased by `draw`
// (which builds the path and fills or strokes it in the bounds' coordinate space).
struct Mask {
  RECT bounds{};
  int stride = 0;
  std::vector<std::uint8_t> cover;
  bool Covered(int x, int y) const
  {
    return cover[static_cast<std::size_t>(y - bounds.top) * stride + (x - bounds.left)] != 0;
  }
};
Mask RenderMask(const RECT& bounds, const std::function<void(cairo_t*)>& draw, bool antialias = false);
// The covered pixels of a mask as a region.
cairo_region_t* RegionFromMask(const Mask& mask);

// Path builders (device coordinates, pixel edges on integers).
void PathEllipse(cairo_t* cr, double left, double top, double right, double bottom);
void PathRoundRect(cairo_t* cr, double left, double top, double right, double bottom, double ew, double eh);

} // namespace platform::gui::detail
