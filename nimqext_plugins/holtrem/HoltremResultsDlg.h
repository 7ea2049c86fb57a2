// gen_exp::CWPResultsSummaryDlg: the generic export's results page (dialog 5003, "Results
// Summary"): the run's outcome and, after a successful run, the target file with its Open and
// Explore links, the duration, the machine and record counts and the reasons for drops.
#pragma once

#include "nimqext_plugins/common/ResultsPage.h"

namespace gen_exp {

class CWPResultsSummaryDlg : public CPluginResultsPage {
public:
  CWPResultsSummaryDlg();

protected:
  void Fill(nimq_ext::QueryObject& object) override;
  CString TargetFile(nimq_ext::QueryObject& object) const override;
};

} // namespace gen_exp
