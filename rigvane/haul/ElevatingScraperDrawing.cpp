// The elevating scraper in the views: four wheels, the front frame with the cab, the bowl and the
// towing beam in plan; the bowl, the front frame and the cab with the wheels in profile; the bowl,
// the GNSS mast and the elevation control mark in section. Every shape is given relative to the
// bowl's middle edge in the bowl's frame, so the drawing follows the bowl.
#include "rigvane/haul/ElevatingScraper.h"

#include "dovrel/implements/Scraper.h"
#include "dovrel/sensor/PositionSensor.h"
#include "morvath/Geo7PTrans.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "rigvane/machine/OutlineTools.h"

#include <array>
#include <initializer_list>
#include <utility>

namespace elevating_scraper_drawing {

// The render flag that asks for the cross hairs at the primary point of interest.
constexpr DWORD kRenderCrossHair = 1u << 1;
constexpr int kCrossHairPenWidth = 3;

// Profile circles: the front and rear wheels ahead of and behind the middle edge.
constexpr double kFrontWheelAhead = 1.9;
constexpr double kRearWheelAhead = -3.6;
constexpr double kWheelAbove = 0.9;
constexpr double kWheelRadius = 0.9;
constexpr double kHubRadius = 0.3;

// Section marks: the mast's and the mount plate's half widths, the plate's depth, the control
// triangle in pixels.
constexpr double kMastHalfWidth = 0.04;
constexpr double kPlateHalfWidth = 0.07;
constexpr double kPlateDepth = 0.03;
constexpr int kTriangleHalfWidth = 6;
constexpr int kTriangleHeight = 16;

using Tools = machine_drawing::OutlineTools;

CGeoPoint Moved(const CGeoPoint& p, double ahead, double right, double up)
{
  CGeoPoint q = p;
  return CGeoPoint(q.Northing() + ahead, q.Easting() + right, q.Elevation() + up);
}

// Points (ahead, right) in the plane of `m`.
std::vector<CGeoPoint> Plan(const CGeoPoint& m, std::initializer_list<std::pair<double, double>> points)
{
  std::vector<CGeoPoint> out;
  for (const auto& [ahead, right] : points)
    out.push_back(Moved(m, ahead, right, 0.0));
  return out;
}

// Points (ahead, up) in the vertical plane through `m`.
std::vector<CGeoPoint> Side(const CGeoPoint& m, std::initializer_list<std::pair<double, double>> points)
{
  std::vector<CGeoPoint> out;
  for (const auto& [ahead, up] : points)
    out.push_back(Moved(m, ahead, 0.0, up));
  return out;
}

// The rectangle from (a1, r1) to (a2, r2) in the plane of `m`.
std::vector<CGeoPoint> Rectangle(const CGeoPoint& m, double a1, double r1, double a2, double r2)
{
  return Plan(m, {{a1, r1}, {a2, r1}, {a2, r2}, {a1, r2}});
}

// A grid point through a section view's transform.
POINT ToWindow(CGeoPoint grid, CGeo7PTrans& viewTrans)
{
  geo_nee p{};
  grid.GetGrid(p);
  viewTrans.Transform(p);
  return POINT{static_cast<LONG>(p.east), static_cast<LONG>(p.north)};
}

CGeoPoint ToGrid(CGeoPoint local, CGeo7PTrans& trans)
{
  local.GridTransform(trans);
  return local;
}

} // namespace elevating_scraper_drawing

using namespace elevating_scraper_drawing;

CGeo7PTrans CElevatingScraper::BowlFrame()
{
  // The position pass moves the bowl under the machine lock.
  CSingleLock pass(&m_machineLock, TRUE);
  return m_scraper ? m_scraper->Trans() : m_bodyTrans;
}

std::vector<CGeoPoint> CElevatingScraper::ProfileCircle(int index)
{
  std::lock_guard<std::mutex> hold(m_drawingLock);
  switch (index) {
  case 0:
    return m_frontWheel;
  case 1:
    return m_rearWheel;
  case 2:
    return m_frontHub;
  case 3:
    return m_rearHub;
  default:
    return {};
  }
}

void CElevatingScraper::CreateDrawingPolys()
{
  if (!m_scraper)
    return;
  CGeoPoint m;
  m_scraper->MidEdge(m, false);
  std::vector<CGeoPoint> frontWheel, rearWheel, frontHub, rearHub;
  const double up = m.Elevation() + kWheelAbove;
  CreateProfileViewCircle(m.Northing() + kFrontWheelAhead, up, kWheelRadius, frontWheel, m.Easting());
  CreateProfileViewCircle(m.Northing() + kRearWheelAhead, up, kWheelRadius, rearWheel, m.Easting());
  CreateProfileViewCircle(m.Northing() + kFrontWheelAhead, up, kHubRadius, frontHub, m.Easting());
  CreateProfileViewCircle(m.Northing() + kRearWheelAhead, up, kHubRadius, rearHub, m.Easting());
  std::lock_guard<std::mutex> hold(m_drawingLock);
  m_frontWheel = std::move(frontWheel);
  m_rearWheel = std::move(rearWheel);
  m_frontHub = std::move(frontHub);
  m_rearHub = std::move(rearHub);
}

void CElevatingScraper::DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view)
{
  if (!dc || !m_scraper)
    return;
  Tools tools(dc, background);
  CBrush bodyBrush, propulsionBrush;
  CGeo7PTrans frame = BowlFrame();
  CGeoPoint m;
  m_scraper->MidEdge(m, false);
  const double w = m_scraper->Width() / 2.0;

  tools.Brush(GetPropulsionBrush(&propulsionBrush));
  for (const auto& [back, front] : {std::pair{-4.5, -2.7}, std::pair{1.0, 2.8}})
    for (const auto& [left, right] : {std::pair{-w - 0.2, -w + 0.5}, std::pair{w - 0.5, w + 0.2}}) {
      std::vector<CGeoPoint> wheel = Rectangle(m, back, left, front, right);
      DrawPlanViewPolygon(dc, toWindow, view, wheel, frame);
    }

  tools.Brush(GetBodyBrush(&bodyBrush));
  std::vector<CGeoPoint> frontFrame =
      Plan(m, {{1.9, -w}, {4.3, -w}, {4.3, 0.0}, {4.8, 0.0}, {4.8, w - 0.3}, {4.0, w}, {1.9, w}});
  DrawPlanViewPolygon(dc, toWindow, view, frontFrame, frame);
  std::vector<CGeoPoint> cabSide = Plan(m, {{3.1, -w}, {3.1, 0.0}});
  DrawPlanViewPolyline(dc, toWindow, view, cabSide, frame);
  std::vector<CGeoPoint> cabBack = Plan(m, {{3.1, 0.0}, {4.3, 0.0}});
  DrawPlanViewPolyline(dc, toWindow, view, cabBack, frame);
  std::vector<CGeoPoint> bowl = Rectangle(m, -3.6, -w, 0.0, w);
  DrawPlanViewPolygon(dc, toWindow, view, bowl, frame);
  std::vector<CGeoPoint> beam = Rectangle(m, 0.2, -0.4, 2.9, 0.4);
  DrawPlanViewPolygon(dc, toWindow, view, beam, frame);

  if (*RenderFlags() & kRenderCrossHair) {
    CPen crossHair;
    crossHair.CreatePen(PS_SOLID, kCrossHairPenWidth, tools.Colour());
    tools.Pen(crossHair);
    DrawPlanViewCrossHairsAtPPOI(dc, toWindow, view, frame);
    tools.OutlinePen();
  }
}

void CElevatingScraper::DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc || !m_scraper)
    return;
  Tools tools(dc, background);
  CBrush bodyBrush, propulsionBrush;
  CGeo7PTrans frame = BowlFrame();
  CGeoPoint m;
  m_scraper->MidEdge(m, false);

  tools.Brush(GetBodyBrush(&bodyBrush));
  for (std::vector<CGeoPoint> shape : {Side(m, {{0.0, 0.0}, {-3.4, 0.18}, {-3.6, 1.8}, {0.2, 1.8}}),
                                       Side(m, {{1.0, 0.9}, {4.8, 0.9}, {4.8, 2.25}, {1.0, 2.25}}),
                                       Side(m, {{4.3, 2.25}, {4.3, 3.15}, {3.1, 3.15}, {3.1, 2.25}})})
    DrawProfileViewPolygon(dc, shape, frame, viewTrans);

  tools.Brush(GetPropulsionBrush(&propulsionBrush));
  for (int wheel : {0, 1}) {
    std::vector<CGeoPoint> circle = ProfileCircle(wheel);
    DrawProfileViewPolygon(dc, circle, frame, viewTrans);
  }
  tools.Brush(&bodyBrush);
  for (int hub : {2, 3}) {
    std::vector<CGeoPoint> circle = ProfileCircle(hub);
    DrawProfileViewPolygon(dc, circle, frame, viewTrans);
  }
}

void CElevatingScraper::DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc || !m_scraper)
    return;
  CScraper& bowl = *m_scraper;
  CGeo7PTrans frame = BowlFrame();
  const double h = bowl.Width() / 3.0;
  const bool noLocalisation = m_primarySensor->IsLocalizationRequiredAndNotAvailable();
  CGeoPoint leftGrid, rightGrid, left, right, m;
  bowl.LeftEdge(leftGrid, true, false);
  bowl.RightEdge(rightGrid, true, false);
  bowl.LeftEdge(left, false, false);
  bowl.RightEdge(right, false, false);
  bowl.MidEdge(m, false);
  {
    Tools tools(dc, background);
    CBrush bodyBrush;
    const auto polygon = [&](std::vector<CGeoPoint> local) {
      std::vector<POINT> window;
      for (CGeoPoint& p : local)
        window.push_back(ToWindow(ToGrid(p, frame), viewTrans));
      dc->Polygon(window.data(), static_cast<int>(window.size()));
    };
    tools.Brush(GetBodyBrush(&bodyBrush));
    polygon({left, right, Moved(right, 0.0, 0.0, h), Moved(left, 0.0, 0.0, h)});

    if (!noLocalisation) {
      const double mastTop = h - bowl.SensorOffsetAbove();
      const auto at = [&](double r, double z) { return Moved(m, 0.0, r, z); };
      polygon({at(-kMastHalfWidth, 0.0), at(kMastHalfWidth, 0.0), at(kMastHalfWidth, mastTop),
               at(-kMastHalfWidth, mastTop)});
      polygon({at(-kPlateHalfWidth, -kPlateDepth), at(kPlateHalfWidth, -kPlateDepth),
               at(kPlateHalfWidth, 0.0), at(-kPlateHalfWidth, 0.0)});
      if (BladeControlInUse()) {
        CPen redPen;
        redPen.CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
        CBrush redBrush;
        redBrush.CreateSolidBrush(RGB(255, 0, 0));
        const POINT c =
            ToWindow(ToGrid(Moved(m, 0.0, bowl.ElevControlOffsetFromMidPoint(), 0.0), frame), viewTrans);
        tools.Pen(redPen);
        tools.Brush(&redBrush);
        const std::array<POINT, 3> mark = {c, POINT{c.x - kTriangleHalfWidth, c.y - kTriangleHeight},
                                           POINT{c.x + kTriangleHalfWidth, c.y - kTriangleHeight}};
        dc->Polygon(mark.data(), static_cast<int>(mark.size()));
        tools.OutlinePen();
      }
    }
  }
  DrawSectionViewText(dc, leftGrid, rightGrid);
}
