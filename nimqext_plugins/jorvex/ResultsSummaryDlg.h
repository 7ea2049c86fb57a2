// mst_rpt::CWPResultsSummaryDlg: the machine status report's results page (dialog 5003, "Results
// summary"): the run's outcome and, after a successful run, the target file with its Open and
// Explore links, the duration and the position counts; with dropped positions the taller
// "Export Statistics" group also lists the reasons for drops.
#pragma once

#include "nimqext_plugins/common/ResultsPage.h"

namespace mst_rpt {

class CWPResultsSummaryDlg : public CPluginResultsPage {
public:
  CWPResultsSummaryDlg();

protected:
  void Fill(nimq_ext::QueryObject& object) override;
  CString TargetFile(nimq_ext::QueryObject& object) const override;
};

} // namespace mst_rpt
