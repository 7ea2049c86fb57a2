// The road surface: design elevation and grades under a position, the horizontal crossing with
// the template, the cross section along any plan line, crossings with the centre line, and the
// evaluator restricted to the road's isolated region.
#include "tessam/road/GeoRoadIterator.h"

#include "tessam/GeoPointArray.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoSection.h"
#include "tessam/GeoTIN.h"
#include "tessam/GeoTINIterator.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoTemplate.h"
#include "zentha/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double kPi = std::numbers::pi;
// A section line within this of square to the centre line is built from the template directly.
constexpr double kSquareSectionWindow = 0.17453292519943295; // 10 degrees
constexpr int kCentreLineKind = geotemp_None;
constexpr wchar_t kCentreLineName[] = L"CL###";
// The closing segment of a section carries this tag where the other segments carry their vertex
// key.
constexpr std::uint32_t kSectionEndTag = 0x10000000;

// An exact comparison with the sentinel: a value that went through arithmetic after being unset no
// longer counts as unset.
bool isSet(double v)
{
  return v != GEO_UNSET;
}

// A working vertex of a road section.
struct SectionVertex {
  // Distance along the section line from its start, not a station of the road.
  double station;
  double elevation;
  int key; // 0 the centre line, -1, -2, ... outward on the left, +1, +2, ... on the right
  int kind;
  CString name;

  // Exact in all five fields, so that std::unique in Section folds true repeats and leaves two
  // features that merely lie close together.
  bool operator==(const SectionVertex& o) const
  {
    return station == o.station && elevation == o.elevation && key == o.key && kind == o.kind && name == o.name;
  }
};

// The rise per unit of horizontal distance in direction d of the plane through O with the unit
// steps u and w (north, east, rise).
double planeRise(const geo_nee& u, const geo_nee& w, double d)
{
  // Solves for the north and east gradients that reproduce both steps. With u = (1, 0, 0.02) and w
  // = (0, 1, -0.05) det is 1, the gradients are 0.02 and -0.05, and d = 0 gives 0.02 while d =
  // pi/2 gives -0.05. Steps that are parallel in plan, or have no length there, span no plane and
  // give det = 0.
  const double det = u.north * w.east - u.east * w.north;
  if (det == 0.0)
    return GEO_UNSET;
  const double gN = (u.elev * w.east - u.east * w.elev) / det;
  const double gE = (u.north * w.elev - u.elev * w.north) / det;
  return gN * std::cos(d) + gE * std::sin(d);
}
} // namespace

// The unset direction makes the template branch of Intersection stop once the elevation is known.
// Wherever Intersection gives up, the result keeps its unset grid, so the elevation returned is
// GEO_UNSET.
double CGeoRoadIterator::Elevation(CGeoPoint& point)
{
  CGeoPoint result;
  double along, across;
  Intersection(point, GEO_UNSET, result, along, across);
  return result.Elevation();
}

// Places the point on the centre line, then either hands over to the isolated region's evaluator
// or measures the point against the template at its station. The point must have an elevation of
// its own: the design elevation is found by taking the point's height above the surface off it.
void CGeoRoadIterator::Intersection(CGeoPoint& point, double direction, CGeoPoint& result, double& gradeAlong,
                                    double& gradeAcross)
{
  // Copied first to carry over whatever else the point holds, then blanked so that each early
  // return leaves an unset answer. result must be a different object from point, which is still
  // read below.
  result = point;
  result.SetGrid(GEO_UNSET, GEO_UNSET, GEO_UNSET);
  gradeAlong = gradeAcross = GEO_UNSET;
  if (!m_road || !point.Ok3DGrid())
    return;
  double station, offset, deltaZ, azimuth, grade;
  CenterlineDeltas(point, station, offset, deltaZ, azimuth, grade, nullptr);
  if (!isSet(station) || !isSet(offset) || !isSet(deltaZ) || !isSet(azimuth) || !isSet(grade))
    return;
  CGeoSurfaceImpl::AutoLock lock(*m_road);
  // The evaluator is asked before the extents are checked, but after the centre line has placed
  // the point: a point with no station gets no answer from the region either. If one of the three
  // conditions fails, the template surface answers.
  if (m_isolatedRegionOnly && m_road->SurfaceIsIsolated() && m_isolatedEvaluator) {
    m_isolatedEvaluator->FastIntersection(point, direction, result, gradeAlong, gradeAcross);
    return;
  }
  const double t = m_tolerance;
  if (!m_extrapolate && (station > m_road->Max3DStationing(geodef_BothSides) + t ||
                         station < m_road->Min3DStationing(geodef_BothSides) - t))
    return;
  // An offset of exactly zero belongs to the right side. The template itself knows no sides and is
  // asked with the absolute offset.
  const int side = offset >= 0 ? geodef_RightSide : geodef_LeftSide;
  CGeoTemplate templ;
  CalcTemplate(side, station, &templ);
  const double o = std::fabs(offset);
  double dh = GEO_UNSET, slope = GEO_UNSET;
  if (!templ.OnSideSlope(o)) {
    templ.TemplateDeltas(o, deltaZ, dh, slope, t);
  } else if (!m_excludeSideSlopes) {
    // Side slopes hang from the unshifted centre line: the additional offset is taken out.
    const double height = deltaZ + m_additionalOffset;
    // A shoulder at or below the point means cut. With the shoulder at -0.3, a height of 1.2 is
    // cut and a height of -2.0 is fill; equal heights count as cut.
    const int cut = templ.VOffsetShoulder() <= height ? 1 : 0;
    int inDitch;
    double pointAngle, catchH;
    templ.SlopeDeltas(o, height, cut, inDitch, dh, slope, pointAngle, catchH);
    // The fill slope falls outward by its angle: as a rise outward it is negative.
    if (!cut && isSet(slope))
      slope = -slope;
  }
  // Also the way out beyond the shoulder when side slopes are excluded: neither branch ran, so dh
  // is still unset.
  if (!isSet(dh) || !isSet(slope))
    return;
  // dh is how far the point lies above the surface: a point at 105.0 with dh = 5.2 gives a design
  // elevation of 99.8.
  const double z = point.Elevation() - dh;
  result.SetGrid(point.Northing(), point.Easting(), z);
  if (!isSet(direction))
    return;
  // Two steps from the surface point, one along the road at its grade and one outward at the
  // template's slope, fix the tangent plane. planeRise then reads that plane in the asked
  // direction and square to it, and the rises become angles.
  const geo_nee origin{point.Northing(), point.Easting(), z};
  geo_nee a, b;
  geo_grid_follow(origin, azimuth, 1.0, grade, a);
  const double outward = geo_normalised_bearing(side == geodef_RightSide ? azimuth + kPi / 2 : azimuth - kPi / 2);
  geo_grid_follow(origin, outward, 1.0, slope, b);
  const geo_nee u{a.north - origin.north, a.east - origin.east, a.elev - origin.elev};
  const geo_nee w{b.north - origin.north, b.east - origin.east, b.elev - origin.elev};
  const double along = planeRise(u, w, direction);
  const double across = planeRise(u, w, direction + kPi / 2);
  if (isSet(along) && isSet(across)) {
    gradeAlong = std::atan(along);
    gradeAcross = std::atan(across);
  }
}

// Moves level from the point, square to the centre line, until the template is met. hit gets the
// place at the point's own elevation, and elementStart the inner end of the element that was met.
// Returns before the crossing is computed leave hit as a copy of the point; later ones leave it
// already moved.
georoad_HorizontalIntersectionError CGeoRoadIterator::IntersectionHorizontal(CGeoPoint& point, CGeoPoint& hit,
                                                                             CGeoPoint& elementStart,
                                                                             bool rightTemplate,
                                                                             double* elementStartElevation)
{
  hit = point;
  elementStart.SetGrid(GEO_UNSET, GEO_UNSET, GEO_UNSET);
  double station, offset, deltaZ, azimuth, grade;
  CenterlineDeltas(point, station, offset, deltaZ, azimuth, grade, nullptr);
  if (!m_road || !isSet(station) || !isSet(offset) || !isSet(deltaZ) || !isSet(azimuth) || !isSet(grade))
    return georoad_HINotOnRoad;
  CGeoSurfaceImpl::AutoLock lock(*m_road);
  if (!m_extrapolate && (station > m_road->Max3DStationing(geodef_BothSides) ||
                         station < m_road->Min3DStationing(geodef_BothSides)))
    return georoad_HIOutsideExtents;
  // Here a zero offset takes the left template unless the caller asks for the right one, unlike in
  // Intersection.
  const bool right = rightTemplate || offset > 0;
  CGeoTemplate templ;
  CalcTemplate(right ? geodef_RightSide : geodef_LeftSide, station, &templ);
  double d, second;
  templ.TemplateDeltasHorizontal(std::fabs(offset), deltaZ, d, second, m_tolerance);
  if (!isSet(d) || !isSet(second))
    return georoad_HINoIntersection;
  // d counts towards the centre line on both sides: with d = 2, an offset of 8 becomes 6 and -8
  // becomes -6. A negative d moves outward.
  const double newOffset = offset >= 0 ? offset - d : offset + d;
  double scratch;
  CenterlinePoint(station, newOffset, 0.0, hit, scratch, nullptr, nullptr);
  hit.SetGridElevation(point.Elevation());
  const int k = templ.GetElementIndexAtHOffset(std::fabs(newOffset));
  if (k == -1)
    return georoad_HINoIntersection;
  const geotemp_ElementType type = templ.GetElementType(k);
  double h, v, dH, dV, angle;
  if (!templ.GetNthElement(k, type, h, v, dH, dV, angle, nullptr))
    return georoad_HINoIntersection;
  // The point's elevation less deltaZ is the level that template heights are measured from. With
  // the point at 102.0, deltaZ = 2.0 and v = -0.5 the element starts at 99.5.
  if (elementStartElevation)
    *elementStartElevation = point.Elevation() - deltaZ + v;
  CenterlinePoint(station, right ? h : -h, v, elementStart, scratch, nullptr, nullptr);
  return georoad_HIIntersectionFound;
}

// The shoulder itself counts as on the roadway, and a station with an empty template does not. The
// station is not compared with the road's extents here.
int CGeoRoadIterator::CheckPointOnRoadWay(double station, double offset)
{
  if (!m_road)
    return 0;
  CGeoSurfaceImpl::AutoLock lock(*m_road);
  CGeoTemplate templ;
  CalcTemplate(offset >= 0 ? geodef_RightSide : geodef_LeftSide, station, &templ);
  return templ.NumberElements() > 0 && std::fabs(offset) <= templ.HOffsetShoulder() ? 1 : 0;
}

// Searches the line for the place where its offset from the road equals that of a feature: 0 is
// the centre line, -k and +k the k-th template element on the left and right. When nothing is
// found the point is left alone. When a place is found that has no design elevation, the point
// gets its plan position but 0 is returned.
int CGeoRoadIterator::FindTemplateTransitionPoint(CGeoLine& line, int feature, CGeoPoint& point)
{
  if (!m_road)
    return 0;
  CGeoSurfaceImpl::AutoLock lock(*m_road);
  const bool savedExtrapolate = m_extrapolate;
  // Probes may fall outside the road's 3D extents and must still answer. The loop is left by break
  // alone so that the caller's setting is restored below; a return inside it would leave
  // extrapolation on.
  m_extrapolate = true;
  const double t = m_tolerance;
  const int side = feature < 0 ? geodef_LeftSide : geodef_RightSide;
  const int n = feature < 0 ? -feature : feature;
  // The offset of the feature at a station, signed as offsets are; unset when the template has
  // no such element or the element has no extent.
  auto featureOffset = [&](double station) {
    if (n == 0)
      return 0.0;
    CGeoTemplate templ;
    CalcTemplate(side, station, &templ);
    if (templ.NumberElements() < n)
      return GEO_UNSET;
    if (std::fabs(templ.ElementHExtents(n - 1)) < t && std::fabs(templ.ElementVExtents(n - 1)) < t)
      return GEO_UNSET;
    const double h = templ.ElementHOffsetCL(n - 1);
    return side == geodef_LeftSide ? -h : h;
  };
  auto offsetOf = [&](CGeoPoint& p, double* station) {
    double s, o, dz, az, g;
    CenterlineDeltas(p, s, o, dz, az, g, nullptr);
    if (station)
      *station = s;
    return o;
  };
  CGeoPoint a(line.StartPt().Northing(), line.StartPt().Easting(), 0.0);
  CGeoPoint b(line.EndPt().Northing(), line.EndPt().Easting(), 0.0);
  bool found = false;
  CGeoPoint at;
  for (int subdivisions = 0;; ++subdivisions) {
    double sA;
    const double oA = offsetOf(a, &sA);
    const double oB = offsetOf(b, nullptr);
    // The feature's offset is taken at the station of a and used for both ends. Where the template
    // widens along the road this is exact for a alone, which is why each new probe becomes a.
    const double m = featureOffset(sA);
    if (!isSet(m) || !isSet(oA) || !isSet(oB))
      break;
    const double fA = oA - m, fB = oB - m;
    if (std::fabs(fA) < t) {
      at = a;
      found = true;
      break;
    }
    if (std::fabs(fB) < t) {
      at = b;
      found = true;
      break;
    }
    // Both ends lie on the same side of the feature, so this segment brackets no crossing.
    if ((fA < 0) == (fB < 0))
      break;
    if (subdivisions == kMaxTransitionSubdivisions)
      break;
    CGeoLine segment(a, b);
    CGeoPoint p;
    // Probes where a straight change of offset would reach zero: with fA = -6 and fB = 4 that is
    // 6/10 of the way from a to b.
    segment.GridHorzPoint(segment.GridHDistance() * std::fabs(fA) / (std::fabs(fA) + std::fabs(fB)), p);
    p.SetGridElevation(0.0);
    double sP;
    double oP = offsetOf(p, &sP);
    if (!isSet(oP))
      break;
    if (n != 0) {
      const double mP = featureOffset(sP);
      if (!isSet(mP))
        break;
      oP -= mP;
    }
    // If the probe fell on the other side of the feature from a, the crossing lies between those
    // two and the old a becomes b. With fA = -6 and a probe at 1 the new bracket is 1 and -6; with
    // a probe at -1, b stays.
    const bool opposite = (oP >= 0 && fA < 0) || (oP < 0 && fA >= 0);
    if (opposite) {
      b = a;
      a = p;
    } else {
      a = p;
    }
  }
  m_extrapolate = savedExtrapolate;
  if (!found)
    return 0;
  point.SetGrid(at.Northing(), at.Easting(), 0.0);
  // Asked after the caller's extrapolation setting is back, so a crossing beyond the extents gets
  // an elevation only if the caller allows it.
  const double z = Elevation(point);
  point.SetGridElevation(z);
  return isSet(z) ? 1 : 0;
}

// Collects the vertices where the section line meets the centre line and the template features,
// puts them in order along the line, and adds them as segments between the elevations at the two
// ends.
void CGeoRoadIterator::Section(CGeoSection& section)
{
  if (!m_road)
    return;
  if (m_isolatedRegionOnly && m_road->GetIsolatedRegion() && m_isolatedEvaluator) {
    m_isolatedEvaluator->FastSection(section);
    return;
  }
  CGeoSurfaceImpl::AutoLock lock(*m_road);
  CGeoPoint start(section.Start()), end(section.End());
  CGeoLine line(start, end);
  CGeoPoint mid;
  line.MidPt(mid);
  double s, o, dz, a, g;
  CenterlineDeltas(mid, s, o, dz, a, g, nullptr);
  std::vector<SectionVertex> vertices;
  const double divergence = line.GridDivergence(a);
  // A divergence of 85 degrees is 5 away from square and takes the template as it stands; one of
  // 70 degrees is 20 away and each feature is searched for along the line.
  const bool square = isSet(s) && isSet(a) && isSet(divergence) &&
                      std::fabs(divergence - kPi / 2) < kSquareSectionWindow;
  CGeoTemplate templ;
  if (square) {
    CGeoPoint centre;
    double azimuth;
    CenterlinePoint(s, 0.0, 0.0, centre, azimuth, nullptr, nullptr);
    geo_nee c;
    centre.GetGrid(c);
    vertices.push_back(SectionVertex{line.GridStation(centre), c.elev, 0, kCentreLineKind, CString(kCentreLineName)});
    for (int side : {int(geodef_LeftSide), int(geodef_RightSide)}) {
      CalcTemplate(side, s, &templ);
      const double bearing = geo_normalised_bearing(side == geodef_LeftSide ? a - kPi / 2 : a + kPi / 2);
      for (int i = 0; i < templ.NumberElements(); ++i) {
        if (templ.GetElementType(i) == geotemp_SideSlope)
          continue;
        geo_nee p;
        // The template is laid out square to the centre line, and GridStation then brings each
        // point onto the section line.
        geo_grid_follow3(c, bearing, templ.ElementHOffsetCL(i), templ.ElementVOffsetCL(i), p);
        CGeoPoint at(p);
        CString name;
        templ.GetElementFeatureName(i, name);
        vertices.push_back(SectionVertex{line.GridStation(at), p.elev, side == geodef_LeftSide ? -(i + 1) : i + 1,
                                         templ.NthElementType(i), name});
      }
    }
  } else {
    CGeoPoint p;
    if (FindTemplateTransitionPoint(line, 0, p))
      vertices.push_back(SectionVertex{line.GridStation(p), p.Elevation(), 0, kCentreLineKind, CString(kCentreLineName)});
    for (int side : {int(geodef_LeftSide), int(geodef_RightSide)}) {
      // The template at the middle of the line only tells which features to look for. Their
      // positions come from the search, which takes the template at each probed station.
      CalcTemplate(side, s, &templ);
      for (int i = 0; i < templ.NumberElements(); ++i) {
        if (templ.GetElementType(i) == geotemp_SideSlope)
          continue;
        const int k = side == geodef_LeftSide ? -(i + 1) : i + 1;
        if (!FindTemplateTransitionPoint(line, k, p))
          continue;
        CString name;
        templ.GetElementFeatureName(i, name);
        vertices.push_back(SectionVertex{line.GridStation(p), p.Elevation(), k, templ.NthElementType(i), name});
      }
    }
    auto byKey = [](const SectionVertex& x, const SectionVertex& y) { return x.key < y.key; };
    // The end lines below number their vertices from the outermost keys, so front and back must
    // already be the extremes.
    std::stable_sort(vertices.begin(), vertices.end(), byKey);
    const bool savedExtrapolate = m_extrapolate;
    m_extrapolate = true;
    for (std::size_t e = 0; e < m_endLines.size(); ++e) {
      CGeoLine endLine = m_endLines[e];
      double along;
      CGeoPoint cross;
      if (!(line.Intersection(endLine, along, cross, m_tolerance) & CGeoLine::kCross))
        continue;
      const double z = Elevation(cross);
      if (!isSet(z))
        continue;
      // The first two end lines belong to the left, the rest to the right. With keys -3 to 3
      // present, a left crossing gets -4 and a right one 4, which keeps them outermost in the sort
      // that follows.
      const bool left = e < 2;
      if (left) {
        const int key = (vertices.empty() ? 0 : vertices.front().key) - 1;
        vertices.insert(vertices.begin(), SectionVertex{line.GridStation(cross), z, key, kCentreLineKind, CString()});
      } else {
        const int key = (vertices.empty() ? 0 : vertices.back().key) + 1;
        vertices.push_back(SectionVertex{line.GridStation(cross), z, key, kCentreLineKind, CString()});
      }
    }
    m_extrapolate = savedExtrapolate;
  }
  std::stable_sort(vertices.begin(), vertices.end(),
                   [](const SectionVertex& x, const SectionVertex& y) { return x.key < y.key; });
  vertices.erase(std::unique(vertices.begin(), vertices.end()), vertices.end());
  // Keys run from left to right across the road. A line drawn from right to left has falling
  // stations, and the segments must advance from its start.
  if (vertices.size() > 1 && vertices.back().station < vertices.front().station)
    std::reverse(vertices.begin(), vertices.end());

  const double length = line.GridHDistance();
  const double startZ = Elevation(start);
  section.Start().elev = startZ;
  bool first = true;
  for (const SectionVertex& v : vertices) {
    if (v.station >= length)
      break;
    // If the start is off the surface, the stretch up to the first vertex is a gap.
    const geosect_SegmentType type = first && !isSet(startZ) ? geosect_Gap : geosect_OnSurface;
    first = false;
    section.AddSegment(v.station, v.elevation, static_cast<std::uint32_t>(v.key), v.name.GetString(), type, GEO_UNSET,
                       0.0001, false);
  }
  // With the end off the surface no closing segment is added, and the section stops at its last
  // vertex.
  const double endZ = Elevation(end);
  if (isSet(endZ)) {
    section.End().elev = endZ;
    section.AddSegment(length, endZ, kSectionEndTag, L"", geosect_OnSurface, GEO_UNSET, 0.0001, false);
  }
}

void CGeoRoadIterator::CenterlineIntersects(CGeoLine& line, CGeoPointArray& points)
{
  points.RemoveAll();
  if (!m_road || m_road->NumberHorizontalElements() == 0)
    return;
  CGeoSurfaceImpl::AutoLock lock(*m_road);
  CGeoPoint p;
  // The result is not consulted: a crossing with a plan position but no design elevation is still
  // reported. The search yields one place, so the array gets at most one point.
  FindTemplateTransitionPoint(line, 0, p);
  if (p.Ok2DGrid())
    points.Add(p);
}

bool CGeoRoadIterator::CenterlineWithinPoly(CGeoPolyLine& polygon, double* deltaZ)
{
  if (!m_road || polygon.GetSize() == 0)
    return false;
  CGeoSurfaceImpl::AutoLock lock(*m_road);
  const int n = polygon.GetSize();
  std::vector<double> stations(static_cast<std::size_t>(n)), offsets(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    double dz, az, g;
    CenterlineDeltas(polygon[i], stations[static_cast<std::size_t>(i)], offsets[static_cast<std::size_t>(i)], dz, az,
                     g, nullptr);
  }
  // Reset after the early returns above, which leave the caller's value as it was.
  if (deltaZ)
    *deltaZ = GEO_UNSET;
  const double first = m_road->StartStationHorizontal(), last = m_road->EndStationHorizontal();
  bool crossed = false;
  for (int i = 0; i < n; ++i) {
    // The last vertex pairs with the first, closing the polygon.
    const int j = (i + 1) % n;
    const double si = stations[static_cast<std::size_t>(i)], sj = stations[static_cast<std::size_t>(j)];
    const double oi = offsets[static_cast<std::size_t>(i)], oj = offsets[static_cast<std::size_t>(j)];
    // A vertex that could not be placed on the road places no edge.
    if (!isSet(si) || !isSet(sj) || !isSet(oi) || !isSet(oj))
      continue;
    if ((si < first && sj < first) || (si > last && sj > last))
      continue;
    if (!(std::fabs(oi + oj) < std::fabs(oi)))
      continue;
    // Set before elevations are looked at, so true can come back with deltaZ still unset. Without
    // deltaZ the first crossing settles the answer.
    crossed = true;
    if (!deltaZ)
      break;
    // Offsets 3 and -1 give f = 0.75; stations 100 and 104 then cross at 103. Edge elevations 10
    // and 14 give 13 there, and over a centre line at 12 the candidate is 1.
    const double f = std::fabs(oi) / (std::fabs(oi) + std::fabs(oj));
    const double s = si + f * (sj - si);
    const double zi = polygon[i].Elevation(), zj = polygon[j].Elevation();
    CGeoPoint centre;
    double azimuth;
    CenterlinePoint(s, 0.0, 0.0, centre, azimuth, nullptr, nullptr);
    if (!isSet(zi) || !isSet(zj) || !isSet(centre.Elevation()))
      continue;
    const double candidate = zi + f * (zj - zi) - centre.Elevation();
    // Keeps the smallest height difference by size, with its sign: positive where the edge is
    // above the centre line.
    if (!isSet(*deltaZ) || std::fabs(candidate) < std::fabs(*deltaZ))
      *deltaZ = candidate;
  }
  return crossed;
}

void CGeoRoadIterator::EnableIsolatedSurfaceRegionOnly(bool on)
{
  m_isolatedRegionOnly = on;
  // The iterator owns the evaluator. The pointer is cleared before the early return, since
  // Intersection and Section test it to decide whether to delegate.
  delete m_isolatedEvaluator;
  m_isolatedEvaluator = nullptr;
  if (!on || !m_road || !m_road->SurfaceIsIsolated())
    return;
  m_isolatedEvaluator = new CGeoTINIterator(m_road->GetIsolatedRegion(), m_additionalOffset);
  m_isolatedEvaluator->EnableIsolatedSurfaceRegionOnly(true);
  m_isolatedEvaluator->ExtendGradeBeyondTriangulatedRegion(m_extendGradeBeyondIsolatedRegion);
}

void CGeoRoadIterator::ExtendGradeBeyondIsolatedRegion(bool on)
{
  // Remembered even without an evaluator, so that one created later starts with the same setting.
  m_extendGradeBeyondIsolatedRegion = on;
  if (m_isolatedEvaluator)
    m_isolatedEvaluator->ExtendGradeBeyondTriangulatedRegion(on);
}
