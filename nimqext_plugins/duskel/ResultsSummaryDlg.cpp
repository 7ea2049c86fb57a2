#include "nimqext_plugins/duskel/ResultsSummaryDlg.h"

#include "nimqext_plugins/duskel/DuskelQueryObject.h"
#include "nimqext_plugins/duskel/ResultsSummaryFill.h"
#include "nimqext_plugins/duskel/resources/DuskelResources.h"

namespace gra_rpt {

CWPResultsSummaryDlg::CWPResultsSummaryDlg()
    : CPluginResultsPage(IDD_RESULTS_SUMMARY, IDS_RESULTS_TITLE, IDC_RESULT_OPEN, IDC_RESULT_EXPLORE)
{
}

void CWPResultsSummaryDlg::Fill(nimq_ext::QueryObject& object)
{
  if (auto* grading = dynamic_cast<DuskelQueryObject*>(&object))
    FillResultsSummary(*this, *grading);
}

CString CWPResultsSummaryDlg::TargetFile(nimq_ext::QueryObject& object) const
{
  const auto* grading = dynamic_cast<const DuskelQueryObject*>(&object);
  return grading ? grading->m_fileName : CString();
}

} // namespace gra_rpt
