// The skid steer in the plan view: its body and two track strips behind the cutting head, the
// head's outline, the steering points and the sensors' crosses. The profile and section views
// draw nothing of it.
//
// Threads: the outlines are rebuilt and read under the draw lock; the drawing is the dual
// paver's cutting-head plan.
#include "rigvane/smallmachines/SkidSteer.h"

#include "dovrel/implement/CuttingHead.h"

void CSkidSteer::CreateDrawingPolys()
{
  if (!m_cuttingHead)
    return;
  double leftAhead = 0.0, leftRight = 0.0, rightAhead = 0.0, rightRight = 0.0;
  TrackLegs(leftAhead, leftRight, rightAhead, rightRight);
  double l = leftAhead, r = rightAhead;
  if (KordelControl())
    l = r = m_bodyLength * -0.5;
  CuttingHeadOutlines outlines = MakeCuttingHeadOutlines(*m_cuttingHead, m_bodyWidth, m_bodyLength, l, r);
  CSingleLock hold(&m_drawLock, TRUE);
  m_bodyPoly = std::move(outlines.body);
  m_leftTrackPoly = std::move(outlines.leftTrack);
  m_rightTrackPoly = std::move(outlines.rightTrack);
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
  DrawCuttingHeadPlan(dc, background, toWindow, view, *m_cuttingHead,
                      {BodyPolygon(), LeftTrackPolygon(), RightTrackPolygon()});
}
