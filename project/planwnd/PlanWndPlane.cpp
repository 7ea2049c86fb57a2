// Planes in the plan window: the plane's grid lines clipped to its perimeter (the plane cache)
// and the drawing of a plane either from such a list or as an unbounded grid over the view with
// arrows that show which way it falls.
#include "project/planwnd/PlanWndB.h"

#include "morvath/GeoAdjustment.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoPlane.h"
#include "zentha/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

constexpr double kPi = std::numbers::pi;
// How close a perimeter vertex may lie to a sweep line and count as lying on it.
constexpr double kOnLine = 0.01;

// The crossings of one sweep line with the perimeter, as distances along the line and points.
// A vertex within kOnLine of the line counts as lying on its left side, so an edge crosses the
// line exactly when its two ends lie on different sides. The crossings then alternate between
// entering and leaving the perimeter even where the line runs through a vertex (counted twice
// when the perimeter only touches the line from the right, never when from the left) or along
// an edge (whose two ends become one pair).
std::vector<std::pair<double, geo_nee>> Crossings(CGeoLine& line, CGeoPolyLine& perimeter)
{
  std::vector<std::pair<double, geo_nee>> crossings;
  const int n = perimeter.GetSize();
  std::vector<double> offsets(n);
  for (int k = 0; k < n; ++k) {
    offsets[k] = line.GridOffset(perimeter.GetAt(k));
    if (std::fabs(offsets[k]) <= kOnLine)
      offsets[k] = 0;
  }
  const geo_nee& origin = line.StartPt().Grid();
  const double bearing = line.GridAzimuth();
  const double sinB = std::sin(bearing), cosB = std::cos(bearing);
  for (int k = 0; k < n; ++k) {
    const int k1 = (k + 1) % n;
    if ((offsets[k] > 0) == (offsets[k1] > 0))
      continue;
    const geo_nee& a = perimeter.GetAt(k).Grid();
    const geo_nee& b = perimeter.GetAt(k1).Grid();
    geo_nee p{};
    if (offsets[k] == 0)
      p = a;
    else if (offsets[k1] == 0)
      p = b;
    else {
      const double f = offsets[k] / (offsets[k] - offsets[k1]);
      p = geo_nee{a.north + (b.north - a.north) * f, a.east + (b.east - a.east) * f, a.elev};
    }
    const double along = (p.north - origin.north) * cosB + (p.east - origin.east) * sinB;
    crossings.emplace_back(along, p);
  }
  std::sort(crossings.begin(), crossings.end(),
            [](const auto& x, const auto& y) { return x.first < y.first; });
  return crossings;
}

} // namespace

void CPlanWndB::BuildPlaneCache(CGeoPlane* plane, std::vector<planwnd_gline>& lines)
{
  if (!plane || plane->Perimeter().GetSize() == 0)
    return;
  // A sweep by a step of 0 or less would never leave the perimeter.
  if (!(plane->GridInterval() > 0) || !(plane->GridIntervalCross() > 0))
    return;
  CGeoPolyLine& perimeter = plane->Perimeter();
  const double theta = plane->MainfallOrientation();
  CGeoPoint reference(plane->PointOnSurface());
  geo_nee origin = plane->PointOnSurface();
  // The perimeter is a ring, as the sweep reads it, also when it comes as its vertices alone (as
  // the project file and the boundary commands give it) without the closed mark the test needs.
  CGeoPolyLine ring = perimeter;
  ring.Close(1);
  if (!ring.IsInside(reference, 0)) {
    CGeoPoint centroid;
    perimeter.Centroid(centroid);
    origin = centroid.Grid();
  }
  const double crossStep = plane->GridIntervalCross(), step = plane->GridInterval();
  std::vector<std::pair<geo_nee, geo_nee>> parts;
  SweepPolygon(perimeter, origin, theta + kPi / 2, crossStep, false, parts);
  SweepPolygon(perimeter, origin, theta - kPi / 2, crossStep, true, parts);
  SweepPolygon(perimeter, origin, theta, step, false, parts);
  SweepPolygon(perimeter, origin, theta + kPi, step, true, parts);
  for (const auto& [a, b] : parts) {
    planwnd_gline g{};
    g.start = a;
    g.end = b;
    g.startClip.code = g.endClip.code = planwnd_ClipUnset;
    lines.push_back(g);
  }
}

void CPlanWndB::SweepPolygon(CGeoPolyLine& polygon, const geo_nee& origin, double bearing, double step,
                             bool skipFirst, std::vector<std::pair<geo_nee, geo_nee>>& parts)
{
  if (!(step > 0))
    return;
  const double beta = geo_normalised_bearing(bearing);
  const double along = geo_normalised_bearing(beta - kPi / 2);
  geo_nee point = origin;
  if (skipFirst)
    geo_grid_follow(origin, beta, step, 0, point);
  for (;;) {
    geo_nee from{}, to{};
    geo_grid_follow(point, geo_normalised_bearing(along + kPi), 1e10, 0, from);
    geo_grid_follow(point, along, 1e10, 0, to);
    CGeoLine line(from, to);
    const auto crossings = Crossings(line, polygon);
    if (crossings.empty())
      break;
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2)
      parts.emplace_back(crossings[i].second, crossings[i + 1].second);
    geo_grid_follow(point, beta, step, 0, point);
  }
}

void CPlanWndB::RenderPlane(CGeoPlane* plane, std::vector<planwnd_gline>* lines)
{
  if (!plane || !plane->IsAUsefulSurface())
    return;
  if (lines && !lines->empty()) {
    SetLineColor(plane->GridColor());
    for (planwnd_gline& g : *lines) {
      g.startClip.code = g.endClip.code = planwnd_ClipUnset;
      TransformAndClipPoint(g.start, g.startClip);
      TransformAndClipPoint(g.end, g.endClip);
      if (ClipLineToRect(0, 0, m_Width, m_Height, g.startClip, g.endClip))
        drawline(g.startClip.x, g.startClip.y, g.endClip.x, g.endClip.y, 1, 1);
    }
    SetLineColor(plane->PerimeterColor());
    CGeoPolyLine& perimeter = plane->Perimeter();
    const int n = perimeter.GetSize();
    for (int k = 0; k < n; ++k)
      DrawWorldLine(perimeter.GetAt(k).Grid(), perimeter.GetAt((k + 1) % n).Grid(), 1, 1);
    return;
  }

  SetLineColor(plane->GridColor());
  const double pixel = PixelsToMeters(1);
  double gA = m_pPlane ? m_pPlane->GridInterval() : plane->GridInterval();
  double gB = plane->GridIntervalCross();
  gA = std::max(gA, pixel);
  gB = std::max(gB, pixel);
  const double heightM = PixelsToMeters(m_Height);
  const int nA = static_cast<int>(heightM / gA) + 3;
  const int nB = static_cast<int>(heightM / gB) + 3;
  const double m8 = PixelsToMeters(8);
  const double theta = plane->MainfallOrientation();
  const double s = std::sin(theta), c = std::cos(theta);

  // The view centre snapped to the plane's grid, in the plane's own frame.
  const geo_nee& ref = plane->PointOnSurface();
  CGeoHorizontalAdjustment frame(ref, 1, theta, 0, 0);
  geo_nee centre{m_CenterNEZ.north, m_CenterNEZ.east, 0};
  frame.Reverse(centre);
  centre.east = ref.east + gA * static_cast<int>((centre.east - ref.east) / gA);
  centre.north = ref.north + gB * static_cast<int>((centre.north - ref.north) / gB);
  frame.Forward(centre);
  const double cn = centre.north, ce = centre.east;

  auto drawArrows = [&](CGeoLine& a, CGeoLine& r, double spacing, double fall) {
    double t = 0;
    CGeoPoint crossing;
    if (!a.Intersection(r, t, crossing, 0))
      return;
    while (t > 1.5 * spacing)
      t -= spacing;
    double at = t - 0.5 * spacing;
    const double h = fall > 0 ? m8 : -m8;
    const double length = a.GridHDistance();
    for (; at < length; at += spacing) {
      CGeoPoint apex, left, right;
      a.GridHorzOffsetPoint(at, 0, apex, 0);
      a.GridHorzOffsetPoint(at + h, h, left, 0);
      a.GridHorzOffsetPoint(at + h, -h, right, 0);
      DrawWorldLine(left.Grid(), apex.Grid(), 1, 1);
      DrawWorldLine(apex.Grid(), right.Grid(), 1, 1);
    }
  };
  auto drawLine = [&](const geo_nee& p1, const geo_nee& p2) {
    geo_clip a, b;
    a.code = b.code = planwnd_ClipUnset;
    TransformAndClipPoint(p1, a);
    TransformAndClipPoint(p2, b);
    if (!ClipLine(a, b))
      return false;
    drawline(a.x, a.y, b.x, b.y, 1, 1);
    return true;
  };

  // Lines along the fall direction, gA apart, with arrows spaced gB.
  const double lA = nA * gA;
  const double rB = nB * gB;
  CGeoLine acrossFall(geo_nee{cn + rB * s, ce - rB * c, 0}, geo_nee{cn - rB * s, ce + rB * c, 0});
  for (int i = -nA; i < nA; ++i) {
    const double d = i * gA;
    const geo_nee p1{cn - lA * c - d * s, ce - lA * s + d * c, 0};
    const geo_nee p2{cn + lA * c - d * s, ce + lA * s + d * c, 0};
    if (drawLine(p1, p2) && 4 * m8 < gA && std::fabs(plane->Mainfall()) > 1e-5) {
      CGeoLine a(p1, p2);
      drawArrows(a, acrossFall, gB, plane->Mainfall());
    }
  }
  // Lines across the fall direction, gB apart, with arrows spaced gA.
  const double lB = nB * gB;
  const double rA = nA * gA;
  CGeoLine alongFall(geo_nee{cn - rA * c, ce - rA * s, 0}, geo_nee{cn + rA * c, ce + rA * s, 0});
  for (int j = -nB; j < nB; ++j) {
    const double d = j * gB;
    const geo_nee p1{cn + d * c + lB * s, ce + d * s - lB * c, 0};
    const geo_nee p2{cn + d * c - lB * s, ce + d * s + lB * c, 0};
    if (drawLine(p1, p2) && 4 * m8 < gB && std::fabs(plane->Crossfall()) > 1e-5) {
      CGeoLine a(p1, p2);
      drawArrows(a, alongFall, gA, plane->Crossfall());
    }
  }
}
