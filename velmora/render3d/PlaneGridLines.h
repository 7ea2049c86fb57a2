// The grid of a design plane as the 3D scene draws it over the plane's triangulated area: lines
// across the plane's main fall, lines along it, and the outline, clipped to the outline of the
// plane's TIN (its first region) and lying on the plane. Lines are spaced from the TIN's
// centroid outwards in both directions; the working coordinates are east and north less the
// centroid (scene X and Z).
#pragma once

#include "velmora/render3d/TerrainTree.h"

#include <irrlicht/vector2d.h>

#include <array>

class CGeoPlane;
class CGeoTIN;

namespace qelv_3d_render {

// The three plane line lists, in this order.
struct PlaneLineLists {
  TerrainTree::MeshList AcrossFall; // white
  TerrainTree::MeshList AlongFall;  // yellow
  TerrainTree::MeshList Outline;    // red, one line per outline edge
};

// Vertex colours (ARGB) of the three lists.
inline constexpr irr::u32 kAcrossFallColour = 0xFFFFFFFFu;
inline constexpr irr::u32 kAlongFallColour = 0xFFFFFF00u;
inline constexpr irr::u32 kOutlineColour = 0xFFFF0000u;

// Most lines a pass draws on either side of the centroid; a spacing that would give more (an
// unset or absurdly small interval) gives that pass no lines, as does a spacing of 0 or below.
inline constexpr double kMaxGridLinesPerSide = 100000;

// Fills the lists from the plane and the TIN made from it (the lists are emptied first). A TIN
// without a region has no outline to clip against: nothing is built and the result is false.
bool BuildPlaneGridLines(CGeoPlane& plane, CGeoTIN& tin, PlaneLineLists& out);

// Where the infinite line through l0 and l1 meets the edge from e0 to e1 (both ends count);
// false when it misses the edge or runs parallel to it (|denominator| < 1e-6). All in floats.
bool IntersectGridLine(const irr::core::vector2df& l0, const irr::core::vector2df& l1,
                       const irr::core::vector2df& e0, const irr::core::vector2df& e1,
                       irr::core::vector2df& point);

} // namespace qelv_3d_render
