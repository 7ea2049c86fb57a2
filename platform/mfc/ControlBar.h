// CControlBar: a bar along an edge of a frame (tool bar, status bar, docking pane). The frame
// lays bars out in the order they were made and asks each for its size; at idle time each bar
// updates its items from the frame's update handlers.
#pragma once

#include "platform/mfc/FrameIds.h"
#include "platform/mfc/Wnd.h"

#define CBRS_ALIGN_LEFT 0x1000u
#define CBRS_ALIGN_TOP 0x2000u
#define CBRS_ALIGN_RIGHT 0x4000u
#define CBRS_ALIGN_BOTTOM 0x8000u
#define CBRS_ALIGN_ANY 0xF000u
#define CBRS_BORDER_LEFT 0x0100u
#define CBRS_BORDER_TOP 0x0200u
#define CBRS_BORDER_RIGHT 0x0400u
#define CBRS_BORDER_BOTTOM 0x0800u
#define CBRS_BORDER_ANY 0x0F00u
#define CBRS_TOOLTIPS 0x0010u
#define CBRS_FLYBY 0x0020u
#define CBRS_FLOAT_MULTI 0x0040u
#define CBRS_GRIPPER 0x00400000u
#define CBRS_SIZE_DYNAMIC 0x0004u
#define CBRS_SIZE_FIXED 0x0002u
#define CBRS_HIDE_INPLACE 0x0008u
#define CBRS_NOALIGN 0x00000000u
#define CBRS_LEFT (CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT)
#define CBRS_TOP (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)
#define CBRS_RIGHT (CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT)
#define CBRS_BOTTOM (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP)
#define CBRS_ORIENT_HORZ (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)
#define CBRS_ORIENT_VERT (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)

class CFrameWnd;

class CControlBar : public CWnd {
  DECLARE_DYNAMIC(CControlBar)
public:
  CControlBar() = default;
  ~CControlBar() override;

  // The bar's size for the frame's layout (height of a horizontal bar, width of a vertical).
  virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);
  virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) = 0;
  DWORD GetBarStyle() const { return m_dwStyle; }
  void SetBarStyle(DWORD dwStyle) { m_dwStyle = dwStyle; }
  void EnableDocking(DWORD) {}
  BOOL IsVisible() const { return m_hWnd && IsWindowVisible(); }
  // Shows or hides the bar and lays out its frame again.
  virtual void ShowPane(BOOL bShow, BOOL bDelay, BOOL bActivate);
  BOOL IsPaneVisible() const { return IsVisible(); }
  BOOL IsHorizontal() const { return (m_dwStyle & CBRS_ORIENT_HORZ) != 0 || !(m_dwStyle & CBRS_ORIENT_VERT); }
  CFrameWnd* GetDockingFrame() const;
  void SetBorders(int cxLeft = 0, int cyTop = 0, int cxRight = 0, int cyBottom = 0);

  DWORD m_dwStyle = 0;
  BOOL m_bAutoDelete = FALSE;
  CRect m_rectBorders{0, 0, 0, 0};

protected:
  // Makes the bar's window (class "AfxControlBar") as a child of the frame and joins its layout.
  BOOL CreateBar(CWnd* pParentWnd, DWORD dwStyle, UINT nID, LPCTSTR lpszName = nullptr);
  afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
  afx_msg void OnDestroy();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg LRESULT OnGetFont(WPARAM, LPARAM);
  void PostNcDestroy() override;
  DECLARE_MESSAGE_MAP()
};

// The feature pack's names for bars and panes.
using CBasePane = CControlBar;
using CPane = CControlBar;
