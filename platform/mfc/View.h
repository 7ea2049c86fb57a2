// CView: a child window that shows a document, inside a frame. Views draw in OnDraw (for the
// screen, the printer and print preview alike), learn of document changes in OnUpdate and
// route commands to their document after themselves.
#pragma once

#include "platform/mfc/Dc.h"
#include "platform/mfc/Document.h"
#include "platform/mfc/FrameIds.h"
#include "platform/mfc/Print.h"
#include "platform/mfc/Wnd.h"

class CFrameWnd;

class CView : public CWnd {
  DECLARE_DYNAMIC(CView)
public:
  CView() = default;
  ~CView() override;

  CDocument* GetDocument() const { return m_pDocument; }
  BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
              CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  virtual void OnDraw(CDC* pDC) = 0;
  virtual void OnInitialUpdate();
  // By default the whole view is drawn again.
  virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
  virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr);
  virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);
  virtual void OnActivateFrame(UINT, CFrameWnd*) {}
  virtual BOOL IsSelected(const CObject*) const { return FALSE; }

  // Printing: OnPreparePrinting (calls DoPreparePrinting), OnBeginPrinting, then for each page
  // OnPrepareDC and OnPrint (OnDraw), then OnEndPrinting.
  virtual BOOL OnPreparePrinting(CPrintInfo* pInfo);
  virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
  virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);
  virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);
  virtual void OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT point, CWnd* pPreview);
  // Fills pInfo's print dialog (output file, paper) and, unless printing directly or for the
  // preview, shows it with the view's pages; FALSE when the user cancelled it.
  BOOL DoPreparePrinting(CPrintInfo* pInfo);
  // Prints the pages and copies chosen in the print dialog to its PDF file; FALSE on failure.
  BOOL PrintToFile(CPrintInfo& info);

  afx_msg void OnFilePrint();
  afx_msg void OnFilePrintPreview();

  CDocument* m_pDocument = nullptr;

protected:
  BOOL PrintPages(CDC& printer, CPrintInfo& info, int times);
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  afx_msg LRESULT OnInitialUpdateMessage(WPARAM, LPARAM);
  void PostNcDestroy() override;
  friend class CDocument;
  friend class CFrameWnd;
  DECLARE_MESSAGE_MAP()
};

// A view that is one control (list, edit): the control's class makes the window.
class CCtrlView : public CView {
  DECLARE_DYNAMIC(CCtrlView)
public:
  CCtrlView(LPCTSTR lpszClass, DWORD dwStyle) : m_strClass(lpszClass), m_dwDefaultStyle(dwStyle) {}
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void OnDraw(CDC*) override {}
  BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
              CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr) override;

  CString m_strClass;
  DWORD m_dwDefaultStyle;

protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
};
