// CToolBar: a row of buttons with images from one bitmap strip (from a TOOLBAR resource and
// the BITMAP of the same id, or SetButtons and LoadBitmap). A click sends the button's
// command to the owner frame; idle updates enable and check the buttons; resting the pointer
// on a button shows its tool tip (the part of the command's string after '\n') and puts the
// prompt (the part before) into the status bar. CMFCToolBar and CMFCMenuBar are the
// feature-pack forms.
#pragma once

#include "platform/base/String.h"
#include "platform/mfc/ControlBar.h"

#include <vector>

#define TBBS_BUTTON 0x0000u
#define TBBS_SEPARATOR 0x0001u
#define TBBS_CHECKBOX 0x0002u
#define TBBS_GROUP 0x0004u
#define TBBS_CHECKGROUP (TBBS_GROUP | TBBS_CHECKBOX)
#define TBBS_CHECKED 0x0100u
#define TBBS_INDETERMINATE 0x0200u
#define TBBS_DISABLED 0x0400u
#define TBBS_PRESSED 0x0800u
#ifndef TBSTYLE_FLAT
#define TBSTYLE_FLAT 0x0800u
#endif
#define AFX_DEFAULT_TOOLBAR_STYLE (WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_HIDE_INPLACE)
#define RT_TOOLBAR MAKEINTRESOURCE(241)

class CToolBar : public CControlBar {
  DECLARE_DYNAMIC(CToolBar)
public:
  CToolBar() = default;
  ~CToolBar() override;

  BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT nID = AFX_IDW_TOOLBAR);
  BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT,
                DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, CRect rcBorders = CRect(0, 0, 0, 0),
                UINT nID = AFX_IDW_TOOLBAR);
  // Buttons from the TOOLBAR resource and images from the BITMAP of the same name.
  BOOL LoadToolBar(LPCTSTR lpszResourceName);
  BOOL LoadToolBar(UINT nIDResource) { return LoadToolBar(MAKEINTRESOURCE(nIDResource)); }
  BOOL LoadBitmap(LPCTSTR lpszResourceName);
  BOOL LoadBitmap(UINT nIDResource) { return LoadBitmap(MAKEINTRESOURCE(nIDResource)); }
  // Takes a bitmap strip the bar then owns.
  BOOL SetBitmap(HBITMAP hbmImageWell);
  // One button per id, images in order; ID_SEPARATOR makes a separator.
  BOOL SetButtons(const UINT* lpIDArray, int nIDCount);
  void SetSizes(SIZE sizeButton, SIZE sizeImage);

  int GetCount() const { return static_cast<int>(m_buttons.size()); }
  int CommandToIndex(UINT nIDFind) const;
  UINT GetItemID(int nIndex) const;
  void GetItemRect(int nIndex, LPRECT lpRect) const;
  UINT GetButtonStyle(int nIndex) const;
  void SetButtonStyle(int nIndex, UINT nStyle);
  void GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const;
  void SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage);
  BOOL SetButtonText(int nIndex, LPCTSTR lpszText);
  CString GetButtonText(int nIndex) const;
  // The tool tip of a command: the text after '\n' in its string resource.
  static CString ToolTipOf(UINT nID);
  // The tool tip shown for button command `nID` (ToolTipOf by default).
  virtual CString GetToolTipText(UINT nID) const { return ToolTipOf(nID); }

  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
  // Enables and checks every button from the update handlers `pTarget` offers.
  void UpdateButtons(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
  // The tool tip now shown (empty when none).
  CString GetShownToolTip() const { return m_tipText; }

protected:
  struct Button {
    UINT id = 0;
    UINT style = 0;
    int image = -1;
    CString text;
  };
  std::vector<Button> m_buttons;
  HBITMAP m_hbmImageWell = nullptr;
  CSize m_sizeButton{23, 22};
  CSize m_sizeImage{16, 15};
  int m_pressed = -1;
  int m_hot = -1;
  bool m_hintShown = false; // the message pane shows a button's hint
  HWND m_hWndTip = nullptr;
  CString m_tipText;

  int HitTest(CPoint pt) const;
  void DrawButton(HDC dc, const Button& button, const CRect& rect) const;
  void DrawDisabledImage(HDC dc, int image, int x, int y) const;
  // The frame's message pane shows the button's hint, or the idle message for -1.
  void ShowFlyByHint(int index);
  void ShowTip(int index);
  void HideTip();
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnMouseLeave();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};

class CMFCToolBar : public CToolBar {
  DECLARE_DYNAMIC(CMFCToolBar)
public:
  BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT, DWORD dwStyle = AFX_DEFAULT_TOOLBAR_STYLE,
                CRect rcBorders = CRect(1, 1, 1, 1), UINT nID = AFX_IDW_TOOLBAR);
  BOOL LoadToolBar(UINT uiResID, UINT uiColdResID = 0, UINT uiMenuResID = 0, BOOL bLocked = FALSE,
                   UINT uiDisabledResID = 0, UINT uiMenuDisabledResID = 0, UINT uiHotResID = 0);
  void SetPaneStyle(DWORD dwStyle) { SetBarStyle(dwStyle); }
  DWORD GetPaneStyle() const { return GetBarStyle(); }
  // FALSE: the bar's commands and their enable state come from its owner window (the parent
  // when it has none) rather than from the frame. Clicks always go to the owner.
  void SetRouteCommandsViaFrame(BOOL bValue) { m_bRouteViaFrame = bValue != FALSE; }
  BOOL GetRouteCommandsViaFrame() const { return m_bRouteViaFrame; }
  void EnableCustomizeButton(BOOL, int, const CString&) {}

protected:
  afx_msg LRESULT OnIdleUpdateOwnerCmdUI(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

private:
  bool m_bRouteViaFrame = true;
};

// The feature pack's menu bar: here the frame's own menu bar stays, so the bar takes no room.
class CMFCMenuBar : public CControlBar {
  DECLARE_DYNAMIC(CMFCMenuBar)
public:
  BOOL Create(CWnd* pParentWnd, DWORD dwStyle = AFX_DEFAULT_TOOLBAR_STYLE, UINT nID = AFX_IDW_MENUBAR);
  BOOL CreateEx(CWnd* pParentWnd, DWORD = TBSTYLE_FLAT, DWORD dwStyle = AFX_DEFAULT_TOOLBAR_STYLE,
                CRect = CRect(1, 1, 1, 1), UINT nID = AFX_IDW_MENUBAR)
  {
    return Create(pParentWnd, dwStyle, nID);
  }
  CSize CalcFixedLayout(BOOL, BOOL) override { return CSize(0, 0); }
  void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
  void SetPaneStyle(DWORD dwStyle) { SetBarStyle(dwStyle); }
  DWORD GetPaneStyle() const { return GetBarStyle(); }
};
