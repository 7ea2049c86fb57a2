// A paver whose implement is a cutting head in the plan view: its body and two track strips
// behind the head, the head's outline, the steering points and the sensors' crosses.
//
// Threads: a drawing takes the head's frames and edges between two event passes (under the
// event-processing lock); the outlines come in as copies.
#include "rigvane/pavers/DualPaver.h"

#include "dovrel/implement/CuttingHead.h"
#include "dovrel/propulsion/Propulsion.h"
#include "dovrel/sensor/PositionSensor.h"
#include "dovrel/totalstation/TotalStation.h"
#include "morvath/Geo7PTrans.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "tessam/road/GeoRoadIterator.h"
#include "zentha/DrawingHelpers.h"

namespace cutting_head_plan {

constexpr int kCrossArm = 10;
// The head's outline reaches this far behind its edges, and a line this far ahead of each.
constexpr double kHeadDepth = 0.3;

CGeoPoint Plus(CGeoPoint point, double north, double east)
{
  return CGeoPoint(point.Northing() + north, point.Easting() + east, point.Elevation());
}

// LineTo leaves out its end point, so the extra pixel makes the arms equal: at x = 100 the
// horizontal line covers 90 to 110, which is 21 pixels with the centre in the middle.
void Cross(CDC* dc, POINT at)
{
  dc->MoveTo(at.x - kCrossArm, at.y);
  dc->LineTo(at.x + kCrossArm + 1, at.y);
  dc->MoveTo(at.x, at.y - kCrossArm);
  dc->LineTo(at.x, at.y + kCrossArm + 1);
}

} // namespace cutting_head_plan

using namespace cutting_head_plan;

// DrawCuttingHeadPlan draws these outlines through the body transform. Each one lists its corners
// around the perimeter, because the polygon is drawn in that order and a swapped pair would make
// it cross itself.
CDualPaver::CuttingHeadOutlines CDualPaver::MakeCuttingHeadOutlines(CCuttingHead& head, double bodyWidth,
                                                                    double bodyLength, double leftAhead,
                                                                    double rightAhead)
{
  CGeoPoint mid;
  head.MidEdge(mid, false);
  // Half the body width plus half of a 0.3 strip. With bodyWidth 2.0 and the middle at easting 0,
  // half is 1.15, so the strips' centre lines leftE and rightE lie at -1.15 and 1.15. The body
  // then spans -1.0 to 1.0 and the strips -1.3 to -1.0 and 1.0 to 1.3, so they touch it.
  const double half = (bodyWidth + 0.3) / 2.0;
  const double leftE = mid.Easting() - half;
  const double rightE = bodyWidth + leftE + 0.3;
  CGeoPoint a(-head.SensorOffsetAhead(), 0.0, -head.SensorOffsetAbove());
  CGeoPoint x(mid.Northing() - 0.3, leftE, mid.Elevation());
  CGeoPoint y(a.Northing() - 0.3, rightE, a.Elevation());
  CuttingHeadOutlines out;
  out.body = {Plus(x, 0.0, 0.15), Plus(x, -bodyLength, 0.15), Plus(x, -bodyLength, 0.15 + bodyWidth),
              Plus(x, 0.0, 0.15 + bodyWidth)};
  out.leftTrack = {Plus(x, 0.0, -0.15), Plus(x, 0.0, 0.15), Plus(x, 2.0 * leftAhead, 0.15),
                   Plus(x, 2.0 * leftAhead, -0.15)};
  out.rightTrack = {Plus(y, 0.0, 0.15), Plus(y, 0.0, -0.15), Plus(y, 2.0 * rightAhead, -0.15),
                    Plus(y, 2.0 * rightAhead, 0.15)};
  return out;
}

// Later shapes cover earlier ones: the strips, the body, the head, the steering crosses, the
// sensor crosses and the crosshairs, in that order.
void CDualPaver::DrawCuttingHeadPlan(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view,
                                     CCuttingHead& head, CuttingHeadOutlines outlines)
{
  CPen* oldPen = dc->GetCurrentPen();
  CBrush* oldBrush = dc->GetCurrentBrush();
  const COLORREF complementary = _complementarycolor(background);

  // The frames and points the drawing needs, taken between two passes.
  CGeo7PTrans bodyTrans, headTrans, leftTrans, rightTrans;
  CGeoPoint left, right;
  {
    CSingleLock pass(&m_eventProcessingLock, TRUE);
    bodyTrans = m_bodyTrans;
    headTrans = head.Trans();
    // A head without a separate transform for a side uses its own. The transforms are copied and
    // not pointed at, because the event thread may change them once the lock is released.
    leftTrans = head.LeftTrans() ? *head.LeftTrans() : headTrans;
    rightTrans = head.RightTrans() ? *head.RightTrans() : headTrans;
    head.LeftEdge(left, false, false);
    head.RightEdge(right, false, false);
  }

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
  if (!outlines.leftTrack.empty())
    DrawPlanViewPolygon(dc, toWindow, view, outlines.leftTrack, bodyTrans);
  if (!outlines.rightTrack.empty())
    DrawPlanViewPolygon(dc, toWindow, view, outlines.rightTrack, bodyTrans);
  dc->SelectObject(bodyBrush);
  if (!outlines.body.empty())
    DrawPlanViewPolygon(dc, toWindow, view, outlines.body, bodyTrans);

  // The cutting head: its two edges and the same a little back, then a line ahead of each edge.
  POINT outlinePoints[4]{};
  toWindow(view, left, &leftTrans, outlinePoints[0]);
  toWindow(view, right, &rightTrans, outlinePoints[1]);
  // The offset is added in the side's own frame before the transform, so a back corner follows its
  // side when the two sides are turned differently. The order left, right, right back, left back
  // runs around the outline.
  toWindow(view, Plus(right, -kHeadDepth, 0.0), &rightTrans, outlinePoints[2]);
  toWindow(view, Plus(left, -kHeadDepth, 0.0), &leftTrans, outlinePoints[3]);
  dc->Polygon(outlinePoints, 4);
  dc->SelectObject(&bodyPen);
  for (const auto& [edge, trans] : {std::pair{left, &leftTrans}, std::pair{right, &rightTrans}}) {
    POINT from{}, to{};
    toWindow(view, edge, trans, from);
    toWindow(view, Plus(edge, kHeadDepth, 0.0), trans, to);
    dc->MoveTo(from.x, from.y);
    dc->LineTo(to.x, to.y);
  }

  CGeoRoadIterator* road = m_propulsion->SteeringSurfaceIterator();
  // Without a steering surface the steering points are not drawn. They go to toWindow with no
  // transform, unlike the edges above.
  if (road && road->Surface()) {
    dc->SelectObject(&outline);
    for (CGeoPoint point : {m_propulsion->FrontSoftWandPoint(), m_propulsion->ControlPoint(),
                            m_propulsion->RearSoftWandPoint()}) {
      POINT at{};
      toWindow(view, point, nullptr, at);
      Cross(dc, at);
    }
  }

  // A machine with one sensor gets no sensor crosses. Green marks a total station, red any other
  // sensor.
  if (HasSecondarySensor() && m_secondarySensor->Installed() && !In2DMode()) {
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
  // The pens and brushes made above are locals whose destructors delete the GDI objects, so none
  // of them may still be selected into the context on return.
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}
