// Distance, length, station, area and volume texts of the unit system.
#include "pemrin/PemrinStrings.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/QuantityUnitsText.h"
#include "zentha/Conversions.h"

#include <algorithm>
#include <cmath>

using quantity_text::CopyCount;
using quantity_text::CopyOut;
using quantity_text::Format;
using quantity_text::kWorkArea;

namespace {

// The US survey foot of 1200/3937 m, not the international foot of 0.3048 m. StationText uses it
// both to turn metres into feet and to turn the remaining feet back, so the two steps cancel.
constexpr double kUsSurveyFoot = 0.3048006096012192;
// Compared with the internal value in metres, square metres or cubic metres before any conversion,
// so the limit does not depend on the unit shown. A value of exactly 1e10 is still written as a
// number.
constexpr double kOverflow = 1e10;

// The feet, inches and reduced inch fraction of a distance.
struct FeetInches {
  bool positive;
  int feet;
  int inches;
  int numer;
  int denom;
  // The text writers test this before they read the other members. It is set from about 6.5e8 m,
  // far below kOverflow, because 2147483647 feet are reached there; the negated comparison also
  // sets it for NaN.
  bool overflow;
};

FeetInches SplitFeetInches(double metres, int denominator)
{
  FeetInches f{};
  _mtoftin(metres, denominator, &f.positive, &f.feet, &f.inches, &f.numer, &f.denom);
  // Whole feet beyond the int range cannot be written; such a distance is too large to show.
  f.overflow = !(std::fabs(metres) / kUsSurveyFoot < 2147483647.0);
  return f;
}

// The single character of a fraction in halves, quarters or eighths.
wchar_t FractionCharacter(int numer, int denom)
{
  // Expects a reduced fraction, so numer is odd: in quarters it is 1 or 3, and 5/8 gives (5 - 1) /
  // 2 = 2, the second character after 1/8. Sixteenths are written out by FeetInchesText instead.
  switch (denom) {
  case 2:
    return L'\u00bd';
  case 4:
    return numer == 1 ? L'\u00bc' : L'\u00be';
  case 8:
    return static_cast<wchar_t>(L'\u215b' + (numer - 1) / 2); // 1/8, 3/8, 5/8, 7/8
  default:
    return L'?';
  }
}

// width pads the feet with zeros after the sign: 5 feet in width 2 is 05, and width 0 pads
// nothing.
CString FeetInchesText(const FeetInches& f, int width)
{
  if (f.overflow)
    return PemrinString(10142);
  const wchar_t* sign = f.positive ? L"" : L"-";
  // Tested before the denominators, since a numerator of 0 over 2 would otherwise be written as a
  // half.
  if (f.numer == 0 || f.denom == 0)
    return Format(L"%s%0*i'%i\"", sign, width, f.feet, f.inches);
  if (f.denom == 16)
    return Format(L"%s%0*i'%i %i%c%i\"", sign, width, f.feet, f.inches, f.numer, L'\u2044', 16);
  return Format(L"%s%0*i'%i%c\"", sign, width, f.feet, f.inches, FractionCharacter(f.numer, f.denom));
}

// Writes the form ParseFeetAndInches reads, with points in place of the foot and inch marks: 5
// feet 6 3/16 inches is 5.6.3/16. The minus stands even before 0 feet (-0.6 is minus six inches),
// and the reader looks for it in the text itself, as the integer 0 cannot carry it.
CString FeetInchesEditText(const FeetInches& f)
{
  if (f.overflow)
    return PemrinString(10142);
  const wchar_t* sign = f.positive ? L"" : L"-";
  if (f.numer == 0 || f.denom == 0)
    return Format(L"%s%i.%i", sign, f.feet, f.inches);
  return Format(L"%s%i.%i.%i/%i", sign, f.feet, f.inches, f.numer, f.denom);
}

// Callers have dealt with feet and inches and refused units out of range before this, so anything
// but 0 takes the foot mark.
const wchar_t* DistanceSuffix(int unit)
{
  return unit == 0 ? L"m" : L"'";
}

const wchar_t* LengthSuffix(units_Length unit)
{
  switch (unit) {
  case length_Meters:
    return L"m";
  case length_Feet:
    return L"'";
  case length_Inches:
    return L"\"";
  case length_Centimeters:
    return L"cm";
  default:
    return L"";
  }
}

// Unset values and values beyond the overflow limit, which every quantity text shares; true when
// the text has been written.
bool WriteSpecial(double value, const CString& overflowText, wchar_t* buffer, int length)
{
  // Unset becomes an empty text. Callers must return at once on true, or the number would
  // overwrite the text written here.
  if (value == GEO_UNSET) {
    CopyOut(CString(), buffer, length);
    return true;
  }
  if (std::fabs(value) > kOverflow) {
    CopyOut(overflowText, buffer, length);
    return true;
  }
  return false;
}

} // namespace

// Writes feet and inches whatever distance unit is set. The special values are tested here and not
// through WriteSpecial because this text goes out by CopyCount, which does not fill the rest of
// the buffer with zeros.
wchar_t* CQuantityUnits::FormatFeetAndInches(double metres, wchar_t* buffer, int count, int width) const
{
  if (metres == GEO_UNSET)
    return CopyCount(CString(), buffer, count);
  if (std::fabs(metres) > kOverflow)
    return CopyCount(m_overflowText, buffer, count);
  return CopyCount(FeetInchesText(SplitFeetInches(metres, DistancePrecisionDenominator()), width), buffer,
                   count);
}

wchar_t* CQuantityUnits::FormatFeetAndInchesForEdit(double metres, wchar_t* buffer, int count) const
{
  if (metres == GEO_UNSET)
    return CopyCount(CString(), buffer, count);
  if (std::fabs(metres) > kOverflow)
    return CopyCount(m_overflowText, buffer, count);
  return CopyCount(FeetInchesEditText(SplitFeetInches(metres, DistancePrecisionDenominator())), buffer,
                   count);
}

// unit: a horizontal or vertical distance choice (the two tables are alike); shown: the value
// in that unit.
CString CQuantityUnits::DistanceText(double metres, double shown, int decimals, int unit, bool forEdit) const
{
  // The split starts from metres, not from shown, and its precision comes from
  // DistancePrecisionDenominator; decimals has no effect here.
  if (unit == hdist_FeetInches) {
    const FeetInches f = SplitFeetInches(metres, DistancePrecisionDenominator());
    return forEdit ? FeetInchesEditText(f) : FeetInchesText(f, 0);
  }
  if (unit < hdist_Meters || unit > hdist_FeetInches)
    return CString();
  if (forEdit)
    return Format(L"%.*f", decimals, shown);
  return Format(L"%.*f%s", decimals, shown, DistanceSuffix(unit));
}

// The special values are tested on the metres, before conversion. DistanceText gets both forms:
// feet and inches need the metres, the decimal units the converted number.
wchar_t* CQuantityUnits::FormatHDistance(double value, int decimals, wchar_t* buffer, int length) const
{
  if (WriteSpecial(value, m_overflowText, buffer, length))
    return buffer;
  return CopyOut(DistanceText(value, MetresToHDistance(value), decimals, m_horizontalDistance, false), buffer,
                 length);
}

wchar_t* CQuantityUnits::FormatVDistance(double value, int decimals, wchar_t* buffer, int length) const
{
  if (WriteSpecial(value, m_overflowText, buffer, length))
    return buffer;
  return CopyOut(DistanceText(value, MetresToVDistance(value), decimals, m_verticalDistance, false), buffer,
                 length);
}

wchar_t* CQuantityUnits::FormatHDistanceForEdit(double value, int decimals, wchar_t* buffer, int length) const
{
  if (WriteSpecial(value, m_overflowText, buffer, length))
    return buffer;
  return CopyOut(DistanceText(value, MetresToHDistance(value), decimals, m_horizontalDistance, true), buffer,
                 length);
}

// VDistanceAsEdited reads this text back with ParseVDistance, so its form must stay one that
// reader takes under the same m_verticalDistance.
wchar_t* CQuantityUnits::FormatVDistanceForEdit(double value, int decimals, wchar_t* buffer, int length) const
{
  if (WriteSpecial(value, m_overflowText, buffer, length))
    return buffer;
  return CopyOut(DistanceText(value, MetresToVDistance(value), decimals, m_verticalDistance, true), buffer,
                 length);
}

// Lengths have their own unit table, with inches and centimetres, which DistanceText and its two
// suffixes do not cover.
wchar_t* CQuantityUnits::FormatLength(double value, int decimals, wchar_t* buffer, int length) const
{
  if (WriteSpecial(value, m_overflowText, buffer, length))
    return buffer;
  if (m_length == length_FeetInches)
    return CopyOut(FeetInchesText(SplitFeetInches(value, DistancePrecisionDenominator()), 0), buffer, length);
  if (m_length < length_Meters || m_length > length_FeetInches)
    return CopyOut(CString(), buffer, length);
  return CopyOut(Format(L"%.*f%s", decimals, MetresToLength(value), LengthSuffix(m_length)), buffer, length);
}

wchar_t* CQuantityUnits::FormatLengthForEdit(double value, int decimals, wchar_t* buffer, int length) const
{
  if (WriteSpecial(value, m_overflowText, buffer, length))
    return buffer;
  if (m_length == length_FeetInches)
    return CopyOut(FeetInchesEditText(SplitFeetInches(value, DistancePrecisionDenominator())), buffer,
                   length);
  if (m_length < length_Meters || m_length > length_FeetInches)
    return CopyOut(CString(), buffer, length);
  // Unlike the distance edits, this text keeps its unit mark. ParseLength still reads it, since
  // LeadingNumber stops where the number ends: 12.5cm gives 12.5.
  return CopyOut(Format(L"%.*f%s", decimals, MetresToLength(value), LengthSuffix(m_length)), buffer, length);
}

wchar_t* CQuantityUnits::FormatLengthmm(double value, int decimals, wchar_t* buffer, int length) const
{
  if (WriteSpecial(value, m_overflowText, buffer, length))
    return buffer;
  // Millimetres whatever m_length says: 0.25 m is 250mm with no decimals.
  return CopyOut(Format(L"%.*f%s", decimals, value * 1000.0, L"mm"), buffer, length);
}

// Splits a distance into whole steps and a rest. In metres with steps of 100 and two decimals,
// 1234.567 gives n = 12 and q = 34.567, hence 12+34.57m. The work is done on the magnitude and the
// sign put in front, so -1234.567 is -12+34.57m.
CString CQuantityUnits::StationText(double value, int decimals) const
{
  int step = 0;
  int digits = 0;
  switch (m_stationing) {
  case stationing_100:
    step = 100, digits = 2;
    break;
  case stationing_10:
    step = 10, digits = 1;
    break;
  case stationing_1000:
    step = 1000, digits = 3;
    break;
  default:
    return CString();
  }
  // Half of the last decimal shown, added before the step is cut off. 1199.996 m with two decimals
  // becomes 1200.001 and so station 12 with rest 0; without it the text would be 11+100.00m.
  const double r = 0.5 * std::pow(10.0, -static_cast<double>(decimals));
  const double v = std::fabs(value);
  const wchar_t* sign = value < 0 ? L"-" : L"";
  if (m_horizontalDistance == hdist_FeetInches) {
    const double feet = v / kUsSurveyFoot + r / 12;
    double n = std::trunc(feet / step);
    // The half unit only serves to choose the step and is taken off again here. The rest goes back
    // to metres because SplitFeetInches takes metres.
    const double rest = std::fabs(feet - n * step - r / 12) * kUsSurveyFoot;
    FeetInches f = SplitFeetInches(rest, DistancePrecisionDenominator());
    // The rest rounded to the inch fraction may reach a whole step (99'11.99" in halves is 100'0"):
    // that is the next station, as the half unit added above does it for a decimal rest.
    if (f.feet >= step) {
      ++n;
      f.feet -= step;
    }
    return Format(L"%s%lld+", sign, static_cast<long long>(n)) + FeetInchesText(f, digits);
  }
  if (m_horizontalDistance < hdist_Meters || m_horizontalDistance > hdist_FeetInches)
    return CString();
  const double h = r + MetresToHDistance(v);
  const double n = std::trunc(h / step);
  // A rest below the half unit is a value the half unit carried into the step: nothing of it is
  // shown (its distance to the half unit would print as one more unit when it is none).
  const double q = std::max(0.0, h - n * step - r);
  // The station number can exceed an int: 1e10 m in feet with steps of 10 gives about 3.3e9. With
  // steps of 100 and two decimals the field width is 5, so a rest of 4.5 is padded to 04.50.
  return Format(L"%s%lld+%0*.*f%s", sign, static_cast<long long>(n), digits + 1 + decimals, decimals, q,
                DistanceSuffix(m_horizontalDistance));
}

wchar_t* CQuantityUnits::FormatStationing(double value, int decimals, wchar_t* buffer, int length) const
{
  if (WriteSpecial(value, m_overflowText, buffer, length))
    return buffer;
  if (m_stationing == stationing_Plain) {
    wchar_t work[kWorkArea];
    // Length -1 writes at most 64 characters and the terminator, which is just what work holds;
    // the caller's length is applied by the copy that follows.
    FormatHDistance(value, decimals, work, -1);
    return CopyOut(work, buffer, length);
  }
  return CopyOut(quantity_text::Cut(StationText(value, decimals)), buffer, length);
}

wchar_t* CQuantityUnits::FormatArea(double value, int decimals, wchar_t* buffer, int length) const
{
  // The limit applies to square metres, so in hectares the overflow text starts above 1000000 ha.
  if (WriteSpecial(value, m_overflowText, buffer, length))
    return buffer;
  const double shown = SquareMetresToArea(value);
  switch (m_area) {
  case area_SquareMeters:
    return CopyOut(Format(L"%0.*f%s%s", decimals, shown, L"m", PemrinString(10133).GetString()), buffer,
                   length);
  case area_SquareFeet:
    return CopyOut(Format(L"%0.*f%s%s", decimals, shown, L"ft", PemrinString(10133).GetString()), buffer,
                   length);
  case area_Acres:
    return CopyOut(Format(L"%0.*f%s", decimals, shown, L"ac"), buffer, length);
  case area_Hectares:
    return CopyOut(Format(L"%0.*f%s", decimals, shown, L"ha"), buffer, length);
  default:
    return CopyOut(CString(), buffer, length);
  }
}

// Works as FormatArea does, with the limit in cubic metres; a unit outside the two cases gives an
// empty text.
wchar_t* CQuantityUnits::FormatVolume(double value, int decimals, wchar_t* buffer, int length) const
{
  if (WriteSpecial(value, m_overflowText, buffer, length))
    return buffer;
  const double shown = CubicMetresToVolume(value);
  switch (m_volume) {
  case volume_CubicMeters:
    return CopyOut(Format(L"%0.*f%s%s", decimals, shown, L"m", PemrinString(10028).GetString()), buffer,
                   length);
  case volume_CubicYards:
    return CopyOut(Format(L"%0.*f%s%s", decimals, shown, L"yd", PemrinString(10028).GetString()), buffer,
                   length);
  default:
    return CopyOut(CString(), buffer, length);
  }
}

const wchar_t* CQuantityUnits::FormatFloatQuantity(double value, CString& out, int decimals, units_Type type,
                                                   bool forEdit) const
{
  wchar_t work[kWorkArea];
  // Any other type leaves out as it came in, and that content is returned.
  if (type == type_HorizontalDistance)
    out = forEdit ? FormatHDistanceForEdit(value, decimals, work, kWorkArea)
                  : FormatHDistance(value, decimals, work, kWorkArea);
  else if (type == type_VerticalDistance)
    out = forEdit ? FormatVDistanceForEdit(value, decimals, work, kWorkArea)
                  : FormatVDistance(value, decimals, work, kWorkArea);
  // The pointer belongs to out, not to work, and holds until out is changed or destroyed.
  return out.GetString();
}
