#include "pemrin/ControlFonts.h"

#include <gtest/gtest.h>

#include <string>

TEST(ControlFonts, FaceNamesComeFromTheStringTableAndStayPut)
{
  struct Case {
    LPCWSTR (*face)();
    const wchar_t* expected;
  };
  const Case cases[] = {
      {&_V21DefaultFont, L"Arial Unicode MS Bold"},
      {&_V21DialogFont, L"Handel Gothic ITC Com Bold"},
      {&_V21ButtonFont, L"Handel Gothic ITC Com Bold"},
      {&_V21MenuFont, L"Handel Gothic ITC Com Bold"},
  };
  for (const Case& c : cases) {
    const LPCWSTR first = c.face();
    EXPECT_EQ(std::wstring(first), c.expected);
    EXPECT_EQ(c.face(), first) << "the kept string is returned on every call";
  }
}

TEST(ControlFonts, SizesAndRadius)
{
  EXPECT_EQ(_V21MenuFontSize(), 140);
  EXPECT_EQ(_V21DialogFontSize(), 140);
  EXPECT_EQ(_V21ButtonMinFontSize(), 140);
  EXPECT_EQ(_V21ButtonMaxFontSize(), 140);
  EXPECT_EQ(_V21ButtonRadius(), 0);
}

TEST(ControlFonts, DialogFontIsFourteenUnitsSemiBold)
{
  CFont font;
  ASSERT_TRUE(_V21CreateDialogFont(font));
  LOGFONTW lf{};
  ASSERT_GT(font.GetLogFont(&lf), 0);
  EXPECT_EQ(lf.lfHeight, 14);
  EXPECT_EQ(lf.lfWeight, 600);
  EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
  EXPECT_FALSE(lf.lfItalic);
  EXPECT_EQ(std::wstring(lf.lfFaceName), L"Handel Gothic ITC Com Bold");
}

TEST(ControlFonts, MenuFontScalesOnADefaultSizeDevice)
{
  struct Case {
    double scale;
    int height;
  };
  const Case cases[] = {{1.0, 14}, {1.5, 21}, {0.5, 7}};
  for (const Case& c : cases) {
    CFont font;
    ASSERT_TRUE(_V21CreateMenuFont(font, c.scale));
    LOGFONTW lf{};
    ASSERT_GT(font.GetLogFont(&lf), 0);
    EXPECT_EQ(lf.lfHeight, c.height) << c.scale;
    EXPECT_EQ(lf.lfWeight, FW_SEMIBOLD);
  }
}

TEST(ControlFonts, ButtonFontIsAPointFontInTheButtonFace)
{
  CFont small;
  CFont large;
  ASSERT_TRUE(_V21CreateButtonFont(small, 80));
  ASSERT_TRUE(_V21CreateButtonFont(large, 140));
  LOGFONTW a{};
  LOGFONTW b{};
  small.GetLogFont(&a);
  large.GetLogFont(&b);
  EXPECT_EQ(std::wstring(b.lfFaceName), L"Handel Gothic ITC Com Bold");
  // Tenths of a point become a character height (negative) at the screen's resolution.
  EXPECT_LT(a.lfHeight, 0);
  EXPECT_LT(b.lfHeight, a.lfHeight);
}

TEST(ControlFonts, LandscapeOnlyOnItsModels)
{
  EXPECT_FALSE(HandheldSupportsLandscape()) << "a PC has no landscape resource library";
}
