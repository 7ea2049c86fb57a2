/*
 * Holds a design plane as the equation a*east + b*north + c*elev + d = 0 and evaluates it at
 * points and along sections. CGeoPlane derives the coefficients from a reference point, a bearing
 * and two falls; IsAUsefulSurface, not the coefficients, tells whether they can be used.
 * CGeoPlaneIterator copies coefficients and perimeter, shifts the copy by its offset and answers
 * through Intersection, on which Elevation and Section build. Bearings are radians clockwise from
 * north, so cosine goes with northing and sine with easting.
 */
#include "tessam/GeoPlane.h"

#include "tessam/GeoLine.h"
#include "tessam/GeoSection.h"

#include "morvath/Geo7PTrans.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/File.h"
#include "platform/base/Handle.h"
#include "zentha/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

namespace {

// Compares exactly, so GEO_UNSET must be passed on untouched; arithmetic on it could yield a value
// that counts as set.
bool IsSet(double v)
{
  return v != GEO_UNSET;
}

constexpr wchar_t kParametersFile[] = L"c:\\temp\\planes.txt";

} // namespace

// --- Plane ---

CGeoPlane::CGeoPlane()
{
  CGeoPlane::Reset();
}

CGeoPlane::CGeoPlane(CGeoPoint& point) : CGeoPlane()
{
  geo_nee p;
  SetFlatPlane(point.GetGrid(p));
}

CGeoPlane::CGeoPlane(const CGeoPlane& other)
    : CGeoSurfaceImpl(other), m_a(other.m_a), m_b(other.m_b), m_c(other.m_c), m_d(other.m_d),
      m_method(other.m_method), m_point(other.m_point), m_orientation(other.m_orientation),
      m_mainfall(other.m_mainfall), m_crossfall(other.m_crossfall), m_maxFall(other.m_maxFall),
      m_maxFallDirection(other.m_maxFallDirection), m_gridInterval(other.m_gridInterval),
      m_gridIntervalCross(other.m_gridIntervalCross), m_cutFillRatio(other.m_cutFillRatio),
      m_extraImportVolume(other.m_extraImportVolume), m_perimeter(other.m_perimeter), m_flags(other.m_flags),
      m_gridColor(other.m_gridColor), m_perimeterColor(other.m_perimeterColor), m_modified(other.m_modified)
{
}

CGeoPlane& CGeoPlane::operator=(const CGeoPlane& other)
{
  // Reset below would wipe the source if it were this object.
  if (&other == this)
    return *this;
  Reset();
  m_method = other.m_method;
  m_a = other.m_a;
  m_b = other.m_b;
  m_c = other.m_c;
  m_d = other.m_d;
  m_point = other.m_point;
  m_orientation = other.m_orientation;
  m_mainfall = other.m_mainfall;
  m_crossfall = other.m_crossfall;
  m_maxFall = other.m_maxFall;
  m_maxFallDirection = other.m_maxFallDirection;
  m_gridInterval = other.m_gridInterval;
  m_gridIntervalCross = other.m_gridIntervalCross;
  m_cutFillRatio = other.m_cutFillRatio;
  m_extraImportVolume = other.m_extraImportVolume;
  CGeoSurfaceImpl::operator=(other);
  m_perimeter = other.m_perimeter;
  m_flags = other.m_flags;
  m_gridColor = other.m_gridColor;
  m_perimeterColor = other.m_perimeterColor;
  m_modified = 1;
  return *this;
}

CGeoPlane::~CGeoPlane()
{
  CGeoPlane::Reset();
}

// Leaves the coefficients at their last values; geoplane_Undefined is what makes IsAUsefulSurface
// refuse the plane.
void CGeoPlane::Reset()
{
  m_method = geoplane_Undefined;
  m_point = geo_nee{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  m_orientation = m_mainfall = m_crossfall = GEO_UNSET;
  m_gridInterval = m_gridIntervalCross = GEO_UNSET;
  m_cutFillRatio = 1.0;
  m_extraImportVolume = 0.0;
  m_flags = kActive | kValid;
  m_gridColor = m_perimeterColor = 0xFFFFFF;
  m_modified = 0;
}

bool CGeoPlane::IsAUsefulSurface()
{
  switch (m_method) {
  case geoplane_Flat:
    return IsSet(m_point.elev);
  case geoplane_Sloping:
    return IsSet(m_point.north) && IsSet(m_point.east) && IsSet(m_point.elev) && IsSet(m_mainfall) && IsSet(m_crossfall) &&
           IsSet(m_orientation);
  default:
    return false;
  }
}

void CGeoPlane::SetFlatPlane(const geo_nee& point)
{
  m_point = point;
  // With c = -1 and d = elev, Z gives the same elevation everywhere: for 12.5, -(0 + 0 + 12.5) /
  // -1 = 12.5.
  m_a = 0;
  m_b = 0;
  m_c = -1;
  m_d = point.elev;
  m_method = geoplane_Flat;
  m_orientation = m_mainfall = m_crossfall = m_maxFall = m_maxFallDirection = 0.0;
  m_modified = 1;
}

void CGeoPlane::SetSlopingPlane(const geo_nee& p0, double orientation, double mainfall, double crossfall)
{
  m_point = p0;
  m_orientation = orientation;
  m_mainfall = mainfall;
  m_crossfall = crossfall;
  m_method = geoplane_Sloping;
  m_modified = 1;
  // With an input missing, the coefficients and maximum fall stay from before, and
  // IsAUsefulSurface returns false.
  if (!IsSet(p0.north) || !IsSet(p0.east) || !IsSet(p0.elev) || !IsSet(orientation) || !IsSet(mainfall) || !IsSet(crossfall))
    return;
  // Two more points, 100 along the main fall and 100 to its right, fix the plane. With p0 at the
  // origin, p1 at north 100, elevation 1, and p2 at east 100, elevation 0, the result is a = 0, b
  // = 100, c = -10000, d = 0, and Z(100, 0) = -(100 * 100) / -10000 = 1.
  geo_nee p1, p2;
  geo_grid_follow(p0, orientation, 100.0, mainfall, p1);
  geo_grid_follow(p0, geo_normalised_bearing(orientation + std::numbers::pi / 2), 100.0, crossfall, p2);
  // Normal (P0 - P1) x (P1 - P2) with the vectors ordered (east, north, elevation).
  m_a = (p0.north - p1.north) * (p1.elev - p2.elev) - (p0.elev - p1.elev) * (p1.north - p2.north);
  m_b = (p0.elev - p1.elev) * (p1.east - p2.east) - (p0.east - p1.east) * (p1.elev - p2.elev);
  m_c = (p0.east - p1.east) * (p1.north - p2.north) - (p0.north - p1.north) * (p1.east - p2.east);
  m_d = -(m_a * p0.east + m_b * p0.north + m_c * p0.elev);
  if (m_a == 0 && m_b == 0) {
    m_maxFallDirection = 0;
    m_maxFall = 0;
    return;
  }
  // t and -gamma are the two opposite bearings of the steepest line; b == 0 is handled apart to
  // avoid dividing by zero.
  const double gamma = m_b == 0 ? (m_a > 0 ? -1 : 1) * std::numbers::pi / 2 : std::atan(-m_a / m_b);
  const double t = std::numbers::pi - gamma;
  geo_nee q;
  geo_grid_follow(p0, geo_normalised_bearing(t), 1000.0, 0.0, q);
  // The plane's height at q relative to p0 tells which of the two bearings runs downhill. The
  // plane with a = 0, b = 100, c = -10000 gives t = pi and q at north -1000, so dz = -10 and the
  // fall points south.
  const double dz = -(m_b * q.north + m_a * q.east + m_c * p0.elev + m_d) / m_c;
  q.elev = p0.elev + dz;
  if (dz < 0) {
    m_maxFallDirection = geo_normalised_bearing(t);
    m_maxFall = geo_gradient(p0, q);
  } else {
    m_maxFallDirection = geo_normalised_bearing(-gamma);
    m_maxFall = -geo_gradient(p0, q);
  }
}

// Turns the axes without moving the plane: the falls are measured again on the unchanged
// coefficients. On a plane rising 1 in 100 to the north, a bearing of pi/2 gives a main fall of 0
// and a crossfall of 1 in 100 downwards, as the cross axis then points south.
void CGeoPlane::SetGridOrientation(double bearing)
{
  if (m_method != geoplane_Sloping || !IsAUsefulSurface())
    return;
  geo_nee p1, p2;
  geo_grid_follow(m_point, bearing, 100.0, 0.0, p1);
  geo_grid_follow(m_point, geo_normalised_bearing(bearing + std::numbers::pi / 2), 100.0, 0.0, p2);
  p1.elev = Z(p1.north, p1.east);
  p2.elev = Z(p2.north, p2.east);
  m_orientation = bearing;
  m_mainfall = geo_gradient(m_point, p1);
  m_crossfall = geo_gradient(m_point, p2);
  m_modified = 1;
}

void CGeoPlane::SetGridInterval(double interval, double crossInterval)
{
  m_gridInterval = interval;
  m_gridIntervalCross = IsSet(crossInterval) ? crossInterval : interval;
}

double CGeoPlane::SlopeAt(double bearing)
{
  if (!IsAUsefulSurface())
    return GEO_UNSET;
  if (m_method == geoplane_Flat)
    return 0.0;
  return std::atan(Z(m_point.north + std::cos(bearing), m_point.east + std::sin(bearing)) - m_point.elev);
}

void CGeoPlane::GetPlaneParameters(double& a, double& b, double& c, double& d) const
{
  a = m_a;
  b = m_b;
  c = m_c;
  d = m_d;
}

void CGeoPlane::GridTransform(CGeo7PTrans& transformation)
{
  m_modified = 1;
  // A flat plane with a full point goes on and becomes geoplane_Sloping with both falls 0.
  if (m_method == geoplane_Flat && (!IsSet(m_point.north) || !IsSet(m_point.east) || !IsSet(m_point.elev)))
    return;
  geo_nee moved = m_point;
  if (IsSet(moved.north) && IsSet(moved.east) && IsSet(moved.elev))
    transformation.Transform(moved);
  const double orientation =
      IsSet(m_orientation) ? geo_normalised_bearing(m_orientation + transformation.RotZ()) : GEO_UNSET;
  SetSlopingPlane(moved, orientation, m_mainfall, m_crossfall);
  m_perimeter.GridTransform(transformation);
  m_modified = 1;
}

void CGeoPlane::WritePlaneParameters(int append)
{
  char text[128];
  std::string lines;
  for (double v : {m_a, m_b, m_c, m_d}) {
    std::snprintf(text, sizeof text, "%10.6lf\n", v);
    lines += text;
  }
  if (!append) {
    platform::WriteFileAtomically(kParametersFile, lines);
    return;
  }
  // Appending is a diagnostic trace, not a save: each call adds its four lines to the end of the
  // log at the fixed scratch path, earlier lines never change, and a write cut short loses at most
  // the lines being added. Replacing the whole log on every call would rewrite what is already there.
  HANDLE file = CreateFileW(kParametersFile, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return;
  LARGE_INTEGER zero{};
  DWORD done = 0;
  // OPEN_ALWAYS leaves the position at the start of an existing file, so without this seek the
  // oldest lines would be overwritten.
  if (SetFilePointerEx(file, zero, nullptr, FILE_END))
    WriteFile(file, lines.data(), static_cast<DWORD>(lines.size()), &done, nullptr);
  CloseHandle(file);
}

// --- Iterator ---

CGeoPlaneIterator::CGeoPlaneIterator(CGeoPlane* plane, double additionalOffset)
{
  // Stores the plane with the offset still 0; SetAdditionalOffset then runs Set again to apply the
  // new one.
  Set(plane);
  SetAdditionalOffset(additionalOffset);
}

// The plane is not owned, and Intersection still calls it, so it must outlive its use here. Null
// keeps the former copies, but Intersection and Section then stop before using them.
void CGeoPlaneIterator::Set(CGeoPlane* plane)
{
  m_plane = plane;
  if (!plane)
    return;
  m_perimeter.clear();
  CGeoPolyLine& perimeter = plane->Perimeter();
  for (int i = 0; i < perimeter.GetCount(); ++i) {
    geo_nee p;
    m_perimeter.push_back(perimeter[i].GetGrid(p));
  }
  plane->GetPlaneParameters(m_a, m_b, m_c, m_d);
  // Smaller offsets are ignored. A flat plane's d is its elevation, so 12.5 with an offset of 0.2
  // becomes 12.7; a sloping plane gets the d that passes it through the raised reference point, a
  // vertical shift with the tilt unchanged.
  if (std::fabs(m_offset) >= 0.0005) {
    if (plane->Method() == geoplane_Flat) {
      m_d += m_offset;
    } else if (plane->Method() == geoplane_Sloping) {
      const geo_nee& p = plane->PointOnSurface();
      m_d = -(m_a * p.east + m_b * p.north + m_c * (p.elev + m_offset));
    }
  }
}

void CGeoPlaneIterator::SetAdditionalOffset(double offset)
{
  m_offset = offset;
  Set(m_plane);
}

void CGeoPlaneIterator::Intersection(CGeoPoint& position, double bearing, CGeoPoint& result, double& gradeAlong,
                                     double& gradeAcross)
{
  // Read before result is written, so both may be the same object. The elevation must be set,
  // though it does not enter the calculation.
  const double n = position.Northing(), e = position.Easting(), z0 = position.Elevation();
  result = position;
  result.SetGrid(GEO_UNSET, GEO_UNSET, GEO_UNSET);
  if (!IsSet(n) || !IsSet(e) || !IsSet(z0) || !m_plane || !m_plane->IsAUsefulSurface() || !IsSet(m_c) || m_c == 0)
    return;
  if (!m_perimeter.empty()) {
    const geo_nee p{n, e, 0};
    if (!geo_point_in_poly_2(static_cast<int>(m_perimeter.size()), m_perimeter.data(), &p, 1e-6))
      return;
  }
  const double z = Z(n, e);
  result.SetGrid(n, e, z);
  // Z ignores the perimeter, so the one-unit step gives the plane's own grade even beside an edge;
  // its rise is the tangent of the grade angle.
  gradeAlong = std::atan(Z(n + std::cos(bearing), e + std::sin(bearing)) - z);
  const double right = bearing + std::numbers::pi / 2;
  gradeAcross = std::atan(Z(n + std::cos(right), e + std::sin(right)) - z);
}

// Returns GEO_UNSET outside the perimeter, which Section uses as its inside test for both ends.
double CGeoPlaneIterator::Elevation(CGeoPoint& position)
{
  CGeoPoint scratch;
  double along = 0, across = 0;
  Intersection(position, 0.0, scratch, along, across);
  return scratch.Elevation();
}

void CGeoPlaneIterator::Section(CGeoSection& section)
{
  if (!m_plane)
    return;
  // Copies, because the section's own start elevation is overwritten below.
  const geo_nee start = section.Start(), end = section.End();
  CGeoPoint startPoint(start), endPoint(end);
  const double startZ = Elevation(startPoint);
  const double endZ = Elevation(endPoint);
  section.Start().elev = startZ;
  const double length = section.Length();
  if (m_perimeter.empty()) {
    section.AddSegment(length, endZ, 0x10000000, L"", geosect_OnSurface, GEO_UNSET, 0.0001, false);
    section.End().elev = endZ;
    return;
  }
  // Crossings of the perimeter with the section line, by station.
  struct Crossing {
    double station;
    double north, east;
  };
  std::vector<Crossing> crossings;
  CGeoLine line(start, end);
  const std::size_t n = m_perimeter.size();
  for (std::size_t i = 0; i < n; ++i) {
    const geo_nee& a = m_perimeter[i];
    const geo_nee& b = m_perimeter[(i + 1) % n];
    if (!geo_lines_cross(a, b, start, end))
      continue;
    CGeoLine edge(a, b);
    double station = GEO_UNSET;
    CGeoPoint at;
    if (line.Intersection(edge, station, at, 0.01) && IsSet(station) && at.Ok2DGrid())
      crossings.push_back(Crossing{station, at.Northing(), at.Easting()});
  }
  // Crossings were found in polygon order, but the alternation of surface and gap below holds just
  // in order of station.
  std::sort(crossings.begin(), crossings.end(), [](const Crossing& x, const Crossing& y) { return x.station < y.station; });
  // Stations strictly increasing from above 0: a crossing at the start or a second one at the
  // same station adds nothing.
  geosect_SegmentType type = IsSet(startZ) ? geosect_OnSurface : geosect_Gap;
  double last = 0.0;
  bool any = false;
  for (const Crossing& c : crossings) {
    if (!(c.station > last))
      continue;
    last = c.station;
    any = true;
    // Each segment describes the stretch ending at its station. On a section of length 100 that
    // starts and ends outside and crosses at 20 and 60, this adds a gap to 20 and surface to 60,
    // and no tail follows. Z is called directly since a point on the boundary might fail the
    // perimeter test.
    section.AddSegment(c.station, Z(c.north, c.east), 0, L"", type, GEO_UNSET, 0.0001, false);
    type = type == geosect_OnSurface ? geosect_Gap : geosect_OnSurface;
  }
  // Without a kept crossing the section counts as wholly inside or outside, as its start tells;
  // outside, no segment is added.
  if (!any) {
    if (IsSet(startZ)) {
      section.AddSegment(length, endZ, 0x10000000, L"", geosect_OnSurface, GEO_UNSET, 0.0001, false);
      section.End().elev = endZ;
    }
    return;
  }
  if (IsSet(endZ))
    section.AddSegment(length, endZ, 0, L"", geosect_OnSurface, GEO_UNSET, 0.0001, false);
  section.End().elev = endZ;
}
