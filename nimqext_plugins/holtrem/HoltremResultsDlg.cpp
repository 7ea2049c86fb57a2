/*
 * Both overrides cast the host's query object down to HoltremQueryObject before using it: Fill
 * hands it to FillResultsSummary with this page as the window, and TargetFile reads the file name
 * from it.
 */
#include "nimqext_plugins/holtrem/HoltremResultsDlg.h"

#include "nimqext_plugins/holtrem/HoltremQueryObject.h"
#include "nimqext_plugins/holtrem/HoltremResultsFill.h"
#include "nimqext_plugins/holtrem/resources/HoltremResources.h"

namespace gen_exp {

CWPResultsSummaryDlg::CWPResultsSummaryDlg()
    : CPluginResultsPage(IDD_RESULTS_SUMMARY, IDS_RESULTS_TITLE, IDC_RESULT_OPEN, IDC_RESULT_EXPLORE)
{
}

void CWPResultsSummaryDlg::Fill(nimq_ext::QueryObject& object)
{
  // An object of another type leaves the page untouched.
  if (auto* exporter = dynamic_cast<HoltremQueryObject*>(&object))
    FillResultsSummary(*this, *exporter);
}

CString CWPResultsSummaryDlg::TargetFile(nimq_ext::QueryObject& object) const
{
  const auto* exporter = dynamic_cast<const HoltremQueryObject*>(&object);
  return exporter ? exporter->m_fileName : CString();
}

} // namespace gen_exp
