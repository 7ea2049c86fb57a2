// The horizontal circular arc: a road element, a drawing primitive and a stake-out target.
//
// An arc is defined by its start point, end point, radius, central angle and turn direction; or by
// its start point, entry azimuth, radius, length, direction and grade; or through three points.
// Every derived quantity (centre, end point, length, angle, entry azimuth, grade) is computed on
// first request and cached behind a bit of the known flags; a quantity computed as GEO_UNSET stays
// cached as unset until the arc is set again. Readers therefore change the object.
//
// Geometry is grid geometry: bearings clockwise from grid north in [0, 2*pi), radians. Direction 1
// turns right (clockwise, bearings grow along the arc, the centre lies to the right); any other
// value turns left. Offsets are positive to the right of the direction of travel.
#pragma once

#include "tessam/GeoDefs.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoPoint.h"

#include <cstdint>

class CGeoArc {
public:
  // Bits of the known flags.
  static constexpr std::uint32_t kEndPt = 0x01;
  static constexpr std::uint32_t kEntryAzimuth = 0x02;
  static constexpr std::uint32_t kLength = 0x04;
  static constexpr std::uint32_t kRadius = 0x08;
  static constexpr std::uint32_t kGrade = 0x10;
  static constexpr std::uint32_t kAngle = 0x20;
  static constexpr std::uint32_t kDirection = 0x40;
  static constexpr std::uint32_t kCentreLine = 0x80;

  CGeoArc() = default;
  CGeoArc(const CGeoPoint& start, const CGeoPoint& end, double radius, double angle, int direction);
  CGeoArc(const CGeoPoint& start, double entryAzimuth, double radius, double length, int direction, double grade);
  // The arc from `first` to `second` through `third`. Three points on one line have no circle:
  // the arc then keeps its default (undefined) state.
  CGeoArc(const CGeoPoint& first, const CGeoPoint& second, const CGeoPoint& third);
  CGeoArc(const CGeoArc& other) = default;
  CGeoArc& operator=(const CGeoArc& other) = default;
  virtual ~CGeoArc() = default;

  void Set(const CGeoPoint& start, const CGeoPoint& end, double radius, double angle, int direction);
  void Set(const CGeoPoint& start, double entryAzimuth, double radius, double length, int direction, double grade);

  CGeoPoint& StartPt() { return m_startPt; }
  // The end point, derived from the start, entry azimuth, radius and length when it was not given;
  // unset coordinates when it cannot be derived.
  CGeoPoint& EndPt();
  // The line from the centre to the start point; its start is the centre.
  CGeoLine& CentreToStart();
  CGeoPoint& CentrePt() { return CentreToStart().StartPt(); }

  double Radius();
  double Angle();
  double GridArcLength();
  double EntryAzimuth();
  int Direction();
  double Grade();
  std::uint32_t KnownFlags() const { return m_flags; }

  // Tangent bearing at a distance along the arc.
  double GridAzimuth(double distance);
  // The point at a signed distance along the arc's circle (negative runs back from the start).
  // Points keep the centre's (the start's) elevation. `out` is untouched when the arc has no
  // usable radius or centre.
  CGeoPoint& GridHorzPoint(double distance, CGeoPoint& out);
  CGeoPoint& GridHorzPointByAngle(double angle, CGeoPoint& out);
  // The point at a distance along the arc, moved sideways by the offset (positive to the right).
  CGeoPoint& GridHorzOffsetPoint(double distance, double offset, CGeoPoint& out);
  // Projects a point onto the arc's circle through the centre: its station (negative behind the
  // start), its offset (positive to the right of travel) and the tangent bearing there. All three
  // are GEO_UNSET when the bearings cannot be formed.
  void GridDeltas(CGeoPoint& point, double& station, double& offset, double& azimuth);

  bool Ok2DGrid();
  bool Ok3DGrid();

private:
  // The sweep s / R, or GEO_UNSET for an unusable radius.
  double SweepOf(double distance);

  CGeoPoint m_startPt;
  CGeoPoint m_endPt;
  CGeoLine m_centreToStart;
  double m_radius = GEO_UNSET;
  double m_entryAzimuth = GEO_UNSET;
  double m_length = GEO_UNSET;
  double m_angle = GEO_UNSET;
  double m_grade = GEO_UNSET;
  int m_direction = geodef_TurnRight;
  std::uint32_t m_flags = 0;
};
