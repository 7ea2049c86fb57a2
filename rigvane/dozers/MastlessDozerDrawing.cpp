// The mastless dozer's outlines, its plan, profile and section drawing and its as-built shapes.
//
// The outlines keep the nine lists of the base dozer but are filled from the mastless geometry:
// a body whose antenna position the installation measured, a blade without mast and tracks sized
// from the blade and antenna offsets. The blade itself is drawn on the fly from its edge points;
// the as-built shapes come from the blade's edges and the track footprint.
#include "rigvane/dozers/MastlessDozer.h"
#include "rigvane/dozers/MastlessDozerDrawing.h"

#include "dovrel/implement/MastlessBlade.h"
#include "morvath/Geo7PTrans.h"
#include "pemrin/SensorMountPoint.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "tessam/GeoLine.h"
#include "zentha/DrawingHelpers.h"

#include <cmath>
#include <mutex>
#include <utility>

namespace mastless_drawing {

namespace {

// 30 degrees, the step of the track's rounded ends.
constexpr double kThirtyDegrees = 0.5235987755982988;

CGeoPoint Side(double north, double elevation, double east) { return CGeoPoint(north, east, elevation); }

} // namespace

OutlineDimensions Dimensions(const OutlineInput& in)
{
  OutlineDimensions d;
  d.k = in.width / 3.0;
  d.V = in.width / 3.0;
  d.r = 0.15 * in.sensorOffsetAbove;
  d.s = d.r * std::sin(kThirtyDegrees);
  d.c = d.r - d.r * std::cos(kThirtyDegrees);
  d.T = -in.sensorOffsetAhead;
  switch (in.mount) {
  case Mount::BodyFrontAndRear:
    d.A0 = -in.auxSensorOffsetAhead;
    break;
  case Mount::OtherOnBody:
    d.A0 = -1.25 * in.sensorOffsetAhead;
    break;
  case Mount::OffBody:
    d.A0 = 2.3 * d.V;
    break;
  }
  d.A = 1.2 * d.T;
  if (in.mount == Mount::OffBody)
    d.R = in.midEdge;
  else
    d.R = CGeoPoint(-in.sensorOffsetAhead, -in.sensorOffsetRight - in.width / 2.0, -in.sensorOffsetAbove);
  d.R1 = CGeoPoint(d.T / 2.0, d.R.Easting(), d.R.Elevation());
  d.R2 = CGeoPoint(d.R1.Northing(), d.R1.Easting(), d.R1.Elevation() + d.r);
  d.C = CGeoPoint(0.5, d.R.Easting(), d.R2.Elevation() + d.A0 / 3.0 + 0.2);
  return d;
}

std::array<std::vector<CGeoPoint>, kOutlineCount> Outlines(const OutlineInput& in)
{
  OutlineDimensions d = Dimensions(in);
  const double k = d.k, V = d.V, r = d.r, s = d.s, c = d.c, T = d.T, A = d.A;
  const double e = d.R.Easting();
  const double rn = d.R.Northing(), rz = d.R.Elevation();
  const double n1 = d.R1.Northing(), z1 = d.R1.Elevation();
  const double n2 = d.R2.Northing(), z2 = d.R2.Elevation();
  const double cz = d.C.Elevation();
  std::array<std::vector<CGeoPoint>, kOutlineCount> lists;

  // A band 2r high from R1 back over T, its front and rear ends rounded in 30-degree steps.
  const std::pair<double, double> track[] = {
      {0, 0},          {s, c},          {r - c, r - s},          {r, r},          {r - c, r + s},
      {s, 2 * r - c},  {0, 2 * r},      {-T, 2 * r},             {-T - s, 2 * r - c},
      {-T - r + c, r + s}, {-T - r, r}, {-T - r + c, r - s},     {-T - s, c},     {-T, 0}};
  for (const auto& [n, z] : track)
    lists[kTrackSide].push_back(Side(n1 + n, z1 + z, e));

  lists[kFirstProfile] = {Side(n2, z2, e),
                          Side(n2 + r + 0.2, z2 + 0.1, e),
                          Side(n2 + r + 0.2, z2 + 0.48 * T, e),
                          Side(0.5, cz, e),
                          Side(n2 - T - 0.2, cz - 0.3, e),
                          Side(n2 - T - r, z2 + r + 0.2, e),
                          Side(n2 - T, z2, e)};
  lists[kSecondProfile] = {Side(0.5, cz, e), Side(0.2, 0.0, e), Side(-T / 2.0, 0.0, e),
                           Side(n2 - T - 0.2, cz - 0.3, e), Side(0.1, cz - 0.5, e)};
  lists[kFourthProfile] = {Side(0.5, cz, e), Side(0.2, 0.0, e), Side(0.5 - 0.4 * V, 0.0, e),
                           Side(0.5 - 0.4 * V, 2.1 * cz, e), Side(0.2, 2.1 * cz, e)};

  const double front = rn - 0.6 * V;
  lists[kBody] = {CGeoPoint(front, e - k / 2, rz), CGeoPoint(front - A, e - k / 2, rz),
                  CGeoPoint(front - A, e + k / 2, rz), CGeoPoint(front, e + k / 2, rz)};
  lists[kCab] = {CGeoPoint(front - A / 2, e - k / 2, rz),      CGeoPoint(front - 0.7 * A, e - 0.75 * k, rz),
                 CGeoPoint(front - A, e - 0.75 * k, rz),       CGeoPoint(front - A, e + 0.75 * k, rz),
                 CGeoPoint(front - 0.7 * A, e + 0.75 * k, rz), CGeoPoint(front - A / 2, e + k / 2, rz)};

  const double F = rn - 0.7 * V + r;
  const double B = rn - 0.7 * V - T / 3.0 - r;
  const double leftInner = e - k / 2 + 0.1 * V;
  const double leftOuter = leftInner - 0.7 * k;
  lists[kLeftTrack] = {CGeoPoint(F, leftOuter, rz), CGeoPoint(B, leftOuter, rz), CGeoPoint(B, leftInner, rz),
                       CGeoPoint(F, leftInner, rz)};
  const double rightInner = e + k / 2 - 0.1 * V;
  const double rightOuter = rightInner + 0.7 * k;
  lists[kRightTrack] = {CGeoPoint(F, rightOuter, rz), CGeoPoint(B, rightOuter, rz), CGeoPoint(B, rightInner, rz),
                        CGeoPoint(F, rightInner, rz)};
  return lists;
}

} // namespace mastless_drawing

using namespace mastless_drawing;

namespace {

// The blade's depth in the plan view (metres).
constexpr double kBladeDepth = 0.07;
// The blade side's thickness in the profile view (metres).
constexpr double kBladeThickness = 0.15;
// The render flag of the cross hairs at the primary point of interest.
constexpr DWORD kRenderCrossHair = 0x2;
constexpr int kOutlinePen = 1;
constexpr int kCrossHairPen = 3;
constexpr int kIntersectPen = 2;
// The mast and receiver marks of the section view (metres).
constexpr double kMastHalfWidth = 0.04;
constexpr double kReceiverHalfWidth = 0.07;
constexpr double kReceiverHeight = 0.03;
// The elevation control mark of the section view (pixels).
constexpr int kMarkHeight = 16;
constexpr int kMarkHalfWidth = 6;
constexpr COLORREF kMarkColour = 255;

// As-built shape codes: the cutting edge, the leading line across the tracks, a track side and
// the leading end of the footprint.
constexpr WORD kCuttingEdge = 680;
constexpr WORD kLeadingLine = 36;
constexpr WORD kTrackSideLine = 32;
constexpr WORD kLeadingEnd = 64;

CGeoPoint Moved(const CGeoPoint& p, double north, double east, double elevation)
{
  CGeoPoint q = p;
  return CGeoPoint(q.Northing() + north, q.Easting() + east, q.Elevation() + elevation);
}

// A point in blade coordinates through the blade's frame and the view's: x from the elevation in
// a profile, from the easting in a section; y from the northing.
POINT ViewPoint(CGeoPoint point, CGeo7PTrans* blade, CGeo7PTrans& view, bool profile)
{
  geo_nee p{};
  point.GetGrid(p);
  if (blade)
    blade->Transform(p);
  view.Transform(p);
  return POINT{static_cast<LONG>(profile ? p.elev : p.east), static_cast<LONG>(p.north)};
}

// The pen and brush a drawing starts from, put back when it ends.
class Restore {
public:
  explicit Restore(CDC* dc) : m_dc(dc), m_pen(dc->GetCurrentPen()), m_brush(dc->GetCurrentBrush()) {}
  ~Restore()
  {
    m_dc->SelectObject(m_pen);
    m_dc->SelectObject(m_brush);
  }
  Restore(const Restore&) = delete;
  Restore& operator=(const Restore&) = delete;

private:
  CDC* m_dc;
  CPen* m_pen;
  CBrush* m_brush;
};

} // namespace

void CMastlessDozer::CreateDrawingPolys()
{
  if (!m_blade)
    return;
  OutlineInput input;
  input.width = m_blade->Width();
  input.sensorOffsetAbove = m_blade->SensorOffsetAbove();
  input.sensorOffsetAhead = m_blade->SensorOffsetAhead();
  input.sensorOffsetRight = m_blade->SensorOffsetRight();
  input.auxSensorOffsetAhead = m_blade->AuxSensorOffsetAhead();
  if (m_currentMountPoint == SMP_BODY_FRONT_AND_REAR)
    input.mount = Mount::BodyFrontAndRear;
  else if (SensorMountPointOnBody(m_currentMountPoint))
    input.mount = Mount::OtherOnBody;
  else
    input.mount = Mount::OffBody;
  m_blade->MidEdge(input.midEdge, false);
  std::array<std::vector<CGeoPoint>, kOutlineCount> lists = Outlines(input);
  std::lock_guard<std::mutex> hold(m_drawingLock);
  m_drawingPolys = std::move(lists);
}

void CMastlessDozer::DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view)
{
  if (!dc || !m_blade)
    return;
  CGeo7PTrans body, blade;
  DrawingFrames(body, blade);
  Restore restore(dc);
  const COLORREF outline = _complementarycolor(background);
  CPen pen;
  pen.CreatePen(PS_SOLID, kOutlinePen, outline);
  CBrush bodyBrush, propulsionBrush;
  dc->SelectObject(&pen);
  dc->SelectObject(GetBodyBrush(&bodyBrush));

  // The blade: its edge and the same edge moved back by the blade's depth.
  CGeoPoint left, right;
  m_blade->LeftEdge(left, false, false);
  m_blade->RightEdge(right, false, false);
  std::vector<CGeoPoint> bladePlan = {left, right, Moved(right, -kBladeDepth, 0.0, 0.0),
                                      Moved(left, -kBladeDepth, 0.0, 0.0)};
  DrawPlanViewPolygon(dc, toWindow, view, bladePlan, blade);

  if (*RenderFlags() & kRenderCrossHair) {
    CPen crossHair;
    crossHair.CreatePen(PS_SOLID, kCrossHairPen, outline);
    dc->SelectObject(&crossHair);
    DrawPlanViewCrossHairsAtPPOI(dc, toWindow, view, m_blade->Rotates() ? blade : body);
    dc->SelectObject(&pen);
  }

  std::array<std::vector<CGeoPoint>, kOutlineCount> lists;
  {
    std::lock_guard<std::mutex> hold(m_drawingLock);
    lists = m_drawingPolys;
  }
  dc->SelectObject(GetPropulsionBrush(&propulsionBrush));
  DrawPlanViewPolygon(dc, toWindow, view, lists[kLeftTrack], body);
  DrawPlanViewPolygon(dc, toWindow, view, lists[kRightTrack], body);
  dc->SelectObject(GetBodyBrush(&bodyBrush));
  DrawPlanViewPolygon(dc, toWindow, view, lists[kBody], body);
  DrawPlanViewPolygon(dc, toWindow, view, lists[kCab], body);
}

void CMastlessDozer::DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc || !m_blade)
    return;
  CGeo7PTrans body, blade;
  DrawingFrames(body, blade);
  Restore restore(dc);
  CPen pen;
  pen.CreatePen(PS_SOLID, kOutlinePen, _complementarycolor(background));
  CBrush bodyBrush, propulsionBrush;
  dc->SelectObject(&pen);
  dc->SelectObject(GetBodyBrush(&bodyBrush));

  // The blade's side: a hexagon from the middle edge (moved across to the elevation control
  // point) up over a third of the blade width, leaning back.
  const double k = m_blade->Width() / 3.0;
  CGeoPoint middle;
  m_blade->MidEdge(middle, false);
  const double o = m_blade->ElevControlOffsetFromMidPoint();
  const std::pair<double, double> side[] = {{0.0, 0.0},
                                            {-0.14 * k, 0.5 * k},
                                            {-0.2 * k, k},
                                            {-0.2 * k - kBladeThickness, k},
                                            {-0.14 * k - kBladeThickness, 0.5 * k},
                                            {-kBladeThickness, 0.0}};
  std::vector<POINT> hexagon;
  for (const auto& [north, up] : side)
    hexagon.push_back(ViewPoint(Moved(middle, north, o, up), &blade, viewTrans, true));
  dc->Polygon(hexagon.data(), static_cast<int>(hexagon.size()));

  std::array<std::vector<CGeoPoint>, kOutlineCount> lists;
  {
    std::lock_guard<std::mutex> hold(m_drawingLock);
    lists = m_drawingPolys;
  }
  for (int index : {kFirstProfile, kSecondProfile, kThirdProfile, kFourthProfile})
    DrawProfileViewPolygon(dc, lists[index], body, viewTrans);
  dc->SelectObject(GetPropulsionBrush(&propulsionBrush));
  DrawProfileViewPolygon(dc, lists[kTrackSide], body, viewTrans);

  if (m_blade->IsElevationControlNormalToSurface()) {
    CGeoLine line = m_blade->GetSurfaceIntersectAtPPOI();
    if (line.GridSlopeDistance() != kUnset) {
      LOGBRUSH white{BS_SOLID, RGB(255, 255, 255), 0};
      CPen dotted;
      dotted.CreatePen(PS_GEOMETRIC | PS_DOT | PS_ENDCAP_SQUARE, kIntersectPen, &white);
      dc->SelectObject(&dotted);
      const POINT from = ViewPoint(line.StartPt(), nullptr, viewTrans, true);
      const POINT to = ViewPoint(line.EndPt(), nullptr, viewTrans, true);
      dc->MoveTo(from.x, from.y);
      dc->LineTo(to.x, to.y);
      dc->SelectObject(&pen);
    }
  }
}

void CMastlessDozer::DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc || !m_blade)
    return;
  CGeo7PTrans body, blade;
  DrawingFrames(body, blade);
  const double k = m_blade->Width() / 3.0;
  CGeoPoint lowerLeft, lowerRight;
  {
    Restore restore(dc);
    CPen pen;
    pen.CreatePen(PS_SOLID, kOutlinePen, _complementarycolor(background));
    CBrush bodyBrush;
    dc->SelectObject(&pen);
    dc->SelectObject(GetBodyBrush(&bodyBrush));

    // The blade seen from behind: its edge in grid, and the edge raised by a third of the width
    // less each end's vertical wear.
    m_blade->LeftEdge(lowerLeft, true, false);
    m_blade->RightEdge(lowerRight, true, false);
    CGeoPoint left, right;
    m_blade->LeftEdge(left, false, false);
    m_blade->RightEdge(right, false, false);
    POINT corners[] = {ViewPoint(lowerLeft, nullptr, viewTrans, false),
                       ViewPoint(lowerRight, nullptr, viewTrans, false),
                       ViewPoint(Moved(right, 0.0, 0.0, k - m_blade->BladeWearRightZ()), &blade, viewTrans, false),
                       ViewPoint(Moved(left, 0.0, 0.0, k - m_blade->BladeWearLeftZ()), &blade, viewTrans, false)};
    dc->Polygon(corners, 4);

    // A mast on the blade (a receiver off the body): the mast and its receiver, and a second
    // pair at the right edge when the blade has a second antenna.
    if (!SensorMountPointOnBody(m_currentMountPoint)) {
      const auto box = [&](const CGeoPoint& base, double halfWidth, double bottom, double top) {
        POINT points[] = {ViewPoint(Moved(base, 0.0, -halfWidth, bottom), &blade, viewTrans, false),
                          ViewPoint(Moved(base, 0.0, halfWidth, bottom), &blade, viewTrans, false),
                          ViewPoint(Moved(base, 0.0, halfWidth, top), &blade, viewTrans, false),
                          ViewPoint(Moved(base, 0.0, -halfWidth, top), &blade, viewTrans, false)};
        dc->Polygon(points, 4);
      };
      const CGeoPoint origin(0.0, 0.0, 0.0);
      box(origin, kMastHalfWidth, 0.0, k - m_blade->SensorOffsetAbove());
      box(origin, kReceiverHalfWidth, -kReceiverHeight, 0.0);
      const double auxAbove = m_blade->AuxSensorOffsetAbove();
      if (auxAbove != kUnset) {
        const CGeoPoint aux = Moved(right, 0.0, m_blade->AuxSensorOffsetRight(), auxAbove);
        box(aux, kReceiverHalfWidth, -kReceiverHeight, 0.0);
        box(aux, kMastHalfWidth, -(auxAbove - k), 0.0);
      }
    }

    // The elevation control point while the blade is under control: a red mark pointing at it.
    if (BladeControlInUse()) {
      CGeoPoint middle;
      m_blade->MidEdge(middle, false);
      const POINT at =
          ViewPoint(Moved(middle, 0.0, m_blade->ElevControlOffsetFromMidPoint(), 0.0), &blade, viewTrans, false);
      CPen red;
      red.CreatePen(PS_SOLID, kOutlinePen, kMarkColour);
      CBrush redBrush;
      redBrush.CreateSolidBrush(kMarkColour);
      dc->SelectObject(&red);
      dc->SelectObject(&redBrush);
      POINT mark[] = {at, POINT{at.x - kMarkHalfWidth, at.y - kMarkHeight},
                      POINT{at.x + kMarkHalfWidth, at.y - kMarkHeight}};
      dc->Polygon(mark, 3);
    }
  }
  DrawSectionViewText(dc, lowerLeft, lowerRight);
}

bool CMastlessDozer::GetAsBuiltShapes(std::vector<WORD>& shapes, std::vector<CGeoPoint>& points, bool,
                                      bool toGrid)
{
  shapes.clear();
  points.clear();
  CGeoPoint left, right;
  if (m_blade) {
    m_blade->LeftEdge(left, toGrid, false);
    m_blade->RightEdge(right, toGrid, false);
  }
  CGeoPoint frontLeft, frontRight, rearLeft, rearRight;
  AsBuiltFrontEdgeLeft(frontLeft, toGrid);
  AsBuiltFrontEdgeRight(frontRight, toGrid);
  AsBuiltRearEdgeLeft(rearLeft, toGrid);
  AsBuiltRearEdgeRight(rearRight, toGrid);
  const bool edges = m_blade && left.Ok3DGrid() && right.Ok3DGrid();
  shapes.reserve(edges ? 5 : 4);
  points.reserve(edges ? 10 : 8);
  const auto add = [&](WORD code, const CGeoPoint& a, const CGeoPoint& b) {
    shapes.push_back(code);
    points.push_back(a);
    points.push_back(b);
  };
  if (!IsReversing()) {
    if (edges)
      add(kCuttingEdge, left, right);
    add(kLeadingLine, frontLeft, frontRight);
    add(kTrackSideLine, frontLeft, rearLeft);
    add(kTrackSideLine, frontRight, rearRight);
    add(kLeadingEnd, frontLeft, frontRight);
  } else {
    add(kLeadingLine, rearLeft, rearRight);
    add(kTrackSideLine, frontLeft, rearLeft);
    add(kTrackSideLine, frontRight, rearRight);
    add(kLeadingEnd, rearLeft, rearRight);
    if (edges)
      add(kCuttingEdge, left, right);
  }
  return true;
}
