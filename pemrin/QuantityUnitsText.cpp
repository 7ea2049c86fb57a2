/*
 * Puts finished texts into callers' buffers, reads typed numbers, and turns D.MMSS angles into
 * radians and back. CopyOut cuts the text to the work area and, given a length, fills with zeros,
 * while CopyCount only terminates. Angles are read through DmsNumberToRadians and written by
 * DmsWritten, which splits them with SplitDms and rounds the seconds. The functions share no
 * state.
 */
#include "pemrin/QuantityUnitsText.h"

#include "platform/base/CodePage.h"
#include "zentha/Conversions.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace quantity_text {

CString Cut(const CString& text)
{
  return text.GetLength() < kWorkArea ? text : text.Left(kWorkArea - 1);
}

wchar_t* CopyOut(const CString& text, wchar_t* buffer, int length)
{
  if (buffer == nullptr || length == 0 || length < -1)
    return buffer;
  const CString cut = Cut(text);
  if (length == -1) {
    std::copy_n(cut.GetString(), cut.GetLength(), buffer);
    buffer[cut.GetLength()] = L'\0';
    return buffer;
  }
  // Of a 100-character buffer only the first 65 are written; the other 35 keep their content.
  length = std::min(length, kWorkArea);
  const int n = std::min(cut.GetLength(), length - 1);
  std::copy_n(cut.GetString(), n, buffer);
  std::fill(buffer + n, buffer + length, L'\0');
  return buffer;
}

wchar_t* CopyCount(const CString& text, wchar_t* buffer, int count)
{
  if (buffer == nullptr || count == 0 || count < -1)
    return buffer;
  const int n = count == -1 ? text.GetLength() : std::min(text.GetLength(), count - 1);
  std::copy_n(text.GetString(), n, buffer);
  buffer[n] = L'\0';
  return buffer;
}

double LeadingNumber(const wchar_t* text, const wchar_t** end)
{
  if (text == nullptr) {
    if (end)
      *end = nullptr;
    return 0;
  }
  wchar_t* stop = nullptr;
  const double v = _tcstod(text, &stop);
  if (end)
    *end = stop ? stop : text;
  return v;
}

// The minutes are taken with a guard of 1e-10 so that a decimal fraction stored just below its
// digits (0.2999... for 0.30) keeps them; the seconds are the exact rest, so that the guard adds
// nothing to the angle.
double DmsNumberToRadians(double a)
{
  constexpr double kDegree = 0.017453292519943295;
  const double degrees = std::trunc(a);
  const double f = a - degrees;
  const double minutes = std::trunc((f + 1e-10) * 100);
  // 12.3045 gives 30 minutes and 45 seconds, so 12.5125 degrees. Where the guard lifted the
  // minutes, this comes out minutely negative and cancels the lift.
  const double seconds = (f * 100 - minutes) * 100;
  return (degrees + minutes / 60 + seconds / 3600) * kDegree;
}

double DmsReadIntoOneTurn(double v)
{
  if (!std::isfinite(v))
    return v;
  // The sign is taken off before the split and put back after: -0.30 is minus half a degree, which
  // becomes 359.5 degrees.
  const double r = DmsNumberToRadians(std::fabs(v));
  return _normalisedbearing(v < 0 ? -r : r);
}

Dms SplitDms(double radians)
{
  Dms d{};
  _radtodms(radians, &d.degrees, &d.minutes, &d.seconds, &d.positive);
  return d;
}

int RoundedSeconds(double seconds)
{
  return TruncToInt(seconds + 0.5);
}

int TruncToInt(double v)
{
  if (std::isnan(v))
    return 0;
  // Held in double before the cast, because casting a double outside the int range is undefined.
  return static_cast<int>(
      std::clamp(std::trunc(v), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

CString DmsWritten(double radians, bool carry)
{
  Dms d = SplitDms(radians);
  int seconds = RoundedSeconds(d.seconds);
  if (carry) {
    // The order matters, as each carry may cause the next: 359 degrees 59 minutes 59.7 seconds
    // ends as 0.0000.
    if (seconds >= 60) {
      seconds = 0;
      ++d.minutes;
    }
    if (d.minutes >= 60) {
      d.minutes = 0;
      ++d.degrees;
    }
    if (d.degrees == 360)
      d.degrees = 0;
  }
  CString text;
  text.Format(d.positive ? L"%i.%02i%02i" : L"-%i.%02i%02i", d.degrees, d.minutes, seconds);
  return text;
}

bool IsEmptyText(const wchar_t* text)
{
  return text == nullptr || text[0] == L'\0';
}

} // namespace quantity_text
