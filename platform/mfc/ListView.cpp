/*
 * Binds a list-control wrapper to the view's own window on request, without a border.
 */
#include "platform/mfc/ListView.h"

IMPLEMENT_DYNCREATE(CListView, CCtrlView)

CListCtrl& CListView::GetListCtrl() const
{
  m_listCtrl.m_hWnd = m_hWnd;
  return m_listCtrl;
}

BOOL CListView::PreCreateWindow(CREATESTRUCT& cs)
{
  cs.style &= ~WS_BORDER;
  return CCtrlView::PreCreateWindow(cs);
}
