/*
 * Fits the shared plug-in results page to this report by supplying its dialog, its summary values
 * and the path of its exported file.
 */
#include "nimqext_plugins/jorvex/ResultsSummaryDlg.h"

#include "nimqext_plugins/jorvex/JorvexQueryObject.h"
#include "nimqext_plugins/jorvex/ResultsSummaryFill.h"
#include "nimqext_plugins/jorvex/resources/JorvexResources.h"

namespace mst_rpt {

CWPResultsSummaryDlg::CWPResultsSummaryDlg()
    : CPluginResultsPage(IDD_RESULTS_SUMMARY, IDS_RESULTS_TITLE, IDC_RESULT_OPEN, IDC_RESULT_EXPLORE)
{
}

void CWPResultsSummaryDlg::Fill(nimq_ext::QueryObject& object)
{
  // An object of another type leaves the page unfilled.
  if (auto* report = dynamic_cast<JorvexQueryObject*>(&object))
    FillResultsSummary(*this, *report);
}

CString CWPResultsSummaryDlg::TargetFile(nimq_ext::QueryObject& object) const
{
  const auto* report = dynamic_cast<const JorvexQueryObject*>(&object);
  // An empty path stands for an object of another type.
  return report ? report->m_fileName : CString();
}

} // namespace mst_rpt
