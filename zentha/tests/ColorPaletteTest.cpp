#include "zentha/ColorPalette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using qelv_util::ColorPalette;

namespace {

struct Entry {
  int index;
  COLORREF colour;
};

} // namespace

TEST(ColorPalette, DefaultEntriesHoldTheStandardColours)
{
  // Basic colours, the first and last shade of several hues, row starts across the table,
  // the greys and the closing white (COLORREF 0x00BBGGRR).
  const Entry cases[] = {
      {0, 0x0000FF},   {1, 0x00FFFF},   {2, 0x00FF00},   {3, 0xFFFF00},   {4, 0xFF0000},   {5, 0xFF00FF},
      {6, 0xFFFFFF},   {7, 0x808080},   {8, 0xC0C0C0},   {9, 0x0000FF},   {10, 0x7F7FFF},  {18, 0x26264C},
      {19, 0x003FFF},  {28, 0x262F4C},  {40, 0x7FDFFF},  {53, 0x009898},  {59, 0x00FFBF},  {64, 0x4C9885},
      {89, 0x00FF00},  {99, 0x3FFF00},  {104, 0x5F984C}, {129, 0xFFFF00}, {136, 0x7F7F3F}, {144, 0x98854C},
      {160, 0xFF9F7F}, {169, 0xFF0000}, {176, 0x7F3F3F}, {192, 0xCC6699}, {209, 0xFF00FF}, {224, 0x854C98},
      {239, 0x3F00FF}, {247, 0x13004C}, {248, 0x2F264C}, {249, 0x000000}, {250, 0x333333}, {251, 0x5B5B5B},
      {252, 0x848484}, {253, 0xADADAD}, {254, 0xD6D6D6}, {255, 0xFFFFFF},
  };
  const ColorPalette palette;
  for (const Entry& e : cases) {
    SCOPED_TRACE(e.index);
    EXPECT_EQ(palette[static_cast<BYTE>(e.index)], e.colour);
    EXPECT_EQ(ColorPalette::DefaultColorPalette[e.index], e.colour);
  }
}

TEST(ColorPalette, HueBlocksAlternateFullAndHalfSaturatedShades)
{
  // Every hue block of ten entries runs from the brightest shade down: the even entries are
  // the full-saturation shades, each odd entry the paler version of the one before, so its
  // weakest channel is higher and its strongest channel the same.
  const ColorPalette palette;
  for (int hue = 0; hue < 24; ++hue) {
    for (int shade = 0; shade < 10; shade += 2) {
      const int i = ColorPalette::PALETTE_LARGE_START_INDEX + hue * 10 + shade;
      SCOPED_TRACE(i);
      const COLORREF full = palette[static_cast<BYTE>(i)];
      const COLORREF pale = palette[static_cast<BYTE>(i + 1)];
      const int fullMax = std::max({GetRValue(full), GetGValue(full), GetBValue(full)});
      const int paleMax = std::max({GetRValue(pale), GetGValue(pale), GetBValue(pale)});
      const int fullMin = std::min({GetRValue(full), GetGValue(full), GetBValue(full)});
      const int paleMin = std::min({GetRValue(pale), GetGValue(pale), GetBValue(pale)});
      EXPECT_EQ(fullMax, paleMax);
      EXPECT_EQ(fullMin, 0);
      EXPECT_GT(paleMin, 0);
    }
  }
}

TEST(ColorPalette, IndexRangesAndTheirAccessors)
{
  EXPECT_EQ(ColorPalette::GetSize(), 256);
  EXPECT_EQ(ColorPalette::GetSecondPaletteStartIndex(), 0);
  EXPECT_EQ(ColorPalette::GetSecondPaletteEndIndex(), 8);
  EXPECT_EQ(ColorPalette::GetLargePaletteStartIndex(), 9);
  EXPECT_EQ(ColorPalette::GetLargePaletteEndIndex(), 248);
  EXPECT_EQ(ColorPalette::GetThirdPaletteStartIndex(), 249);
  EXPECT_EQ(ColorPalette::GetThirdPaletteEndIndex(), 254);
  EXPECT_EQ(ColorPalette::GetWhiteColorIndex(), 6);
  const ColorPalette palette;
  EXPECT_EQ(palette[ColorPalette::GetWhiteColorIndex()], 0xFFFFFFu);
  // The three groups cover the table up to the closing white without gaps.
  EXPECT_EQ(ColorPalette::GetLargePaletteStartIndex(), ColorPalette::GetSecondPaletteEndIndex() + 1);
  EXPECT_EQ(ColorPalette::GetThirdPaletteStartIndex(), ColorPalette::GetLargePaletteEndIndex() + 1);
  EXPECT_EQ(ColorPalette::GetLargePaletteEndIndex() - ColorPalette::GetLargePaletteStartIndex() + 1, 240);
}

TEST(ColorPalette, FindClosestColorCases)
{
  struct Case {
    COLORREF colour;
    int expected;
  };
  const Case cases[] = {
      {RGB(255, 0, 0), 0},     // first exact match wins over entry 9
      {RGB(255, 255, 255), 6}, // white is found at 6, not 255
      {RGB(1, 0, 0), 249},     // a difference of 1 counts 0: black
      {RGB(127, 127, 127), 7}, // the dark grey 808080
      {RGB(0, 0, 0), 249},     // exact black
      {RGB(0x5B, 0x5B, 0x5B), 251},
      {RGB(250, 250, 250), 6},     // near white: the first of the equally near whites
      {RGB(254, 1, 1), 0},         // all distances tie at 0 with red: the first red
      {RGB(0x80, 0x40, 0x40), 16}, // no exact entry: 3F3F7F is nearest
  };
  const ColorPalette palette;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour);
    EXPECT_EQ(palette.FindClosestColor(c.colour), c.expected);
  }
}

TEST(ColorPalette, EveryEntryIsFoundAtItsFirstOccurrence)
{
  const ColorPalette palette;
  for (int i = 0; i < 256; ++i) {
    const COLORREF c = palette[static_cast<BYTE>(i)];
    int first = 0;
    while (palette[static_cast<BYTE>(first)] != c)
      ++first;
    EXPECT_EQ(palette.FindClosestColor(c), first) << "entry " << i;
  }
}

TEST(ColorPalette, NoEntryCloserThanTheOppositeCornerAnswersTheRedChannel)
{
  // Every entry black and the colour white: each entry is at the largest distance, 300, which
  // never beats the starting best, so the index is the colour's red channel.
  std::vector<DWORD> black(256, 0);
  ColorPalette palette;
  palette.FromMemory(black.data());
  EXPECT_EQ(palette.FindClosestColor(RGB(255, 255, 255)), 255);
  EXPECT_EQ(palette.FindClosestColor(RGB(1, 0, 0)), 0); // near black: the first entry
}

TEST(ColorPalette, ReplacedTableIsUsedAndCopiedByValue)
{
  std::vector<DWORD> table(256);
  for (int i = 0; i < 256; ++i)
    table[static_cast<std::size_t>(i)] = RGB(i, 255 - i, i / 2);
  ColorPalette palette;
  palette.FromMemory(table.data());
  EXPECT_EQ(palette[200], RGB(200, 55, 100));
  EXPECT_EQ(palette.FindClosestColor(RGB(200, 55, 100)), 200);
  ColorPalette copy;
  copy = palette;
  std::vector<DWORD> out(256);
  copy.ToMemory(out.data());
  EXPECT_EQ(out, table);
  // A fresh palette still has the default table; null buffers change nothing.
  const ColorPalette fresh;
  EXPECT_EQ(fresh[200], ColorPalette::DefaultColorPalette[200]);
  copy.FromMemory(nullptr);
  copy.ToMemory(nullptr);
  EXPECT_EQ(copy[200], RGB(200, 55, 100));
}
