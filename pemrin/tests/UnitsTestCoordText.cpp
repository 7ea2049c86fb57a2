/*
 * Pins the exact texts a units object gives for coordinates, ordinate labels, dates and log time
 * stamps. Each test walks a table of inputs and expected strings against a fresh TestUnits,
 * setting the coordinate order or precision first where the text depends on it. Input that names
 * nothing, such as an unset ordinate, an unknown order or month 13, has to come out as empty text
 * in its place and not as a failure.
 */
#include "UnitsTestSupport.h"

#include <gtest/gtest.h>

using namespace units_test;

namespace {

// The weekday is passed in, between day and hour, and is not worked out from the date, so a row
// has to carry the right one itself: 0 is Sunday, as for 11 April 2021. Milliseconds stay zero.
SYSTEMTIME Time(WORD year, WORD month, WORD day, WORD dayOfWeek, WORD hour, WORD minute, WORD second = 0)
{
  SYSTEMTIME t{};
  t.wYear = year;
  t.wMonth = month;
  t.wDay = day;
  t.wDayOfWeek = dayOfWeek;
  t.wHour = hour;
  t.wMinute = minute;
  t.wSecond = second;
  return t;
}

} // namespace

TEST(UnitsCoordText, OrdinatesFollowTheCoordinateOrder)
{
  TestUnits u;
  u.SetHorizontalDistance(hdist_Meters);
  u.SetVerticalDistance(vdist_Meters);
  const geo_nee p{1234.567, 765.4321, 12.0};
  CString out;
  // The northing is 1234.567 and the easting 765.4321. Plain X-Y-Z puts the easting on X, while
  // the south-azimuth order puts the northing there; the height is Z in all four.
  const struct {
    units_Coords order;
    const wchar_t* x;
    const wchar_t* y;
  } cases[] = {
      {coords_NEE, L"N 1234.567m", L"E 765.432m"},
      {coords_ENE, L"E 765.432m", L"N 1234.567m"},
      {coords_XYZ, L"X 765.432m", L"Y 1234.567m"},
      {coords_XYZSouthAzimuth, L"X 1234.567m", L"Y 765.432m"},
  };
  for (const auto& c : cases) {
    u.SetCoords(c.order);
    EXPECT_EQ(Str(u.FormatXOrdinate(p, out, 1, 1)), c.x) << c.order;
    EXPECT_EQ(Str(u.FormatYOrdinate(p, out, 1, 1)), c.y) << c.order;
    EXPECT_EQ(Str(u.FormatZOrdinate(p, out, 1, 1)), L"Z 12.000m") << c.order;
  }
  u.SetCoords(coords_NEE);
  // The first flag adds the letter, the second the unit suffix. The number of decimals is no
  // argument here: it follows the distance precision, so one decimal turns 765.4321 into 765.4
  // below.
  EXPECT_EQ(Str(u.FormatXOrdinate(p, out, 0, 1)), L"1234.567m");
  EXPECT_EQ(Str(u.FormatXOrdinate(p, out, 0, 0)), L"1234.567");
  EXPECT_EQ(Str(u.FormatZOrdinate(p, out, 0, 0)), L"12.000");
  u.SetDistancePrecision(prec_1dp);
  EXPECT_EQ(Str(u.FormatYOrdinate(p, out, 1, 0)), L"E 765.4");

  // Unset ordinates give empty texts, letter or not.
  const geo_nee unset{GEO_UNSET, 1.0, GEO_UNSET};
  // Old text in the string shows that an unset value clears it and does not leave it alone.
  out = L"old";
  EXPECT_EQ(Str(u.FormatXOrdinate(unset, out, 1, 1)), L"");
  EXPECT_EQ(Str(u.FormatZOrdinate(unset, out, 1, 1)), L"");
  u.SetCoords(static_cast<units_Coords>(4));
  EXPECT_EQ(Str(u.FormatXOrdinate(p, out, 1, 1)), L"");
}

TEST(UnitsCoordText, LabelsByOrderAndBrevity)
{
  TestUnits u;
  using Label = const wchar_t* (CQuantityUnits::*)(bool);
  // Called through member pointers so that one loop covers the six labels. The order must match
  // the pairs in the table: label 3, the X delta, is checked against texts 6 (long) and 7 (brief).
  const Label labels[] = {&CQuantityUnits::XOrdinateLabel, &CQuantityUnits::YOrdinateLabel,
                          &CQuantityUnits::ZOrdinateLabel, &CQuantityUnits::XDeltaLabel,
                          &CQuantityUnits::YDeltaLabel,    &CQuantityUnits::ZDeltaLabel};
  // Per order: the long and brief texts of the six labels, in the order above.
  const struct {
    units_Coords order;
    const wchar_t* texts[12];
  } cases[] = {
      {coords_NEE,
       {L"North", L"N", L"East", L"E", L"Elev", L"Z", L"Delta North:", L"dN:", L"Delta East:", L"dE:",
        L"Delta Elev:", L"dZ:"}},
      {coords_ENE,
       {L"East", L"E", L"North", L"N", L"Elev", L"Z", L"Delta East:", L"dE:", L"Delta North:", L"dN:",
        L"Delta Elev:", L"dZ:"}},
      {coords_XYZ,
       {L"X", L"X", L"Y", L"Y", L"Z", L"Z", L"Delta X:", L"dX:", L"Delta Y:", L"dY:", L"Delta Z:", L"dZ:"}},
      {coords_XYZSouthAzimuth,
       {L"X", L"X", L"Y", L"Y", L"Z", L"Z", L"Delta X:", L"dX:", L"Delta Y:", L"dY:", L"Delta Z:", L"dZ:"}},
  };
  for (const auto& c : cases) {
    u.SetCoords(c.order);
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(Str((u.*labels[i])(false)), c.texts[2 * i]) << c.order << " label " << i;
      EXPECT_EQ(Str((u.*labels[i])(true)), c.texts[2 * i + 1]) << c.order << " label " << i;
    }
  }
  u.SetCoords(static_cast<units_Coords>(7));
  EXPECT_EQ(Str(u.XOrdinateLabel(false)), L"");
}

TEST(UnitsCoordText, DateAndTimeTexts)
{
  TestUnits u;
  wchar_t b[66];
  // Hour 0 reads 12 AM, hour 12 reads 12 PM and 13 reads 1 PM. Days 11, 12 and 13 take "th"
  // although 21, 22 and 23 take "st", "nd" and "rd". In the last row month 13 and weekday 7 have
  // no name; their places stay empty but the commas and spaces around them remain.
  const struct {
    SYSTEMTIME time;
    const wchar_t* text;
  } cases[] = {
      {Time(2021, 6, 8, 2, 8, 45), L"Tuesday, June 8th, 2021, 8:45AM"},
      {Time(2021, 6, 8, 2, 0, 5), L"Tuesday, June 8th, 2021, 12:05AM"},
      {Time(2021, 6, 8, 2, 12, 0), L"Tuesday, June 8th, 2021, 12:00PM"},
      {Time(2021, 6, 8, 2, 13, 7), L"Tuesday, June 8th, 2021, 1:07PM"},
      {Time(2021, 1, 1, 5, 23, 59), L"Friday, January 1st, 2021, 11:59PM"},
      {Time(2021, 2, 2, 2, 9, 0), L"Tuesday, February 2nd, 2021, 9:00AM"},
      {Time(2021, 3, 3, 3, 9, 0), L"Wednesday, March 3rd, 2021, 9:00AM"},
      {Time(2021, 4, 11, 0, 9, 0), L"Sunday, April 11th, 2021, 9:00AM"},
      {Time(2021, 5, 12, 3, 9, 0), L"Wednesday, May 12th, 2021, 9:00AM"},
      {Time(2021, 7, 13, 2, 9, 0), L"Tuesday, July 13th, 2021, 9:00AM"},
      {Time(2021, 8, 21, 6, 9, 0), L"Saturday, August 21st, 2021, 9:00AM"},
      {Time(2021, 9, 22, 3, 9, 0), L"Wednesday, September 22nd, 2021, 9:00AM"},
      {Time(2021, 10, 23, 6, 9, 0), L"Saturday, October 23rd, 2021, 9:00AM"},
      {Time(2021, 11, 4, 4, 9, 0), L"Thursday, November 4th, 2021, 9:00AM"},
      {Time(2021, 12, 31, 5, 9, 0), L"Friday, December 31st, 2021, 9:00AM"},
      {Time(2021, 12, 30, 4, 9, 0), L"Thursday, December 30th, 2021, 9:00AM"},
      {Time(2021, 13, 6, 7, 9, 0), L",  6th, 2021, 9:00AM"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Str(u.FormatSystemTime(c.time, b, -1)), c.text);
  EXPECT_EQ(Str(u.FormatSystemDate(Time(2021, 6, 8, 2, 8, 45), b, -1)), L"Tuesday, June 8th, 2021");
  // The length counts the terminator, so 8 leaves room for the seven letters of the weekday.
  EXPECT_EQ(Str(u.FormatSystemDate(Time(2021, 6, 8, 2, 8, 45), b, 8)), L"Tuesday");
  EXPECT_EQ(Str(u.FormatSystemDate(Time(2021, 8, 16, 1, 0, 0), b, -1)), L"Monday, August 16th, 2021");
}

TEST(UnitsCoordText, LogTimeStamps)
{
  TestUnits u;
  CString out;
  // Day, hour, minute and second are padded to two digits on a 24-hour clock, without an AM or PM
  // mark. Month 0 has no name, so day and year meet: 01 and 2021 give 012021.
  const struct {
    SYSTEMTIME time;
    const wchar_t* text;
  } cases[] = {
      {Time(2021, 1, 5, 2, 9, 3, 7), L"05Jan2021_090307"},
      {Time(2021, 6, 8, 2, 8, 45, 18), L"08Jun2021_084518"},
      {Time(2021, 5, 31, 1, 23, 59, 59), L"31May2021_235959"},
      {Time(2021, 9, 1, 3, 0, 0, 0), L"01Sep2021_000000"},
      {Time(2021, 0, 1, 3, 0, 0, 0), L"012021_000000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Str(u.FormatLogTime(c.time, out)), c.text);
}
