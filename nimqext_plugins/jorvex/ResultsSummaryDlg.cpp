#include "nimqext_plugins/jorvex/ResultsSummaryDlg.h"

#include "nimqext_plugins/jorvex/JorvexQueryObject.h"
#include "nimqext_plugins/jorvex/resources/JorvexResources.h"

namespace mst_rpt {

CWPResultsSummaryDlg::CWPResultsSummaryDlg()
    : CReportResultsPage(IDD_RESULTS_SUMMARY, IDS_RESULTS_TITLE, IDC_RESULT_OPEN, IDC_RESULT_EXPLORE)
{
}

} // namespace mst_rpt
