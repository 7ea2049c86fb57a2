/*
 * Checks the conversions between drawing data and AutoCAD conventions: palette index and colour,
 * line type, line weight, object coordinates and table names. The converter is used as a const
 * object, and most checks run through tables of input and expected output. The two colour
 * directions are not exact inverses, because several palette entries share a colour and the
 * reverse search skips entry 0.
 */
#include "orbisk/ieObjects/IEAutoCADUtils.h"

#include <gtest/gtest.h>

using Text = qelv_text::CQelvStringT<wchar_t>;

namespace {
// Packs red into the lowest byte, then green, then blue: (76, 38, 47) gives 76 + 9728 + 3080192 =
// 3089996. Each part must stay within 0 to 255 or it spills into the next.
DWORD Rgb(int r, int g, int b)
{
  return static_cast<DWORD>(r + g * 256 + b * 65536);
}
} // namespace

TEST(IEAutoCADUtils, PaletteEntries)
{
  const CIEAutoCADUtils cad;
  struct Case {
    int index;
    int r, g, b;
  };
  const Case cases[] = {
      {0, 0, 0, 0},        {1, 255, 0, 0},    {7, 255, 255, 255},  {9, 192, 192, 192},   {10, 255, 0, 0},
      {11, 255, 127, 127}, {12, 204, 0, 0},   {13, 204, 102, 102}, {20, 255, 63, 0},     {21, 255, 159, 127},
      {110, 0, 255, 127},  {249, 76, 38, 47}, {250, 51, 51, 51},   {255, 255, 255, 255}, {170, 0, 0, 255},
      {16, 127, 0, 0},     {17, 127, 63, 63}, {18, 76, 0, 0},      {90, 0, 255, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cad.Convert256ToRGB(c.index), Rgb(c.r, c.g, c.b)) << c.index;
  // An index outside 0 to 255 gives black, the same value as entry 0.
  EXPECT_EQ(cad.Convert256ToRGB(256), 0u);
  EXPECT_EQ(cad.Convert256ToRGB(-1), 0u);
  const CIEAutoCADUtils copy(cad);
  CIEAutoCADUtils assigned;
  assigned = copy;
  EXPECT_EQ(assigned.Convert256ToRGB(249), Rgb(76, 38, 47));
}

TEST(IEAutoCADUtils, NearestIndexOfAColour)
{
  const CIEAutoCADUtils cad;
  EXPECT_EQ(cad.ConvertRGBTo256(Rgb(255, 0, 0)), 1) << "the first exact match, not 10";
  // Entry 0 is exactly black but is passed over, so black comes back as the dark grey (51, 51, 51)
  // of entry 250.
  EXPECT_EQ(cad.ConvertRGBTo256(Rgb(0, 0, 0)), 250);
  EXPECT_EQ(cad.ConvertRGBTo256(Rgb(10, 5, 5)), 250) << "near-black is never index 0";
  EXPECT_EQ(cad.ConvertRGBTo256(Rgb(250, 5, 5)), 1);
  EXPECT_EQ(cad.ConvertRGBTo256(Rgb(255, 255, 255)), 7);
  // Every entry but 0 converts back to an index of its own colour.
  for (int index = 1; index < 256; ++index) {
    // Colours are compared, not indexes: entry 10 is the same red as entry 1 and so comes back as
    // 1.
    const DWORD colour = cad.Convert256ToRGB(index);
    const int back = cad.ConvertRGBTo256(colour);
    EXPECT_EQ(cad.Convert256ToRGB(back), colour) << index;
    EXPECT_LE(back, index) << "the first entry of that colour";
  }
}

TEST(IEAutoCADUtils, LineTypesAndWeights)
{
  const CIEAutoCADUtils cad;
  using Line = CIEDrawLineProperties;
  struct Name {
    const wchar_t* name;
    Line::EDashStyleType style;
  };
  // Case does not matter. A name that is not recognised, such as "dashdot" or an empty one,
  // becomes dashed.
  const Name names[] = {{L"Continuous", Line::DASH_CONTINUOUS},
                        {L"dashdot", Line::DASH_DASHED},
                        {L"Dotted", Line::DASH_DOTTED},
                        {L"DASHDOTTED", Line::DASH_DASH_DOTTED},
                        {L"dashdotdotted", Line::DASH_DASH_DOT_DOTTED},
                        {L"", Line::DASH_DASHED}};
  for (const Name& n : names)
    EXPECT_EQ(cad.ConvertCustomLineTypeToPredefined(Text(n.name)), n.style) << Text(n.name).GetString();

  struct Weight {
    double mm;
    int pixels;
  };
  // Upper limits are inclusive: 30 is still one pixel and 30.5 is two. Nothing goes below 1 or
  // above 5.
  const Weight weights[] = {{-5, 1}, {0, 1},   {30, 1},    {30.5, 2}, {60, 2},
                            {90, 3}, {106, 4}, {106.1, 5}, {211, 5}};
  for (const Weight& w : weights)
    EXPECT_EQ(cad.ConvertLineWeightFromMMtoPixels(nullptr, w.mm), w.pixels) << w.mm;
  // Not a full inverse: 106 gives 4 pixels and returns as 106, but 211 gives 5 and returns as 140.
  const int back[][2] = {{-1, 30}, {0, 30},  {1, 30},  {2, 60},  {3, 90},
                         {4, 106}, {5, 140}, {6, 200}, {60, 200}};
  for (const auto& b : back)
    EXPECT_EQ(cad.ConvertLineWeightFromPixelsToMM(b[0]), b[1]) << b[0];
}

TEST(IEAutoCADUtils, ObjectCoordinatesToWorld)
{
  const CIEAutoCADUtils cad;
  double x, y, z;
  cad.ConvertCPInOCSToWCS(1, 2, 3, 0, 0, 1, x, y, z);
  EXPECT_DOUBLE_EQ(x, 1);
  EXPECT_DOUBLE_EQ(y, 2);
  EXPECT_DOUBLE_EQ(z, 3);
  // With the x axis as Wy × N = (-1, 0, 0) and the y axis as N × Ax = (0, 1, 0), the point is
  // 1·(-1, 0, 0) + 2·(0, 1, 0) + 3·(0, 0, -1) = (-1, 2, -3).
  cad.ConvertCPInOCSToWCS(1, 2, 3, 0, 0, -1, x, y, z);
  EXPECT_DOUBLE_EQ(x, -1);
  EXPECT_DOUBLE_EQ(y, 2);
  EXPECT_DOUBLE_EQ(z, -3);
  // Extrusion along world x: the OCS x axis is Wz × N = world y, its y axis N × Ax = world z.
  cad.ConvertCPInOCSToWCS(1, 2, 3, 1, 0, 0, x, y, z);
  EXPECT_DOUBLE_EQ(x, 3);
  EXPECT_DOUBLE_EQ(y, 1);
  EXPECT_DOUBLE_EQ(z, 2);
  // The extrusion is used as given, not normalised: its length scales z.
  cad.ConvertCPInOCSToWCS(0, 0, 1, 0, 0, 2, x, y, z);
  EXPECT_DOUBLE_EQ(z, 2);
  cad.ConvertCPInOCSToWCS(1, 1, 1, 0, 0, 0, x, y, z);
  EXPECT_DOUBLE_EQ(x, 0) << "a zero extrusion gives zero axes, never NaN";
}

TEST(IEAutoCADUtils, NamesForCadTables)
{
  const CIEAutoCADUtils cad;
  EXPECT_EQ(cad.CreateCorrectCADName(Text(L"a.b c")), L"a_b_c");
  // Blocks keep dots and spaces here but lose the colon and equals sign; the form without a kind
  // replaces dots and spaces too.
  EXPECT_EQ(cad.CreateCorrectCADName(CIEAutoCADUtils::NAME_BLOCK, Text(L"a.b c"), true), L"a.b c");
  EXPECT_EQ(cad.CreateCorrectCADName(CIEAutoCADUtils::NAME_BLOCK, Text(L"a:b=c"), true), L"a_b_c");
  EXPECT_EQ(cad.CreateCorrectCADName(CIEAutoCADUtils::NAME_LAYER, Text(L"a.b"), false), L"a.b");
  // An empty name turns into "0", so the result is not empty.
  EXPECT_EQ(cad.CreateCorrectCADName(Text(L"")), L"0");
  EXPECT_EQ(
      cad.CreateCorrectCADName(static_cast<CIEAutoCADUtils::IEObjectTypeWithName>(7), Text(L"a.b"), true),
      L"a.b");
}
