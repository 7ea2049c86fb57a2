// Multiple-document frames: CMDIFrameWnd holds the "MDIClient" window whose children are
// the CMDIChildWnd frames, one per open view; the main menu follows the active child's
// document type; the Window menu lists the children. The feature-pack classes
// (CMDIFrameWndEx, CMDIChildWndEx, CMFCMenuBar) behave as the plain ones.
#pragma once

#include "platform/mfc/Frame.h"

// The MDI client window's creation data and messages.
struct CLIENTCREATESTRUCT {
  HMENU hWindowMenu;
  UINT idFirstChild;
};
struct MDICREATESTRUCTW {
  LPCWSTR szClass;
  LPCWSTR szTitle;
  HANDLE hOwner;
  int x;
  int y;
  int cx;
  int cy;
  DWORD style;
  LPARAM lParam;
};
using MDICREATESTRUCT = MDICREATESTRUCTW;
using LPMDICREATESTRUCT = MDICREATESTRUCTW*;
#define MDITILE_VERTICAL 0x0000
#define MDITILE_HORIZONTAL 0x0001
#define MDITILE_SKIPDISABLED 0x0002
#define MDIS_ALLCHILDSTYLES 0x0001

// The window procedures of the MDI frame and its children for what they do not handle.
LRESULT CALLBACK DefFrameProcW(HWND hwnd, HWND client, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK DefMDIChildProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
namespace platform::mfc {
// Registers the "MDIClient" window class (done by the first MDI frame).
void RegisterMdiClientClass();
} // namespace platform::mfc

class CMDIChildWnd;

class CMDIFrameWnd : public CFrameWnd {
  DECLARE_DYNCREATE(CMDIFrameWnd)
public:
  CMDIFrameWnd() = default;

  BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                 CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
  BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
  virtual BOOL CreateClient(LPCREATESTRUCT lpcs, CMenu* pWindowMenu);
  // The "&Window" pop-up of the frame's menu (found by its text), where children are listed.
  virtual HMENU GetWindowMenuPopup(HMENU hMenuBar);

  void MDIActivate(CWnd* pWndActivate);
  CMDIChildWnd* MDIGetActive(BOOL* pbMaximized = nullptr) const;
  void MDIIconArrange();
  void MDIMaximize(CWnd* pWnd);
  void MDINext();
  void MDIPrev();
  void MDIRestore(CWnd* pWnd);
  CMenu* MDISetMenu(CMenu* pFrameMenu, CMenu* pWindowMenu);
  void MDITile(int nType = MDITILE_HORIZONTAL);
  void MDICascade(int nType = 0);

  CFrameWnd* GetActiveFrame() override;
  CView* GetActiveView() const override;
  void OnUpdateFrameTitle(BOOL bAddToTitle) override;
  void RecalcLayout(BOOL bNotify = TRUE) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  HWND m_hWndMDIClient = nullptr;

protected:
  afx_msg void OnWindowNew();
  afx_msg BOOL OnMDIWindowCmd(UINT nID);
  afx_msg void OnUpdateMDIWindowCmd(CCmdUI* pCmdUI);
  afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

class CMDIChildWnd : public CFrameWnd {
  DECLARE_DYNCREATE(CMDIChildWnd)
public:
  CMDIChildWnd() = default;

  BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName,
              DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, const RECT& rect = rectDefault,
              CMDIFrameWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
  BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                 CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  CMDIFrameWnd* GetMDIFrame() const;
  // A child has no status bar of its own: the main frame's.
  CWnd* GetMessageBar() override;
  void MDIDestroy();
  void MDIActivate();
  void MDIMaximize();
  void MDIRestore();
  void ActivateFrame(int nCmdShow = -1) override;
  void OnUpdateFrameTitle(BOOL bAddToTitle) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The menu shown on the main frame while this child is active (its template's menu).
  HMENU m_hMenuShared = nullptr;

protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd);
  void UpdateMainMenu(BOOL bActivate);
  DECLARE_MESSAGE_MAP()
};

class CMDIFrameWndEx : public CMDIFrameWnd {
  DECLARE_DYNCREATE(CMDIFrameWndEx)
public:
  void EnableMDITabs(BOOL = TRUE, BOOL = TRUE, int = 0, BOOL = FALSE, int = 0, BOOL = FALSE, BOOL = FALSE) {}
  void EnableAutoHidePanes(DWORD) {}
  // Panes stay where their alignment puts them; docking only lays the frame out again.
  void DockPane(CControlBar*, UINT = 0, LPCRECT = nullptr) { RecalcLayout(); }
  void DockPaneLeftOf(CControlBar*, CControlBar*) { RecalcLayout(); }
  void ShowPane(CControlBar* pBar, BOOL bShow, BOOL bDelay, BOOL) { ShowControlBar(pBar, bShow, bDelay); }
  void EnableWindowsDialog(UINT, LPCTSTR, BOOL = FALSE, BOOL = FALSE) {}
  void EnablePaneMenu(BOOL, UINT, const CString&, UINT, BOOL = FALSE, BOOL = FALSE) {}
};

class CMDIChildWndEx : public CMDIChildWnd {
  DECLARE_DYNCREATE(CMDIChildWndEx)
};
