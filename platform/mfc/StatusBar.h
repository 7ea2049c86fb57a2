// CStatusBar: the bar at the bottom of a frame with panes of text (the first stretches and
// shows messages; indicator panes show their command's text while enabled), and
// CMFCStatusBar, which adds a progress bar drawn inside a pane.
#pragma once

#include "platform/base/String.h"
#include "platform/mfc/ControlBar.h"

#include <vector>

#define SBPS_NORMAL 0x0000u
#define SBPS_NOBORDERS 0x0100u
#define SBPS_POPOUT 0x0200u
#define SBPS_OWNERDRAW 0x1000u
#define SBPS_DISABLED 0x04000000u
#define SBPS_STRETCH 0x08000000u

class CStatusBar : public CControlBar {
  DECLARE_DYNAMIC(CStatusBar)
public:
  CStatusBar() = default;

  BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
              UINT nID = AFX_IDW_STATUS_BAR);
  BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = 0, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                UINT nID = AFX_IDW_STATUS_BAR);
  // One pane per id; a pane's text is the string resource of its id (none for ID_SEPARATOR).
  BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);
  int GetCount() const { return static_cast<int>(m_panes.size()); }
  int CommandToIndex(UINT nIDFind) const;
  UINT GetItemID(int nIndex) const;
  void GetItemRect(int nIndex, LPRECT lpRect) const;
  BOOL SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate = TRUE);
  CString GetPaneText(int nIndex) const;
  void GetPaneText(int nIndex, CString& rString) const { rString = GetPaneText(nIndex); }
  void SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth);
  void GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const;
  UINT GetPaneStyle(int nIndex) const;
  void SetPaneStyle(int nIndex, UINT nStyle);

  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

protected:
  struct Pane {
    UINT id = 0;
    UINT style = 0;
    int width = 0;
    CString text;
    int progressTotal = -1; // a progress bar instead of text when >= 0
    int progressPos = 0;
  };
  std::vector<Pane> m_panes;
  std::vector<CRect> Layout() const;
  virtual void DrawPane(CDC& dc, const Pane& pane, const CRect& rect);
  afx_msg void OnPaint();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()
};

namespace platform::mfc {
// The message pane's text while nothing goes on: the program's AFX_IDS_IDLEMESSAGE string,
// else the framework's own "Ready".
CString IdleMessage();
} // namespace platform::mfc

class CMFCStatusBar : public CStatusBar {
  DECLARE_DYNAMIC(CMFCStatusBar)
public:
  void SetPaneWidth(int nIndex, int cx);
  int GetPaneWidth(int nIndex) const;
  // A progress bar fills the pane from here on (nTotal steps); SetPaneProgress moves it.
  void EnablePaneProgressBar(int nIndex, long nTotal = 100, BOOL bDisplayText = FALSE);
  void SetPaneProgress(int nIndex, long nCurr, BOOL bUpdate = TRUE);
  long GetPaneProgress(int nIndex) const;
  void SetPaneIcon(int, HICON, BOOL = TRUE) {}
  void SetTipText(int, LPCTSTR) {}
};
