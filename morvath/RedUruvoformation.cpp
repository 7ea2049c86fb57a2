/*
 * Fits a site calibration: from points known both by WGS84 or projected position and by local
 * coordinates it solves a horizontal similarity and a vertical plane, then converts positions with
 * them. A change to the point list runs Recompute, which scans the points, finds their centroid,
 * builds centred sources and targets, solves horizontally, moves the sources, solves vertically
 * and takes the residuals. That order matters, since each stage reads what the one before left in
 * the shared index and source lists. Forward conversion goes through plane, reference frame,
 * horizontal and vertical adjustment; the reverse undoes them backwards.
 */
#include "morvath/RedUruvoformation.h"

#include "morvath/GeoMatrix.h"
#include "zentha/Ellipsoid.h"
#include "zentha/Geodesy.h"

#include <cmath>
#include <cwchar>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kWgs84A = 6378137.0;
constexpr double kWgs84F = 0.0033528106647474805;
constexpr double kOneArcMinute = 2.908882086657216e-4;
// Start value for the extent search, far beyond any real coordinate, so that the first point
// replaces it.
constexpr double kNoExtent = 1e108;
// Two calibration positions closer than this (m) give no direction and no scale.
constexpr double kCoincident = 1e-9;

bool HasNorthEast(const geo_nee& p)
{
  return p.north != GEO_UNSET && p.east != GEO_UNSET;
}

bool HasLatLon(const geo_llh& p)
{
  return p.lat != GEO_UNSET && p.lon != GEO_UNSET;
}

geo_nee Unset()
{
  return {GEO_UNSET, GEO_UNSET, GEO_UNSET};
}

// The longitude turned by whole turns to within half a turn of the reference (unchanged when it
// already is).
double UnwrappedLongitude(double lon, double reference)
{
  // One turn at most is added or taken off, which is enough for two longitudes that each lie
  // within -pi to pi. For example, -3.10 against a reference of 3.12 differs by -6.22 and becomes
  // 3.18.
  if (lon - reference > kPi)
    return lon - 2 * kPi;
  if (lon - reference < -kPi)
    return lon + 2 * kPi;
  return lon;
}

void SetError(morvath_Error* error, morvath_Error code)
{
  if (error)
    *error = code;
}

} // namespace

CRedUruvoformation::CRedUruvoformation()
{
  ResetBase();
}

// Takes over the solution as it stands, with its index lists and residuals, and does not solve
// again. Assignment goes through Copy instead, which carries over the points and defaults and
// recomputes.
CRedUruvoformation::CRedUruvoformation(const CRedUruvoformation& other)
    : m_seedName(other.m_seedName), m_wgs84SystemUsed(other.m_wgs84SystemUsed),
      m_calibrated(other.m_calibrated), m_points(other.m_points), m_source(other.m_source),
      m_target(other.m_target), m_horizontalIndex(other.m_horizontalIndex),
      m_verticalIndex(other.m_verticalIndex), m_usedIndex(other.m_usedIndex), m_minEast(other.m_minEast),
      m_maxEast(other.m_maxEast), m_minNorth(other.m_minNorth), m_maxNorth(other.m_maxNorth),
      m_defaultScale(other.m_defaultScale), m_defaultRotation(other.m_defaultRotation),
      m_gridGroundScale(other.m_gridGroundScale), m_gridGroundElevation(other.m_gridGroundElevation),
      m_projectionUsed(other.m_projectionUsed), m_projectionName(other.m_projectionName),
      m_datumName(other.m_datumName), m_geoidFileName(other.m_geoidFileName),
      m_snakeGridFileName(other.m_snakeGridFileName), m_geoidUsed(other.m_geoidUsed),
      m_refFrameRotation(other.m_refFrameRotation), m_refFrame(other.m_refFrame),
      m_selection(other.m_selection)
{
  if (other.m_stereo)
    m_stereo = std::make_unique<CGeoStereographic>(*other.m_stereo);
  if (other.m_ellipsoid)
    m_ellipsoid = std::make_unique<CGeoEllipsoid>(*other.m_ellipsoid);
  if (other.m_hAdjust)
    m_hAdjust = std::make_unique<CGeoHorizontalAdjustment>(*other.m_hAdjust);
  if (other.m_vAdjust)
    m_vAdjust = std::make_unique<CGeoVerticalAdjustment>(*other.m_vAdjust);
}

CRedUruvoformation& CRedUruvoformation::operator=(const CRedUruvoformation& other)
{
  Copy(other);
  return *this;
}

CRedUruvoformation::~CRedUruvoformation()
{
  ResetBase();
}

// Drops the solution and the lists derived from the points, but neither the points nor
// m_calibrated, which the caller has to clear. It must run before ScanPoints, which appends to the
// index lists and would otherwise enter points twice.
void CRedUruvoformation::ReleaseMemory()
{
  m_ellipsoid.reset();
  m_stereo.reset();
  m_hAdjust.reset();
  m_vAdjust.reset();
  m_source.clear();
  m_target.clear();
  m_horizontalIndex.clear();
  m_verticalIndex.clear();
  m_usedIndex.clear();
}

// Takes no hold itself: Reset and Copy take one before calling it, while the constructor and the
// destructor go without.
void CRedUruvoformation::ResetBase()
{
  ReleaseMemory();
  m_points.clear();
  m_defaultScale = 1.0;
  m_defaultRotation = 0.0;
  m_gridGroundScale = 1.0;
  m_gridGroundElevation = 0.0;
  m_seedName.Empty();
  m_projectionName.Empty();
  m_datumName.Empty();
  m_geoidFileName.Empty();
  m_calibrated = 0;
  m_geoidUsed = 0;
  m_minEast = m_maxEast = m_minNorth = m_maxNorth = 0.0;
  m_selection.clear();
}

void CRedUruvoformation::Reset()
{
  const auto hold = Hold();
  ResetBase();
}

// Leaves the object unsolved; Copy runs Recompute afterwards. The projection flag has to be in
// place by then, because it decides how the points are placed.
void CRedUruvoformation::CopyPointsAndDefaults(const CRedUruvoformation& other)
{
  m_points = other.m_points;
  UpdateSelection();
  m_defaultRotation = other.m_defaultRotation;
  m_defaultScale = other.m_defaultScale;
  m_gridGroundScale = other.m_gridGroundScale;
  m_gridGroundElevation = other.m_gridGroundElevation;
  m_seedName = other.m_seedName;
  m_wgs84SystemUsed = other.m_wgs84SystemUsed;
  m_projectionUsed = other.m_projectionUsed;
}

void CRedUruvoformation::Copy(const CRedUruvoformation& other)
{
  const auto hold = Hold();
  // Copying onto itself has to stop here, as ResetBase would erase the very points about to be
  // copied.
  if (this == &other)
    return;
  ResetBase();
  CopyPointsAndDefaults(other);
  // The other object's virtual slots give the names its class keeps.
  auto& source = const_cast<CRedUruvoformation&>(other);
  SetGeoidFile(source.GetGeoidFileName(), source.IsGeoidUsed());
  // A failed solution is not reported: the points are copied all the same and the object is left
  // uncalibrated.
  morvath_Error ignored = morvath_NoMemory;
  Recompute(&ignored);
}

// ---------------------------------------------------------------------------------------------
// Points

int CRedUruvoformation::AddPoint(const morvath_CalibrationPoint* point, morvath_Error* error)
{
  // Recompute takes the hold again inside this one, so holds must be able to nest.
  const auto hold = Hold();
  // The point stays in the list even when no solution is found; a result of 0 speaks of the
  // solution, not of the adding.
  m_points.push_back(*point);
  UpdateSelection();
  return Recompute(error);
}

int CRedUruvoformation::AddPoints(CRedUruvoformation* other)
{
  const auto hold = Hold();
  int result = 1;
  // The points as they are before the first is added: `other` may be this calibration, whose
  // list grows with each point added.
  const std::vector<morvath_CalibrationPoint> points = other->m_points;
  // Each point added triggers a full solution. One failure on the way makes the result 0, though
  // the remaining points are still added and a later solution may succeed.
  for (const morvath_CalibrationPoint& p : points) {
    morvath_Error error = morvath_NoMemory;
    if (!AddPoint(&p, &error))
      result = 0;
  }
  return result;
}

int CRedUruvoformation::SetNthPoint(int i, const morvath_CalibrationPoint* point, morvath_Error* error)
{
  const auto hold = Hold();
  // An index out of range changes nothing and leaves *error as it was.
  if (i < 0 || i >= NumberOfPoints())
    return 0;
  m_points[static_cast<size_t>(i)] = *point;
  // The new point brings its own flags, the selected one included, so the selection list has to be
  // derived again.
  UpdateSelection();
  return Recompute(error);
}

int CRedUruvoformation::DeleteNthPoint(int i, morvath_Error* error)
{
  const auto hold = Hold();
  if (i < 0 || i >= NumberOfPoints())
    return 0;
  // This reference is valid only until the erase below, so the name is compared with the seed name
  // first.
  const auto& p = m_points[static_cast<size_t>(i)];
  if (!m_seedName.IsEmpty() && std::wcscmp(p.name, static_cast<const wchar_t*>(m_seedName)) == 0)
    m_seedName.Empty();
  m_points.erase(m_points.begin() + i);
  if (m_points.empty())
    m_seedName.Empty();
  // The points behind the deleted one have moved down by one, so the indices in the selection list
  // are stale until it is rebuilt.
  UpdateSelection();
  return Recompute(error);
}

int CRedUruvoformation::GetNthPoint(int i, morvath_CalibrationPoint* out) const
{
  const morvath_CalibrationPoint* p = NthPoint(i);
  if (!p || !out)
    return 0;
  *out = *p;
  return 1;
}

// The pointer refers into the list itself and holds only until points are added or removed. An
// index out of range gives null.
const morvath_CalibrationPoint* CRedUruvoformation::NthPoint(int i) const
{
  if (i < 0 || i >= NumberOfPoints())
    return nullptr;
  return &m_points[static_cast<size_t>(i)];
}

void CRedUruvoformation::RemoveLocalizationflagsOnPoints()
{
  const auto hold = Hold();
  // Each change goes through SetNthPoint and solves again with the flags still left. Failures
  // along the way are ignored; after the last point no point is used, and Recompute succeeds with
  // the calibration off.
  for (int i = 0; i < NumberOfPoints(); ++i) {
    morvath_CalibrationPoint p = m_points[static_cast<size_t>(i)];
    p.flags &= ~(CALPT_HORIZONTAL | CALPT_VERTICAL);
    morvath_Error error = morvath_NoMemory;
    SetNthPoint(i, &p, &error);
  }
}

// ---------------------------------------------------------------------------------------------
// Computation

void CRedUruvoformation::ScanPoints()
{
  // The extremes start the wrong way round, so that the first coordinate met sets both the minimum
  // and the maximum.
  m_minEast = m_minNorth = kNoExtent;
  m_maxEast = m_maxNorth = -kNoExtent;
  const bool projected = IsProjectionUsed() != 0;
  for (size_t i = 0; i < m_points.size(); ++i) {
    morvath_CalibrationPoint& p = m_points[i];
    // An excluded point takes no part, but its residuals too belong to the last solution only.
    p.hResidual = p.vResidual = GEO_UNSET;
    if (p.flags & CALPT_EXCLUDED)
      continue;
    // The flag is cleared in the stored point, not just for this run: a position lacking any of
    // its three values no longer counts as a WGS84 position. With a projection such a point can
    // still be placed from typed grid values; on the plane its latitude and longitude still serve
    // the horizontal solution.
    if (p.wgs84.lat == GEO_UNSET || p.wgs84.lon == GEO_UNSET || p.wgs84.height == GEO_UNSET)
      p.flags &= ~CALPT_HAS_WGS84;
    // Without a projection a point is placed on the plane from its WGS84 position alone; one
    // known only by typed grid values has no place there and takes part in neither solution.
    // With one it is placed from its WGS84 position or else from the grid values typed for it;
    // one with neither (or marked as typed without holding them) takes no part either.
    const bool placed = projected ? (p.flags & CALPT_HAS_WGS84) ||
                                        ((p.flags & CALPT_HAS_PROJECTED) && HasNorthEast(p.projected))
                                  : HasLatLon(p.wgs84);
    // The vertical solution also needs a height to start from, which a point placed from a
    // WGS84 position without its height, or from grid values typed without an elevation, lacks.
    const bool heighted = projected ? (p.flags & CALPT_HAS_WGS84) ||
                                          ((p.flags & CALPT_HAS_PROJECTED) && p.projected.elev != GEO_UNSET)
                                    : p.wgs84.height != GEO_UNSET;
    const bool vertical = placed && heighted && (p.flags & CALPT_VERTICAL);
    const bool horizontal = placed && (p.flags & CALPT_HORIZONTAL);
    if (vertical)
      m_verticalIndex.push_back(static_cast<int>(i));
    if (horizontal)
      m_horizontalIndex.push_back(static_cast<int>(i));
    // The extent covers every point that is not excluded, including those that take part in
    // neither solution.
    if (p.local.east != GEO_UNSET) {
      m_minEast = std::fmin(m_minEast, p.local.east);
      m_maxEast = std::fmax(m_maxEast, p.local.east);
    }
    if (p.local.north != GEO_UNSET) {
      m_minNorth = std::fmin(m_minNorth, p.local.north);
      m_maxNorth = std::fmax(m_maxNorth, p.local.north);
    }
    // A point serving both solutions is entered once, so the size of this list is the number of
    // points in use.
    if (horizontal || vertical)
      m_usedIndex.push_back(static_cast<int>(i));
  }
  // Without any easting (or any northing) there is no extent at all: all four are 0, never the
  // start values, which would report a minimum above the maximum.
  if (m_minEast == kNoExtent || m_minNorth == kNoExtent)
    m_minEast = m_maxEast = m_minNorth = m_maxNorth = 0.0;
}

void CRedUruvoformation::CalculateCentroid(geo_llh& llh, geo_nee& nee) const
{
  // With no point in use both outputs stay as the caller set them, so callers pass them in unset.
  if (m_usedIndex.empty())
    return;
  // With height points alone there is no horizontal fit to centre. The local centre is then 0, 0
  // and the plane is laid at the first height point.
  if (m_horizontalIndex.empty()) {
    nee.north = nee.east = 0.0;
    const auto& first = m_points[static_cast<size_t>(m_verticalIndex.front())];
    llh.lat = first.wgs84.lat;
    llh.lon = first.wgs84.lon;
  } else {
    double n = 0.0, e = 0.0, lat = 0.0, lon = 0.0;
    double firstLon = GEO_UNSET;
    for (int i : m_horizontalIndex) {
      const auto& p = m_points[static_cast<size_t>(i)];
      n += p.local.north;
      e += p.local.east;
      if (p.wgs84.lat != GEO_UNSET && p.wgs84.lon != GEO_UNSET) {
        lat += p.wgs84.lat;
        // A site across the 180th meridian has longitudes near +pi and near -pi: each is taken
        // on the first point's side, so that the mean lies on the site and not half a turn away.
        if (firstLon == GEO_UNSET)
          firstLon = p.wgs84.lon;
        lon += UnwrappedLongitude(p.wgs84.lon, firstLon);
      }
    }
    // On the plane each horizontal point has a latitude and a longitude, otherwise ScanPoints
    // would not have placed it, so this count suits the geodetic mean as well as the local one.
    const double count = static_cast<double>(m_horizontalIndex.size());
    nee.north = n / count;
    nee.east = e / count;
    llh.lat = lat / count;
    // The mean may lie beyond half a turn and is brought back. For 3.13 and -3.12 the second is
    // counted as 3.163, the mean is 3.147, and the result is -3.137.
    llh.lon = UnwrappedLongitude(lon / count, 0.0);
  }
  // The centre is a plan position only; GeoidSlopes puts in a height of its own where it needs
  // one.
  nee.elev = GEO_UNSET;
  llh.height = GEO_UNSET;
}

void CRedUruvoformation::BuildSourcesAndTargets(const geo_nee& c)
{
  // Both lists run parallel to m_points, so one index serves all three. Points outside the
  // solutions get entries too where they have positions, which is why they can show residuals
  // afterwards.
  m_source.assign(m_points.size(), Unset());
  m_target.assign(m_points.size(), Unset());
  const bool projected = IsProjectionUsed() != 0;
  for (size_t i = 0; i < m_points.size(); ++i) {
    const morvath_CalibrationPoint& p = m_points[i];
    geo_nee& src = m_source[i];
    // Every source is taken into the reference frame once: Forward does so itself.
    if (projected) {
      if (p.flags & CALPT_HAS_WGS84) {
        // Recompute has released both adjustments by now, so no earlier solution can find its way
        // into the new sources.
        Forward(p.wgs84, src);
      } else if (p.flags & CALPT_HAS_PROJECTED) {
        src = p.projected;
        // The frame turns about the vertical only; a grid position typed without an elevation
        // (a point used horizontally) is turned all the same and keeps its elevation unset.
        const bool noElevation = src.elev == GEO_UNSET;
        if (noElevation)
          src.elev = 0.0;
        m_refFrame.Transform(src);
        if (noElevation)
          src.elev = GEO_UNSET;
      }
    } else if (HasLatLon(p.wgs84)) {
      m_stereo->Forward(p.wgs84, src);
      double h = GEO_UNSET;
      // The height is fetched separately, so that sources and targets are compared in the height
      // system OrthoHt supplies.
      OrthoHt(p.wgs84, h);
      src.elev = h;
      m_refFrame.Transform(src);
    }
    // Positions are kept relative to the centroid, which keeps the numbers in the normal equations
    // small. An unset position must not be shifted, or it would no longer equal GEO_UNSET and
    // would pass for a real one.
    if (HasNorthEast(src)) {
      src.north -= c.north;
      src.east -= c.east;
    }
    geo_nee& dst = m_target[i];
    if (HasNorthEast(p.local)) {
      dst.north = p.local.north - c.north;
      dst.east = p.local.east - c.east;
    }
    // Elevations are not centred; the vertical solution works on their plain differences.
    dst.elev = p.local.elev;
  }
}

void CRedUruvoformation::MoveSources(const geo_nee& c, bool vertical)
{
  for (geo_nee& src : m_source) {
    if (!HasNorthEast(src))
      continue;
    // The adjustments work on full coordinates while the sources are centred, so the centroid is
    // added for the call and taken off again. Recompute calls this first for the horizontal and
    // later for the vertical adjustment.
    src.north += c.north;
    src.east += c.east;
    if (vertical)
      m_vAdjust->Forward(src);
    else
      m_hAdjust->Forward(src);
    src.north -= c.north;
    src.east -= c.east;
  }
}

void CRedUruvoformation::ComputeResiduals()
{
  // The sources must have been through both adjustments by now; what still separates them from the
  // targets is the residual. A point missing a position or an elevation on either side gets
  // GEO_UNSET for that part.
  for (size_t i = 0; i < m_points.size(); ++i) {
    const geo_nee& s = m_source[i];
    const geo_nee& t = m_target[i];
    morvath_CalibrationPoint& p = m_points[i];
    p.hResidual = HasNorthEast(s) && HasNorthEast(t) ? geo_horz_dist(s, t) : GEO_UNSET;
    p.vResidual = s.elev != GEO_UNSET && t.elev != GEO_UNSET ? geo_vert_dist(s, t) : GEO_UNSET;
  }
}

int CRedUruvoformation::Recompute(morvath_Error* error)
{
  const auto hold = Hold();
  ReleaseMemory();
  // From here until the solution is complete the object counts as uncalibrated, so a failure at
  // any stage leaves the result queries unset.
  m_calibrated = 0;
  if (m_points.empty())
    return 1;
  ScanPoints();
  // Points of which none is usable are no error: the call succeeds, but the object stays
  // uncalibrated.
  if (m_usedIndex.empty()) {
    ReleaseMemory();
    return 1;
  }
  geo_llh llhC{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  geo_nee neeC{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  CalculateCentroid(llhC, neeC);
  // Without a projection the points are placed on a stereographic plane laid at their centroid
  // with scale 1 and given the local centroid as its origin, so plane positions already lie close
  // to the local ones.
  if (!IsProjectionUsed()) {
    m_ellipsoid = std::make_unique<CGeoEllipsoid>(kWgs84A, kWgs84F);
    m_stereo = std::make_unique<CGeoStereographic>(llhC, neeC, 1.0, *m_ellipsoid);
  }
  // The frame turns about the centroid and has to be set before the sources are built, as they are
  // carried through it.
  m_refFrame.Set(neeC, 0.0, 0.0, m_refFrameRotation, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
  BuildSourcesAndTargets(neeC);
  m_calibrated = ComputeHorizontal(neeC, error);
  if (m_calibrated)
    MoveSources(neeC, false);
  if (m_calibrated) {
    // The plane is fitted to horizontally adjusted positions, the same ones Forward hands to the
    // vertical adjustment later.
    m_calibrated = ComputeVertical(neeC, error);
    if (m_calibrated)
      MoveSources(neeC, true);
  }
  if (!m_calibrated)
    return 0;
  ComputeResiduals();
  return 1;
}

// Solves shift, rotation and scale by iterated least squares, two equations per horizontal point.
// The incoming theta and s are overwritten, so the defaults play no part here. A positive theta
// turns clockwise: with theta 0.01, a source 100 m north of the centre moves about 1 m east.
int CRedUruvoformation::SolveSimilarity(double& tE, double& tN, double& theta, double& s,
                                        morvath_Error* error) const
{
  tE = tN = theta = 0.0;
  s = 1.0;
  for (int iteration = 0; iteration < 20; ++iteration) {
    // The equations hold only near the current rotation and scale, so the sums are built afresh in
    // each iteration.
    CGeoMatrix normal(4, 4);
    CGeoMatrix u(4, 1);
    const double c = std::cos(theta), sn = std::sin(theta);
    for (int i : m_horizontalIndex) {
      const geo_nee& src = m_source[static_cast<size_t>(i)];
      const geo_nee& dst = m_target[static_cast<size_t>(i)];
      const double E = src.east, N = src.north;
      // The four entries are the derivatives of the computed easting by east shift, north shift,
      // rotation and scale, in that order; hN holds the same for the northing. The corrections in
      // d come out in this order too.
      const double hE[4] = {1.0, 0.0, s * (c * N - sn * E), c * E + sn * N};
      const double rE = dst.east - (s * (c * E + sn * N) + tE);
      const double hN[4] = {0.0, 1.0, -s * (sn * N + c * E), c * N - sn * E};
      const double rN = dst.north - (s * (-sn * E + c * N) + tN);
      for (int r = 0; r < 4; ++r) {
        for (int k = 0; k < 4; ++k)
          normal.Set(r, k, normal.Get(r, k) + hE[r] * hE[k] + hN[r] * hN[k]);
        u.Set(r, 0, u.Get(r, 0) + hE[r] * rE + hN[r] * rN);
      }
    }
    // There is no inverse when the sources do not fix all four unknowns, as when they all lie at
    // one place.
    if (!normal.Invert()) {
      SetError(error, morvath_NoSolution);
      return 0;
    }
    // The inverse is multiplied by the right-hand side in place, so the first column now holds the
    // four corrections.
    normal *= u;
    const double d[4] = {normal.Get(0, 0), normal.Get(1, 0), normal.Get(2, 0), normal.Get(3, 0)};
    tE += d[0];
    tN += d[1];
    theta += d[2];
    s += d[3];
    // The corrections have already been added when they are tested, so the last small step is part
    // of the result. The shift limit is a millimetre.
    if (std::fabs(d[0]) < 0.001 && std::fabs(d[1]) < 0.001 && std::fabs(d[2]) < kOneArcMinute &&
        std::fabs(d[3]) < 0.00001) {
      // A negative scale describes the same mapping as a positive one turned by half a turn: s =
      // -1 with theta 0 becomes s = 1 with theta pi.
      if (s < 0.0) {
        s = std::fabs(s);
        theta += kPi;
      }
      return 1;
    }
  }
  // Corrections that are still too large after 20 rounds count as no solution.
  SetError(error, morvath_NoSolution);
  return 0;
}

int CRedUruvoformation::SolveTwoPoints(double& theta, double& s, morvath_Error* error) const
{
  const size_t a = static_cast<size_t>(m_horizontalIndex[0]);
  const size_t b = static_cast<size_t>(m_horizontalIndex[1]);
  const double sourceDist = geo_horz_dist(m_source[a], m_source[b]);
  // The distances are tested below in negated form, so that one that is not a number is refused as
  // well.
  const double targetDist = geo_horz_dist(m_target[a], m_target[b]);
  // Coincident points give neither a direction nor a scale (a division by zero, or a scale of 0
  // that collapses the site onto one point).
  if (!(sourceDist > kCoincident) || !(targetDist > kCoincident)) {
    SetError(error, morvath_NoSolution);
    return 0;
  }
  // The turn is the change in bearing of the line from the first point to the second, and the
  // scale the ratio of its lengths: 100.02 m locally over 100.00 m on the grid gives 1.0002.
  theta = geo_normalised_bearing(geo_grid_bearing(m_target[a], m_target[b]) -
                                 geo_grid_bearing(m_source[a], m_source[b]));
  s = targetDist / sourceDist;
  return 1;
}

int CRedUruvoformation::ComputeHorizontal(const geo_nee& origin, morvath_Error* error)
{
  // The default rotation and scale survive only with fewer than two horizontal points; both
  // solvers replace them.
  double tE = 0.0, tN = 0.0, theta = m_defaultRotation, s = m_defaultScale;
  if (m_horizontalIndex.size() >= 3) {
    if (!SolveSimilarity(tE, tN, theta, s, error))
      return 0;
  } else if (m_horizontalIndex.size() == 2) {
    if (!SolveTwoPoints(theta, s, error))
      return 0;
  }
  geo_nee about = origin;
  const size_t used = m_horizontalIndex.size();
  if (used == 2 || (used < 3 && IsProjectionUsed())) {
    // Fewer than three points solve no shift, so the adjustment turns about the points' mean grid
    // position and moves it onto their mean local position (the shift then holds whatever the
    // rotation). A projection's grid is not centred on the points; the plane is centred on their
    // mean WGS84 position, and two points' plane positions do not average exactly to that centre
    // (millimetres for points a few hundred metres apart). A single point on the plane is its
    // centre.
    double sourceN = 0.0, sourceE = 0.0, targetN = 0.0, targetE = 0.0;
    int count = 0;
    for (int i : m_horizontalIndex) {
      const geo_nee& src = m_source[static_cast<size_t>(i)];
      const geo_nee& dst = m_target[static_cast<size_t>(i)];
      // An unset marker must not enter the means.
      if (!HasNorthEast(src) || !HasNorthEast(dst))
        continue;
      sourceN += src.north;
      sourceE += src.east;
      targetN += dst.north;
      targetE += dst.east;
      ++count;
    }
    if (count > 0) {
      // The source mean is relative to the centroid, so adding it gives the full grid position to
      // turn about. With a source mean of 2 north and 3 east and a target mean of 0, the turning
      // point lies 2 and 3 from the centroid and the shift is -2 and -3.
      about.north += sourceN / count;
      about.east += sourceE / count;
      tN = (targetN - sourceN) / count;
      tE = (targetE - sourceE) / count;
    }
  }
  // The north shift is passed before the east one here, the other way round from SolveSimilarity.
  m_hAdjust = std::make_unique<CGeoHorizontalAdjustment>(about, s, theta, tN, tE);
  return 1;
}

int CRedUruvoformation::ComputeVertical(const geo_nee& origin, morvath_Error* error)
{
  const size_t count = m_verticalIndex.size();
  if (count == 0) {
    // A level adjustment of zero is still created, because Forward reports failure when there is
    // none.
    m_vAdjust = std::make_unique<CGeoVerticalAdjustment>(origin, 0.0, 0.0, 0.0);
    return 1;
  }
  // The height still missing at the k-th vertical point, local minus source elevation.
  auto dz = [this](size_t k) {
    const size_t i = static_cast<size_t>(m_verticalIndex[k]);
    return m_target[i].elev - m_source[i].elev;
  };
  if (count == 1) {
    m_vAdjust = std::make_unique<CGeoVerticalAdjustment>(origin, dz(0), 0.0, 0.0);
    return 1;
  }
  // Points all at one plan place span no plane (its normal matrix is singular) but still give
  // the site's height: their mean shift, level.
  const geo_nee& first = m_source[static_cast<size_t>(m_verticalIndex[0])];
  // For example, height differences of 0.10 and 0.14 at one place give a level shift of 0.12.
  double sum = 0.0;
  bool onePlace = true;
  for (size_t k = 0; k < count; ++k) {
    sum += dz(k);
    onePlace =
        onePlace && geo_horz_dist(first, m_source[static_cast<size_t>(m_verticalIndex[k])]) <= kCoincident;
  }
  if (onePlace) {
    m_vAdjust = std::make_unique<CGeoVerticalAdjustment>(origin, sum / static_cast<double>(count), 0.0, 0.0);
    return 1;
  }
  // Three unknowns need at least three rows, so two points leave room for one made-up observation.
  // The plane then passes exactly through both.
  const int rows = count == 2 ? 3 : static_cast<int>(count);
  CGeoMatrix a(rows, 3);
  CGeoMatrix obs(rows, 1);
  for (size_t k = 0; k < count; ++k) {
    const geo_nee& src = m_source[static_cast<size_t>(m_verticalIndex[k])];
    // Each row says that shift + slope north * north + slope east * east equals the height
    // difference. As positions are centred, the shift applies at the origin: with a shift of 0.10
    // and a north slope of 0.001, a point 200 m north needs 0.30.
    a.Set(static_cast<int>(k), 0, 1.0);
    a.Set(static_cast<int>(k), 1, src.north);
    a.Set(static_cast<int>(k), 2, src.east);
    obs.Set(static_cast<int>(k), 0, dz(k));
  }
  if (count == 2) {
    // A third observation 20 m to the right of the first point, square to the line between the
    // two, holds the plane level across that line.
    const geo_nee& sa = m_source[static_cast<size_t>(m_verticalIndex[0])];
    const geo_nee& sb = m_source[static_cast<size_t>(m_verticalIndex[1])];
    geo_nee p{};
    geo_grid_follow(sa, geo_normalised_bearing(geo_grid_bearing(sa, sb) + kPi / 2.0), 20.0, 0.0, p);
    a.Set(2, 0, 1.0);
    a.Set(2, 1, p.north);
    a.Set(2, 2, p.east);
    obs.Set(2, 0, dz(0));
  }
  CGeoMatrix at(a);
  at.Transpose();
  // The products overwrite their left operand, so the transpose is kept in a matrix of its own for
  // its second use below.
  CGeoMatrix normal(at);
  normal *= a;
  // Points on one straight line, for instance, leave the slope across it undetermined, and the
  // matrix then has no inverse.
  if (!normal.Invert()) {
    SetError(error, morvath_NoSolution);
    return 0;
  }
  // The order is fixed: inverse times transpose times observations, which leaves shift, north
  // slope and east slope in the first column.
  normal *= at;
  normal *= obs;
  m_vAdjust =
      std::make_unique<CGeoVerticalAdjustment>(origin, normal.Get(0, 0), normal.Get(1, 0), normal.Get(2, 0));
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Results

void CRedUruvoformation::GetMaxHResidual(int* index, double* value)
{
  // Uncalibrated gives index -1 and GEO_UNSET; calibrated without a residual above zero gives
  // index -1 and 0. Of equal residuals the first is reported.
  int idx = -1;
  double v = GEO_UNSET;
  if (IsCalibrated() && !m_points.empty()) {
    v = 0.0;
    for (size_t i = 0; i < m_points.size(); ++i) {
      const auto& p = m_points[i];
      if ((p.flags & CALPT_HORIZONTAL) && p.hResidual != GEO_UNSET && p.hResidual > v) {
        v = p.hResidual;
        idx = static_cast<int>(i);
      }
    }
  }
  if (index)
    *index = idx;
  if (value)
    *value = v;
}

void CRedUruvoformation::GetMaxVResidual(int* index, double* value)
{
  int idx = -1;
  double v = GEO_UNSET;
  if (IsCalibrated() && !m_points.empty()) {
    v = 0.0;
    for (size_t i = 0; i < m_points.size(); ++i) {
      const auto& p = m_points[i];
      // Vertical residuals are compared by size, so -0.05 wins over 0.03. The value handed out is
      // that size, 0.05, while the point itself keeps the sign.
      if ((p.flags & CALPT_VERTICAL) && p.vResidual != GEO_UNSET && std::fabs(p.vResidual) > v) {
        v = std::fabs(p.vResidual);
        idx = static_cast<int>(i);
      }
    }
  }
  if (index)
    *index = idx;
  if (value)
    *value = v;
}

double CRedUruvoformation::MaxHResidual()
{
  double v = GEO_UNSET;
  GetMaxHResidual(nullptr, &v);
  return v;
}

double CRedUruvoformation::MaxVResidual()
{
  double v = GEO_UNSET;
  GetMaxVResidual(nullptr, &v);
  return v;
}

// A point not flagged for the horizontal solution reports GEO_UNSET here, even if ComputeResiduals
// stored a distance for it.
double CRedUruvoformation::NthHResidual(int i) const
{
  const auto* p = NthPoint(i);
  return p && (p->flags & CALPT_HORIZONTAL) ? p->hResidual : GEO_UNSET;
}

double CRedUruvoformation::NthVResidual(int i) const
{
  const auto* p = NthPoint(i);
  return p && (p->flags & CALPT_VERTICAL) ? p->vResidual : GEO_UNSET;
}

// Like the other solution values below, this is GEO_UNSET until a calibration has succeeded.
double CRedUruvoformation::HorizontalScale()
{
  const auto hold = Hold();
  return IsCalibrated() && m_hAdjust ? m_hAdjust->Scale() : GEO_UNSET;
}

double CRedUruvoformation::HorizontalRotation()
{
  const auto hold = Hold();
  return IsCalibrated() && m_hAdjust ? m_hAdjust->Rotation() : GEO_UNSET;
}

double CRedUruvoformation::VerticalHeightAdjustment()
{
  const auto hold = Hold();
  return IsCalibrated() && m_vAdjust ? m_vAdjust->VerticalShift() : GEO_UNSET;
}

double CRedUruvoformation::VerticalSlopeNorth()
{
  const auto hold = Hold();
  return IsCalibrated() && m_vAdjust ? m_vAdjust->SlopeNorth() : GEO_UNSET;
}

double CRedUruvoformation::VerticalSlopeEast()
{
  const auto hold = Hold();
  return IsCalibrated() && m_vAdjust ? m_vAdjust->SlopeEast() : GEO_UNSET;
}

// The origin values come from the stereographic plane, which Recompute creates only when no
// projection is used; with a projection they stay unset.
double CRedUruvoformation::OriginEast()
{
  const auto hold = Hold();
  return IsCalibrated() && m_stereo ? m_stereo->OriginEast() : GEO_UNSET;
}

double CRedUruvoformation::OriginNorth()
{
  const auto hold = Hold();
  return IsCalibrated() && m_stereo ? m_stereo->OriginNorth() : GEO_UNSET;
}

double CRedUruvoformation::OriginLat()
{
  const auto hold = Hold();
  return IsCalibrated() && m_stereo ? m_stereo->OriginLat() : GEO_UNSET;
}

double CRedUruvoformation::OriginLon()
{
  const auto hold = Hold();
  return IsCalibrated() && m_stereo ? m_stereo->OriginLon() : GEO_UNSET;
}

stereo_Region CRedUruvoformation::ProjectionType()
{
  const auto hold = Hold();
  return IsCalibrated() && m_stereo ? m_stereo->Region() : static_cast<stereo_Region>(4);
}

// One scale holds for the whole site, so the position is not looked at.
double CRedUruvoformation::GetAvgGridScale(double, double, double)
{
  return IsCalibrated() ? HorizontalScale() : 1.0;
}

double CRedUruvoformation::GetAvgBLHScale(double, double, double)
{
  return 1.0;
}

// ---------------------------------------------------------------------------------------------
// Conversions

int CRedUruvoformation::Forward(const geo_llh& in, geo_nee& out)
{
  const auto hold = Hold();
  if (!m_stereo)
    return 0;
  // The stages write straight into out. When an adjustment is missing the result is 0, but out
  // already holds the position as far as it was carried.
  m_stereo->Forward(in, out);
  m_refFrame.Transform(out);
  if (!m_hAdjust)
    return 0;
  m_hAdjust->Forward(out);
  if (!m_vAdjust)
    return 0;
  m_vAdjust->Forward(out);
  return 1;
}

int CRedUruvoformation::Reverse(const geo_nee& in, geo_llh& out)
{
  const auto hold = Hold();
  geo_nee p = in;
  // The vertical part is undone first, because its slopes apply to the adjusted plan position,
  // which the next step takes away. Unlike in Forward, a missing adjustment is skipped and does
  // not make the call fail.
  if (m_vAdjust)
    m_vAdjust->Reverse(p);
  if (m_hAdjust)
    m_hAdjust->Reverse(p);
  if (!m_stereo)
    return 0;
  m_refFrame.Untransform(p);
  m_stereo->Reverse(p, out);
  return 1;
}

void CRedUruvoformation::HorzForward(const geo_llh& in, geo_nee& out)
{
  const auto hold = Hold();
  // Without the plane out is left untouched.
  if (!m_stereo)
    return;
  m_stereo->Forward(in, out);
  HorzForward(out);
}

void CRedUruvoformation::HorzForward(geo_nee& p)
{
  const auto hold = Hold();
  // This form starts from a position already on the grid, so it needs no plane. The frame goes
  // before the adjustment, as the adjustment was solved from sources already turned.
  m_refFrame.Transform(p);
  if (m_hAdjust)
    m_hAdjust->Forward(p);
}

void CRedUruvoformation::HorzInverse(const geo_nee& in, geo_llh& out)
{
  const auto hold = Hold();
  geo_nee p = in;
  if (m_hAdjust)
    m_hAdjust->Reverse(p);
  if (m_stereo) {
    m_refFrame.Untransform(p);
    m_stereo->Reverse(p, out);
  }
}

void CRedUruvoformation::HorzInverse(geo_nee& p)
{
  const auto hold = Hold();
  // The exact opposite order of the in-place HorzForward.
  if (m_hAdjust)
    m_hAdjust->Reverse(p);
  m_refFrame.Untransform(p);
}

double CRedUruvoformation::VertForward(const geo_nee& p) const
{
  const auto hold = Hold();
  // The position must already be horizontally adjusted, since the slopes act on its north and
  // east. Without a vertical adjustment the elevation comes back unchanged.
  geo_nee q = p;
  if (m_vAdjust)
    m_vAdjust->Forward(q);
  return q.elev;
}

double CRedUruvoformation::VertInverse(const geo_nee& p) const
{
  const auto hold = Hold();
  geo_nee q = p;
  if (m_vAdjust)
    m_vAdjust->Reverse(q);
  return q.elev;
}

int CRedUruvoformation::OrthoHt(const geo_llh& p, double& h)
{
  // The height is passed on as it is, with no geoid applied.
  h = p.height;
  return 1;
}

int CRedUruvoformation::GeoidSlopes(double, double, double, double& slopeNorth, double& slopeEast)
{
  const auto hold = Hold();
  slopeNorth = slopeEast = GEO_UNSET;
  if (!IsCalibrated())
    return 0;
  geo_llh llhC{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  geo_nee c{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  CalculateCentroid(llhC, c);
  // Only height differences enter the slopes, so any level will do for the centre.
  if (c.elev == GEO_UNSET)
    c.elev = 0.0;
  if (c.north == GEO_UNSET || c.east == GEO_UNSET)
    return 0;
  const double sN = m_vAdjust ? m_vAdjust->SlopeNorth() : 0.0;
  const double sE = m_vAdjust ? m_vAdjust->SlopeEast() : 0.0;
  geo_nee p1{}, p2{};
  // Two points, 100 m north and 100 m east of the centre, are raised by the slopes of the vertical
  // adjustment; together with the centre they span its plane.
  geo_grid_follow(c, 0.0, 100.0, sN, p1);
  geo_grid_follow(c, kPi / 2.0, 100.0, sE, p2);
  // A, B, C and D describe that plane as A * east + B * north + C * elevation + D = 0. C cannot be
  // zero, as the two points lie at right angles seen from the centre.
  const double A = (c.north - p1.north) * (p1.elev - p2.elev) - (c.elev - p1.elev) * (p1.north - p2.north);
  const double B = (c.elev - p1.elev) * (p1.east - p2.east) - (c.east - p1.east) * (p1.elev - p2.elev);
  const double C = (c.east - p1.east) * (p1.north - p2.north) - (c.north - p1.north) * (p1.east - p2.east);
  const double D = -(A * c.east + B * c.north + C * c.elev);
  // The two directions are turned back by the calibration's rotation, so the slopes are given
  // along the axes before the horizontal adjustment.
  const double beta = geo_normalised_bearing(-HorizontalRotation());
  geo_nee q1{}, q2{};
  geo_grid_follow(c, beta, 100.0, 0.0, q1);
  geo_grid_follow(c, geo_normalised_bearing(beta + kPi / 2.0), 100.0, 0.0, q2);
  for (geo_nee* q : {&q1, &q2})
    q->elev -= (A * q->east + B * q->north + C * q->elev + D) / C;
  slopeNorth = geo_gradient(c, q1);
  slopeEast = geo_gradient(c, q2);
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Parameters

void CRedUruvoformation::SetDefaultScaleAndRotation(double scale, double rotation)
{
  m_defaultScale = scale;
  m_defaultRotation = rotation;
  // With no point or several in use the new defaults are only stored; ComputeHorizontal reads them
  // at the next Recompute.
  if (m_usedIndex.size() != 1 || !m_hAdjust)
    return;
  // The scale is lifted to the height of the one point in use, which need not be the first.
  const morvath_CalibrationPoint& first = m_points[static_cast<size_t>(m_usedIndex.front())];
  double m = 0.0, n = 0.0;
  _wgs84curvature(first.wgs84.lat, m, n);
  // The geometric mean of the two radii of curvature serves as the earth's radius at the point.
  // With 6370000 m and a height of 637 m, s is 1.0001.
  const double r = std::sqrt(m * n);
  const double s = (r + first.wgs84.height) / r;
  m_hAdjust = std::make_unique<CGeoHorizontalAdjustment>(m_hAdjust->Origin(), s, rotation,
                                                         m_hAdjust->ShiftNorth(), m_hAdjust->ShiftEast());
}

void CRedUruvoformation::SetDefaultGridGroundValues(double scaleFactor, double elevation)
{
  m_gridGroundScale = scaleFactor;
  m_gridGroundElevation = elevation;
}

void CRedUruvoformation::SetReferenceFrameRotation(double radians)
{
  const auto hold = Hold();
  // The angle has to be stored first, because Recompute builds the frame again from this member.
  m_refFrameRotation = radians;
  m_refFrame.Set({OriginNorth(), OriginEast(), 0.0}, 0.0, 0.0, radians, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
  // A solution made in the frame before would otherwise be applied in the turned one.
  if (!m_points.empty()) {
    morvath_Error ignored = morvath_NoMemory;
    Recompute(&ignored);
  }
}

int CRedUruvoformation::SetUseProjection(int use)
{
  // Only records the choice; an existing solution stands until the next Recompute. SetGeoidFile
  // and SetProjection likewise store their values without solving.
  m_projectionUsed = use;
  return 1;
}

int CRedUruvoformation::SetGeoidFile(const CString& name, int use)
{
  m_geoidFileName = name;
  m_geoidUsed = use;
  return 1;
}

int CRedUruvoformation::SetProjection(const CString& projection, const CString& datum)
{
  m_projectionName = projection;
  m_datumName = datum;
  return 1;
}

int CRedUruvoformation::GetProjectionName(CString& projection, CString& datum)
{
  projection = m_projectionName;
  datum = m_datumName;
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Seed point and selection

void CRedUruvoformation::SetSeedPoint(int i, const geo_llh& position)
{
  // -1 is the way to drop the seed point; other indices out of range are ignored.
  if (i == -1) {
    m_seedName.Empty();
    return;
  }
  if (i < 0 || i >= NumberOfPoints())
    return;
  morvath_CalibrationPoint p = m_points[static_cast<size_t>(i)];
  p.wgs84 = position;
  p.flags |= CALPT_HAS_WGS84;
  morvath_Error error = morvath_NoMemory;
  SetNthPoint(i, &p, &error);
  // The seed is remembered by name and not by index, so it survives the deletion of points before
  // it.
  m_seedName = p.name;
}

int CRedUruvoformation::GetSeedPoint(morvath_CalibrationPoint* out)
{
  if (m_seedName.IsEmpty())
    return -1;
  for (size_t i = 0; i < m_points.size(); ++i)
    if (std::wcscmp(m_points[i].name, static_cast<const wchar_t*>(m_seedName)) == 0) {
      if (out)
        *out = m_points[i];
      return static_cast<int>(i);
    }
  // No point bears the name any more, for instance after it was replaced by one named differently,
  // so the stale name is dropped and later calls return at once.
  m_seedName.Empty();
  return -1;
}

void CRedUruvoformation::SelectPoint(int i)
{
  if (i < 0 || i >= NumberOfPoints())
    return;
  auto& p = m_points[static_cast<size_t>(i)];
  if (p.flags & CALPT_SELECTED)
    return;
  p.flags |= CALPT_SELECTED;
  // The list keeps the order of selecting until UpdateSelection rebuilds it in point order:
  // selecting 5 and then 2 gives 5, 2, and after the next point is added 2, 5. The flag test above
  // keeps an index from being entered twice.
  m_selection.push_back(i);
}

void CRedUruvoformation::DeselectPoint(int i)
{
  if (i < 0 || i >= NumberOfPoints())
    return;
  auto& p = m_points[static_cast<size_t>(i)];
  if (!(p.flags & CALPT_SELECTED))
    return;
  p.flags &= ~CALPT_SELECTED;
  std::erase(m_selection, i);
}

void CRedUruvoformation::ClearSelection()
{
  // Flags are reached through the list, which works only as long as list and flags agree.
  for (int i : m_selection)
    m_points[static_cast<size_t>(i)].flags &= ~CALPT_SELECTED;
  m_selection.clear();
}

const morvath_CalibrationPoint* CRedUruvoformation::Selection(int k) const
{
  // Here k counts from 0 in the order of the selection list.
  if (k < 0 || k >= NumberOfSelectedPoints())
    return nullptr;
  return &m_points[static_cast<size_t>(m_selection[static_cast<size_t>(k)])];
}

int CRedUruvoformation::GetSelectedPointIndex(int k) const
{
  // Here k counts from 1 in point order, unlike in Selection. With points 2 and 5 selected, 1
  // gives 2, 2 gives 5 and 3 gives -1.
  if (k <= 0 || k > NumberOfPoints())
    return -1;
  int seen = 0;
  for (size_t i = 0; i < m_points.size(); ++i)
    if ((m_points[i].flags & CALPT_SELECTED) && ++seen == k)
      return static_cast<int>(i);
  return -1;
}

void CRedUruvoformation::UpdateSelection()
{
  // The flags in the points are the source and the list follows from them, so this has to run
  // after every change to the point list.
  m_selection.clear();
  for (size_t i = 0; i < m_points.size(); ++i)
    if (m_points[i].flags & CALPT_SELECTED)
      m_selection.push_back(static_cast<int>(i));
}
