#include "platform/gui/FontCache.h"

#include "platform/gui/Font.h"
#include "platform/base/Utf8.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace platform::gui::detail {
namespace {

// The largest em, in pixels, a font is made at: glyphs beyond it lie outside what the renderer's
// fixed-point coordinates hold.
constexpr double kLargestEm = 16384;

std::string Narrow(const wchar_t* text)
{
  std::string out;
  for (; text && *text; ++text)
    out += *text < 0x80 ? static_cast<char>(*text) : '?';
  return out;
}

// The symbol face of the window system's own marks ("Marlett"), which no installed font has:
// its letters stand for check marks and arrows that an installed face draws instead.
bool IsMarksFace(const wchar_t* faceName)
{
  return faceName && wcscasecmp(faceName, L"Marlett") == 0;
}

// The mark a letter of the symbol face stands for: "a" the check mark, "4" the arrow pointing
// right (a sub-menu), "3" the one pointing left, "5" up and "6" down.
char32_t MarkOf(wchar_t c)
{
  switch (c) {
  case L'a':
    return U'\u2714';
  case L'3':
    return U'\u25C0';
  case L'4':
    return U'\u25B6';
  case L'5':
    return U'\u25B2';
  case L'6':
    return U'\u25BC';
  default:
    return static_cast<char32_t>(c);
  }
}

class FontCache {
public:
  static FontCache& Instance()
  {
    static FontCache cache;
    return cache;
  }

  std::shared_ptr<const RealFont> Get(const LOGFONTW& lf)
  {
    bool bold = false;
    bool italic = lf.lfItalic != 0;
    const char* mapped = platform::gui::MappedFontFamily(lf.lfFaceName);
    std::string family = mapped ? mapped : Narrow(lf.lfFaceName);
    if (!mapped) {
      // A full face name ("ARIAL BOLD") draws as its family in that style, but only when the
      // family is one the table maps: an installed face whose own name ends in a style word
      // ("... Com Bold") is a family of its own and is asked for as it stands.
      bool splitBold = false, splitItalic = italic;
      const std::wstring face(lf.lfFaceName,
                              platform::gui::FaceFamilyLength(lf.lfFaceName, &splitBold, &splitItalic));
      if (const char* stripped = platform::gui::MappedFontFamily(face.c_str()); stripped && !face.empty()) {
        family = stripped;
        bold = splitBold;
        italic = splitItalic;
      }
    }
    int weight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : lf.lfWeight;
    if (bold && weight < FW_BOLD)
      weight = FW_BOLD;
    const bool marks = IsMarksFace(lf.lfFaceName);
    Key key{marks ? "marks:" + family : family, lf.lfHeight, weight, italic, lf.lfUnderline != 0,
            lf.lfStrikeOut != 0, lf.lfEscapement};
    std::lock_guard lock(mutex_);
    auto it = fonts_.find(key);
    if (it != fonts_.end())
      return it->second;
    auto font = Make(family, lf, weight, italic);
    font->marks = marks;
    fonts_.emplace(key, font);
    return font;
  }

private:
  using Key = std::tuple<std::string, LONG, int, bool, bool, bool, LONG>;

  cairo_font_face_t* Face(const std::string& family, int weight, bool italic)
  {
    auto key = std::make_tuple(family, weight >= 600, italic);
    auto it = faces_.find(key);
    if (it != faces_.end())
      return it->second;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    cairo_font_face_t* face = nullptr;
    if (match) {
      face = cairo_ft_font_face_create_for_pattern(match);
      FcPatternDestroy(match);
    }
    if (!face)
      face =
          cairo_toy_font_face_create("sans-serif", italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                                     weight >= 600 ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    faces_.emplace(key, face);
    return face;
  }

  static cairo_scaled_font_t* Scaled(cairo_font_face_t* face, double em, double angle)
  {
    cairo_matrix_t matrix, ctm;
    cairo_matrix_init_scale(&matrix, em, em);
    if (angle != 0)
      cairo_matrix_rotate(&matrix, -angle);
    cairo_matrix_init_identity(&ctm);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_scaled_font_t* scaled = cairo_scaled_font_create(face, &matrix, &ctm, options);
    cairo_font_options_destroy(options);
    return scaled;
  }

  // Ascent and descent of the face in font units per em (the Windows metrics of the OS/2
  // table where the face has them).
  static void UnitMetrics(cairo_scaled_font_t* scaled, double& ascent, double& descent)
  {
    ascent = 0.905, descent = 0.212;
    if (cairo_scaled_font_get_type(scaled) != CAIRO_FONT_TYPE_FT)
      return;
    FT_Face face = cairo_ft_scaled_font_lock_face(scaled);
    if (face && face->units_per_EM) {
      auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
      double units = face->units_per_EM;
      if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
        ascent = os2->usWinAscent / units;
        descent = os2->usWinDescent / units;
      } else {
        ascent = face->ascender / units;
        descent = -face->descender / units;
      }
    }
    cairo_ft_scaled_font_unlock_face(scaled);
  }

  std::shared_ptr<RealFont> Make(const std::string& family, const LOGFONTW& lf, int weight, bool italic)
  {
    cairo_font_face_t* face = Face(family, weight, italic);
    auto font = std::make_shared<RealFont>();
    font->family = family;
    font->weight = weight;
    font->italic = italic;
    font->underline = lf.lfUnderline != 0;
    font->strikeOut = lf.lfStrikeOut != 0;
    font->angle = lf.lfEscapement / 10.0 * M_PI / 180.0;
    // Negative heights give the em size, positive ones the cell (ascent + descent).
    cairo_scaled_font_t* probe = Scaled(face, 100, 0);
    double ua, ud;
    UnitMetrics(probe, ua, ud);
    cairo_scaled_font_destroy(probe);
    double height = lf.lfHeight == 0 ? 16 : std::abs(static_cast<double>(lf.lfHeight));
    // Held at a size the face can be scaled to and drawn at: a face scaled past it could no longer
    // draw at any size, and it is shared by all its sizes.
    double em = std::min(lf.lfHeight < 0 ? height : height / (ua + ud), kLargestEm);
    font->em = em;
    font->scaled = Scaled(face, em, font->angle);
    font->ascent = static_cast<int>(std::lround(ua * em));
    font->descent = static_cast<int>(std::lround(ud * em));
    font->internalLeading = std::max(0, font->ascent + font->descent - static_cast<int>(std::lround(em)));
    font->externalLeading = 0;
    // Average width: of the lower-case letters and space, as the OS/2 table defines it.
    cairo_scaled_font_t* upright = font->angle == 0 ? font->scaled : Scaled(face, em, 0);
    cairo_text_extents_t ext;
    cairo_scaled_font_text_extents(upright, "x", &ext);
    cairo_scaled_font_text_extents(upright, "abcdefghijklmnopqrstuvwxyz", &ext);
    font->aveCharWidth = static_cast<int>(std::lround(ext.x_advance / 26));
    cairo_scaled_font_text_extents(upright, "W", &ext);
    font->maxCharWidth = static_cast<int>(std::lround(std::max(ext.x_advance, em)));
    if (upright != font->scaled)
      cairo_scaled_font_destroy(upright);
    return font;
  }

  std::mutex mutex_;
  std::map<std::tuple<std::string, bool, bool>, cairo_font_face_t*> faces_;
  std::map<Key, std::shared_ptr<const RealFont>> fonts_;
};

} // namespace

std::shared_ptr<const RealFont> RealiseFont(const LOGFONTW& logFont)
{
  return FontCache::Instance().Get(logFont);
}

GlyphRun Layout(const RealFont& font, const wchar_t* text, int count, const INT* dx)
{
  GlyphRun run;
  double c = std::cos(font.angle), s = std::sin(font.angle);
  int pen = 0;
  for (int i = 0; i < count; ++i) {
    std::string utf8;
    AppendUtf8(utf8, font.marks ? MarkOf(text[i]) : static_cast<char32_t>(text[i]));
    cairo_glyph_t* glyphs = nullptr;
    int n = 0;
    cairo_status_t status =
        cairo_scaled_font_text_to_glyphs(font.scaled, 0, 0, utf8.c_str(), static_cast<int>(utf8.size()),
                                         &glyphs, &n, nullptr, nullptr, nullptr);
    int advance = 0;
    if (status == CAIRO_STATUS_SUCCESS && n > 0) {
      cairo_text_extents_t ext;
      cairo_scaled_font_glyph_extents(font.scaled, glyphs, n, &ext);
      // Advances are measured along the baseline, whatever the rotation.
      advance = static_cast<int>(std::lround(std::hypot(ext.x_advance, ext.y_advance)));
      for (int g = 0; g < n; ++g)
        run.glyphs.push_back(cairo_glyph_t{glyphs[g].index, pen * c, -pen * s});
    }
    if (glyphs)
      cairo_glyph_free(glyphs);
    if (dx)
      advance = dx[i];
    run.advances.push_back(advance);
    pen += advance;
  }
  run.width = pen;
  return run;
}

} // namespace platform::gui::detail
