/*
 * Pins down the per-quantity traits, one specialisation for each ACQ_ value, and the factory that
 * maps XML names back to those values. Conversions report success as a bool and hand the result
 * back through a reference, so both are checked together. Formatting and name lookups have no
 * error result: an unknown or absent unit shows up as an empty string. The tests share no state
 * and can run in any order.
 */
#include "pemrin/AsphaltCompactorQuantity.h"

#include <gtest/gtest.h>

#include <functional>

using Stiffness = AsphaltCompactorQuantityTraits<ACQ_STIFFNESS>;
using Temperature = AsphaltCompactorQuantityTraits<ACQ_TEMPERATURE>;
using Speed = AsphaltCompactorQuantityTraits<ACQ_SPEED>;
using Frequency = AsphaltCompactorQuantityTraits<ACQ_FREQUENCY>;
using Amplitude = AsphaltCompactorQuantityTraits<ACQ_AMPLITUDE>;
using Direction = AsphaltCompactorQuantityTraits<ACQ_DIRECTION>;
using PassCount = AsphaltCompactorQuantityTraits<ACQ_PASS_COUNT>;

TEST(AsphaltCompactorQuantity, ConversionsBetweenUnits)
{
  // For a refused conversion, expected holds -1, the value the output starts with, so the row also
  // proves that the output was left alone.
  struct Case {
    const char* name;
    std::function<bool(double&)> convert;
    bool ok;
    double expected;
  };
  // The mile counts as 1609 m, so 60 mph is 60 x 1.609 = 96.54 km/h. Equal units are no guarantee
  // of success: MN/m to MN/m passes the value through, while NONE to NONE is refused.
  const Case cases[] = {
      {"km/h to mph",
       [](double& o) { return Speed::convert(UNITS_SPEED_KM_PER_HOUR, UNITS_SPEED_MILES_PER_HOUR, 100, o); },
       true, 100.0 * 1000.0 / 1609.0},
      {"mph to km/h",
       [](double& o) { return Speed::convert(UNITS_SPEED_MILES_PER_HOUR, UNITS_SPEED_KM_PER_HOUR, 60, o); },
       true, 96.54},
      {"m/s to ft/min",
       [](double& o) { return Speed::convert(UNITS_SPEED_M_PER_SECOND, UNITS_SPEED_FEET_PER_MINUTE, 1, o); },
       true, 196.850394},
      {"ft/min to km/h",
       [](double& o) {
         // 196.850394 ft/min is 1 m/s, hence 3.6 km/h. Speed scales have no offset, so a relative
         // conversion scales like an absolute one.
         return Speed::convertRelative(UNITS_SPEED_FEET_PER_MINUTE, UNITS_SPEED_KM_PER_HOUR, 196.850394, o);
       },
       true, 3.6},
      {"speed unit 5",
       [](double& o) { return Speed::convert(static_cast<units_Speed>(5), UNITS_SPEED_KM_PER_HOUR, 1, o); },
       false, -1},
      {"F to C",
       [](double& o) {
         // (212 - 32) x 5 / 9 = 100.
         return Temperature::convert(UNITS_TEMPERATURE_FAHRENHEIT, UNITS_TEMPERATURE_CELSIUS, 212, o);
       },
       true, 100},
      {"C to F",
       [](double& o) {
         return Temperature::convert(UNITS_TEMPERATURE_CELSIUS, UNITS_TEMPERATURE_FAHRENHEIT, -40, o);
       },
       true, -40},
      {"F to C difference",
       [](double& o) {
         // A difference is scaled without the 32 degree offset: 18 x 5 / 9 = 10. As an absolute
         // temperature, 18 °F would be about -7.8 °C.
         return Temperature::convertRelative(UNITS_TEMPERATURE_FAHRENHEIT, UNITS_TEMPERATURE_CELSIUS, 18, o);
       },
       true, 10},
      {"VPM to Hz",
       [](double& o) { return Frequency::convert(UNITS_FREQUENCY_VPM, UNITS_FREQUENCY_HERTZ, 1800, o); },
       true, 30},
      {"Hz to VPM",
       [](double& o) { return Frequency::convertRelative(UNITS_FREQUENCY_HERTZ, UNITS_FREQUENCY_VPM, 2, o); },
       true, 120},
      {"stiffness MN/m to MN/m2",
       [](double& o) { return Stiffness::convert(UNITS_DENSITY_MN_PER_M, UNITS_DENSITY_MN_PER_M2, 1, o); },
       false, -1},
      {"stiffness same unit",
       [](double& o) { return Stiffness::convert(UNITS_DENSITY_MN_PER_M, UNITS_DENSITY_MN_PER_M, 35.5, o); },
       true, 35.5},
      {"amplitude no unit",
       [](double& o) { return Amplitude::convert(UNITS_AMPLITUDE_NONE, UNITS_AMPLITUDE_NONE, 1, o); }, false,
       -1},
      {"speed to no unit",
       [](double& o) { return Speed::convert(UNITS_SPEED_KM_PER_HOUR, UNITS_SPEED_NONE, 1, o); }, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double out = -1;
    EXPECT_EQ(c.convert(out), c.ok);
    // The tolerance is tight enough to fix the factors themselves: 60 / 0.3048 differs from the
    // expected 196.850394 by about 3e-7 and would fail.
    EXPECT_NEAR(out, c.expected, 1e-9);
  }
}

TEST(AsphaltCompactorQuantity, FormatsWithTheUnitSymbol)
{
  // UNITLESS still prints the number, with no trailing space, whereas NONE below gives no text at
  // all.
  EXPECT_EQ(Stiffness::format(UNITS_DENSITY_UNITLESS, 12.345, 1), L"12.3");
  EXPECT_EQ(Stiffness::format(UNITS_DENSITY_MN_PER_M, 12.345, 2), L"12.35 MN/m");
  EXPECT_EQ(Stiffness::format(UNITS_DENSITY_NONE, 12.345, 2), L"");
  EXPECT_EQ(Temperature::format(UNITS_TEMPERATURE_CELSIUS, 140, 0), L"140 \u00b0C");
  EXPECT_EQ(Amplitude::format(UNITS_AMPLITUDE_MILLIMETRES, 0.5, Amplitude::DefaultPrecision), L"0.50 mm");
  EXPECT_EQ(Direction::format(false), L"Reverse");
  EXPECT_EQ(Direction::format(true), L"Forward");
  EXPECT_EQ(PassCount::format(12), L"12");
  // The largest 32-bit unsigned value; formatted as signed it would come out as -1.
  EXPECT_EQ(PassCount::format(4294967295u), L"4294967295");
}

TEST(AsphaltCompactorQuantity, NamesAndUnitTexts)
{
  EXPECT_EQ(Stiffness::xmlName(), L"Stiffness");
  // The XML name and the displayed name differ here, so one can't be used in place of the other.
  EXPECT_EQ(Stiffness::displayName(), L"ICMV");
  EXPECT_EQ(PassCount::xmlName(), L"PassCount");
  EXPECT_EQ(Speed::unitName(UNITS_SPEED_FEET_PER_MINUTE), L"Feet/Minute (ft/min)");
  EXPECT_EQ(Speed::unitSymbol(UNITS_SPEED_MILES_PER_HOUR), L"mph");
  EXPECT_EQ(Stiffness::unitSymbol(UNITS_DENSITY_UNITLESS), L"");
  EXPECT_EQ(Stiffness::unitName(UNITS_DENSITY_UNITLESS), L"Unitless");
  // 3 is no known frequency unit; the lookup answers with empty text.
  EXPECT_EQ(Frequency::unitName(static_cast<units_Frequency>(3)), L"");
  EXPECT_EQ(Amplitude::unitSymbol(UNITS_AMPLITUDE_NONE), L"");
  // These are checked while compiling, so a changed flag breaks the build before any test runs.
  static_assert(Stiffness::HasDisplayRangeField && !Temperature::HasDisplayRangeField);
  static_assert(Speed::HasUseAbsoluteValueField && !Frequency::HasUseAbsoluteValueField);
  static_assert(!Direction::HasXmlStorage && !PassCount::HasUnits && PassCount::HasTextOverlayDisplay);
}

TEST(AsphaltCompactorQuantity, FactoryMapsXmlNames)
{
  using Factory = AsphaltCompactorQuantityFactory;
  EXPECT_EQ(Factory::XmlNameToEnum(L"PassCount"), ACQ_PASS_COUNT);
  // Matching is case-sensitive, and an unknown name gives ACQ_NONE.
  EXPECT_EQ(Factory::XmlNameToEnum(L"passcount"), ACQ_NONE);
  EXPECT_EQ(Factory::XmlNameToEnum(L"Stiffness"), ACQ_STIFFNESS);
  EXPECT_EQ(Factory::XmlNameToEnum(L""), ACQ_NONE);
  // The flag beside the name must be true; otherwise even a known name maps to ACQ_NONE.
  EXPECT_EQ(Factory::XmlEntryToEnum({L"Speed", false}), ACQ_NONE);
  EXPECT_EQ(Factory::XmlEntryToEnum({L"Speed", true}), ACQ_SPEED);
}
