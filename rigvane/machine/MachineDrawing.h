// CMachineDrawing: a small retained picture of a machine outline, an ordered list of coloured
// polygons and polylines whose vertices are points of the machine frame (north ahead, east to
// the right, elevation 0, metres). A machine keeps two of them and draws them into a view with
// the view's transformation, rotation, scale and origin.
#pragma once

#include "platform/base/WinTypes.h"
#include "tessam/GeoPoint.h"

#include <vector>

class CDC;
class CGeo7PTrans;

class CMachineDrawing {
public:
  // The most and the fewest points a shape may have.
  static constexpr int kMinShapePoints = 2;
  static constexpr int kMaxShapePoints = 100;

  CMachineDrawing() = default;
  CMachineDrawing(const CMachineDrawing&) = default;
  CMachineDrawing& operator=(const CMachineDrawing&) = default;
  virtual ~CMachineDrawing() = default;

  // Appends a filled polygon of `count` points, all (0, 0, 0); answers its index, or -1 (and adds
  // nothing) for a count outside 2..100.
  int StartPolygon(COLORREF fill, COLORREF outline, int width, int count);
  // The same for an open polyline drawn in pen colour `colour`; it has no fill.
  int StartPolyline(COLORREF colour, int width, int count);
  // Point `index` of shape `shape` becomes north = y, east = x, elevation 0; false (and nothing
  // changes) for a shape or point index out of range.
  bool SetPolyPoint(int shape, int index, double x, double y);
  // Draws every shape in list order. Each point is transformed by `trans`, rotated by the view's
  // rotation (rc, rs: its cosine and sine; rs exactly 0 leaves points unrotated), scaled and moved
  // to (x0, y0): window x = x0 + trunc(east * scale), y = y0 + trunc(north * scale). The pen and
  // brush of the device context are restored afterwards.
  void Draw(CDC* dc, COLORREF background, CGeo7PTrans& trans, double rc, double rs, double scale, int x0, int y0);

  // Read access for the machine classes and the views.
  int ShapeCount() const { return static_cast<int>(m_shapes.size()); }
  int PointCount(int shape) const;
  bool IsPolyline(int shape) const;

private:
  struct Shape {
    std::vector<CGeoPoint> points;
    COLORREF fill = 0;
    COLORREF outline = 0;
    int width = 1;
    bool polyline = false;
  };
  int Start(COLORREF fill, COLORREF outline, int width, int count, bool polyline);
  bool Valid(int shape) const { return shape >= 0 && shape < static_cast<int>(m_shapes.size()); }

  std::vector<Shape> m_shapes;
};
