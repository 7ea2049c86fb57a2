// The MDI child frame of a cut/fill plot: shown maximised the first time it is activated, and a
// close while its view shows the print preview ends the preview instead.
#pragma once

#include "platform/mfc/Afx.h"

class CCutFillPlanFrame : public CMDIChildWndEx {
  DECLARE_DYNCREATE(CCutFillPlanFrame)
public:
  CCutFillPlanFrame() = default;
  ~CCutFillPlanFrame() override;

  void ActivateFrame(int nCmdShow = -1) override;
  bool ActivatedBefore() const { return m_activatedBefore; }

protected:
  afx_msg void OnClose();
  DECLARE_MESSAGE_MAP()

private:
  bool m_activatedBefore = false;
};
