/*
 * Turns a raw 24-byte position datagram into radians and metres, testing length, finiteness and
 * degree ranges before the first write to the output.
 */
#include "dovrel/gnss/GeoServiceRecord.h"

#include "zentha/Conversions.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

double LittleEndianDouble(const unsigned char* bytes)
{
  std::uint64_t bits = 0;
  // Starting at byte 7, the most significant, makes the result independent of the host's byte
  // order.
  for (int i = 7; i >= 0; --i)
    bits = (bits << 8) | bytes[i];
  double value = 0.0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

} // namespace

bool DecodeGeoServiceRecord(const unsigned char* bytes, std::size_t count, geo_llh& out)
{
  if (!bytes || count != kGeoServiceRecordSize)
    return false;
  const double latitude = LittleEndianDouble(bytes);
  const double longitude = LittleEndianDouble(bytes + 8);
  const double height = LittleEndianDouble(bytes + 16);
  if (!std::isfinite(latitude) || !std::isfinite(longitude) || !std::isfinite(height))
    return false;
  // NaN would pass these comparisons, so the finiteness test precedes them.
  if (std::abs(latitude) > 90.0 || std::abs(longitude) > 180.0)
    return false;
  out.lat = _degtorad(latitude);
  out.lon = _degtorad(longitude);
  out.height = height;
  return true;
}
