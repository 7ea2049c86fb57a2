// Records, enumerations and callbacks of the triangulated surface (TIN). Records refer to one
// another by 32-bit index; 0xFFFFFFFF means none.
#pragma once

#include "zentha/GeoTypes.h"

#include <cstdint>

inline constexpr std::uint32_t GEOTIN_NONE = 0xFFFFFFFF;

// Point status bits.
inline constexpr std::uint16_t GEOTIN_PT_ACTIVE = 0x0001;
inline constexpr std::uint16_t GEOTIN_PT_DELETED = 0x0002;
inline constexpr std::uint16_t GEOTIN_PT_SELECTED = 0x0004;
inline constexpr std::uint16_t GEOTIN_PT_BOUNDARY = 0x0008;

// Triangle flags.
inline constexpr std::uint16_t GEOTIN_TRI_DELETED = 0x0001;
inline constexpr std::uint16_t GEOTIN_TRI_SELECTED = 0x0002;
inline constexpr std::uint16_t GEOTIN_TRI_ISOLATED = 0x0004;

// Edge flags.
inline constexpr std::uint16_t GEOTIN_EDGE_BOUNDARY = 0x0001;
inline constexpr std::uint16_t GEOTIN_EDGE_INTERIOR = 0x0002;
inline constexpr std::uint16_t GEOTIN_EDGE_BREAKLINE = 0x0004;
inline constexpr std::uint16_t GEOTIN_EDGE_SELECTED = 0x0008;
inline constexpr std::uint16_t GEOTIN_EDGE_AREASELECT = 0x0020;
inline constexpr std::uint16_t GEOTIN_EDGE_ISOLATION = 0x0040;

struct geotin_Point {
  geo_nee nee;
  std::uint16_t status;
};

struct geotin_Triangle {
  std::uint32_t point[3];
  std::uint32_t edge[3]; // edge k joins point k and point (k + 1) % 3
  float normal[3];       // east, north, elevation; not normalised
  std::uint16_t flags;
};

struct geotin_Edge {
  std::uint32_t point0, point1;
  std::uint32_t triangle0, triangle1;
  std::uint16_t flags;
};

enum geotin_SegmentMarker : std::int32_t {
  geotin_HoleBoundary = 100,
  geotin_RegionBoundary = 101,
  geotin_BreakLine = 102,
  geotin_PlainLine = 103,
};

struct geotin_LineSegment {
  std::uint32_t point0, point1;
  geotin_SegmentMarker marker;
};
static_assert(sizeof(geotin_LineSegment) == 12);

// A hole or region: a seed inside and, once derived from triangles, the boundary loop.
struct geotin_Polygon {
  geo_nee seed;
  std::uint32_t count;
  std::uint32_t* points; // owned, count entries, null when count is 0
  std::uint32_t* edges;  // owned; entry i runs from points[i] to the next point
};

struct geotin_TriNeighbours {
  std::uint32_t n[3]; // entry k is the neighbour opposite point k
};

enum geotin_Error {
  geotin_NoError = 0,
  geotin_BadInput = 1,
  geotin_ReadError = 2,
  geotin_CreateError = 3,
  geotin_OutOfMemory = 4,
  geotin_Cancelled = 5,
  geotin_PrecisionError = 6,
};

// Progress report: the caller's data and a percentage 0..100; 0 returned asks to stop where the
// operation honours cancellation.
using geotin_ProgressCallback = int (*)(void* userData, double percent);
