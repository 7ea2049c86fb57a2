// Plane (grid) geometry on the geodesy value types.
#include "zentha/Geodesy.h"

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfPi = kPi / 2;
// Equality of distances and grid points: half a millimetre.
constexpr double kDistEqual = 0.0005;
// Below this horizontal distance a slope is vertical.
constexpr double kVerticalHorz = 0.0001;
// 0.1 arc-second in radians; also used in metres for coincidence tests.
constexpr double kArcTenthSecond = 4.848136811095359e-7;

bool isUnset(double v)
{
  return v == GEO_UNSET;
}

void setUnset(geo_nee& p)
{
  p.north = GEO_UNSET;
  p.east = GEO_UNSET;
  p.elev = GEO_UNSET;
}

bool sameNorthEast(const geo_nee& a, const geo_nee& b)
{
  return a.north == b.north && a.east == b.east;
}

// Gradient from vertical and horizontal parts, pointing straight up or down when horz is tiny.
double steepGradient(double vert)
{
  return vert > 0 ? kHalfPi : -kHalfPi;
}

// Horizontal move shared by the three follow functions; the result is computed from a copy so that
// out may alias from.
geo_nee followPlane(const geo_nee& from, double bearing, double dist)
{
  geo_nee r = from;
  r.north += dist * std::cos(bearing);
  r.east += dist * std::sin(bearing);
  return r;
}

// Crossing-rule walk shared by both point-in-polygon tests. With an edge tolerance the point is
// inside when it lies on an edge; without one, when it sits exactly on a vertex.
int pointInPoly(int count, const geo_nee* poly, const geo_nee& p, const double* edgeTol)
{
  if (count <= 0 || poly == nullptr)
    return 0;
  bool inside = false;
  const double n = p.north;
  for (int i = 0, j = count - 1; i < count; j = i++) {
    const geo_nee& vi = poly[i];
    const geo_nee& vj = poly[j];
    if (edgeTol == nullptr && sameNorthEast(p, vi))
      return 1;
    if (edgeTol != nullptr && geo_point_on_line(vj, vi, p, *edgeTol))
      return 1;
    if ((vi.north <= n && n < vj.north) || (vj.north <= n && n < vi.north)) {
      const double e = vi.east + (vj.east - vi.east) * (n - vi.north) / (vj.north - vi.north);
      if (p.east < e)
        inside = !inside;
    }
  }
  return inside ? 1 : 0;
}

// True when angle t lies within the tolerance of north-south in the mathematical frame.
bool runsNorthSouth(double t)
{
  return std::fabs(t - kHalfPi) < kArcTenthSecond || std::fabs(t - 3 * kHalfPi) < kArcTenthSecond;
}

bool coincides(double x, double y, const geo_nee& p)
{
  return std::fabs(x - p.east) < kArcTenthSecond && std::fabs(y - p.north) < kArcTenthSecond;
}

double componentGradient(double horizontal, double z)
{
  if (std::fabs(horizontal) > kVerticalHorz)
    return std::atan2(z, horizontal);
  return z < 0 ? -kHalfPi : kHalfPi;
}

// Sums an alternating series of up to nine terms: term_{k+1} = term_k * g / (i (i - 1)) with i
// stepping by two from firstIndex, each added over 2i + 1. Returns false when the last added term
// is still not below tol.
bool alternatingSeries(double g, double term, int firstIndex, double tol, double& sum)
{
  double sign = -1.0;
  for (int i = firstIndex; i <= firstIndex + 16; i += 2) {
    term = term * g / (static_cast<double>(i) * (i - 1));
    const double part = term / (2 * i + 1);
    sum += sign * part;
    sign = -sign;
    if (std::fabs(part) < tol)
      return true;
  }
  return false;
}

} // namespace

double geo_normalised_bearing(double a)
{
  if (isUnset(a) || a > 100 || a < -100)
    return a;
  // The +-100 guard keeps both loops short (at most 16 turns); NaN fails every comparison.
  while (a >= kTwoPi)
    a -= kTwoPi;
  while (a < 0)
    a += kTwoPi;
  // A turn added to an angle a hair below zero rounds to the whole turn, which is north.
  return a == kTwoPi ? 0.0 : a;
}

double geo_grid_bearing(const geo_nee& from, const geo_nee& to)
{
  return geo_normalised_bearing(std::atan2(to.east - from.east, to.north - from.north));
}

double geo_grid_divergence(double b1, double b2)
{
  if (isUnset(b1) || isUnset(b2))
    return GEO_UNSET;
  const double d = geo_normalised_bearing(b1 - b2);
  return d <= kPi ? d : kTwoPi - d;
}

double geo_grid_divergence(const geo_nee& a, const geo_nee& b, const geo_nee& c, const geo_nee& d)
{
  return geo_grid_divergence(geo_grid_bearing(a, b), geo_grid_bearing(c, d));
}

double geo_bisected_bearing(double b1, double b2)
{
  double d = geo_normalised_bearing(b2 - b1);
  if (d > kPi)
    d -= kTwoPi;
  return geo_normalised_bearing(b1 + d / 2);
}

geo_hvd& geo_normalise_obs(geo_hvd& o)
{
  if (!isUnset(o.v) && o.v > kPi) {
    o.v = kTwoPi - o.v;
    if (!isUnset(o.h))
      o.h = geo_normalised_bearing(o.h + kPi);
  }
  return o;
}

double geo_horz_distSq(const geo_nee& a, const geo_nee& b)
{
  const double de = b.east - a.east;
  const double dn = b.north - a.north;
  return de * de + dn * dn;
}

double geo_horz_dist(const geo_nee& a, const geo_nee& b)
{
  return std::sqrt(geo_horz_distSq(a, b));
}

double geo_slope_dist(const geo_nee& a, const geo_nee& b)
{
  const double dz = b.elev - a.elev;
  return std::sqrt(geo_horz_distSq(a, b) + dz * dz);
}

double geo_vert_dist(const geo_nee& a, const geo_nee& b)
{
  return b.elev - a.elev;
}

int nee_equal(const geo_nee& a, const geo_nee& b)
{
  return std::fabs(b.north - a.north) < kDistEqual && std::fabs(b.east - a.east) < kDistEqual &&
                 std::fabs(b.elev - a.elev) < kDistEqual
             ? 1
             : 0;
}

bool geo_dist_equal(double a, double b)
{
  if (isUnset(a) && isUnset(b))
    return true;
  return std::fabs(a - b) < kDistEqual;
}

double geo_gradient(const geo_nee& a, const geo_nee& b)
{
  const double vert = geo_vert_dist(a, b);
  const double horz = geo_horz_dist(a, b);
  if (horz < kVerticalHorz)
    return steepGradient(vert);
  return std::atan(vert / horz);
}

double geo_gradient2(const geo_nee& a, const geo_nee& b)
{
  const double vert = geo_vert_dist(a, b);
  const double horz = geo_horz_dist(a, b);
  if (horz < kVerticalHorz)
    return vert > 0 ? GEO_INFINITE : -GEO_INFINITE;
  return vert / horz;
}

void geo_grid_follow(const geo_nee& from, double bearing, double dist, double vangle, geo_nee& out)
{
  geo_nee r = followPlane(from, bearing, dist);
  if (vangle != kHalfPi && vangle != -kHalfPi)
    r.elev += dist * std::tan(vangle);
  out = r;
}

void geo_grid_follow2(const geo_nee& from, double bearing, double dist, double grade, geo_nee& out)
{
  geo_nee r = followPlane(from, bearing, dist);
  if (grade != 0)
    r.elev += dist * grade;
  out = r;
}

void geo_grid_follow3(const geo_nee& from, double bearing, double dist, double dz, geo_nee& out)
{
  geo_nee r = followPlane(from, bearing, dist);
  r.elev = from.elev + dz;
  out = r;
}

void geo_reduce_obs(const geo_hvd& o, const geo_nee& station, double dh, geo_nee& out, double scale)
{
  // Copies first: the output may be the station itself.
  const geo_hvd obs = o;
  const geo_nee st = station;
  setUnset(out);
  if (isUnset(obs.h) || isUnset(obs.v) || isUnset(obs.d))
    return;
  const double hd = std::sin(obs.v) * obs.d * scale;
  out.north = st.north + std::cos(obs.h) * hd;
  out.east = st.east + std::sin(obs.h) * hd;
  out.elev = st.elev + dh + std::cos(obs.v) * obs.d;
}

void geo_calc_obs(const geo_nee& from, double hi, const geo_nee& to, double ht, geo_hvd& out, double scale)
{
  if (isUnset(from.north) || isUnset(from.east) || isUnset(from.elev) || isUnset(to.north) ||
      isUnset(to.east) || isUnset(to.elev) || isUnset(hi))
    return;
  const double de = to.east - from.east;
  const double dn = to.north - from.north;
  const double x = std::sqrt(de * de + dn * dn) * scale;
  const double y = (to.elev + ht) - (from.elev + hi);
  out.h = geo_normalised_bearing(std::atan2(de, dn));
  out.v = geo_normalised_bearing(kHalfPi - std::atan2(y, x));
  out.d = std::sqrt(x * x + y * y);
}

int geo_point_in_poly(int count, const geo_nee* poly, const geo_nee* p)
{
  if (p == nullptr)
    return 0;
  return pointInPoly(count, poly, *p, nullptr);
}

int geo_point_in_poly_2(int count, const geo_nee* poly, const geo_nee* p, double tol)
{
  if (p == nullptr)
    return 0;
  return pointInPoly(count, poly, *p, &tol);
}

int geo_point_on_line(const geo_nee& a, const geo_nee& b, const geo_nee& p, double tol)
{
  const double diff = geo_normalised_bearing(geo_grid_bearing(a, b) - geo_grid_bearing(a, p));
  const double angle = diff <= kPi ? diff : kTwoPi - diff;
  const double s = geo_horz_dist(a, p);
  const double along = s * std::cos(angle);
  const double offset = std::fabs(s * std::sin(angle));
  return along >= -tol && along <= geo_horz_dist(a, b) + tol && offset <= tol ? 1 : 0;
}

int geo_point_on_polyline(int count, const geo_nee* pts, const geo_nee* p, double tol)
{
  if (count <= 0 || pts == nullptr || p == nullptr)
    return 0;
  for (int i = 0; i < count; ++i) {
    const geo_nee& pi = pts[i];
    const geo_nee& pj = pts[(i + 1) % count];
    if (sameNorthEast(*p, pi) || sameNorthEast(*p, pj))
      return 1;
    const double lenSq = geo_horz_distSq(pi, pj);
    if (lenSq == 0)
      continue; // a zero-length segment matches only at its exact end points
    const double offset =
        std::fabs((pi.east - p->east) * (pj.north - p->north) - (pi.north - p->north) * (pj.east - p->east)) /
        std::sqrt(lenSq);
    const double reach = tol * tol + lenSq;
    if (tol > offset && geo_horz_distSq(*p, pi) < reach && geo_horz_distSq(*p, pj) < reach)
      return 1;
  }
  return 0;
}

int geo_lines_cross(const geo_nee& a, const geo_nee& b, const geo_nee& c, const geo_nee& d)
{
  auto f = [&](const geo_nee& x) { return (b.east - a.east) * x.north - (b.north - a.north) * x.east; };
  auto g = [&](const geo_nee& x) { return (d.east - c.east) * x.north - (d.north - c.north) * x.east; };
  const double fa = f(a);
  const double gc = g(c);
  const bool cdSplit = (f(c) < fa) != (f(d) < fa);
  const bool abSplit = (g(a) < gc) != (g(b) < gc);
  return cdSplit && abSplit ? 1 : 0;
}

int geo_grid_bb_intersect(const geo_nee& p1, const geo_nee& p2, double b1, double b2, geo_nee& out)
{
  const geo_nee q1 = p1; // copies: out may be one of the points
  const geo_nee q2 = p2;
  setUnset(out);
  const double t1 = geo_normalised_bearing(kHalfPi - b1);
  const double t2 = geo_normalised_bearing(kHalfPi - b2);
  const double div = geo_grid_divergence(t1, t2);
  if (div < kArcTenthSecond || std::fabs(div - kPi) < kArcTenthSecond)
    return 0;
  double x = 0;
  double y = 0;
  if (runsNorthSouth(t1)) {
    x = q1.east;
    y = q2.north + std::tan(t2) * (q1.east - q2.east);
  } else if (runsNorthSouth(t2)) {
    x = q2.east;
    y = q1.north + std::tan(t1) * (q2.east - q1.east);
  } else {
    const double k1 = std::tan(t1);
    const double k2 = std::tan(t2);
    x = (k2 * q2.east + q1.north - k1 * q1.east - q2.north) / (k2 - k1);
    y = (q1.north * k2 - k2 * q1.east * k1 + k1 * q2.east * k2 - q2.north * k1) / (k2 - k1);
  }
  const bool behind1 = geo_grid_divergence(t1, std::atan2(y - q1.north, x - q1.east)) > kHalfPi;
  const bool behind2 = geo_grid_divergence(t2, std::atan2(y - q2.north, x - q2.east)) > kHalfPi;
  if ((behind1 || behind2) && !coincides(x, y, q1) && !coincides(x, y, q2))
    return 0;
  out.north = y;
  out.east = x;
  return 1;
}

void geo_grid_centroid(const geo_nee& a, const geo_nee& b, geo_nee& out)
{
  const geo_nee pa = a; // copies: out may be a or b
  const geo_nee pb = b;
  setUnset(out);
  if (isUnset(pa.north) || isUnset(pa.east) || isUnset(pb.north) || isUnset(pb.east))
    return;
  out.north = (pa.north + pb.north) / 2;
  out.east = (pa.east + pb.east) / 2;
  if (!isUnset(pa.elev) && !isUnset(pb.elev))
    out.elev = (pa.elev + pb.elev) / 2;
}

double geo_arc_angle_to_length(double angle, double radius)
{
  if (isUnset(angle) || isUnset(radius))
    return GEO_UNSET;
  return angle * radius;
}

double geo_arc_length_to_angle(double length, double radius)
{
  if (isUnset(length) || isUnset(radius) || std::fabs(radius) < kDistEqual)
    return GEO_UNSET;
  return length / radius;
}

double geo_arc_to_chord(double radius, double tol)
{
  if (isUnset(radius) || radius == GEO_INFINITE || isUnset(tol))
    return GEO_UNSET;
  if (radius <= tol)
    return 2 * radius;
  const double radicand = 2 * radius * tol - tol * tol;
  return radicand < 0 ? radicand : std::sqrt(radicand);
}

double geo_spiral_deflection(double length, double k)
{
  if (length < 0)
    return 0;
  if (k == 0)
    return GEO_UNSET; // no spiral has a zero parameter; avoid dividing by it
  return length * length / k;
}

void geo_spiral_deltas(double length, double k, double tol, double& x, double& y)
{
  if (k == 0) {
    x = GEO_UNSET; // the series divide by k
    y = GEO_UNSET;
    return;
  }
  const double l = length;
  const double g = (l * l * l * l) / (k * k);
  double sx = l;
  double sy = (l * l * l / k) / 3;
  if (!alternatingSeries(g, l, 2, tol, sx) || !alternatingSeries(g, l * l * l / k, 3, tol, sy)) {
    x = GEO_UNSET;
    y = GEO_UNSET;
    return;
  }
  x = sx;
  y = sy;
}

double geo_vector_len(const geo_vector& v)
{
  return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

double geo_vector_length(const geo_vector& a, const geo_vector& b)
{
  return geo_vector_len(geo_vector{a.x - b.x, a.y - b.y, a.z - b.z});
}

double geo_vector_direction(const geo_vector& v)
{
  return geo_normalised_bearing(std::atan2(v.x, v.y));
}

double geo_vector_gradient(const geo_vector& v)
{
  const double r = std::sqrt(v.x * v.x + v.y * v.y);
  if (r > kVerticalHorz)
    return std::atan2(v.z, r);
  return v.z < 0 ? -kHalfPi : kHalfPi;
}

double geo_vector_x_component_gradient(const geo_vector& v)
{
  return componentGradient(v.x, v.z);
}

double geo_vector_y_component_gradient(const geo_vector& v)
{
  return componentGradient(v.y, v.z);
}

geo_vector& geo_vector_reverse(geo_vector& v)
{
  v.x = -v.x;
  v.y = -v.y;
  v.z = -v.z;
  return v;
}

void geo_vector_add(const geo_vector& a, const geo_vector& b, geo_vector& out)
{
  out = geo_vector{a.x + b.x, a.y + b.y, a.z + b.z};
}
