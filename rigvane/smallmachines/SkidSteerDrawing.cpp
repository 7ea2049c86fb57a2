// The skid steer in the plan view: its body and two track strips behind the cutting head, the
// head's outline, the steering points and the sensors' crosses. The profile and section views
// draw nothing of it.
//
// Threads: the outlines are rebuilt and read under the draw lock; a drawing takes the head's
// frames and edges between two event passes (under the event-processing lock).
#include "rigvane/smallmachines/SkidSteer.h"

#include "dovrel/implement/CuttingHead.h"
#include "dovrel/propulsion/2Track.h"
#include "dovrel/propulsion/Propulsion.h"
#include "dovrel/sensor/PositionSensor.h"
#include "dovrel/totalstation/TotalStation.h"
#include "morvath/Geo7PTrans.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "tessam/road/GeoRoadIterator.h"
#include "zentha/DrawingHelpers.h"

namespace skid_steer_drawing {

constexpr int kCrossArm = 10;

CGeoPoint Plus(CGeoPoint point, double north, double east)
{
  return CGeoPoint(point.Northing() + north, point.Easting() + east, point.Elevation());
}

void Cross(CDC* dc, POINT at)
{
  dc->MoveTo(at.x - kCrossArm, at.y);
  dc->LineTo(at.x + kCrossArm + 1, at.y);
  dc->MoveTo(at.x, at.y - kCrossArm);
  dc->LineTo(at.x, at.y + kCrossArm + 1);
}

} // namespace skid_steer_drawing

using namespace skid_steer_drawing;

void CSkidSteer::CreateDrawingPolys()
{
  if (!m_cuttingHead)
    return;
  CGeoPoint mid;
  m_cuttingHead->MidEdge(mid, false);
  const double half = (m_bodyWidth + 0.3) / 2.0;
  const double leftE = mid.Easting() - half;
  const double rightE = m_bodyWidth + leftE + 0.3;
  double leftAhead = 0.0, leftRight = 0.0, rightAhead = 0.0, rightRight = 0.0;
  TrackLegs(leftAhead, leftRight, rightAhead, rightRight);
  double l = leftAhead, r = rightAhead;
  if (KordelControl())
    l = r = m_bodyLength * -0.5;
  CGeoPoint a(-m_cuttingHead->SensorOffsetAhead(), 0.0, -m_cuttingHead->SensorOffsetAbove());
  CGeoPoint x(mid.Northing() - 0.3, leftE, mid.Elevation());
  CGeoPoint y(a.Northing() - 0.3, rightE, a.Elevation());

  std::vector<CGeoPoint> body = {Plus(x, 0.0, 0.15), Plus(x, -m_bodyLength, 0.15),
                                 Plus(x, -m_bodyLength, 0.15 + m_bodyWidth), Plus(x, 0.0, 0.15 + m_bodyWidth)};
  std::vector<CGeoPoint> left = {Plus(x, 0.0, -0.15), Plus(x, 0.0, 0.15), Plus(x, 2.0 * l, 0.15),
                                 Plus(x, 2.0 * l, -0.15)};
  std::vector<CGeoPoint> right = {Plus(y, 0.0, 0.15), Plus(y, 0.0, -0.15), Plus(y, 2.0 * r, -0.15),
                                  Plus(y, 2.0 * r, 0.15)};
  CSingleLock hold(&m_drawLock, TRUE);
  m_bodyPoly = std::move(body);
  m_leftTrackPoly = std::move(left);
  m_rightTrackPoly = std::move(right);
}

std::vector<CGeoPoint> CSkidSteer::BodyPolygon()
{
  CSingleLock hold(&m_drawLock, TRUE);
  return m_bodyPoly;
}

std::vector<CGeoPoint> CSkidSteer::LeftTrackPolygon()
{
  CSingleLock hold(&m_drawLock, TRUE);
  return m_leftTrackPoly;
}

std::vector<CGeoPoint> CSkidSteer::RightTrackPolygon()
{
  CSingleLock hold(&m_drawLock, TRUE);
  return m_rightTrackPoly;
}

void CSkidSteer::DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view)
{
  if (!dc || !toWindow || !m_cuttingHead)
    return;
  CPen* oldPen = dc->GetCurrentPen();
  CBrush* oldBrush = dc->GetCurrentBrush();
  const COLORREF complementary = _complementarycolor(background);

  // The frames and points the drawing needs, taken between two passes.
  CGeo7PTrans bodyTrans, headTrans, leftTrans, rightTrans;
  CGeoPoint left, right;
  {
    CSingleLock pass(&m_eventProcessingLock, TRUE);
    bodyTrans = m_bodyTrans;
    headTrans = m_cuttingHead->Trans();
    leftTrans = m_cuttingHead->LeftTrans() ? *m_cuttingHead->LeftTrans() : headTrans;
    rightTrans = m_cuttingHead->RightTrans() ? *m_cuttingHead->RightTrans() : headTrans;
    m_cuttingHead->LeftEdge(left, false, false);
    m_cuttingHead->RightEdge(right, false, false);
  }
  std::vector<CGeoPoint> body = BodyPolygon(), leftTrack = LeftTrackPolygon(), rightTrack = RightTrackPolygon();

  CBrush bodyBrushStore, propulsionBrushStore;
  CBrush* bodyBrush = GetBodyBrush(&bodyBrushStore);
  CBrush* propulsionBrush = GetPropulsionBrush(&propulsionBrushStore);
  CPen outline, bodyPen, red, green, crossHair;
  outline.CreatePen(PS_SOLID, 1, complementary);
  bodyPen.CreatePen(PS_SOLID, 2, GetBodyColor());
  red.CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  green.CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
  crossHair.CreatePen(PS_SOLID, 3, complementary);

  dc->SelectObject(&outline);
  DrawPlanErrorText(dc, toWindow, view);
  dc->SelectObject(propulsionBrush);
  if (!leftTrack.empty())
    DrawPlanViewPolygon(dc, toWindow, view, leftTrack, bodyTrans);
  if (!rightTrack.empty())
    DrawPlanViewPolygon(dc, toWindow, view, rightTrack, bodyTrans);
  dc->SelectObject(bodyBrush);
  if (!body.empty())
    DrawPlanViewPolygon(dc, toWindow, view, body, bodyTrans);

  // The cutting head: its two edges and the same 0.3 back, then a line 0.3 ahead of each edge.
  POINT head[4]{};
  toWindow(view, left, &leftTrans, head[0]);
  toWindow(view, right, &rightTrans, head[1]);
  toWindow(view, Plus(right, -0.3, 0.0), &rightTrans, head[2]);
  toWindow(view, Plus(left, -0.3, 0.0), &leftTrans, head[3]);
  dc->Polygon(head, 4);
  dc->SelectObject(&bodyPen);
  for (const auto& [edge, trans] : {std::pair{left, &leftTrans}, std::pair{right, &rightTrans}}) {
    POINT from{}, to{};
    toWindow(view, edge, trans, from);
    toWindow(view, Plus(edge, 0.3, 0.0), trans, to);
    dc->MoveTo(from.x, from.y);
    dc->LineTo(to.x, to.y);
  }

  CGeoRoadIterator* road = m_propulsion->SteeringSurfaceIterator();
  if (road && road->Surface()) {
    dc->SelectObject(&outline);
    for (CGeoPoint point : {m_propulsion->FrontSoftWandPoint(), m_propulsion->ControlPoint(),
                            m_propulsion->RearSoftWandPoint()}) {
      POINT at{};
      toWindow(view, point, nullptr, at);
      Cross(dc, at);
    }
  }

  if (HasSecondarySensor() && m_secondarySensor->Installed() &&
      !In2DMode()) {
    for (CPositionSensor* sensor : {m_primarySensor, m_secondarySensor}) {
      dc->SelectObject(sensor->Identifier() == CTotalStation::StaticIdentifier() ? &green : &red);
      CGeoPoint position;
      sensor->GetPosition(position);
      POINT at{};
      toWindow(view, position, nullptr, at);
      Cross(dc, at);
    }
  }

  if (*RenderFlags() & 2u) {
    dc->SelectObject(&crossHair);
    DrawPlanViewCrossHairsAtPPOI(dc, toWindow, view, headTrans);
  }
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}
