// The square a click selects in: the clicked position with a tolerance t, as a polygon of four
// corners in this order: (north + t, east - t), (north + t, east + t), (north - t, east + t),
// (north - t, east - t).
#pragma once

#include "zentha/GeoTypes.h"

#include <array>

inline std::array<geo_nee, 4> designfile_PickSquare(const geo_nee& p, double t)
{
  return {geo_nee{p.north + t, p.east - t, 0.0}, geo_nee{p.north + t, p.east + t, 0.0},
          geo_nee{p.north - t, p.east + t, 0.0}, geo_nee{p.north - t, p.east - t, 0.0}};
}
