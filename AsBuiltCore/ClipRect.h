// Clipping of polygons to a raster window in local cell coordinates: four half-planes (x > 0,
// x < width, y > 0, y < height), each point carrying one or two float attributes that are
// interpolated along the cut edges.
#pragma once

#include <cstdint>

namespace asbuilt_core {

struct ClipRect {
  // Work buffers hold this many points; a pass that would need more drops the polygon.
  static constexpr int kCapacity = 32;
  static constexpr int kMaxAttributes = 2;

  ClipRect(std::uint32_t width, std::uint32_t height);

  // (a, b, c): a point is inside when a * x + b * y - c > 0.
  float planes[4][3];
  float points[2][kCapacity][2];
  float attributes[2][kCapacity * kMaxAttributes];
  // The buffer holding the last result.
  int result = 0;

  const float (*ResultPoints() const)[2] { return points[result]; }
  const float* ResultAttributes() const { return attributes[result]; }
};

// Clips count points (attributesPerPoint floats each, 1 or 2) against the four half-planes in
// turn; returns the points left (0 when nothing is left). The result lies in clip's buffers.
int ClipPolygonToRect(const float (*points)[2], const float* attributes, int count, ClipRect& clip,
                      int attributesPerPoint = 1);
// A triangle with one attribute a point; at most 7 points are left, the first being the apex of
// the fan that is built from them.
int ClipTriangleToRect(const float (*points)[2], ClipRect& clip, const float* attributes);

} // namespace asbuilt_core
