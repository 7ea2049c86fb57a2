// The evaluator of a triangulated surface: elevation and slopes under a plan point, sections along
// a plan line, and picking of vertices, edges and triangles. Bound to one TIN, which it never owns;
// the TIN must outlive it. Queries take the TIN's lock; an iterator is used by one thread at a time.
#pragma once

#include "tessam/GeoPoint.h"
#include "tessam/GeoSection.h"
#include "tessam/TinTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CGeoLine;
class CGeoTIN;

// One crossing of a section line with a hole or region boundary.
struct geotin_Intercept {
  double station;
  double elevation;
  std::uint32_t edge;
  std::int32_t overlap;
};

class TinWalkIndex;

class CGeoTINIterator {
public:
  CGeoTINIterator();
  CGeoTINIterator(CGeoTIN* tin, double additionalOffset);
  CGeoTINIterator(const CGeoTINIterator& other);
  CGeoTINIterator& operator=(const CGeoTINIterator& other);
  virtual ~CGeoTINIterator();

  void Set(CGeoTIN* tin);
  CGeoTIN* Surface() const { return m_surface; }
  double AdditionalOffset() const { return m_additionalOffset; }
  void SetAdditionalOffset(double offset) { m_additionalOffset = offset; }
  void ExtendGradeBeyondTriangulatedRegion(bool extend) { m_extendGrade = extend; }
  void EnableIsolatedSurfaceRegionOnly(bool enable) { m_isolatedRegionOnly = enable; }
  bool UseIsolatedSurfaceRegionOnly() const { return m_isolatedRegionOnly; }

  void FastIntersection(CGeoPoint& point, double bearing, CGeoPoint& result, double& alongSlope,
                        double& acrossSlope);
  double Elevation(CGeoPoint& point, std::uint32_t* triangleIndex = nullptr);
  // The heights at count plan positions (north, east and an elevation, as a query point has them),
  // each as Elevation gives it for a point at that position, written to heights in the same order;
  // many positions are answered faster at once than one by one. Leaves the current triangle as the
  // queries one by one would.
  void Elevations(const geo_nee* positions, std::size_t count, double* heights);
  double RobustElevation(CGeoPoint& point);

  void FastSection(CGeoSection& section);
  void RobustSection(CGeoSection& section);

  void SelectEntity(geo_nee& point, double tolerance);
  void SelectTriangle(geo_nee& point, int toggle);

  // Index of the triangle found by the last successful query, or GEOTIN_NONE.
  std::uint32_t CurrentTriangle() const { return m_currentTriangle; }
  const std::vector<geotin_Intercept>& Intercepts() const { return m_intercepts; }

protected:
  void ValidateState();
  std::uint32_t FindNextTriangle(std::uint32_t triangle, std::uint32_t vertex, double bearing);
  void BuildPolygonIntercepts(CGeoLine& line);

private:
  bool EnsureExtensionIterator();
  double PlaneHeight(std::uint32_t triangle, double north, double east) const;
  bool ContainsPlan(std::uint32_t triangle, const geo_nee& p, double tolerance) const;
  // Whether a query at q can have a height: its coordinates set and the TIN not empty.
  bool Answerable(const geo_nee& q) const;
  // The height at q of triangle t's plane with the offset, when t is usable and holds q (known
  // when a walk ended in t, walked); false otherwise. Under the lock.
  bool PlaneAt(const geo_nee& q, std::uint32_t t, bool walked, double& z);
  // The same for the triangle LocateTriangle names (t, GEOTIN_NONE where it names none), which then
  // becomes the current triangle.
  bool PlaneUnder(CGeoPoint& point, const geo_nee& q, std::uint32_t& t, double& z);
  // The triangle CGeoTIN::Triangle names for point, found by walking when it can be; then
  // *walked is true.
  std::uint32_t LocateTriangle(CGeoPoint& point, const geo_nee& p, bool* walked);
  std::uint32_t WalkToTriangle(const geo_nee& p);
  // Walks the n queries positions[0..n) side by side, writing each walk's height to heights[i]
  // (left as it is where the walk finds none) and to found[i] the triangle it makes current
  // (GEOTIN_NONE: none, as for a query without coordinates) or, for a query the walk cannot
  // settle, a mark to ask Elevation.
  void WalkGroup(const TinWalkIndex& index, const geo_nee* positions, std::size_t n, double* heights,
                 std::uint32_t* found);

  CGeoTIN* m_surface = nullptr;
  double m_additionalOffset = 0.0;
  // Triangles are named by index rather than pointer so that a table rebuild never leaves a
  // dangling pointer behind; the session token tells when the index must restart.
  std::uint32_t m_currentTriangle = GEOTIN_NONE;
  CGeoPoint m_lastPoint;
  bool m_extendGrade = false;
  bool m_isolatedRegionOnly = false;
  std::unique_ptr<CGeoTINIterator> m_extensionIterator;
  std::vector<geotin_Intercept> m_intercepts;
  std::uint32_t m_sessionToken = 0xFFFFFFFF;
  // The walk index record of the last triangle a walk ended in (of the index with serial
  // m_walkSerial) and its plan box widened by a few triangle sizes: a point inside the box is
  // walked to from there (queries along a line or over a small area).
  std::uint32_t m_walkStart = GEOTIN_NONE;
  std::uint64_t m_walkSerial = 0;
  double m_walkWest = 0, m_walkEast = -1, m_walkSouth = 0, m_walkNorth = -1;
};
