// Plane (grid) geometry on the geodesy value types: bearings, distances, slopes, following a
// bearing, polygons, lines, arcs and spirals, vectors and the reduction of instrument observations.
//
// Plain free functions: no state, no allocation, safe on any thread. No function reports errors;
// where a result cannot be computed the function writes GEO_UNSET (or, where stated, leaves its
// output unchanged). Unset inputs are treated specially only where stated; elsewhere 2e-308 is
// used like any other number.
#pragma once

#include "zentha/GeoTypes.h"

#include <cmath>

// --- Angles and directions ---

// `a` reduced to [0, 2*pi) by whole turns. GEO_UNSET and values beyond +-100 are markers, not
// angles, and come back unchanged.
double geo_normalised_bearing(double a);
// Bearing from `from` to `to`, in [0, 2*pi); equal points give 0.
double geo_grid_bearing(const geo_nee& from, const geo_nee& to);
// The smaller angle between two bearings, in [0, pi]; GEO_UNSET when either is unset.
double geo_grid_divergence(double b1, double b2);
// The same for the bearings a->b and c->d.
double geo_grid_divergence(const geo_nee& a, const geo_nee& b, const geo_nee& c, const geo_nee& d);
// The bearing halving the smaller angle from b1 to b2.
double geo_bisected_bearing(double b1, double b2);
// Turns a second-face observation (zenith angle beyond pi) into a first-face one, in place.
geo_hvd& geo_normalise_obs(geo_hvd& o);

// --- Distances and equality ---

double geo_horz_dist(const geo_nee& a, const geo_nee& b);
double geo_horz_distSq(const geo_nee& a, const geo_nee& b);
double geo_slope_dist(const geo_nee& a, const geo_nee& b);
// b.elev - a.elev.
double geo_vert_dist(const geo_nee& a, const geo_nee& b);
// 1 when every coordinate differs by less than half a millimetre, else 0.
int nee_equal(const geo_nee& a, const geo_nee& b);
// True when both are unset or they differ by less than half a millimetre.
bool geo_dist_equal(double a, double b);

// --- Slopes ---

// Gradient angle from a to b; +-pi/2 for points less than 0.1 mm apart horizontally.
double geo_gradient(const geo_nee& a, const geo_nee& b);
// Gradient as a ratio; +-GEO_INFINITE for points less than 0.1 mm apart horizontally.
double geo_gradient2(const geo_nee& a, const geo_nee& b);

// --- Following a bearing (out may be the same object as from) ---

// Elevation changes by dist * tan(vangle) (a gradient angle), except at exactly +-pi/2.
void geo_grid_follow(const geo_nee& from, double bearing, double dist, double vangle, geo_nee& out);
// Elevation changes by dist * grade (a ratio) when grade is not 0.
void geo_grid_follow2(const geo_nee& from, double bearing, double dist, double grade, geo_nee& out);
// Elevation becomes from.elev + dz.
void geo_grid_follow3(const geo_nee& from, double bearing, double dist, double dz, geo_nee& out);

// --- Observations ---

// The point observed from station; all GEO_UNSET when any part of the observation is unset.
// The scale applies to the horizontal distance only.
void geo_reduce_obs(const geo_hvd& o, const geo_nee& station, double dh, geo_nee& out, double scale);
// The observation from `from` (instrument height hi) to `to` (target height ht); out unchanged
// when a coordinate or hi is unset.
void geo_calc_obs(const geo_nee& from, double hi, const geo_nee& to, double ht, geo_hvd& out, double scale);

// --- Polygons and lines (north and east only; the last point joins the first) ---

// 1 inside, 0 outside; a point exactly on a vertex is inside.
int geo_point_in_poly(int count, const geo_nee* poly, const geo_nee* p);
// As geo_point_in_poly, but a point within tol of any edge is inside (no vertex test).
int geo_point_in_poly_2(int count, const geo_nee* poly, const geo_nee* p, double tol);
// 1 when p lies within tol of the segment a-b.
int geo_point_on_line(const geo_nee& a, const geo_nee& b, const geo_nee& p, double tol);
// 1 when p lies within tol of one of the segments, the closing one included.
int geo_point_on_polyline(int count, const geo_nee* pts, const geo_nee* p, double tol);
// 1 when the segments a-b and c-d cross.
int geo_lines_cross(const geo_nee& a, const geo_nee& b, const geo_nee& c, const geo_nee& d);
// Intersection of the ray from p1 on bearing b1 with the ray from p2 on bearing b2: 1 with
// out.north/out.east set, or 0 with out all GEO_UNSET. out.elev is always GEO_UNSET.
int geo_grid_bb_intersect(const geo_nee& p1, const geo_nee& p2, double b1, double b2, geo_nee& out);
// The plan area of a triangle. Inline: surface reads and builds add it up over millions of
// triangles.
inline double geo_triangle_area(const geo_nee& a, const geo_nee& b, const geo_nee& c)
{
  return std::fabs((a.east - b.east) * (a.north - c.north) - (a.east - c.east) * (a.north - b.north)) / 2;
}
// Midpoint of a and b; GEO_UNSET where an input is unset.
void geo_grid_centroid(const geo_nee& a, const geo_nee& b, geo_nee& out);

// --- Arcs and spirals ---

double geo_arc_angle_to_length(double angle, double radius);
double geo_arc_length_to_angle(double length, double radius);
// Step along an arc of the radius for which the arc departs from its chord by tol.
double geo_arc_to_chord(double radius, double tol);
// Tangent deflection of a clothoid at the length, k = 2 * R * L.
double geo_spiral_deflection(double length, double k);
// Local coordinates of a clothoid point by its series; x and y GEO_UNSET when the series does
// not reach tol.
void geo_spiral_deltas(double length, double k, double tol, double& x, double& y);

// --- Vectors ---

double geo_vector_len(const geo_vector& v);
// Length of a - b.
double geo_vector_length(const geo_vector& a, const geo_vector& b);
// normalise(atan2(x, y)): a bearing when x is east and y north.
double geo_vector_direction(const geo_vector& v);
double geo_vector_gradient(const geo_vector& v);
double geo_vector_x_component_gradient(const geo_vector& v);
double geo_vector_y_component_gradient(const geo_vector& v);
// Negates v in place and returns it.
geo_vector& geo_vector_reverse(geo_vector& v);
// out = a + b (out may be a or b).
void geo_vector_add(const geo_vector& a, const geo_vector& b, geo_vector& out);
