#include "platform/com/OleDate.h"

#include <gtest/gtest.h>

namespace {

struct DateCase {
  DATE date;
  WORD year, month, day, hour, minute, second;
};

// Day 0, the Unix epoch, noon, dates before day 0 (whose fraction counts forward in absolute
// value), a leap day and both ends of the range.
const DateCase kCases[] = {
    {0.0, 1899, 12, 30, 0, 0, 0},    {25569.0, 1970, 1, 1, 0, 0, 0},     {25569.5, 1970, 1, 1, 12, 0, 0},
    {-1.25, 1899, 12, 29, 6, 0, 0},  {-1.0, 1899, 12, 29, 0, 0, 0},      {36585.0, 2000, 2, 29, 0, 0, 0},
    {-657434.0, 100, 1, 1, 0, 0, 0}, {2958465.0, 9999, 12, 31, 0, 0, 0}, {45000.75, 2023, 3, 15, 18, 0, 0},
};

// The date converts to the case's calendar fields, which st receives.
void ExpectCalendar(const DateCase& c, SYSTEMTIME& st)
{
  st = {};
  EXPECT_TRUE(VariantTimeToSystemTime(c.date, &st)) << c.date;
  EXPECT_EQ(st.wYear, c.year) << c.date;
  EXPECT_EQ(st.wMonth, c.month) << c.date;
  EXPECT_EQ(st.wDay, c.day) << c.date;
  EXPECT_EQ(st.wHour, c.hour) << c.date;
  EXPECT_EQ(st.wMinute, c.minute) << c.date;
  EXPECT_EQ(st.wSecond, c.second) << c.date;
}

TEST(OleDate, ConvertsBothWaysForEveryCase)
{
  for (const DateCase& c : kCases) {
    SYSTEMTIME st;
    ExpectCalendar(c, st);
    DATE back = 0;
    ASSERT_TRUE(SystemTimeToVariantTime(&st, &back)) << c.date;
    EXPECT_DOUBLE_EQ(back, c.date);
  }
}

TEST(OleDate, RoundsToTheNearestSecondAcrossMidnight)
{
  SYSTEMTIME st{};
  ASSERT_TRUE(VariantTimeToSystemTime(25569.0 - 0.2 / 86400.0, &st)); // 0.2 s before 1970
  EXPECT_EQ(st.wYear, 1970);
  EXPECT_EQ(st.wHour, 0);
  ASSERT_TRUE(VariantTimeToSystemTime(25569.0 + 59.6 / 86400.0, &st));
  EXPECT_EQ(st.wMinute, 1);
  EXPECT_EQ(st.wSecond, 0);
}

TEST(OleDate, TheLastFractionOfASecondOfADayRoundsIntoTheNextDayOnBothSidesOfDayZero)
{
  // A tenth of a millisecond before midnight: before day 0 the fraction counts forward from the
  // day's midnight too, so the next day is the one after, wherever the sign puts it.
  const double almost = 0.9999999;
  const DateCase cases[] = {
      {almost, 1899, 12, 31, 0, 0, 0},        // 1899-12-30 23:59:59.99
      {-almost, 1899, 12, 31, 0, 0, 0},       // the same time written as a negative day 0
      {-1.0 - almost, 1899, 12, 30, 0, 0, 0}, // 1899-12-29 23:59:59.99
      {-3.0 - almost, 1899, 12, 28, 0, 0, 0}, // 1899-12-27 23:59:59.99
  };
  for (const DateCase& c : cases) {
    SYSTEMTIME st;
    ExpectCalendar(c, st);
  }
}

TEST(OleDate, RefusesWhatIsOutOfRange)
{
  SYSTEMTIME st{};
  for (DATE bad : {-657435.0, 2958466.0, 1e300, std::numeric_limits<double>::quiet_NaN()})
    EXPECT_FALSE(VariantTimeToSystemTime(bad, &st)) << bad;
  DATE date = 0;
  const SYSTEMTIME badFields[] = {
      {99, 1, 0, 1, 0, 0, 0, 0},    {2023, 13, 0, 1, 0, 0, 0, 0}, {2023, 2, 0, 29, 0, 0, 0, 0},
      {2023, 1, 0, 0, 0, 0, 0, 0},  {2023, 1, 0, 1, 24, 0, 0, 0}, {2023, 1, 0, 1, 0, 60, 0, 0},
      {2023, 1, 0, 1, 0, 0, 60, 0},
  };
  for (const SYSTEMTIME& s : badFields)
    EXPECT_FALSE(SystemTimeToVariantTime(&s, &date)) << s.wYear << "-" << s.wMonth << "-" << s.wDay;
}

} // namespace
