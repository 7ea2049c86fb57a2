// The seven quantities an asphalt compactor measures and shows, as compile-time traits: XML name,
// display name, units with names and symbols, conversions, formatting, default decimals and the
// optional settings each quantity's machine-file record carries. No state.
#pragma once

#include "platform/base/String.h"

#include <utility>

enum AsphaltCompactorQuantity : int {
  ACQ_NONE = 0,
  ACQ_STIFFNESS = 1,
  ACQ_TEMPERATURE = 2,
  ACQ_SPEED = 3,
  ACQ_FREQUENCY = 4,
  ACQ_AMPLITUDE = 5,
  ACQ_DIRECTION = 6,
  ACQ_PASS_COUNT = 7,
};

// Unit enumerations of the compactor quantities; 0 is no unit in each.
enum units_Density : int {
  UNITS_DENSITY_NONE = 0,
  UNITS_DENSITY_PERCENT = 1,
  UNITS_DENSITY_MN_PER_M = 2,
  UNITS_DENSITY_UNITLESS = 3,
  UNITS_DENSITY_MN_PER_M2 = 4
};
enum units_Temperature : int {
  UNITS_TEMPERATURE_NONE = 0,
  UNITS_TEMPERATURE_CELSIUS = 1,
  UNITS_TEMPERATURE_FAHRENHEIT = 2
};
enum units_Speed : int {
  UNITS_SPEED_NONE = 0,
  UNITS_SPEED_KM_PER_HOUR = 1,
  UNITS_SPEED_M_PER_SECOND = 2,
  UNITS_SPEED_MILES_PER_HOUR = 3,
  UNITS_SPEED_FEET_PER_MINUTE = 4
};
enum units_Frequency : int { UNITS_FREQUENCY_NONE = 0, UNITS_FREQUENCY_HERTZ = 1, UNITS_FREQUENCY_VPM = 2 };
enum units_Amplitude : int { UNITS_AMPLITUDE_NONE = 0, UNITS_AMPLITUDE_MILLIMETRES = 1 };

namespace pemrin_compactor {

CString XmlName(int quantity);
CString DisplayName(int quantity);
CString UnitText(int quantity, int unit, bool symbol);
bool Convert(int quantity, int from, int to, double value, double& out, bool relative);
CString Format(int quantity, int unit, double value, int decimals);

// The members every quantity with units shares.
template <int Q, class U> struct QuantityWithUnits {
  using Units = U;
  static constexpr U NullUnits = static_cast<U>(0);
  static constexpr bool HasUnits = true;
  static constexpr bool HasXmlStorage = true;
  static constexpr bool HasTextOverlayDisplay = true;

  static CString xmlName() { return XmlName(Q); }
  static CString displayName() { return DisplayName(Q); }
  static CString unitName(U unit) { return UnitText(Q, unit, false); }
  static CString unitSymbol(U unit) { return UnitText(Q, unit, true); }
  // Converts an absolute value; false (output untouched) when a unit is 0 or the units cannot be converted.
  static bool convert(U from, U to, double value, double& out)
  {
    return Convert(Q, from, to, value, out, false);
  }
  // Converts a difference of values (no offset).
  static bool convertRelative(U from, U to, double value, double& out)
  {
    return Convert(Q, from, to, value, out, true);
  }
  // The value with the unit's symbol ("%.*f %s"), without one when the symbol is empty; unit 0 gives "".
  static CString format(U unit, double value, int decimals) { return Format(Q, unit, value, decimals); }
};

} // namespace pemrin_compactor

template <int Q> struct AsphaltCompactorQuantityTraits;

template <>
struct AsphaltCompactorQuantityTraits<ACQ_STIFFNESS> : pemrin_compactor::QuantityWithUnits<1, units_Density> {
  static constexpr int DefaultPrecision = 1;
  static constexpr bool HasBoundsField = true;
  static constexpr bool HasDisplayRangeField = true;
  static constexpr bool HasUseAbsoluteValueField = false;
};

template <>
struct AsphaltCompactorQuantityTraits<ACQ_TEMPERATURE>
    : pemrin_compactor::QuantityWithUnits<2, units_Temperature> {
  static constexpr int DefaultPrecision = 1;
  static constexpr bool HasBoundsField = true;
  static constexpr bool HasDisplayRangeField = false;
  static constexpr bool HasUseAbsoluteValueField = false;
};

template <>
struct AsphaltCompactorQuantityTraits<ACQ_SPEED> : pemrin_compactor::QuantityWithUnits<3, units_Speed> {
  static constexpr int DefaultPrecision = 1;
  static constexpr bool HasBoundsField = true;
  static constexpr bool HasDisplayRangeField = false;
  static constexpr bool HasUseAbsoluteValueField = true;
};

template <>
struct AsphaltCompactorQuantityTraits<ACQ_FREQUENCY>
    : pemrin_compactor::QuantityWithUnits<4, units_Frequency> {
  static constexpr int DefaultPrecision = 1;
  static constexpr bool HasBoundsField = true;
  static constexpr bool HasDisplayRangeField = false;
  static constexpr bool HasUseAbsoluteValueField = false;
};

template <>
struct AsphaltCompactorQuantityTraits<ACQ_AMPLITUDE>
    : pemrin_compactor::QuantityWithUnits<5, units_Amplitude> {
  static constexpr int DefaultPrecision = 2;
  static constexpr bool HasBoundsField = true;
  static constexpr bool HasDisplayRangeField = false;
  static constexpr bool HasUseAbsoluteValueField = false;
};

template <> struct AsphaltCompactorQuantityTraits<ACQ_DIRECTION> {
  static constexpr bool HasUnits = false;
  static constexpr bool HasXmlStorage = false;
  static constexpr bool HasTextOverlayDisplay = true;
  static CString xmlName() { return pemrin_compactor::XmlName(ACQ_DIRECTION); }
  static CString displayName() { return pemrin_compactor::DisplayName(ACQ_DIRECTION); }
  // "Forward" or "Reverse".
  static CString format(bool forward);
};

template <> struct AsphaltCompactorQuantityTraits<ACQ_PASS_COUNT> {
  static constexpr bool HasUnits = false;
  static constexpr bool HasXmlStorage = false;
  static constexpr bool HasTextOverlayDisplay = true;
  static CString xmlName() { return pemrin_compactor::XmlName(ACQ_PASS_COUNT); }
  static CString displayName() { return pemrin_compactor::DisplayName(ACQ_PASS_COUNT); }
  // The count as "%u".
  static CString format(unsigned int count);
};

struct AsphaltCompactorQuantityFactory {
  // The quantity whose XML name equals the text (case-sensitive); ACQ_NONE when none does.
  static AsphaltCompactorQuantity XmlNameToEnum(const CString& name);
  // ACQ_NONE for a disabled entry, else the quantity of its name.
  static AsphaltCompactorQuantity XmlEntryToEnum(const std::pair<CString, bool>& entry);
};
