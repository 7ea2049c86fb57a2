// CAsphaltCompactor: the outlines of its drawing (the shared roller shapes fitted to the first
// drum and the body length) and their drawing in the plan, profile and section views: the drums
// in the propulsion colour, frame and body in the body colour, outlined in the complement of the
// view's background.
#include "rigvane/compactors/AsphaltCompactor.h"

#include "dovrel/implement/CompactorDrum.h"
#include "dovrel/sensor/PositionSensor.h"
#include "morvath/Geo7PTrans.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "rigvane/compactors/RollerOutlines.h"
#include "zentha/DrawingHelpers.h"

#include <array>
#include <mutex>

namespace {

// Pens: outlines one pixel wide, cross-hairs three; the profile's cross-hair arms reach 20
// device units either side of the point of interest.
constexpr int kOutlinePen = 1;
constexpr int kCrossHairPen = 3;
constexpr int kCrossHairArm = 20;
// Render flags: bit 0 draws the machine transparent (no fill), bit 1 adds the plan cross-hair.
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

} // namespace

void CAsphaltCompactor::CreateDrawingPolys()
{
  std::array<std::vector<CGeoPoint>, kOutlineCount> outlines;
  if (m_firstDrum) {
    // The shared roller outlines are in this class's outline order.
    static_assert(static_cast<int>(kOutlineCount) == static_cast<int>(roller_outlines::kCount));
    auto built = roller_outlines::Build(*m_firstDrum, BodyLength());
    for (int i = 0; i < kOutlineCount; ++i)
      outlines[i] = std::move(built[i]);
  }
  std::lock_guard<std::mutex> hold(m_outlineLock);
  m_outlines = std::move(outlines);
}

std::vector<CGeoPoint> CAsphaltCompactor::DrawingOutline(int index)
{
  if (index < 0 || index >= kOutlineCount)
    return {};
  std::lock_guard<std::mutex> hold(m_outlineLock);
  return m_outlines[index];
}

std::array<std::vector<CGeoPoint>, CAsphaltCompactor::kOutlineCount> CAsphaltCompactor::Outlines()
{
  std::lock_guard<std::mutex> hold(m_outlineLock);
  return m_outlines;
}

void CAsphaltCompactor::DrawingFrames(CGeo7PTrans& body, CGeo7PTrans& drum)
{
  // The position pass moves both frames under the machine lock.
  CSingleLock pass(&m_machineLock, TRUE);
  body = m_bodyTrans;
  drum = m_firstDrum ? m_firstDrum->Trans() : m_bodyTrans;
}

void CAsphaltCompactor::DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view)
{
  if (!dc || !m_firstDrum)
    return;
  CGeo7PTrans body, drum;
  DrawingFrames(body, drum);
  std::array<std::vector<CGeoPoint>, kOutlineCount> outlines = Outlines();
  RestoreTools restore(dc);
  const COLORREF outline = _complementarycolor(background);
  CPen pen;
  pen.CreatePen(PS_SOLID, kOutlinePen, outline);
  CBrush bodyBrush, propulsionBrush;
  dc->SelectObject(&pen);
  dc->SelectObject(GetPropulsionBrush(&propulsionBrush));
  DrawPlanViewPolygon(dc, toWindow, view, outlines[kPlanFirstDrumOutline], body);
  DrawPlanViewPolygon(dc, toWindow, view, outlines[kPlanSecondDrumOutline], body);
  dc->SelectObject(GetBodyBrush(&bodyBrush));
  DrawPlanViewPolygon(dc, toWindow, view, outlines[kPlanFrameOutline], body);

  if (*RenderFlags() & kRenderCrossHair) {
    CPen crossHair;
    crossHair.CreatePen(PS_SOLID, kCrossHairPen, outline);
    dc->SelectObject(&crossHair);
    DrawPlanViewCrossHairsAtPPOI(dc, toWindow, view, body);
    dc->SelectObject(&pen);
  }
}

void CAsphaltCompactor::DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc || !m_firstDrum)
    return;
  CGeo7PTrans body, drum;
  DrawingFrames(body, drum);
  std::array<std::vector<CGeoPoint>, kOutlineCount> outlines = Outlines();
  RestoreTools restore(dc);
  const COLORREF outline = _complementarycolor(background);
  CPen pen, crossHair;
  pen.CreatePen(PS_SOLID, kOutlinePen, outline);
  crossHair.CreatePen(PS_SOLID, kCrossHairPen, outline);
  CBrush bodyBrush, propulsionBrush;
  dc->SelectObject(&pen);
  dc->SelectObject(GetPropulsionBrush(&propulsionBrush));
  DrawProfileViewPolygon(dc, outlines[kProfileFirstDrumOutline], body, viewTrans);
  DrawProfileViewPolygon(dc, outlines[kProfileSecondDrumOutline], body, viewTrans);
  dc->SelectObject(GetBodyBrush(&bodyBrush));
  DrawProfileViewPolygon(dc, outlines[kProfileFrontBodyOutline], body, viewTrans);
  DrawProfileViewPolygon(dc, outlines[kProfileRearBodyOutline], body, viewTrans);

  if (!(*RenderFlags() & kRenderTransparent))
    dc->SelectStockObject(BLACK_BRUSH);
  dc->SelectObject(&crossHair);
  CGeoPoint point(0.0, 0.0, 0.0);
  PrimaryPointOfInterest(point, false);
  geo_nee p{};
  point.GetGrid(p);
  body.Transform(p);
  const POINT at = ViewPoint(p, viewTrans, true);
  dc->MoveTo(at.x - kCrossHairArm, at.y);
  dc->LineTo(at.x + kCrossHairArm, at.y);
  dc->MoveTo(at.x, at.y - kCrossHairArm);
  dc->LineTo(at.x, at.y + kCrossHairArm);
}

void CAsphaltCompactor::DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc || !m_firstDrum)
    return;
  CGeo7PTrans body, drum;
  DrawingFrames(body, drum);
  const double half = m_firstDrum->Width() / 2.0;
  // The first drum seen along the machine: its edge on the ground in grid, and the same edge in
  // the drum's frame raised by half the drum's width, taken to grid by the drum's frame.
  CGeoPoint lowerLeft, lowerRight, left, right;
  m_firstDrum->LeftEdge(lowerLeft, true, false);
  m_firstDrum->RightEdge(lowerRight, true, false);
  m_firstDrum->RightEdge(right, false, false);
  const bool localisationMissing =
      m_primarySensor && m_primarySensor->IsLocalizationRequiredAndNotAvailable();
  m_firstDrum->LeftEdge(left, false, localisationMissing);
  const auto raised = [&](const CGeoPoint& edge) {
    geo_nee p{};
    Raised(edge, half).GetGrid(p);
    drum.Transform(p);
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
    dc->SelectObject(GetPropulsionBrush(&propulsionBrush));
    POINT corners[] = {ground(lowerLeft), ground(lowerRight), raised(right), raised(left)};
    dc->Polygon(corners, 4);
  }
  DrawSectionViewText(dc, lowerLeft, lowerRight);
}
