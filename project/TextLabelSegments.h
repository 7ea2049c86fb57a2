// The strokes of a design label: its text, anchor, height and rotation turned into pen moves and
// pen draws in grid coordinates, drawn with a fixed stroke font rather than a system font.
//
// Glyphs are drawn in a box 100 units high (baseline at y = 0, top at y = 100), x from the pen
// position when the glyph is added; a label of height h has capitals h high. Letters of both
// cases share one glyph; a character without a glyph (a space included) draws nothing and
// advances the pen by 80.
#pragma once

#include "morvath/Geo7PTrans.h"
#include "zentha/GeoTypes.h"

#include <cstdint>
#include <vector>

struct textlabel_Segment {
  double x;         // east
  double y;         // north
  std::int16_t type; // 0 move the pen here, 1 draw a line from the previous point to here

  bool operator==(const textlabel_Segment&) const = default;
};

class CTextLabelSegments {
public:
  static constexpr std::int16_t kMove = 0;
  static constexpr std::int16_t kDraw = 1;

  CTextLabelSegments();
  // The strokes of the zero-terminated `text` at `anchor` (north, east), capitals `height` high,
  // turned by `rotation` radians (the negated rotation is the placement's rotation about the
  // vertical axis).
  CTextLabelSegments(const wchar_t* text, const geo_nee& anchor, double height, double rotation);
  CTextLabelSegments(const CTextLabelSegments& other) = default;
  CTextLabelSegments& operator=(const CTextLabelSegments& other) = default;
  virtual ~CTextLabelSegments() = default;

  void MoveTo(double x, double y) { Append(x, y, kMove); }
  void LineTo(double x, double y) { Append(x, y, kDraw); }
  // Appends the glyph of `ch` and advances the pen by its width.
  void AddCharacter(wchar_t ch);

  const textlabel_Segment* Segments() const { return m_segments.data(); }
  std::int32_t SegmentCount() const { return static_cast<std::int32_t>(m_segments.size()); }
  // The pen position after the last character, in glyph units.
  double Width() const { return m_width; }
  double Pen() const { return m_pen; }

private:
  void Append(double x, double y, std::int16_t type);

  double m_pen = 0.0;
  double m_width = 0.0;
  CGeo7PTrans m_placement;
  std::vector<textlabel_Segment> m_segments; // grown in steps of 100
};
