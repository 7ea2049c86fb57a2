// The template in force at a station: interpolation between the applications around the station,
// the chain through a road's 3D feature lines, and the templates pinned for the cache builders.
#include "tessam/road/GeoRoadIterator.h"

#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadGeometryCache.h"
#include "tessam/road/GeoTemplate.h"
#include "tessam/road/GeoTemplateApplication.h"
#include "zentha/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double kPi = std::numbers::pi;
// Half the side of the square searched for feature lines around the centre-line point.
constexpr double kFeatureWindow = 50.0;
// Length of the cross line that meets the feature lines.
constexpr double kCrossLineLength = 50.0;
// Crossings closer than this along the cross line add no element of their own.
constexpr double kSmallestStep = 1e-6;

bool isSet(double v)
{
  return v != GEO_UNSET;
}
} // namespace

void CGeoRoadIterator::CalcTemplate(int side, double station, CGeoTemplate* out)
{
  if (!m_road || !out)
    return;
  CGeoSurfaceImpl::AutoLock lock(*m_road);
  out->Reset();
  out->SetName(CString());
  if (!m_road->featureLines.empty()) {
    CalcTemplateFromFeatureLines(side, station, out);
    return;
  }
  ClampCachedPositions();
  std::vector<CGeoTemplateApplication>& list = side == geodef_LeftSide ? m_road->leftApps : m_road->rightApps;
  int& position = side == geodef_LeftSide ? m_leftAppPosition : m_rightAppPosition;
  if (list.empty())
    return;
  const double t = m_tolerance;
  const int count = static_cast<int>(list.size());
  // A station within the tolerance past an application still ends the stretch before it, but an
  // application's own station is its own (the last one's, where several share it), as it is
  // when the walk comes down to it.
  for (;;) {
    const double nextStation =
        position + 1 < count ? list[static_cast<std::size_t>(position) + 1].station : GEO_UNSET;
    if (station < list[static_cast<std::size_t>(position)].station - t && position > 0)
      --position;
    else if (position + 1 < count && (station >= nextStation + t || station == nextStation))
      ++position;
    else
      break;
  }
  CGeoTemplateApplication& p = list[static_cast<std::size_t>(position)];
  const int first = p.TemplateIndex(m_road);
  if (first < 0 || first >= m_road->NumberTemplates())
    return;
  const CGeoTemplate& t0 = m_road->templates[static_cast<std::size_t>(first)];
  if (station >= p.station - t) {
    if (position + 1 < count) {
      CGeoTemplateApplication& n = list[static_cast<std::size_t>(position) + 1];
      const int second = n.TemplateIndex(m_road);
      if (second < 0 || second >= m_road->NumberTemplates())
        return;
      const double f = station - p.station < t ? 0.0 : (station - p.station) / (n.station - p.station);
      t0.Interpolate(&m_road->templates[static_cast<std::size_t>(second)], f, out);
      out->SetName(t0.Name());
    } else if (m_extrapolate || station - p.station < t) {
      // The last application's own station is on the road, as the first one's is.
      *out = t0;
    }
  } else if (m_extrapolate) {
    *out = t0;
  }
}

void CGeoRoadIterator::CalcTemplateFromFeatureLines(int side, double station, CGeoTemplate* out)
{
  if (!m_road || m_road->featureLines.empty() || !out)
    return;
  CGeoSurfaceImpl::AutoLock lock(*m_road);
  out->Reset();
  if (station < m_road->Min3DStationing(side) || station > m_road->Max3DStationing(side))
    return;
  CGeoPoint centre;
  double azimuth;
  CenterlinePoint(station, 0.0, 0.0, centre, azimuth, nullptr, nullptr);
  if (!centre.Ok3DGrid() || !isSet(azimuth))
    return;
  const double north = centre.Northing(), east = centre.Easting(), elevation = centre.Elevation();
  yaqt::CRect window(east - kFeatureWindow, north + kFeatureWindow, east - kFeatureWindow, north + kFeatureWindow);
  window.Widen(east + kFeatureWindow, north + kFeatureWindow);
  window.Widen(east + kFeatureWindow, north - kFeatureWindow);
  window.Widen(east - kFeatureWindow, north - kFeatureWindow);
  CGeoRoadGeometryCache* cache = m_road->GeometryCache();
  cache->UpdateFeatureSelection(m_selection, window, 1.0, true);

  // The level cross line from the centre-line point, outward on the side.
  const double bearing = geo_normalised_bearing(side == geodef_LeftSide ? azimuth - kPi / 2 : azimuth + kPi / 2);
  CGeoPoint levelCentre(north, east, 0.0);
  CGeoLine cross(levelCentre, bearing, kCrossLineLength, 0.0);
  struct Crossing {
    double distance;
    double elevation;
    CString name;
  };
  std::vector<Crossing> crossings;
  const std::vector<CGeoRoad2DLine>& lines = cache->Lines();
  for (CGeoRoadEdge* edge : m_selection.Items()) {
    // The cache holds the centre line first, then a copy of each feature line in order; the
    // copy's vertices meet the feature line's elevations one to one.
    const std::ptrdiff_t lineIndex = edge->road() - lines.data();
    if (lineIndex < 1 || static_cast<std::size_t>(lineIndex) > m_road->featureLines.size())
      continue;
    const RoadFeatureLine& feature = m_road->featureLines[static_cast<std::size_t>(lineIndex) - 1];
    const std::size_t i = static_cast<std::size_t>(edge->index());
    if (i + 1 >= feature.elevations.size() || i + 1 >= edge->road()->vertices.size())
      continue;
    const CGeoClipPt& a = edge->start();
    const CGeoClipPt& b = edge->end();
    CGeoLine segment(geo_nee{a.north, a.east, 0.0}, geo_nee{b.north, b.east, 0.0});
    double along;
    CGeoPoint at;
    if (cross.Intersection(segment, along, at, m_tolerance) != CGeoLine::kCross)
      continue;
    const double za = feature.elevations[i], zb = feature.elevations[i + 1];
    if (!isSet(za) || !isSet(zb))
      continue;
    geo_nee p, s;
    at.GetGrid(p);
    const double length = segment.GridHDistance();
    s = geo_nee{a.north, a.east, 0.0};
    const double f = length > 0 ? std::clamp(geo_horz_dist(s, p) / length, 0.0, 1.0) : 0.0;
    crossings.push_back(Crossing{along, za + f * (zb - za), edge->road()->name});
  }
  std::stable_sort(crossings.begin(), crossings.end(),
                   [](const Crossing& x, const Crossing& y) { return x.distance < y.distance; });
  double runH = 0.0, runV = 0.0;
  for (const Crossing& c : crossings) {
    const double dh = c.distance - runH;
    if (dh < kSmallestStep)
      continue;
    const double dv = (c.elevation - elevation) - runV;
    const double step[2] = {dh, dv};
    out->AddElement(geotemp_HVDist, step);
    out->SetElementFeatureName(out->NumberElements() - 1, c.name);
    runH += dh;
    runV += dv;
  }
}

int CGeoRoadIterator::AddDummyTemplateApps(double station, double tolerance, std::vector<CGeoTemplate>& templates,
                                           std::vector<CGeoTemplateApplication>& left,
                                           std::vector<CGeoTemplateApplication>& right)
{
  if (!m_road)
    return 0;
  CGeoSurfaceImpl::AutoLock lock(*m_road);
  for (int side : {static_cast<int>(geodef_LeftSide), static_cast<int>(geodef_RightSide)}) {
    CGeoTemplate t;
    CalcTemplate(side, station, &t);
    if (t.NumberElements() == 0)
      continue;
    CString name;
    name.Format(side == geodef_LeftSide ? L"%s_%0.2f_left" : L"%s_%0.2f_right", t.Name().GetString(), station);
    t.SetName(name);
    templates.push_back(t);
    (side == geodef_LeftSide ? left : right).emplace_back(station, side, name, -1, tolerance);
  }
  return 1;
}
