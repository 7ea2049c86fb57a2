// The conversions the CAN machine controllers share when they put measured values into frame
// fields: a valve flow byte, a slope in hundredths of a percent, clamped 16-, 32- and 64-bit
// fields, the big-endian words of received frames, and the whole seconds a user types into the
// pzGPS loss time-out keypad.
//
// Every conversion clamps before it narrows, so no value out of range (or not a number) wraps
// into a field: a negative or enormous flow never becomes a large byte that drives a valve.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cwchar>

namespace controller_values {

// The highest flow a valve command carries.
constexpr int kMaxFlow = 250;

// `value` truncated toward zero into 0..kMaxFlow; not a number gives 0.
inline BYTE FlowByte(double value)
{
  if (!(value > 0.0))
    return 0;
  if (value >= kMaxFlow)
    return kMaxFlow;
  return static_cast<BYTE>(value);
}

// `value` truncated toward zero and clamped to lo..hi; not a number gives 0 (lo..hi holds 0).
inline int ClampedInt(double value, int lo, int hi)
{
  if (std::isnan(value))
    return 0;
  if (value <= lo)
    return lo;
  if (value >= hi)
    return hi;
  return static_cast<int>(value);
}

// The tangent of `angle` in hundredths of a percent, clamped to -9999..9999.
inline int SlopeTenThousandths(double angle)
{
  return ClampedInt(std::tan(angle) * 10000.0, -9999, 9999);
}

inline void PutInt16(BYTE* at, int value)
{
  const auto word = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
  at[0] = static_cast<BYTE>(word & 0xFF);
  at[1] = static_cast<BYTE>(word >> 8);
}

inline std::int16_t GetInt16(const BYTE* at)
{
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(at[0] | (at[1] << 8)));
}

inline std::uint16_t GetUInt16(const BYTE* at)
{
  return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

// Received fields sent high byte first.
inline std::int16_t GetInt16BE(const BYTE* at)
{
  return static_cast<std::int16_t>(static_cast<std::uint16_t>((at[0] << 8) | at[1]));
}

inline std::uint16_t GetUInt16BE(const BYTE* at)
{
  return static_cast<std::uint16_t>((at[0] << 8) | at[1]);
}

// A 16-bit command word: `value` truncated toward zero and clamped to the signed 16-bit range
// (not a number gives 0), so an out-of-range value saturates instead of wrapping its sign.
inline int Int16Field(double value)
{
  return ClampedInt(value, INT16_MIN, INT16_MAX);
}

// `value` truncated toward zero and clamped to the signed 32-bit range; not a number gives 0.
inline std::int32_t ClampedInt32(double value)
{
  return ClampedInt(value, INT32_MIN, INT32_MAX);
}

// `value` truncated toward zero and clamped to the signed 64-bit range; not a number gives 0.
inline std::int64_t ClampedInt64(double value)
{
  if (std::isnan(value))
    return 0;
  if (value <= -9.2e18)
    return INT64_MIN;
  if (value >= 9.2e18)
    return INT64_MAX;
  return static_cast<std::int64_t>(value);
}

// A signed 32-bit field, low byte first.
inline void PutInt32(BYTE* at, std::int32_t value)
{
  const auto word = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i)
    at[i] = static_cast<BYTE>(word >> (8 * i));
}

inline std::int32_t GetInt32(const BYTE* at)
{
  return static_cast<std::int32_t>(
      static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
      (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24));
}

// The milliseconds of a keypad text holding whole seconds ("%d" of the time-out / 1000 is what
// the keypad was preset with); false for a text that is no whole number of seconds from 0 to a
// day, so the caller keeps its time-out rather than taking 0 (which would switch the check off).
inline bool KeypadSecondsToMs(const CString& text, DWORD& ms)
{
  const wchar_t* begin = text.GetString();
  while (*begin == L' ')
    ++begin;
  wchar_t* end = nullptr;
  const long seconds = std::wcstol(begin, &end, 10);
  if (end == begin)
    return false;
  while (*end == L' ')
    ++end;
  if (*end != 0 || seconds < 0 || seconds > 86400)
    return false;
  ms = static_cast<DWORD>(seconds) * 1000;
  return true;
}

// `value` as an IEEE single: a finite value beyond the single's range saturates at its largest
// magnitude (narrowing it would be undefined); infinities and not a number pass unchanged.
inline float ClampedSingle(double value)
{
  if (value > FLT_MAX && std::isfinite(value))
    return FLT_MAX;
  if (value < -FLT_MAX && std::isfinite(value))
    return -FLT_MAX;
  return static_cast<float>(value);
}

// `value` rounded half away from zero and clamped to lo..hi; not a number gives 0 (lo..hi holds
// 0). The clamp comes first, so no value out of range wraps.
inline int RoundedInt(double value, int lo, int hi)
{
  if (std::isnan(value))
    return 0;
  return ClampedInt(value < 0.0 ? value - 0.5 : value + 0.5, lo, hi);
}

} // namespace controller_values

namespace controller_values {

// A signed 16-bit field, high byte first.
inline void PutInt16BE(BYTE* at, int value)
{
  const auto word = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
  at[0] = static_cast<BYTE>(word >> 8);
  at[1] = static_cast<BYTE>(word & 0xFF);
}

// A 32-bit field, high byte first.
inline void PutUInt32BE(BYTE* at, std::uint32_t value)
{
  for (int i = 0; i < 4; ++i)
    at[i] = static_cast<BYTE>(value >> (8 * (3 - i)));
}

// A whole number typed on a keypad, clamped to lo..hi; false, with `value` untouched, for a text
// that is no whole number (so the caller keeps what it had rather than taking 0).
inline bool KeypadClampedInt(const CString& text, int lo, int hi, int& value)
{
  const wchar_t* begin = text.GetString();
  while (*begin == L' ')
    ++begin;
  wchar_t* end = nullptr;
  const long long typed = std::wcstoll(begin, &end, 10);
  if (end == begin)
    return false;
  while (*end == L' ')
    ++end;
  if (*end != 0)
    return false;
  value = typed < lo ? lo : typed > hi ? hi : static_cast<int>(typed);
  return true;
}

// A command word carried as an offset from `neutral`: `value` truncated toward zero plus
// `neutral`, held to lo..hi. The real value is compared before it is narrowed, so an enormous
// command saturates at the limit instead of wrapping, and not a number gives the neutral word.
inline int NeutralOffsetWord(double value, int neutral, int lo, int hi)
{
  return ClampedInt(value, lo - neutral, hi - neutral) + neutral;
}

} // namespace controller_values
