// What the 3D simulation view is asked to show, built by the commands that open it: a grid point
// to move the local machine to, a site client to watch, and the project surface to stand on.
#pragma once

#include "zentha/GeoTypes.h"

#include <cstdint>

struct ViewTarget {
  geo_nee point{0.0, 0.0, 0.0};   // north and east both 0: no point
  int clientId = 0;               // 0: no site client
  std::int16_t surfaceIndex = -1; // index into the project's combined surface list; -1: none
};
