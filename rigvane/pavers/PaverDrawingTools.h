// What the paver drawings share: their marking colours, the pen and brush a drawing starts from,
// put back as it ends; the plan's crosses; a point moved in its own frame; a grid point through a section view.
#pragma once

#include "morvath/Geo7PTrans.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "tessam/GeoPoint.h"

namespace paverdraw {

// The colours the paver drawings mark links, sensors and thickness sensors with.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kDarkGrey = RGB(50, 50, 50);
// Arms of the plan's crosses and of the thickness sensors' X, in device units.
constexpr int kCrossArm = 10;
constexpr int kSonicArm = 8;

// The pen and brush a drawing starts from, put back when it ends.
class RestoreTools {
public:
  explicit RestoreTools(CDC* dc) : m_dc(dc), m_pen(dc->GetCurrentPen()), m_brush(dc->GetCurrentBrush()) {}
  ~RestoreTools()
  {
    m_dc->SelectObject(m_pen);
    m_dc->SelectObject(m_brush);
  }
  RestoreTools(const RestoreTools&) = delete;
  RestoreTools& operator=(const RestoreTools&) = delete;

private:
  CDC* m_dc;
  CPen* m_pen;
  CBrush* m_brush;
};

// A "+" whose arms reach `arm` pixels each way (both ends drawn).
inline void Cross(CDC* dc, POINT at, int arm)
{
  dc->MoveTo(at.x - arm, at.y);
  dc->LineTo(at.x + arm + 1, at.y);
  dc->MoveTo(at.x, at.y - arm);
  dc->LineTo(at.x, at.y + arm + 1);
}

// An "x" whose arms reach `arm` pixels each way along both diagonals.
inline void DiagonalCross(CDC* dc, POINT at, int arm)
{
  dc->MoveTo(at.x - arm, at.y - arm);
  dc->LineTo(at.x + arm + 1, at.y + arm + 1);
  dc->MoveTo(at.x + arm, at.y - arm);
  dc->LineTo(at.x - arm - 1, at.y + arm + 1);
}

// The point moved north (ahead), east (right) and up.
inline CGeoPoint Moved(CGeoPoint point, double north, double east, double up)
{
  return CGeoPoint(point.Northing() + north, point.Easting() + east, point.Elevation() + up);
}

// A grid point through the section view: x the transformed easting, y the transformed northing.
inline POINT SectionPoint(CGeoPoint point, CGeo7PTrans& view)
{
  geo_nee p{};
  point.GetGrid(p);
  view.Transform(p);
  return POINT{static_cast<LONG>(p.east), static_cast<LONG>(p.north)};
}

} // namespace paverdraw
