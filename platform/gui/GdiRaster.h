// Pixel-level drawing shared by the DC functions (internal): raster operations, clipped
// pixel and span writes, brush colours, and coverage masks applied through a raster op.
#pragma once

#include "platform/gui/DcObject.h"

#include <optional>

namespace platform::gui::detail {

// Binary raster operation (R2_*) of pen p on destination d (24-bit values).
inline std::uint32_t Rop2(int rop, std::uint32_t p, std::uint32_t d)
{
  switch (rop) {
  case R2_COPYPEN:
    return p;
  case R2_XORPEN:
    return p ^ d;
  case R2_NOT:
    return ~d & 0xFFFFFF;
  case R2_NOP:
    return d;
  default: {
    unsigned table = static_cast<unsigned>(rop - 1);
    std::uint32_t out = 0;
    if (table & 1)
      out |= ~p & ~d;
    if (table & 2)
      out |= ~p & d;
    if (table & 4)
      out |= p & ~d;
    if (table & 8)
      out |= p & d;
    return out & 0xFFFFFF;
  }
  }
}

// Ternary raster operation of pattern p, source s and destination d: bit i of the
// operation's index byte (bits 16-23 of the ROP code) is the result for pattern, source and
// destination bits (i >> 2, (i >> 1) & 1, i & 1).
std::uint32_t Rop3(DWORD rop, std::uint32_t p, std::uint32_t s, std::uint32_t d);
inline bool RopUsesSource(DWORD rop)
{
  DWORD code = (rop >> 16) & 0xFF;
  return ((code >> 2) & 0x33) != (code & 0x33);
}
inline bool RopUsesPattern(DWORD rop)
{
  DWORD code = (rop >> 16) & 0xFF;
  return ((code >> 4) & 0x0F) != (code & 0x0F);
}

// One drawing call's access to a DC's pixels: canvas plus effective clip.
class Painter {
public:
  explicit Painter(DcObject* dc);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  bool Ok() const { return canvas_ && canvas_->Valid() && !clipRects_.empty(); }
  Canvas& Target() { return *canvas_; }
  DcObject* Dc() const { return dc_; }
  // The clip's bounding box (canvas pixels).
  const RECT& ClipBox() const { return clipBox_; }
  const std::vector<RECT>& ClipRects() const { return clipRects_; }

  bool Visible(int x, int y) const;
  void Pixel(int x, int y, std::uint32_t color, int rop);
  // Calls fn(x, y) for every visible pixel of the rectangle, row by row.
  template <class Fn> void ForEach(const RECT& area, Fn&& fn)
  {
    for (const RECT& c : clipRects_) {
      int top = std::max(area.top, c.top), bottom = std::min(area.bottom, c.bottom);
      int left = std::max(area.left, c.left), right = std::min(area.right, c.right);
      for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
          fn(x, y);
    }
  }
  // Sets the visible pixels left..right-1 of row y to a solid colour (R2_COPYPEN).
  void SolidSpan(int y, int left, int right, std::uint32_t color);
  // Fills a rectangle with a brush through a raster op (R2_*).
  void FillBrush(const RECT& area, HBRUSH brush, int rop);
  // Applies a mask with a brush, or with a solid colour when brush is null.
  void ApplyMask(const Mask& mask, HBRUSH brush, std::uint32_t color, int rop);
  // The brush's colour at a canvas pixel; none for hollow brushes and transparent hatch gaps.
  std::optional<std::uint32_t> BrushColor(HBRUSH brush, int x, int y) const;

private:
  DcObject* dc_;
  std::unique_ptr<Canvas> canvas_;
  std::vector<RECT> clipRects_;
  RECT clipBox_{};
};

// The pen colour of a DC (DC_PEN takes the DC's pen colour).
std::uint32_t PenPixel(const DcObject& dc, const PenObject& pen);

} // namespace platform::gui::detail
