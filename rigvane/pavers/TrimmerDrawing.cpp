// The trimmer in the plan view: its body and two leg strips behind the cutting head, drawn as
// the dual paver draws a paver on a cutting head. The profile and section views draw nothing of it.
//
// Threads: the outlines are rebuilt and read under the draw lock.
#include "rigvane/pavers/Trimmer.h"

#include "dovrel/implement/CuttingHead.h"

void CTrimmer::CreateDrawingPolys()
{
  if (!m_cuttingHead)
    return;
  double leftAhead = 0.0, leftRight = 0.0, rightAhead = 0.0, rightRight = 0.0;
  Legs(leftAhead, leftRight, rightAhead, rightRight);
  if (m_controlInterfaceName == L"Kordel")
    leftAhead = rightAhead = -0.5 * m_bodyLength;
  CuttingHeadOutlines outlines =
      MakeCuttingHeadOutlines(*m_cuttingHead, m_bodyWidth, m_bodyLength, leftAhead, rightAhead);
  CSingleLock hold(&m_drawLock, TRUE);
  m_outlines = std::move(outlines);
}

std::vector<CGeoPoint> CTrimmer::BodyPolygon()
{
  CSingleLock hold(&m_drawLock, TRUE);
  return m_outlines.body;
}

std::vector<CGeoPoint> CTrimmer::LeftTrackPolygon()
{
  CSingleLock hold(&m_drawLock, TRUE);
  return m_outlines.leftTrack;
}

std::vector<CGeoPoint> CTrimmer::RightTrackPolygon()
{
  CSingleLock hold(&m_drawLock, TRUE);
  return m_outlines.rightTrack;
}

void CTrimmer::DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view)
{
  if (!dc || !toWindow || !m_cuttingHead)
    return;
  CuttingHeadOutlines outlines;
  {
    CSingleLock hold(&m_drawLock, TRUE);
    outlines = m_outlines;
  }
  DrawCuttingHeadPlan(dc, background, toWindow, view, *m_cuttingHead, std::move(outlines));
}
