// The road surface as a TIN: cross sections sampled along the road (where the geometry needs
// them, or at a fixed interval), a centre-line point and one point per template feature at each,
// the centre line as break lines and the features as plain lines, triangulated, with the
// triangles that fall outside the road removed.
#include "tessam/road/GeoRoadIterator.h"

#include "tessam/GeoArc.h"
#include "tessam/GeoTIN.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadGeometryCache.h"
#include "tessam/road/GeoSpiral.h"
#include "tessam/road/GeoTemplate.h"
#include "tessam/road/GeoTemplateApplication.h"
#include "zentha/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kInfiniteRadius = 2e100;
// Element boundaries whose azimuths or radii differ by less than this are smooth.
constexpr double kSmoothJoin = 0.0005;
// Length of the cross line along which feature points are placed.
constexpr double kCrossLineLength = 1000.0;
// Switches pnzQcSY: the convex hull of the points with the break lines, no points added.
constexpr std::uint16_t kRoadTinFlags = 66;
// The fixed-interval generator's own tolerances.
constexpr double kFixedCalcTolerance = 0.001;
constexpr double kFixedApplicationTolerance = 0.0001;

bool isSet(double v)
{
  return v != GEO_UNSET;
}

using Applications = std::vector<CGeoTemplateApplication>;

// Sorts by station and drops an application equal to its predecessor (same name and template,
// stations closer than the predecessor's tolerance).
void sortAndReduce(Applications& list)
{
  std::stable_sort(list.begin(), list.end());
  Applications kept;
  for (const CGeoTemplateApplication& a : list) {
    if (!kept.empty()) {
      const CGeoTemplateApplication& p = kept.back();
      if (p.templateName == a.templateName && p.cachedTemplateIndex == a.cachedTemplateIndex &&
          std::fabs(p.station - a.station) < p.calcTolerance)
        continue;
    }
    kept.push_back(a);
  }
  list.swap(kept);
}
} // namespace

struct CGeoRoadIterator::TinSampling {
  bool fixedInterval = false;
  double interval = 0.0;       // fixed interval only
  double tolerance = 0.005;    // calculation tolerance, the radius probe past a boundary
  double applicationTolerance = 0.005;
  double start = GEO_UNSET;    // requested station window (GenerateTin only)
  double end = GEO_UNSET;
};

double CGeoRoadIterator::AdjustedFeatureOffset(double offset, double tolerance)
{
  // Kept as peers apply it, so that TINs generated here and there agree: an offset more than
  // about one unit inward of the centre line moves toward it by the tolerance.
  return offset + 1 < tolerance ? offset + tolerance : offset;
}

bool CGeoRoadIterator::GenerateTin(CGeoTIN* tin, double start, double end, double tolerance,
                                   geotin_ProgressCallback progress, void* data)
{
  auto report = [&](double p) { return !progress || progress(data, p) == 1; };
  // A chord separation finer than the calculation tolerance gives steps along a curve too small
  // to move the station on, and the walk never ends.
  const bool sampleable = !(tolerance > 0.0 && tolerance < kFixedCalcTolerance);
  if (!report(0) || !m_road || !tin || !sampleable) {
    report(100);
    return false;
  }
  tin->Reset();
  CGeoSurfaceImpl::AutoLock lock(*m_road);
  if (!m_road->IsAUsefulSurface()) {
    report(100);
    return false;
  }
  m_tolerance = tolerance;
  m_extrapolate = false;
  m_excludeSideSlopes = true;
  ForceStationReassessment(0);
  TinSampling plan;
  plan.tolerance = plan.applicationTolerance = tolerance;
  plan.start = start;
  plan.end = end;
  return SampleRoadIntoTin(tin, plan, progress, data);
}

void CGeoRoadIterator::GenerateTinFixedInterval(CGeoTIN* tin, double interval, geotin_ProgressCallback progress,
                                                void* data)
{
  if (!m_road || !tin || !m_road->IsAUsefulSurface())
    return;
  // A step finer than the calculation tolerance cannot be sampled: its points merge into one
  // another, and one too small to move the station on never ends the walk.
  if (interval > 0.0 && interval < kFixedCalcTolerance)
    return;
  CGeoSurfaceImpl::AutoLock lock(*m_road);
  tin->Reset();
  if (progress)
    progress(data, 0);
  m_tolerance = kFixedCalcTolerance;
  m_extrapolate = false;
  m_excludeSideSlopes = true;
  ForceStationReassessment(0);
  TinSampling plan;
  plan.fixedInterval = true;
  plan.interval = interval;
  plan.tolerance = kFixedCalcTolerance;
  plan.applicationTolerance = kFixedApplicationTolerance;
  SampleRoadIntoTin(tin, plan, progress, data);
}

bool CGeoRoadIterator::SampleRoadIntoTin(CGeoTIN* tin, const TinSampling& plan, geotin_ProgressCallback progress,
                                         void* data)
{
  // GenerateTin goes on only while the callback answers exactly 1; the fixed-interval form
  // ignores the answers.
  auto proceed = [&](double p) {
    if (!progress)
      return true;
    const int answer = progress(data, p);
    return plan.fixedInterval || answer == 1;
  };
  auto refuse = [&]() {
    if (progress)
      progress(data, 100);
    return false;
  };
  const double t = plan.tolerance;
  CGeoRoad& road = *m_road;

  // Station range of each side; an empty range (start past end) takes no applications.
  const int sides[2] = {geodef_LeftSide, geodef_RightSide};
  double sideStart[2], sideEnd[2];
  double S = GEO_UNSET, E = GEO_UNSET;
  for (int k = 0; k < 2; ++k) {
    double a = road.Min3DStationing(sides[k]), b = road.Max3DStationing(sides[k]);
    if (!plan.fixedInterval && isSet(a) && isSet(b)) {
      if (isSet(plan.start) && plan.start > a)
        a = plan.start;
      if (isSet(plan.end) && plan.end < b)
        b = plan.end;
    }
    sideStart[k] = a;
    sideEnd[k] = b;
    if (!isSet(a) || !isSet(b) || a > b)
      continue;
    S = isSet(S) ? std::min(S, a) : a;
    E = isSet(E) ? std::max(E, b) : b;
  }
  const double low = isSet(S) ? S : -std::numeric_limits<double>::infinity();
  const double high = isSet(E) ? E : std::numeric_limits<double>::infinity();

  // Working copies of the applications, each pointing at its own copy of its template.
  std::vector<CGeoTemplate> templates;
  Applications lists[2];
  for (int k = 0; k < 2; ++k) {
    const bool usable = isSet(sideStart[k]) && isSet(sideEnd[k]) && sideStart[k] <= sideEnd[k];
    for (CGeoTemplateApplication a : sides[k] == geodef_LeftSide ? road.leftApps : road.rightApps) {
      if (!plan.fixedInterval && (!usable || a.station < sideStart[k] || a.station > sideEnd[k]))
        continue;
      a.SetCalcTolerance(plan.applicationTolerance);
      const int index = a.TemplateIndex(&road);
      if (index >= 0 && index < road.NumberTemplates()) {
        templates.push_back(road.templates[static_cast<std::size_t>(index)]);
        a.cachedTemplateIndex = static_cast<int>(templates.size()) - 1;
      } else {
        a.cachedTemplateIndex = -1;
      }
      lists[k].push_back(a);
    }
  }
  // Pins the templates in force at a station into both lists.
  auto pin = [&](double station) {
    const std::size_t before = templates.size(), left = lists[0].size(), right = lists[1].size();
    AddDummyTemplateApps(station, plan.applicationTolerance, templates, lists[0], lists[1]);
    // Names made from two stations can round alike: the new applications point at their own
    // templates by position, never by name.
    int next = static_cast<int>(before);
    if (lists[0].size() > left)
      lists[0].back().cachedTemplateIndex = next++;
    if (lists[1].size() > right)
      lists[1].back().cachedTemplateIndex = next++;
  };

  // Cross sections at horizontal element boundaries. A window that leaves both sides without a
  // range has nothing to sample.
  const int count = road.NumberHorizontalElements();
  const bool anyRange = plan.fixedInterval || (isSet(S) && isSet(E));
  for (int i = 0; anyRange && i < count; ++i) {
    const HorzElementRecord& r = road.horzElements[static_cast<std::size_t>(i)];
    const double length = road.HorizontalElementLength(i);
    const double b = r.startStation + length;
    if (r.startStation > high || b > high)
      break;
    if (b < low)
      continue;
    double exitRadius = kInfiniteRadius;
    if (r.type == georoad_HorzArc) {
      auto* arc = static_cast<CGeoArc*>(r.element);
      exitRadius = arc->Direction() == geodef_TurnLeft ? -arc->Radius() : arc->Radius();
    } else if (r.type == georoad_HorzEntrySpiral || r.type == georoad_HorzExitSpiral) {
      exitRadius = RadiusAtStation(b);
    }
    if (i + 1 < count) {
      const HorzElementRecord& n = road.horzElements[static_cast<std::size_t>(i) + 1];
      const double turn = geo_grid_divergence(n.startAzimuth, CGeoRoad::ExitAzimuthOf(r.type, r.element));
      const double probe = RadiusAtStation(b + t);
      const bool sameRadius = isSet(probe) && isSet(exitRadius) && std::fabs(probe - exitRadius) < kSmoothJoin;
      if (n.type == r.type && isSet(turn) && turn < kSmoothJoin && sameRadius)
        continue;
      if (isSet(turn) && turn > kSmoothJoin)
        pin(b);
    }
    pin(b + t);
  }
  if (!plan.fixedInterval && anyRange) {
    // Cross sections along vertical curves and at points of vertical intersection.
    for (const VertElementRecord& v : road.vertElements) {
      if (v.type == georoad_VertPoint) {
        if (v.pviStation > low && v.pviStation < high)
          pin(v.pviStation);
        continue;
      }
      const double curveEnd = isSet(v.endStation) ? v.endStation : v.pviStation;
      if (curveEnd < low || v.startStation > high)
        continue;
      const double radius = CGeoRoad::VerticalCurveRadius(v.type, v.gradeIn, v.gradeOut, v.CurveLength());
      if (!isSet(radius) || radius == kInfiniteRadius) {
        if (v.pviStation > low && v.pviStation < high)
          pin(v.pviStation);
        continue;
      }
      const double d = geo_arc_to_chord(std::fabs(radius), t);
      if (v.startStation > low && v.startStation < high)
        pin(v.startStation);
      // Steps before the window's start would stretch the surface beyond it: they are left out.
      if (isSet(d) && d > 0)
        for (int k = 1; v.startStation + k * d < curveEnd && v.startStation + k * d < high; ++k)
          if (v.startStation + k * d > low)
            pin(v.startStation + k * d);
      if (curveEnd > low && curveEnd < high)
        pin(curveEnd);
    }
    if (isSet(S))
      pin(S);
    if (isSet(E))
      pin(E);
  }
  if (!proceed(5))
    return refuse();
  sortAndReduce(lists[0]);
  sortAndReduce(lists[1]);

  // Every point lies within a cross line's length of the centre line.
  CGeoRoadGeometryCache* cache = road.GeometryCache();
  if (cache && cache->MinEasting() <= cache->MaxEasting() && cache->MinNorthing() <= cache->MaxNorthing())
    tin->PreparePointExtent(cache->MinEasting() - kCrossLineLength, cache->MinNorthing() - kCrossLineLength,
                            cache->MaxEasting() + kCrossLineLength, cache->MaxNorthing() + kCrossLineLength);

  const int total = static_cast<int>(lists[0].size() + lists[1].size());
  int done = 0;
  for (int k = 0; k < 2; ++k) {
    const int side = sides[k];
    const double end = sideEnd[k];
    Applications& list = lists[k];
    for (std::size_t ai = 0; ai < list.size(); ++ai, ++done) {
      const CGeoTemplateApplication& A = list[ai];
      const bool known = A.cachedTemplateIndex >= 0 && A.cachedTemplateIndex < static_cast<int>(templates.size());
      if (!known || !isSet(end))
        continue;
      const CGeoTemplateApplication* W = ai + 1 < list.size() ? &list[ai + 1] : nullptr;
      const CGeoTemplate& T = templates[static_cast<std::size_t>(A.cachedTemplateIndex)];
      const bool nextKnown =
          W && W->cachedTemplateIndex >= 0 && W->cachedTemplateIndex < static_cast<int>(templates.size());
      const CGeoTemplate& T2 = nextKnown ? templates[static_cast<std::size_t>(W->cachedTemplateIndex)] : T;
      const int features = T.NumberElements();
      std::vector<std::vector<std::uint32_t>> featurePoints(static_cast<std::size_t>(features));
      std::vector<std::uint32_t> centrePoints;
      CGeoTemplate I;
      double m = A.station;
      for (;;) {
        m = std::min(m, end);
        if (W)
          m = std::min(m, W->station);
        const double f = W && m - A.station >= m_tolerance ? (m - A.station) / (W->station - A.station) : 0.0;
        T.Interpolate(&T2, f, &I);
        CGeoPoint C;
        double a, r;
        CenterlinePoint(m, 0.0, 0.0, C, a, &r, nullptr);
        if (C.Ok3DGrid() && isSet(a)) {
          geo_nee c;
          C.GetGrid(c);
          centrePoints.push_back(tin->AddUniquePoint(c, t));
          CGeoLine cross(C, geo_normalised_bearing(side == geodef_LeftSide ? a - kPi / 2 : a + kPi / 2),
                         kCrossLineLength, 0.0);
          int i = 0;
          for (int j = 0; j < features; ++j, ++i) {
            CString name;
            T.GetFeatureAtIndex(j, name);
            double h, v;
            if (name.IsEmpty())
              I.FeatureOffsets(i, h, v);
            else
              I.FeatureOffsets(name, h, v, &i);
            if (!isSet(h) || !isSet(v))
              continue;
            CGeoPoint p;
            cross.GridHorzPoint(AdjustedFeatureOffset(h, m_tolerance), p);
            geo_nee g;
            p.GetGrid(g);
            g.elev = c.elev + v;
            featurePoints[static_cast<std::size_t>(j)].push_back(tin->AddUniquePoint(g, t));
          }
        }
        if ((W && m == W->station) || m == end)
          break;
        // The next station.
        const double stop = W ? W->station : end;
        double step = GEO_UNSET;
        if (plan.fixedInterval) {
          step = plan.interval;
        } else if (isSet(r) && r != kInfiniteRadius) {
          const int e = CurrentHorizontalElement();
          if (e >= 0 && e < count && road.horzElements[static_cast<std::size_t>(e)].type == georoad_HorzEntrySpiral) {
            // Spacing of an entry spiral, worked back from its sharp end.
            const double elementEnd = e + 1 < count ? road.horzElements[static_cast<std::size_t>(e) + 1].startStation
                                                    : road.EndStationHorizontal();
            double x = elementEnd - m_tolerance, h = m_tolerance;
            while (x > m + h) {
              x -= h;
              const double chord = geo_arc_to_chord(std::fabs(RadiusAtStation(x)), t);
              h = isSet(chord) && chord > m_tolerance ? chord : m_tolerance;
            }
            step = h;
          } else {
            step = geo_arc_to_chord(std::fabs(r), t);
          }
        }
        if (isSet(step) && step > 0)
          m += step;
        else
          m = stop + m_tolerance; // a straight: on to the next application
      }
      for (std::size_t p = 1; p < centrePoints.size(); ++p)
        if (centrePoints[p - 1] != centrePoints[p])
          tin->AddSegment(centrePoints[p - 1], centrePoints[p], geotin_BreakLine);
      for (const auto& line : featurePoints)
        for (std::size_t p = 1; p < line.size(); ++p)
          if (line[p - 1] != line[p])
            tin->AddSegment(line[p - 1], line[p], geotin_PlainLine);
      if (!proceed(5 + 70.0 * (done + 1) / total))
        return refuse();
    }
  }
  if (!proceed(75))
    return refuse();
  geotin_Error error;
  const bool triangulated = tin->Triangulate(kRoadTinFlags, 0.0, 0.0, &error) != 0;
  if (!proceed(80))
    return refuse();
  // Triangles whose centroid has no road surface lie outside the road.
  auto& selected = tin->SelectedTriangles();
  for (std::uint32_t i = 0; i < tin->NumberOfTriangles(); ++i) {
    const geotin_Triangle& tri = *tin->NthTriangle(i);
    if (tri.flags & GEOTIN_TRI_DELETED)
      continue;
    geo_nee mean{0.0, 0.0, 0.0};
    for (std::uint32_t p : tri.point) {
      const geo_nee& q = tin->NthPoint(p)->nee;
      mean.north += q.north / 3;
      mean.east += q.east / 3;
      mean.elev += q.elev / 3;
    }
    CGeoPoint centroid(mean);
    if (!isSet(Elevation(centroid)))
      selected.push_back(i);
  }
  tin->DeleteSelectedTriangles();
  if (!plan.fixedInterval)
    tin->ApplyTriangleDeletions();
  if (progress)
    progress(data, 100);
  return triangulated;
}
