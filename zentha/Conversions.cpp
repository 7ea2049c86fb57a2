// Angle, length, calendar, byte and string-id conversions.
#include "zentha/Conversions.h"

#include "zentha/GeoTypes.h"

#include "platform/base/WinTime.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

constexpr double kDegree = 0.017453292519943295;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kUsSurveyFoot = 0.3048006096012192;
constexpr std::int64_t kGpsEpochMjd = 44244;
// Above this magnitude a bearing is first reduced with fmod, so the turn-by-turn loops stay short
// even for values where subtracting a turn no longer changes the number.
constexpr double kLoopReduceLimit = 1000.0;
// The largest n whose factorial is finite in a double.
constexpr ULONG kLargestFactorial = 170;
constexpr std::size_t kMaxReplacements = 1000;

// Truncates toward zero into an int, saturating instead of overflowing (NaN gives 0).
int truncToInt(double v)
{
  if (std::isnan(v))
    return 0;
  if (v >= static_cast<double>(INT_MAX))
    return INT_MAX;
  if (v <= static_cast<double>(INT_MIN))
    return INT_MIN;
  return static_cast<int>(v);
}

// trunc(v) mod m for a whole or fractional v, as an int (m is not 0).
int truncMod(double v, int m)
{
  return truncToInt(std::fmod(std::trunc(v), static_cast<double>(m)));
}

// Cumulative day counts before each month of a common year.
constexpr int kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

bool isLeapYear(int y)
{
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Day of the week (0 = Sunday) of a Gregorian date.
USHORT weekdayOf(int year, int month, int day)
{
  const int y = (year - 1) % 100;
  const int century = ((year - 1 - y) / 100) % 4;
  int dayOfYear = day + kDaysBeforeMonth[std::clamp(month, 1, 12) - 1];
  if (month > 2 && isLeapYear(year))
    ++dayOfYear;
  const int w = ((y + y / 4 + 5 * century) % 7 + dayOfYear) % 7;
  return static_cast<USHORT>(w < 0 ? w + 7 : w);
}

// The replacement table of string-table ids. Guarded, as the dialogs that read it may run on
// other threads than the code that loads it.
struct ReplacementTable {
  std::mutex lock;
  std::vector<std::pair<UINT, UINT>> pairs;
  bool on = false;
};

ReplacementTable& replacements()
{
  static ReplacementTable table;
  return table;
}

} // namespace

double _degtorad(double deg)
{
  return deg * kDegree;
}

void _radtodms(double rad, int* deg, int* min, double* sec, bool* positive)
{
  const double degrees = rad / kDegree;
  // Nudge by five microseconds of arc so a value just short of a whole second does not split into
  // 59.999... seconds; the nudge is taken off the seconds again at the end.
  double s = std::fabs(degrees) * 3600 + 5e-6;
  const double d = std::trunc(s / 3600);
  s -= d * 3600;
  const double m = std::trunc(s / 60);
  if (deg != nullptr)
    *deg = truncToInt(d);
  if (min != nullptr)
    *min = truncToInt(m);
  // Taking the nudge off a whole minute leaves a rounding rest just below zero: no seconds.
  if (sec != nullptr)
    *sec = std::max(0.0, s - m * 60 - 5e-6);
  if (positive != nullptr)
    *positive = degrees >= 0;
}

void _dmstorad(int deg, int min, double sec, double* out)
{
  if (out == nullptr)
    return;
  const double magnitude = (std::fabs(static_cast<double>(deg)) + min / 60.0 + sec / 3600.0) * kDegree;
  *out = deg < 0 ? -magnitude : magnitude;
}

double _normalisedbearing(double a)
{
  if (a == GEO_UNSET || !std::isfinite(a))
    return a;
  if (std::fabs(a) > kLoopReduceLimit)
    a = std::fmod(a, kTwoPi);
  while (a >= kTwoPi)
    a -= kTwoPi;
  while (a < 0)
    a += kTwoPi;
  // A turn added to an angle a hair below zero rounds to the whole turn, which is north.
  return a == kTwoPi ? 0.0 : a;
}

double factorial(ULONG n)
{
  if (n > kLargestFactorial)
    return HUGE_VAL;
  double r = 1.0;
  for (ULONG i = 2; i <= n; ++i)
    r *= i;
  return r;
}

void _mtoftin(double metres, int denom, bool* positive, int* feet, int* inches, int* numer, int* denom_out)
{
  double c = std::fabs(metres / kUsSurveyFoot * 12);
  int n = 0;
  int d = 0;
  if (denom == 0) {
    c += 0.5; // nearest whole inch
  } else {
    d = denom;
    const double scaled = c * denom + 0.5;
    n = truncMod(scaled, denom);
    if (n == 0) {
      d = 0;
      if (std::trunc(scaled / denom) != std::trunc(c))
        c = scaled / denom; // the rounding carried into the next inch
    } else if (denom % 2 == 0) {
      while (n % 2 == 0 && d % 2 == 0) {
        d /= 2;
        n = truncMod(c * d + 0.5, d);
      }
    }
  }
  if (positive != nullptr)
    *positive = !std::signbit(metres);
  if (numer != nullptr)
    *numer = n;
  if (denom_out != nullptr)
    *denom_out = d;
  if (inches != nullptr)
    *inches = truncToInt(std::fmod(c, 12.0));
  if (feet != nullptr)
    *feet = truncToInt(std::trunc(std::trunc(c) / 12));
}

void _ftintom(int feet, double inches, int numer, int denom, double* out)
{
  if (out == nullptr)
    return;
  const double d = denom == 0 ? inches / 12 : (inches + static_cast<double>(numer) / denom) / 12;
  *out = (feet < 0 ? feet - d : feet + d) * kUsSurveyFoot;
}

ULONG _greg2mjd(USHORT year, USHORT month, USHORT day)
{
  // Fliegel-Van Flandern with truncating division, shifted from Julian Day to MJD.
  const std::int64_t y = year;
  const std::int64_t m = month;
  const std::int64_t k = (m - 14) / 12;
  const std::int64_t mjd = (367 * ((m - 14) % 12) + 4404) / 12 + 1461 * (y + 4800 + k) / 4 -
                           3 * ((y + 4900 + k) / 100) / 4 + day - 2432076;
  return static_cast<ULONG>(mjd);
}

void _mjd2greg(ULONG mjd, USHORT& year, USHORT& month, USHORT& day, USHORT& weekday)
{
  std::int64_t l = static_cast<std::int64_t>(mjd) + 2400001 + 68569;
  const std::int64_t n = 4 * l / 146097;
  l -= (146097 * n + 3) / 4;
  const std::int64_t i = 4000 * (l + 1) / 1461001;
  l = l - 1461 * i / 4 + 31;
  const std::int64_t j = 80 * l / 2447;
  const std::int64_t d = l - 2447 * j / 80;
  l = j / 11;
  const std::int64_t m = j + 2 - 12 * l;
  const std::int64_t y = 100 * (n - 49) + i + l;
  year = static_cast<USHORT>(y);
  month = static_cast<USHORT>(m);
  day = static_cast<USHORT>(d);
  weekday = weekdayOf(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d));
}

void _mjd2gps(ULONG mjd, double secOfDay, USHORT& week, double& secOfWeek)
{
  const std::int64_t days = static_cast<std::int64_t>(mjd) - kGpsEpochMjd;
  if (days < 0) {
    // No GPS week before the epoch: keep week 0 and count the seconds back from it, which
    // _gps2mjd turns back into the same day.
    week = 0;
    secOfWeek = static_cast<double>(days) * 86400 + secOfDay;
    return;
  }
  week = static_cast<USHORT>(days / 7);
  secOfWeek = static_cast<double>(days % 7) * 86400 + secOfDay;
}

double _gps2mjd(USHORT week, double secOfWeek)
{
  return (week * 604800.0 + secOfWeek) / 86400 + kGpsEpochMjd;
}

USHORT _random_uint16()
{
  // The tick count of the last seeding; the generator is reseeded whenever the tick count moved.
  static std::atomic<DWORD> lastSeed{0};
  static std::atomic<bool> seeded{false};
  const DWORD tick = GetTickCount();
  const DWORD previous = lastSeed.exchange(tick);
  if (!seeded.exchange(true) || previous != tick)
    std::srand(tick);
  return static_cast<USHORT>(std::rand() % 65535);
}

void _reversebytes(void* buf, ULONG len)
{
  if (buf == nullptr)
    return;
  auto* bytes = static_cast<unsigned char*>(buf);
  std::reverse(bytes, bytes + len);
}

void _REPLACE_LOAD(UINT from, UINT to)
{
  ReplacementTable& t = replacements();
  std::lock_guard<std::mutex> guard(t.lock);
  if (t.pairs.capacity() == 0)
    t.pairs.reserve(kMaxReplacements);
  if (t.pairs.size() < kMaxReplacements)
    t.pairs.emplace_back(from, to);
}

void _REPLACE_FLAG(bool on)
{
  ReplacementTable& t = replacements();
  std::lock_guard<std::mutex> guard(t.lock);
  t.on = on;
}

UINT _REPLACE(UINT id)
{
  ReplacementTable& t = replacements();
  std::lock_guard<std::mutex> guard(t.lock);
  if (!t.on)
    return id;
  for (const auto& [from, to] : t.pairs)
    if (from == id)
      return to;
  return id;
}

void _REPLACE_CLEANUP()
{
  ReplacementTable& t = replacements();
  std::lock_guard<std::mutex> guard(t.lock);
  std::vector<std::pair<UINT, UINT>>().swap(t.pairs);
}
