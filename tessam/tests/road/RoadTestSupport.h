// Shared helpers of the road tests: reference clothoid points by quadrature, local frames, and
// roads built from a chain of elements.
#pragma once

#include "tessam/GeoArc.h"
#include "tessam/GeoLine.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoSpiral.h"
#include "zentha/Geodesy.h"

#include <boost/math/quadrature/gauss_kronrod.hpp>

#include <cmath>
#include <numbers>

namespace roadtest {

constexpr double kPi = std::numbers::pi;

// The clothoid of constant k at distance s from its origin, by quadrature of the Fresnel
// integrals: (integral of cos(t^2/k), integral of sin(t^2/k)) from 0 to s.
inline void Clothoid(double s, double k, double& x, double& y)
{
  using boost::math::quadrature::gauss_kronrod;
  x = gauss_kronrod<double, 61>::integrate([k](double t) { return std::cos(t * t / k); }, 0.0, s, 15, 1e-15);
  y = gauss_kronrod<double, 61>::integrate([k](double t) { return std::sin(t * t / k); }, 0.0, s, 15, 1e-15);
}

// Along and across (to the right) components of `p - origin` in the frame of a bearing.
inline void LocalDeltas(CGeoPoint origin, double bearing, CGeoPoint p, double& along, double& across)
{
  const double dn = p.Northing() - origin.Northing();
  const double de = p.Easting() - origin.Easting();
  along = dn * std::cos(bearing) + de * std::sin(bearing);
  across = -dn * std::sin(bearing) + de * std::cos(bearing);
}

// The point at a distance along a bearing and across (to the right).
inline CGeoPoint Offset(CGeoPoint from, double bearing, double along, double across)
{
  const double n = from.Northing() + along * std::cos(bearing) - across * std::sin(bearing);
  const double e = from.Easting() + along * std::sin(bearing) + across * std::cos(bearing);
  return CGeoPoint(n, e, from.Elevation());
}

inline double AngleBetween(double a, double b)
{
  return geo_grid_divergence(a, b);
}

// A road from a point of beginning, appended element by element.
class RoadBuilder {
public:
  RoadBuilder(CGeoRoad& road, double north, double east, double azimuth, double startStation = 0.0)
      : m_road(road), m_azimuth(azimuth)
  {
    m_road.SetPOBInfo(startStation, north, east, 20.0, false);
  }
  RoadBuilder& Line(double length)
  {
    CGeoLine line(m_road.EndPtHorizontal(), Azimuth(), length, 0.0);
    m_road.AddHorizontal(georoad_HorzLine, &line);
    return *this;
  }
  RoadBuilder& Arc(double radius, double length, int direction)
  {
    CGeoArc arc(m_road.EndPtHorizontal(), Azimuth(), radius, length, direction, 0.0);
    m_road.AddHorizontal(georoad_HorzArc, &arc);
    return *this;
  }
  RoadBuilder& Entry(double radius, double length, int direction, double radius2 = 2e100)
  {
    CGeoEntrySpiral s(m_road.EndPtHorizontal(), Azimuth(), direction, radius, length, radius2);
    m_road.AddHorizontal(georoad_HorzEntrySpiral, &s);
    return *this;
  }
  RoadBuilder& Exit(double radius, double length, int direction, double radius2 = 2e100)
  {
    CGeoExitSpiral s(m_road.EndPtHorizontal(), Azimuth(), direction, radius, length, radius2);
    m_road.AddHorizontal(georoad_HorzExitSpiral, &s);
    return *this;
  }

private:
  double Azimuth() const
  {
    return m_road.NumberHorizontalElements() == 0 ? m_azimuth : m_road.EndAzimuthHorizontal();
  }
  CGeoRoad& m_road;
  double m_azimuth;
};

} // namespace roadtest
