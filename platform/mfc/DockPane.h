// CDockablePane: a pane (with a caption when made with a gripper) docked along one edge of a frame (left by default,
// or as its CBRS_ALIGN_ style says), or floating in a mini frame of its own (CPaneFrameWnd, a
// tool window owned by the frame) at a given rectangle. Panes do not tab here; they show, hide
// and keep their size. The pane's own children are laid out by the derived class in OnSize.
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

// How a pane came to float (the feature pack's values; only recorded here).
enum AFX_DOCK_METHOD { DM_UNKNOWN, DM_MOUSE, DM_DBL_CLICK, DM_SHOW, DM_RECT, DM_STANDARD };

class CDockablePane;

// The mini frame a floating pane lives in: a captioned, sizable tool window owned by the pane's
// frame, whose client area the pane fills. Closing it hides the pane.
class CPaneFrameWnd : public CWnd {
  DECLARE_DYNAMIC(CPaneFrameWnd)
public:
  explicit CPaneFrameWnd(CDockablePane& pane) : m_pane(pane) {}
  // Makes the window at `rect` (screen coordinates, the window's outer rectangle).
  BOOL Create(LPCTSTR caption, CWnd* owner, const RECT& rect);
  CDockablePane& Pane() const { return m_pane; }

protected:
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  void PostNcDestroy() override;
  DECLARE_MESSAGE_MAP()

private:
  friend class CDockablePane;
  CDockablePane& m_pane;
  bool m_paneGone = false;   // the pane's window or object went first
  bool m_destroying = false; // the mini frame's own destruction has begun
};

class CDockablePane : public CControlBar {
  DECLARE_DYNAMIC(CDockablePane)
public:
  CDockablePane() = default;
  ~CDockablePane() override;

  virtual BOOL Create(LPCTSTR lpszCaption, CWnd* pParentWnd, const RECT& rect, BOOL bHasGripper, UINT nID,
                      DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_LEFT, DWORD dwTabbedStyle = 0,
                      DWORD dwControlBarStyle = AFX_DEFAULT_DOCKING_PANE_STYLE,
                      CCreateContext* pContext = nullptr);
  // Docks a floating pane back into its frame along `dwAlignment` (CBRS_ALIGN_*); a docked pane
  // takes the new side. False when the pane has no frame.
  BOOL DockToFrameWindow(DWORD dwAlignment, LPCRECT lpRect = nullptr, DWORD dwDockFlags = 0,
                         CBasePane* pRelativeBar = nullptr, int nRelativeIndex = -1, BOOL bOuterEdge = FALSE);
  // Floats the pane in a mini frame whose window rectangle is `rectFloat` (screen coordinates);
  // a floating pane's mini frame moves there. `bShow` false leaves it hidden.
  virtual BOOL FloatPane(CRect rectFloat, AFX_DOCK_METHOD dockMethod = DM_UNKNOWN, bool bShow = true);
  BOOL IsFloating() const { return m_miniFrame != nullptr; }
  BOOL IsDocked() const { return m_hWnd && !IsFloating(); }
  // The mini frame of a floating pane, else null.
  CPaneFrameWnd* GetParentMiniFrame() const { return m_miniFrame; }
  // The sides the pane may dock at (CBRS_ALIGN_*).
  void EnableDocking(DWORD dwAlignment) { m_dockAlignment = dwAlignment & CBRS_ALIGN_ANY; }
  DWORD GetEnabledAlignment() const { return m_dockAlignment; }
  // A floating pane shows or hides with its mini frame.
  void ShowPane(BOOL bShow, BOOL bDelay, BOOL bActivate) override;
  void SetIcon(HICON, BOOL) {}
  // The caption (with its title) is there only for a pane made with a gripper.
  BOOL HasGripper() const { return m_bHasGripper; }
  // The client area below the caption, where the pane's children go.
  void GetPaneClientRect(LPRECT lpRect) const;
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
  int GetCaptionHeight() const;

protected:
  CSize m_size{200, 200};
  bool m_bHasGripper = true;
  afx_msg void OnPaint();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  friend class CPaneFrameWnd;
  // The frame the pane docks in (its parent while docked, the mini frame's owner while floating).
  CFrameWnd* m_dockFrame = nullptr;
  CPaneFrameWnd* m_miniFrame = nullptr; // owned by its window (deleted after its destruction)
  DWORD m_dockAlignment = CBRS_ALIGN_ANY;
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
