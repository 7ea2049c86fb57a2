/*
 * Turns a view request into a cross-section drawn on a device context. StoreRequest keeps the
 * newest request with the ends of its section line, TakeRequest moves it into the drawing copy and
 * builds the transform, and CalcSingleSection cuts the surface between the ends and finds the
 * steer point. CopySingleSection hands the result to the section that RenderSingleSection draws,
 * so the caller's order of calculating and copying decides whether the picture shows this update
 * or the one before. The view lock is recursive, so a thread holding it may call the locking
 * methods.
 */
#include "rigvane/views/SectionViewCore.h"

#include "tessam/GeoLine.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoSurfaceIterator.h"
#include "tessam/road/GeoRoadIterator.h"
#include "zentha/DrawingHelpers.h"
#include "zentha/Geodesy.h"

#include <climits>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
using Guard = std::lock_guard<std::recursive_mutex>;

} // namespace

// Points on an edge count as inside, and y grows downwards. In a 200 x 100 view (250, -5) gives 8
// + 2 = 10, and (200, 100) gives 0.
int SectionOutCode(long x, long y, long width, long height)
{
  int code = 0;
  if (y > height)
    code = 4;
  else if (y < 0)
    code = 8;
  if (x > width)
    code += 2;
  else if (x < 0)
    code += 1;
  return code;
}

// Works on copies, so the caller's ends stay as they were when 0 is returned. In a 200 x 100 view
// the line (-50, 50) to (150, 50) becomes (0, 50) to (150, 50).
int SectionClipLine(long& x0, long& y0, long& x1, long& y1, long width, long height)
{
  long ax = x0, ay = y0, bx = x1, by = y1;
  int codeA = SectionOutCode(ax, ay, width, height);
  int codeB = SectionOutCode(bx, by, width, height);
  // Each pass moves one end onto an edge; four passes per end are enough.
  for (int pass = 0; pass < 16 && (codeA | codeB); ++pass) {
    // A shared bit means both ends lie beyond the same edge. Passing this test also keeps the
    // divisions below from dividing by zero: if one end is above the top the other is not, so dy
    // cannot be 0, and likewise dx for the sides.
    if (codeA & codeB)
      return 0;
    const int code = codeA ? codeA : codeB;
    long& x = codeA ? ax : bx;
    long& y = codeA ? ay : by;
    const long dx = bx - ax;
    const long dy = by - ay;
    long nx = 0, ny = 0;
    if (code & 8) {
      ny = 0;
      nx = ax - dx * ay / dy;
    } else if (code & 4) {
      ny = height;
      nx = ax + (height - ay) * dx / dy;
    } else if (code & 2) {
      nx = width;
      ny = ay - (ax - width) * dy / dx;
    } else {
      nx = 0;
      ny = ay - dy * ax / dx;
    }
    x = nx;
    y = ny;
    if (codeA)
      codeA = SectionOutCode(ax, ay, width, height);
    else
      codeB = SectionOutCode(bx, by, width, height);
  }
  if (codeA | codeB)
    return 0;
  x0 = ax;
  y0 = ay;
  x1 = bx;
  y1 = by;
  return 1;
}

int SectionPixel(double value)
{
  // Only NaN differs from itself. It and values outside the int range are caught first because
  // casting them to int is undefined.
  if (!(value == value))
    return INT_MIN;
  if (value >= static_cast<double>(INT_MAX))
    return INT_MAX;
  if (value <= static_cast<double>(INT_MIN))
    return INT_MIN;
  return static_cast<int>(value);
}

CSectionViewCore::CSectionViewCore(double initialScale)
{
  m_request.scale = initialScale;
  m_drawing.scale = initialScale;
}

void CSectionViewCore::StoreRequest(CMachine* machine, const geo_nee& point, double unread, double heading,
                                    double scale, std::uint64_t flags, int viewWidth)
{
  // The ends need only the arguments, so they are worked out before the lock is taken. A width of
  // 801 at scale 40 gives 400 / 40 = 10 m to each side; a scale of zero or less leaves both ends
  // on the point.
  geo_nee left = point;
  geo_nee right = point;
  if (scale > 0.0) {
    const double half = static_cast<double>(viewWidth / 2) / scale;
    geo_grid_follow(point, geo_normalised_bearing(heading - kPi / 2), half, 0.0, left);
    geo_grid_follow(point, geo_normalised_bearing(heading + kPi / 2), half, 0.0, right);
  }
  Guard lock(m_viewLock);
  m_request.machine = machine;
  m_request.point = point;
  m_request.unread = unread;
  m_request.heading = heading;
  m_request.scale = scale;
  m_request.flags = flags;
  m_request.left = left;
  m_request.right = right;
}

void CSectionViewCore::TakeRequest(int width, int height, geo_nee& left, geo_nee& right)
{
  // Request, size and transform change under one lock, so a mouse position mapped under it never
  // meets a half-built transform.
  Guard lock(m_viewLock);
  m_drawing = m_request;
  m_width = width;
  m_height = height;
  const geo_nee& p = m_drawing.point;
  m_viewTrans.Set(p, -kPi / 2, m_drawing.heading, 0.0, width / 2.0 - p.east, height / 2.0 - p.north, -p.elev,
                  m_drawing.scale, 0.0, 0.0);
  m_drawn = true;
  left = m_drawing.left;
  right = m_drawing.right;
}

void CSectionViewCore::SetAsBuiltData(CGeoZGrid*, CGeoZGridIterator*)
{
  Guard lock(m_viewLock);
}

void CSectionViewCore::SetSteerFeature(geodef_RoadSide side, const wchar_t* name, double offset)
{
  SetSteer(static_cast<std::uint32_t>(side), name, offset);
}

void CSectionViewCore::SetSurfaceData(CGeoSurface* surface, CGeoSurfaceIterator* iterator)
{
  // Surface and iterator change together, so a calculation cannot pair one with the other's
  // predecessor. Only the pointers are kept; both objects must live until they are replaced here.
  Guard lock(m_viewLock);
  m_surface = surface;
  m_iterator = iterator;
}

void CSectionViewCore::SetSteer(std::uint32_t side, const wchar_t* name, double offset)
{
  Guard lock(m_viewLock);
  // A null name becomes empty, which switches the steer line off from the next CalcSingleSection.
  m_steerName = name ? name : L"";
  m_steerSide = m_steerName == L"CL###" ? 2u : side;
  m_steerOffset = offset;
}

void CSectionViewCore::SetAlignmentData(geo_nee* point)
{
  Guard lock(m_viewLock);
  m_alignment = point;
}

// Takes no lock: a caller outside the drawing thread must hold the view lock while mapping.
POINT CSectionViewCore::WorldToWindow(const geo_nee& world)
{
  geo_nee p = world;
  m_viewTrans.Transform(p);
  return POINT{SectionPixel(p.east), SectionPixel(p.north)};
}

geo_nee CSectionViewCore::WindowToWorld(POINT point)
{
  geo_nee p{static_cast<double>(point.y), static_cast<double>(point.x), 0.0};
  m_viewTrans.Untransform(p);
  return p;
}

void CSectionViewCore::DrawWorldLine(CDC& dc, const geo_nee& a, const geo_nee& b)
{
  const POINT pa = WorldToWindow(a);
  const POINT pb = WorldToWindow(b);
  long x0 = pa.x, y0 = pa.y, x1 = pb.x, y1 = pb.y;
  if (!SectionClipLine(x0, y0, x1, y1, m_width, m_height))
    return;
  dc.MoveTo(static_cast<int>(x0), static_cast<int>(y0));
  dc.LineTo(static_cast<int>(x1), static_cast<int>(y1));
}

void CSectionViewCore::DrawSteerLine(CDC& dc, CPen& pen, const geo_nee& steer)
{
  // Only x matters. A point moved by SECTION_STEER_FAR ends up outside the view and draws nothing.
  const POINT p = WorldToWindow(steer);
  if (p.x < 0 || p.x > m_width)
    return;
  CPen* old = dc.SelectObject(&pen);
  dc.MoveTo(p.x, 0);
  dc.LineTo(p.x, m_height);
  dc.SelectObject(old);
}

void CSectionViewCore::DrawTick(CDC& dc, CPen& pen, const geo_nee& point)
{
  const POINT p = WorldToWindow(point);
  // A tick far off the view is left out: a point far off it sits at the end of the int range,
  // where its tick's ends would wrap round into a line across the whole view.
  if (qelv_util::FarOffWindow(p))
    return;
  CPen* old = dc.SelectObject(&pen);
  dc.MoveTo(p.x, p.y - 10);
  dc.LineTo(p.x, p.y + 10);
  dc.MoveTo(p.x, p.y);
  dc.SelectObject(old);
}

bool CSectionViewCore::SidePasses(std::uint32_t side, std::uint32_t userWord)
{
  // The top bit of the user word acts as the side's sign: 0x80000001 is negative and passes side
  // 1, 0x00000001 passes side 2.
  const std::int32_t word = static_cast<std::int32_t>(userWord);
  if (side == 2)
    return word >= 0;
  if (side == 1)
    return word < 0;
  return true;
}

int CSectionViewCore::SteerSegment(const CGeoSection& section, const CString& name, std::uint32_t side,
                                   bool firstMatch)
{
  if (name.IsEmpty())
    return -1;
  int found = -1;
  for (int n = 0; n < section.NumberOfSegments(); ++n) {
    if (name != section.NthName(n) || !SidePasses(side, section.NthUserDWORD(n)))
      continue;
    found = n;
    if (firstMatch)
      break;
  }
  return found;
}

double CSectionViewCore::SteerAdjustment(CGeoSurfaceIterator* iterator, const CGeoSection& section,
                                         CGeoPoint& point, double offset)
{
  // No change without a road, so the steer point stays on the feature itself.
  if (!iterator || iterator->SurfaceType() != geosurf_Road || !iterator->Child())
    return 0.0;
  auto* road = static_cast<CGeoRoadIterator*>(iterator->Child());
  double station = GEO_UNSET, off = GEO_UNSET, dz = GEO_UNSET, bearing = GEO_UNSET, grade = GEO_UNSET;
  road->CenterlineDeltas(point, station, off, dz, bearing, grade, nullptr);
  if (bearing == GEO_UNSET)
    return SECTION_STEER_FAR;
  // The section runs left to right across the machine, so a quarter turn back from its azimuth is
  // the machine's heading.
  const double heading = geo_normalised_bearing(section.Azimuth() - kPi / 2);
  const double c = std::cos(geo_grid_divergence(bearing, heading));
  const double facing = geo_normalised_bearing(heading - bearing);
  // Facing against the alignment makes the cosine negative, so the offset goes to the other side:
  // 2 m at 180 degrees gives -2 m. At 60 degrees it gives 2 / 0.5 = 4 m along the section. Near 90
  // degrees the quotient would grow without bound, hence the 0.01 limit.
  if (facing > kPi / 2 && facing < 3 * kPi / 2) {
    if (-c < 0.01)
      return SECTION_STEER_FAR;
  } else if (c < 0.01) {
    return SECTION_STEER_FAR;
  }
  return offset / c;
}

void CSectionViewCore::CalcSingleSection(const geo_nee& left, const geo_nee& right)
{
  Guard lock(m_viewLock);
  m_section.Set(left, right, L"");
  // Cleared first, so that the early returns below cannot leave the steer point of an earlier
  // section.
  m_steerPoint = CGeoPoint();
  if (!m_iterator || !m_surface || !m_surface->Child() || m_surface->Type() == geosurf_None)
    return;
  m_iterator->Section(m_section, GEO_UNSET);
  if (m_surface->Type() != geosurf_Road || m_steerName.IsEmpty())
    return;
  const int n = SteerSegment(m_section, m_steerName, m_steerSide, false);
  if (n < 0)
    return;
  const double station = m_section.NthStation(n);
  // The point is first put on the feature, because SteerAdjustment looks up the centre line's
  // bearing there; the offset then moves it along the section.
  m_section.StationPt(station, m_steerPoint);
  if (m_steerOffset != 0.0) {
    const double change = SteerAdjustment(m_iterator, m_section, m_steerPoint, m_steerOffset);
    m_section.StationPt(station + change, m_steerPoint);
  }
}

void CSectionViewCore::CopySingleSection()
{
  Guard lock(m_viewLock);
  m_drawSection = m_section;
}

void CSectionViewCore::RenderSingleSection(CDC& dc)
{
  Guard lock(m_viewLock);
  CPen* old = dc.SelectObject(&m_pens.section);
  geo_nee previous = m_drawSection.Start();
  for (int n = 0; n < m_drawSection.NumberOfSegments(); ++n) {
    geo_nee p{};
    m_drawSection.GetNthSegmentPoint(n, p);
    if (m_drawSection.NthSegmentType(n) != geosect_Gap)
      DrawWorldLine(dc, previous, p);
    // Advances over gaps too, so the segment after a gap starts at the gap's far end instead of
    // bridging it.
    previous = p;
  }
  const bool road = m_surface && m_surface->Type() == geosurf_Road;
  if (road && (m_drawing.flags & SECTION_FLAG_FEATURE_TICKS)) {
    for (int n = 0; n < m_drawSection.NumberOfSegments(); ++n) {
      if (m_drawSection.NthUserDWORD(n) == SECTION_NO_TICK_WORD)
        continue;
      geo_nee p{};
      m_drawSection.GetNthSegmentPoint(n, p);
      const bool centre = CString(m_drawSection.NthName(n)) == L"CL###";
      DrawTick(dc, centre ? m_pens.centreLine : m_pens.feature, p);
    }
  }
  // The pens must not stay selected, since the colour setters delete and recreate them once the
  // lock is free.
  dc.SelectObject(old);
  // The steer point has no drawing copy; this is the one the latest CalcSingleSection left.
  if (m_steerPoint.Ok3DGrid())
    DrawSteerLine(dc, m_pens.steer, m_steerPoint.Grid());
}

SectionViewRequest CSectionViewCore::Request()
{
  Guard lock(m_viewLock);
  return m_request;
}

CGeoPoint CSectionViewCore::SteerPoint()
{
  Guard lock(m_viewLock);
  return m_steerPoint;
}

std::uint32_t CSectionViewCore::SteerSide()
{
  Guard lock(m_viewLock);
  return m_steerSide;
}

CGeoSection CSectionViewCore::WorkingSection()
{
  Guard lock(m_viewLock);
  return m_section;
}

CGeoSection CSectionViewCore::DrawnSection()
{
  Guard lock(m_viewLock);
  return m_drawSection;
}

double CSectionViewCore::RequestedScale()
{
  Guard lock(m_viewLock);
  return m_request.scale;
}

double CSectionViewCore::ScaleInEffect()
{
  Guard lock(m_viewLock);
  // After a request changes the scale from 40 to 80 this still gives 40 until the next
  // TakeRequest, matching the transform in use.
  return m_drawn ? m_drawing.scale : m_request.scale;
}
