/*
 * Turns a text label into pen moves and pen draws by looking each character up in fixed stroke
 * tables. The constructor sets the placement first, then feeds the text through AddCharacter,
 * which sends a glyph's strokes through MoveTo and LineTo to Append. Append offsets each point by
 * the pen, transforms it to grid coordinates and stores it. The pen stays in unscaled glyph units
 * throughout, since scaling, turning and shifting happen only in the placement.
 */
#include "project/TextLabelSegments.h"

#include <vector>

namespace {

// One glyph: its strokes as "M x,y" / "L x,y" steps and its advance.
struct Stroke {
  char op; // 'M' move, 'L' line
  std::int16_t x, y;
};
// Each table entry begins with an 'M' step, so no line is drawn from the end of one glyph to the
// start of the next. There is no closing step: a closed outline repeats its first point. The
// vectors are filled during static initialisation, so labels must be built after that.
struct Glyph {
  std::vector<Stroke> strokes;
  double advance;
};

using S = Stroke;

// A slash and two closed squares, each square started by its own 'M' so that the three parts stay
// unconnected.
const Glyph kPercent{{S{'M', 65, 100}, S{'L', 5, 0}, S{'M', 10, 100}, S{'L', 30, 100}, S{'L', 30, 80},
                      S{'L', 10, 80}, S{'L', 10, 100}, S{'M', 60, 0}, S{'L', 40, 0}, S{'L', 40, 20},
                      S{'L', 60, 20}, S{'L', 60, 0}},
                     80};
const Glyph kMinus{{S{'M', 5, 50}, S{'L', 60, 50}}, 80};
const Glyph kDot{{S{'M', 5, 5}, S{'L', 10, 5}, S{'L', 10, 0}, S{'L', 5, 0}, S{'L', 5, 5}}, 30};
const Glyph kSlash{{S{'M', 65, 100}, S{'L', 5, 0}}, 80};
const Glyph kEquals{{S{'M', 5, 60}, S{'L', 60, 60}, S{'M', 5, 40}, S{'L', 60, 40}}, 80};

// Indexed by digit value, so the order of entries matters. The digit 1 advances by 60, the others
// by 80.
const Glyph kDigits[10] = {
    {{S{'M', 5, 15}, S{'L', 5, 85}, S{'L', 20, 100}, S{'L', 45, 100}, S{'L', 60, 85}, S{'L', 60, 15},
      S{'L', 45, 0}, S{'L', 20, 0}, S{'L', 5, 15}},
     80},
    {{S{'M', 15, 85}, S{'L', 30, 100}, S{'L', 30, 0}}, 60},
    {{S{'M', 5, 85}, S{'L', 20, 100}, S{'L', 50, 100}, S{'L', 65, 85}, S{'L', 65, 65}, S{'L', 5, 0},
      S{'L', 65, 0}},
     80},
    {{S{'M', 5, 85}, S{'L', 20, 100}, S{'L', 50, 100}, S{'L', 65, 85}, S{'L', 65, 65}, S{'L', 50, 50},
      S{'L', 65, 35}, S{'L', 65, 15}, S{'L', 50, 0}, S{'L', 20, 0}, S{'L', 5, 15}, S{'M', 50, 50},
      S{'L', 30, 50}},
     80},
    {{S{'M', 45, 0}, S{'L', 45, 100}, S{'L', 5, 25}, S{'L', 65, 25}}, 80},
    {{S{'M', 65, 100}, S{'L', 15, 100}, S{'L', 10, 55}, S{'L', 50, 55}, S{'L', 65, 40}, S{'L', 65, 15},
      S{'L', 50, 0}, S{'L', 20, 0}, S{'L', 5, 15}},
     80},
    {{S{'M', 5, 40}, S{'L', 20, 55}, S{'L', 50, 55}, S{'L', 65, 40}, S{'L', 65, 15}, S{'L', 50, 0},
      S{'L', 20, 0}, S{'L', 5, 15}, S{'L', 5, 85}, S{'L', 20, 100}, S{'L', 50, 100}, S{'L', 65, 85}},
     80},
    {{S{'M', 5, 100}, S{'L', 65, 100}, S{'L', 5, 0}}, 80},
    {{S{'M', 20, 55}, S{'L', 50, 55}, S{'L', 65, 40}, S{'L', 65, 15}, S{'L', 50, 0}, S{'L', 20, 0},
      S{'L', 5, 15}, S{'L', 5, 40}, S{'L', 20, 55}, S{'L', 5, 70}, S{'L', 5, 85}, S{'L', 20, 100},
      S{'L', 50, 100}, S{'L', 65, 85}, S{'L', 65, 70}, S{'L', 50, 55}},
     80},
    {{S{'M', 65, 60}, S{'L', 50, 45}, S{'L', 20, 45}, S{'L', 5, 60}, S{'L', 5, 85}, S{'L', 20, 100},
      S{'L', 50, 100}, S{'L', 65, 85}, S{'L', 65, 15}, S{'L', 50, 0}, S{'L', 20, 0}, S{'L', 5, 15}},
     80},
};

const Glyph kLetters[26] = {
    /* A */ {{S{'M', 5, 0}, S{'L', 35, 100}, S{'L', 65, 0}, S{'M', 17, 40}, S{'L', 53, 40}}, 80},
    /* B */
    {{S{'M', 5, 0}, S{'L', 5, 100}, S{'L', 50, 100}, S{'L', 65, 85}, S{'L', 65, 65}, S{'L', 50, 50},
      S{'L', 5, 50}, S{'M', 5, 0}, S{'L', 50, 0}, S{'L', 65, 15}, S{'L', 65, 35}, S{'L', 50, 50}},
     80},
    /* C */
    {{S{'M', 65, 85}, S{'L', 50, 100}, S{'L', 20, 100}, S{'L', 5, 85}, S{'L', 5, 15}, S{'L', 20, 0},
      S{'L', 50, 0}, S{'L', 65, 15}},
     80},
    /* D */
    {{S{'M', 5, 0}, S{'L', 5, 100}, S{'L', 50, 100}, S{'L', 65, 85}, S{'L', 65, 15}, S{'L', 50, 0},
      S{'L', 5, 0}},
     80},
    /* E */ {{S{'M', 60, 0}, S{'L', 5, 0}, S{'L', 5, 100}, S{'L', 60, 100}, S{'M', 5, 50}, S{'L', 60, 50}}, 80},
    /* F */ {{S{'M', 5, 0}, S{'L', 5, 100}, S{'L', 60, 100}, S{'M', 5, 50}, S{'L', 60, 50}}, 80},
    /* G */
    {{S{'M', 65, 85}, S{'L', 50, 100}, S{'L', 20, 100}, S{'L', 5, 85}, S{'L', 5, 15}, S{'L', 20, 0},
      S{'L', 50, 0}, S{'L', 65, 15}, S{'L', 65, 40}, S{'L', 35, 40}},
     80},
    /* H */ {{S{'M', 5, 0}, S{'L', 5, 100}, S{'M', 65, 100}, S{'L', 65, 0}, S{'M', 5, 50}, S{'L', 65, 50}}, 80},
    /* I */ {{S{'M', 15, 0}, S{'L', 15, 100}}, 40},
    /* J */ {{S{'M', 5, 30}, S{'L', 5, 15}, S{'L', 20, 0}, S{'L', 45, 0}, S{'L', 60, 15}, S{'L', 60, 100}}, 80},
    /* K */ {{S{'M', 5, 0}, S{'L', 5, 100}, S{'M', 65, 100}, S{'L', 5, 40}, S{'M', 20, 55}, S{'L', 65, 0}}, 80},
    /* L */ {{S{'M', 65, 0}, S{'L', 5, 0}, S{'L', 5, 100}}, 80},
    /* M */ {{S{'M', 5, 0}, S{'L', 5, 100}, S{'L', 40, 0}, S{'L', 75, 100}, S{'L', 75, 0}}, 90},
    /* N */ {{S{'M', 5, 0}, S{'L', 5, 100}, S{'L', 65, 0}, S{'L', 65, 100}}, 80},
    /* O */
    {{S{'M', 5, 15}, S{'L', 5, 85}, S{'L', 20, 100}, S{'L', 50, 100}, S{'L', 65, 85}, S{'L', 65, 15},
      S{'L', 50, 0}, S{'L', 20, 0}, S{'L', 5, 15}},
     80},
    /* P */
    {{S{'M', 5, 0}, S{'L', 5, 100}, S{'L', 50, 100}, S{'L', 65, 85}, S{'L', 65, 65}, S{'L', 50, 50},
      S{'L', 5, 50}},
     80},
    /* Q */
    {{S{'M', 5, 15}, S{'L', 5, 85}, S{'L', 20, 100}, S{'L', 45, 100}, S{'L', 60, 85}, S{'L', 60, 15},
      S{'L', 45, 0}, S{'L', 20, 0}, S{'L', 5, 15}, S{'M', 45, 15}, S{'L', 60, 0}},
     80},
    /* R */
    {{S{'M', 5, 0}, S{'L', 5, 100}, S{'L', 50, 100}, S{'L', 65, 85}, S{'L', 65, 65}, S{'L', 50, 50},
      S{'L', 5, 50}, S{'M', 30, 50}, S{'L', 65, 0}},
     80},
    /* S */
    {{S{'M', 5, 15}, S{'L', 20, 0}, S{'L', 50, 0}, S{'L', 65, 15}, S{'L', 65, 35}, S{'L', 50, 50},
      S{'L', 20, 50}, S{'L', 5, 65}, S{'L', 5, 85}, S{'L', 20, 100}, S{'L', 50, 100}, S{'L', 65, 85}},
     80},
    /* T */ {{S{'M', 5, 100}, S{'L', 65, 100}, S{'M', 37, 100}, S{'L', 37, 0}}, 80},
    /* U */ {{S{'M', 5, 100}, S{'L', 5, 15}, S{'L', 20, 0}, S{'L', 45, 0}, S{'L', 60, 15}, S{'L', 60, 100}}, 80},
    /* V */ {{S{'M', 5, 100}, S{'L', 35, 0}, S{'L', 65, 100}}, 80},
    /* W */ {{S{'M', 0, 100}, S{'L', 20, 0}, S{'L', 40, 100}, S{'L', 60, 0}, S{'L', 80, 100}}, 90},
    /* X */ {{S{'M', 5, 100}, S{'L', 65, 0}, S{'M', 5, 0}, S{'L', 65, 100}}, 80},
    /* Y */ {{S{'M', 5, 100}, S{'L', 35, 50}, S{'M', 65, 100}, S{'L', 35, 50}, S{'L', 35, 0}}, 80},
    /* Z */ {{S{'M', 5, 100}, S{'L', 65, 100}, S{'L', 5, 0}, S{'L', 65, 0}}, 80},
};

// Returns a pointer into the static tables, which the caller must not free, or null when there is
// no glyph. Letters outside A to Z, accented ones included, give null.
const Glyph* GlyphOf(wchar_t ch)
{
  if (ch >= L'0' && ch <= L'9')
    return &kDigits[ch - L'0'];
  if (ch >= L'A' && ch <= L'Z')
    return &kLetters[ch - L'A'];
  if (ch >= L'a' && ch <= L'z')
    return &kLetters[ch - L'a'];
  switch (ch) {
  case L'%':
    return &kPercent;
  case L'-':
    return &kMinus;
  case L'.':
    return &kDot;
  case L'/':
    return &kSlash;
  case L'=':
    return &kEquals;
  default:
    return nullptr;
  }
}

constexpr double kDefaultAdvance = 80.0;

} // namespace

CTextLabelSegments::CTextLabelSegments() = default;

// A null or empty text leaves no segments and a width of 0.
CTextLabelSegments::CTextLabelSegments(const wchar_t* text, const geo_nee& anchor, double height, double rotation)
{
  // Must come before the first character, because Append transforms points as they arrive. The
  // factor height / 100 maps the glyph box to the label height: with height 2.5 it is 0.025, so a
  // top at y = 100 ends 2.5 above the baseline.
  m_placement.Set(geo_nee{0.0, 0.0, 0.0}, 0.0, 0.0, -rotation, anchor.east, anchor.north, 0.0, height / 100.0,
                  0.0, 0.0);
  for (const wchar_t* c = text; c && *c; ++c)
    AddCharacter(*c);
  // Counts the last glyph's full advance, in glyph units whatever the height: "1A" gives 60 + 80 =
  // 140.
  m_width = m_pen;
}

// Takes x relative to the current pen, so direct calls to MoveTo and LineTo are offset as well.
void CTextLabelSegments::Append(double x, double y, std::int16_t type)
{
  // geo_nee takes north first, so y comes before x. With the pen at 80, the point (35, 100)
  // becomes north 100, east 115.
  geo_nee p{y, m_pen + x, 0.0};
  m_placement.Transform(p);
  // Reallocation here invalidates a pointer obtained earlier from Segments().
  if (m_segments.size() == m_segments.capacity())
    m_segments.reserve(m_segments.size() + 100);
  m_segments.push_back(textlabel_Segment{p.east, p.north, type});
}

void CTextLabelSegments::AddCharacter(wchar_t ch)
{
  const Glyph* glyph = GlyphOf(ch);
  if (!glyph) {
    // In "A B" the space moves the pen from 80 to 160, so B's stem at x = 5 lies at 165.
    m_pen += kDefaultAdvance;
    return;
  }
  for (const Stroke& s : glyph->strokes) {
    if (s.op == 'M')
      MoveTo(s.x, s.y);
    else
      LineTo(s.x, s.y);
  }
  // Advances only after the strokes are stored, since Append adds the pen to each x; doing it
  // earlier would shift the glyph by its own width.
  m_pen += glyph->advance;
}
