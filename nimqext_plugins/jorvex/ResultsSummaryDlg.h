// mst_rpt::CWPResultsSummaryDlg: the machine status report's results page (dialog 5003, "Results
// summary"): the run's outcome and, after a successful run, the target file with its Open and
// Explore links, the duration and the position counts; with dropped positions the taller
// "Export Statistics" group also lists the reasons for drops.
#pragma once

#include "nimqext/WizardPage.h"

namespace mst_rpt {

class JorvexQueryObject;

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
  JorvexQueryObject* Object() const;
};

} // namespace mst_rpt
