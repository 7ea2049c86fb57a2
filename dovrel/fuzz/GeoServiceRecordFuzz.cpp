// Fuzz target for the built-in GNSS sensor's reader of the geo-service program's datagrams: any
// bytes, of any length, either decode as one 24-byte record of finite values within +-90 and
// +-180 degrees (given back in radians) or are refused with the output untouched.
//
// Input: one read's bytes. Seeds: `VELMORA_FUZZ_SEEDS=corpus dovrel_gnsssim_tests` leaves the
// decoder test's cases in corpus/geoservicerecord.
#include "dovrel/gnss/GeoServiceRecord.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <numbers>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const geo_llh untouched{-7.0, -7.0, -7.0};
  geo_llh out = untouched;
  const bool decoded = DecodeGeoServiceRecord(data, size, out);
  if (decoded) {
    if (size != kGeoServiceRecordSize)
      std::abort();
    if (!std::isfinite(out.lat) || !std::isfinite(out.lon) || !std::isfinite(out.height))
      std::abort();
    if (std::abs(out.lat) > std::numbers::pi / 2.0 + 1e-12 || std::abs(out.lon) > std::numbers::pi + 1e-12)
      std::abort();
  } else if (out.lat != untouched.lat || out.lon != untouched.lon || out.height != untouched.height) {
    std::abort();
  }
  return 0;
}
