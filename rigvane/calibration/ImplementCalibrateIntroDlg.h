// The first page of the implement calibration wizard measured with the machine's own sensors:
// what to do before starting. Next observes both sensors into the sheet.
#pragma once

#include "pemrin/WizardSheet.h"

class CImplementCalibrateWizard;

class CImplementCalibrateIntroDlg : public CWizardPage {
public:
  CImplementCalibrateIntroDlg();
  ~CImplementCalibrateIntroDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardBack() override;
  LRESULT OnWizardNext() override;

  CImplementCalibrateWizard* m_sheet = nullptr; // not owned

protected:
  DECLARE_MESSAGE_MAP()
};
