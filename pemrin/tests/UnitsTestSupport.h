// Test helpers for the unit system: an instance the test owns and the text of a buffer call.
#pragma once

#include "pemrin/QuantityUnits.h"

#include <cmath>
#include <string>

namespace units_test {

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kDegree = 0.017453292519943295;
inline constexpr double kGon = 0.015707963267948967;
inline constexpr double kUsFoot = 0.3048006096012192;
inline constexpr double kUsInch = 0.0254000508001016;

// An instance with the defaults that is neither the process-wide nor a registered private one.
class TestUnits : public CQuantityUnits {
public:
  TestUnits() = default;
  explicit TestUnits(CXMLSiteFile& file) : CQuantityUnits(file) {}
  ~TestUnits() override = default;
};

// Degrees, minutes and seconds in radians (the sign of the degrees applies to the whole angle).
inline double Dms(double deg, double min, double sec)
{
  const double r = (std::abs(deg) + min / 60 + sec / 3600) * kDegree;
  return deg < 0 ? -r : r;
}

// Feet, inches and a fraction of an inch in metres.
inline double FeetInches(double feet, double inches)
{
  return (feet * 12 + inches) * kUsInch;
}

inline std::wstring Str(const wchar_t* text)
{
  return text == nullptr ? std::wstring(L"(null)") : std::wstring(text);
}

} // namespace units_test
