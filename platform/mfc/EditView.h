// CEditView: a view that is one multi-line edit control holding the document's text. It
// handles the edit commands and prints its text page by page.
#pragma once

#include "platform/mfc/Controls.h"
#include "platform/mfc/View.h"

class CEditView : public CCtrlView {
  DECLARE_DYNCREATE(CEditView)
public:
  CEditView();
  ~CEditView() override { m_editCtrl.m_hWnd = nullptr; }
  CEdit& GetEditCtrl() const;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
  void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override;

protected:
  afx_msg void OnEditCopy();
  afx_msg void OnEditCut();
  afx_msg void OnEditPaste();
  afx_msg void OnEditClear();
  afx_msg void OnEditUndo();
  afx_msg void OnEditSelectAll();
  afx_msg void OnUpdateNeedSel(CCmdUI* pCmdUI);
  afx_msg void OnUpdateNeedText(CCmdUI* pCmdUI);
  // The text's lines and how many fit on a printed page.
  std::vector<CString> Lines() const;
  int LinesPerPage(CDC* pDC, const CRect& page) const;
  DECLARE_MESSAGE_MAP()

private:
  // The control's wrapper: a second object bound to the view's window, outside the handle
  // map, as the framework makes for any window no object of that class owns.
  mutable CEdit m_editCtrl;
};

#define ES_DEFAULT_VIEW                                                                                      \
  (WS_VSCROLL | WS_HSCROLL | ES_AUTOHSCROLL | ES_AUTOVSCROLL | ES_MULTILINE | ES_NOHIDESEL)
