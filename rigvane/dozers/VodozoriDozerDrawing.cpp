// The Vodozori dozer's outlines, rebuilt from the maker's body geometry: the track, body, hood,
// cab and front sides in profile, the tracks, body, cab and front in plan (machine frame:
// northing forward, easting to the right, elevation up).
#include "rigvane/dozers/VodozoriDozer.h"

#include "platform/mfc/Afx.h"
#include "zentha/DrawingHelpers.h"

#include <cmath>
#include <mutex>

namespace {

// The outline lists of the base dozer: five profile lists, then four plan lists.
enum Outline { TrackSide = 0, BodySide, HoodSide, CabSide, Spare, LeftTrack, RightTrack, BodyPlan, CabPlan };

struct Pt {
  double n, e, z;
};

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

void CVodozoriDozer::DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view)
{
  CBullDozer::DrawPlanToDC(dc, background, toWindow, view);
  if (!dc || m_bladeType == 0)
    return;
  CGeo7PTrans body, blade;
  DrawingFrames(body, blade);
  std::vector<CGeoPoint> front = FrontPlanOutline();
  CPen outline;
  outline.CreatePen(PS_SOLID, 1, _complementarycolor(background));
  CBrush bodyBrush;
  CPen* oldPen = dc->SelectObject(&outline);
  CBrush* oldBrush = dc->SelectObject(GetBodyBrush(&bodyBrush));
  DrawPlanViewPolygon(dc, toWindow, view, front, body);
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
}
