/*
 * Checks the value types that turn XML text into dates, big integers and whitespace-normalized
 * strings, and back. Most checks parse a text and compare what it writes out again, which fixes
 * the canonical form. Text outside the accepted forms must throw CLtInvalidValueException.
 */
#include "platform/xmlbind/Exception.h"
#include "platform/xmlbind/Values.h"

#include <gtest/gtest.h>

using namespace xmlbind;

TEST(DateTimeText, WritesMillisecondsOnlyWhenSetAndReadsEveryForm)
{
  struct Case {
    const wchar_t* in;
    const wchar_t* out;
  };
  // A fraction of up to three digits is written as milliseconds, so .25 becomes .250, and .000
  // disappears. Longer fractions, up to the nine digits shown, come back unchanged, as do offsets
  // and a missing zone.
  const Case cases[] = {
      {L"2011-03-04T05:06:07Z", L"2011-03-04T05:06:07Z"},
      {L"2011-03-04T05:06:07.250Z", L"2011-03-04T05:06:07.250Z"},
      {L"2011-03-04T05:06:07.25Z", L"2011-03-04T05:06:07.250Z"},
      {L"2011-03-04T05:06:07.000Z", L"2011-03-04T05:06:07Z"},
      {L"2011-03-04T05:06:07.123456", L"2011-03-04T05:06:07.123456"},
      {L"2011-03-04T05:06:07.123456789+01:30", L"2011-03-04T05:06:07.123456789+01:30"},
      {L"2011-03-04T05:06:07-05:00", L"2011-03-04T05:06:07-05:00"},
      {L"2024-02-29T23:59:59", L"2024-02-29T23:59:59"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CDateTime::Parse(c.in).ToString(), c.out) << c.in;

  // Each text breaks one rule: 2023 has no 29 February, hour 24 and second 60 are out of range, a
  // point needs digits after it, and ten fraction digits are too many.
  const wchar_t* bad[] = {L"",
                          L"2011-13-04T05:06:07Z",
                          L"2011-00-04T05:06:07Z",
                          L"2023-02-29T00:00:00",
                          L"2011-03-04T24:00:00",
                          L"2011-03-04T05:60:07",
                          L"2011-03-04T05:06:60",
                          L"2011-03-04 05:06:07",
                          L"2011-03-04T05:06:07.Z",
                          L"2011-03-04T05:06:07.1234567891Z",
                          L"2011-03-04T05:06:07+15:00",
                          L"2011-03-04T05:06:07ZZ",
                          L"99999-03-04T05:06:07"};
  for (const wchar_t* text : bad)
    EXPECT_THROW(CDateTime::Parse(text), CLtInvalidValueException) << text;
}

TEST(DateTimeText, ComparesInstantsAcrossZonesAndConvertsToCalendarRecords)
{
  // 06:06:07 at one hour ahead of UTC is 05:06:07Z, so equality goes by the instant and not by the
  // text.
  EXPECT_TRUE(CDateTime::Parse(L"2011-03-04T06:06:07+01:00") == CDateTime::Parse(L"2011-03-04T05:06:07Z"));
  EXPECT_TRUE(CDateTime::Parse(L"2011-03-04T05:06:07.001Z") > CDateTime::Parse(L"2011-03-04T05:06:07Z"));
  EXPECT_TRUE(CDateTime::Parse(L"2010-12-31T23:59:59Z") < CDateTime::Parse(L"2011-01-01T00:00:00Z"));
  const SYSTEMTIME st = CDateTime::Parse(L"2024-03-15T14:25:07.250Z").ToSystemTime();
  EXPECT_EQ(st.wYear, 2024);
  EXPECT_EQ(st.wMonth, 3);
  // SYSTEMTIME counts weekdays from Sunday as 0.
  EXPECT_EQ(st.wDayOfWeek, 5); // a Friday
  EXPECT_EQ(st.wMilliseconds, 250);
  // With true as second argument the value is written with Z again; the record itself carries no
  // zone.
  CDateTime back(st, true);
  EXPECT_EQ(back.ToString(), L"2024-03-15T14:25:07.250Z");
}

TEST(BigIntegerText, AnySizeReadsButOnlyThirtyTwoBitsConvertToInt)
{
  EXPECT_EQ(CBigInteger::Parse(L"12").ToInt(), 12);
  EXPECT_EQ(CBigInteger::Parse(L"-0").ToString(), L"0");
  EXPECT_EQ(CBigInteger::Parse(L"+0007").ToString(), L"7");
  EXPECT_EQ(CBigInteger::Parse(L"2147483647").ToInt(), 2147483647);
  // Written as a subtraction because 2147483648 does not fit an int before the minus is applied.
  EXPECT_EQ(CBigInteger::Parse(L"-2147483648").ToInt(), -2147483647 - 1);
  const std::wstring huge(10000, L'9');
  EXPECT_EQ(CBigInteger::Parse(huge).ToString(), huge);
  // The first two lie just one past either end of the int range. They parse without complaint, and
  // it is ToInt that throws.
  for (const std::wstring& text : {std::wstring(L"2147483648"), std::wstring(L"-2147483649"), huge})
    EXPECT_THROW(CBigInteger::Parse(text).ToInt(), CLtInvalidValueException) << text.size();
  // Here Parse itself throws. The last text is a digit from another script, so only ASCII digits
  // count.
  for (const wchar_t* text : {L"", L"-", L"1 2", L"0x10", L"1e3", L"١"})
    EXPECT_THROW(CBigInteger::Parse(text), CLtInvalidValueException);
  EXPECT_EQ(CBigInteger(-5), CBigInteger::Parse(L"-5"));
}

TEST(WhitespaceRules, PreserveDropsCarriageReturnsAndCollapseJoinsRuns)
{
  // Only the carriage returns go; spaces, the tab and the line feed stay, even at the ends.
  EXPECT_EQ(CWhitespaceUtils::Preserve(L" a\r\n\tb \r"), L" a\n\tb ");
  // Leading and trailing whitespace is dropped and the mixed run in the middle becomes one space.
  EXPECT_EQ(CWhitespaceUtils::Collapse(L"\t Open \r\n  x  "), L"Open x");
  EXPECT_EQ(CWhitespaceUtils::Collapse(L" \t\n"), L"");
}
