/*
 * Checks how fonts are chosen and measured and where text puts its ink. Face names are first
 * tested as plain lookups, then fonts are made and selected into a TextCanvas, a white canvas that
 * owns its font. Measuring calls supply the expected sizes, and the drawing tests compare them
 * with the pixels, mostly through InkBox, which bounds whatever is not white. A test that draws
 * twice on one canvas must refill it in between, or the two drawings merge into one box. Bounds
 * are often loose, since glyph shapes and smoothing depend on the installed fonts.
 */
#include "GdiTestSupport.h"

#include <gtest/gtest.h>

#include <climits>

#include <algorithm>
#include <cstring>
#include <vector>

using gditest::Canvas32;

namespace {

// A negative height asks for a character height, a positive one for a cell height. The escapement
// is in tenths of a degree. The caller owns the font, and here passes it to a TextCanvas.
HFONT MakeFont(int height, const wchar_t* face = L"Arial", int escapement = 0)
{
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = FW_NORMAL;
  lf.lfEscapement = escapement;
  // At most 31 characters are copied into the zeroed structure, so a long name is cut but still
  // terminated.
  std::wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

// The bounding box of the pixels that differ from white.
RECT InkBox(const Canvas32& c)
{
  // Starts inside out, so the first inked pixel sets all four sides: a single one at (3, 4) gives
  // {3, 4, 4, 5}. On a blank canvas the box stays inside out, with right and bottom 0.
  RECT box{c.width, c.height, 0, 0};
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x)
      if (c.At(x, y) != RGB(255, 255, 255)) {
        box.left = std::min<LONG>(box.left, x);
        box.top = std::min<LONG>(box.top, y);
        box.right = std::max<LONG>(box.right, x + 1);
        box.bottom = std::max<LONG>(box.bottom, y + 1);
      }
  return box;
}

// Takes ownership of the font. The derived destructor runs before that of Canvas32, so the DC
// still exists when the old font is selected back, and the font is no longer in use when it is
// deleted.
struct TextCanvas : Canvas32 {
  TextCanvas(int w, int h, HFONT f) : Canvas32(w, h), font(f) { oldFont = SelectObject(dc, font); }
  ~TextCanvas()
  {
    SelectObject(dc, oldFont);
    DeleteObject(font);
  }
  HFONT font;
  HGDIOBJ oldFont;
};

} // namespace

// The lookup has to ignore case, and an empty name gets the sans family instead of a null result.
TEST(GdiFonts, FaceNamesMapToInstalledMetricCompatibleFamilies)
{
  struct Case {
    const wchar_t* face;
    const char* family;
  };
  const Case cases[] = {
      {L"Arial", "Liberation Sans"},
      {L"arial", "Liberation Sans"},
      {L"Times New Roman", "Liberation Serif"},
      {L"Courier New", "Liberation Mono"},
      {L"Tahoma", "DejaVu Sans"},
      {L"Segoe UI", "DejaVu Sans"},
      {L"MS Shell Dlg", "Liberation Sans"},
      {L"", "Liberation Sans"},
  };
  for (const Case& k : cases)
    EXPECT_STREQ(k.family, platform::gui::MappedFontFamily(k.face));
  EXPECT_EQ(nullptr, platform::gui::MappedFontFamily(L"DejaVu Serif")); // passed to fontconfig as given
}

TEST(GdiFonts, AFullFaceNameSplitsIntoFamilyAndStyle)
{
  struct Case {
    const wchar_t* face;
    // Counts the characters before the style words and the spaces that precede them: 11 for
    // "Courier New", although two spaces follow it.
    unsigned familyLength;
    bool bold;
    bool italic;
  };
  const Case cases[] = {
      {L"ARIAL BOLD", 5, true, false},
      {L"Times New Roman Bold Italic", 15, true, true},
      {L"Courier New  oblique", 11, false, true},
      {L"Arial Regular", 5, false, false},
      {L"Arial", 5, false, false},
      {L"Bold", 4, false, false}, // a family named by one style word stays a family
      {L"Segoe UI", 8, false, false},
      {L"", 0, false, false},
  };
  for (const Case& k : cases) {
    // Reset for each case, so a style found in one name cannot carry over to the next.
    bool bold = false, italic = false;
    EXPECT_EQ(k.familyLength, platform::gui::FaceFamilyLength(k.face, &bold, &italic)) << k.face;
    EXPECT_EQ(k.bold, bold) << k.face;
    EXPECT_EQ(k.italic, italic) << k.face;
  }
}

TEST(GdiFonts, ABoldFullFaceNameDrawsLikeItsFamilyInBold)
{
  // MakeFont always asks for the normal weight, so the weight needs a helper of its own.
  const auto fontOf = [](const wchar_t* face, LONG weight) {
    LOGFONTW lf{};
    lf.lfHeight = -20;
    lf.lfWeight = weight;
    wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectW(&lf);
  };
  const auto inkOf = [](HFONT font) {
    // The canvas deletes the font it is given, so each measurement needs a newly made one.
    TextCanvas c(200, 40, font);
    TextOutW(c.dc, 2, 2, L"WWWWWW", 6);
    size_t ink = 0;
    // Counts any pixel that is not pure white, smoothed edges included, so thicker strokes give a
    // larger number.
    for (int i = 0; i < c.width * c.height; ++i)
      ink += c.bits[i] != Canvas32::Pixel(RGB(255, 255, 255));
    return ink;
  };
  const size_t full = inkOf(fontOf(L"ARIAL BOLD", FW_NORMAL));
  // Equal ink alone would also hold if weights were ignored; the comparison with the normal weight
  // rules that out.
  EXPECT_EQ(inkOf(fontOf(L"Arial", FW_BOLD)), full);
  EXPECT_GT(full, inkOf(fontOf(L"Arial", FW_NORMAL)));
  // A face of its own whose name ends in a style word keeps its weight: the word is part of the
  // family name, so only an explicit weight makes it bold.
  const wchar_t* suiteFace = L"Handel Gothic ITC Com Bold";
  EXPECT_LT(inkOf(fontOf(suiteFace, FW_NORMAL)), inkOf(fontOf(suiteFace, FW_BOLD)));
}

// A font asked for at a size no face can be drawn at (a size read from a document, say) is held
// at the largest one that can, and the face's other sizes, made afterwards, draw as before: the
// face is shared by all its sizes, and one scaled past what can be drawn left it drawing none.
TEST(GdiFonts, AHeightBeyondWhatAFaceDrawsLeavesItsOtherSizesDrawing)
{
  // Draws as well as measures, so the size asked for is really used for glyphs before the next
  // font is made.
  const auto metricsOf = [](int height, const wchar_t* face) {
    TextCanvas c(400, 200, MakeFont(height, face));
    TEXTMETRIC tm{};
    EXPECT_TRUE(GetTextMetrics(c.dc, &tm));
    SetBkMode(c.dc, TRANSPARENT);
    TextOutW(c.dc, 2, 1, L"cd", 2);
    return tm;
  };
  int fresh = 40; // a size not made before, so that it is made after the huge one
  // The heights cover both signs. INT_MIN + 1 is the lowest value whose negation still fits in an
  // int.
  for (const wchar_t* face : {L"Arial", L"MS Shell Dlg"})
    for (int huge : {-143165577, 149130808, -70000, INT_MIN + 1, INT_MAX}) {
      SCOPED_TRACE(testing::Message() << huge << (face[0] == L'A' ? " Arial" : " dialog face"));
      const TEXTMETRIC big = metricsOf(huge, face);
      EXPECT_GT(big.tmHeight, 1000);
      // Raised before use, so the ten rounds ask for sizes 41 to 50 and none is repeated within
      // the test.
      ++fresh;
      const TEXTMETRIC after = metricsOf(-fresh, face);
      // Cell height less internal leading is the character height, which must be the size asked
      // for, give or take rounding.
      EXPECT_NEAR(after.tmHeight - after.tmInternalLeading, fresh, 1);
      // A face that draws nothing could still report a height; a plausible average width shows
      // that its glyphs were scaled too.
      EXPECT_GT(after.tmAveCharWidth, fresh / 4);
    }
}

// With -20 the 20 pixels are the character height and the cell is taller by the internal leading;
// with +20 the whole cell is about 20.
TEST(GdiFonts, HeightSignSelectsCharacterOrCellHeight)
{
  TextCanvas em(4, 4, MakeFont(-20));
  TEXTMETRIC tm{};
  ASSERT_TRUE(GetTextMetrics(em.dc, &tm));
  EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
  EXPECT_NEAR(20, tm.tmHeight - tm.tmInternalLeading, 1);
  EXPECT_GT(tm.tmInternalLeading, 0);
  EXPECT_GT(tm.tmAveCharWidth, 5);
  EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);

  TextCanvas cell(4, 4, MakeFont(20));
  ASSERT_TRUE(GetTextMetrics(cell.dc, &tm));
  EXPECT_NEAR(20, tm.tmHeight, 1);
  wchar_t face[LF_FACESIZE];
  // The expected count is the five letters, without the terminator.
  EXPECT_EQ(5, GetTextFace(cell.dc, LF_FACESIZE, face));
  EXPECT_STREQ(L"Arial", face);
}

TEST(GdiFonts, ExtentsGrowWithTheTextAndFollowTheGlyphs)
{
  TextCanvas c(4, 4, MakeFont(-16));
  SIZE one, two, narrow, wide;
  GetTextExtentPoint32(c.dc, L"Hello", 5, &one);
  GetTextExtentPoint32(c.dc, L"HelloHello", 10, &two);
  // Exact doubling needs every character to advance by the same whole amount in both strings, with
  // no adjustment where the two words meet.
  EXPECT_EQ(2 * one.cx, two.cx);
  GetTextExtentPoint32(c.dc, L"iiii", 4, &narrow);
  GetTextExtentPoint32(c.dc, L"WWWW", 4, &wide);
  EXPECT_LT(narrow.cx * 2, wide.cx);
  TEXTMETRIC tm;
  GetTextMetrics(c.dc, &tm);
  EXPECT_EQ(tm.tmHeight, one.cy);
  INT widths[2];
  // The range includes both ends, so 'i' to 'j' fills two entries.
  ASSERT_TRUE(GetCharWidth32(c.dc, 'i', 'j', widths));
  SIZE i;
  GetTextExtentPoint32(c.dc, L"i", 1, &i);
  EXPECT_EQ(i.cx, widths[0]);
}

TEST(GdiText, TextOutInksInsideItsCellWithTheTextColour)
{
  TextCanvas c(120, 40, MakeFont(-18));
  SetBkMode(c.dc, TRANSPARENT);
  SetTextColor(c.dc, RGB(0, 0, 255));
  ASSERT_TRUE(TextOut(c.dc, 10, 8, L"Hxg", 3));
  SIZE size;
  GetTextExtentPoint32(c.dc, L"Hxg", 3, &size);
  RECT ink = InkBox(c);
  EXPECT_GE(ink.left, 10);
  EXPECT_GE(ink.top, 8);
  // One pixel of slack on the right allows for a smoothed edge reaching past the advance width.
  EXPECT_LE(ink.right, 10 + size.cx + 1);
  EXPECT_LE(ink.bottom, 8 + size.cy);
  EXPECT_GT(ink.bottom - ink.top, 12); // from the top of 'H' to the tail of 'g'
  // Smoothed edges are mixed with white, so one pure pixel is enough. The raw pixels are
  // 0x00RRGGBB, where blue is 0x0000FF, unlike the COLORREF of RGB(0, 0, 255).
  bool blue = false;
  for (int i = 0; i < c.width * c.height; ++i)
    blue = blue || c.bits[i] == 0x0000FF;
  EXPECT_TRUE(blue);

  // Right and bottom alignment put the text before and above the reference point.
  c.Fill(RGB(255, 255, 255));
  // The reference point is now the right bottom corner of the cell, so the ink must end near x =
  // 100 and above y = 35.
  SetTextAlign(c.dc, TA_RIGHT | TA_BOTTOM);
  TextOut(c.dc, 100, 35, L"Hxg", 3);
  ink = InkBox(c);
  EXPECT_LE(ink.right, 101);
  EXPECT_GE(ink.left, 100 - size.cx - 1);
  EXPECT_LE(ink.bottom, 35);
}

TEST(GdiText, OpaqueBackgroundFillsTheTextCell)
{
  TextCanvas c(80, 30, MakeFont(-14));
  SetBkMode(c.dc, OPAQUE);
  SetBkColor(c.dc, RGB(255, 255, 0));
  TextOut(c.dc, 5, 5, L"ab", 2);
  SIZE size;
  GetTextExtentPoint32(c.dc, L"ab", 2, &size);
  // The cell is the measured extent placed at (5, 5). Its first and last pixels must be filled,
  // and the next column and row must still be white.
  EXPECT_EQ(RGB(255, 255, 0), c.At(5, 5));
  EXPECT_EQ(RGB(255, 255, 0), c.At(5 + size.cx - 1, 5 + size.cy - 1));
  EXPECT_EQ(RGB(255, 255, 255), c.At(5 + size.cx, 5));
  EXPECT_EQ(RGB(255, 255, 255), c.At(5, 5 + size.cy));
}

TEST(GdiText, ExtTextOutOpaqueRectAndClipping)
{
  TextCanvas c(80, 30, MakeFont(-20));
  SetBkMode(c.dc, TRANSPARENT);
  SetBkColor(c.dc, RGB(0, 255, 0));
  RECT r{0, 0, 12, 30};
  // ETO_OPAQUE fills the rectangle with the background colour even though the background mode is
  // transparent, while ETO_CLIPPED cuts the four wide letters at column 12.
  ASSERT_TRUE(ExtTextOut(c.dc, 2, 2, ETO_OPAQUE | ETO_CLIPPED, &r, L"WWWW", 4, nullptr));
  EXPECT_EQ(RGB(0, 255, 0), c.At(0, 29));
  // Green counts as ink too, so this bounds the fill as well as the letters.
  RECT ink = InkBox(c);
  EXPECT_LE(ink.right, 12);
}

TEST(GdiText, DrawTextCalcRectGrowsWithTheTextAndWraps)
{
  TextCanvas c(10, 10, MakeFont(-14));
  TEXTMETRIC tm;
  GetTextMetrics(c.dc, &tm);
  // DT_CALCRECT writes the size needed into the rectangle and draws nothing, which is why a 10 x
  // 10 canvas is enough.
  RECT shortRect{0, 0, 1000, 0}, longRect{0, 0, 1000, 0};
  DrawText(c.dc, L"Short", -1, &shortRect, DT_CALCRECT | DT_SINGLELINE);
  DrawText(c.dc, L"Short and longer", -1, &longRect, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_GT(longRect.right, shortRect.right);
  EXPECT_EQ(tm.tmHeight, shortRect.bottom);

  const wchar_t* text = L"one two three four five six seven eight nine ten";
  RECT wide{0, 0, 1000, 0};
  RECT narrow{0, 0, 80, 0};
  int oneLine = DrawText(c.dc, text, -1, &wide, DT_CALCRECT | DT_WORDBREAK);
  int wrapped = DrawText(c.dc, text, -1, &narrow, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_EQ(tm.tmHeight, oneLine);
  // At 80 pixels the ten words need at least three lines, and the height must be a whole number of
  // lines.
  EXPECT_GE(wrapped, 3 * tm.tmHeight);
  EXPECT_EQ(0, wrapped % tm.tmHeight);
  EXPECT_LE(narrow.right, 80);

  RECT lines{0, 0, 1000, 0};
  // "\r\n" is one break, not two, so the text has three lines.
  EXPECT_EQ(3 * tm.tmHeight, DrawText(c.dc, L"a\nb\r\nc", -1, &lines, DT_CALCRECT));
}

TEST(GdiText, DrawTextPrefixesAndEllipses)
{
  TextCanvas c(10, 10, MakeFont(-14));
  // The ampersand marks the next letter and takes no width itself, unless DT_NOPREFIX makes it an
  // ordinary character.
  RECT prefixed{0, 0, 1000, 0}, plain{0, 0, 1000, 0}, literal{0, 0, 1000, 0};
  DrawText(c.dc, L"&File", -1, &prefixed, DT_CALCRECT | DT_SINGLELINE);
  DrawText(c.dc, L"File", -1, &plain, DT_CALCRECT | DT_SINGLELINE);
  DrawText(c.dc, L"&File", -1, &literal, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(plain.right, prefixed.right);
  EXPECT_GT(literal.right, plain.right);

  RECT full{0, 0, 1000, 0};
  DrawText(c.dc, L"C:\\Projects\\Site\\Design\\Surface.qj3", -1, &full, DT_CALCRECT | DT_SINGLELINE);
  for (UINT ellipsis : {static_cast<UINT>(DT_END_ELLIPSIS), static_cast<UINT>(DT_PATH_ELLIPSIS)}) {
    // Half the full width forces a cut. The lower bound of a quarter shows that a useful part of
    // the text is kept beside the dots.
    RECT cut{0, 0, full.right / 2, 0};
    DrawText(c.dc, L"C:\\Projects\\Site\\Design\\Surface.qj3", -1, &cut,
             DT_CALCRECT | DT_SINGLELINE | ellipsis);
    EXPECT_LE(cut.right, full.right / 2) << ellipsis;
    EXPECT_GT(cut.right, full.right / 4) << ellipsis;
  }
}

TEST(GdiText, DrawTextAlignsInsideItsRectangle)
{
  TextCanvas c(200, 60, MakeFont(-16));
  SetBkMode(c.dc, TRANSPARENT);
  RECT r{0, 0, 200, 60};
  DrawText(c.dc, L"Mid", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  RECT ink = InkBox(c);
  EXPECT_NEAR(100, (ink.left + ink.right) / 2, 3);
  // The vertical tolerance is wider because "Mid" has no descender, so its ink sits above the
  // middle of the cell.
  EXPECT_NEAR(30, (ink.top + ink.bottom) / 2, 5);
  // Without this the ink of "Mid" would still be in the box measured for "End".
  c.Fill(RGB(255, 255, 255));
  DrawText(c.dc, L"End", -1, &r, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
  ink = InkBox(c);
  EXPECT_GT(ink.left, 150);
  EXPECT_GT(ink.top, 35);
}

TEST(GdiText, DrawTextInAMetricModeRunsDownThePage)
{
  // MM_LOMETRIC: y grows upwards, so a rectangle's top is its larger y and lines go down.
  TextCanvas c(200, 200, MakeFont(-50)); // 5 mm
  // The font's height of 50 is now read as tenths of a millimetre: 50 * 96 / 254 is about 19
  // pixels.
  SetMapMode(c.dc, MM_LOMETRIC);
  SetBkMode(c.dc, TRANSPARENT);
  RECT calc{0, 0, 4000, 0};
  int height = DrawText(c.dc, L"one\ntwo", -1, &calc, DT_CALCRECT);
  EXPECT_GT(height, 90);
  // The returned height is positive, but the bottom lies below a top of 0 and is therefore
  // negative.
  EXPECT_EQ(-height, calc.bottom);
  // 500 units are about 189 pixels, so the rectangle fits on the canvas.
  RECT r{0, 0, 500, -500};
  DrawText(c.dc, L"one\ntwo", -1, &r, DT_LEFT | DT_NOCLIP);
  RECT ink = InkBox(c);
  EXPECT_GE(ink.top, 0);
  EXPECT_GT(ink.bottom - ink.top, 30); // two lines of about 19 pixels
}

TEST(GdiText, EscapementRotatesTheText)
{
  // 900 tenths are 90 degrees anticlockwise: the text climbs from y = 110 instead of running
  // right.
  TextCanvas c(80, 120, MakeFont(-16, L"Arial", 900));
  SetBkMode(c.dc, TRANSPARENT);
  TextOut(c.dc, 30, 110, L"Rotated", 7);
  RECT ink = InkBox(c);
  EXPECT_GT(ink.bottom - ink.top, 2 * (ink.right - ink.left));
  EXPECT_LE(ink.bottom, 111);
}

// The window system's symbol face has no installed font: its "4" is an arrow pointing right (the
// sub-menu mark), solid and tapering to the right, and its "a" a check mark, not a letter.
TEST(GdiText, SymbolFaceDrawsItsMarks)
{
  auto ink = [](const wchar_t* face, const wchar_t* text) {
    TextCanvas c(60, 60, MakeFont(-40, face));
    SetBkMode(c.dc, TRANSPARENT);
    SetTextColor(c.dc, RGB(0, 0, 0));
    TextOutW(c.dc, 5, 5, text, 1);
    // Holds the number of pure black pixels in each column, a profile that shows the shape from
    // left to right.
    std::vector<int> columns(60, 0);
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 60; ++x)
        columns[static_cast<size_t>(x)] += c.At(x, y) == RGB(0, 0, 0);
    return columns;
  };
  const std::vector<int> arrow = ink(L"Marlett", L"4");
  const auto first = std::find_if(arrow.begin(), arrow.end(), [](int n) { return n > 0; });
  const auto last = std::find_if(arrow.rbegin(), arrow.rend(), [](int n) { return n > 0; });
  // Must come before the positions are used, since a blank profile has no first or last column.
  ASSERT_NE(first, arrow.end()) << "no arrow drawn";
  // The reverse search counts the empty columns on the right: if the last ink is in column 30, 29
  // columns are empty and 59 - 29 = 30.
  const int left = static_cast<int>(first - arrow.begin()), right = 59 - static_cast<int>(last - arrow.rbegin());
  ASSERT_GT(right - left, 8);
  EXPECT_GT(arrow[static_cast<size_t>(left + 2)], 15);                      // the tall back edge
  EXPECT_LT(arrow[static_cast<size_t>(right - 2)], arrow[static_cast<size_t>(left + 2)] / 3); // the point
  // The ordinary letter from another face is the yardstick: a check mark must have a different
  // profile.
  EXPECT_NE(ink(L"Marlett", L"a"), ink(L"DejaVu Sans", L"a"));
  EXPECT_NE(ink(L"marlett", L"a"), ink(L"Marlett", L"4"));
  // Other faces keep their letters.
  EXPECT_EQ(ink(L"Tahoma", L"a"), ink(L"DejaVu Sans", L"a"));
}
