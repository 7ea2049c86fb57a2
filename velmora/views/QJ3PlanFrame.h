// The MDI child frame of the project plan view: it maximises itself on its first activation,
// fills the site-camera and as-built pop-ups when they open, and closes a print preview of its
// view instead of the window.
#pragma once

#include "platform/mfc/Afx.h"

class CQJ3PlanFrame : public CMDIChildWndEx {
  DECLARE_DYNCREATE(CQJ3PlanFrame)
public:
  CQJ3PlanFrame() = default;

  BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                 CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
  void ActivateFrame(int nCmdShow = -1) override;
  BOOL ActivatedOnce() const { return m_activatedOnce; }

protected:
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  afx_msg void OnClose();
  afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
  DECLARE_MESSAGE_MAP()

private:
  BOOL m_activatedOnce = FALSE;
};
