// A dialog's caption on the screen of the running program: the program's windows all live in one
// X window, so a dialog that came up is found by the new strip of the active caption colour and
// recognised by its caption text, drawn with cairo the way the program draws captions and
// compared pixel for pixel.
#pragma once

#include "velmora/tests/xvfb/PlanPixels.h"
#include "testsupport/XScreenGrab.h"

#include <cairo.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace xvfbprogram {

constexpr std::uint32_t kActiveCaption = 0x0A246A;
constexpr std::uint32_t kCaptionText = 0xFFFFFF;

// The pixels of the caption strip `box` of `shot` that differ from `caption` drawn as a caption
// strip of that size is drawn (bold sans text, white on the active colour, four pixels in, its
// baseline at 72 per cent of the caption's height), over the width the text covers.
inline std::size_t CaptionDifference(const xgrab::Picture& shot, const Box& box, const char* caption)
{
  const int width = box.right - box.left + 1;
  const int height = box.bottom - box.top + 1;
  const int captionHeight = height + 1; // the strip leaves out the caption's last row
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0x0A / 255.0, 0x24 / 255.0, 0x6A / 255.0);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, std::max(8, captionHeight * 3 / 5));
  cairo_move_to(cr, 4, captionHeight * 0.72);
  cairo_text_extents_t extents{};
  cairo_text_extents(cr, caption, &extents);
  cairo_show_text(cr, caption);
  cairo_surface_flush(surface);
  const int textRight = std::min(width - height - 4, static_cast<int>(4 + extents.x_advance) + 2);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  std::size_t differ = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < textRight; ++x) {
      const std::uint32_t drawn = reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] & 0xFFFFFF;
      differ += drawn != shot.At(box.left + x, box.top + y);
    }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return differ;
}

// The caption strip of a window that came up: found from the topmost pixel of the active
// caption colour in `now` that was not that colour in any earlier picture, it is the run of that colour up,
// left and right of it (the strip may lie over another window's caption, which the window's frame parts from
// it) and down its left column (a list's highlighted row further down has the colour too).
inline Box NewCaption(const std::vector<const xgrab::Picture*>& earlier, const xgrab::Picture& now)
{
  auto fresh = [&](int x, int y) {
    if (now.At(x, y) != kActiveCaption)
      return false;
    for (const xgrab::Picture* p : earlier)
      if (p->width != now.width || p->height != now.height || p->At(x, y) == kActiveCaption)
        return false;
    return true;
  };
  Box box;
  for (int y = 0; y < now.height && box.Empty(); ++y)
    for (int x = 0; x < now.width; ++x)
      if (fresh(x, y)) {
        box.left = box.right = x;
        box.top = box.bottom = y;
        break;
      }
  if (box.Empty())
    return box;
  auto caption = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < now.width && y < now.height && now.At(x, y) == kActiveCaption;
  };
  while (caption(box.left, box.top - 1))
    --box.top;
  while (caption(box.left - 1, box.top))
    --box.left;
  box.right = box.left;
  while (caption(box.right + 1, box.top))
    ++box.right;
  box.bottom = box.top;
  while (caption(box.left, box.bottom + 1))
    ++box.bottom;
  return box;
}

inline std::size_t TextPixels(const xgrab::Picture& shot, const Box& box)
{
  std::size_t n = 0;
  for (int y = box.top; y <= box.bottom; ++y)
    for (int x = box.left; x <= box.right; ++x)
      n += shot.At(x, y) == kCaptionText;
  return n;
}

} // namespace xvfbprogram
