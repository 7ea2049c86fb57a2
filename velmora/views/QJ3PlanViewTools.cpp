// The project plan view's tools, keys and status panes, and the commands that switch the tools.
#include "velmora/views/QJ3PlanView.h"

#include "velmora/resources/PlanViewToolsResource.h"

BOOL CQJ3PlanView::PreTranslateMessage(MSG* pMsg)
{
  return CQJ3PlanViewLayers::PreTranslateMessage(pMsg);
}

void CQJ3PlanView::OnLButtonDown(UINT nFlags, CPoint point)
{
  CPlanView::OnLButtonDown(nFlags, point);
}

void CQJ3PlanView::CancelRotatedGrid()
{
  m_toolTipText.Empty();
  if (CFrameWnd* frame = GetParentFrame())
    frame->SetMessageText(AFX_IDS_IDLEMESSAGE);
  m_mouseState = 0;
  OnToolTipModeChanged();
  SetCursorMode(planview_Select);
  m_rectCorner1.east = m_rectCorner1.north = GEO_UNSET;
  m_rectCorner2.east = m_rectCorner2.north = GEO_UNSET;
  m_rotRectState = 0;
  if (m_rotRectCapture) {
    ::ReleaseCapture();
    m_rotRectCapture = false;
  }
  Invalidate(FALSE);
  UpdateWindow();
}
