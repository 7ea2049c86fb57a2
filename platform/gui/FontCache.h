// Realised fonts (internal): a LOGFONT at a pixel size, with its GDI metrics, found through
// fontconfig and drawn through Cairo's FreeType back end. Shared by every DC; thread-safe.
#pragma once

#include "platform/gui/GdiTypes.h"

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

namespace platform::gui::detail {

struct RealFont {
  cairo_scaled_font_t* scaled = nullptr;
  std::string family;
  double em = 0; // pixels
  int ascent = 0;
  int descent = 0;
  int internalLeading = 0;
  int externalLeading = 0;
  int aveCharWidth = 0;
  int maxCharWidth = 0;
  int weight = FW_NORMAL;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  double angle = 0; // radians, counter-clockwise
  bool marks = false; // the window system's symbol face: letters stand for marks (FontCache.cpp)
  int Height() const { return ascent + descent; }
};

// The realised font for a LOGFONT whose height is already in device pixels.
std::shared_ptr<const RealFont> RealiseFont(const LOGFONTW& logFont);

// Glyphs of a text laid out from the origin along the baseline, with whole-pixel advances.
struct GlyphRun {
  std::vector<cairo_glyph_t> glyphs;
  std::vector<int> advances; // one per character of the text
  int width = 0;
};
GlyphRun Layout(const RealFont& font, const wchar_t* text, int count, const INT* dx = nullptr);

} // namespace platform::gui::detail
