// The retained machine outline and how it is drawn into a view.
#include "rigvane/machine/MachineDrawing.h"

#include "morvath/Geo7PTrans.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "zentha/DrawingHelpers.h"

#include <cmath>

int CMachineDrawing::Start(COLORREF fill, COLORREF outline, int width, int count, bool polyline)
{
  if (count < kMinShapePoints || count > kMaxShapePoints)
    return -1;
  Shape shape;
  shape.points.assign(static_cast<std::size_t>(count), CGeoPoint(0.0, 0.0, 0.0));
  shape.fill = fill;
  shape.outline = outline;
  shape.width = width;
  shape.polyline = polyline;
  m_shapes.push_back(std::move(shape));
  return static_cast<int>(m_shapes.size()) - 1;
}

int CMachineDrawing::StartPolygon(COLORREF fill, COLORREF outline, int width, int count)
{
  return Start(fill, outline, width, count, false);
}

int CMachineDrawing::StartPolyline(COLORREF colour, int width, int count)
{
  // A polyline has no fill: its fill colour is never used.
  return Start(0, colour, width, count, true);
}

bool CMachineDrawing::SetPolyPoint(int shape, int index, double x, double y)
{
  if (!Valid(shape))
    return false;
  std::vector<CGeoPoint>& points = m_shapes[static_cast<std::size_t>(shape)].points;
  if (index < 0 || index >= static_cast<int>(points.size()))
    return false;
  points[static_cast<std::size_t>(index)].SetGrid(y, x, 0.0);
  return true;
}

int CMachineDrawing::PointCount(int shape) const
{
  return Valid(shape) ? static_cast<int>(m_shapes[static_cast<std::size_t>(shape)].points.size()) : 0;
}

bool CMachineDrawing::IsPolyline(int shape) const
{
  return Valid(shape) && m_shapes[static_cast<std::size_t>(shape)].polyline;
}

void CMachineDrawing::Draw(CDC* dc, COLORREF background, CGeo7PTrans& trans, double rc, double rs, double scale,
                           int x0, int y0)
{
  if (!dc)
    return;
  CPen framePen;
  framePen.CreatePen(PS_SOLID, 1, _complementarycolor(background));
  CBrush frameBrush;
  frameBrush.CreateSolidBrush(RGB(0, 0, 0));
  CPen* oldPen = dc->SelectObject(&framePen);
  CBrush* oldBrush = dc->SelectObject(&frameBrush);

  // The outline is cut at a box far about any view in doubles (ClipWindowPolygon) before its points
  // become window pixels: a point past the int range cut to an int on its own would wrap round.
  constexpr double kFar = qelv_util::kFarWindowPixels;
  std::vector<qelv_util::WindowPoint> offsets;
  for (Shape& shape : m_shapes) {
    CBrush brush;
    brush.CreateSolidBrush(shape.fill);
    CPen pen;
    pen.CreatePen(PS_SOLID, shape.width, shape.outline);
    dc->SelectObject(&brush);
    dc->SelectObject(&pen);

    offsets.clear();
    for (CGeoPoint& point : shape.points) {
      geo_nee p{};
      point.GetGrid(p);
      trans.Transform(p);
      double east = p.east;
      double north = p.north;
      if (rs != 0.0) {
        east = p.east * rc + p.north * rs;
        north = p.north * rc - p.east * rs;
      }
      offsets.push_back({east * scale, north * scale});
    }
    // Each pixel is the origin plus the truncated offset from it.
    const auto draw = [&](std::vector<POINT> window, bool polyline) {
      for (POINT& p : window)
        p = POINT{x0 + p.x, y0 + p.y};
      if (polyline)
        dc->Polyline(window.data(), static_cast<int>(window.size()));
      else if (!window.empty())
        dc->Polygon(window.data(), static_cast<int>(window.size()));
    };
    if (shape.polyline) {
      for (std::vector<POINT>& run : qelv_util::ClipWindowPolyline(offsets, -kFar, -kFar, kFar, kFar))
        draw(std::move(run), true);
    } else {
      draw(qelv_util::ClipWindowPolygon(offsets, -kFar, -kFar, kFar, kFar), false);
    }
    // The shape's pen and brush go before the next are made.
    dc->SelectObject(&framePen);
    dc->SelectObject(&frameBrush);
  }

  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}
