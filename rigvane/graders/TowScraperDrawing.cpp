// The tow scraper in the views: the tractor with its wheels, drawbar and the bowls' cutting edges
// in plan; each bowl's outline with its wheel and hub in profile; the selected bowl's section
// with its mast, antennas and elevation control mark. Without a valid front position a machine
// with two bowls draws the front from the rear bowl moved ahead by the antennas' separation, in
// the plan and the profile alike.
#include "rigvane/graders/TowScraper.h"

#include "dovrel/implements/Scraper.h"
#include "dovrel/sensor/PositionSensor.h"
#include "morvath/Geo7PTrans.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "rigvane/machine/OutlineTools.h"

#include <array>

namespace tow_scraper_drawing {

namespace {

// The render flag that asks for the cross hairs at the primary point of interest.
constexpr DWORD kRenderCrossHair = 1u << 1;
constexpr int kCrossHairPenWidth = 3;

// Profile circles: centres 3.0 behind and 0.7 above the wheel centre point.
constexpr double kWheelBehind = 3.0;
constexpr double kWheelAbove = 0.7;
constexpr double kWheelRadius = 0.7;
constexpr double kHubRadius = 0.3;

// Plan: the tractor's wheels (1.6 long, 0.4 wide) at two axles ahead of the bowl's middle edge,
// four across each; the drawbar and the body; the cutting edge's depth.
constexpr double kWheelLength = 1.6;
constexpr double kWheelWidth = 0.4;
constexpr std::array<double, 2> kAxlesAhead = {2.5 + 0.1 + 0.8, 2.5 + 0.1 + 2.6 + 0.8};
constexpr std::array<double, 4> kWheelsRight = {-0.75 + 0.2 - 0.4, -0.75 + 0.2 - 0.84, 0.75 - 0.2,
                                                0.75 - 0.2 + 0.44};
constexpr double kEdgeDepth = 0.3;

// Profile outline: behind the mid edge, its top and its front.
constexpr double kOutlineBack = 2.0;
constexpr double kOutlineTopBack = 2.5;
constexpr double kOutlineTopAhead = 0.5;
constexpr double kOutlineHeight = 1.2;

// Section marks: the mast's and the antenna's half widths, the antenna's depth, the control
// triangle in pixels.
constexpr double kMastHalfWidth = 0.04;
constexpr double kAntennaHalfWidth = 0.07;
constexpr double kAntennaDepth = 0.03;
constexpr int kTriangleHalfWidth = 6;
constexpr int kTriangleHeight = 16;

CGeoPoint Moved(CGeoPoint p, double ahead, double right, double up)
{
  return CGeoPoint(p.Northing() + ahead, p.Easting() + right, p.Elevation() + up);
}

// The rectangle from corner (a1, r1) to (a2, r2) relative to `b`, corners in drawing order.
std::vector<CGeoPoint> Rectangle(const CGeoPoint& b, double a1, double r1, double a2, double r2)
{
  return {Moved(b, a1, r1, 0.0), Moved(b, a2, r1, 0.0), Moved(b, a2, r2, 0.0), Moved(b, a1, r2, 0.0)};
}

using Tools = machine_drawing::OutlineTools;

// A grid point through the view's transform: (x, y) from the axes the view shows.
POINT ToWindow(CGeoPoint grid, CGeo7PTrans& viewTrans, bool section)
{
  geo_nee p{};
  grid.GetGrid(p);
  viewTrans.Transform(p);
  return POINT{static_cast<LONG>(section ? p.east : p.elev), static_cast<LONG>(p.north)};
}

// A bowl-frame point on the grid.
CGeoPoint ToGrid(CGeoPoint local, CGeo7PTrans& trans)
{
  local.GridTransform(trans);
  return local;
}

} // namespace

} // namespace tow_scraper_drawing

using namespace tow_scraper_drawing;

// ---- Outlines ----

void CTowScraper::CreateDrawingPolys()
{
  if (!m_frontScraper)
    return;
  CScraper& front = *m_frontScraper;
  const double frontHeight = -front.SensorOffsetAbove();
  const double rearHeight = m_rearScraper ? -m_rearScraper->SensorOffsetAbove() : 0.0;
  const double frontSide = front.Width() / 2.0;
  const double rearSide = (m_rearScraper ? m_rearScraper->Width() : front.Width()) / 2.0;
  std::vector<CGeoPoint> frontWheel, rearWheel, frontHub, rearHub;
  CreateProfileViewCircle(-kWheelBehind, frontHeight + kWheelAbove, kWheelRadius, frontWheel, frontSide);
  CreateProfileViewCircle(-kWheelBehind, rearHeight + kWheelAbove, kWheelRadius, rearWheel, rearSide);
  CreateProfileViewCircle(-kWheelBehind, frontHeight + kWheelAbove, kHubRadius, frontHub, frontSide);
  CreateProfileViewCircle(-kWheelBehind, rearHeight + kWheelAbove, kHubRadius, rearHub, rearSide);
  std::lock_guard hold(m_drawingLock);
  m_frontWheelCircle = std::move(frontWheel);
  m_rearWheelCircle = std::move(rearWheel);
  m_frontHubCircle = std::move(frontHub);
  m_rearHubCircle = std::move(rearHub);
}

std::vector<CGeoPoint> CTowScraper::DrawingCircle(bool rear, bool hub)
{
  std::lock_guard hold(m_drawingLock);
  return hub ? (rear ? m_rearHubCircle : m_frontHubCircle) : (rear ? m_rearWheelCircle : m_frontWheelCircle);
}

CGeo7PTrans CTowScraper::BowlFrame(CScraper& bowl)
{
  CSingleLock pass(&m_machineLock, TRUE);
  return bowl.Trans();
}

bool CTowScraper::FrontFromRear()
{
  return m_rearScraper && !m_primarySensor->PositionDataValid(true);
}

// ---- Plan ----

void CTowScraper::DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view)
{
  if (!dc || !m_frontScraper)
    return;
  Tools tools(dc, background);
  CBrush bodyBrush, propulsionBrush;

  // The tractor hangs on the front bowl, or on the rear bowl moved ahead.
  const bool fromRear = FrontFromRear();
  CScraper& reference = fromRear ? *m_rearScraper : *m_frontScraper;
  CGeo7PTrans frame = BowlFrame(reference);
  CGeoPoint b;
  reference.MidEdge(b, false);
  if (fromRear)
    b = Moved(b, ScraperSeparation(), 0.0, 0.0);

  tools.Brush(GetPropulsionBrush(&propulsionBrush));
  for (double a : kAxlesAhead)
    for (double r : kWheelsRight) {
      std::vector<CGeoPoint> wheel = Rectangle(b, a, r, a - kWheelLength, r + kWheelWidth);
      DrawPlanViewPolygon(dc, toWindow, view, wheel, frame);
    }
  tools.Brush(GetBodyBrush(&bodyBrush));
  std::vector<CGeoPoint> drawbar = Rectangle(b, 2.0, -0.4, 5.8, 0.4);
  DrawPlanViewPolygon(dc, toWindow, view, drawbar, frame);
  std::vector<CGeoPoint> tractor = Rectangle(b, 2.5, -0.75, 4.15, 0.75);
  DrawPlanViewPolygon(dc, toWindow, view, tractor, frame);

  // The cutting edges, each in its own bowl's frame.
  const auto edge = [&](CScraper& bowl, CGeo7PTrans& trans) {
    CGeoPoint left, right;
    bowl.LeftEdge(left, false, false);
    bowl.RightEdge(right, false, false);
    std::vector<CGeoPoint> quad = {left, right, Moved(right, -kEdgeDepth, 0.0, 0.0),
                                   Moved(left, -kEdgeDepth, 0.0, 0.0)};
    DrawPlanViewPolygon(dc, toWindow, view, quad, trans);
  };
  edge(*m_frontScraper, frame);
  if (m_rearScraper) {
    CGeo7PTrans rearFrame = BowlFrame(*m_rearScraper);
    edge(*m_rearScraper, rearFrame);
  }

  if (*RenderFlags() & kRenderCrossHair) {
    CPen crossHair;
    crossHair.CreatePen(PS_SOLID, kCrossHairPenWidth, tools.Colour());
    tools.Pen(crossHair);
    CGeo7PTrans selected = BowlFrame(*static_cast<CScraper*>(Implement()));
    DrawPlanViewCrossHairsAtPPOI(dc, toWindow, view, selected);
    tools.OutlinePen();
  }
}

// ---- Profile ----

void CTowScraper::DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc || !m_frontScraper)
    return;
  Tools tools(dc, background);
  CBrush bodyBrush, propulsionBrush;
  const bool fromRear = FrontFromRear();
  const auto drawBowl = [&](bool rear) {
    CScraper& bowl = rear || fromRear ? *m_rearScraper : *m_frontScraper;
    CGeo7PTrans frame = BowlFrame(bowl);
    CGeoPoint middle;
    bowl.MidEdge(middle, false);
    // The front from the rear bowl: its outline at the rear's middle edge moved ahead.
    if (!rear && fromRear)
      middle = Moved(middle, ScraperSeparation(), 0.0, 0.0);
    const std::array<CGeoPoint, 4> outline = {
        ToGrid(middle, frame), ToGrid(Moved(middle, -kOutlineBack, 0.0, 0.0), frame),
        ToGrid(Moved(middle, -kOutlineTopBack, 0.0, kOutlineHeight), frame),
        ToGrid(Moved(middle, kOutlineTopAhead, 0.0, kOutlineHeight), frame)};
    std::array<POINT, 4> window{};
    for (size_t i = 0; i < outline.size(); ++i)
      window[i] = ToWindow(outline[i], viewTrans, false);
    tools.Brush(GetBodyBrush(&bodyBrush));
    dc->Polygon(window.data(), static_cast<int>(window.size()));

    // The circles sit in the bowl's frame; the moved front takes them along.
    std::vector<CGeoPoint> wheel = DrawingCircle(rear, false);
    std::vector<CGeoPoint> hub = DrawingCircle(rear, true);
    if (!rear && fromRear) {
      for (std::vector<CGeoPoint>* circle : {&wheel, &hub})
        for (CGeoPoint& p : *circle)
          p = Moved(p, ScraperSeparation(), 0.0, 0.0);
    }
    tools.Brush(GetPropulsionBrush(&propulsionBrush));
    DrawProfileViewPolygon(dc, wheel, frame, viewTrans);
    tools.Brush(&bodyBrush);
    DrawProfileViewPolygon(dc, hub, frame, viewTrans);
  };
  drawBowl(false);
  if (m_rearScraper)
    drawBowl(true);
}

// ---- Section ----

void CTowScraper::DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc || !m_frontScraper)
    return;
  CImplement& selected = *Implement();
  CGeo7PTrans frame = BowlFrame(*static_cast<CScraper*>(&selected));
  const double h = m_frontScraper->Width() / 3.0;
  const bool noLocalisation = m_primarySensor->IsLocalizationRequiredAndNotAvailable();

  // The edges on the grid, for the blade section and the section text.
  CGeoPoint leftGrid, rightGrid, left, right;
  selected.LeftEdge(leftGrid, true, false);
  selected.RightEdge(rightGrid, true, noLocalisation);
  selected.LeftEdge(left, false, false);
  selected.RightEdge(right, false, noLocalisation);
  {
    Tools tools(dc, background);
    CBrush bodyBrush;
    CPen redPen;
    redPen.CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    CBrush redBrush;
    redBrush.CreateSolidBrush(RGB(255, 0, 0));

    const auto polygon = [&](std::vector<CGeoPoint> localPoints) {
      std::vector<POINT> window;
      for (CGeoPoint& p : localPoints)
        window.push_back(ToWindow(ToGrid(p, frame), viewTrans, true));
      dc->Polygon(window.data(), static_cast<int>(window.size()));
    };

    // The blade section: both edges, and the same raised by H.
    tools.Brush(GetBodyBrush(&bodyBrush));
    const POINT leftWindow = ToWindow(leftGrid, viewTrans, true);
    const POINT rightWindow = ToWindow(rightGrid, viewTrans, true);
    std::array<POINT, 4> blade = {leftWindow, rightWindow,
                                  ToWindow(ToGrid(Moved(right, 0.0, 0.0, h), frame), viewTrans, true),
                                  ToWindow(ToGrid(Moved(left, 0.0, 0.0, h), frame), viewTrans, true)};
    dc->Polygon(blade.data(), static_cast<int>(blade.size()));

    if (!noLocalisation) {
      const double mastTop = h - selected.SensorOffsetAbove();
      const auto at = [](double right, double up) { return CGeoPoint(0.0, right, up); };
      polygon({at(-kMastHalfWidth, 0.0), at(kMastHalfWidth, 0.0), at(kMastHalfWidth, mastTop),
               at(-kMastHalfWidth, mastTop)});
      polygon({at(-kAntennaHalfWidth, -kAntennaDepth), at(kAntennaHalfWidth, -kAntennaDepth),
               at(kAntennaHalfWidth, 0.0), at(-kAntennaHalfWidth, 0.0)});
      if (selected.AuxSensorOffsetAbove() != GEO_UNSET) {
        CGeoPoint aux = Moved(right, 0.0, selected.AuxSensorOffsetRight(), selected.AuxSensorOffsetAbove());
        polygon({Moved(aux, 0.0, -kAntennaHalfWidth, -kAntennaDepth),
                 Moved(aux, 0.0, kAntennaHalfWidth, -kAntennaDepth), Moved(aux, 0.0, kAntennaHalfWidth, 0.0),
                 Moved(aux, 0.0, -kAntennaHalfWidth, 0.0)});
        const double bottom = right.Elevation() + h;
        polygon({CGeoPoint(aux.Northing(), aux.Easting() - kMastHalfWidth, aux.Elevation()),
                 CGeoPoint(aux.Northing(), aux.Easting() + kMastHalfWidth, aux.Elevation()),
                 CGeoPoint(aux.Northing(), aux.Easting() + kMastHalfWidth, bottom),
                 CGeoPoint(aux.Northing(), aux.Easting() - kMastHalfWidth, bottom)});
      }
      if (BladeControlInUse()) {
        CGeoPoint middle;
        selected.MidEdge(middle, false);
        const POINT c =
            ToWindow(ToGrid(Moved(middle, 0.0, selected.ElevControlOffsetFromMidPoint(), 0.0), frame),
                     viewTrans, true);
        tools.Pen(redPen);
        tools.Brush(&redBrush);
        const std::array<POINT, 3> mark = {c, POINT{c.x - kTriangleHalfWidth, c.y - kTriangleHeight},
                                           POINT{c.x + kTriangleHalfWidth, c.y - kTriangleHeight}};
        dc->Polygon(mark.data(), static_cast<int>(mark.size()));
        tools.OutlinePen();
      }
    }
  }
  // Pen and brush are back: the text goes beside the edges.
  DrawSectionViewText(dc, leftGrid, rightGrid);
}
