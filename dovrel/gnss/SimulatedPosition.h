// The position the simulated receivers report when the site's localization is not calibrated:
// 37.6236 degrees north, 121.4915 degrees west, 10 m above the ellipsoid.
#pragma once

#include "zentha/GeoTypes.h"

inline constexpr geo_llh kUncalibratedSimulatedPosition{0.6566556964533387, -2.120426688186691, 10.0};
