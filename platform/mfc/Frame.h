// CFrameWnd: the window around views and control bars. It owns the menu and accelerators,
// lays out its bars and its view, routes commands (active view, then itself, then the
// application), updates menu items and bars from update handlers, keeps its title in step
// with the active document, and closes through the document's save prompt.
#pragma once

#include "platform/gui/ResourceAccelerator.h"
#include "platform/mfc/FrameIds.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/Wnd.h"

#include <vector>

class CView;
class CDocument;
class CControlBar;

class CFrameWnd : public CWnd {
  DECLARE_DYNCREATE(CFrameWnd)
public:
  CFrameWnd();
  ~CFrameWnd() override;

  static const CRect rectDefault;

  BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
              const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCTSTR lpszMenuName = nullptr,
              DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);
  // Title from string `nIDResource` (its first '\n' part), menu and accelerators of the same id.
  virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                         CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL IsFrameWnd() const override { return TRUE; }

  // Views and documents
  CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);
  virtual CView* GetActiveView() const { return m_pViewActive; }
  void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
  virtual CDocument* GetActiveDocument();
  virtual CFrameWnd* GetActiveFrame() { return this; }
  // Sends WM_INITIALUPDATE to the views, activates the first and shows the frame.
  void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
  virtual void ActivateFrame(int nCmdShow = -1);
  virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
  void UpdateFrameTitleForDocument(LPCTSTR lpszDocName);
  CString GetTitle() const { return m_strTitle; }
  void SetTitle(LPCTSTR lpszTitle) { m_strTitle = lpszTitle ? lpszTitle : L""; }

  // Layout: bars at the edges, then the view (or client) in what is left.
  virtual void RecalcLayout(BOOL bNotify = TRUE);
  void RepositionBars(CRect& remaining);
  void GetClientRectExcludingBars(CRect& rect);
  CControlBar* GetControlBar(UINT nID);
  void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);
  void EnableDocking(DWORD) {}
  void DockControlBar(CControlBar*, UINT = 0, LPCRECT = nullptr) {}
  void FloatControlBar(CControlBar*, CPoint, DWORD = 0) {}
  void AddControlBar(CControlBar* pBar);
  void RemoveControlBar(CControlBar* pBar);

  // The status bar (the bar with the status bar's id), where messages show; null when none.
  virtual CWnd* GetMessageBar();
  // The status bar's message pane.
  void SetMessageText(LPCTSTR lpszText);
  void SetMessageText(UINT nID);

  // Idle work: menu items of WM_INITMENUPOPUP, bars, title.
  virtual void OnUpdateControlBars() {}
  void DelayUpdateFrameTitle() { m_bUpdateTitle = TRUE; }

  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
  virtual HACCEL GetDefaultAccelerator() { return m_hAccelTable; }
  // Loads the accelerator table `nIDResource` used by PreTranslateMessage.
  BOOL LoadAccelTable(LPCTSTR lpszResourceName);

  BOOL m_bAutoMenuEnable = TRUE;
  HMENU m_hMenuDefault = nullptr;
  HACCEL m_hAccelTable = nullptr;
  UINT m_nIDHelp = 0;
  CString m_strTitle;

protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnDestroy();
  afx_msg void OnClose();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
  afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  // Owner-drawn menu items go to the CMenu object attached to their menu.
  afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
  afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
  void PostNcDestroy() override;
  // Commands every frame answers: bar toggles, recent files, new/open/exit for applications
  // that do not handle them themselves.
  // Alt pressed and released alone selects the menu bar; TRUE when it did.
  BOOL PreTranslateAltKey(MSG* pMsg);
  BOOL OnStandardCommand(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

  CView* m_pViewActive = nullptr;
  std::vector<CControlBar*> m_listControlBars;
  std::vector<platform::gui::AcceleratorEntry> m_accelerators;
  BOOL m_bUpdateTitle = TRUE;
  BOOL m_bInRecalcLayout = FALSE;
  BOOL m_bAltAlone = FALSE; // Alt went down with no other key since: its release opens the menu bar
  BOOL m_bOwnsMenu = FALSE; // the menu came from LoadFrame/Create and goes with the frame
  friend class CView;
  DECLARE_MESSAGE_MAP()
};

// The frame style the docking feature pack's frames share: the plain frame.
class CFrameWndEx : public CFrameWnd {
  DECLARE_DYNCREATE(CFrameWndEx)
public:
  void DockPane(CControlBar*, UINT = 0, LPCRECT = nullptr) { RecalcLayout(); }
  void ShowPane(CControlBar* pBar, BOOL bShow, BOOL bDelay, BOOL) { ShowControlBar(pBar, bShow, bDelay); }
  void EnableAutoHidePanes(DWORD) {}
};
