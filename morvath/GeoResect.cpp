#include "morvath/GeoResect.h"

#include "zentha/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
// Weight of a direction difference: 3 mm centring and 10 arc-second pointing.
constexpr double kDirectionVariance = 2.3504430539097884e-9;
constexpr double kCentring = 0.003;

bool SameNameIgnoringCase(const wchar_t* a, const wchar_t* b)
{
  for (; *a && *b; ++a, ++b)
    if (std::towlower(static_cast<wint_t>(*a)) != std::towlower(static_cast<wint_t>(*b)))
      return false;
  return *a == *b;
}

bool HasDistance(const georesect_Item& item)
{
  return (item.flags & RES_DISTANCE) != 0;
}

// Station from three directions (resection of the first three items); false when the geometry
// is too weak and the two-distance method must be used.
bool StationFromDirections(const std::vector<georesect_Item>& items, geo_nee& station)
{
  const geo_nee& p1 = items[0].point;
  const geo_nee& p2 = items[1].point;
  const geo_nee& p3 = items[2].point;
  const double alpha = geo_normalised_bearing(items[1].obs.h - items[0].obs.h);
  const double beta = geo_normalised_bearing(items[2].obs.h - items[1].obs.h);
  const double v21 = geo_grid_bearing(p2, p1);
  const double b23 = geo_grid_bearing(p2, p3);
  // The station on the circle through the three points leaves the solution below undetermined, on
  // either of the arcs the points cut that circle into: there the angle at the station and the one at
  // the second point differ by a whole or by half a turn, so the test is on the remainder of half a turn.
  if (std::fabs(geo_normalised_bearing(alpha + beta - kPi)) < 0.017 ||
      std::fabs(std::remainder(alpha + beta + v21 - b23, kPi)) < 0.017 || std::fabs(alpha) < 0.00005 ||
      std::fabs(beta) < 0.00005)
    return false;
  const double cotA = 1.0 / std::tan(alpha);
  const double cotB = 1.0 / std::tan(beta);
  const double d = cotB * (p2.north - p3.north) + cotA * (p2.north - p1.north) - (p3.east - p1.east);
  const double e = (p2.east - p1.east) * cotA + cotB * (p2.east - p3.east) + (p3.north - p1.north);
  const double s = std::atan(e / d) + kPi;
  const double t1 = std::tan(s - alpha);
  const double t3 = std::tan(s + beta);
  const double g = ((p3.east - p1.east) - t3 * (p3.north - p1.north)) / (t1 - t3);
  station.north = p1.north + g;
  station.east = p1.east + t1 * g;
  return std::isfinite(station.north) && std::isfinite(station.east);
}

// Station from the first two items with distances to differently named points.
bool StationFromDistances(const std::vector<georesect_Item>& items, geo_nee& station)
{
  const georesect_Item* a = nullptr;
  const georesect_Item* b = nullptr;
  for (const auto& item : items) {
    if (!HasDistance(item))
      continue;
    if (!a)
      a = &item;
    else if (!SameNameIgnoringCase(a->name, item.name)) {
      b = &item;
      break;
    }
  }
  if (!a || !b)
    return false;
  double angle = b->obs.h - a->obs.h;
  bool exchange = false;
  if (angle < 0) {
    angle = -angle;
    exchange = true;
  }
  if (angle > kPi) {
    angle = 2 * kPi - angle;
    exchange = !exchange;
  }
  const georesect_Item& x = exchange ? *b : *a;
  const georesect_Item& y = exchange ? *a : *b;
  const double r = geo_grid_bearing(x.point, y.point);
  const double base = geo_horz_dist(x.point, y.point);
  const double dX = x.obs.d, dY = y.obs.d;
  if (base < 0.0005 || std::fabs(dX) < 0.0005)
    return false;
  const double cosGamma = std::clamp((dX * dX + base * base - dY * dY) / (2 * dX * base), -1.0, 1.0);
  const double gamma = std::acos(cosGamma);
  // y lies clockwise of x as seen from the station, less than half a turn on: the station is on the
  // right of the base from x to y, where the bearings from both points turn clockwise off the base.
  geo_nee s1{}, s2{};
  geo_grid_follow(x.point, geo_normalised_bearing(r + gamma), dX, 0.0, s1);
  geo_grid_follow(y.point, geo_normalised_bearing(r + angle + gamma), dY, 0.0, s2);
  station.north = (s1.north + s2.north) / 2.0;
  station.east = (s1.east + s2.east) / 2.0;
  return true;
}

double AngleDifference(double a)
{
  a = std::remainder(a, 2 * kPi); // into [-pi, pi]
  return a <= -kPi ? a + 2 * kPi : a;
}

// Normal equations over (east, north) with the weighted sum of squared misclosures.
struct Normals {
  double ee = 0, en = 0, nn = 0, ue = 0, un = 0, vv = 0;
  void Add(double ce, double cn, double w, double misclosure)
  {
    ee += w * ce * ce;
    en += w * ce * cn;
    nn += w * cn * cn;
    ue += w * ce * misclosure;
    un += w * cn * misclosure;
    vv += w * misclosure * misclosure;
  }
};

// Direction part: n - 1 differences to the first item, correlated through the shared reference,
// weight t (I - J/n).
bool AddDirections(const std::vector<georesect_Item>& items, const geo_nee& s, Normals& nm)
{
  const size_t n = items.size();
  std::vector<double> ce(n), cn(n), l(n);
  double meanDistance = 0;
  for (size_t k = 0; k < n; ++k) {
    const double dN = items[k].point.north - s.north, dE = items[k].point.east - s.east;
    const double d2 = dN * dN + dE * dE;
    if (d2 < 0.0005)
      return false;
    ce[k] = dN / d2;
    cn[k] = -dE / d2;
    meanDistance += std::sqrt(d2);
  }
  meanDistance /= static_cast<double>(n);
  const double t = 1.0 / (2 * kCentring * kCentring / (meanDistance * meanDistance) + kDirectionVariance);
  const double b0 = geo_grid_bearing(s, items[0].point);
  for (size_t k = 1; k < n; ++k) {
    const double observed = geo_normalised_bearing(items[k].obs.h - items[0].obs.h);
    const double computed = geo_normalised_bearing(geo_grid_bearing(s, items[k].point) - b0);
    l[k] = AngleDifference(observed - computed);
    ce[k] = ce[0] - ce[k];
    cn[k] = cn[0] - cn[k];
  }
  const double off = -t / static_cast<double>(n);
  const double diag = t + off;
  for (size_t i = 1; i < n; ++i)
    for (size_t j = 1; j < n; ++j) {
      const double w = i == j ? diag : off;
      nm.ee += w * ce[i] * ce[j];
      nm.en += w * ce[i] * cn[j];
      nm.nn += w * cn[i] * cn[j];
      nm.ue += w * ce[i] * l[j];
      nm.un += w * cn[i] * l[j];
      nm.vv += w * l[i] * l[j];
    }
  return true;
}

void AddDistances(const std::vector<georesect_Item>& items, const geo_nee& s, Normals& nm)
{
  for (const auto& item : items) {
    if (!HasDistance(item))
      continue;
    const double dN = item.point.north - s.north, dE = item.point.east - s.east;
    const double d = std::hypot(dN, dE);
    if (d <= 0.0)
      continue;
    const double w = 1.0 / (3e-6 * 3e-6 * d * d + 0.000027);
    nm.Add(-dE / d, -dN / d, w, item.obs.d - d);
  }
}

// Mean station height from the zenith angles, with its precision.
void StationHeight(const std::vector<georesect_Item>& items, geo_nee& station, geo_nee& precision)
{
  double sum = 0, sumSq = 0;
  int k = 0;
  for (const auto& item : items) {
    if (!(item.flags & RES_HEIGHT) || item.point.elev == GEO_UNSET)
      continue;
    const double z = item.point.elev + item.heightOffset -
                     geo_horz_dist(station, item.point) * std::tan(kPi / 2 - item.obs.v);
    sum += z;
    sumSq += z * z;
    ++k;
  }
  if (k == 0) {
    station.elev = precision.elev = GEO_UNSET;
    return;
  }
  const double mean = sum / k;
  station.elev = mean;
  // One height gives no spread: its precision is the floor value.
  double sigma = 0.0;
  if (k > 1)
    sigma = std::sqrt(std::max(0.0, (sumSq - k * mean * mean) / (k - 1)) / k);
  precision.elev = std::max(sigma, 0.001);
}

} // namespace

int CGeoResect::AddItem(georesect_Item& item)
{
  m_items.push_back(item);
  return 1;
}

int CGeoResect::DeleteItem(int i)
{
  if (!InRange(i))
    return 0;
  m_items.erase(m_items.begin() + i);
  return 1;
}

int CGeoResect::GetItem(int i, georesect_Item& out) const
{
  if (!InRange(i))
    return 0;
  out = m_items[static_cast<size_t>(i)];
  return 1;
}

int CGeoResect::SetItem(int i, georesect_Item& item)
{
  if (!InRange(i))
    return 0;
  m_items[static_cast<size_t>(i)] = item;
  return 1;
}

const georesect_Item* CGeoResect::Item(int i) const
{
  return InRange(i) ? &m_items[static_cast<size_t>(i)] : nullptr;
}

int CGeoResect::Enabled(int i) const
{
  return InRange(i) ? (m_items[static_cast<size_t>(i)].flags & RES_ENABLED) : 0;
}

void CGeoResect::Enable(int i)
{
  if (InRange(i))
    m_items[static_cast<size_t>(i)].flags |= RES_ENABLED;
}

void CGeoResect::Disable(int i)
{
  if (InRange(i))
    m_items[static_cast<size_t>(i)].flags &= static_cast<std::uint16_t>(~RES_ENABLED);
}

double CGeoResect::DirCenteringError(double distance, double centering) const
{
  if (distance <= 0 || centering <= 0)
    return 0.0;
  return 2 * centering * centering / (distance * distance);
}

int CGeoResect::Calculate(double scale, geo_nee& station, geo_nee& precision, georesect_Error& error)
{
  int n = 0, m = 0;
  for (const auto& item : m_items) {
    n += (item.flags & RES_ENABLED) ? 1 : 0;
    m += HasDistance(item) ? 1 : 0;
  }
  if (n < 2 || (n == 2 && m < 2) || (n == 3 && m < 1)) {
    error = georesect_NoGeometry;
    return 0;
  }
  std::vector<georesect_Item> items;
  for (const auto& item : m_items) {
    if (!(item.flags & RES_ENABLED))
      continue;
    georesect_Item copy = item;
    geo_normalise_obs(copy.obs);
    if (HasDistance(copy))
      copy.obs.d = std::sin(copy.obs.v) * copy.obs.d / scale;
    items.push_back(copy);
  }
  std::stable_sort(items.begin(), items.end(),
                   [](const georesect_Item& a, const georesect_Item& b) { return a.obs.h < b.obs.h; });

  geo_nee s{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  const bool fromDirections = items.size() >= 3 && StationFromDirections(items, s);
  if (!fromDirections && !StationFromDistances(items, s)) {
    error = georesect_NoGeometry;
    return 0;
  }

  // f = n + m - 1 observations (the distances of the enabled items) for two unknowns.
  int distances = 0;
  for (const auto& item : items)
    distances += HasDistance(item) ? 1 : 0;
  const double redundancy = static_cast<double>(static_cast<int>(items.size()) + distances - 1 - 2);
  for (int pass = 0; pass < 21; ++pass) {
    Normals nm;
    if (!AddDirections(items, s, nm)) {
      error = georesect_NoSolution;
      return 0;
    }
    AddDistances(items, s, nm);
    const double det = nm.ee * nm.nn - nm.en * nm.en;
    if (std::fabs(det) < 0.0005) {
      error = georesect_NoSolution;
      return 0;
    }
    const double dE = (nm.nn * nm.ue - nm.en * nm.un) / det;
    const double dN = (nm.ee * nm.un - nm.en * nm.ue) / det;
    s.east += dE;
    s.north += dN;
    if (std::fabs(dE) > 100 || std::fabs(dN) > 100) {
      error = georesect_NoSolution;
      return 0;
    }
    if (std::fabs(dE) < 0.00001 && std::fabs(dN) < 0.00001) {
      // Without redundancy there is no estimate of the unit variance: the floor values stand.
      const double sigma0Sq = redundancy > 0 ? nm.vv / redundancy : 0.0;
      precision.north = std::max(std::sqrt(std::max(0.0, sigma0Sq * nm.ee / det)), 0.001);
      precision.east = std::max(std::sqrt(std::max(0.0, sigma0Sq * nm.nn / det)), 0.001);
      StationHeight(items, s, precision);
      station = s;
      return 1;
    }
  }
  error = georesect_NoSolution;
  return 0;
}
