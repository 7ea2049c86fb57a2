// The centre line densified into a polyline whose chords keep within a tolerance of the
// alignment: a point at every element end, points along curves at the chord step of their
// radius, and, in 3D, points along vertical curves.
#include "tessam/road/GeoRoadIterator.h"

#include "tessam/GeoArc.h"
#include "tessam/GeoPointArray.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoSpiral.h"
#include "zentha/Geodesy.h"

#include <cmath>
#include <deque>

namespace {
// The value VerticalCurveRadius gives when the grade change is too small to count as a curve.
constexpr double kInfiniteRadius = 2e100;

bool isSet(double v)
{
  return v != GEO_UNSET;
}

void report(geotin_ProgressCallback progress, void* data, double percent)
{
  if (progress)
    progress(data, percent);
}
} // namespace

// Two sorted station streams are merged into one polyline: profile stations, collected first in
// `pending`, and plan stations from walking the horizontal elements. Each station is then
// evaluated through CenterlinePoint. Without a road the output keeps its old content; otherwise it
// is replaced. Equal stations from the two streams are not merged, so a point can occur twice in a
// row.
void CGeoRoadIterator::GenerateCenterlinePoints(std::vector<geo_nee>& points, double tolerance, bool threeD,
                                                geotin_ProgressCallback progress, void* data)
{
  if (!m_road)
    return;
  CGeoSurfaceImpl::AutoLock lock(*m_road);
  points.clear();
  report(progress, data, 0);

  // Stations of the vertical profile that the polyline must pass through, in increasing order.
  std::deque<double> pending;
  if (threeD) {
    const auto& vertical = m_road->vertElements;
    const std::size_t n = vertical.size();
    for (std::size_t i = 0; i < n; ++i) {
      const VertElementRecord& r = vertical[i];
      if (r.type == georoad_VertPoint) {
        pending.push_back(r.pviStation);
      } else {
        const double radius = CGeoRoad::VerticalCurveRadius(r.type, r.gradeIn, r.gradeOut, r.CurveLength());
        if (!isSet(radius) || radius == kInfiniteRadius) {
          // With no usable curvature the PVI alone describes the profile here.
          pending.push_back(r.pviStation);
        } else if (!isSet(r.endStation)) {
          // The unfinished last curve: its grade in runs on to its PVI, where the profile ends.
          pending.push_back(r.startStation);
          pending.push_back(r.pviStation);
        } else {
          // The sign of the radius only tells crest from sag, so the step is taken from its size.
          const double step = geo_arc_to_chord(std::fabs(radius), tolerance);
          pending.push_back(r.startStation);
          // A step of zero would never reach the end station, hence the guard. A curve from 100 to
          // 150 with step 20 queues 100, 120, 140 and 150.
          if (isSet(step) && step > 0)
            for (int k = 1; r.startStation + k * step <= r.endStation; ++k)
              pending.push_back(r.startStation + k * step);
          pending.push_back(r.endStation);
        }
      }
      report(progress, data, 30.0 * static_cast<double>(i) / static_cast<double>(n));
    }
    // Trimming from both ends relies on the stations being in increasing order.
    while (!pending.empty() && pending.back() > m_road->EndStationHorizontal())
      pending.pop_back();
    while (!pending.empty() && pending.front() < m_road->StartStationHorizontal())
      pending.pop_front();
    // No profile station falls on the alignment, so the run continues as a plan-only one over the
    // full horizontal range.
    if (pending.empty())
      threeD = false;
  }

  double from = m_road->StartStationHorizontal(), to = m_road->EndStationHorizontal();
  if (threeD) {
    from = m_road->Min3DCLStationing();
    to = m_road->Max3DCLStationing();
  }
  auto append = [&](double station) {
    CGeoPoint p;
    double azimuth;
    CenterlinePoint(station, 0.0, 0.0, p, azimuth, nullptr, nullptr);
    geo_nee g;
    points.push_back(p.GetGrid(g));
  };
  // Must be called with increasing x. With 110 and 130 pending, emit(120) appends 110 and 120 and
  // leaves 130 for a later call. The from/to range is tested for x only.
  auto emit = [&](double x) {
    while (!pending.empty() && pending.front() <= x) {
      append(pending.front());
      pending.pop_front();
    }
    if (x >= from && x <= to)
      append(x);
  };
  // The loop below emits only points inside elements and at their ends, so the first point has to
  // be added here.
  append(from);

  const int count = m_road->NumberHorizontalElements();
  const double scale = threeD ? 70.0 : 100.0;
  for (int i = 0; i < count; ++i) {
    const HorzElementRecord& r = m_road->horzElements[static_cast<std::size_t>(i)];
    const double s0 = r.startStation;
    if (s0 > to)
      break;
    const double length = m_road->HorizontalElementLength(i);
    // Stays unset for a line, which then contributes only its end point.
    double step = GEO_UNSET;
    switch (r.type) {
    case georoad_HorzArc:
      step = geo_arc_to_chord(static_cast<CGeoArc*>(r.element)->Radius(), tolerance);
      break;
    case georoad_HorzEntrySpiral:
      step = geo_arc_to_chord(static_cast<CGeoEntrySpiral*>(r.element)->Radius(), tolerance);
      break;
    case georoad_HorzExitSpiral:
      step = geo_arc_to_chord(static_cast<CGeoExitSpiral*>(r.element)->Radius(), tolerance);
      break;
    default:
      break;
    }
    const bool stepped = isSet(step) && step > 0 && isSet(length);
    // Length 50 with step 20 gives distances 30 and 10, emitted in reverse as 10 and 30 to keep
    // stations increasing. An arc or exit spiral of that size gets 20 and 40.
    if (stepped && r.type == georoad_HorzEntrySpiral) {
      // Spacing anchored at the sharp end of the spiral.
      std::vector<double> distances;
      for (int k = 1; length - k * step > 0; ++k)
        distances.push_back(length - k * step);
      for (auto it = distances.rbegin(); it != distances.rend(); ++it)
        emit(s0 + *it);
    } else if (stepped) {
      // Strictly less, because the element's end is emitted separately below.
      for (int k = 1; k * step < length; ++k)
        emit(s0 + k * step);
    }
    emit(s0 + length);
    report(progress, data, scale * static_cast<double>(i) / static_cast<double>(count));
  }
}

void CGeoRoadIterator::GenerateCenterlinePoints(CGeoPointArray& points, double tolerance, bool threeD,
                                                geotin_ProgressCallback progress, void* data)
{
  if (!m_road)
    return;
  CGeoSurfaceImpl::AutoLock lock(*m_road);
  // The lock is taken again inside the call below, which works because it is re-entrant.
  points.RemoveAll();
  std::vector<geo_nee> list;
  GenerateCenterlinePoints(list, tolerance, threeD, progress, data);
  for (const geo_nee& p : list)
    points.Add(CGeoPoint(p));
}
