/*
 * Pins down how IEUtils turns text into numbers and back, which number texts it accepts, and how
 * it rounds, interpolates and makes flags. The tests are mostly tables of input and expected
 * result, run in a loop that names the failing case. They share no state, except that the last one
 * changes the locale of the whole process and has to put it back.
 */
#include "orbisk/ieObjects/IEUtils.h"
#include "orbisk/tests/FuzzSeedNames.h"
#include "testsupport/CommaLocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <unistd.h>

using namespace IEUtils;

TEST(IEUtilsNumbers, StringToDoubleReadsTheLeadingNumberAndFailsOnNothingOrRange)
{
  struct Case {
    const wchar_t* text;
    double value;
    bool ok;
  };
  const Case cases[] = {
      {L"12.5x", 12.5, true},  {L"1,5", 1.0, true},      {L"", 0.0, false},      {L"abc", 0.0, false},
      {L"  -3.25", -3.25, true}, {L"1e999", 0.0, false}, {L"-1e999", 0.0, false}, {L"2e-3", 0.002, true},
  };
  for (const Case& c : cases) {
    orbisk_test::LeaveValueParserSeed(c.text, 1);
    // 99.0 is no case's answer, so a failing case passes only if the parser itself writes 0.0.
    double value = 99.0;
    EXPECT_EQ(StringToDouble(Text(c.text), value), c.ok) << Text(c.text).GetString();
    EXPECT_EQ(value, c.value) << Text(c.text).GetString();
    // This overload cannot report failure: "abc" and "1e999" both come back as a plain 0.0.
    EXPECT_EQ(StringToDouble(Text(c.text)), c.value);
  }
  double value = 0;
  EXPECT_TRUE(StringToDouble(Text(L"nan"), value)) << "a NaN is a number the C library reads";
  EXPECT_TRUE(std::isnan(value));
  EXPECT_EQ(StringToInt(Text(L"")), 0);
  EXPECT_EQ(StringToInt(Text(L" 42z")), 42);
  EXPECT_EQ(StringToInt(Text(L"99999999999")), 2147483647) << "beyond int the bound, not undefined";
}

TEST(IEUtilsNumbers, WritesFixedAndExponentForms)
{
  EXPECT_EQ(DoubleToString(2.0, 1), L"2.0");
  EXPECT_EQ(DoubleToString(2.0, 1).GetLength(), 3);
  EXPECT_EQ(DoubleToString(-1.23456, 3), L"-1.235");
  EXPECT_EQ(DoubleToString(7.0, 0), L"7");
  EXPECT_EQ(IntToString(-17), L"-17");

  struct Case {
    double value;
    const wchar_t* text;
  };
  // The mantissa lies between 0.1 and 1 with 17 digits, so 1.5 is 0.15 times 10 to the 1st. A
  // negative number gives up its leading zero to the sign, which keeps the width at 23 characters;
  // a three-digit exponent makes it 24.
  const Case cases[] = {
      {0.0, L"0.00000000000000000E+00"},     {1.5, L"0.15000000000000000E+01"},
      {0.012345, L"0.12345000000000000E-01"}, {-1.5, L"-.15000000000000000E+01"},
      {0.5, L"0.50000000000000000E+00"},     {123456.0, L"0.12345600000000000E+06"},
      {1e-300, L"0.10000000000000000E-299"},
  };
  for (const Case& c : cases) {
    Text out;
    ASSERT_TRUE(DoubleToString_WithExp(c.value, out)) << c.value;
    EXPECT_EQ(out, c.text) << c.value;
  }
  Text out;
  EXPECT_FALSE(DoubleToString_WithExp(std::numeric_limits<double>::infinity(), out));
  EXPECT_FALSE(DoubleToString_WithExp(std::nan(""), out));
}

TEST(IEUtilsNumbers, ValidatesNumberTexts)
{
  // Characters are checked, not the shape of the number, so "-.." passes; a sign after a digit
  // does not.
  EXPECT_TRUE(IsValidDecimalNumber(Text(L"+1.5,3")));
  EXPECT_TRUE(IsValidDecimalNumber(Text(L"-..")));
  EXPECT_FALSE(IsValidDecimalNumber(Text(L"1-5")));
  EXPECT_FALSE(IsValidDecimalNumber(Text(L"")));
  EXPECT_FALSE(IsValidDecimalNumber(Text(L'1', 41)));
  EXPECT_TRUE(IsValidDecimalNumber(Text(L'1', 40)));
  EXPECT_TRUE(IsValidInteger(Text(L"0123")));
  EXPECT_FALSE(IsValidInteger(Text(L"+1")));
}

TEST(IEUtilsNumbers, RoundsHalvesAwayFromZero)
{
  struct Case {
    double value;
    int rounded;
  };
  // Values beyond int stop at its nearest bound.
  const Case cases[] = {{2.5, 3}, {-2.5, -3}, {2.4999, 2}, {-0.5, -1}, {0.0, 0}, {1e300, 2147483647}, {-1e300, -2147483648}};
  for (const Case& c : cases) {
    EXPECT_EQ(TRUNC(c.value), c.rounded) << c.value;
  }
  EXPECT_EQ(TRUNC(std::nan("")), 0);
  EXPECT_EQ(dNearInt(-2.5), -3.0);
  EXPECT_EQ(dNearInt(2.49), 2.0);
  EXPECT_EQ(CutValue(0.25, 3), 8.0) << "n = 3 multiplies by 30: 7.5 rounds to 8";
  EXPECT_TRUE(IsOdd(-3));
  EXPECT_FALSE(IsOdd(4));
  EXPECT_TRUE(IsInBorders(1.0, 1.0, 2.0));
  EXPECT_EQ(getElevationOnLine(0, 10, 10, 20, 5), 15.0);
  // Both ends lie at position 3, so there is no span to divide by and the first elevation is the
  // answer.
  EXPECT_EQ(getElevationOnLine(3, 10, 3, 20, 5), 10.0);
  EXPECT_EQ(ConvertToFlag(0), 1u);
  // The bit number wraps at 32: 33 becomes bit 1, whose value is 2.
  EXPECT_EQ(ConvertToFlag(33), 2u);
}

TEST(IEUtilsNumbers, ReadAndWriteTheSameWhateverTheProcessLocale)
{
  const std::filesystem::path scratch =
      std::filesystem::temp_directory_path() / ("orbisk_locale_" + std::to_string(::getpid()));
  const bool comma = testsupport::UseCommaLocale(scratch);
  double value = 0;
  // A reader that followed the locale would stop at the point and give 1.0.
  const bool read = StringToDouble(Text(L"1.5"), value);
  const Text written = DoubleToString(2.25, 2);
  Text exp;
  DoubleToString_WithExp(1.5, exp);
  const Text coords = CoordsByStyleToString(COORDS_DDD_MM_SS, 10.5, -1);
  // The locale and the scratch folder are put back before the skip and the checks, so neither
  // outcome leaves them behind for later tests.
  std::setlocale(LC_ALL, "C");
  std::filesystem::remove_all(scratch);
  if (!comma)
    GTEST_SKIP() << "no locale with a decimal comma can be had";
  EXPECT_TRUE(read);
  EXPECT_EQ(value, 1.5);
  EXPECT_EQ(written, L"2.25");
  EXPECT_EQ(exp, L"0.15000000000000000E+01");
  EXPECT_EQ(coords, L"10 30 00.00000");
}
