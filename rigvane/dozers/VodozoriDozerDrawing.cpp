// The Vodozori dozer's outlines, rebuilt from the maker's body geometry: the track, body, hood,
// cab and front sides in profile, the tracks, body, cab and front in plan (machine frame:
// northing forward, easting to the right, elevation up); the plan, profile and section views
// with the blade drawn from its two measured edges; the view points and the avoidance outline.
//
// The views run on the UI thread while the event thread moves the blade and the body: each
// drawing copies what it reads of the last pass under the machine lock first.
#include "rigvane/dozers/VodozoriDozer.h"

#include "dovrel/implement/DozerBlade.h"
#include "morvath/Geo7PTrans.h"
#include "platform/mfc/Afx.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "rigvane/machine/OutlineTools.h"
#include "tessam/GeoPolyLine.h"
#include "zentha/DrawingHelpers.h"

#include <cmath>
#include <mutex>

namespace {

// The outline lists of the base dozer: five profile lists, then four plan lists.
enum Outline { TrackSide = 0, BodySide, HoodSide, CabSide, Spare, LeftTrack, RightTrack, BodyPlan, CabPlan };

struct Pt {
  double n, e, z;
};

// The blade footprint's depth behind the cutting edge in the plan view (metres).
constexpr double kFootprintDepth = 0.07;
// The blade side's thickness in the profile view (metres).
constexpr double kBladeSideDepth = 0.15;
// The render flags: bit 0 draws the front side as a line, bit 1 adds the cross hairs.
constexpr DWORD kRenderFrontAsLine = 0x1;
constexpr DWORD kRenderCrossHair = 0x2;
constexpr int kCrossHairPenWidth = 3;
// The elevation control mark of the section view: its base above the point and half its width
// (pixels).
constexpr int kControlMarkHeight = 16;
constexpr int kControlMarkHalfWidth = 6;
// Without a blade the avoidance outline starts this far ahead of the idlers (metres).
constexpr double kNoBladeReach = 0.4;

using machine_drawing::OutlineTools;

CGeoPoint Moved(CGeoPoint p, double north, double east, double elevation)
{
  return CGeoPoint(p.Northing() + north, p.Easting() + east, p.Elevation() + elevation);
}

// A grid point taken into a frame, and back.
CGeoPoint Into(CGeoPoint p, CGeo7PTrans& frame)
{
  p.GridUntransform(frame);
  return p;
}
CGeoPoint OutOf(CGeoPoint p, CGeo7PTrans& frame)
{
  p.GridTransform(frame);
  return p;
}

// A grid point through a view transform, as a window point: x from `x`'s coordinate, y from the
// transformed northing.
POINT ViewPoint(CGeoPoint p, CGeo7PTrans& view, bool xFromElevation)
{
  geo_nee g{};
  p.GetGrid(g);
  view.Transform(g);
  return POINT{static_cast<LONG>(xFromElevation ? g.elev : g.east), static_cast<LONG>(g.north)};
}

} // namespace

void CVodozoriDozer::CreateDrawingPolys()
{
  const BodyGeometry& geometry = m_geometry;
  const Pt il{geometry.idlerLeft.x, -geometry.idlerLeft.y, geometry.idlerLeft.z};
  const Pt ir{geometry.idlerRight.x, -geometry.idlerRight.y, geometry.idlerRight.z};
  const Pt sl{geometry.sprocketLeft.x, -geometry.sprocketLeft.y, geometry.sprocketLeft.z};
  const Pt sr{geometry.sprocketRight.x, -geometry.sprocketRight.y, geometry.sprocketRight.z};
  const double ri = std::fabs(geometry.idlerToGroundLeftZ);
  const double rs = std::fabs(geometry.sprocketToGroundLeftZ);
  const double hw = geometry.trackShoeWidth / 2.0;
  const double L = std::hypot(il.n - sl.n, il.e - sl.e);
  const double G = std::hypot(il.n - ir.n, il.e - ir.e);
  const double g = G * 0.125;
  const double H = ri - geometry.idlerLeft.z;
  const double e0 = il.e + ir.e;
  const double angle = 0.5235987755982988; // 30 degrees
  const double s30 = std::sin(angle), c30 = std::cos(angle);

  auto side = [e0](std::initializer_list<std::pair<double, double>> points) {
    std::vector<CGeoPoint> list;
    for (const auto& [n, z] : points)
      list.emplace_back(n, e0, z);
    return list;
  };
  auto plan = [](std::initializer_list<Pt> points) {
    std::vector<CGeoPoint> list;
    for (const Pt& p : points)
      list.emplace_back(p.n, p.e, p.z);
    return list;
  };

  std::array<std::vector<CGeoPoint>, kDrawingPolygonCount> lists;
  lists[TrackSide] = side({{il.n, il.z - ri},
                           {il.n + ri * s30, il.z - ri * c30},
                           {il.n + ri * c30, il.z - ri * s30},
                           {il.n + ri, il.z},
                           {il.n + ri * c30, il.z + ri * s30},
                           {il.n + ri * s30, il.z + ri * c30},
                           {il.n + ri * s30 - 0.33 * L, sl.z + rs * c30},
                           {sl.n - rs * s30, sl.z + rs * c30},
                           {sl.n - rs * c30, sl.z + rs * s30},
                           {sl.n - rs, sl.z},
                           {sl.n - rs * c30, sl.z - rs * s30},
                           {sl.n - rs * s30, sl.z - rs * c30},
                           {sl.n, sl.z - rs}});
  lists[BodySide] = side({{il.n + 0.1, il.z + ri},
                          {il.n, il.z + 0.5 * H},
                          {il.n - 0.25 * L, il.z + 0.6 * H},
                          {sl.n, sl.z + 0.6 * H},
                          {sl.n - rs, sl.z + 0.4 * H},
                          {sl.n - rs, sl.z + 0.3 * H},
                          {sl.n + rs, sl.z}});
  lists[HoodSide] = side({{il.n - 0.25 * L, il.z + 0.6 * H},
                          {il.n - 0.3 * L, il.z + H},
                          {il.n - 0.5 * L, il.z + H},
                          {il.n - 0.5 * L, il.z + 0.3 * H},
                          {il.n - 0.35 * L, il.z + 0.3 * H}});
  lists[CabSide] = side({{il.n - 0.5 * L, il.z + H},
                         {il.n - 0.9 * L, il.z + H},
                         {il.n - 0.9 * L, il.z + 0.6 * H},
                         {il.n - 0.5 * L, il.z + 0.6 * H}});
  lists[LeftTrack] = plan({{il.n + ri, il.e - hw, il.z},
                           {sl.n - rs, sl.e - hw, il.z},
                           {sl.n - rs, sl.e + hw, il.z},
                           {il.n + ri, il.e + hw, il.z}});
  lists[RightTrack] = plan({{ir.n + ri, ir.e - hw, ir.z},
                            {sr.n - rs, sr.e - hw, ir.z},
                            {sr.n - rs, sr.e + hw, ir.z},
                            {ir.n + ri, ir.e + hw, ir.z}});
  lists[BodyPlan] =
      plan({{il.n, il.e + g, il.z}, {sl.n, sl.e + g, il.z}, {sr.n, sr.e - g, il.z}, {ir.n, ir.e - g, il.z}});
  lists[CabPlan] = plan({{il.n - 0.5 * L, il.e + g, il.z},
                         {il.n - 0.7 * L, il.e, il.z},
                         {sl.n, sl.e, il.z},
                         {sr.n, sr.e, il.z},
                         {ir.n - 0.7 * L, ir.e, il.z},
                         {ir.n - 0.5 * L, ir.e - g, il.z}});
  std::vector<CGeoPoint> frontSide =
      side({{il.n + ri, il.z}, {il.n + ri + 0.2, il.z}, {il.n + ri + 0.2, il.z + 0.6 * H}, {il.n - 0.5 * L, il.z + 0.6 * H}});
  std::vector<CGeoPoint> frontPlan = plan({{il.n + ri + 0.2, il.e + g, il.z},
                                           {il.n - 0.5 * L, il.e + g, il.z},
                                           {ir.n - 0.5 * L, ir.e - g, il.z},
                                           {ir.n + ri + 0.2, ir.e - g, il.z}});

  std::lock_guard hold(m_drawingLock);
  m_drawingPolys = std::move(lists);
  m_frontProfile = std::move(frontSide);
  m_frontPlan = std::move(frontPlan);
}

std::vector<CGeoPoint> CVodozoriDozer::FrontProfileOutline()
{
  std::lock_guard hold(m_drawingLock);
  return m_frontProfile;
}

std::vector<CGeoPoint> CVodozoriDozer::FrontPlanOutline()
{
  std::lock_guard hold(m_drawingLock);
  return m_frontPlan;
}

struct CVodozoriDozer::DrawingState {
  CGeo7PTrans body;
  CGeo7PTrans blade;
  // The blade's measured edges (grid); `edges` false without a blade or before its first
  // measurement.
  bool edges = false;
  CGeoPoint left, right, middle;
  double rawCrossSlope = GEO_UNSET;
  double width = 0.0;
  double controlOffset = 0.0;
  bool bladeControl = false;
  int bladeType = 0;
  DWORD renderFlags = 0;
  BodyGeometry geometry;
};

void CVodozoriDozer::ReadDrawingState(DrawingState& state)
{
  // The position pass moves the frames, the blade's edges and the receiver's values under the
  // machine lock.
  CSingleLock pass(&m_machineLock, TRUE);
  state.body = m_bodyTrans;
  state.bladeType = m_bladeType;
  state.renderFlags = *RenderFlags();
  state.geometry = m_geometry;
  state.bladeControl = BladeControlInUse();
  if (!m_vodozoriBlade) {
    state.blade = m_bodyTrans;
    return;
  }
  state.blade = m_vodozoriBlade->Trans();
  state.width = m_vodozoriBlade->Width();
  state.controlOffset = m_vodozoriBlade->ElevControlOffsetFromMidPoint();
  if (!m_vodozoriBlade->GetRawCrossSlope(state.rawCrossSlope))
    state.rawCrossSlope = GEO_UNSET;
  state.edges = m_vodozoriBlade->LeftEdge(state.left, true, false) &&
                m_vodozoriBlade->RightEdge(state.right, true, false) && m_vodozoriBlade->MidEdge(state.middle, true) &&
                state.left.Ok3DGrid() && state.right.Ok3DGrid() && state.middle.Ok3DGrid();
}

void CVodozoriDozer::DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view)
{
  if (!dc)
    return;
  DrawingState state;
  ReadDrawingState(state);
  OutlineTools tools(dc, background);
  CBrush bodyBrush, propulsionBrush;
  tools.Brush(GetBodyBrush(&bodyBrush));

  if (state.edges) {
    const CGeoPoint left = Into(state.left, state.blade);
    const CGeoPoint right = Into(state.right, state.blade);
    std::vector<CGeoPoint> footprint = {left, right, Moved(right, -kFootprintDepth, 0.0, 0.0),
                                        Moved(left, -kFootprintDepth, 0.0, 0.0)};
    DrawPlanViewPolygon(dc, toWindow, view, footprint, state.blade);
  }
  if (state.renderFlags & kRenderCrossHair) {
    CPen crossHair;
    crossHair.CreatePen(PS_SOLID, kCrossHairPenWidth, tools.Colour());
    tools.Pen(crossHair);
    DrawPlanViewCrossHairsAtPPOI(dc, toWindow, view, state.blade);
    tools.OutlinePen();
  }

  std::array<std::vector<CGeoPoint>, kDrawingPolygonCount> polys;
  std::vector<CGeoPoint> front;
  {
    std::lock_guard hold(m_drawingLock);
    polys = m_drawingPolys;
    front = m_frontPlan;
  }
  tools.Brush(GetPropulsionBrush(&propulsionBrush));
  DrawPlanViewPolygon(dc, toWindow, view, polys[LeftTrack], state.body);
  DrawPlanViewPolygon(dc, toWindow, view, polys[RightTrack], state.body);
  tools.Brush(&bodyBrush);
  if (state.bladeType != 0)
    DrawPlanViewPolygon(dc, toWindow, view, front, state.body);
  DrawPlanViewPolygon(dc, toWindow, view, polys[BodyPlan], state.body);
  DrawPlanViewPolygon(dc, toWindow, view, polys[CabPlan], state.body);
}

void CVodozoriDozer::DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc)
    return;
  DrawingState state;
  ReadDrawingState(state);
  OutlineTools tools(dc, background);
  CBrush bodyBrush, propulsionBrush;
  tools.Brush(GetBodyBrush(&bodyBrush));

  if (state.edges) {
    // The blade's side around its middle edge in the blade's frame: k across the blade's height,
    // m half the track gauge, o the elevation control point's offset.
    const double k = state.width * 0.2 / 3.0;
    const double m = (state.geometry.idlerLeft.y - state.geometry.idlerRight.y) / 2.0;
    const double o = state.controlOffset;
    const CGeoPoint b = Into(state.middle, state.blade);
    std::vector<CGeoPoint> side = {Moved(b, 0.0, o, 0.0),
                                   Moved(b, -0.7 * k, o, m / 2.0),
                                   Moved(b, -k, o, m),
                                   Moved(b, -k - kBladeSideDepth, o, m),
                                   Moved(b, -0.7 * k - kBladeSideDepth, o, m / 2.0),
                                   Moved(b, -kBladeSideDepth, o, 0.0)};
    DrawProfileViewPolygon(dc, side, state.blade, viewTrans);
  }

  std::array<std::vector<CGeoPoint>, kDrawingPolygonCount> polys;
  std::vector<CGeoPoint> front;
  {
    std::lock_guard hold(m_drawingLock);
    polys = m_drawingPolys;
    front = m_frontProfile;
  }
  if (state.bladeType != 0) {
    if (state.renderFlags & kRenderFrontAsLine)
      DrawProfileViewPolyline(dc, front, state.body, viewTrans);
    else
      DrawProfileViewPolygon(dc, front, state.body, viewTrans);
  }
  for (int index : {BodySide, HoodSide, CabSide, Spare})
    DrawProfileViewPolygon(dc, polys[index], state.body, viewTrans);
  tools.Brush(GetPropulsionBrush(&propulsionBrush));
  DrawProfileViewPolygon(dc, polys[TrackSide], state.body, viewTrans);
}

void CVodozoriDozer::DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc)
    return;
  DrawingState state;
  ReadDrawingState(state);
  if (!state.edges)
    return;
  OutlineTools tools(dc, background);
  CBrush bodyBrush;
  tools.Brush(GetBodyBrush(&bodyBrush));

  // The blade's own up direction: its frame with the measured cross slope in place of its Y
  // rotation.
  CGeo7PTrans lifted = state.blade;
  if (state.rawCrossSlope != GEO_UNSET)
    lifted.Set(lifted.Origin(), lifted.RotX(), state.rawCrossSlope, lifted.RotZ(), lifted.ShiftX(), lifted.ShiftY(),
               lifted.ShiftZ(), 1.0, 0.0, 0.0);
  const double k = state.width / 3.0;
  const auto lift = [&](const CGeoPoint& p) { return OutOf(Moved(Into(p, lifted), 0.0, 0.0, k), lifted); };

  const POINT lowerLeft = ViewPoint(state.left, viewTrans, false);
  const POINT lowerRight = ViewPoint(state.right, viewTrans, false);
  const POINT corners[4] = {lowerLeft, lowerRight, ViewPoint(lift(state.right), viewTrans, false),
                            ViewPoint(lift(state.left), viewTrans, false)};
  dc->Polygon(corners, 4);

  if (state.bladeControl) {
    const CGeoPoint control = OutOf(Moved(Into(state.middle, lifted), 0.0, state.controlOffset, 0.0), lifted);
    const POINT apex = ViewPoint(control, viewTrans, false);
    CPen red;
    red.CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    CBrush redBrush;
    redBrush.CreateSolidBrush(RGB(255, 0, 0));
    tools.Pen(red);
    tools.Brush(&redBrush);
    const POINT mark[3] = {apex,
                           {apex.x - kControlMarkHalfWidth, apex.y - kControlMarkHeight},
                           {apex.x + kControlMarkHalfWidth, apex.y - kControlMarkHeight}};
    dc->Polygon(mark, 3);
    tools.OutlinePen();
    tools.Brush(&bodyBrush);
  }

  CGeoPoint textLeft(lowerLeft.y, lowerLeft.x, 0.0), textRight(lowerRight.y, lowerRight.x, 0.0);
  DrawSectionViewText(dc, textLeft, textRight);
}

void CVodozoriDozer::GetViewPoints(CGeoPoint& plan, CGeoPoint& profile, CGeoPoint& section)
{
  CSingleLock pass(&m_machineLock, TRUE);
  CBullDozer::GetViewPoints(plan, profile, section);
  const BodyGeometry& g = m_geometry;
  CGeoPoint ahead(g.idlerLeft.x, g.idlerLeft.y + g.idlerRight.y, g.idlerLeft.z);
  ahead.GridTransform(m_bodyTrans);
  profile = ahead;
}

bool CVodozoriDozer::CreateAvoidancePolygon(CGeoPolyLine& polygon, double)
{
  DrawingState state;
  ReadDrawingState(state);
  const BodyGeometry& g = state.geometry;
  const double hw = g.trackShoeWidth / 2.0;
  polygon.Reset();
  if (state.edges) {
    polygon.Add(Into(state.left, state.body));
    polygon.Add(Into(state.right, state.body));
  } else {
    // The idlers' outer bottom corners, moved ahead.
    polygon.Add(CGeoPoint(g.idlerLeft.x + kNoBladeReach, -g.idlerLeft.y - hw, g.idlerLeft.z + g.idlerToGroundLeftZ));
    polygon.Add(
        CGeoPoint(g.idlerRight.x + kNoBladeReach, hw - g.idlerRight.y, g.idlerRight.z + g.idlerToGroundRightZ));
  }
  polygon.Add(CGeoPoint(g.sprocketRight.x, hw - g.sprocketRight.y, g.sprocketRight.z + g.sprocketToGroundRightZ));
  polygon.Add(CGeoPoint(g.sprocketLeft.x, -g.sprocketLeft.y - hw, g.sprocketLeft.z + g.sprocketToGroundLeftZ));
  polygon.Close(1);
  polygon.GridTransform(state.body);
  return true;
}
