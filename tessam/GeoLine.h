// The straight element between two points: measures azimuth, distances, grade, offsets and
// stations, derives points along and beside it, and intersects with another segment. Derived
// quantities are cached until an end point is set again. All quantities are grid quantities;
// unusable inputs give GEO_UNSET.
#pragma once

#include "tessam/GeoPoint.h"

#include <cstdint>

class CGeo7PTrans;

class CGeoLine {
public:
  // Bits of the result of Intersection.
  static constexpr std::uint16_t kCross = 0x01;
  static constexpr std::uint16_t kOverlap = 0x02;
  static constexpr std::uint16_t kTouch = 0x04;

  CGeoLine();
  CGeoLine(const geo_nee& start, const geo_nee& end);
  CGeoLine(const CGeoPoint& start, const CGeoPoint& end);
  CGeoLine(const CGeoPoint& start, double azimuth, double hDistance, double vAngle);
  CGeoLine(const CGeoLine& other) = default;
  CGeoLine& operator=(const CGeoLine& other) = default;
  virtual ~CGeoLine() = default;

  void Set(const CGeoPoint& start, const CGeoPoint& end);
  // Polar form: a negative distance runs backwards (azimuth turned by pi, angle negated).
  void Set(const CGeoPoint& start, double azimuth, double hDistance, double vAngle);
  void SetSlope(const CGeoPoint& start, double azimuth, double slopeDistance, double vAngle);
  void GridTransform(CGeo7PTrans& transformation);
  void GridUntransform(CGeo7PTrans& transformation);

  CGeoPoint& StartPt() { return m_startPt; }
  CGeoPoint& EndPt() { return m_endPt; }

  double GridDeltaNorth();
  double GridDeltaEast();
  double GridAzimuth();
  double GridHDistance();
  double GeoidVDistance();
  double GridSlopeDistance();
  double GeoidGrade();
  bool Ok2DGrid() { return m_startPt.Ok2DGrid() && m_endPt.Ok2DGrid(); }
  bool Ok3DGrid() { return m_startPt.Ok3DGrid() && m_endPt.Ok3DGrid(); }

  CGeoPoint& GridHorzPoint(double distance, CGeoPoint& out);
  CGeoPoint& MidPt(CGeoPoint& out);
  CGeoPoint& GridHorzOffsetPoint(double distance, double offset, CGeoPoint& out, double vAngle);
  CGeoPoint& GridSlopePoint(double slopeDistance, CGeoPoint& out);
  double GridDivergence(double azimuth);
  double GridDivergence(CGeoLine& other);
  double GridDivergenceClockwise(CGeoLine& other);
  // Signed distance from the infinite line, positive to the right of start -> end.
  double GridOffset(CGeoPoint& point);
  // Distance along the infinite line from the start to the foot of the perpendicular.
  double GridStation(CGeoPoint& point);
  // Intersections of the circle of radius a about the start with radius b about the end: right-hand
  // solution first. False when the circles do not meet (also when one lies inside the other).
  bool GridIntersectionPointFromEndpoints(double a, double b, CGeoPoint& p1, CGeoPoint& p2);
  // Intersection of the two segments; result bits kCross, kOverlap, kTouch, 0 for none.
  std::uint16_t Intersection(CGeoLine& other, double& station, CGeoPoint& point, double tolerance);

protected:
  void Reset();

private:
  CGeoPoint m_startPt;
  CGeoPoint m_endPt;
  double m_azimuth = 0.0;
  double m_hDistance = 0.0;
  double m_grade = GEO_UNSET;
  double m_vDistance = 0.0;
  double m_deltaNorth = 0.0;
  double m_deltaEast = 0.0;
  std::uint64_t m_cacheFlags = 0;
};
