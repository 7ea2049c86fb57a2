/*
 * Checks a sentence's talker and checksum first, then walks one cursor through its comma-separated
 * fields, writing each value into the caller's record. The small readers share a contract: on
 * success they move the cursor past the field's terminator, on failure they return false and leave
 * it in place. They must therefore run in the sentence's field order, and the first failure ends
 * the parse.
 */
#include "wendlo/ParseGGA.h"

#include <cmath>
#include <cstring>

namespace {

// Seconds of arc per radian.
constexpr double kSecondsPerRadian = 206264.80624709636;

int HexDigit(char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

// Needs a non-empty sentence, since the sum starts after its first character. For "*4F" the digits
// give 4 * 16 + 15 = 79.
bool ChecksumMatches(const char* sentence)
{
  const char* star = std::strchr(sentence, '*');
  if (!star)
    return false;
  unsigned char sum = 0;
  for (const char* p = sentence + 1; p < star; ++p)
    sum ^= static_cast<unsigned char>(*p);
  const int high = HexDigit(star[1]);
  if (high < 0)
    return false;
  // Read only once the first digit has proved valid, so a sentence ending right after '*' is not
  // read past its NUL.
  const int low = HexDigit(star[2]);
  if (low < 0)
    return false;
  return sum == ((high << 4) | low);
}

// A decimal field ended by a comma: at most 14 characters of an optional leading '-', digits and
// one '.'; empty is 0. Moves `p` past the comma.
bool ReadDecimal(const char*& p, double& value)
{
  bool negative = false;
  bool point = false;
  int decimals = 0;
  long long digits = 0;
  int length = 0;
  for (;; ++length) {
    const char c = p[length];
    if (c == ',')
      break;
    // Tested after the comma, so a 14-character field still passes; the limit also keeps the
    // digits within a long long.
    if (length >= 14)
      return false;
    if (c == '-' && length == 0) {
      negative = true;
    } else if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      // The point is only counted, not stored: "4807.038" gathers 4807038 with 3 decimals, and the
      // division below restores 4807.038.
      digits = digits * 10 + (c - '0');
      if (point)
        ++decimals;
    } else {
      return false;
    }
  }
  value = static_cast<double>(digits) / std::pow(10.0, decimals);
  if (negative)
    value = -value;
  p += length + 1;
  return true;
}

// An integer field of at most four digits ended by `end`; empty is 0.
bool ReadInteger(const char*& p, char end, std::int32_t& value)
{
  std::int32_t number = 0;
  int length = 0;
  for (;; ++length) {
    const char c = p[length];
    if (c == end)
      break;
    if (length >= 4 || c < '0' || c > '9')
      return false;
    number = number * 10 + (c - '0');
  }
  value = number;
  p += length + 1;
  return true;
}

// ddmm.mmmm (or dddmm.mmmm) in radians, the sign kept.
double AngleFromDegreesMinutes(double v)
{
  // Splitting the magnitude keeps floor from rounding a negative angle away from zero. 4807.038 is
  // 48 degrees and 7.038 minutes, so 173222.28 seconds or about 0.8398 radians.
  const double magnitude = std::fabs(v);
  const double degrees = std::floor(magnitude / 100.0);
  const double seconds = (magnitude - 100.0 * degrees) * 60.0 + 3600.0 * degrees;
  const double radians = seconds / kSecondsPerRadian;
  return v < 0.0 ? -radians : radians;
}

// "<positive>," or "<negative>," (negating `angle`) or an empty field ",".
bool ReadHemisphere(const char*& p, char positive, char negative, double& angle)
{
  if (p[0] == ',') {
    p += 1;
    return true;
  }
  if ((p[0] == positive || p[0] == negative) && p[1] == ',') {
    if (p[0] == negative)
      angle = -angle;
    p += 2;
    return true;
  }
  return false;
}

// "M," or ",".
bool ReadUnit(const char*& p)
{
  if (p[0] == ',') {
    p += 1;
    return true;
  }
  if (p[0] == 'M' && p[1] == ',') {
    p += 2;
    return true;
  }
  return false;
}

} // namespace

bool ParseGGA(const char* sentence, NMEA_GGA_MSG& m)
{
  if (!sentence)
    return false;
  if (std::strncmp(sentence, "$GPGGA,", 7) != 0 && std::strncmp(sentence, "$GLGGA,", 7) != 0 &&
      std::strncmp(sentence, "$GNGGA,", 7) != 0)
    return false;
  if (!ChecksumMatches(sentence))
    return false;
  const char* p = sentence + 7;
  if (!ReadDecimal(p, m.time))
    return false;
  double angle = 0.0;
  if (!ReadDecimal(p, angle))
    return false;
  m.latitude = AngleFromDegreesMinutes(angle);
  if (!ReadHemisphere(p, 'N', 'S', m.latitude))
    return false;
  if (!ReadDecimal(p, angle))
    return false;
  m.longitude = AngleFromDegreesMinutes(angle);
  if (!ReadHemisphere(p, 'E', 'W', m.longitude))
    return false;
  if (!ReadInteger(p, ',', m.quality) || !ReadInteger(p, ',', m.satellites))
    return false;
  if (!ReadDecimal(p, m.hdop))
    return false;
  if (!ReadDecimal(p, m.altitude) || !ReadUnit(p))
    return false;
  if (!ReadDecimal(p, m.geoidSeparation) || !ReadUnit(p))
    return false;
  if (!ReadDecimal(p, m.correctionAge))
    return false;
  // No reader accepts '*' inside a field, so this one ends at the same '*' that closed the
  // checksum; text after the checksum digits, such as a line end, is ignored.
  return ReadInteger(p, '*', m.station);
}
