/*
 * Pins how lengths in metres, areas and volumes become text in the chosen unit, and what is left
 * in the caller's buffer. A test sets the unit, stationing or precision on a TestUnits, then
 * passes metric values, so the expected text covers conversion, rounding and suffix at once. Cases
 * shared by the formatters are an unset value, which gives empty text, a value beyond the limit,
 * which gives "Too large", and a short buffer, which cuts the text. Feet with inches and stations
 * get their own tables because rounding there can carry into the next foot or station.
 */
#include "UnitsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace units_test;

TEST(UnitsDistanceText, BufferRulesForUnsetOverflowAndShortBuffers)
{
  TestUnits u;
  u.SetHorizontalDistance(hdist_Meters);
  wchar_t b[80];

  // The marker character makes untouched places visible, so the checks can tell a zeroed character
  // from one that was not written.
  std::fill(std::begin(b), std::end(b), L'#');
  EXPECT_EQ(Str(u.FormatHDistance(GEO_UNSET, 3, b, 10)), L"");
  EXPECT_TRUE(std::all_of(b, b + 10, [](wchar_t c) { return c == 0; })) << "the rest of the length is zeroed";
  EXPECT_EQ(b[10], L'#') << "nothing beyond the length";

  // The limit is on the size of the value, whatever its sign. The message obeys the buffer length
  // like any other text: length 4 leaves three letters and the terminator.
  EXPECT_EQ(Str(u.FormatHDistance(2e10, 3, b, -1)), L"Too large");
  EXPECT_EQ(Str(u.FormatHDistance(-2e10, 3, b, -1)), L"Too large");
  EXPECT_EQ(Str(u.FormatHDistance(2e10, 3, b, 4)), L"Too");
  EXPECT_EQ(Str(u.FormatHDistance(1e10, 0, b, -1)), L"10000000000m") << "the limit itself is shown";
  // The full text would be 1.000m; a length of 4 keeps three characters, and a length of 1 holds
  // the terminator alone.
  EXPECT_EQ(Str(u.FormatHDistance(1.0, 3, b, 4)), L"1.0");
  EXPECT_EQ(Str(u.FormatHDistance(1.0, 3, b, 1)), L"");

  // A length above 65 counts as 65: no more than 65 characters are touched.
  std::fill(std::begin(b), std::end(b), L'#');
  u.FormatHDistance(1.0, 3, b, 80);
  EXPECT_EQ(Str(b), L"1.000m");
  // Index 64 is the last of the 65 characters and is zeroed; index 65 is the first one beyond
  // them.
  EXPECT_EQ(b[64], 0);
  EXPECT_EQ(b[65], L'#');

  // A text longer than the work area stops at 64 characters.
  EXPECT_EQ(Str(u.FormatHDistance(1.0, 100, b, -1)).size(), 64u);

  // Lengths that cannot hold a terminator write nothing.
  b[0] = L'#';
  u.FormatHDistance(1.0, 3, b, 0);
  // A length of -1 stands for the default length, but -5 does not: it writes nothing, just like 0.
  u.FormatHDistance(1.0, 3, b, -5);
  EXPECT_EQ(b[0], L'#');
  EXPECT_EQ(u.FormatHDistance(1.0, 3, nullptr, -1), nullptr);
}

TEST(UnitsDistanceText, DistancesAndLengthsCarryTheirSuffix)
{
  TestUnits u;
  wchar_t b[66];
  // One plain number serves as both the horizontal and the vertical unit, which works because the
  // two enumerations use the same values for the same units. The sign survives rounding to zero,
  // as in -0.000m. Feet with inches ignore the decimals argument and take their inch fraction from
  // the distance precision.
  const struct {
    int unit;
    double metres;
    int decimals;
    const wchar_t* text;
  } distances[] = {
      {hdist_Meters, 12.3456, 3, L"12.346m"},
      {hdist_Meters, -0.0004, 3, L"-0.000m"},
      {hdist_USSurveyFeet, 40.5 * kUsFoot, 2, L"40.50'"},
      {hdist_IntFeet, 0.3048 * 3, 1, L"3.0'"},
      {hdist_FeetInches, FeetInches(5, 3), 3, L"5'3\""},
  };
  for (const auto& c : distances) {
    u.SetHorizontalDistance(static_cast<units_HorizontalDistance>(c.unit));
    u.SetVerticalDistance(static_cast<units_VerticalDistance>(c.unit));
    EXPECT_EQ(Str(u.FormatHDistance(c.metres, c.decimals, b, -1)), c.text) << c.unit;
    EXPECT_EQ(Str(u.FormatVDistance(c.metres, c.decimals, b, -1)), c.text) << c.unit;
  }
  // The vertical distance follows its own unit.
  u.SetHorizontalDistance(hdist_Meters);
  u.SetVerticalDistance(vdist_IntFeet);
  EXPECT_EQ(Str(u.FormatVDistance(0.3048, 2, b, -1)), L"1.00'");

  // The edit text differs from the display text for feet with inches alone: 5'3½" becomes 5.3.1/2.
  // The other units keep their suffix in the edit form too.
  const struct {
    units_Length unit;
    double metres;
    int decimals;
    const wchar_t* text;
    const wchar_t* edit;
  } lengths[] = {
      {length_Meters, 1.5, 3, L"1.500m", L"1.500m"},
      {length_Feet, 2 * kUsFoot, 2, L"2.00'", L"2.00'"},
      {length_Inches, 3 * kUsInch, 1, L"3.0\"", L"3.0\""},
      {length_Centimeters, 0.123, 1, L"12.3cm", L"12.3cm"},
      {length_FeetInches, FeetInches(5, 3.5), 1, L"5'3\u00bd\"", L"5.3.1/2"},
  };
  for (const auto& c : lengths) {
    u.SetLength(c.unit);
    EXPECT_EQ(Str(u.FormatLength(c.metres, c.decimals, b, -1)), c.text) << c.unit;
    EXPECT_EQ(Str(u.FormatLengthForEdit(c.metres, c.decimals, b, -1)), c.edit) << c.unit;
  }
  // The loop above leaves feet with inches as the length unit, so this also shows that the
  // millimetre text does not follow that choice.
  EXPECT_EQ(Str(u.FormatLengthmm(0.0125, 1, b, -1)), L"12.5mm");
}

TEST(UnitsDistanceText, FeetAndInchesWithEveryFraction)
{
  TestUnits u;
  wchar_t b[66];
  // The precision picks the inch fraction: whole, halves, quarters, eighths, sixteenths. At
  // sixteenths 3.2 inches is 51.2 parts, rounded to 51, which is 3 3/16; 3.5 inches is 8/16 and
  // reduces to ½. Rounding 11.6 inches up gives 12, so 5 feet becomes 6'0". The literal
  // 1.6129032258064515 is 63.5 US survey inches. Negative zero keeps its minus sign.
  const struct {
    units_Precision precision;
    double metres;
    const wchar_t* text;
    const wchar_t* edit;
  } cases[] = {
      {prec_0dp, FeetInches(5, 3), L"5'3\"", L"5.3"},
      {prec_0dp, FeetInches(5, 3.2), L"5'3\"", L"5.3"},
      {prec_0dp, FeetInches(5, 11.6), L"6'0\"", L"6.0"},
      {prec_1dp, 1.6129032258064515, L"5'3\u00bd\"", L"5.3.1/2"},
      {prec_2dp, FeetInches(5, 3.25), L"5'3\u00bc\"", L"5.3.1/4"},
      {prec_2dp, FeetInches(5, 3.75), L"5'3\u00be\"", L"5.3.3/4"},
      {prec_3dp, FeetInches(5, 3.125), L"5'3\u215b\"", L"5.3.1/8"},
      {prec_3dp, FeetInches(5, 3.375), L"5'3\u215c\"", L"5.3.3/8"},
      {prec_3dp, FeetInches(5, 3.625), L"5'3\u215d\"", L"5.3.5/8"},
      {prec_3dp, FeetInches(5, 3.875), L"5'3\u215e\"", L"5.3.7/8"},
      {prec_3dp, FeetInches(5, 3.5), L"5'3\u00bd\"", L"5.3.1/2"},
      {prec_4dp, FeetInches(5, 3 + 5.0 / 16), L"5'3 5\u204416\"", L"5.3.5/16"},
      {prec_4dp, FeetInches(5, 3.2), L"5'3 3\u204416\"", L"5.3.3/16"},
      {prec_4dp, FeetInches(5, 3.5), L"5'3\u00bd\"", L"5.3.1/2"},
      {prec_0dp, -FeetInches(5, 3), L"-5'3\"", L"-5.3"},
      {prec_1dp, -1.6129032258064515, L"-5'3\u00bd\"", L"-5.3.1/2"},
      {prec_0dp, -0.0, L"-0'0\"", L"-0.0"},
  };
  for (const auto& c : cases) {
    u.SetHorizontalDistance(hdist_FeetInches);
    u.SetVerticalDistance(vdist_FeetInches);
    u.SetDistancePrecision(c.precision);
    EXPECT_EQ(Str(u.FormatFeetAndInches(c.metres, b, 66, 0)), c.text) << c.precision << " " << c.metres;
    // The 3 passed here has no effect in this unit: the text must equal the one above, which
    // follows the distance precision of the row.
    EXPECT_EQ(Str(u.FormatHDistance(c.metres, 3, b, -1)), c.text);
    EXPECT_EQ(Str(u.FormatFeetAndInchesForEdit(c.metres, b, 66)), c.edit);
    EXPECT_EQ(Str(u.FormatHDistanceForEdit(c.metres, 3, b, -1)), c.edit);
    EXPECT_EQ(Str(u.FormatVDistanceForEdit(c.metres, 3, b, -1)), c.edit);
  }
  // Whole feet beyond the int range cannot be shown as such.
  EXPECT_EQ(Str(u.FormatFeetAndInches(9e9, b, 66, 0)), L"Too large");
  EXPECT_EQ(Str(u.FormatHDistanceForEdit(-9e9, 3, b, -1)), L"Too large");
  // The first ten characters are the whole feet; the inches after them are left out of the
  // comparison.
  EXPECT_EQ(Str(u.FormatFeetAndInches(6e8, b, 66, 0)).substr(0, 10), L"1968500000");

  // Width pads the feet; the count bounds what is written.
  u.SetDistancePrecision(prec_0dp);
  EXPECT_EQ(Str(u.FormatFeetAndInches(FeetInches(5, 3), b, 66, 3)), L"005'3\"");
  // The count includes the terminator, so 3 leaves two characters, here the foot digit and its
  // mark.
  EXPECT_EQ(Str(u.FormatFeetAndInches(FeetInches(5, 3), b, 3, 0)), L"5'");
  EXPECT_EQ(Str(u.FormatFeetAndInchesForEdit(FeetInches(15, 3), b, 3)), L"15");
}

TEST(UnitsDistanceText, StationsInEveryStepAndUnit)
{
  TestUnits u;
  wchar_t b[66];
  // The value is split by the step: 1234.567 at 100 is station 12 and rest 34.567. The rest is
  // padded with zeros; without decimals it is one digit wider than the step needs, so 105 reads
  // 1+005. A minus sign stays in front even when the station is 0, as in -0+50.000. For feet with
  // inches, 11.99 inches round to 12 at eighths and carry on to the next station, while 11.9 round
  // to 11⅞ and do not.
  const struct {
    units_HorizontalDistance unit;
    units_Stationing stationing;
    double metres;
    int decimals;
    const wchar_t* text;
  } cases[] = {
      {hdist_Meters, stationing_100, 1234.567, 3, L"12+34.567m"},
      {hdist_Meters, stationing_1000, 1234.567, 3, L"1+234.567m"},
      {hdist_Meters, stationing_10, 1234.567, 3, L"123+4.567m"},
      {hdist_Meters, stationing_100, 99.9996, 3, L"1+00.000m"},
      {hdist_Meters, stationing_100, 99.9994, 3, L"0+99.999m"},
      {hdist_Meters, stationing_100, -1234.567, 3, L"-12+34.567m"},
      {hdist_Meters, stationing_100, -50, 3, L"-0+50.000m"},
      {hdist_Meters, stationing_100, 105, 0, L"1+005m"},
      {hdist_Meters, stationing_100, 0, 2, L"0+00.00m"},
      {hdist_Meters, stationing_Plain, 1234.567, 3, L"1234.567m"},
      {hdist_USSurveyFeet, stationing_100, 1234.567 * kUsFoot, 3, L"12+34.567'"},
      {hdist_IntFeet, stationing_1000, 2500 * 0.3048, 1, L"2+500.0'"},
      {hdist_FeetInches, stationing_100, FeetInches(1234, 6), 3, L"12+34'6\""},
      {hdist_FeetInches, stationing_100, -FeetInches(50, 0), 3, L"-0+50'0\""},
      {hdist_FeetInches, stationing_1000, FeetInches(1005, 0), 3, L"1+005'0\""},
      // A rest that rounds up to a whole step of feet and inches is the next station.
      {hdist_FeetInches, stationing_100, FeetInches(99, 11.99), 3, L"1+00'0\""},
      {hdist_FeetInches, stationing_100, -FeetInches(199, 11.99), 3, L"-2+00'0\""},
      {hdist_FeetInches, stationing_10, FeetInches(9, 11.97), 3, L"1+0'0\""},
      {hdist_FeetInches, stationing_1000, FeetInches(1999, 11.99), 0, L"2+000'0\""},
      {hdist_FeetInches, stationing_100, FeetInches(99, 11.9), 3, L"0+99'11\u215e\""},
      {hdist_Meters, stationing_10, 1234, 0, L"123+04m"},
      // More stations than an int holds.
      {hdist_IntFeet, stationing_10, 3e10 * 0.3048, 0, L"3000000000+00'"},
  };
  for (const auto& c : cases) {
    u.SetHorizontalDistance(c.unit);
    u.SetStationing(c.stationing);
    // The 1e10 limit applies to metres, not to the converted value: the last row is 3e10 feet, yet
    // its 9.144e9 metres are still shown.
    EXPECT_EQ(Str(u.FormatStationing(c.metres, c.decimals, b, -1)), c.text) << c.metres;
  }
  u.SetHorizontalDistance(hdist_Meters);
  u.SetStationing(stationing_Plain);
  // Plain stationing and split stationing are cut the same way, even right after the plus sign.
  EXPECT_EQ(Str(u.FormatStationing(1234.567, 3, b, 5)), L"1234");
  u.SetStationing(stationing_100);
  EXPECT_EQ(Str(u.FormatStationing(1234.567, 3, b, 4)), L"12+");
  EXPECT_EQ(Str(u.FormatStationing(GEO_UNSET, 3, b, -1)), L"");
  EXPECT_EQ(Str(u.FormatStationing(3e10, 3, b, -1)), L"Too large");
  // An unknown stationing gives empty text; it does not fall back to the plain form.
  u.SetStationing(static_cast<units_Stationing>(9));
  EXPECT_EQ(Str(u.FormatStationing(1.0, 3, b, -1)), L"");
}

// A station half a last decimal short of a whole step rounds up to the step itself: its rest is
// nothing, not one more unit of the last decimal (99.995 at two decimals is 1+00.00, not 1+00.01).
TEST(UnitsDistanceText, StationHalfADecimalShortOfAStepIsTheStep)
{
  TestUnits u;
  wchar_t b[66];
  // The carry has to raise the station and clear the rest together: 1099.995 at two decimals
  // becomes station 11 with rest 00.00. None of the .995 values is exact in a double, so the rows
  // vary size, sign, step and unit to reach the half with different binary errors. The neighbours
  // guard the other side: 99.9949 must not carry, and 99.995 at three decimals needs no rounding.
  const struct {
    units_HorizontalDistance unit;
    units_Stationing stationing;
    double metres;
    int decimals;
    const wchar_t* text;
  } cases[] = {
      {hdist_Meters, stationing_100, 99.995, 2, L"1+00.00m"},
      {hdist_Meters, stationing_100, 1099.995, 2, L"11+00.00m"},
      {hdist_Meters, stationing_100, 99.9995, 3, L"1+00.000m"},
      {hdist_Meters, stationing_100, -99.995, 2, L"-1+00.00m"},
      {hdist_Meters, stationing_1000, 999.995, 2, L"1+000.00m"},
      {hdist_Meters, stationing_1000, 1999.995, 2, L"2+000.00m"},
      {hdist_Meters, stationing_10, 9.995, 2, L"1+0.00m"},
      {hdist_USSurveyFeet, stationing_100, 99.995 * kUsFoot, 2, L"1+00.00'"},
      // Neighbours that do not reach the step keep their digits.
      {hdist_Meters, stationing_100, 99.9949, 2, L"0+99.99m"},
      {hdist_Meters, stationing_100, 99.995, 3, L"0+99.995m"},
      {hdist_Meters, stationing_100, 100.004, 2, L"1+00.00m"},
      {hdist_Meters, stationing_100, 100.006, 2, L"1+00.01m"},
  };
  for (const auto& c : cases) {
    u.SetHorizontalDistance(c.unit);
    u.SetStationing(c.stationing);
    // The decimals belong in the message because 99.995 metres appears with two and with three.
    EXPECT_EQ(Str(u.FormatStationing(c.metres, c.decimals, b, -1)), c.text) << c.metres << " " << c.decimals;
  }
}

TEST(UnitsDistanceText, AreasAndVolumes)
{
  TestUnits u;
  wchar_t b[66];
  // Input is in square metres whatever the unit shown: 25000 at 10000 per hectare gives 2.5ha.
  const struct {
    units_Area unit;
    double squareMetres;
    int decimals;
    const wchar_t* text;
  } areas[] = {
      {area_SquareMeters, 12.35, 2, L"12.35m\u00b2"},
      {area_SquareFeet, 12.35, 2, L"132.93ft\u00b2"},
      {area_Acres, 4046.8561188869207, 2, L"1.00ac"},
      {area_Hectares, 25000, 1, L"2.5ha"},
  };
  for (const auto& c : areas) {
    u.SetArea(c.unit);
    EXPECT_EQ(Str(u.FormatArea(c.squareMetres, c.decimals, b, -1)), c.text) << c.unit;
  }
  u.SetVolume(volume_CubicYards);
  // One cubic metre is about 1.308 cubic yards, hence 1.3 at one decimal.
  EXPECT_EQ(Str(u.FormatVolume(1.0, 1, b, -1)), L"1.3yd\u00b3");
  u.SetVolume(volume_CubicMeters);
  EXPECT_EQ(Str(u.FormatVolume(1.0, 1, b, -1)), L"1.0m\u00b3");
  EXPECT_EQ(Str(u.FormatVolume(GEO_UNSET, 1, b, -1)), L"");
  // The area unit is still hectares here, where -2e10 square metres would be just -2000000. The
  // text is "Too large" all the same, so the limit is tested on the square metres before
  // conversion.
  EXPECT_EQ(Str(u.FormatArea(-2e10, 1, b, -1)), L"Too large");
}

TEST(UnitsDistanceText, FloatQuantityByType)
{
  TestUnits u;
  u.SetHorizontalDistance(hdist_Meters);
  u.SetVerticalDistance(vdist_IntFeet);
  CString out = L"kept";
  // Type 2 is neither of the two distance types, so the string keeps its old content. That differs
  // from an unset value of a known type, which empties the string in the last check.
  EXPECT_EQ(Str(u.FormatFloatQuantity(1.5, out, 2, static_cast<units_Type>(2), false)), L"kept");
  EXPECT_EQ(Str(u.FormatFloatQuantity(1.5, out, 2, type_HorizontalDistance, false)), L"1.50m");
  // The final flag drops the unit suffix; conversion and rounding stay the same, as the 0.3048
  // metres show with 1.0' and 1.0.
  EXPECT_EQ(Str(u.FormatFloatQuantity(1.5, out, 2, type_HorizontalDistance, true)), L"1.50");
  EXPECT_EQ(Str(u.FormatFloatQuantity(0.3048, out, 1, type_VerticalDistance, false)), L"1.0'");
  EXPECT_EQ(Str(u.FormatFloatQuantity(0.3048, out, 1, type_VerticalDistance, true)), L"1.0");
  EXPECT_EQ(Str(u.FormatFloatQuantity(GEO_UNSET, out, 1, type_VerticalDistance, true)), L"");
}

TEST(UnitsDistanceText, UnitOutsideItsTableGivesEmptyText)
{
  TestUnits u;
  wchar_t b[66];
  // Values above and below the unit tables are both tried, since either would index outside them.
  // The display text and the edit text both have to come back empty.
  u.SetHorizontalDistance(static_cast<units_HorizontalDistance>(4));
  u.SetLength(static_cast<units_Length>(-1));
  u.SetArea(static_cast<units_Area>(5));
  EXPECT_EQ(Str(u.FormatHDistance(1.0, 3, b, -1)), L"");
  EXPECT_EQ(Str(u.FormatHDistanceForEdit(1.0, 3, b, -1)), L"");
  EXPECT_EQ(Str(u.FormatLength(1.0, 3, b, -1)), L"");
  EXPECT_EQ(Str(u.FormatArea(1.0, 3, b, -1)), L"");
}
