/*
 * Supplies the shared results page with its dialog template, title and two button ids;
 * FillResultsSummary, bound in the base type, does the filling.
 */
#include "nimqext_plugins/duskel/ResultsSummaryDlg.h"

#include "nimqext_plugins/duskel/DuskelQueryObject.h"
#include "nimqext_plugins/duskel/resources/DuskelResources.h"

namespace gra_rpt {

CWPResultsSummaryDlg::CWPResultsSummaryDlg()
    : CReportResultsPage(IDD_RESULTS_SUMMARY, IDS_RESULTS_TITLE, IDC_RESULT_OPEN, IDC_RESULT_EXPLORE)
{
}

} // namespace gra_rpt
