// Geodetic positions on the WGS84 ellipsoid and on a sphere.
#include "zentha/Ellipsoid.h"

#include "zentha/Geodesy.h"

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfPi = kPi / 2;

// WGS84 as the conversions use it.
constexpr double kA = 6378137.0;
constexpr double kE2 = 0.00669437999014;
constexpr double kOneMinusE2Start = 0.99330562000986; // first latitude estimate
constexpr double kOneMinusE2 = 0.9933056200098587;    // geocentric z
constexpr double kMeridianNumerator = 6335439.327292829;
constexpr double kEightyDegrees = 1.3962634015954636;

// WGS84 as the geodesic functions use it.
constexpr double kB = 6356752.3142;
constexpr double kF = 0.0033528106647474805;
constexpr double kOneMinusF = 0.9966471893352525;
constexpr double kA2MinusB2 = 272331606681.9453;
constexpr double kB2 = 40408299984087.055;
constexpr double kSphereRadius = 6371000.0;
constexpr double kDirectConvergence = 1e-12;
constexpr int kDirectMaxPasses = 200;
constexpr double kArcTenthSecond = 4.848136811095359e-7;
// The foot of the cross-track search converges by a factor of about the flattening per pass, so a
// few passes suffice; the bound only stops inputs that cannot converge (NaN, antipodal tracks).
constexpr int kCrossTrackMaxPasses = 50;
// The foot has stopped moving: its position is as good as the mixed sphere/ellipsoid model gives.
constexpr double kCrossTrackStill = 1e-7;

// Geocentric position without the all-zero guard of _llh2xyz.
geo_vector toGeocentric(const geo_llh& p)
{
  double m = 0;
  double n = 0;
  _wgs84curvature(p.lat, m, n);
  const double horizontal = (p.height + n) * std::cos(p.lat);
  return geo_vector{horizontal * std::cos(p.lon), horizontal * std::sin(p.lon),
                    (n * kOneMinusE2 + p.height) * std::sin(p.lat)};
}

// Rows of the rotation from geocentric differences into north, east, up at (lat, lon).
struct LocalFrame {
  double rows[3][3];
};

LocalFrame localFrame(double lat, double lon)
{
  const double sp = std::sin(lat), cp = std::cos(lat);
  const double sl = std::sin(lon), cl = std::cos(lon);
  return LocalFrame{{{-sp * cl, -sp * sl, cp}, {-sl, cl, 0.0}, {cp * cl, cp * sl, sp}}};
}

// J * C * J^T of a symmetric covariance given as (c11, c22, c33, c12, c13, c23), written back in the
// same order.
void propagate(const double j[3][3], const double* cov, double* out)
{
  const double c[3][3] = {{cov[0], cov[3], cov[4]}, {cov[3], cov[1], cov[5]}, {cov[4], cov[5], cov[2]}};
  double jc[3][3] = {};
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k)
      for (int m = 0; m < 3; ++m)
        jc[r][k] += j[r][m] * c[m][k];
  auto element = [&](int r, int s) {
    double sum = 0;
    for (int k = 0; k < 3; ++k)
      sum += jc[r][k] * j[s][k];
    return sum;
  };
  out[0] = element(0, 0);
  out[1] = element(1, 1);
  out[2] = element(2, 2);
  out[3] = element(0, 1);
  out[4] = element(0, 2);
  out[5] = element(1, 2);
}

// Latitude by the fixed-point iteration; false when it does not settle within ten passes.
bool iterateLatitude(double z, double r, double tol, double& lat, double& s)
{
  double previous = -100;
  for (int pass = 1;; ++pass) {
    const double n = kA / std::sqrt(1 - kE2 * s * s);
    lat = std::atan2(z + n * kE2 * s, r);
    s = std::sin(lat);
    if (pass > 10)
      return false;
    if (std::fabs(lat - previous) <= tol)
      return true;
    previous = lat;
  }
}

double haversine(const geo_llh& a, const geo_llh& b)
{
  const double sLat = std::sin((b.lat - a.lat) / 2);
  const double sLon = std::sin((b.lon - a.lon) / 2);
  const double g = sLat * sLat + std::cos(a.lat) * std::cos(b.lat) * sLon * sLon;
  return 2 * std::atan2(std::sqrt(g), std::sqrt(1 - g)) * kSphereRadius;
}

// Initial azimuth of the geodesic from a to b on the ellipsoid (Vincenty's inverse solution). Falls
// back to the great-circle bearing where the iteration does not settle (nearly antipodal points).
double geodesicAzimuth(const geo_llh& a, const geo_llh& b)
{
  const double bigL = b.lon - a.lon;
  const double u1 = std::atan(kOneMinusF * std::tan(a.lat));
  const double u2 = std::atan(kOneMinusF * std::tan(b.lat));
  const double sinU1 = std::sin(u1), cosU1 = std::cos(u1);
  const double sinU2 = std::sin(u2), cosU2 = std::cos(u2);
  double lambda = bigL;
  for (int pass = 0; pass < kDirectMaxPasses; ++pass) {
    const double sinLambda = std::sin(lambda), cosLambda = std::cos(lambda);
    const double y = cosU2 * sinLambda;
    const double x = cosU1 * sinU2 - sinU1 * cosU2 * cosLambda;
    const double sinSigma = std::sqrt(y * y + x * x);
    if (sinSigma == 0)
      return 0; // coincident points: any direction
    const double cosSigma = sinU1 * sinU2 + cosU1 * cosU2 * cosLambda;
    const double sigma = std::atan2(sinSigma, cosSigma);
    const double sinAlpha = cosU1 * cosU2 * sinLambda / sinSigma;
    const double cos2Alpha = 1 - sinAlpha * sinAlpha;
    const double cos2SigmaM = cos2Alpha != 0 ? cosSigma - 2 * sinU1 * sinU2 / cos2Alpha : 0;
    const double c = kF / 16 * cos2Alpha * (4 + kF * (4 - 3 * cos2Alpha));
    const double next =
        bigL + (1 - c) * kF * sinAlpha *
                   (sigma + c * sinSigma * (cos2SigmaM + c * cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM)));
    if (!std::isfinite(next))
      break;
    const bool settled = std::fabs(next - lambda) <= kDirectConvergence;
    lambda = next;
    if (settled)
      return geo_normalised_bearing(
          std::atan2(cosU2 * std::sin(lambda), cosU1 * sinU2 - sinU1 * cosU2 * std::cos(lambda)));
  }
  return geo_vincenty_bearing(a, b);
}

// Along-track correction on the sphere: the foot lies dp away from p with p seen at theta from the
// track direction; the right spherical triangle gives the distance to the true foot.
double alongTrackCorrection(double dp, double theta)
{
  const double delta = dp / kSphereRadius;
  return kSphereRadius * std::atan(std::tan(delta) * std::cos(theta));
}

} // namespace

int _xyz2llh(const geo_vector* p, geo_llh* out, double tol)
{
  if (p == nullptr || out == nullptr)
    return 0;
  const double x = p->x, y = p->y, z = p->z;
  if (x == 0 && y == 0 && z == 0)
    return 0;
  const double r = std::sqrt(x * x + y * y);
  double lat = std::atan2(z, r * kOneMinusE2Start);
  double s = std::sin(lat);
  if (tol < 10 && !iterateLatitude(z, r, tol, lat, s))
    return 0;
  const double n = kA / std::sqrt(1 - kE2 * s * s);
  const double height = std::fabs(lat) <= kEightyDegrees ? r / std::cos(lat) - n : z / s - n + kE2 * n;
  const double lon = std::atan2(y, x);
  // A vector that is not finite, or so long that its squares lie beyond a double, has no
  // geodetic position: its height would come out infinite or not a number.
  if (!std::isfinite(lat) || !std::isfinite(lon) || !std::isfinite(height))
    return 0;
  out->lat = lat;
  out->height = height;
  out->lon = lon;
  return 1;
}

int _llh2xyz(const geo_llh* p, geo_vector* out)
{
  if (p == nullptr || out == nullptr)
    return 0;
  if (p->lat == 0 && p->lon == 0 && p->height == 0)
    return 0;
  *out = toGeocentric(*p);
  return 1;
}

void _wgs84curvature(double lat, double& m, double& n)
{
  const double s = std::sin(lat);
  const double w = std::sqrt(1 - kE2 * s * s);
  m = kMeridianNumerator / (w * w * w);
  n = kA / w;
}

int _xyz2nez(const geo_vector* origin, const geo_vector* p, geo_nee* out)
{
  if (origin == nullptr || p == nullptr || out == nullptr)
    return 0;
  geo_llh o{};
  if (!_xyz2llh(origin, &o, 5e-10))
    return 0;
  const LocalFrame f = localFrame(o.lat, o.lon);
  const double d[3] = {p->x - origin->x, p->y - origin->y, p->z - origin->z};
  double r[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k)
      r[i] += f.rows[i][k] * d[k];
  out->north = r[0];
  out->east = r[1];
  out->elev = r[2];
  return 1;
}

int Varxyz2varneu(const geo_vector* p, const double* cov, double* out)
{
  geo_llh g{};
  if (p == nullptr || cov == nullptr || out == nullptr || !_xyz2llh(p, &g, 5e-9))
    return 0;
  const LocalFrame f = localFrame(g.lat, g.lon);
  propagate(f.rows, cov, out);
  return 1;
}

int Varxyz2varllh(const geo_vector* p, const double* cov, double* out)
{
  geo_llh g{};
  if (p == nullptr || cov == nullptr || out == nullptr || !_xyz2llh(p, &g, 5e-9))
    return 0;
  double m = 0;
  double n = 0;
  _wgs84curvature(g.lat, m, n);
  LocalFrame j = localFrame(g.lat, g.lon);
  const double latScale = m + g.height;
  const double lonScale = (n + g.height) * std::cos(g.lat);
  for (int k = 0; k < 3; ++k) {
    j.rows[0][k] /= latScale;
    j.rows[1][k] /= lonScale;
  }
  propagate(j.rows, cov, out);
  return 1;
}

int llh_equal(geo_llh a, geo_llh b)
{
  // Every position has a geocentric one, the all-zero position included, so compare those directly.
  const geo_vector pa = toGeocentric(a);
  const geo_vector pb = toGeocentric(b);
  return geo_vector_length(pa, pb) < 0.0005 ? 1 : 0;
}

double geo_vincenty_distance(geo_llh a, geo_llh b)
{
  return haversine(a, b);
}

double geo_vincenty_bearing(geo_llh a, geo_llh b)
{
  const double dLon = b.lon - a.lon;
  const double y = std::sin(dLon) * std::cos(b.lat);
  const double x = std::cos(a.lat) * std::sin(b.lat) - std::sin(a.lat) * std::cos(b.lat) * std::cos(dLon);
  return geo_normalised_bearing(std::atan2(y, x));
}

void geo_vincenty_direct(geo_llh start, double azimuth, double dist, double& final_azimuth, geo_llh& out)
{
  const double sinAz = std::sin(azimuth);
  const double cosAz = std::cos(azimuth);
  const double tanU1 = kOneMinusF * std::tan(start.lat);
  const double cosU1 = 1 / std::sqrt(1 + tanU1 * tanU1);
  const double sinU1 = tanU1 * cosU1;
  const double sigma1 = std::atan2(tanU1, cosAz);
  const double sinAlpha = cosU1 * sinAz;
  const double cos2Alpha = 1 - sinAlpha * sinAlpha;
  const double u2 = cos2Alpha * kA2MinusB2 / kB2;
  const double bigA = 1 + u2 / 16384 * (4096 + u2 * (-768 + u2 * (320 - 175 * u2)));
  const double bigB = u2 / 1024 * (256 + u2 * (-128 + u2 * (74 - 47 * u2)));

  const double sigma0 = dist / (kB * bigA);
  double sigma = sigma0;
  double previous = kTwoPi;
  double cos2SigmaM = std::cos(2 * sigma1 + sigma);
  // Converges in a handful of passes for every distance; the bound stops non-finite input.
  for (int pass = 0; pass < kDirectMaxPasses && std::fabs(sigma - previous) > kDirectConvergence; ++pass) {
    cos2SigmaM = std::cos(2 * sigma1 + sigma);
    const double sinSigma = std::sin(sigma);
    const double cosSigma = std::cos(sigma);
    const double c2 = cos2SigmaM * cos2SigmaM;
    const double deltaSigma =
        bigB * sinSigma *
        (cos2SigmaM + bigB / 4 *
                          (cosSigma * (-1 + 2 * c2) -
                           bigB / 6 * cos2SigmaM * (-3 + 4 * sinSigma * sinSigma) * (-3 + 4 * c2)));
    previous = sigma;
    sigma = sigma0 + deltaSigma;
  }

  const double sinSigma = std::sin(sigma);
  const double cosSigma = std::cos(sigma);
  const double t = sinU1 * sinSigma - cosU1 * cosSigma * cosAz;
  const double lat2 = std::atan2(sinU1 * cosSigma + cosU1 * sinSigma * cosAz,
                                 kOneMinusF * std::sqrt(sinAlpha * sinAlpha + t * t));
  const double lambda = std::atan2(sinSigma * sinAz, cosU1 * cosSigma - sinU1 * sinSigma * cosAz);
  const double c = kF / 16 * cos2Alpha * (4 + kF * (4 - 3 * cos2Alpha));
  const double l =
      lambda - (1 - c) * kF * sinAlpha *
                   (sigma + c * sinSigma * (cos2SigmaM + c * cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM)));
  out.lat = lat2;
  out.lon = start.lon + l;
  out.height = start.height;
  final_azimuth = std::atan2(sinAlpha, -t);
}

double geo_vincenty_crosstrack(geo_llh a, geo_llh b, geo_llh p)
{
  // The track leaves a on the geodesic's own azimuth toward b: a great-circle bearing would send
  // it off b by a fraction of a degree.
  const double track = geodesicAzimuth(a, b);
  const double theta0 = geo_grid_divergence(track, geo_vincenty_bearing(a, p));
  double s = haversine(a, p) * std::cos(theta0);
  for (int pass = 0; pass < kCrossTrackMaxPasses; ++pass) {
    geo_llh foot{};
    double footAzimuth = 0;
    geo_vincenty_direct(a, track, s, footAzimuth, foot);
    const double toP = geo_vincenty_bearing(foot, p);
    const double theta = geo_grid_divergence(footAzimuth, toP);
    const double dp = haversine(foot, p);
    const double step = alongTrackCorrection(dp, theta);
    if (!std::isfinite(step) || !std::isfinite(dp))
      return GEO_UNSET;
    if (std::fabs(theta - kHalfPi) < kArcTenthSecond || std::fabs(step) < kCrossTrackStill)
      return geo_normalised_bearing(toP - footAzimuth) < kPi ? -dp : dp;
    s += step;
  }
  return GEO_UNSET;
}
