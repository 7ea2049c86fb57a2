// gra_rpt::CWPResultsSummaryDlg: the grading report's results page (dialog 5002, "Results
// Summary"): the run's outcome and, after a successful run, the target file with its Open and
// Explore buttons, the duration and the position counts; with dropped positions the taller
// "Export Statistics" group also lists the reasons for drops.
#pragma once

#include "nimqext_plugins/common/ResultsPage.h"
#include "nimqext_plugins/duskel/ResultsSummaryFill.h"

namespace gra_rpt {

class CWPResultsSummaryDlg : public CReportResultsPage<DuskelQueryObject, FillResultsSummary> {
public:
  CWPResultsSummaryDlg();
};

} // namespace gra_rpt
