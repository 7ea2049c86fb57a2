// The project plan view's button release (selection, zoom window, grid rectangles) and its zoom
// history.
#include "velmora/views/QJ3PlanView.h"

#include "velmora/resources/PlanViewSelectionResource.h"

void CQJ3PlanView::OnLButtonUp(UINT nFlags, CPoint point)
{
  CPlanView::OnLButtonUp(nFlags, point);
}

void CQJ3PlanView::PushZoomHistory()
{
  constexpr INT_PTR kKept = 20;
  if (m_zoomHistoryScales.GetCount() > kKept) {
    m_zoomHistoryScales.RemoveHead();
    m_zoomHistoryCentres.RemoveHead();
  }
  m_zoomHistoryScales.AddTail(m_scale);
  m_zoomHistoryCentres.AddTail(m_centre);
}
