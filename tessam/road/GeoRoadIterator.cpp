// The road evaluator: binding, positioning on the horizontal alignment (local walk and full
// search), centre-line points, radius and the vertical profile.
#include "tessam/road/GeoRoadIterator.h"

#include "tessam/GeoArc.h"
#include "tessam/GeoTINIterator.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoSpiral.h"
#include "tessam/road/GeoTemplate.h"
#include "platform/base/WinTime.h"
#include "zentha/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// Turns a grid point into a station, offset and height difference along a road, and a station back
// into a grid point, azimuth, radius and grade. Both directions pick a horizontal element, work in
// distances from its start and take the height from VerticalCurveDeltas. The element indices and
// last station are remembered, so a look-up starts from where the previous one ended; look-ups
// therefore change the iterator. Results that cannot be computed come back as GEO_UNSET, and
// height can be unset while the plan values are good.
constexpr double kPi = std::numbers::pi;
// Stands for "no curvature". It is recognised by exact equality, in spiral radii and in coefA of
// vertical curves, so it must not be negated or scaled.
constexpr double kInfiniteRadius = 2e100;
// Spiral tolerance of the full search.
constexpr double kFullSearchTolerance = 0.01;

// An exact comparison with the marker value: a NaN counts as set, which is why VerticalCurveDeltas
// also tests isfinite.
bool isSet(double v)
{
  return v != GEO_UNSET;
}
} // namespace

DWORD CGeoRoadIterator::DefaultTick()
{
  return ::GetTickCount();
}

CGeoRoadIterator::CGeoRoadIterator() = default;

CGeoRoadIterator::CGeoRoadIterator(CGeoRoad* road)
{
  Set(road);
}

// CopyFrom deletes the current isolated evaluator, so that pointer has to be null before this body
// runs.
CGeoRoadIterator::CGeoRoadIterator(const CGeoRoadIterator& other)
{
  CopyFrom(other);
}

CGeoRoadIterator& CGeoRoadIterator::operator=(const CGeoRoadIterator& other)
{
  // On self-assignment CopyFrom would delete the evaluator and then copy from the deleted object.
  if (this != &other)
    CopyFrom(other);
  return *this;
}

CGeoRoadIterator::~CGeoRoadIterator()
{
  delete m_isolatedEvaluator;
}

void CGeoRoadIterator::CopyFrom(const CGeoRoadIterator& other)
{
  m_road = other.m_road;
  m_additionalOffset = other.m_additionalOffset;
  m_currentHorz = other.m_currentHorz;
  m_currentVert = other.m_currentVert;
  m_leftAppPosition = other.m_leftAppPosition;
  m_rightAppPosition = other.m_rightAppPosition;
  m_lastStation = other.m_lastStation;
  m_reassessInterval = other.m_reassessInterval;
  m_lastFullSearch = other.m_lastFullSearch;
  m_tolerance = other.m_tolerance;
  m_extrapolate = other.m_extrapolate;
  m_extendGradeBeyondIsolatedRegion = other.m_extendGradeBeyondIsolatedRegion;
  m_isolatedRegionOnly = other.m_isolatedRegionOnly;
  m_excludeSideSlopes = other.m_excludeSideSlopes;
  m_endLines = other.m_endLines;
  m_selection = other.m_selection;
  m_tick = other.m_tick;
  // The isolated-region evaluator is never shared.
  delete m_isolatedEvaluator;
  m_isolatedEvaluator = other.m_isolatedEvaluator ? new CGeoTINIterator(*other.m_isolatedEvaluator) : nullptr;
}

// Binds the road and forgets the old position: -1 makes the next CenterlineDeltas search the whole
// alignment. Tolerance, extrapolation and the reassessment interval are kept. A null road just
// unbinds, leaving no end lines.
void CGeoRoadIterator::Set(CGeoRoad* road)
{
  m_lastStation = GEO_UNSET;
  m_road = road;
  m_currentHorz = -1;
  m_currentVert = 0;
  m_endLines.clear();
  if (!road)
    return;
  // The look-ups made by BuildEndLines lock the road again in the same thread, so this lock has to
  // be re-entrant.
  CGeoSurfaceImpl::AutoLock lock(*road);
  m_leftAppPosition = 0;
  m_rightAppPosition = 0;
  BuildEndLines();
  // The end lines' look-ups leave no position behind either.
  m_leftAppPosition = 0;
  m_rightAppPosition = 0;
  m_lastStation = GEO_UNSET;
  m_currentHorz = -1;
  m_currentVert = 0;
}

// Adds one line from centre to shoulder for the first and last 3D station of each side, in the
// order left start, left end, right start, right end. An entry is added even when its points came
// back unset, so the positions in the list stay fixed.
void CGeoRoadIterator::BuildEndLines()
{
  const struct {
    int side;
    double station;
  } ends[4] = {{geodef_LeftSide, m_road->Min3DStationing(geodef_LeftSide)},
               {geodef_LeftSide, m_road->Max3DStationing(geodef_LeftSide)},
               {geodef_RightSide, m_road->Min3DStationing(geodef_RightSide)},
               {geodef_RightSide, m_road->Max3DStationing(geodef_RightSide)}};
  CGeoTemplate t;
  for (const auto& end : ends) {
    CalcTemplate(end.side, end.station, &t);
    const double shoulder = t.HOffsetShoulder();
    CGeoPoint centre, edge;
    double azimuth;
    CenterlinePoint(end.station, 0.0, 0.0, centre, azimuth, nullptr, nullptr);
    // Offsets are negative to the left of the direction of travel: a 5 m shoulder gives -5 on the
    // left and 5 on the right.
    CenterlinePoint(end.station, end.side == geodef_LeftSide ? -shoulder : shoulder, 0.0, edge, azimuth, nullptr,
                    nullptr);
    m_endLines.emplace_back(centre, edge);
  }
}

// The road can be edited between look-ups, leaving remembered indices past the end of shorter
// lists. A bad horizontal index becomes -1, which asks for a full search; the others restart at 0.
// Index 0 is still invalid for an empty list, so callers test for that themselves.
void CGeoRoadIterator::ClampCachedPositions()
{
  if (m_currentHorz >= m_road->NumberHorizontalElements())
    m_currentHorz = -1;
  if (m_currentVert < 0 || m_currentVert >= m_road->NumberVerticalElements())
    m_currentVert = 0;
  if (m_leftAppPosition < 0 || m_leftAppPosition >= static_cast<int>(m_road->leftApps.size()))
    m_leftAppPosition = 0;
  if (m_rightAppPosition < 0 || m_rightAppPosition >= static_cast<int>(m_road->rightApps.size()))
    m_rightAppPosition = 0;
}

// Pins the position to a known station and switches timed searches off, so later look-ups walk
// from this element. An unset station leaves the index at -1, and the next CenterlineDeltas then
// searches fully.
void CGeoRoadIterator::ForceStation(double station)
{
  m_lastStation = station;
  m_currentHorz = -1;
  m_reassessInterval = kNeverReassess;
  m_currentVert = 0;
  if (!isSet(station) || !m_road)
    return;
  CGeoSurfaceImpl::AutoLock lock(*m_road);
  const int count = m_road->NumberHorizontalElements();
  // Takes the first element that ends beyond the station, so a junction belongs to the later
  // element: with elements 0-100 and 100-250, station 100 gives index 1. A station past the end
  // falls through to the last element.
  for (int i = 0; i < count; ++i) {
    if (m_road->horzElements[static_cast<std::size_t>(i)].startStation + m_road->HorizontalElementLength(i) >
        station) {
      m_currentHorz = i;
      return;
    }
  }
  m_currentHorz = count - 1;
}

// Sets how old a full search may get before CenterlineDeltas repeats it. Zero makes every look-up
// search afresh, since any elapsed time reaches it; kNeverReassess keeps the present position.
void CGeoRoadIterator::ForceStationReassessment(DWORD milliseconds)
{
  m_reassessInterval = milliseconds;
  if (milliseconds == kNeverReassess)
    return;
  m_currentHorz = -1;
  m_lastStation = GEO_UNSET;
  m_currentVert = 0;
  m_lastFullSearch = m_tick();
}

// Starts from the remembered element, or from a full search when there is none or it is too old,
// then steps to neighbours until the point measures within an element. The point needs an
// elevation as well as a plan position. Outputs are unset first, so any early return reports
// failure.
void CGeoRoadIterator::CenterlineDeltas(CGeoPoint& point, double& station, double& offset, double& deltaZ,
                                        double& azimuth, double& grade, double* radius)
{
  station = offset = deltaZ = azimuth = grade = GEO_UNSET;
  if (radius)
    *radius = GEO_UNSET;
  if (!point.Ok3DGrid() || !m_road || m_road->horzElements.empty())
    return;
  CGeoSurfaceImpl::AutoLock lock(*m_road);
  ClampCachedPositions();
  const double t = m_tolerance;
  const DWORD now = m_tick();
  // A 32-bit tick wraps after 49.7 days: the elapsed time is measured, not compared with a sum.
  if (m_reassessInterval != kNeverReassess && platform::ElapsedTicks(m_lastFullSearch, now) >= m_reassessInterval)
    m_currentHorz = -1;
  if (m_currentHorz == -1) {
    double scratch;
    int element = -1;
    const double found =
        m_road->FindStationWithClosestOffset(point, scratch, kFullSearchTolerance, m_extrapolate, &element);
    m_lastStation = found;
    if (!isSet(found) || element == -1) {
      m_currentHorz = -1;
      return;
    }
    m_currentHorz = element;
    m_lastFullSearch = now;
  }

  const int last = m_road->NumberHorizontalElements() - 1;
  // Outside a corner, a point can measure past the end of one element and before the start of the
  // next, and the walk would swing between them for ever. A step that would reverse direction
  // instead snaps the station to the junction: arriving forwards on an element starting at 100 and
  // measuring -0.3 gives station 100.
  bool movedForward = false, movedBack = false;
  georoad_ElementDeltas m;
  for (;;) {
    const HorzElementRecord& r = m_road->horzElements[static_cast<std::size_t>(m_currentHorz)];
    double estimate = 0.0;
    // Spirals are given a starting estimate taken from the last station, kept within the element.
    // For a spiral from 100 to 180, a last station of 130 gives 30, one of 90 gives 0, and an
    // unset one gives the middle, 40.
    if (r.type == georoad_HorzEntrySpiral || r.type == georoad_HorzExitSpiral) {
      const double length = m_road->HorizontalElementLength(m_currentHorz);
      estimate = isSet(m_lastStation) ? m_lastStation - r.startStation : length / 2;
      estimate = std::clamp(estimate, 0.0, length);
    }
    m_road->MeasureHorizontalElement(m_currentHorz, point, estimate, t, m);
    if (!isSet(m.station) || !isSet(m.offset) || !isSet(m.length)) {
      // The element could not place the point: search afresh next time.
      m_currentHorz = -1;
      return;
    }
    if (m.station < -t) {
      // Before the first element there is nowhere to step, so the negative station is kept; the
      // range test after the loop decides whether it may be returned. The last element works the
      // same way.
      if (m_currentHorz == 0)
        break;
      if (movedForward) {
        m.station = 0.0;
        break;
      }
      --m_currentHorz;
      movedBack = true;
    } else if (m.station > m.length + t) {
      if (m_currentHorz == last)
        break;
      if (movedBack) {
        m.station = m.length;
        break;
      }
      ++m_currentHorz;
      movedForward = true;
    } else {
      break;
    }
  }

  const double found = m_road->horzElements[static_cast<std::size_t>(m_currentHorz)].startStation + m.station;
  if (!m_extrapolate &&
      (found < m_road->StartStationHorizontal() - t || found > m_road->EndStationHorizontal() + t))
    return;
  station = found;
  offset = m.offset;
  azimuth = m.azimuth;
  if (radius)
    *radius = m.radius;
  m_lastStation = found;
  // A station outside the profile still returns its offset and azimuth, with deltaZ and grade left
  // unset, so callers must test these separately.
  if (!m_road->vertElements.empty() &&
      (m_extrapolate ||
       (found >= m_road->StartStationVertical() - t && found <= m_road->EndStationVertical() + t))) {
    double z, g;
    VerticalCurveDeltas(found, z, g);
    if (isSet(z)) {
      // Positive when the point lies above the profile: 102.5 over a profile height of 100 gives
      // 2.5.
      deltaZ = point.Elevation() - z;
      grade = g;
    }
  }
}

double CGeoRoadIterator::Station(CGeoPoint& point)
{
  double station, offset, deltaZ, azimuth, grade;
  CenterlineDeltas(point, station, offset, deltaZ, azimuth, grade, nullptr);
  return station;
}

// Needs at least one element. Stations off either end give the first or last element. At an exact
// junction the walk does not move: with starts 0 and 100, station 100 stays on index 0 if it began
// there and on 1 if it began there. The index is stored, so a following CenterlineDeltas walks
// from it too.
int CGeoRoadIterator::WalkToStation(double station)
{
  const int count = m_road->NumberHorizontalElements();
  int k = m_currentHorz < 0 || m_currentHorz >= count ? 0 : m_currentHorz;
  for (;;) {
    while (k + 1 < count && m_road->horzElements[static_cast<std::size_t>(k) + 1].startStation < station)
      ++k;
    if (k > 0 && station < m_road->horzElements[static_cast<std::size_t>(k)].startStation) {
      --k;
      continue;
    }
    break;
  }
  m_currentHorz = k;
  return k;
}

// The offset is horizontal and square to the centre line; the normal offset is square to the
// profile. Without a road the outputs are not touched. The azimuth and radius may be set although
// the point is not, so success is judged by the point.
void CGeoRoadIterator::CenterlinePoint(double station, double offset, double normalOffset, CGeoPoint& point,
                                       double& azimuth, double* radius, double* grade)
{
  if (!m_road)
    return;
  CGeoSurfaceImpl::AutoLock lock(*m_road);
  point.SetGrid(GEO_UNSET, GEO_UNSET, GEO_UNSET);
  azimuth = GEO_UNSET;
  if (radius)
    *radius = GEO_UNSET;
  if (grade)
    *grade = GEO_UNSET;
  if (m_road->horzElements.empty() || !isSet(station))
    return;
  // The road's ends hold within the calculation tolerance, as they do for the stations that
  // CenterlineDeltas gives: a point square to an end may round a hair beyond it.
  if (!m_extrapolate && (station < m_road->StartStationHorizontal() - m_tolerance ||
                         station > m_road->EndStationHorizontal() + m_tolerance))
    return;
  ClampCachedPositions();
  const int k = WalkToStation(station);
  const HorzElementRecord& r = m_road->horzElements[static_cast<std::size_t>(k)];
  const double d = station - r.startStation;
  CGeoPoint p;
  double r0 = kInfiniteRadius;
  switch (r.type) {
  case georoad_HorzLine: {
    auto* line = static_cast<CGeoLine*>(r.element);
    line->GridHorzPoint(d, p);
    azimuth = line->GridAzimuth();
    break;
  }
  case georoad_HorzArc: {
    auto* arc = static_cast<CGeoArc*>(r.element);
    arc->GridHorzPoint(d, p);
    azimuth = arc->GridAzimuth(d);
    // Left turns carry a negative radius and right turns a positive one; spirals below follow the
    // same rule, except that the infinite value keeps its sign.
    r0 = arc->Direction() == geodef_TurnLeft ? -arc->Radius() : arc->Radius();
    break;
  }
  case georoad_HorzEntrySpiral: {
    auto* spiral = static_cast<CGeoEntrySpiral*>(r.element);
    spiral->GridHorzPoint(d, m_tolerance, p);
    azimuth = spiral->GridAzimuth(d);
    r0 = spiral->RadiusAtStation(d);
    if (isSet(r0) && r0 != kInfiniteRadius && spiral->Direction() == geodef_TurnLeft)
      r0 = -r0;
    break;
  }
  case georoad_HorzExitSpiral: {
    auto* spiral = static_cast<CGeoExitSpiral*>(r.element);
    spiral->GridHorzPoint(d, m_tolerance, p);
    azimuth = spiral->GridAzimuth(d);
    r0 = spiral->RadiusAtStation(d);
    if (isSet(r0) && r0 != kInfiniteRadius && spiral->Direction() == geodef_TurnLeft)
      r0 = -r0;
    break;
  }
  default:
    return;
  }
  if (radius)
    *radius = r0;
  if (!p.Ok2DGrid() || !isSet(azimuth))
    return;
  double z, g;
  VerticalCurveDeltas(station, z, g);
  geo_nee at;
  p.GetGrid(at);
  // Azimuths run clockwise from north, so adding a quarter turn points right: heading north, an
  // offset of 5 moves the point 5 east.
  const double across = geo_normalised_bearing(azimuth + kPi / 2);
  at.north += std::cos(across) * offset;
  at.east += std::sin(across) * offset;
  // Without a profile height the plan point is still returned, with no elevation; the normal
  // offset is dropped because it needs a grade.
  if (!isSet(z)) {
    at.elev = GEO_UNSET;
    point.SetGrid(at);
    return;
  }
  at.elev = z;
  geo_nee moved;
  // On a rising grade the normal leans backwards. With a grade whose sine is 0.6 and cosine 0.8, a
  // normal offset of 10 moves the point 6 back along the road and 8 up.
  geo_grid_follow(at, azimuth, -std::sin(g) * normalOffset, 0.0, moved);
  moved.elev = z + std::cos(g) * normalOffset;
  if (grade)
    *grade = g;
  point.SetGrid(moved);
}

// Finds where a line crosses the centre line by projecting back and forth: onto the line, then
// onto the centre line, until the offset is within tolerance. The start point steers which of
// several crossings is reached. Outputs are written only after convergence.
void CGeoRoadIterator::CenterlinePoint(CGeoLine& line, CGeoPoint& start, CGeoPoint& point, double& station,
                                       double& azimuth, double* radius, double* grade)
{
  point.SetGrid(GEO_UNSET, GEO_UNSET, GEO_UNSET);
  station = azimuth = GEO_UNSET;
  if (radius)
    *radius = GEO_UNSET;
  if (grade)
    *grade = GEO_UNSET;
  if (!m_road || m_road->horzElements.empty())
    return;
  CGeoSurfaceImpl::AutoLock lock(*m_road);
  CGeoPoint q = start;
  // The huge first offset makes the loop run at least once.
  double offset = 2e100, lastRadius = GEO_UNSET, lastAzimuth = GEO_UNSET, found = GEO_UNSET;
  for (int pass = 0; std::fabs(offset) > m_tolerance; ++pass) {
    if (pass == kMaxCrossingPasses)
      return; // the line never comes near enough to the centre line
    CGeoPoint onLine;
    line.GridHorzPoint(line.GridStation(q), onLine);
    // Only the plan position places a point on the centre line.
    if (onLine.Ok2DGrid() && !isSet(onLine.Elevation()))
      onLine.SetGridElevation(0.0);
    double deltaZ, g;
    CenterlineDeltas(onLine, found, offset, deltaZ, lastAzimuth, g, &lastRadius);
    if (!isSet(found) || !isSet(offset))
      return;
    CenterlinePoint(found, 0.0, 0.0, q, lastAzimuth, nullptr, nullptr);
    if (!q.Ok2DGrid())
      return;
  }
  double z, g;
  VerticalCurveDeltas(found, z, g);
  // Where the profile does not reach, this elevation is unset while the station and plan position
  // are still valid.
  q.SetGridElevation(z);
  point = q;
  station = found;
  azimuth = lastAzimuth;
  if (radius)
    *radius = lastRadius;
  if (grade)
    *grade = g;
}

// Signed as in CenterlinePoint, but without a range test: beyond the road's ends the nearest
// element answers, and an arc there still gives its radius.
double CGeoRoadIterator::RadiusAtStation(double station)
{
  if (!m_road || m_road->horzElements.empty())
    return kInfiniteRadius;
  CGeoSurfaceImpl::AutoLock lock(*m_road);
  ClampCachedPositions();
  const int k = WalkToStation(station);
  const HorzElementRecord& r = m_road->horzElements[static_cast<std::size_t>(k)];
  switch (r.type) {
  case georoad_HorzArc: {
    auto* arc = static_cast<CGeoArc*>(r.element);
    return arc->Direction() == geodef_TurnLeft ? -arc->Radius() : arc->Radius();
  }
  case georoad_HorzEntrySpiral:
  case georoad_HorzExitSpiral: {
    double value;
    int direction;
    if (r.type == georoad_HorzEntrySpiral) {
      auto* spiral = static_cast<CGeoEntrySpiral*>(r.element);
      value = spiral->RadiusAtStation(station - r.startStation);
      direction = spiral->Direction();
    } else {
      auto* spiral = static_cast<CGeoExitSpiral*>(r.element);
      value = spiral->RadiusAtStation(station - r.startStation);
      direction = spiral->Direction();
    }
    if (isSet(value) && value != kInfiniteRadius && direction == geodef_TurnLeft)
      value = -value;
    return value;
  }
  default:
    return kInfiniteRadius;
  }
}

// Each record holds one PVI with the start and end of its curve; the straight grade to the next
// record starts at its end. The walk moves from the remembered record to the one covering the
// station. Grades are angles in radians, hence the tangents.
void CGeoRoadIterator::VerticalCurveDeltas(double x, double& elevation, double& grade)
{
  elevation = grade = GEO_UNSET;
  if (!m_road || m_road->vertElements.empty())
    return;
  CGeoSurfaceImpl::AutoLock lock(*m_road);
  ClampCachedPositions();
  const double t = m_tolerance;
  const auto& records = m_road->vertElements;
  const int last = static_cast<int>(records.size()) - 1;
  int k = m_currentVert;
  double z = GEO_UNSET, g = GEO_UNSET;
  // The curve of record r at the station, when its coefficients are set.
  auto evaluateCurve = [&](const VertElementRecord& r) {
    if (!isSet(r.endStation) && isSet(r.gradeIn)) {
      // A curve at the last PVI has no grade out to bend to: its grade in runs on to the PVI.
      z = r.pviElevation + (x - r.pviStation) * std::tan(r.gradeIn);
      g = r.gradeIn;
      return;
    }
    if (!isSet(r.coefA) || !isSet(r.coefB) || !isSet(r.coefC))
      return;
    // Distances run from the start of the curve, where coefC is the height and coefB the slope.
    // With A = -0.0005, B = 0.04 and C = 100, 40 along gives 100.8 and a level grade, the crest.
    if (r.type == georoad_VertSymParabola) {
      const double u = x - r.startStation;
      z = r.coefA * u * u + r.coefB * u + r.coefC;
      g = std::atan(2 * r.coefA * u + r.coefB);
    } else if (r.coefA == kInfiniteRadius) {
      // Grades in and out agree within 0.0002 rad: the straight grades through the PVI.
      const double through = x < r.pviStation ? r.gradeIn : r.gradeOut;
      z = r.pviElevation + (x - r.pviStation) * std::tan(through);
      g = through;
    } else {
      // coefA is the signed radius and the centre lies at -coefB from the PVI, coefC above it. A
      // positive radius takes the lower half of the circle, a sag. With A = 500, B = 0 and C =
      // 500, a distance of 140 gives y = -480, so 20 above the PVI. Beyond the radius the root is
      // NaN, rejected at the end.
      const double d = x - r.pviStation;
      double y = std::sqrt(r.coefA * r.coefA - (d + r.coefB) * (d + r.coefB));
      if (r.coefA > 0)
        y = -y;
      z = r.pviElevation + r.coefC + y;
      // The grade angle of the circle at the station: its horizontal distance from the centre
      // is the (signed) radius times the sine of that angle.
      g = std::asin((d + r.coefB) / r.coefA);
    }
  };
  for (;;) {
    const VertElementRecord& r = records[static_cast<std::size_t>(k)];
    if (x < r.startStation - t) {
      // The first record is extended backwards on its grade out, while the last one is extended
      // forwards on its grade in.
      if (k == 0) {
        if (m_extrapolate) {
          z = r.pviElevation + (x - r.pviStation) * std::tan(r.gradeOut);
          g = r.gradeOut;
        }
        break;
      }
      --k;
      continue;
    }
    if (x < r.pviStation - t) {
      evaluateCurve(r);
      break;
    }
    // Tested apart from the first half because the end station may be unset, as for a last PVI
    // with no grade out.
    if (isSet(r.endStation) && x < r.endStation - t) {
      evaluateCurve(r);
      break;
    }
    if (k == last) {
      if (std::fabs(x - r.pviStation) < t) {
        z = r.pviElevation;
        g = r.gradeIn;
      } else if (m_extrapolate && x > r.pviStation) {
        z = r.pviElevation + (x - r.pviStation) * std::tan(r.gradeIn);
        g = r.gradeIn;
      }
      break;
    }
    // With an end at station 200, height 50 and a 2% grade out, station 250 gives 51. After a step
    // back this test holds, so the walk cannot turn forward again and loop.
    if (x <= records[static_cast<std::size_t>(k) + 1].startStation) {
      z = r.endElevation + (x - r.endStation) * std::tan(r.gradeOut);
      g = r.gradeOut;
      break;
    }
    ++k;
  }
  m_currentVert = k;
  // A failed curve leaves both outputs unset. The additional offset raises or lowers the whole
  // profile, so it also enters the deltaZ of CenterlineDeltas.
  if (isSet(z) && std::isfinite(z)) {
    elevation = z + m_additionalOffset;
    grade = g;
  }
}
