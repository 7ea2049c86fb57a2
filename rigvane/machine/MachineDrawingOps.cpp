// How a machine draws itself into the plan, profile, section and bullseye views: the brushes of
// its body and propulsion, polylines, polygons, dotted lines and cross hairs mapped through a
// plan view's world-to-window function or a view transformation, the stations of its position
// sensors with their paths to the target, the bullseye, the points the views follow and the
// placeholder outline of a machine without a picture of its own.
#include "rigvane/machine/Machine.h"

#include "dovrel/implement/Implement.h"
#include "dovrel/sensor/PositionSensor.h"
#include "dovrel/totalstation/TotalStation.h"
#include "morvath/Geo7PTrans.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "rigvane/machine/MachineDrawing.h"
#include "zentha/DrawingHelpers.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The transmitter symbol's box and the bullseye's radius, in pixels.
constexpr int kDrawStationSymbolSize = 28;
constexpr int kDrawBullseyeRadius = 18;
// Half the length of a cross-hair arm and half the side of a dotted line's square, in pixels.
constexpr int kDrawCrossHairArm = 20;
constexpr int kDrawDotHalfSide = 2;
// The dots of a thick dotted line are this many pixels apart.
constexpr double kDrawDotSpacing = 10.0;
// A total station's path without a measured distance is drawn this long (metres).
constexpr double kDrawUnmeasuredPathLength = 300.0;
constexpr double kDrawPi = 3.14159265358979323846;

POINT DrawMapped(MachineToWindowFn toWindow, void* view, CGeoPoint point, CGeo7PTrans* trans)
{
  POINT window{0, 0};
  if (toWindow)
    toWindow(view, point, trans, window);
  return window;
}

// A view transformation's window point of a grid point: the east (or elevation) and north, in
// doubles, for a point far off the view lies past the int range.
qelv_util::WindowPoint DrawViewPoint(geo_nee p, CGeo7PTrans& viewTrans, bool profile)
{
  viewTrans.Transform(p);
  return {profile ? p.elev : p.east, p.north};
}

void DrawProfileShape(CDC* dc, std::vector<CGeoPoint>& points, CGeo7PTrans& bodyTrans, CGeo7PTrans& viewTrans,
                      bool polygon)
{
  if (!dc || points.empty())
    return;
  std::vector<qelv_util::WindowPoint> window;
  window.reserve(points.size());
  for (CGeoPoint& point : points) {
    geo_nee p{};
    point.GetGrid(p);
    bodyTrans.Transform(p);
    viewTrans.Transform(p);
    window.push_back({p.elev, p.north});
  }
  // Cut at a box far about any view in doubles before the points become window pixels: a point
  // past the int range cut to an int on its own would wrap round.
  constexpr double kFar = qelv_util::kFarWindowPixels;
  if (polygon) {
    const std::vector<POINT> cut = qelv_util::ClipWindowPolygon(window, -kFar, -kFar, kFar, kFar);
    if (!cut.empty())
      dc->Polygon(cut.data(), static_cast<int>(cut.size()));
  } else {
    for (const std::vector<POINT>& run : qelv_util::ClipWindowPolyline(window, -kFar, -kFar, kFar, kFar))
      dc->Polyline(run.data(), static_cast<int>(run.size()));
  }
}

// ---- Brushes and scale ----

// The brush of a part of the machine: the stock null brush for a transparent machine image
// (bit 0 of the render flags), else solid in the part's colour; null for no brush.
CBrush* DrawPartBrush(CBrush* brush, DWORD renderFlags, COLORREF colour)
{
  if (!brush)
    return nullptr;
  brush->DeleteObject();
  if (renderFlags & 1)
    brush->CreateStockObject(NULL_BRUSH);
  else
    brush->CreateSolidBrush(colour);
  return brush;
}

} // namespace

CBrush* CMachine::GetBodyBrush(CBrush* brush) { return DrawPartBrush(brush, *RenderFlags(), m_bodyColor); }

CBrush* CMachine::GetPropulsionBrush(CBrush* brush)
{
  return DrawPartBrush(brush, *RenderFlags(), m_propulsionColor);
}

double CMachine::PlanViewPixelsPerMeter(CDC*, MachineToWindowFn toWindow, void* view, CGeo7PTrans& trans)
{
  const POINT a = DrawMapped(toWindow, view, CGeoPoint(0.0, 0.0, 0.0), &trans);
  const POINT b = DrawMapped(toWindow, view, CGeoPoint(1.0, 0.0, 0.0), &trans);
  return std::hypot(static_cast<double>(b.x - a.x), static_cast<double>(b.y - a.y));
}

// ---- Plan view ----

void CMachine::DrawPlanViewPolyline(CDC* dc, MachineToWindowFn toWindow, void* view, std::vector<CGeoPoint>& points,
                                    CGeo7PTrans& trans)
{
  if (!dc || points.empty())
    return;
  std::vector<POINT> window;
  window.reserve(points.size());
  for (CGeoPoint& point : points)
    window.push_back(DrawMapped(toWindow, view, point, &trans));
  dc->Polyline(window.data(), static_cast<int>(window.size()));
}

void CMachine::DrawPlanViewPolygon(CDC* dc, MachineToWindowFn toWindow, void* view, std::vector<CGeoPoint>& points,
                                   CGeo7PTrans& trans)
{
  if (!dc || points.empty())
    return;
  const std::size_t count = points.size();
  // Polygons of up to 63 points, the usual outlines, need no allocation on a view refresh. The
  // points are the call's own: several plan views may draw the machine at once, each on its
  // own thread.
  POINT scratch[64];
  std::unique_ptr<POINT[]> temporary;
  POINT* window = scratch;
  if (count >= std::size(scratch)) {
    temporary = std::make_unique<POINT[]>(count);
    window = temporary.get();
  }
  for (std::size_t i = 0; i < count; ++i)
    window[i] = DrawMapped(toWindow, view, points[i], &trans);
  dc->Polygon(window, static_cast<int>(count));
}

void CMachine::DrawPlanViewThickDottedLine(CDC* dc, MachineToWindowFn toWindow, void* view, CGeoPoint& from,
                                           CGeoPoint& to, CGeo7PTrans& trans)
{
  if (!dc)
    return;
  const POINT w1 = DrawMapped(toWindow, view, from, &trans);
  const POINT w2 = DrawMapped(toWindow, view, to, &trans);
  // In doubles: a plan view cuts an end far off to the end of the int range, where the ends'
  // difference overflows an int and a float cannot place a square to the pixel.
  const double dx = static_cast<double>(w2.x) - w1.x;
  const double dy = static_cast<double>(w2.y) - w1.y;
  const double theta = std::atan2(dy, dx);
  const double stepX = kDrawDotSpacing * std::cos(theta);
  const double stepY = kDrawDotSpacing * std::sin(theta);
  const double length = std::sqrt(dx * dx + dy * dy);
  const int count = 1 + static_cast<int>(length / kDrawDotSpacing);

  // Only the squares that can reach the visible part of the context are drawn, in their places
  // every 10 pixels from w1: a line to an end far off has hundreds of millions of them.
  constexpr double kFar = qelv_util::kFarWindowPixels;
  RECT box{};
  if (dc->GetClipBox(&box) == ERROR)
    box = RECT{static_cast<LONG>(-kFar), static_cast<LONG>(-kFar), static_cast<LONG>(kFar),
               static_cast<LONG>(kFar)};
  // How far a square reaches past its place, its outline pen included (generously).
  constexpr double kReach = kDrawDotHalfSide + 16.0;
  double x0 = w1.x, y0 = w1.y, x1 = w2.x, y1 = w2.y;
  int first = 0, last = -1;
  if (qelv_util::ClipWindowLine(x0, y0, x1, y1, box.left - kReach, box.top - kReach, box.right + kReach,
                                box.bottom + kReach)) {
    first = static_cast<int>(std::floor(std::hypot(x0 - w1.x, y0 - w1.y) / kDrawDotSpacing));
    last =
        std::min(count - 1, static_cast<int>(std::ceil(std::hypot(x1 - w1.x, y1 - w1.y) / kDrawDotSpacing)));
  }

  auto square = [dc](int x, int y) {
    const POINT corners[4] = {{x - kDrawDotHalfSide, y - kDrawDotHalfSide},
                              {x - kDrawDotHalfSide, y + kDrawDotHalfSide},
                              {x + kDrawDotHalfSide, y + kDrawDotHalfSide},
                              {x + kDrawDotHalfSide, y - kDrawDotHalfSide}};
    dc->Polygon(corners, 4);
  };
  // Each place rounds to its nearest pixel, also above or left of the window.
  for (int i = first; i <= last; ++i)
    square(static_cast<int>(std::floor(w1.x + i * stepX + 0.5)),
           static_cast<int>(std::floor(w1.y + i * stepY + 0.5)));
  // The end's own square; none for an end far off, whose corners would wrap round.
  if (!qelv_util::FarOffWindow(w2))
    square(w2.x, w2.y);
}

void CMachine::DrawPlanViewCrossHairsAtPPOI(CDC* dc, MachineToWindowFn toWindow, void* view, CGeo7PTrans& trans)
{
  if (!dc)
    return;
  CGeoPoint point(0.0, 0.0, 0.0);
  if (!GetPointOfInterest(m_poiImplement[1], m_poiName[1], point, false))
    PrimaryPointOfInterest(point, false);
  // A plan view cuts a point past the int range to the end of that range, where the arms added
  // about it would wrap round and cross the whole view; a point that far off draws no cross.
  const POINT w = DrawMapped(toWindow, view, point, &trans);
  if (qelv_util::FarOffWindow(w))
    return;
  dc->MoveTo(w.x, w.y + kDrawCrossHairArm);
  dc->LineTo(w.x, w.y - kDrawCrossHairArm);
  dc->MoveTo(w.x - kDrawCrossHairArm, w.y);
  dc->LineTo(w.x + kDrawCrossHairArm, w.y);
}

void CMachine::DrawPlanViewTransmitters(CDC* dc, COLORREF, MachineToWindowFn toWindow, void* view)
{
  if (!dc)
    return;
  CPen yellow;
  yellow.CreatePen(PS_SOLID, 1, RGB(255, 255, 0));
  CPen* oldPen = dc->SelectObject(&yellow);
  for (CPositionSensor* sensor : m_positionSensors) {
    CGeoPoint station;
    if (!sensor->StationPos(station) || !station.Ok2DGrid())
      continue;
    // As the cross hairs: a station that far off draws no symbol, whose size would wrap round.
    const POINT w = DrawMapped(toWindow, view, station, nullptr);
    if (!qelv_util::FarOffWindow(w)) {
      dc->Ellipse(w.x, w.y, w.x + kDrawStationSymbolSize, w.y + kDrawStationSymbolSize);
      const POINT triangle[3] = {{w.x + 14, w.y + 4}, {w.x + 22, w.y + 18}, {w.x + 6, w.y + 18}};
      dc->Polygon(triangle, 3);
    }
    if (!m_showTotalStationPath)
      continue;

    // The target: the sensor's position, or the line along a station's tracked angle.
    CGeoPoint target;
    bool found = false;
    CString reason;
    if (sensor->PositionDataValid(reason, true)) {
      found = sensor->GetPosition(target);
    } else if (auto* totalStation = dynamic_cast<CTotalStation*>(sensor)) {
      TS_Measurement measured;
      totalStation->GetTrackHVD(measured);
      if (measured.flags & TS_HANGLE_VALID) {
        const double distance = measured.HasDistance() ? measured.slopeDistance : kDrawUnmeasuredPathLength;
        target.SetGrid(station.Northing() + distance * std::cos(measured.horizontalAngle),
                       station.Easting() + distance * std::sin(measured.horizontalAngle), station.Elevation());
        found = true;
      }
    }
    if (!found || !target.Ok3DGrid())
      continue;
    const bool active = sensor->Name() == m_primarySensor->Name() || sensor->Name() == m_secondarySensor->Name();
    CPen dashed;
    dashed.CreatePen(PS_DASH, 1, active ? RGB(0, 255, 0) : RGB(0, 0, 255));
    dc->SelectObject(&dashed);
    const POINT end = DrawMapped(toWindow, view, target, nullptr);
    dc->MoveTo(w.x, w.y);
    dc->LineTo(end.x, end.y);
    dc->SelectObject(&yellow);
  }
  dc->SelectObject(oldPen);
}

// ---- Profile, section and bullseye views ----

void CMachine::DrawProfileViewPolyline(CDC* dc, std::vector<CGeoPoint>& points, CGeo7PTrans& bodyTrans,
                                       CGeo7PTrans& viewTrans)
{
  DrawProfileShape(dc, points, bodyTrans, viewTrans, false);
}

void CMachine::DrawProfileViewPolygon(CDC* dc, std::vector<CGeoPoint>& points, CGeo7PTrans& bodyTrans,
                                      CGeo7PTrans& viewTrans)
{
  DrawProfileShape(dc, points, bodyTrans, viewTrans, true);
}

void CMachine::DrawBullseyeToDC(CDC* dc, COLORREF, CGeo7PTrans& viewTrans, bool onTarget)
{
  if (!dc)
    return;
  geo_nee target{};
  target.north = -m_primaryNavTargetDeltas.GridDeltaNorth();
  target.east = m_primaryNavTargetDeltas.GridDeltaEast();
  target.elev = 0.0;
  // A target far off the view, or without a number, draws nothing: the disc's bounds about it
  // would wrap round past the int range. Else its window pixel is the truncated point.
  const qelv_util::WindowPoint at = DrawViewPoint(target, viewTrans, false);
  if (qelv_util::FarOffWindow(at.x, at.y))
    return;
  const POINT c{static_cast<LONG>(at.x), static_cast<LONG>(at.y)};
  const COLORREF colour = onTarget ? RGB(153, 255, 0) : RGB(255, 0, 0);
  CPen pen;
  pen.CreatePen(PS_SOLID, 1, colour);
  CBrush brush;
  brush.CreateSolidBrush(colour);
  CPen* oldPen = dc->SelectObject(&pen);
  CBrush* oldBrush = dc->SelectObject(&brush);
  dc->Ellipse(c.x - kDrawBullseyeRadius, c.y - kDrawBullseyeRadius, c.x + kDrawBullseyeRadius,
              c.y + kDrawBullseyeRadius);
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}

// ---- View points ----

void CMachine::GetViewPoints(CGeoPoint& plan, CGeoPoint& profile, CGeoPoint& section)
{
  if (!m_implement->MidEdge(plan, true))
    m_primarySensor->GetPosition(plan);
  GetProfileViewPoint(profile);
  GetSectionViewPoint(section);
}

void CMachine::GetProfileViewPoint(CGeoPoint& point) { DrawingViewPoint(point); }

void CMachine::GetSectionViewPoint(CGeoPoint& point) { DrawingViewPoint(point); }

void CMachine::DrawingViewPoint(CGeoPoint& point)
{
  const double offset = m_implement->IsBestFitElevationControl() ? 0.0 : m_implement->ElevControlOffsetFromMidPoint();
  CGeoPoint middle;
  if (m_implement->MidEdge(middle, false)) {
    middle.SetGrid(middle.Northing(), middle.Easting() + offset, middle.Elevation());
    middle.GridTransform(m_implement->Trans());
    point = middle;
    return;
  }
  m_primarySensor->GetPosition(point);
}

// ---- Frame-to-window helpers ----

void CMachine::WorldToWindow(const geo_nee& point, POINT& window)
{
  geo_nee p = point;
  m_bodyTrans.Transform(p);
  window.x = static_cast<LONG>(p.east);
  window.y = static_cast<LONG>(p.north);
}

void CMachine::ProfileWorldToWindow(const geo_nee& point, POINT& window)
{
  geo_nee p = point;
  m_bodyTrans.Transform(p);
  window.x = static_cast<LONG>(p.elev);
  window.y = static_cast<LONG>(p.north);
}

void CMachine::CreateProfileViewCircle(double north, double elevation, double radius, std::vector<CGeoPoint>& points,
                                       double east)
{
  const double r = radius;
  const double s = r * std::sin(kDrawPi / 6.0);
  const double c = r - r * std::cos(kDrawPi / 6.0);
  const double circle[12][2] = {
      {north, elevation - r},         {north + s, elevation - r + c}, {north + r - c, elevation - s},
      {north + r, elevation},         {north + r - c, elevation + s}, {north + s, elevation + r - c},
      {north, elevation + r},         {north - s, elevation + r - c}, {north - r + c, elevation + s},
      {north - r, elevation},         {north - r + c, elevation - s}, {north - s, elevation - r + c},
  };
  points.clear();
  for (const auto& p : circle)
    points.emplace_back(p[0], east, p[1]);
}

// ---- Outlines ----

void CMachine::SetPlaceholderOutline()
{
  static constexpr double kSquare[4][2] = {{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {0.0, 10.0}};
  const int polygon = m_drawings[0]->StartPolygon(RGB(255, 0, 0), RGB(255, 255, 255), 1, 4);
  const int polyline = m_drawings[1]->StartPolyline(RGB(192, 192, 0), 1, 4);
  for (int i = 0; i < 4; ++i) {
    m_drawings[0]->SetPolyPoint(polygon, i, kSquare[i][0], kSquare[i][1]);
    m_drawings[1]->SetPolyPoint(polyline, i, kSquare[i][0], kSquare[i][1]);
  }
}
