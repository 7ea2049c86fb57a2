// Earth-centred Cartesian coordinates to geodetic latitude, longitude and ellipsoidal height on
// the WGS84 ellipsoid and back, and a plain three-component point. Geodetic positions hold
// latitude and longitude in radians and the height in metres, in that order; an undefined
// height (the smallest normal double) means there is none.
#pragma once

#include "orbisk/ieObjects/IECoords.h"

namespace IEMath {

struct DPoint3D {
  IE_DECLARE_ALLOCATION
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  DPoint3D() = default;
  DPoint3D(double px, double py, double pz) : x(px), y(py), z(pz) {}
  DPoint3D& operator=(const DPoint3D& other) = default;
  DPoint3D(const DPoint3D& other) = default;

  DPoint3D operator+(const DPoint3D& o) const { return {x + o.x, y + o.y, z + o.z}; }
  DPoint3D operator-(const DPoint3D& o) const { return {x - o.x, y - o.y, z - o.z}; }
  DPoint3D operator*(double f) const { return {x * f, y * f, z * f}; }
  DPoint3D operator/(double f) const { return {x / f, y / f, z / f}; }
  DPoint3D Cross(const DPoint3D& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
  double Length() const;
};

// Cartesian to geodetic; 0 (output untouched) for the origin or when the iteration does not
// settle within 10 passes, else 1. A tolerance of 10 or more takes the first approximation.
int _xyz2llh(const CIEPosition3D& xyz, CIEPosition3D& llh, double tolerance);
// Geodetic to Cartesian; 0 (output untouched) when all three values are 0 or the height is
// undefined, else 1.
int _llh2xyz(const CIEPosition3D& llh, CIEPosition3D& xyz);

// Radii of curvature of a latitude (radians): in the meridian and in the prime vertical.
double MeridianRadius(double latitude);
double PrimeVerticalRadius(double latitude);

} // namespace IEMath
