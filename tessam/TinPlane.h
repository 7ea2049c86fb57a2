// The plane of a triangle as the TIN keeps it: the cross product of two of its sides, in single
// precision and not normalised. Shared by the plane setter and the edge linker, which makes the
// plane of every triangle it links without a call per triangle.
#pragma once

#include "tessam/TinTypes.h"

namespace tessam {

inline void PutPlaneNormal(const geo_nee& a, const geo_nee& b, const geo_nee& c, float normal[3])
{
  normal[0] =
      static_cast<float>((a.north - b.north) * (b.elev - c.elev) - (a.elev - b.elev) * (b.north - c.north));
  normal[1] =
      static_cast<float>((a.elev - b.elev) * (b.east - c.east) - (a.east - b.east) * (b.elev - c.elev));
  normal[2] =
      static_cast<float>((a.east - b.east) * (b.north - c.north) - (a.north - b.north) * (b.east - c.east));
}

} // namespace tessam
