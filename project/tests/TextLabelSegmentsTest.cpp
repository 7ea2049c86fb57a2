// Label strokes: glyph placement, advances and the placement transformation.
#include "project/TextLabelSegments.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kTol = 1e-9;

TEST(TextLabelSegments, DigitOneAtAnAnchorGivesThreeSegments)
{
  const CTextLabelSegments s(L"1", geo_nee{1000.0, 500.0, 0.0}, 1.0, 0.0);
  ASSERT_EQ(s.SegmentCount(), 3);
  // x is east and y is north, the reverse of the anchor's order. Glyphs are drawn on a grid 100
  // units high: at height 1 the grid point (15, 85) lands at 500 + 0.15 and 1000 + 0.85. Type 0
  // moves the pen and 1 draws.
  const textlabel_Segment expected[3] = {{500.15, 1000.85, 0}, {500.30, 1001.00, 1}, {500.30, 1000.00, 1}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(s.Segments()[i].x, expected[i].x, kTol) << i;
    EXPECT_NEAR(s.Segments()[i].y, expected[i].y, kTol) << i;
    EXPECT_EQ(s.Segments()[i].type, expected[i].type) << i;
  }
  // The width stays in glyph units and is not scaled by the height: "1" gives 60 here and also at
  // height 100 in the advance table.
  EXPECT_EQ(s.Width(), 60.0);
}

TEST(TextLabelSegments, EmptyTextHasNoSegments)
{
  const CTextLabelSegments s(L"", geo_nee{10.0, 20.0, 0.0}, 2.0, 0.3);
  EXPECT_EQ(s.SegmentCount(), 0);
  EXPECT_EQ(s.Width(), 0.0);
  const CTextLabelSegments none;
  EXPECT_EQ(none.SegmentCount(), 0);
}

TEST(TextLabelSegments, AdvancesByGlyph)
{
  // A character without strokes, such as "?" or a space, still advances by 80, so the text after
  // it keeps its place.
  struct Case {
    const wchar_t* text;
    double width;
    int segments;
  } cases[] = {
      {L"M", 90, 5}, {L"W", 90, 5}, {L"I", 40, 2},  {L"1", 60, 3},  {L".", 30, 5}, {L"A", 80, 5},
      {L"?", 80, 0}, {L" ", 80, 0}, {L"%", 80, 12}, {L"8", 80, 16}, {L"z", 80, 4}, {L"Q", 80, 11},
  };
  for (const Case& c : cases) {
    const CTextLabelSegments s(c.text, geo_nee{0.0, 0.0, 0.0}, 100.0, 0.0);
    EXPECT_EQ(s.Width(), c.width) << static_cast<int>(c.text[0]);
    EXPECT_EQ(s.SegmentCount(), c.segments) << static_cast<int>(c.text[0]);
    // Characters without strokes have no first segment to look at.
    if (c.segments > 0) {
      EXPECT_EQ(s.Segments()[0].type, CTextLabelSegments::kMove); // every stroke list starts with a move
    }
  }
}

TEST(TextLabelSegments, LettersOfBothCasesShareAGlyphAndFollowThePen)
{
  const CTextLabelSegments lower(L"a", geo_nee{5.0, 7.0, 0.0}, 2.0, 0.4);
  const CTextLabelSegments upper(L"A", geo_nee{5.0, 7.0, 0.0}, 2.0, 0.4);
  ASSERT_EQ(lower.SegmentCount(), upper.SegmentCount());
  // Exact equality is fair here, as both cases run through the same numbers.
  for (int i = 0; i < lower.SegmentCount(); ++i)
    EXPECT_EQ(lower.Segments()[i], upper.Segments()[i]);

  // "AB": B's strokes stand 80 units (0.8 x height) east of where B alone would be.
  const double h = 2.5;
  const CTextLabelSegments ab(L"AB", geo_nee{0.0, 0.0, 0.0}, h, 0.0);
  const CTextLabelSegments b(L"B", geo_nee{0.0, 0.0, 0.0}, h, 0.0);
  // The segments of "AB" are those of A followed by those of B, so A's count is the index where B
  // starts. At height 2.5 the shift is 0.8 * 2.5 = 2.
  const int a = CTextLabelSegments(L"A", geo_nee{0.0, 0.0, 0.0}, h, 0.0).SegmentCount();
  ASSERT_EQ(ab.SegmentCount(), a + b.SegmentCount());
  for (int i = 0; i < b.SegmentCount(); ++i) {
    EXPECT_NEAR(ab.Segments()[a + i].x, b.Segments()[i].x + 0.8 * h, kTol);
    EXPECT_NEAR(ab.Segments()[a + i].y, b.Segments()[i].y, kTol);
  }
}

TEST(TextLabelSegments, RotationTurnsTheStrokesAboutTheAnchor)
{
  const geo_nee anchor{200.0, 100.0, 0.0};
  const double rotation = 0.7;
  const CTextLabelSegments flat(L"E5", anchor, 3.0, 0.0);
  const CTextLabelSegments turned(L"E5", anchor, 3.0, rotation);
  ASSERT_EQ(flat.SegmentCount(), turned.SegmentCount());
  for (int i = 0; i < flat.SegmentCount(); ++i) {
    const double fx = flat.Segments()[i].x - anchor.east, fy = flat.Segments()[i].y - anchor.north;
    const double tx = turned.Segments()[i].x - anchor.east, ty = turned.Segments()[i].y - anchor.north;
    EXPECT_NEAR(std::hypot(fx, fy), std::hypot(tx, ty), 1e-9);
    // A point on the anchor has no direction, and its angle would not show the turn.
    if (std::hypot(fx, fy) > 1e-6) {
      double turn = std::atan2(ty, tx) - std::atan2(fy, fx);
      // atan2 jumps by a full turn at pi: from 3.0 a turn of 0.7 reads as -2.583, a difference of
      // -5.583, which remainder brings back to 0.7. The fabs below checks the amount of the turn,
      // not its direction.
      turn = std::remainder(turn, 2.0 * M_PI);
      EXPECT_NEAR(std::fabs(turn), rotation, 1e-9) << i;
    }
  }
}

} // namespace
