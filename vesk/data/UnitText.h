// The text of a unit code, as the site lists carry units (the capacity-rate unit of a machine
// sub-type, for instance). The client interface's UnitToString forwards here.
//
// A unit code, 16 bits:
//   bits 0-3   length unit: metric 0 millimeter, 1 centimeter, 2 meter, 3 kilometer;
//              imperial 0 thousandths, 1 inches, 2 feet, 3 yards, 4 miles
//   bit 4      the area unit (hectare, acres when imperial) instead of a length unit; bits 0-3
//              and 5-6 then do not change the text, but still count for validity
//   bits 5-6   power minus one: 0 length, 1 square, 2 cubic (3 is invalid)
//   bit 7      imperial units
//   bits 8-10  time base of the rate: millisecond, second, min, hr, day, week, month, year
//   bits 11-15 zero
// Flags: bit 0 the power as a superscript after the unit instead of a word before it; bit 1
// abbreviated; bit 2 the whole text in upper case (ASCII letters; ignored when abbreviated).
#pragma once

#include <cstdint>
#include <string>

namespace qelv_vesk {

enum : std::uint32_t {
  UnitText_Superscript = 0x1,
  UnitText_Abbreviated = 0x2,
  UnitText_UpperCase = 0x4,
};

// "cubic meter per hr", "cu m/hr", "meter³ per hr", "m³/hr", "CUBIC METER PER HR" ...;
// "n/a" for an invalid code.
std::wstring UnitToString(std::uint16_t unitCode, std::uint32_t flags);

} // namespace qelv_vesk
