// CTrencher: its outlines in machine coordinates (x ahead, y right, z up from the boom pivot),
// the points the views centre on, the footprint the avoidance checks test and the edges the
// as-built recording cuts.
#include "rigvane/trenchers/Trencher.h"

#include "dovrel/implement/ImplementComponent.h"
#include "dovrel/implement/TrencherAttachment.h"
#include "dovrel/propulsion/2Track.h"
#include "tessam/GeoPolyLine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The as-built shape words: the attachment's pair, then the front and rear track pairs.
constexpr WORD kAttachmentShape = 160;
constexpr WORD kFrontTracksShape = 0;
constexpr WORD kRearTracksShape = 32;
// The mark of the rear track pair.
constexpr WORD kRearPairBit = 4;

// The plan and profile focus values that move a view's point.
constexpr int kFocusOnAntenna = 1;
constexpr int kFocusOnTracksFront = 2;

} // namespace

double CTrencher::CalcTrackRadius()
{
  return m_pivotHeight / 6.0;
}

double CTrencher::CalcBodyBottom()
{
  return -5.0 / 6.0 * m_pivotHeight;
}

double CTrencher::CalcBodyTop()
{
  return std::max(BodyHeight() - m_pivotHeight, m_pivotHeight / 4.0);
}

void CTrencher::CreateDrawingPolys()
{
  std::vector<CGeoPoint> outlines[kOutlineCount];
  if (m_tracks) {
    const double H = m_pivotHeight;
    const double BL = BodyLength();
    const double Y = m_offsetRight;
    const double TL = m_tracks->TrackLength();
    const double TW = m_tracks->TrackWidth();
    const C2Track::Leg left = m_tracks->LeftLeg();
    const C2Track::Leg right = m_tracks->RightLeg();
    const double r = CalcTrackRadius();
    const double zb = CalcBodyBottom();
    const double zt = CalcBodyTop();
    const double xr = right.ahead - TL / 2.0;
    const double xf = xr + TL;
    // The track ends are drawn every 30 degrees.
    const double s = r * std::sin(std::numbers::pi / 6.0);
    const double e = r - r * std::cos(std::numbers::pi / 6.0);
    const double bodyRear = xr / 2.0;
    const double bodyFront = bodyRear + BL;

    outlines[kBodySide] = {{bodyRear, Y, zt}, {bodyFront, Y, zt}, {bodyFront, Y, zb}, {bodyRear, Y, zb}};

    const double h = zt - zb;
    const double zc = zb + 2.0 * h;
    const double xm = (bodyRear + bodyFront) / 2.0;
    const double xt = (xf + xr) / 2.0;
    outlines[kCab] = {{xm, Y, zc}, {xt, Y, zc}, {xt, Y, zb + h / 4.0}, {xm, Y, zb + h / 4.0}};

    outlines[kTrackSide] = {{xr, Y, -H},
                            {xf, Y, -H},
                            {xf + s, Y, -H + e},
                            {xf + r - e, Y, -H + s},
                            {xf + r, Y, r - H},
                            {xf + r - e, Y, r - H + s},
                            {xf + s, Y, 2 * r - H - e},
                            {xf, Y, 2 * r - H},
                            {xr, Y, 2 * r - H},
                            {xr - s, Y, 2 * r - H - e},
                            {xr - r + e, Y, r - H + s},
                            {xr - r, Y, r - H},
                            {xr - r + e, Y, -H + s},
                            {xr - s, Y, -H + e}};

    outlines[kBodyPlan] = {
        {bodyRear, left.right - Y, zb}, {bodyFront, left.right - Y, zb}, {bodyFront, right.right - Y, zb},
        {bodyRear, right.right - Y, zb}};
    auto trackPlan = [&](double legRight) {
      const double y = legRight - Y;
      return std::vector<CGeoPoint>{
          {xr, y - TW / 2.0, -H}, {xr, y + TW / 2.0, -H}, {xf, y + TW / 2.0, -H}, {xf, y - TW / 2.0, -H}};
    };
    outlines[kLeftTrackPlan] = trackPlan(left.right);
    outlines[kRightTrackPlan] = trackPlan(right.right);

    if (m_chain && m_attachment) {
      const double L = m_chain->Length();
      const double R = m_attachment->Radius();
      outlines[kBoomSide] = {{0.0, 0.0, -H / 8.0}, {-L / 2.0, 0.0, -R}, {-L, 0.0, -R}, {-L, 0.0, R}, {0.0, 0.0, H / 8.0}};
    }
  }
  std::lock_guard<std::mutex> hold(m_drawingLock);
  // The avoidance outline is the avoidance polygon's own.
  outlines[kAvoidance] = std::move(m_outlines[kAvoidance]);
  for (int i = 0; i < kOutlineCount; ++i)
    m_outlines[i] = std::move(outlines[i]);
}

std::vector<CGeoPoint> CTrencher::OutlinePoints(Outline outline) const
{
  if (outline < 0 || outline >= kOutlineCount)
    return {};
  std::lock_guard<std::mutex> hold(m_drawingLock);
  return m_outlines[outline];
}

void CTrencher::GetViewPoints(CGeoPoint& plan, CGeoPoint& profile, CGeoPoint& section)
{
  CMachine::GetViewPoints(plan, profile, section);
  if (!m_tracks)
    return;
  CGeo7PTrans body;
  {
    std::lock_guard<std::mutex> hold(m_drawingLock);
    body = m_bodyTrans;
  }
  auto focus = [&](int which, CGeoPoint& point) {
    if (which == kFocusOnAntenna)
      point = CGeoPoint(m_mainOffsetAhead, -m_offsetRight, -m_pivotHeight);
    else if (which == kFocusOnTracksFront)
      point = CGeoPoint(m_tracks->TrackLength() / 2.0 + m_tracks->LeftLeg().ahead, -m_offsetRight, -m_pivotHeight);
    else
      return;
    point.GridTransform(body);
  };
  focus(m_planFocus, plan);
  focus(m_profileFocus, profile);
}

bool CTrencher::CreateAvoidancePolygon(CGeoPolyLine& polygon, double)
{
  polygon.Reset();
  std::vector<CGeoPoint> outline;
  if (m_attachment && m_chain && m_tracks) {
    CGeoPoint m;
    m_attachment->MidEdge(m, false);
    double a = std::numbers::pi / 2.0;
    if (!m_attachment->GetMainSlope(a))
      a = std::numbers::pi / 2.0;
    const double R = m_attachment->Radius();
    const double g = m_tracks->RightLeg().right - m_tracks->LeftLeg().right;
    const double turned = std::numbers::pi / 2.0 - a;
    const double x1 = m.Northing() - 2.0 * R * std::cos(turned);
    const double y1 = m.Easting() - g / 2.0;
    const double z1 = m.Elevation() - 2.0 * R * std::sin(turned);
    const double x3 = x1 - m_chain->PlanLength();
    const double z3 = z1 + m_chain->Length() * std::sin(a);
    const CGeoPoint p1(x1, y1, z1), p2(x1, y1 + g, z1), p3(x3, y1 + g, z3), p4(x3, y1, z3);
    outline = {p1, p2, p3, p4};
  }
  CGeo7PTrans body;
  {
    std::lock_guard<std::mutex> hold(m_drawingLock);
    m_outlines[kAvoidance] = outline;
    body = m_bodyTrans;
  }
  for (const CGeoPoint& point : outline)
    polygon.Add(point);
  polygon.Close(1);
  polygon.GridTransform(body);
  return true;
}

bool CTrencher::TrackEdge(double ahead, double right, CGeoPoint& point, bool grid)
{
  point = CGeoPoint(ahead, right, -(m_mainOffsetAbove + m_pivotHeight));
  if (grid) {
    std::lock_guard<std::mutex> hold(m_drawingLock);
    point.GridTransform(m_bodyTrans);
  }
  return true;
}

bool CTrencher::AsBuiltFrontEdgeLeft(CGeoPoint& point, bool grid)
{
  const double half = m_tracks ? m_tracks->TrackLength() / 2.0 : 0.0;
  const C2Track::Leg leg = m_tracks ? m_tracks->LeftLeg() : C2Track::Leg{};
  return TrackEdge(half + leg.ahead, leg.right, point, grid);
}

bool CTrencher::AsBuiltFrontEdgeRight(CGeoPoint& point, bool grid)
{
  const double half = m_tracks ? m_tracks->TrackLength() / 2.0 : 0.0;
  const C2Track::Leg leg = m_tracks ? m_tracks->RightLeg() : C2Track::Leg{};
  return TrackEdge(half + leg.ahead, leg.right, point, grid);
}

bool CTrencher::AsBuiltRearEdgeLeft(CGeoPoint& point, bool grid)
{
  const double half = m_tracks ? m_tracks->TrackLength() / 2.0 : 0.0;
  const C2Track::Leg leg = m_tracks ? m_tracks->LeftLeg() : C2Track::Leg{};
  return TrackEdge(leg.ahead - half, leg.right, point, grid);
}

bool CTrencher::AsBuiltRearEdgeRight(CGeoPoint& point, bool grid)
{
  const double half = m_tracks ? m_tracks->TrackLength() / 2.0 : 0.0;
  const C2Track::Leg leg = m_tracks ? m_tracks->RightLeg() : C2Track::Leg{};
  return TrackEdge(leg.ahead - half, leg.right, point, grid);
}

bool CTrencher::GetAsBuiltShapes(std::vector<WORD>& shapes, std::vector<CGeoPoint>& points, bool, bool grid)
{
  shapes = {kAttachmentShape, kFrontTracksShape, kRearTracksShape};
  points.assign(6, CGeoPoint());
  if (m_attachment) {
    m_attachment->LeftEdge(points[0], grid, false);
    m_attachment->RightEdge(points[1], grid, false);
  }
  const bool reversing = IsReversing();
  CGeoPoint* front = reversing ? &points[4] : &points[2];
  CGeoPoint* rear = reversing ? &points[2] : &points[4];
  AsBuiltFrontEdgeLeft(front[0], grid);
  AsBuiltFrontEdgeRight(front[1], grid);
  AsBuiltRearEdgeLeft(rear[0], grid);
  AsBuiltRearEdgeRight(rear[1], grid);
  // The rear pair is marked wherever it stands.
  shapes[reversing ? 1 : 2] |= kRearPairBit;
  return true;
}
