#include "nimqext_plugins/holtrem/HoltremResultsDlg.h"

#include "nimqext_plugins/holtrem/HoltremQueryObject.h"
#include "nimqext_plugins/holtrem/resources/HoltremResources.h"

namespace gen_exp {

CWPResultsSummaryDlg::CWPResultsSummaryDlg()
    : CReportResultsPage(IDD_RESULTS_SUMMARY, IDS_RESULTS_TITLE, IDC_RESULT_OPEN, IDC_RESULT_EXPLORE)
{
}

} // namespace gen_exp
