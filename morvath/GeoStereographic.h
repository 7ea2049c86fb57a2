// Ellipsoid constants and the ellipsoidal stereographic projection in its four aspects, in the
// conformal-latitude form with the constant akm1 (already multiplied by the semi-major axis, so
// grid values are metres) and the latitude of true scale at the pole. The site calibration maps
// WGS84 positions to a plane with it when no catalogue projection is in use.
#pragma once

#include "zentha/GeoTypes.h"

class CGeoEllipsoid {
public:
  // a: semi-major axis (m); f: flattening.
  CGeoEllipsoid(double a, double f);
  CGeoEllipsoid(const CGeoEllipsoid&) = default;
  CGeoEllipsoid& operator=(const CGeoEllipsoid&) = default;
  virtual ~CGeoEllipsoid() = default;

  double Radius() const { return m_a; }
  double Flattening() const { return m_f; }
  double E() const { return m_e; }

private:
  double m_a;
  double m_f;
  double m_e;
  double m_e2;
  double m_ep;
  double m_ep2;
};

// A fixed underlying type: the calibration reports 4 for "no plane".
enum stereo_Region : int {
  stereo_NorthPolar = 0,
  stereo_SouthPolar = 1,
  stereo_Equatorial = 2,
  stereo_Oblique = 3,
};

class CGeoStereographic {
public:
  // Origin latitude/longitude from origin, false northing/easting from falseOrigin.
  CGeoStereographic(const geo_llh& origin, const geo_nee& falseOrigin, double k0, CGeoEllipsoid& ellipsoid);
  CGeoStereographic(const CGeoStereographic&) = default;
  CGeoStereographic& operator=(const CGeoStereographic&) = default;
  virtual ~CGeoStereographic() = default;

  // Geodetic to grid; the height passes through as the elevation.
  void Forward(const geo_llh& in, geo_nee& out) const;
  // Grid to geodetic; the elevation passes through as the height.
  void Reverse(const geo_nee& in, geo_llh& out) const;

  stereo_Region Region() const { return m_region; }
  double OriginNorth() const { return m_falseNorth; }
  double OriginEast() const { return m_falseEast; }
  double OriginLat() const { return m_lat0; }
  double OriginLon() const { return m_lon0; }
  double GetAkm1() const { return m_akm1; }
  double GetCosX1() const { return m_cosX1; }
  double GetSinX1() const { return m_sinX1; }
  double GetE() const { return m_e; }

protected:
  // tan((phi + pi/2) / 2) * ((1 - e t) / (1 + e t))^(e/2), t = sin(phi).
  double SS(double phi, double t) const;

private:
  double ConformalLatitude(double phi) const;

  double m_lat0;
  double m_lon0;
  double m_cosX1 = 1.0;
  double m_sinX1 = 0.0;
  double m_akm1 = 0.0;
  double m_e;
  double m_latTrueScale;
  double m_k0;
  double m_a;
  double m_falseNorth;
  double m_falseEast;
  double m_halfE;
  double m_oneOverOneMinusE2;
  stereo_Region m_region;
  bool m_spherical = false;
};
