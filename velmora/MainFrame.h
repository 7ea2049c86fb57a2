// CMainFrame: the program's multiple-document main window. It keeps a tool bar per kind of
// view and shows the one of the active view, shows the site and VPN connection states in two
// status-bar panes, saves its window placement when it is destroyed and takes DDE execute
// commands. Its site-client manager and dial-up mix-ins make the site connection follow the
// active project.
#pragma once

#include "platform/mfc/Afx.h"
#include "velmora/VeskClientManager.h"

#include <map>
#include <memory>

// The frame's menu bar (the framework's, with no behaviour of its own).
class CKvorMenuBar : public CMFCMenuBar {
};

class CMainFrame : public VeskClientManager<CMDIFrameWndEx> {
  DECLARE_DYNCREATE(CMainFrame)
public:
  // Kinds of view, each with the tool bar resource of the same id.
  enum ViewKind : int {
    kindNone = 1,
    kindCutFill = 6,
    kindProfile = 8,
    kindProject = 9,
    kindInfo = 11,
    kindPointList = 12,
    kindAlignmentTable = 17,
    kindProfileTable = 19,
    kindMine = 20,
    kindSimulation = 27,
  };

  CMainFrame();
  ~CMainFrame() override;

  BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                 CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

  // The key of the active project's site-server record: the active document's path name;
  // empty without an active document.
  const CString& GetActiveDocumentKey() const;
  // The active MDI child's active document, or null.
  CDocument* ActiveChildDocument() const;
  int CurrentViewKind() const { return m_currentKind; }
  CMFCToolBar* ToolBar(int kind) const;
  CStatusBar& StatusBar() { return m_wndStatusBar; }

  // The client's remote view: the open one gets the focus, else one is opened to the client's
  // port 5900 through the site client's TCP proxy (the site-client manager keeps the views by
  // client id). False for a client without a record.
  bool ShowClientVncViewer(uint32_t clientId);
  // Drops the client's entry of the open remote views (the view calls it as it goes).
  bool RemoveVncViewer(uint32_t clientId);

protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
  afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
  afx_msg void OnClose();
  afx_msg void OnUpdateSiteState(CCmdUI* pCmdUI);
  afx_msg void OnUpdateVpnState(CCmdUI* pCmdUI);
  // "Show client list" shows the connections pane (activated) when hidden, hides it when shown;
  // checked while it is visible.
  afx_msg void OnShowClientList();
  afx_msg void OnUpdateShowClientList(CCmdUI* pCmdUI);
  // The three client-type switches: each inverts its switch and the client list is refreshed
  // as on the site's notification; enabled while the pane is visible, checked while set.
  afx_msg void OnShowClients(UINT id);
  afx_msg void OnUpdateShowClients(CCmdUI* pCmdUI);
  uint8_t* ClientSwitch(UINT id);
  afx_msg void OnExportToSiteClients();
  afx_msg void OnUpdateExportToSiteClients(CCmdUI* pCmdUI);
  // WM_DDE_EXECUTE: a command of fewer than 520 characters is acknowledged and, while the
  // frame is enabled, handed to the application; a longer one is ignored.
  afx_msg LRESULT OnDDEExecute(WPARAM wParam, LPARAM lParam);
  // File > "Open Tarvello3D In-Box...": the in-box, merging into the active project document.
  afx_msg void OnOpenTarvelloInbox();
  DECLARE_MESSAGE_MAP()

  void SetConnectionStatusText(const CString& text, const CString& shortText) override;
  CString ActiveProjectKey() override { return GetActiveDocumentKey(); }

  // The kind of view of the active child, or 0 to leave the tool bar as it is.
  int ActiveViewKind();
  void ShowToolBarOfKind(int kind);
  void SaveWindowPlacement();
  // With no child window left, gives the MDI client the frame's own menu back. That menu has no
  // Window pop-up, so the client gets the two menus as handles, a missing one as null.
  void RestoreNoDocumentMenu();

  CStatusBar m_wndStatusBar;
  CKvorMenuBar m_wndMenuBar;
  std::map<int, std::shared_ptr<CMFCToolBar>> m_toolBars;
  int m_currentKind = kindProject;
};

// The main window of the current thread as a CMainFrame, or null.
CMainFrame* GetMainFrame();
// The dotted form of an IPv4 address in host order.
CString IpToText(uint32_t address);
