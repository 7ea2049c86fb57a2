// Transition spirals (clothoids): the entry spiral, whose curvature grows linearly from a straight
// (or from a flatter arc of radius R2) to the arc of radius R, and the exit spiral, its mirror
// image, which leaves the arc of radius R and eases back to a straight (or to radius R2).
//
// The tangent deflection at distance s from the clothoid's origin is s^2 / k, with k = 2·R·L for a
// full spiral (R2 = 2e100, infinite) and k = 2·R·(L + m) for a partial one, m being the distance
// from the clothoid's origin to the element's R2 end. Positions come from the power series of the
// Fresnel integrals (geo_spiral_deltas).
//
// Every element answers, for a station s measured from its own start, the grid point, the tangent
// azimuth and the radius, and, for a grid point, the station, the signed offset (positive to the
// right of travel) and the azimuth. Stations before the start or after the end evaluate the
// adjoining straight or arc. Derived values (end point, exit azimuth) are computed on first use
// and cached behind the known flags; Set clears them.
//
// A spiral whose values cannot describe a clothoid (R2 not larger than R, a length or radius not
// above zero, a non-finite value, an unset entry azimuth) keeps its stored values, but every
// evaluation of it is unset: design files feed Set unchecked.
#pragma once

#include "tessam/GeoDefs.h"
#include "tessam/GeoPoint.h"

#include <cstdint>

namespace tessam_detail {

// The fields and algorithms the two spiral classes share; `exit` tells which one it is.
class SpiralGeometry {
public:
  explicit SpiralGeometry(bool exit) : m_exit(exit) {}

  void Set(const CGeoPoint& start, double entryAzimuth, int direction, double radius, double length, double radius2);

  double Length();
  double EntryAzimuth();
  double Radius();
  double Radius2();
  int Direction();
  double ExitAzimuth();
  CGeoPoint& StartPt();
  CGeoPoint& EndPt();
  double SpiralConstant() const { return m_k; }
  bool IsPartial() const { return m_radius2 != 2e100; }
  std::uint64_t KnownFlags() const { return m_flags; }

  double RadiusAtStation(double station);
  double GridAzimuth(double station);
  CGeoPoint& GridHorzPoint(double station, double tolerance, CGeoPoint& out);
  void GridDeltas(CGeoPoint& point, double estimate, double tolerance, double& station, double& offset,
                  double& azimuth);
  int ValidateSpiral();
  void TestSpiral();
  void TraceSpiral();

private:
  // Local deltas (along and across the reference tangent, across always positive) of the point at
  // distance u from the element's tangent-side reference.
  bool ElementDeltas(double u, double tolerance, double& along, double& across);
  double Deflection(double u) const;
  bool Usable() const { return m_usable; }
  // The change of station estimate that brings the foot of the normal at `s` towards a point at
  // `distance` on bearing `toPoint` from the station point (a Newton step on the curve).
  double NewtonStep(double s, double tangentAzimuth, double toPoint, double distance);

  double m_radius = 0.0;
  double m_radius2 = 2e100;
  double m_length = 0.0;
  double m_entryAzimuth = 0.0;
  double m_exitAzimuth = 0.0;
  double m_k = 0.0;
  double m_endDeltaAlong = 0.0;
  double m_endDeltaAcross = 0.0;
  int m_direction = geodef_TurnLeft;
  CGeoPoint m_startPt;
  CGeoPoint m_endPt;
  std::uint64_t m_flags = 0;
  // Partial-spiral constants, unset for a full spiral.
  double m_xm = GEO_UNSET;
  double m_ym = GEO_UNSET;
  double m_m = GEO_UNSET;
  double m_thetaM = GEO_UNSET;
  double m_deltaTheta = GEO_UNSET;
  double m_c = GEO_UNSET;
  double m_cosThetaM = GEO_UNSET;
  double m_sinThetaM = GEO_UNSET;
  bool m_exit;
  bool m_usable = false;
};

} // namespace tessam_detail

// Known-flag bits of a spiral.
namespace geospiral {
constexpr std::uint64_t kEndPt = 0x01;
constexpr std::uint64_t kEntryAzimuth = 0x02;
constexpr std::uint64_t kLength = 0x04;
constexpr std::uint64_t kRadii = 0x08;
constexpr std::uint64_t kDirection = 0x10;
constexpr std::uint64_t kExitAzimuth = 0x20;
constexpr std::uint64_t kStartPt = 0x40;
} // namespace geospiral

// The two classes have the same operations; the comments of the entry spiral hold for both.
class CGeoEntrySpiral {
public:
  CGeoEntrySpiral() = default;
  CGeoEntrySpiral(const CGeoPoint& start, double entryAzimuth, int direction, double radius, double length,
                  double radius2)
  {
    Set(start, entryAzimuth, direction, radius, length, radius2);
  }
  CGeoEntrySpiral(const CGeoEntrySpiral& other) = default;
  CGeoEntrySpiral& operator=(const CGeoEntrySpiral& other) = default;
  virtual ~CGeoEntrySpiral() = default;

  // Defines the element; radius2 = 2e100 makes a full spiral. The entry spiral derives its end
  // point and exit azimuth at once.
  void Set(const CGeoPoint& start, double entryAzimuth, int direction, double radius, double length, double radius2)
  {
    m_g.Set(start, entryAzimuth, direction, radius, length, radius2);
  }

  double Length() { return m_g.Length(); }
  double EntryAzimuth() { return m_g.EntryAzimuth(); }
  // The radius on the arc side (the entry spiral's end, the exit spiral's start).
  double Radius() { return m_g.Radius(); }
  // The radius on the other side; 2e100 for a full spiral.
  double Radius2() { return m_g.Radius2(); }
  int Direction() { return m_g.Direction(); }
  double ExitAzimuth() { return m_g.ExitAzimuth(); }
  CGeoPoint& StartPt() { return m_g.StartPt(); }
  CGeoPoint& EndPt() { return m_g.EndPt(); }
  double SpiralConstant() const { return m_g.SpiralConstant(); }
  std::uint64_t KnownFlags() const { return m_g.KnownFlags(); }

  // Radius at a station (2e100 where the spiral is straight); unset for an unusable element.
  double RadiusAtStation(double station) { return m_g.RadiusAtStation(station); }
  double GridAzimuth(double station) { return m_g.GridAzimuth(station); }
  // The grid point at a station; `tolerance` bounds the series terms of a full spiral.
  CGeoPoint& GridHorzPoint(double station, double tolerance, CGeoPoint& out)
  {
    return m_g.GridHorzPoint(station, tolerance, out);
  }
  // Station, offset and azimuth of a point, iterating from the station estimate (at most 20
  // steps); all three unset when the iteration fails.
  void GridDeltas(CGeoPoint& point, double estimate, double tolerance, double& station, double& offset,
                  double& azimuth)
  {
    m_g.GridDeltas(point, estimate, tolerance, station, offset, azimuth);
  }
  // 1 when the position series converges over the whole element.
  int ValidateSpiral() { return m_g.ValidateSpiral(); }
  void TestSpiral() { m_g.TestSpiral(); }
  void TraceSpiral() { m_g.TraceSpiral(); }

private:
  tessam_detail::SpiralGeometry m_g{false};
};

class CGeoExitSpiral {
public:
  CGeoExitSpiral() = default;
  CGeoExitSpiral(const CGeoPoint& start, double entryAzimuth, int direction, double radius, double length,
                 double radius2)
  {
    Set(start, entryAzimuth, direction, radius, length, radius2);
  }
  CGeoExitSpiral(const CGeoExitSpiral& other) = default;
  CGeoExitSpiral& operator=(const CGeoExitSpiral& other) = default;
  virtual ~CGeoExitSpiral() = default;

  // The exit spiral derives its end point and exit azimuth on first request.
  void Set(const CGeoPoint& start, double entryAzimuth, int direction, double radius, double length, double radius2)
  {
    m_g.Set(start, entryAzimuth, direction, radius, length, radius2);
  }

  double Length() { return m_g.Length(); }
  double EntryAzimuth() { return m_g.EntryAzimuth(); }
  double Radius() { return m_g.Radius(); }
  double Radius2() { return m_g.Radius2(); }
  int Direction() { return m_g.Direction(); }
  double ExitAzimuth() { return m_g.ExitAzimuth(); }
  CGeoPoint& StartPt() { return m_g.StartPt(); }
  CGeoPoint& EndPt() { return m_g.EndPt(); }
  double SpiralConstant() const { return m_g.SpiralConstant(); }
  std::uint64_t KnownFlags() const { return m_g.KnownFlags(); }

  double RadiusAtStation(double station) { return m_g.RadiusAtStation(station); }
  double GridAzimuth(double station) { return m_g.GridAzimuth(station); }
  CGeoPoint& GridHorzPoint(double station, double tolerance, CGeoPoint& out)
  {
    return m_g.GridHorzPoint(station, tolerance, out);
  }
  void GridDeltas(CGeoPoint& point, double estimate, double tolerance, double& station, double& offset,
                  double& azimuth)
  {
    m_g.GridDeltas(point, estimate, tolerance, station, offset, azimuth);
  }
  int ValidateSpiral() { return m_g.ValidateSpiral(); }
  void TestSpiral() { m_g.TestSpiral(); }
  void TraceSpiral() { m_g.TraceSpiral(); }

private:
  tessam_detail::SpiralGeometry m_g{true};
};
