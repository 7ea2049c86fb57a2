// Plan polylines of a road: the centre line, feature lines and section lines that the road caches
// hold and the drawing hosts read. A drawing host transforms and clips vertices in place, writing
// the screen position and clip state of each vertex; makers of vertices leave those at 0, 0 and
// 255 (not yet transformed).
#pragma once

#include "platform/base/String.h"
#include "zentha/GeoTypes.h"

#include <cstdint>
#include <vector>

// One plan vertex.
struct CGeoClipPt {
  double north = 0.0;
  double east = 0.0;
  std::int32_t screenX = 0;
  std::int32_t screenY = 0;
  std::uint8_t clipState = 255;
};

// One plan polyline with its drawing attributes.
class CGeoRoad2DLine {
public:
  static constexpr std::int32_t kNoFeature = 0x7FFFFFFF;

  // Appends a vertex at the point's north and east (screen 0, 0, clip state 255).
  void Append(const geo_nee& point) { Append(point.north, point.east); }
  void Append(double north, double east);
  int NumberOfVertices() const { return static_cast<int>(vertices.size()); }

  std::uint32_t colour = 0xFFFFFF;      // red in the lowest byte, then green, then blue
  std::uint32_t flags1 = 0;             // carried, not interpreted here
  std::uint32_t flags2 = 1;             // carried, not interpreted here
  std::vector<CGeoClipPt> vertices;     // in order
  CString name;                         // feature name
  std::int32_t featureIndex = kNoFeature; // negative on the left, positive on the right, 0 centre line
  std::int32_t side = 3;                // geodef_RoadSide
};
