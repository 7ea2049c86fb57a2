// Property: for random values in every unit of every edit, the typing form and the keypad text
// read back to the value within the resolution of the form (angles modulo the turns the edit
// brings them into). Values include negatives and values next to 0 and 360 degrees, +-90 and
// +-180 degrees.
#include "pemrin/tests/EditTestSupport.h"

#include <cmath>
#include <optional>
#include <random>

using namespace edittest;

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDegree = kPi / 180;
constexpr double kSecond = kDegree / 3600;
// In metres. Twelve of these make 1200 / 3937 m, the US survey foot.
constexpr double kUsInch = 100.0 / 3937.0;
constexpr int kSamples = 300;

// Gives the protected forms of an edit to the test; no window is needed for them.
template <class E> class Probe : public E {
public:
  // Refresh brings the display text in line with m_value, which the caller has just changed. When
  // TypingForm returns false there is no separate form for typing, and the display text stands in
  // for it.
  CString Typing()
  {
    this->Refresh();
    CString text;
    if (!this->TypingForm(text))
      text = this->m_pText;
    return text;
  }
  CString Keypad()
  {
    this->Refresh();
    return this->KeypadText();
  }
  // Leaves the parsed number in m_value, overwriting the value the text was made from.
  void Read(const CString& text) { this->ReadBack(text.GetString()); }
};

// The distance between two angles on the circle.
double AngleGap(double a, double b)
{
  // Whole turns are dropped first, then the shorter way round is taken: 359.9 and 0.1 degrees
  // differ by 359.8, which gives a gap of 0.2.
  const double d = std::fmod(std::fabs(a - b), 2 * kPi);
  return std::min(d, 2 * kPi - d);
}

class EditRoundTrip : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The units are kept before BaselineUnits changes them, so that the reset in TearDown puts the
    // earlier state back.
    m_units.emplace();
    BaselineUnits(Units());
  }
  void TearDown() override { m_units.reset(); }
  static CQuantityUnits& Units() { return *CQuantityUnits::Instance(); }

  double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(m_random); }

  // Random angles over several turns both ways, and the edges.
  std::vector<double> Angles()
  {
    // The edges are picked to round across a seam. 0.05 seconds below a full turn rounds up to 360
    // degrees in whole seconds, 359.9 degrees does so in whole degrees, and 0.4 seconds rounds
    // down to 0. -1e-12 lies just below zero, where a form may show a negative nothing or almost a
    // full turn.
    std::vector<double> v = {
        0.0, 1e-12, -1e-12,      2 * kPi - 1e-12, 2 * kPi - 0.05 * kSecond, kPi / 2,      -kPi / 2,
        kPi, -kPi,  kPi - 1e-12, 3 * kPi / 2,     359.9 * kDegree,          0.4 * kSecond};
    for (int i = 0; i < kSamples; ++i)
      v.push_back(Uniform(-4 * kPi, 4 * kPi));
    return v;
  }

  // Runs both forms of `edit` for each value: `check(value, readBack, form)`.
  template <class E, class V, class Check>
  void Forms(Probe<E>& edit, const std::vector<V>& values, Check check)
  {
    for (const V value : values) {
      for (bool keypad : {false, true}) {
        // Set again for each form, because reading back the typing form has already replaced it.
        edit.m_value = value;
        const CString form = keypad ? edit.Keypad() : edit.Typing();
        edit.Read(form);
        check(value, edit.m_value, form);
        // HasFailure covers the whole test, so after one failed check this call and later ones
        // stop at their next check instead of reporting hundreds of values.
        if (HasFailure())
          return;
      }
    }
  }

  // The seed is fixed and the test framework builds a new fixture for each test, so a failing
  // value comes up again on the next run and does not depend on which tests ran before.
  std::mt19937_64 m_random{20240917};

private:
  std::optional<dlgtest::KeptUnits> m_units;
};

} // namespace

TEST_F(EditRoundTrip, DistancesReadBackWithinTheirForm)
{
  std::vector<double> values = {0.0, -0.0004, 1e-9, 1234.56789};
  for (int i = 0; i < kSamples; ++i)
    values.push_back(Uniform(-20000, 20000));
  // The same number is cast to the horizontal and the vertical unit, and the tolerance for both
  // comes from the horizontal one, so the two enumerations must list their units in the same
  // order.
  for (int unit = hdist_Meters; unit <= hdist_FeetInches; ++unit) {
    for (int precision = prec_0dp; precision <= prec_4dp; ++precision) {
      SCOPED_TRACE(::testing::Message() << "unit " << unit << " precision " << precision);
      Units().SetHorizontalDistance(static_cast<units_HorizontalDistance>(unit));
      Units().SetVerticalDistance(static_cast<units_VerticalDistance>(unit));
      Units().SetDistancePrecision(static_cast<units_Precision>(precision));
      const int denominator = Units().DistancePrecisionDenominator();
      // Half the smallest step of the form, in metres. Feet and inches step by 1 / denominator
      // inch, so eighths allow 1/16 inch; a denominator of 0 stands for whole inches and allows
      // half an inch. Other units are written with four decimals whatever the display precision,
      // which allows 0.05 mm in metres.
      const double resolution = unit == hdist_FeetInches ? kUsInch / (denominator ? 2 * denominator : 2)
                                                         : 0.5e-4 * Units().HDistanceToMetres(1.0);
      // The small factor and the 1e-9 leave room for floating-point error when a value lies
      // exactly halfway between two steps.
      auto within = [&](double value, double back, const CString& form) {
        EXPECT_NEAR(back, value, resolution * 1.0001 + 1e-9) << form.GetString();
      };
      Probe<CHorizontalDistanceEdit> h;
      Forms(h, values, within);
      Probe<CVerticalDistanceEdit> v;
      Forms(v, values, within);
      Probe<CStationingEdit> s;
      // Stations are written with three decimals rather than four, so their tolerance is ten times
      // wider except in feet and inches.
      const double stationResolution =
          unit == hdist_FeetInches ? resolution : 0.5e-3 * Units().HDistanceToMetres(1.0);
      Forms(s, values, [&](double value, double back, const CString& form) {
        EXPECT_NEAR(back, value, stationResolution * 1.0001 + 1e-9) << form.GetString();
      });
    }
  }
  for (int unit = length_Meters; unit <= length_FeetInches; ++unit) {
    SCOPED_TRACE(::testing::Message() << "length unit " << unit);
    Units().SetLength(static_cast<units_Length>(unit));
    // Lengths in feet and inches go to the nearest eighth, which leaves an error of up to 1/16
    // inch.
    const double resolution = unit == length_FeetInches ? kUsInch / 16 : 0.5e-4 * Units().LengthToMetres(1.0);
    Probe<CLengthEdit> l;
    Forms(l, values, [&](double value, double back, const CString& form) {
      EXPECT_NEAR(back, value, resolution * 1.0001 + 1e-9) << form.GetString();
    });
    Probe<CLengthEditmm> mm;
    Forms(mm, values, [&](double value, double back, const CString& form) {
      // Four decimals of a millimetre: half a step is 0.5e-4 mm, or 0.5e-7 m, whatever the length
      // unit of this pass.
      EXPECT_NEAR(back, value, 0.5e-7 + 1e-12 * std::fabs(value)) << form.GetString();
    });
  }
}

TEST_F(EditRoundTrip, NumbersReadBackWithinTheirDisplay)
{
  // With two decimals, -0.004 rounds to zero from below, 0.005 lies on a rounding boundary, and
  // 99999.995 may carry into a sixth digit before the point.
  std::vector<double> values = {0.0, -0.004, 0.005, 99999.995};
  for (int i = 0; i < kSamples; ++i)
    values.push_back(Uniform(-1e6, 1e6));
  for (int unit = area_SquareMeters; unit <= area_Hectares; ++unit) {
    Units().SetArea(static_cast<units_Area>(unit));
    // Half of the second decimal in the unit shown, converted to square metres because m_value is
    // stored in them.
    const double resolution = 0.005 * Units().AreaToSquareMetres(1.0);
    Probe<CAreaEdit> a;
    Forms(a, values, [&](double value, double back, const CString& form) {
      EXPECT_NEAR(back, value, resolution * 1.0001 + 1e-9 * std::fabs(value))
          << unit << " " << form.GetString();
    });
  }
  for (int unit = volume_CubicMeters; unit <= volume_CubicYards; ++unit) {
    Units().SetVolume(static_cast<units_Volume>(unit));
    const double resolution = 0.005 * Units().VolumeToCubicMetres(1.0);
    Probe<CVolumeEdit> v;
    Forms(v, values, [&](double value, double back, const CString& form) {
      EXPECT_NEAR(back, value, resolution * 1.0001 + 1e-9 * std::fabs(value))
          << unit << " " << form.GetString();
    });
  }
  for (int precision : {0, 1, 3, 6}) {
    Probe<CRealEdit> r;
    r.SetPrecision(precision);
    Forms(r, values, [&](double value, double back, const CString& form) {
      // Half a step of the last decimal: 0.5 for precision 0 and 0.0005 for precision 3.
      EXPECT_NEAR(back, value, 0.5 * std::pow(10.0, -precision) * 1.0001 + 1e-12 * std::fabs(value))
          << form.GetString();
    });
  }
  Probe<CPercentEdit> p;
  Forms(p, values, [&](double value, double back, const CString& form) {
    EXPECT_NEAR(back, value, 0.5 + 1e-12 * std::fabs(value)) << form.GetString();
  });
  // The fixed values and the random range both stop at INT_MAX - 1, so INT_MAX itself must not be
  // added without checking how the edit treats it.
  std::vector<int> integers = {0, -1, INT_MIN, INT_MAX - 1};
  for (int i = 0; i < kSamples; ++i)
    integers.push_back(std::uniform_int_distribution<int>(INT_MIN, INT_MAX - 1)(m_random));
  Probe<CIntegerEdit> n;
  Forms(n, integers,
        [&](int value, int back, const CString& form) { EXPECT_EQ(back, value) << form.GetString(); });
}

TEST_F(EditRoundTrip, AnglesReadBackWithinTheirForm)
{
  // Drawn once, so the passes below run the same angles through each unit.
  const std::vector<double> values = Angles();
  auto turned = [](double tolerance) {
    // The tolerance is captured by value because the returned check outlives the call that made
    // it.
    return [tolerance](double value, double back, const CString& form) {
      EXPECT_LE(AngleGap(back, value), tolerance) << value << " " << form.GetString();
    };
  };
  for (int unit = bearings_DMS; unit <= bearings_Degrees; ++unit) {
    SCOPED_TRACE(::testing::Message() << "bearing unit " << unit);
    Units().SetBearings(static_cast<units_Bearings>(unit));
    Probe<CBearingEdit> b;
    const bool dms = unit == bearings_DMS || unit == bearings_Quadrant;
    const double tolerance = dms ? 0.5 * kSecond * 1.001 : 0.5e-4 * Units().BearingToRadians(1.0) * 1.001;
    Forms(b, values, [&](double value, double back, const CString& form) {
      // Degrees-minutes-seconds and quadrant bearings come back within one turn, so 450 degrees
      // returns as 90 and only the distance on the circle can be compared. In the other units 450
      // returns as 450, and the plain difference must be small too.
      if (dms) {
        EXPECT_GE(back, 0.0) << "into one turn";
        EXPECT_LT(back, 2 * kPi);
      } else {
        EXPECT_NEAR(back, value, tolerance) << "gons and degrees keep their turns";
      }
      EXPECT_LE(AngleGap(back, value), tolerance) << value << " " << form.GetString();
    });
  }
  for (int unit = angles_DMS; unit <= angles_Degrees; ++unit) {
    SCOPED_TRACE(::testing::Message() << "angle unit " << unit);
    Units().SetAngles(static_cast<units_Angles>(unit));
    const bool dms = unit == angles_DMS;
    const double fine = dms ? 0.5 * kSecond * 1.001 : 0.5e-4 * Units().AngleToRadians(1.0) * 1.001;
    Probe<CHorizontalAngleEdit> h;
    Forms(h, values, [&](double value, double back, const CString& form) {
      // Unlike bearings, horizontal angles come back within one turn in each of the units tried.
      EXPECT_GE(back, 0.0) << form.GetString();
      EXPECT_LT(back, 2 * kPi) << form.GetString();
      EXPECT_LE(AngleGap(back, value), fine) << value << " " << form.GetString();
    });
    Probe<CVerticalAngleEdit> v;
    Forms(v, values, turned(fine));
    Probe<CCoarseAngleEdit> c;
    // Coarse angles are written in whole units, so half a unit may be lost.
    Forms(c, values, turned(0.5 * Units().AngleToRadians(1.0) * 1.0001));
  }
  Probe<CSignedAngleDegreesEdit> s;
  Forms(s, values, [&](double value, double back, const CString& form) {
    // The range is open at -180 and closed at +180 degrees, so -180 must come back as +180, which
    // is the same direction on the circle.
    EXPECT_GT(back, -kPi) << form.GetString();
    EXPECT_LE(back, kPi) << form.GetString();
    EXPECT_LE(AngleGap(back, value), 0.5 * kDegree * 1.0001) << value << " " << form.GetString();
  });
}

TEST_F(EditRoundTrip, LatitudesAndLongitudesReadBackWithinTheirForm)
{
  for (const double limit : {90.0, 180.0}) {
    // Both ends of the range are tried, with values so close below the upper end that they round
    // up to it. They may reach the limit but not pass it.
    std::vector<double> values = {limit * kDegree,
                                  -limit * kDegree,
                                  (limit - 1e-9) * kDegree,
                                  0.0,
                                  -1e-12,
                                  (limit - 0.000001 / 3600) * kDegree};
    for (int i = 0; i < kSamples; ++i)
      values.push_back(Uniform(-limit, limit) * kDegree);
    for (int unit = angles_DMS; unit <= angles_Degrees; ++unit) {
      SCOPED_TRACE(::testing::Message() << "limit " << limit << " unit " << unit);
      Units().SetAngles(static_cast<units_Angles>(unit));
      // Seconds carry five decimals and the other units nine, and half of the last decimal may be
      // lost.
      const double tolerance =
          unit == angles_DMS ? 0.5e-5 * kSecond * 1.001 : 0.5e-9 * Units().AngleToRadians(1.0) * 1.001;
      auto within = [&](double value, double back, const CString& form) {
        // A plain difference is used, as these values do not wrap: a result on the far side of the
        // range would be an error.
        EXPECT_NEAR(back, value, tolerance + 1e-15) << form.GetString();
        EXPECT_LE(std::fabs(back), limit * kDegree);
      };
      if (limit == 90.0) {
        Probe<CLatitudeEdit> e;
        Forms(e, values, within);
      } else {
        Probe<CLongitudeEdit> e;
        Forms(e, values, within);
      }
    }
  }
}

TEST_F(EditRoundTrip, GradesReadBackWithinTheirForm)
{
  std::vector<double> values = {0.02, -0.02, std::atan(1.0), -std::atan(0.5)};
  for (int i = 0; i < kSamples; ++i) {
    // Slopes stay at least 0.01 away from zero, because a rise-to-run grade is written as 1 /
    // grade and grows without bound as the slope nears zero. Odd and even samples take opposite
    // signs.
    const double slope = Uniform(0.01, 1.2);
    values.push_back(i % 2 ? slope : -slope);
  }
  for (int unit = grade_Percent; unit <= grade_PerMille; ++unit) {
    for (int precision = prec_0dp; precision <= prec_4dp; ++precision) {
      SCOPED_TRACE(::testing::Message() << "grade unit " << unit << " precision " << precision);
      Units().SetGrade(static_cast<units_Grade>(unit));
      Units().SetGradePrecision(static_cast<units_Precision>(precision));
      // Compared in what the forms write: the grade number, or the run of a rise-to-run grade.
      auto shown = [&](double slope) {
        const double g = Units().RadiansToGrade(slope);
        return unit == grade_RiseRun ? 1 / g : g;
      };
      Probe<CGradeEdit> g;
      for (bool keypad : {false, true}) {
        // The keypad text has three decimals at each precision, while the typing form follows
        // GradientPrecision. This difference is why the loop is written out here instead of going
        // through Forms, whose check is not told which form it got.
        const double resolution = keypad ? 0.0005 : 0.5 * std::pow(10.0, -Units().GradientPrecision());
        for (double value : values) {
          g.m_value = value;
          const CString form = keypad ? g.Keypad() : g.Typing();
          g.Read(form);
          ASSERT_NEAR(shown(g.m_value), shown(value), resolution * 1.0001 + 1e-9) << form.GetString();
        }
      }
    }
  }
  Probe<CPercentGradeEdit> p;
  Forms(p, values, [&](double value, double back, const CString& form) {
    // The percent grade has one decimal, so the comparison is in percent with half of 0.1 allowed.
    EXPECT_NEAR(std::tan(back) * 100, std::tan(value) * 100, 0.05 * 1.0001) << form.GetString();
  });
}
