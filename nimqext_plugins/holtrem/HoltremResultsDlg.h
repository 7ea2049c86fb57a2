// gen_exp::CWPResultsSummaryDlg: the generic export's results page (dialog 5003, "Results
// Summary"): the run's outcome and, after a successful run, the target file with its Open and
// Explore links, the duration, the machine and record counts and the reasons for drops.
#pragma once

#include "nimqext_plugins/common/ResultsPage.h"
#include "nimqext_plugins/holtrem/HoltremResultsFill.h"

namespace gen_exp {

class CWPResultsSummaryDlg : public CReportResultsPage<HoltremQueryObject, FillResultsSummary> {
public:
  CWPResultsSummaryDlg();
};

} // namespace gen_exp
