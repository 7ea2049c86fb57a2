// gra_rpt::CWPResultsSummaryDlg: the grading report's results page (dialog 5002, "Results
// Summary"): the run's outcome and, after a successful run, the target file with its Open and
// Explore buttons, the duration and the position counts; with dropped positions the taller
// "Export Statistics" group also lists the reasons for drops.
#pragma once

#include "nimqext/WizardPage.h"

namespace gra_rpt {

class DuskelQueryObject;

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
  DuskelQueryObject* Object() const;
};

} // namespace gra_rpt
