// Geodetic positions on the WGS84 ellipsoid and on a sphere: geocentric conversions, the local
// north-east-up frame, covariance propagation, and distance and bearing problems.
//
// A covariance of a three-component quantity is six doubles (c11, c22, c33, c12, c13, c23); results
// use the same order. Functions report nothing beyond their return values and write GEO_UNSET where
// they cannot compute.
#pragma once

#include "zentha/GeoTypes.h"

// Geodetic position of a geocentric one. tol is the latitude convergence in radians; 10 or more
// asks for the first approximation only. Returns 1, or 0 (out not written) for the earth's centre,
// when the latitude does not converge within ten passes, or when the position is not finite (a
// vector not finite, or one whose squares lie beyond a double).
int _xyz2llh(const geo_vector* p, geo_llh* out, double tol);
// Geocentric position; returns 0 without writing out when lat, lon and height are all exactly 0.
int _llh2xyz(const geo_llh* p, geo_vector* out);
// p - origin rotated into the local north, east, up frame at origin (up in elev). Returns 1, or 0
// (out not written) when the origin has no geodetic position.
int _xyz2nez(const geo_vector* origin, const geo_vector* p, geo_nee* out);
// Meridian (m) and prime-vertical (n) radii of curvature at a latitude.
void _wgs84curvature(double lat, double& m, double& n);
// Geocentric covariance at p in latitude, longitude (radians squared) and height. Returns 1, or 0
// (out not written) when p has no geodetic position.
int Varxyz2varllh(const geo_vector* p, const double* cov, double* out);
// Geocentric covariance at p in local north, east, up (metres squared). Return as Varxyz2varllh.
int Varxyz2varneu(const geo_vector* p, const double* cov, double* out);
// 1 when the geocentric positions are less than half a millimetre apart.
int llh_equal(geo_llh a, geo_llh b);

// Great-circle distance on the sphere of radius 6371000 m (haversine); heights ignored.
double geo_vincenty_distance(geo_llh a, geo_llh b);
// Initial great-circle bearing from a to b, in [0, 2*pi).
double geo_vincenty_bearing(geo_llh a, geo_llh b);
// Point at geodesic distance dist from start on the initial azimuth, on the ellipsoid (out.height is
// start.height); final_azimuth is the geodesic's azimuth at the end, not normalised.
void geo_vincenty_direct(geo_llh start, double azimuth, double dist, double& final_azimuth, geo_llh& out);
// Signed distance of p from the geodesic leaving a toward b: positive to the left of the direction
// of travel, negative to the right. GEO_UNSET when the foot of p cannot be found.
double geo_vincenty_crosstrack(geo_llh a, geo_llh b, geo_llh p);
