// The surface miner in the plan, profile and section views. A draw holds the machine's pass lock:
// the event thread moves the drum's frames and the receivers' positions within a pass.
#include "rigvane/graders/SurfaceMiner.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/implement/CuttingHead.h"
#include "dovrel/propulsion/4Track.h"
#include "morvath/Geo7PTrans.h"
#include "pemrin/QuantityUnits.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "tessam/GeoSurfaceIterator.h"
#include "tessam/road/GeoRoadIterator.h"
#include "zentha/DrawingHelpers.h"

#include <array>

namespace surface_miner_drawing {
namespace {

constexpr COLORREF kTrackFill = RGB(80, 80, 80);
constexpr COLORREF kDrumLine = RGB(160, 160, 160);
constexpr COLORREF kProfileLine = RGB(50, 50, 50);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr int kDrumPenWidth = 4;
constexpr int kProfilePenWidth = 3;
constexpr double kDrumDepth = 0.3; // the plan view's drum, metres behind its edge line
constexpr int kCross = 10;         // half-length of the plan view's crosses, pixels
constexpr int kMark = 7;           // the section view's triangles, pixels on each side
constexpr RECT kSlopeText = {100, 200, 180, 180};

// After the view transform the window's x is in east and its y in north. The casts cut fractions
// toward zero, so 12.9 becomes 12.
POINT SectionPixel(const geo_nee& p) { return POINT{static_cast<LONG>(p.east), static_cast<LONG>(p.north)}; }

geo_nee Through(const CGeoPoint& point, CGeo7PTrans& trans)
{
  geo_nee p{};
  CGeoPoint copy = point;
  copy.GetGrid(p);
  trans.Transform(p);
  return p;
}

void Cross(CDC& dc, POINT at)
{
  dc.MoveTo(at.x - kCross, at.y);
  dc.LineTo(at.x + kCross, at.y);
  dc.MoveTo(at.x, at.y - kCross);
  dc.LineTo(at.x, at.y + kCross);
}

// A triangle pointing down with its tip at `at`.
void DownMark(CDC& dc, POINT at)
{
  // Window y grows downward, so a tip at (100, 50) has its base above it, from (93, 43) to (107,
  // 43).
  std::array<POINT, 3> mark = {at, POINT{at.x - kMark, at.y - kMark}, POINT{at.x + kMark, at.y - kMark}};
  dc.Polygon(mark.data(), static_cast<int>(mark.size()));
}

CString Slope(bool known, double slope)
{
  const CQuantityUnits* units = CQuantityUnits::Instance();
  if (!known || !units)
    return L"---";
  wchar_t buffer[64] = {};
  return units->FormatGrade(slope, units->GradientPrecision(), buffer, 64);
}

// Selections put back when a drawing ends.
class Selection {
public:
  explicit Selection(CDC* dc) : m_dc(dc) {}
  ~Selection()
  {
    if (m_pen)
      m_dc->SelectObject(m_pen);
    if (m_brush)
      m_dc->SelectObject(m_brush);
  }
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;
  void Pen(CPen& pen)
  {
    // Only the first pen replaced is remembered. A second call gets back the pen set by the first,
    // and restoring that one would leave a drawing's own pen in the context.
    CPen* previous = m_dc->SelectObject(&pen);
    if (!m_pen)
      m_pen = previous;
  }
  void Brush(CBrush* brush)
  {
    if (!brush)
      return;
    CBrush* previous = m_dc->SelectObject(brush);
    if (!m_brush)
      m_brush = previous;
  }

private:
  CDC* m_dc;
  CPen* m_pen = nullptr;
  CBrush* m_brush = nullptr;
};

} // namespace
} // namespace surface_miner_drawing

using namespace surface_miner_drawing;

// Paints from the bottom up: the track parts, the drum's outline, then the crosses for steering
// points and receivers, so that later marks stay visible over earlier ones. Nothing is drawn
// without the drum, the tracks or the window mapping.
void CSurfaceMiner::DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view)
{
  if (!dc || !m_head || !m_tracks || !toWindow)
    return;
  CSingleLock pass(&m_machineLock, TRUE);
  Selection selection(dc);
  CPen outline;
  outline.CreatePen(PS_SOLID, 1, _complementarycolor(background));
  selection.Pen(outline);
  CBrush trackBrush;
  trackBrush.CreateSolidBrush(kTrackFill);
  selection.Brush(&trackBrush);
  // The two drum ends have separate frames. The track outlines all go through the left one and are
  // left out when it is null.
  CGeo7PTrans* leftTrans = m_head->LeftTrans();
  CGeo7PTrans* rightTrans = m_head->RightTrans();
  std::vector<CGeoPoint> part;
  for (int i = 0; leftTrans && i < m_tracks->NumberOfPlanParts(); ++i)
    if (m_tracks->PlanPart(i, part))
      DrawPlanViewPolygon(dc, toWindow, view, part, *leftTrans);

  const auto window = [&](const CGeoPoint& point, CGeo7PTrans* trans) {
    POINT at{};
    toWindow(view, point, trans, at);
    return at;
  };
  CPen drumPen;
  drumPen.CreatePen(PS_SOLID, kDrumPenWidth, kDrumLine);
  selection.Pen(drumPen);
  CGeoPoint left, right;
  m_head->LeftEdge(left, false, false);
  m_head->RightEdge(right, false, false);
  // North is ahead in the drum's frame, so taking 0.3 m off the northing moves the corner behind
  // the edge line: 0.0 becomes -0.3.
  const CGeoPoint leftBack(left.Northing() - kDrumDepth, left.Easting(), left.Elevation());
  const CGeoPoint rightBack(right.Northing() - kDrumDepth, right.Easting(), right.Elevation());
  // Polyline neither closes nor fills, so the first corner is repeated as the fifth point. Each
  // back corner uses the frame of its own end.
  const std::array<POINT, 5> drum = {window(left, leftTrans), window(right, rightTrans), window(rightBack, rightTrans),
                                     window(leftBack, leftTrans), window(left, leftTrans)};
  dc->Polyline(drum.data(), static_cast<int>(drum.size()));

  CPen red;
  red.CreatePen(PS_SOLID, 1, kRed);
  CGeoRoadIterator* road = m_tracks->SteeringSurfaceIterator();
  // The steering points are marked only while the tracks have a surface to steer by, and each only
  // when it has a 2D grid position. The receiver crosses further down do not depend on the road.
  if (road && road->Surface()) {
    selection.Pen(outline);
    for (CGeoPoint point :
         {m_tracks->FrontSoftWandPoint(), m_tracks->RearSoftWandPoint(), m_tracks->ControlPoint()})
      if (point.Ok2DGrid())
        Cross(*dc, window(point, nullptr));
  }
  selection.Pen(red);
  for (CGPS* receiver : {m_leftReceiver, m_rightReceiver}) {
    CGeoPoint position;
    if (receiver && receiver->GetPosition(position))
      Cross(*dc, window(position, nullptr));
  }
}

// The body goes down first, with the drum and tracks painted over it. All of them are placed by
// m_bodyTrans, unlike the plan view, which uses the drum's frames.
void CSurfaceMiner::DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc || !m_tracks)
    return;
  CSingleLock pass(&m_machineLock, TRUE);
  Selection selection(dc);
  CPen outline;
  outline.CreatePen(PS_SOLID, 1, _complementarycolor(background));
  selection.Pen(outline);
  CBrush bodyBrush;
  selection.Brush(GetBodyBrush(&bodyBrush));
  DrawProfileViewPolygon(dc, m_profileBody, m_bodyTrans, viewTrans);

  CBrush partBrush;
  partBrush.CreateSolidBrush(kTrackFill);
  selection.Brush(&partBrush);
  CPen partPen;
  partPen.CreatePen(PS_SOLID, kProfilePenWidth, kProfileLine);
  selection.Pen(partPen);
  DrawProfileViewPolygon(dc, m_profileDrum, m_bodyTrans, viewTrans);
  std::vector<CGeoPoint> part;
  for (int i = 0; i < m_tracks->NumberOfProfileParts(); ++i)
    if (m_tracks->ProfilePart(i, part))
      DrawProfileViewPolygon(dc, part, m_bodyTrans, viewTrans);
}

void CSurfaceMiner::DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc)
    return;
  CSingleLock pass(&m_machineLock, TRUE);
  Selection selection(dc);
  CPen outline;
  outline.CreatePen(PS_SOLID, 1, _complementarycolor(background));
  selection.Pen(outline);
  CBrush bodyBrush;
  selection.Brush(GetBodyBrush(&bodyBrush));
  SectionDrawBody(dc, viewTrans);
}

// Takes no lock itself and draws the body with whatever pen and brush are selected, so the caller
// must hold the pass lock and select the outline pen and body brush first, as DrawSectionToDC
// does.
void CSurfaceMiner::SectionDrawBody(CDC* dc, CGeo7PTrans& viewTrans)
{
  if (!dc || !m_head)
    return;
  CGeoPoint left, right;
  m_head->LeftEdge(left, true, false);
  m_head->RightEdge(right, true, false);
  // The body's top lies a third of its width above the drum's edges: a 2.4 m wide body rises 0.8 m
  // over each edge, so its top tilts with the drum.
  const double raise = m_bodyWidth / 3.0;
  const auto pixel = [&](const CGeoPoint& point) { return SectionPixel(Through(point, viewTrans)); };
  const POINT l = pixel(left), r = pixel(right);
  const std::array<POINT, 4> body = {
      l, r, pixel(CGeoPoint(right.Northing(), right.Easting(), right.Elevation() + raise)),
      pixel(CGeoPoint(left.Northing(), left.Easting(), left.Elevation() + raise))};
  dc->Polygon(body.data(), static_cast<int>(body.size()));

  double leftCross = 0.0, leftMain = 0.0, rightCross = 0.0, rightMain = 0.0;
  const bool leftKnown = m_head->GetLeftDesignSlopes(&m_primarySensor->ElevationIterator(), leftCross, leftMain);
  // Without a secondary sensor the right slope counts as unknown and is shown as dashes.
  const bool rightKnown = m_secondarySensor && m_head->GetRightDesignSlopes(&m_secondarySensor->ElevationIterator(),
                                                                             rightCross, rightMain);
  // DrawText takes a non-const rectangle, hence the copy. DT_BOTTOM rests the text on y = 180, and
  // DT_NOCLIP lets it run beyond the box.
  RECT box = kSlopeText;
  dc->DrawText(Slope(leftKnown, leftCross) + L"  " + Slope(rightKnown, rightCross), &box,
               DT_NOCLIP | DT_BOTTOM | DT_SINGLELINE);

  if (BladeControlInUse()) {
    // The elevation control point lies along L-R at half the width plus the head's offset.
    const double along = m_head->Width() / 2.0 + m_head->ElevControlOffsetFromMidPoint();
    const double width = m_head->Width();
    // The fraction of the way from the left edge to the right one: a width of 2.0 and an offset of
    // 0.5 give along = 1.5 and t = 0.75. A zero width takes the midpoint, which avoids the
    // division.
    const double t = width != 0.0 ? along / width : 0.5;
    const CGeoPoint at(left.Northing() + t * (right.Northing() - left.Northing()),
                       left.Easting() + t * (right.Easting() - left.Easting()),
                       left.Elevation() + t * (right.Elevation() - left.Elevation()));
    CPen bluePen;
    bluePen.CreatePen(PS_SOLID, 1, kBlue);
    CBrush blueBrush;
    blueBrush.CreateSolidBrush(kBlue);
    CPen* oldPen = dc->SelectObject(&bluePen);
    CBrush* oldBrush = dc->SelectObject(&blueBrush);
    DownMark(*dc, pixel(at));
    // The old pen and brush go back here because the blue ones are destroyed at the end of this
    // block.
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
  }
  // The edge marks come last, so they cover the blue one where they meet, as when an offset of
  // half the width puts t at 1.
  CPen redPen;
  redPen.CreatePen(PS_SOLID, 1, kRed);
  CBrush redBrush;
  redBrush.CreateSolidBrush(kRed);
  CPen* oldPen = dc->SelectObject(&redPen);
  CBrush* oldBrush = dc->SelectObject(&redBrush);
  DownMark(*dc, l);
  DownMark(*dc, r);
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}
