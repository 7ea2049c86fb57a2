// The conversions between a port record's field encodings and the value types a caller reads and
// writes them as, written out rule by rule so that no conversion is left to what C++ leaves
// undefined (a floating-point value out of an integer's range, a double beyond float's range):
//   same type: unchanged;
//   integer to integer: sign- or zero-extended by the source, then the destination's low bits;
//   integer to floating point: the nearest value, unsigned sources as unsigned numbers;
//   floating point to integer: truncated toward zero into a signed 32-bit intermediate (8-, 16-
//     and signed 32-bit destinations) or a signed 64-bit one (unsigned 32-bit and 64-bit
//     destinations); NaN and values that do not fit give the intermediate's most negative value;
//     the destination then takes the intermediate's low bits;
//   double to float: the nearest value (infinity beyond float's range);
//   anything to bool: whether it differs from zero (NaN is true); bool to numbers: 1 or 0.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace McLib {

template <class To, class From> To ConvertField(From value)
{
  if constexpr (std::is_same_v<To, From>) {
    return value;
  } else if constexpr (std::is_same_v<To, bool>) {
    return value != 0;
  } else if constexpr (std::is_same_v<From, bool>) {
    return static_cast<To>(value ? 1 : 0);
  } else if constexpr (std::is_integral_v<From>) {
    // Integral conversions are modular in C++20; integer to floating point rounds to nearest.
    return static_cast<To>(value);
  } else if constexpr (std::is_floating_point_v<To>) {
    // double to float (float to double is exact).
    const double v = value;
    // Halfway between the largest float and the next power of two rounds (to even) to infinity.
    constexpr double kOverflow = 0x1.ffffffp127;
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    if (std::fabs(v) >= kOverflow)
      return v < 0 ? -kInfinity : kInfinity;
    return static_cast<To>(v);
  } else {
    // Floating point to integer.
    const double v = value;
    constexpr bool wide = sizeof(To) == 8 || (sizeof(To) == 4 && std::is_unsigned_v<To>);
    using Intermediate = std::conditional_t<wide, std::int64_t, std::int32_t>;
    constexpr double low = wide ? -9223372036854775808.0 : -2147483649.0;
    constexpr double high = wide ? 9223372036854775808.0 : 2147483648.0;
    Intermediate i = std::numeric_limits<Intermediate>::min();
    if (wide ? (v >= low && v < high) : (v > low && v < high))
      i = static_cast<Intermediate>(v); // truncation toward zero, in range
    return static_cast<To>(i);
  }
}

} // namespace McLib
