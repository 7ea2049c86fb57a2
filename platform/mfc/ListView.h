// CListView: a view that is one list-view control (the report style lists a document's rows).
#pragma once

#include "platform/gui/CommCtrl.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/View.h"

class CListView : public CCtrlView {
  DECLARE_DYNCREATE(CListView)
public:
  CListView() : CCtrlView(WC_LISTVIEW, AFX_WS_DEFAULT_VIEW & ~WS_BORDER) {}
  ~CListView() override { m_listCtrl.m_hWnd = nullptr; }
  // The view's window as the list control it is.
  CListCtrl& GetListCtrl() const;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

private:
  // The control's wrapper: a second object bound to the view's window, outside the handle
  // map, as the framework makes for any window no object of that class owns.
  mutable CListCtrl m_listCtrl;
};
