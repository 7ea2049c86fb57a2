/*
 * Builds and queries an elevation profile along a straight plan line. Set fixes the line and
 * empties the point list, so it comes before AddSegment, which files points by station and keeps
 * the start and end elevations in step. Elevation and Grade walk that list and treat the section
 * start as a point at station 0 that is not stored in it. Consolidate thins the list,
 * SubdivideSection thickens it, and the line fits sample the thickened list. Grades are angles in
 * radians, and GEO_UNSET stands for no value.
 */
#include "tessam/GeoSection.h"

#include "tessam/GeoPolyLine.h"
#include "zentha/Geodesy.h"

#include <cmath>
#include <cwchar>
#include <numbers>

namespace {

geosect_Segment MakeSegment(double station, double elevation, std::uint32_t tag, const wchar_t* name,
                            geosect_SegmentType type)
{
  geosect_Segment s{};
  s.station = station;
  s.elevation = elevation;
  s.userDWORD = tag;
  if (name) {
    std::size_t i = 0;
    // At most 32 characters are copied, so the terminator still fits the 33-element array; a
    // longer name is cut.
    for (; i < 32 && name[i]; ++i)
      s.name[i] = name[i];
    s.name[i] = 0;
  }
  s.type = type;
  return s;
}

} // namespace

CGeoSection::CGeoSection() = default;

CGeoSection::CGeoSection(const geo_nee& start, const geo_nee& end)
{
  Set(start, end, L"");
}

CGeoSection::CGeoSection(CGeoPoint& start, CGeoPoint& end)
{
  Set(start, end, L"");
}

void CGeoSection::Set(const geo_nee& start, const geo_nee& end, const wchar_t* surfaceName)
{
  // Stations count from the start point, so points of the old line mean nothing on the new one.
  m_segments.clear();
  m_start = start;
  m_end = end;
  m_surfaceName = surfaceName ? surfaceName : L"";
  m_azimuth = geo_grid_bearing(start, end);
  m_length = geo_horz_dist(start, end);
}

void CGeoSection::Set(CGeoPoint& start, CGeoPoint& end, const wchar_t* surfaceName)
{
  geo_nee a, b;
  start.GetGrid(a);
  end.GetGrid(b);
  Set(a, b, surfaceName);
}

// Walks to the first stored point within tol of s (with replace) or beyond it and files the new
// point there; with none found it goes to the end. Without replace, a point within tol of a stored
// one goes behind it. Returns 0 only when s is off the line.
int CGeoSection::AddSegment(double s, double elevation, std::uint32_t tag, const wchar_t* name,
                            geosect_SegmentType type, double grade, double tol, bool replace)
{
  const double L = m_length;
  // Snaps a station that misses an end by less than tol: with L = 50 and tol = 0.0001, 50.00005
  // becomes 50 and 50.001 is refused. The exact test s == L further down relies on this.
  if (-tol < s && s < 0)
    s = 0;
  if (L < s && s < L + tol)
    s = L;
  if (s < 0 || s > L)
    return 0;
  const geosect_Segment point = MakeSegment(s, elevation, tag, name, type);
  bool placed = false;
  for (std::size_t i = 0; i < m_segments.size() && !placed; ++i) {
    geosect_Segment& p = m_segments[i];
    if (replace && p.station - tol < s && s < p.station + tol) {
      if (type == geosect_OnSurface) {
        p = point;
        // Runs the grade back to station 0: elevation 105 at s = 10 with a tangent of 0.1 puts the
        // start at 104.
        if (i == 0 && grade != GEO_UNSET)
          m_start.elev = elevation - s * std::tan(grade);
      }
      // A gap this close to a stored point changes nothing but counts as placed, so it cannot
      // overwrite the point.
      placed = true;
    } else if (s < p.station - tol) {
      // Without a grade there is nothing to carry the start elevation back along: it stays.
      if (type == geosect_OnSurface && i == 0 && grade != GEO_UNSET)
        m_start.elev = elevation - s * std::tan(grade);
      else if (type == geosect_Gap && i == 0)
        m_start.elev = GEO_UNSET;
      // A gap is inserted only in front of the first point; between two stored points it is
      // dropped, and the result is still 1.
      if (type == geosect_OnSurface || i == 0)
        m_segments.insert(m_segments.begin() + static_cast<std::ptrdiff_t>(i), point);
      placed = true;
    }
  }
  if (!placed)
    m_segments.push_back(point);
  if (type == geosect_OnSurface && s == L)
    m_end.elev = elevation;
  return 1;
}

void CGeoSection::PlanPoint(double station, geo_nee& out) const
{
  // Gives the plan position without a range check; the callers fill in the elevation afterwards.
  geo_grid_follow(m_start, m_azimuth, station, 0.0, out);
}

int CGeoSection::GetNthSegmentPoint(int n, geo_nee& out) const
{
  if (n < 0 || n >= NumberOfSegments())
    return 0;
  PlanPoint(m_segments[n].station, out);
  out.elev = m_segments[n].elevation;
  return 1;
}

// Grade of the piece that ends at point n; for n = 0 that piece begins at the section start.
double CGeoSection::NthSegmentGrade(int n) const
{
  if (n < 0 || n >= NumberOfSegments() || m_segments[n].type == geosect_Gap)
    return GEO_UNSET;
  geo_nee from = m_start, to;
  if (n > 0)
    GetNthSegmentPoint(n - 1, from);
  GetNthSegmentPoint(n, to);
  CGeoLine piece(from, to);
  return piece.GeoidGrade();
}

// Interpolates between the neighbours of x: points (10, 100) and (20, 104) give 102 at x = 15.
// Beyond the last point there is nothing to interpolate to, so the result is GEO_UNSET.
double CGeoSection::Elevation(double x) const
{
  if (x < 0 || x > m_length || m_segments.empty())
    return GEO_UNSET;
  double leftStation = 0.0, leftElevation = m_start.elev;
  for (const geosect_Segment& p : m_segments) {
    if (p.station < x) {
      leftStation = p.station;
      leftElevation = p.elevation;
      continue;
    }
    if (p.type == geosect_Gap)
      continue;
    // Happens only for x = 0 with a point at station 0, where the interpolation would divide 0 by
    // 0.
    if (p.station == leftStation)
      return p.elevation;
    return leftElevation + (x - leftStation) / (p.station - leftStation) * (p.elevation - leftElevation);
  }
  return GEO_UNSET;
}

double CGeoSection::Grade(double x) const
{
  if (x < 0 || x > m_length || m_segments.empty())
    return GEO_UNSET;
  double leftStation = 0.0, leftElevation = m_start.elev;
  for (const geosect_Segment& p : m_segments) {
    if (p.station < x) {
      leftStation = p.station;
      leftElevation = p.elevation;
      continue;
    }
    if (p.type == geosect_Gap)
      return GEO_UNSET;
    // A piece shorter than 0.0001 counts as vertical, which keeps a zero run out of the division.
    if (p.station - leftStation < 0.0001)
      return p.elevation > leftElevation ? std::numbers::pi / 2 : -std::numbers::pi / 2;
    return std::atan((p.elevation - leftElevation) / (p.station - leftStation));
  }
  return GEO_UNSET;
}

void CGeoSection::StationPt(double station, geo_nee& out) const
{
  PlanPoint(station, out);
  out.elev = Elevation(station);
}

void CGeoSection::StationPt(double station, CGeoPoint& out) const
{
  geo_nee p;
  StationPt(station, p);
  out.SetGrid(p);
}

void CGeoSection::Consolidate(double tol)
{
  std::size_t i = 0;
  while (m_segments.size() > 1 && i < m_segments.size() - 1) {
    const geosect_Segment& a = m_segments[i];
    const geosect_Segment& b = m_segments[i + 1];
    bool remove = false;
    if (a.type == geosect_Gap && b.type == geosect_Gap) {
      remove = true;
    } else if (a.type == geosect_OnSurface && b.type == geosect_OnSurface && a.userDWORD == b.userDWORD &&
               std::wcscmp(a.name, b.name) == 0) {
      // g0 belongs to the piece ending at a, g1 to the piece from a to b. When they agree, a lies
      // on a straight run and can go: a start at 100 with 101 at station 10 and 102 at station 20
      // loses the point at 10.
      const double g1 = NthSegmentGrade(static_cast<int>(i + 1));
      const double g0 = NthSegmentGrade(static_cast<int>(i));
      remove = std::fabs(g1 - g0) < tol;
    }
    // After an erase i stays put, so the point that moved up is tested against its new neighbour.
    if (remove)
      m_segments.erase(m_segments.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
  }
  while (!m_segments.empty() && m_segments.back().type == geosect_Gap)
    m_segments.pop_back();
}

void CGeoSection::Raise(double dz)
{
  // An unset elevation must stay exactly GEO_UNSET, since it is recognised by comparison.
  if (m_start.elev != GEO_UNSET)
    m_start.elev += dz;
  if (m_end.elev != GEO_UNSET)
    m_end.elev += dz;
  for (geosect_Segment& s : m_segments)
    s.elevation += dz;
}

void CGeoSection::SubdivideSection(double d)
{
  // The negated test also refuses NaN; with d = 0 the loops below would never advance.
  if (m_segments.empty() || !(d > 0))
    return;
  // Stations of the original points; new points go into every stretch between them.
  std::vector<geosect_Segment> original = m_segments;
  // AddSegment inserts into m_segments meanwhile, so the walk uses the copy. Points at 2.5 and 5
  // with d = 1 gain 3.5 and 4.5 here, then 1 and 2 in the last loop; nothing is added past the
  // last point.
  for (std::size_t i = 0; i + 1 < original.size(); ++i) {
    const geosect_Segment& prev = original[i];
    const double next = original[i + 1].station;
    for (double st = prev.station + d; st < next; st += d)
      AddSegment(st, Elevation(st), prev.userDWORD, L"", prev.type, GEO_UNSET, 0.0001, false);
  }
  const geosect_Segment& first = original.front();
  for (double st = d; st < first.station; st += d)
    AddSegment(st, Elevation(st), first.userDWORD, L"", first.type, GEO_UNSET, 0.0001, false);
}

void CGeoSection::CopyPartial(CGeoSection& source, double a, double b)
{
  if (&source == this) {
    // The part is read from the profile that Set below empties: it comes from a copy.
    CGeoSection whole(source);
    CopyPartial(whole, a, b);
    return;
  }
  const double len = source.m_length;
  // A refused range, NaN included, leaves this section as it was.
  if (!(0 <= a && a <= len && 0 <= b && b <= len && a < b))
    return;
  CGeoLine line(source.m_start, source.m_end);
  CGeoPoint pa, pb;
  line.GridHorzPoint(a, pa);
  line.GridHorzPoint(b, pb);
  Set(pa, pb, L"");
  m_start.elev = source.Elevation(a);
  for (const geosect_Segment& p : source.m_segments) {
    if (p.station < a)
      continue;
    // Stations are rebased by a, and the first point past b becomes a cut at b. Taking 10 to 30
    // from points at 5, 12, 25 and 40 gives 2, 15 and 20, the last with the tag, name and type of
    // the point at 40.
    if (p.station <= b) {
      AddSegment(p.station - a, p.elevation, p.userDWORD, p.name, p.type, GEO_UNSET, 0.0001, false);
      continue;
    }
    AddSegment(b - a, source.Elevation(b), p.userDWORD, p.name, p.type, GEO_UNSET, 0.0001, false);
    break;
  }
  m_end.elev = source.Elevation(b);
}

double CGeoSection::CalcClosestPoint(double s, double z) const
{
  // The search runs in the profile plane, with station as northing and elevation as easting. A gap
  // point starts a new polyline, so the piece leading up to it is no candidate.
  std::vector<CGeoPolyLine> runs(1);
  runs.back().push_back(CGeoPoint(0.0, m_start.elev, 0.0));
  for (const geosect_Segment& p : m_segments) {
    if (p.type == geosect_Gap)
      runs.emplace_back();
    runs.back().push_back(CGeoPoint(p.station, p.elevation, 0.0));
  }
  double best = 2e100, result = GEO_UNSET;
  CGeoPoint query(s, z, 0.0);
  for (CGeoPolyLine& run : runs) {
    if (!(run.Length() > 0))
      continue;
    CGeoPoint closest(GEO_UNSET, GEO_UNSET, GEO_UNSET);
    run.ClosestPointOnPolyline(query, closest);
    if (!closest.Ok3DGrid())
      continue;
    const double d = std::hypot(closest.Northing() - s, closest.Easting() - z);
    if (d < best) {
      best = d;
      result = closest.Northing();
    }
  }
  return result;
}

bool CGeoSection::FitSamples(std::vector<double>& s, std::vector<double>& z)
{
  // Close samples give a long piece its due weight against a short one. The added points stay in
  // the section.
  SubdivideSection(1.0);
  s.assign(1, 0.0);
  z.assign(1, m_start.elev);
  for (const geosect_Segment& p : m_segments) {
    s.push_back(p.station);
    z.push_back(p.elevation);
  }
  return true;
}

// slope is rise per unit of length, not an angle: a = 100 and slope = 0.02 over a length of 50 end
// at 101.
void CGeoSection::StoreFit(CGeoLine* line, double a, double slope)
{
  geo_nee start = m_start, end = m_end;
  start.elev = a;
  end.elev = a + slope * m_length;
  line->Set(CGeoPoint(start), CGeoPoint(end));
  line->GridAzimuth();
  line->GridHDistance();
  line->GeoidVDistance();
  line->GridSlopeDistance();
  line->GeoidGrade();
}

void CGeoSection::BestLineThruProfile(CGeoLine* line)
{
  if (!line)
    return;
  std::vector<double> s, z;
  FitSamples(s, z);
  const double n = static_cast<double>(s.size());
  double ss = 0, s2 = 0, sz = 0, zz = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    ss += s[i];
    s2 += s[i] * s[i];
    zz += z[i];
    sz += s[i] * z[i];
  }
  // Least-squares line z = a + slope * s. Samples (0, 10), (1, 12), (2, 14) give ss = 3, s2 = 5,
  // zz = 36, sz = 40 and det = 6, hence a = 10 and slope 2. det is 0 when all samples share one
  // station; the line is then left alone.
  const double det = n * s2 - ss * ss;
  if (det < 1e-6)
    return;
  StoreFit(line, (zz * s2 - ss * sz) / det, (n * sz - ss * zz) / det);
}

void CGeoSection::BestLineThruProfile(CGeoLine* line, double slope)
{
  if (!line)
    return;
  std::vector<double> s, z;
  FitSamples(s, z);
  // With the slope fixed, the best start height is the mean of z - slope * s. FitSamples always
  // supplies the start, so the divisor is at least 1.
  double sum = 0;
  for (std::size_t i = 0; i < s.size(); ++i)
    sum += z[i] - slope * s[i];
  StoreFit(line, sum / static_cast<double>(s.size()), slope);
}
