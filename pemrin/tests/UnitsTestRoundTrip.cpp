// Every edit text the unit system writes reads back to the value it shows, within what the
// display resolves; and neither depends on the process locale.
#include "UnitsTestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <optional>
#include <string>
#include <vector>

#include <stdlib.h>

using namespace units_test;

namespace {

// Distances from millimetres to beyond a hundred kilometres, both signs.
std::vector<double> DistanceSweep()
{
  std::vector<double> values = {0.0,        1e-4,     0.0005,       0.3048,    1.0,
                                12.3456789, 99.99951, 1234.5678901, 987654.321};
  for (double v = 0.0137; v < 2e5; v *= 3.1)
    values.push_back(v);
  const std::size_t n = values.size();
  for (std::size_t i = 0; i < n; ++i)
    values.push_back(-values[i]);
  return values;
}

// Angles over more than a turn, including values near whole seconds and minutes.
std::vector<double> AngleSweep()
{
  std::vector<double> values = {0.0, Dms(10, 29, 59.6), Dms(359, 59, 59.6), Dms(89, 59, 59.99)};
  for (double v = 0.00123; v < 2 * kPi; v += 0.0731)
    values.push_back(v);
  return values;
}

double TurnDifference(double a, double b)
{
  const double d = std::remainder(a - b, 2 * kPi);
  return std::fabs(d);
}

} // namespace

TEST(UnitsRoundTrip, DistanceEditTextsReadBackInEveryUnitAndPrecision)
{
  TestUnits u;
  wchar_t b[66];
  for (int unit = 0; unit <= 3; ++unit) {
    for (int p = 0; p <= 4; ++p) {
      u.SetHorizontalDistance(static_cast<units_HorizontalDistance>(unit));
      u.SetVerticalDistance(static_cast<units_VerticalDistance>(unit));
      u.SetDistancePrecision(static_cast<units_Precision>(p));
      const double half = u.VDistanceResolution() / 2 * (1 + 1e-9) + 1e-12;
      for (double v : DistanceSweep()) {
        const std::wstring h = u.FormatHDistanceForEdit(v, u.HDistPrecision(), b, -1);
        EXPECT_NEAR(u.ParseDistance(h.c_str()), v, half)
            << unit << " " << p << " '" << std::string(h.begin(), h.end());
        const std::wstring vt = u.FormatVDistanceForEdit(v, u.VDistPrecision(), b, -1);
        EXPECT_NEAR(u.ParseVDistance(vt.c_str()), v, half) << unit << " " << p;
        if (unit != hdist_FeetInches) {
          // The display text carries a suffix that the parser passes over.
          const std::wstring shown = u.FormatHDistance(v, u.HDistPrecision(), b, -1);
          EXPECT_NEAR(u.ParseDistance(shown.c_str()), v, half) << unit << " " << p;
        }
      }
    }
  }
}

TEST(UnitsRoundTrip, LengthEditTextsReadBackInEveryUnit)
{
  TestUnits u;
  wchar_t b[66];
  for (int unit = 0; unit <= 4; ++unit) {
    u.SetLength(static_cast<units_Length>(unit));
    for (int p = 0; p <= 4; ++p) {
      u.SetDistancePrecision(static_cast<units_Precision>(p)); // the inch fraction of feet and inches
      const int decimals = u.LengthPrecision();
      const double half = unit == length_FeetInches ? (u.DistancePrecisionDenominator() == 0
                                                           ? kUsInch
                                                           : kUsInch / u.DistancePrecisionDenominator()) /
                                                          2
                                                    : u.LengthToMetres(std::pow(10.0, -decimals)) / 2;
      for (double v : DistanceSweep()) {
        const std::wstring t = u.FormatLengthForEdit(v, decimals, b, -1);
        EXPECT_NEAR(u.ParseLength(t.c_str()), v, half * (1 + 1e-9) + 1e-12) << unit << " " << p;
      }
    }
  }
}

// A value as its edit text reads it back is the value rounded to what the edit shows, in the
// unit of its own kind of distance; a text with no number gives the value itself.
TEST(UnitsRoundTrip, DistancesAsEditedAreTheValuesTheirEditsShow)
{
  enum Kind { Horizontal, Vertical, Length };
  const struct {
    Kind kind;
    int unit;
    units_Precision precision;
    double value;
    int decimals;
    double expected;
  } cases[] = {
      // 0.02 m shows as 0.0656 ft, a hair below.
      {Horizontal, hdist_USSurveyFeet, prec_3dp, 0.02, 4, 0.0656 * kUsFoot},
      {Horizontal, hdist_Meters, prec_3dp, 1.23456, 3, 1.235},
      {Horizontal, hdist_IntFeet, prec_3dp, 1.0, 2, 3.28 * 0.3048},
      // Feet and inches round to the inch fraction of the precision, whatever the decimals.
      {Horizontal, hdist_FeetInches, prec_2dp, 0.3, 0, FeetInches(0, 11.75)},
      // 0.1 m shows as 0'4" in halves of an inch, a hair beyond.
      {Vertical, vdist_FeetInches, prec_1dp, 0.1, 1, FeetInches(0, 4)},
      {Vertical, vdist_USSurveyFeet, prec_3dp, 0.1, 1, 0.3 * kUsFoot},
      {Vertical, vdist_Meters, prec_3dp, -0.1234, 2, -0.12},
      // 0.06 m shows as 0.20 ft, a hair beyond.
      {Length, length_Feet, prec_3dp, 0.06, 2, 0.2 * kUsFoot},
      {Length, length_Centimeters, prec_3dp, 0.01234, 1, 0.012},
      {Length, length_Inches, prec_3dp, 0.1, 0, 4 * kUsInch},
      {Length, length_FeetInches, prec_1dp, 0.1, 2, FeetInches(0, 4)},
      // No number in the edit text: the value itself.
      {Horizontal, hdist_USSurveyFeet, prec_3dp, GEO_UNSET, 4, GEO_UNSET},
      {Vertical, vdist_Meters, prec_3dp, 2e10, 2, 2e10},
      {Length, length_Feet, prec_3dp, -3e10, 2, -3e10},
  };
  for (const auto& c : cases) {
    TestUnits u;
    u.SetDistancePrecision(c.precision);
    double got = 0;
    switch (c.kind) {
    case Horizontal:
      u.SetHorizontalDistance(static_cast<units_HorizontalDistance>(c.unit));
      got = u.HDistanceAsEdited(c.value, c.decimals);
      break;
    case Vertical:
      u.SetVerticalDistance(static_cast<units_VerticalDistance>(c.unit));
      got = u.VDistanceAsEdited(c.value, c.decimals);
      break;
    case Length:
      u.SetLength(static_cast<units_Length>(c.unit));
      got = u.LengthAsEdited(c.value, c.decimals);
      break;
    }
    EXPECT_NEAR(got, c.expected, 1e-12) << c.kind << " " << c.unit << " " << c.value;
  }
}

TEST(UnitsRoundTrip, BearingEditTextsReadBackInEveryUnit)
{
  TestUnits u;
  wchar_t b[66];
  const struct {
    units_Bearings unit;
    double tolerance; // half of what the edit text resolves
  } units[] = {{bearings_DMS, 0.5 / 3600 * kDegree},
               {bearings_Quadrant, 0.5 / 3600 * kDegree},
               {bearings_Gons, 0.00005 * kGon},
               {bearings_Degrees, 0.00005 * kDegree}};
  for (const auto& c : units) {
    u.SetBearings(c.unit);
    for (double v : AngleSweep()) {
      const std::wstring t = u.FormatAngleForEdit(v, b, -1);
      const double back = u.ParseBearing(t.c_str());
      EXPECT_LE(TurnDifference(back, v), c.tolerance * (1 + 1e-6))
          << c.unit << " " << v << " '" << std::string(t.begin(), t.end()) << "'";
      if (c.unit == bearings_DMS || c.unit == bearings_Quadrant) {
        EXPECT_GE(back, 0.0);
        EXPECT_LT(back, 2 * kPi);
      }
    }
  }
}

TEST(UnitsRoundTrip, GradeEditTextsReadBackInEveryUnitAndPrecision)
{
  TestUnits u;
  wchar_t b[66];
  for (int g = 0; g <= 3; ++g) {
    u.SetGrade(static_cast<units_Grade>(g));
    for (int p = 0; p <= 4; ++p) {
      for (double slope = -1.4; slope <= 1.4; slope += 0.0537) {
        if (std::fabs(slope) < 0.001)
          continue; // level: run : rise and rise : run saturate
        const std::wstring t = u.FormatGradeForEdit(slope, p, b, -1);
        const double back = u.ParseGrade(t.c_str());
        // Compare the numbers the edit shows: the grade value, or the run per rise.
        double shown = u.RadiansToGrade(slope);
        double read = u.RadiansToGrade(back);
        if (g == grade_RiseRun) {
          shown = 1 / shown;
          read = 1 / read;
        }
        EXPECT_NEAR(read, shown, 0.5 * std::pow(10.0, -p) * (1 + 1e-9) + 1e-9 * std::fabs(shown))
            << g << " " << p << " " << slope;
      }
    }
  }
}

TEST(UnitsRoundTrip, LatitudeAndLongitudeEditTextsReadBackInEveryUnit)
{
  TestUnits u;
  CString out;
  const struct {
    units_Angles unit;
    double tolerance;
  } units[] = {{angles_DMS, 0.5e-5 / 3600 * kDegree},
               {angles_Gons, 0.5e-9 * kGon},
               {angles_Degrees, 0.5e-9 * kDegree}};
  for (const auto& c : units) {
    u.SetAngles(c.unit);
    for (double v = -kPi / 2; v <= kPi / 2; v += 0.0123) {
      u.FormatLatitudeForEdit(v, out);
      EXPECT_NEAR(u.ParseLatitude(out), v, c.tolerance * 1.01 + 1e-15) << c.unit << " " << v;
    }
    for (double v = -kPi + 1e-9; v <= kPi; v += 0.0247) {
      u.FormatLongitudeForEdit(v, out);
      EXPECT_NEAR(u.ParseLongitude(out), v, c.tolerance * 1.01 + 1e-15) << c.unit << " " << v;
    }
  }
}

// --- Locale independence ---

namespace {

// A number format with a comma as decimal point and points between thousands.
class CommaDecimal : public std::numpunct<wchar_t> {
protected:
  wchar_t do_decimal_point() const override { return L','; }
  wchar_t do_thousands_sep() const override { return L'.'; }
  std::string do_grouping() const override { return "\3"; }
};
class CommaDecimalNarrow : public std::numpunct<char> {
protected:
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

// Switches the process to a comma-decimal locale for the lifetime of the object: the C++ global
// locale always, and the C library's locale to German (installed, or compiled for the test into a
// private folder when the machine has the locale sources but not the locale).
class CommaLocale {
public:
  CommaLocale()
  {
    saved_ = std::locale();
    savedC_ = std::setlocale(LC_ALL, nullptr);
    std::locale::global(
        std::locale(std::locale(std::locale::classic(), new CommaDecimal), new CommaDecimalNarrow));
    cLocale_ = SetCommaCLocale() || (CompileGermanLocale() && SetCommaCLocale());
  }
  ~CommaLocale()
  {
    std::setlocale(LC_ALL, savedC_.c_str());
    std::locale::global(saved_);
    if (!folder_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(folder_, ignored);
      if (savedLocPath_)
        setenv("LOCPATH", savedLocPath_->c_str(), 1);
      else
        unsetenv("LOCPATH");
    }
  }
  bool CLocaleChanged() const { return cLocale_; }

private:
  static bool SetCommaCLocale()
  {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
      if (std::setlocale(LC_ALL, name) != nullptr && std::localeconv()->decimal_point[0] == ',')
        return true;
    return false;
  }
  bool CompileGermanLocale()
  {
    if (!std::filesystem::exists("/usr/share/i18n/locales/de_DE"))
      return false;
    std::string pattern = (std::filesystem::temp_directory_path() / "units-locale-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
      return false;
    folder_ = pattern;
    const std::string command = "localedef -i de_DE -f UTF-8 '" + folder_ + "/de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
      return false;
    if (const char* old = std::getenv("LOCPATH"))
      savedLocPath_ = old;
    setenv("LOCPATH", folder_.c_str(), 1);
    return true;
  }

  std::locale saved_;
  std::string savedC_;
  std::string folder_;
  std::optional<std::string> savedLocPath_;
  bool cLocale_ = false;
};

} // namespace

TEST(UnitsLocale, TextsAndParsingIgnoreTheProcessLocale)
{
  TestUnits u;
  u.SetHorizontalDistance(hdist_Meters);
  u.SetGrade(grade_RiseRun);
  u.SetBearings(bearings_Gons);
  wchar_t b[66];
  CString out;

  const auto check = [&] {
    EXPECT_EQ(Str(u.FormatHDistance(1234.5, 3, b, -1)), L"1234.500m");
    EXPECT_EQ(Str(u.FormatStationing(1234.567, 3, b, -1)), L"12+34.567m");
    EXPECT_EQ(Str(u.FormatGrade(0.1, 2, b, -1)), L"1:9.97");
    EXPECT_EQ(Str(u.FormatBearing(kPi, b, -1, 4)), L"200.0000G");
    EXPECT_EQ(Str(u.FormatLatitudeForEdit(Dms(45, 30, 15.12345), out)), L"45.301512345");
    EXPECT_DOUBLE_EQ(u.ParseDistance(L"1.5"), 1.5);
    EXPECT_DOUBLE_EQ(u.ParseBearing(L"200.5"), 200.5 * kGon);
    EXPECT_NEAR(u.ParseLatitude(L"45.301512345"), Dms(45, 30, 15.12345), 1e-13);
  };
  check();
  {
    CommaLocale comma;
    if (!comma.CLocaleChanged())
      std::printf("note: no comma-decimal C locale on this machine; the C++ global locale is changed only\n");
    else
      EXPECT_EQ(std::localeconv()->decimal_point[0], ',') << "the C library's locale is in force";
    check();
  }
  check();
}
