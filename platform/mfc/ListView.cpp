#include "platform/mfc/ListView.h"

IMPLEMENT_DYNCREATE(CListView, CCtrlView)

CListCtrl& CListView::GetListCtrl() const
{
  // CListCtrl adds no data to CWnd: the view's CWnd part is the control object.
  return *reinterpret_cast<CListCtrl*>(const_cast<CListView*>(this));
}

BOOL CListView::PreCreateWindow(CREATESTRUCT& cs)
{
  cs.style &= ~WS_BORDER;
  return CCtrlView::PreCreateWindow(cs);
}
