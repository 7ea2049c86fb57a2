// gen_exp::CWPResultsSummaryDlg: the generic export's results page (dialog 5003, "Results
// Summary"): the run's outcome and, after a successful run, the target file with its Open and
// Explore links, the duration, the machine and record counts and the reasons for drops.
#pragma once

#include "nimqext/WizardPage.h"

namespace gen_exp {

class HoltremQueryObject;

class CWPResultsSummaryDlg : public nimq_ext::CWizardPage {
public:
  CWPResultsSummaryDlg();
  ~CWPResultsSummaryDlg() override;

  CString GetTitle() override;
  BOOL OnSetActive() override;

protected:
  void OnOpen();
  void OnExplore();
  DECLARE_MESSAGE_MAP()

private:
  HoltremQueryObject* Object() const;
};

} // namespace gen_exp
