// The MDI child frame of the project plan view: it maximises itself on its first activation,
// fills the site-camera and as-built pop-ups when they open, and closes a print preview of its
// view instead of the window.
#pragma once

#include "platform/mfc/Afx.h"

class CQJ3Doc;
class CQJ3PlanView;

class CQJ3PlanFrame : public CMDIChildWndEx {
  DECLARE_DYNCREATE(CQJ3PlanFrame)
public:
  CQJ3PlanFrame() = default;

  BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                 CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
  void ActivateFrame(int nCmdShow = -1) override;
  BOOL ActivatedOnce() const { return m_activatedOnce; }
  // The "Render Mode" pop-up: one item per mode the view's render configuration offers (at most
  // 10, id 33225 + mode); empty without a configuration.
  static void FillRenderModeMenu(CMenu* menu, CQJ3PlanView* view);
  // The "AsBuilt Layer" pop-up: "None" (33238) and the first nine site layer names of the
  // document's as-built project (33238 + position); empty without a project.
  static void FillAsBuiltLayerMenu(CMenu* menu, CQJ3Doc* doc);
  // The menu text of a render mode.
  static CString RenderModeText(int mode);

protected:
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  afx_msg void OnClose();
  afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
  DECLARE_MESSAGE_MAP()

private:
  BOOL m_activatedOnce = FALSE;
};
