// Throughput of the geodesy helpers, with GeographicLib's equivalents in the same run where it has
// them (plane geometry has none).
#include "zentha/Ellipsoid.h"
#include "zentha/Geodesy.h"

#include <GeographicLib/Geocentric.hpp>
#include <GeographicLib/Geodesic.hpp>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Radians per degree. The geodesy helpers are given radians while GeographicLib works in degrees,
// so the reference benchmarks divide by this.
constexpr double kDeg = 3.141592653589793 / 180;
// A constant power of two, so the index wrap in the timed loops can become a bit mask instead of a
// division.
constexpr std::size_t kPoints = 1024;

// The fixed seed gives each caller the same points, which keeps benchmarks comparable. The third
// coordinate spans only -100 to 100.
std::vector<geo_nee> gridPoints()
{
  std::mt19937_64 rng(1);
  std::uniform_real_distribution<double> u(-1000, 1000);
  std::vector<geo_nee> pts(kPoints);
  for (geo_nee& p : pts)
    p = geo_nee{u(rng), u(rng), u(rng) / 10};
  return pts;
}

// Latitudes stop at 89 degrees to stay clear of the poles, where longitude degenerates. Braced
// initialisation draws latitude, longitude and height in that order, so the sequence is fixed for
// the seed.
std::vector<geo_llh> geodeticPoints()
{
  std::mt19937_64 rng(2);
  std::uniform_real_distribution<double> lat(-89, 89), lon(-180, 180), h(-100, 3000);
  std::vector<geo_llh> pts(kPoints);
  for (geo_llh& p : pts)
    p = geo_llh{lat(rng) * kDeg, lon(rng) * kDeg, h(rng)};
  return pts;
}

// A star-shaped polygon of n vertices around the origin.
std::vector<geo_nee> starPolygon(int n)
{
  std::vector<geo_nee> poly(n);
  for (int i = 0; i < n; ++i) {
    // Alternating radii make the outline concave. With n = 8 the vertices lie 45 degrees apart, at
    // 900, 400, 900 and so on, while the query points span -1000 to 1000, so both inside and
    // outside answers occur.
    const double r = i % 2 == 0 ? 900 : 400;
    const double a = 2 * 3.141592653589793 * i / n;
    poly[i] = geo_nee{r * std::cos(a), r * std::sin(a), 0};
  }
  return poly;
}

void GridBearingAndDistance(benchmark::State& state)
{
  const std::vector<geo_nee> pts = gridPoints();
  std::size_t i = 0;
  for (auto _ : state) {
    const geo_nee& a = pts[i % kPoints];
    // Pairs each point with its successor; the wrap joins index 1023 to index 0.
    const geo_nee& b = pts[(i + 1) % kPoints];
    benchmark::DoNotOptimize(geo_grid_bearing(a, b));
    benchmark::DoNotOptimize(geo_horz_dist(a, b));
    ++i;
  }
}
BENCHMARK(GridBearingAndDistance);

void PointInPolygon(benchmark::State& state)
{
  // The vertex count comes from the Arg values at registration. The polygon and the points are
  // built before the loop, so their cost is not timed.
  const std::vector<geo_nee> poly = starPolygon(static_cast<int>(state.range(0)));
  const std::vector<geo_nee> pts = gridPoints();
  std::size_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(
        geo_point_in_poly(static_cast<int>(poly.size()), poly.data(), &pts[i++ % kPoints]));
}
BENCHMARK(PointInPolygon)->Arg(8)->Arg(64)->Arg(1024);

void GeodeticToGeocentric(benchmark::State& state)
{
  const std::vector<geo_llh> pts = geodeticPoints();
  std::size_t i = 0;
  geo_vector out{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(_llh2xyz(&pts[i++ % kPoints], &out));
    // The result struct is passed as well as the return value, so that the compiler cannot drop
    // the writes to it.
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(GeodeticToGeocentric);

void GeodeticToGeocentricReference(benchmark::State& state)
{
  const std::vector<geo_llh> pts = geodeticPoints();
  const GeographicLib::Geocentric& earth = GeographicLib::Geocentric::WGS84();
  std::size_t i = 0;
  double x = 0, y = 0, z = 0;
  for (auto _ : state) {
    const geo_llh& p = pts[i++ % kPoints];
    // The two divisions to degrees fall inside the timed loop and count towards the reference
    // figure.
    earth.Forward(p.lat / kDeg, p.lon / kDeg, p.height, x, y, z);
    benchmark::DoNotOptimize(x);
  }
}
BENCHMARK(GeodeticToGeocentricReference);

// Converts the geodetic points once, so both inverse benchmarks start from identical geocentric
// input.
std::vector<geo_vector> geocentricPoints()
{
  std::vector<geo_vector> out;
  for (const geo_llh& p : geodeticPoints()) {
    geo_vector v{};
    _llh2xyz(&p, &v);
    out.push_back(v);
  }
  return out;
}

void GeocentricToGeodetic(benchmark::State& state)
{
  const std::vector<geo_vector> pts = geocentricPoints();
  std::size_t i = 0;
  geo_llh out{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(_xyz2llh(&pts[i++ % kPoints], &out, 5e-10));
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(GeocentricToGeodetic);

void GeocentricToGeodeticReference(benchmark::State& state)
{
  const std::vector<geo_vector> pts = geocentricPoints();
  const GeographicLib::Geocentric& earth = GeographicLib::Geocentric::WGS84();
  std::size_t i = 0;
  double lat = 0, lon = 0, h = 0;
  for (auto _ : state) {
    const geo_vector& v = pts[i++ % kPoints];
    earth.Reverse(v.x, v.y, v.z, lat, lon, h);
    benchmark::DoNotOptimize(lat);
  }
}
BENCHMARK(GeocentricToGeodeticReference);

void SphereDistanceAndBearing(benchmark::State& state)
{
  const std::vector<geo_llh> pts = geodeticPoints();
  std::size_t i = 0;
  for (auto _ : state) {
    const geo_llh& a = pts[i % kPoints];
    const geo_llh& b = pts[(i + 1) % kPoints];
    benchmark::DoNotOptimize(geo_vincenty_distance(a, b));
    benchmark::DoNotOptimize(geo_vincenty_bearing(a, b));
    ++i;
  }
}
BENCHMARK(SphereDistanceAndBearing);

void SphereDistanceAndBearingReference(benchmark::State& state)
{
  const std::vector<geo_llh> pts = geodeticPoints();
  // Flattening 0 makes this a sphere with a radius of 6371000 m.
  const GeographicLib::Geodesic sphere(6371000, 0);
  std::size_t i = 0;
  double s12 = 0, azi1 = 0, azi2 = 0;
  for (auto _ : state) {
    const geo_llh& a = pts[i % kPoints];
    const geo_llh& b = pts[(i + 1) % kPoints];
    // One call yields the distance and both azimuths, whereas the benchmark above makes two calls
    // for its distance and bearing.
    sphere.Inverse(a.lat / kDeg, a.lon / kDeg, b.lat / kDeg, b.lon / kDeg, s12, azi1, azi2);
    benchmark::DoNotOptimize(s12);
    ++i;
  }
}
BENCHMARK(SphereDistanceAndBearingReference);

void GeodesicDirect(benchmark::State& state)
{
  const std::vector<geo_llh> pts = geodeticPoints();
  std::size_t i = 0;
  geo_llh out{};
  double az = 0;
  for (auto _ : state) {
    // Azimuths cycle from 0.7 to 4.7 radians and distances from 0 to 3999 km in 1 km steps; i = 7
    // gives 2.7 radians and 7000 m.
    geo_vincenty_direct(pts[i % kPoints], 0.7 + i % 5, 1000.0 * (i % 4000), az, out);
    benchmark::DoNotOptimize(out);
    ++i;
  }
}
BENCHMARK(GeodesicDirect);

void GeodesicDirectReference(benchmark::State& state)
{
  const std::vector<geo_llh> pts = geodeticPoints();
  const GeographicLib::Geodesic& wgs = GeographicLib::Geodesic::WGS84();
  std::size_t i = 0;
  double lat = 0, lon = 0, azi = 0;
  for (auto _ : state) {
    const geo_llh& p = pts[i % kPoints];
    // Builds azimuth and distance from i by the same formulas as the benchmark above, so both
    // solve the same problems.
    wgs.Direct(p.lat / kDeg, p.lon / kDeg, (0.7 + i % 5) / kDeg, 1000.0 * (i % 4000), lat, lon, azi);
    benchmark::DoNotOptimize(lat);
    ++i;
  }
}
BENCHMARK(GeodesicDirectReference);

} // namespace
