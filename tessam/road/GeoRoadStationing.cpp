// Stationing a position on the road: what each horizontal element answers for a point, the full
// search for the element with the smallest offset, and the road's 3D extents.
#include "tessam/road/GeoRoad.h"

#include "tessam/GeoArc.h"
#include "tessam/GeoLine.h"
#include "tessam/road/GeoSpiral.h"
#include "zentha/Geodesy.h"

#include <cmath>

namespace {
constexpr double kInfiniteRadius = 2e100;

bool isSet(double v)
{
  return v != GEO_UNSET;
}

// A spiral's signed radius: negative for a left turn, 2e100 where it is straight.
double signedRadius(double radius, int direction)
{
  if (!isSet(radius) || radius == kInfiniteRadius)
    return radius;
  return direction == geodef_TurnLeft ? -radius : radius;
}

// A spiral of no length is the point where it starts: it measures along and across its entry
// tangent, as a line of no length does, so that a walk along the road passes over it. The radius
// is the entry side's before that point and the exit side's after it.
template <class Spiral>
void measureAsPoint(Spiral& spiral, CGeoPoint& point, double entryRadius, double exitRadius,
                    georoad_ElementDeltas& out)
{
  CGeoLine tangent(spiral.StartPt(), spiral.EntryAzimuth(), 1.0, 0.0);
  out.station = tangent.GridStation(point);
  out.offset = tangent.GridOffset(point);
  out.azimuth = tangent.GridAzimuth();
  out.length = 0.0;
  if (isSet(out.station))
    out.radius = signedRadius(out.station > 0 ? exitRadius : entryRadius, spiral.Direction());
}

// A line no longer than the rounding of its coordinates: the two equal points of a polyline's
// repeated vertex, or two that rounding left a few units of the last place apart. Its own bearing
// is north, or any, whatever way the road runs there.
bool isLineOfNoLength(CGeoLine& line)
{
  const double length = line.GridHDistance();
  if (!isSet(length))
    return false;
  CGeoPoint& start = line.StartPt();
  const double magnitude = std::fmax(1.0, std::fmax(std::fabs(start.Northing()), std::fabs(start.Easting())));
  return length <= 1e-12 * magnitude;
}
} // namespace

bool CGeoRoad::MeasureHorizontalElement(int i, CGeoPoint& point, double estimate, double tolerance,
                                        georoad_ElementDeltas& out)
{
  out = georoad_ElementDeltas();
  if (i < 0 || i >= NumberHorizontalElements())
    return false;
  HorzElementRecord& r = horzElements[static_cast<std::size_t>(i)];
  switch (r.type) {
  case georoad_HorzLine: {
    auto* line = static_cast<CGeoLine*>(r.element);
    if (isLineOfNoLength(*line)) {
      // The point where it starts, measured along and across the road's direction there (the
      // bearing the nearest element with a length before it leaves on, else the one after it
      // starts on), as a spiral of no length is along its entry tangent: a walk passes over it.
      double azimuth = GEO_UNSET;
      for (int k = i - 1; k >= 0 && !isSet(azimuth); --k) {
        const HorzElementRecord& before = horzElements[static_cast<std::size_t>(k)];
        if (before.type != georoad_HorzLine || !isLineOfNoLength(*static_cast<CGeoLine*>(before.element)))
          azimuth = ExitAzimuthOf(before.type, before.element);
      }
      for (int k = i + 1; k < NumberHorizontalElements() && !isSet(azimuth); ++k) {
        const HorzElementRecord& after = horzElements[static_cast<std::size_t>(k)];
        if (after.type != georoad_HorzLine || !isLineOfNoLength(*static_cast<CGeoLine*>(after.element)))
          azimuth = EntryAzimuthOf(after.type, after.element);
      }
      if (isSet(azimuth)) {
        CGeoLine tangent(line->StartPt(), azimuth, 1.0, 0.0);
        out.station = tangent.GridStation(point);
        out.offset = tangent.GridOffset(point);
        out.azimuth = azimuth;
        out.radius = kInfiniteRadius;
        out.length = 0.0;
        break;
      }
    }
    out.station = line->GridStation(point);
    out.offset = line->GridOffset(point);
    out.azimuth = line->GridAzimuth();
    out.radius = kInfiniteRadius;
    out.length = line->GridHDistance();
    break;
  }
  case georoad_HorzArc: {
    auto* arc = static_cast<CGeoArc*>(r.element);
    arc->GridDeltas(point, out.station, out.offset, out.azimuth);
    out.radius = arc->Direction() == geodef_TurnLeft ? -arc->Radius() : arc->Radius();
    out.length = arc->GridArcLength();
    break;
  }
  case georoad_HorzEntrySpiral: {
    auto* spiral = static_cast<CGeoEntrySpiral*>(r.element);
    if (spiral->Length() == 0) {
      measureAsPoint(*spiral, point, spiral->Radius2(), spiral->Radius(), out);
      break;
    }
    spiral->GridDeltas(point, estimate, tolerance, out.station, out.offset, out.azimuth);
    out.radius = signedRadius(spiral->RadiusAtStation(out.station), spiral->Direction());
    out.length = spiral->Length();
    break;
  }
  case georoad_HorzExitSpiral: {
    auto* spiral = static_cast<CGeoExitSpiral*>(r.element);
    if (spiral->Length() == 0) {
      measureAsPoint(*spiral, point, spiral->Radius(), spiral->Radius2(), out);
      break;
    }
    spiral->GridDeltas(point, estimate, tolerance, out.station, out.offset, out.azimuth);
    out.radius = signedRadius(spiral->RadiusAtStation(out.station), spiral->Direction());
    out.length = spiral->Length();
    break;
  }
  default:
    return false;
  }
  return true;
}

double CGeoRoad::FindStationWithClosestOffset(CGeoPoint& point, double& offset, double tolerance, bool extrapolate,
                                              int* element)
{
  AutoLock lock(*this);
  offset = 1e100;
  double bestStation = 0.0;
  int best = -1;
  const int count = NumberHorizontalElements();
  for (int i = 0; i < count; ++i) {
    HorzElementRecord& r = horzElements[static_cast<std::size_t>(i)];
    const double estimate = r.type == georoad_HorzEntrySpiral || r.type == georoad_HorzExitSpiral
                                ? LengthOf(r.type, r.element) / 2
                                : 0.0;
    georoad_ElementDeltas m;
    MeasureHorizontalElement(i, point, estimate, tolerance, m);
    const double s = m.station, o = m.offset, length = m.length;
    if (!isSet(s) || !isSet(o) || !isSet(length))
      continue;
    if (s < 0) {
      if (i != 0)
        continue;
      bestStation = r.startStation + s;
      best = i;
      if (std::fabs(o) >= std::fabs(s))
        offset = r.type == georoad_HorzEntrySpiral ? std::fabs(o) : o;
      else
        offset = std::fabs(s);
    } else if (s <= length) {
      if (std::fabs(o) < std::fabs(offset)) {
        bestStation = r.startStation + s;
        best = i;
        offset = o;
      }
    } else {
      const double overshoot = s - length;
      // Without extrapolation the last element still claims a point square to its end, whose
      // projection may round past it by up to the tolerance.
      if ((extrapolate || overshoot <= tolerance) && i == count - 1 && std::fabs(o) < std::fabs(offset) &&
          overshoot < std::fabs(offset)) {
        bestStation = r.startStation + s;
        best = i;
        offset = std::fabs(o) < overshoot ? o : overshoot;
      }
      // Past this element's end, before the next one's start: the wedge outside a bend, or the
      // hair that rounding leaves between two elements at a point square to their junction. The
      // point is nearest the junction.
      if (i + 1 < count && std::fabs(o) < std::fabs(offset)) {
        const HorzElementRecord& n = horzElements[static_cast<std::size_t>(i) + 1];
        const double nextEstimate = n.type == georoad_HorzEntrySpiral || n.type == georoad_HorzExitSpiral
                                        ? LengthOf(n.type, n.element) / 2
                                        : 0.0;
        georoad_ElementDeltas next;
        MeasureHorizontalElement(i + 1, point, nextEstimate, tolerance, next);
        if (isSet(next.station) && next.station < 0) {
          geo_nee p;
          point.GetGrid(p);
          bestStation = r.startStation + length;
          best = i;
          offset = geo_horz_dist(p, n.startCoords);
        }
      }
    }
  }
  if (element)
    *element = best;
  return best == -1 ? GEO_UNSET : bestStation;
}

double CGeoRoad::Min3DCLStationing()
{
  AutoLock lock(*this);
  if (vertElements.empty())
    return GEO_UNSET;
  return std::fmax(startStationHorz, startStationVert);
}

double CGeoRoad::Max3DCLStationing()
{
  AutoLock lock(*this);
  if (vertElements.empty())
    return GEO_UNSET;
  return std::fmin(endStationHorz, endStationVert);
}

double CGeoRoad::Min3DStationing(int side)
{
  AutoLock lock(*this);
  if (!IsAUsefulSurface())
    return GEO_UNSET;
  double m = GEO_UNSET;
  if ((side == geodef_LeftSide || side == geodef_BothSides) && !leftApps.empty())
    m = leftApps.front().station;
  if ((side == geodef_RightSide || side == geodef_BothSides) && !rightApps.empty()) {
    const double s = rightApps.front().station;
    if (!isSet(m) || m > s)
      m = s;
  }
  if (isSet(m)) {
    const double bound = Min3DCLStationing();
    if (m < bound)
      m = bound;
  }
  return m;
}

double CGeoRoad::Max3DStationing(int side)
{
  AutoLock lock(*this);
  double m = GEO_UNSET;
  if ((side == geodef_LeftSide || side == geodef_BothSides) && !leftApps.empty())
    m = leftApps.back().station;
  if ((side == geodef_RightSide || side == geodef_BothSides) && !rightApps.empty()) {
    const double s = rightApps.back().station;
    if (!isSet(m) || m < s)
      m = s;
  }
  if (isSet(m)) {
    const double bound = Max3DCLStationing();
    if (m > bound)
      m = bound;
  }
  return m;
}
