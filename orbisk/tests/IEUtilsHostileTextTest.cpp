// Hostile text into the value parsers: very long lines, NUL characters, numbers out of range,
// NaN and unbalanced quotes give defined results.
#include "orbisk/ieObjects/IEAsciiFields.h"
#include "orbisk/ieObjects/IEUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace IEUtils;

TEST(IEUtilsHostileText, LongLinesParseInLinearTime)
{
  // 100,000 characters: 33,333 unbalanced quotes, each followed by a value and a comma.
  std::wstring line;
  for (int i = 0; i < 33333; ++i)
    line += L"\"a,";
  line += L',';
  ASSERT_EQ(line.size(), 100000u);
  TextList values;
  ParseValuesInQuotes(Text(line.c_str()), values, L',', false);
  // Pairs of quotes close values; the last quote is left open at the end and its value dropped.
  EXPECT_EQ(values.GetSize(), 33333 / 2);
  values.RemoveAll();
  EXPECT_TRUE(ParseValues(Text(line.c_str()), values, L',', Text(), false));
  EXPECT_EQ(values.GetSize(), 33335);
  values.RemoveAll();
  ParseValuesInQuotes(Text(std::wstring(100000, L' ').c_str()), values, L' ', false);
  EXPECT_EQ(values.GetSize(), 1);
  EXPECT_EQ(GetReportString(L' ', 100000, true, Text(line.c_str())).GetLength(), 100000);
}

TEST(IEUtilsHostileText, NulCharactersAndOddNumbersGiveDefinedResults)
{
  const wchar_t withNul[] = {L'1', L'.', L'5', 0, L'9', L',', L'x'};
  const Text text(withNul, 7);
  double value = 0;
  EXPECT_TRUE(StringToDouble(text, value));
  EXPECT_EQ(value, 1.5) << "reading stops at the NUL";
  TextList values;
  EXPECT_TRUE(ParseValues(text, values, L',', Text(), false));
  EXPECT_EQ(values.GetSize(), 1) << "the string class searches up to a NUL, so the line is one value";
  EXPECT_FALSE(IsValidName(text));
  EXPECT_FALSE(IsValidDecimalNumber(text));

  bool ok = true;
  EXPECT_EQ(StringByStyleToDist(DIST_US_FEET, Text(L"1e999"), ok), 0.0);
  EXPECT_FALSE(ok);
  const double nanCoords = StringByStyleToCoords(COORDS_DDD_MM_SS, Text(L"nan nan"), ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(std::isnan(nanCoords));
  EXPECT_TRUE(std::isnan(FFFII2Meter(std::nan(""), false)));
  EXPECT_TRUE(std::isnan(Meter2FFFII(std::nan(""), true)));
  EXPECT_TRUE(std::isinf(FFFII2Meter(INFINITY, true)));
  EXPECT_EQ(CoordsByStyleToString(COORDS_DDD_MM_SS, 1e300, -1).IsEmpty(), false);
  EXPECT_EQ(CoordsByStyleToString(COORDS_DDDMMSS_S, 10.5, 0), L"100000.") << "no decimals: zeros stand for the seconds";
  EXPECT_EQ(CutValue(1e300, 3), 2147483647.0);
  Text exp;
  EXPECT_TRUE(DoubleToString_WithExp(1.7976931348623157e308, exp));
  EXPECT_EQ(exp, L"0.17976931348623157E+309");

  IEAsciiFields::TypeList kinds;
  IEAsciiFields::StringToTypes(Text(L"99999999999999999999,-5,1"), kinds);
  ASSERT_EQ(kinds.GetSize(), 1);
  EXPECT_EQ(kinds[0], IEAsciiFields::LAT_NORTH);
}
