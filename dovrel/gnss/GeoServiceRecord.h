// The position record that the geo-service program sends to the built-in GNSS sensor over UDP:
// exactly 24 bytes, three IEEE 754 doubles in little-endian order, no header, no checksum --
// WGS84 latitude and longitude in degrees (north and east positive) and the height above the
// ellipsoid in metres.
#pragma once

#include "zentha/GeoTypes.h"

#include <cstddef>

inline constexpr std::size_t kGeoServiceRecordSize = 24;

// The record as radians and metres. False, `out` untouched, for a read of any other length
// (nothing, a part of a record, two records at once) and for values that are not finite or lie
// beyond +-90 degrees of latitude or +-180 degrees of longitude.
bool DecodeGeoServiceRecord(const unsigned char* bytes, std::size_t count, geo_llh& out);
