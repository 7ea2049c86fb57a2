// CDockablePane: a pane with a caption docked along one edge of a frame (left by default,
// or as its CBRS_ALIGN_ style says). Panes do not float or tab here; they show, hide and
// keep their size. The pane's own children are laid out by the derived class in OnSize.
#pragma once

#include "platform/base/String.h"
#include "platform/mfc/ControlBar.h"

#define AFX_DEFAULT_DOCKING_PANE_STYLE 0x0007u
#define AFX_CBRS_FLOAT 0x1u
#define AFX_CBRS_CLOSE 0x2u
#define AFX_CBRS_RESIZE 0x4u

// Docking modes of the feature pack; panes here always dock plainly.
enum AFX_DOCK_TYPE { DT_UNDEFINED = 0, DT_IMMEDIATE = 1, DT_STANDARD = 2, DT_SMART = 0x80 };
class CDockingManager {
public:
  static void SetDockingMode(AFX_DOCK_TYPE) {}
  static AFX_DOCK_TYPE GetDockingMode() { return DT_STANDARD; }
};

class CDockablePane : public CControlBar {
  DECLARE_DYNAMIC(CDockablePane)
public:
  CDockablePane() = default;

  virtual BOOL Create(LPCTSTR lpszCaption, CWnd* pParentWnd, const RECT& rect, BOOL bHasGripper, UINT nID,
                      DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_LEFT, DWORD dwTabbedStyle = 0,
                      DWORD dwControlBarStyle = AFX_DEFAULT_DOCKING_PANE_STYLE,
                      CCreateContext* pContext = nullptr);
  void DockToFrameWindow(DWORD) {}
  void SetIcon(HICON, BOOL) {}
  // The client area below the caption, where the pane's children go.
  void GetPaneClientRect(LPRECT lpRect) const;
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
  int GetCaptionHeight() const;

protected:
  CSize m_size{200, 200};
  afx_msg void OnPaint();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()
};

// A docking pane whose content is a dialog template: the template's controls become the
// pane's children below its caption, so their notifications reach the pane's message map
// and data exchange works as in a dialog. WM_INITDIALOG is sent once the controls exist.
class CPaneDialog : public CDockablePane {
  DECLARE_DYNAMIC(CPaneDialog)
public:
  BOOL Create(LPCTSTR lpszWindowName, CWnd* pParentWnd, BOOL bHasGripper, UINT nIDTemplate, UINT nStyle,
              UINT nID, DWORD dwTabbedStyle = 0, DWORD dwControlBarStyle = AFX_DEFAULT_DOCKING_PANE_STYLE);
  BOOL Create(LPCTSTR lpszWindowName, CWnd* pParentWnd, BOOL bHasGripper, LPCTSTR lpszTemplateName,
              UINT nStyle, UINT nID, DWORD dwTabbedStyle = 0,
              DWORD dwControlBarStyle = AFX_DEFAULT_DOCKING_PANE_STYLE);
  // Moves the template's controls into the pane (`dialog` is the made template window).
  BOOL AdoptControls(HWND dialog);
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
};
