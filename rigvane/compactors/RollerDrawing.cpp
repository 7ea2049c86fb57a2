// The two-drum roller's views: the drums in the propulsion colour, frame and body in the body
// colour, outlined in the complement of the view's background.
#include "rigvane/compactors/RollerOutlines.h"

#include "dovrel/implement/Implement.h"
#include "morvath/Geo7PTrans.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "zentha/DrawingHelpers.h"

namespace roller_drawing {

// Pens: outlines one pixel wide, cross-hairs three; the profile's cross-hair arms reach 20
// device units either side of the point of interest.
constexpr int kOutlinePen = 1;
constexpr int kCrossHairPen = 3;
constexpr int kCrossHairArm = 20;
// Render flags: bit 0 draws the machine transparent (no fill), bit 1 adds the cross-hair.
constexpr DWORD kRenderTransparent = 0x1;
constexpr DWORD kRenderCrossHair = 0x2;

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

CGeoPoint Raised(const CGeoPoint& point, double up)
{
  CGeoPoint p = point;
  return CGeoPoint(p.Northing(), p.Easting(), p.Elevation() + up);
}

// A grid point through a view transformation to truncated device coordinates: x from the
// easting (section views) or the elevation (profile views), y from the northing.
POINT ViewPoint(geo_nee p, CGeo7PTrans& view, bool profile)
{
  view.Transform(p);
  return POINT{static_cast<LONG>(profile ? p.elev : p.east), static_cast<LONG>(p.north)};
}

} // namespace roller_drawing

using namespace roller_drawing;

namespace roller_outlines {

void DrawPlan(CMachine& machine, CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view,
              Outlines& outlines, CGeo7PTrans& body)
{
  RestoreTools restore(dc);
  const COLORREF outline = _complementarycolor(background);
  CPen pen;
  pen.CreatePen(PS_SOLID, kOutlinePen, outline);
  CBrush bodyBrush, propulsionBrush;
  dc->SelectObject(&pen);
  dc->SelectObject(machine.GetPropulsionBrush(&propulsionBrush));
  machine.DrawPlanViewPolygon(dc, toWindow, view, outlines[kPlanFirstDrum], body);
  machine.DrawPlanViewPolygon(dc, toWindow, view, outlines[kPlanSecondDrum], body);
  dc->SelectObject(machine.GetBodyBrush(&bodyBrush));
  machine.DrawPlanViewPolygon(dc, toWindow, view, outlines[kPlanFrame], body);

  if (*machine.RenderFlags() & kRenderCrossHair) {
    CPen crossHair;
    crossHair.CreatePen(PS_SOLID, kCrossHairPen, outline);
    dc->SelectObject(&crossHair);
    machine.DrawPlanViewCrossHairsAtPPOI(dc, toWindow, view, body);
    dc->SelectObject(&pen);
  }
}

void DrawProfile(CMachine& machine, CDC* dc, COLORREF background, CGeo7PTrans& viewTrans, Outlines& outlines,
                 CGeo7PTrans& body, bool crossOnlyWithFlag)
{
  RestoreTools restore(dc);
  const COLORREF outline = _complementarycolor(background);
  CPen pen, crossHair;
  pen.CreatePen(PS_SOLID, kOutlinePen, outline);
  crossHair.CreatePen(PS_SOLID, kCrossHairPen, outline);
  CBrush bodyBrush, propulsionBrush;
  dc->SelectObject(&pen);
  dc->SelectObject(machine.GetPropulsionBrush(&propulsionBrush));
  machine.DrawProfileViewPolygon(dc, outlines[kProfileFirstDrum], body, viewTrans);
  machine.DrawProfileViewPolygon(dc, outlines[kProfileSecondDrum], body, viewTrans);
  dc->SelectObject(machine.GetBodyBrush(&bodyBrush));
  machine.DrawProfileViewPolygon(dc, outlines[kProfileFrontBody], body, viewTrans);
  machine.DrawProfileViewPolygon(dc, outlines[kProfileRearBody], body, viewTrans);

  if (crossOnlyWithFlag && !(*machine.RenderFlags() & kRenderCrossHair))
    return;
  if (!(*machine.RenderFlags() & kRenderTransparent))
    dc->SelectStockObject(BLACK_BRUSH);
  dc->SelectObject(&crossHair);
  CGeoPoint point(0.0, 0.0, 0.0);
  machine.PrimaryPointOfInterest(point, false);
  geo_nee p{};
  point.GetGrid(p);
  body.Transform(p);
  const POINT at = ViewPoint(p, viewTrans, true);
  dc->MoveTo(at.x - kCrossHairArm, at.y);
  dc->LineTo(at.x + kCrossHairArm, at.y);
  dc->MoveTo(at.x, at.y - kCrossHairArm);
  dc->LineTo(at.x, at.y + kCrossHairArm);
}

void DrawSection(CMachine& machine, CDC* dc, COLORREF background, CGeo7PTrans& viewTrans, CImplement& drum,
                 CGeo7PTrans& drumFrame, bool localisationMissing)
{
  const double half = drum.Width() / 2.0;
  // The drum seen along the machine: its edge on the ground in grid, and the same edge in the
  // drum's frame raised by half the drum's width, taken to grid by the drum's frame.
  CGeoPoint lowerLeft, lowerRight, left, right;
  drum.LeftEdge(lowerLeft, true, false);
  drum.RightEdge(lowerRight, true, false);
  drum.RightEdge(right, false, false);
  drum.LeftEdge(left, false, localisationMissing);
  const auto raised = [&](const CGeoPoint& edge) {
    geo_nee p{};
    Raised(edge, half).GetGrid(p);
    drumFrame.Transform(p);
    return ViewPoint(p, viewTrans, false);
  };
  const auto ground = [&](CGeoPoint edge) {
    geo_nee p{};
    edge.GetGrid(p);
    return ViewPoint(p, viewTrans, false);
  };
  {
    RestoreTools restore(dc);
    CPen pen;
    pen.CreatePen(PS_SOLID, kOutlinePen, _complementarycolor(background));
    CBrush propulsionBrush;
    dc->SelectObject(&pen);
    dc->SelectObject(machine.GetPropulsionBrush(&propulsionBrush));
    POINT corners[] = {ground(lowerLeft), ground(lowerRight), raised(right), raised(left)};
    dc->Polygon(corners, 4);
  }
  machine.DrawSectionViewText(dc, lowerLeft, lowerRight);
}

} // namespace roller_outlines
