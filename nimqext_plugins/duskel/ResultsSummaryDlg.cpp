// Built once the host's page classes are (see CMakeLists.txt).
#include "nimqext_plugins/duskel/ResultsSummaryDlg.h"

#if DUSKEL_WIZARD_PAGES

#include "nimqext/Plugin.h"
#include "nimqext/QueryController.h"
#include "nimqext_plugins/common/PluginLibrary.h"
#include "nimqext_plugins/common/ResultsPage.h"
#include "nimqext_plugins/common/TargetFilePage.h"
#include "nimqext_plugins/duskel/DuskelQueryObject.h"
#include "nimqext_plugins/duskel/GradingPageValues.h"
#include "nimqext_plugins/duskel/resources/DuskelResources.h"

namespace gra_rpt {

BEGIN_MESSAGE_MAP(CWPResultsSummaryDlg, nimq_ext::CWizardPage)
ON_BN_CLICKED(IDC_RESULT_OPEN, &CWPResultsSummaryDlg::OnOpen)
ON_BN_CLICKED(IDC_RESULT_EXPLORE, &CWPResultsSummaryDlg::OnExplore)
END_MESSAGE_MAP()

CWPResultsSummaryDlg::CWPResultsSummaryDlg() : nimq_ext::CWizardPage(IDD_RESULTS_SUMMARY, PluginResources())
{
  m_flags |= nimq_ext::kPagePluginOwn;
}

CWPResultsSummaryDlg::~CWPResultsSummaryDlg() = default;

CString CWPResultsSummaryDlg::GetTitle()
{
  return LoadPluginString(IDS_RESULTS_TITLE);
}

DuskelQueryObject* CWPResultsSummaryDlg::Object() const
{
  nimq_ext::Query* query = nimq_ext::QueryController::Get().GetActiveQuery();
  return query ? dynamic_cast<DuskelQueryObject*>(query->GetQueryObject()) : nullptr;
}

void CWPResultsSummaryDlg::Show(int id, bool shown)
{
  if (CWnd* control = GetDlgItem(id))
    control->ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

BOOL CWPResultsSummaryDlg::OnSetActive()
{
  const BOOL shown = nimq_ext::CWizardPage::OnSetActive();
  DuskelQueryObject* object = Object();
  if (!object)
    return shown;
  ResultsPageControls controls;
  controls.status = IDC_RESULT_STATUS;
  controls.fileName = IDC_RESULT_FILE;
  controls.shownOnSuccess = {IDC_RESULT_GROUP,    IDC_RESULT_FILE_LABEL, IDC_RESULT_FILE,
                             IDC_RESULT_OPEN,     IDC_RESULT_EXPLORE,    IDC_RESULT_DURATION,
                             IDC_TOTAL_POSITIONS, IDC_VALID_POSITIONS,   IDC_DROPPED_POSITIONS};
  controls.duration = IDC_RESULT_DURATION;
  controls.durationLabelId = IDS_DURATION_LABEL;
  const RunOutcome outcome = ShowRunResults(*this, controls, *object, object->m_fileName,
                                            ResultsTexts{IDS_RUN_CANCELLED, IDS_RUN_SUCCEEDED});
  if (outcome == RunOutcome::Succeeded) {
    const GradingTotals& totals = object->Totals();
    const std::vector<CString> lines = PositionStatistics(totals);
    SetDlgItemText(IDC_TOTAL_POSITIONS, lines[0].GetString());
    SetDlgItemText(IDC_VALID_POSITIONS, lines[1].GetString());
    SetDlgItemText(IDC_DROPPED_POSITIONS, lines[2].GetString());
    const bool dropped = totals.droppedPositions > 0;
    Show(IDC_STATISTICS_GROUP, dropped);
    Show(IDC_STATISTICS_SHORT_GROUP, !dropped);
    Show(IDC_DROP_REASONS_LABEL, dropped);
    Show(IDC_DROP_REASONS, dropped);
    if (dropped)
      SetDlgItemText(IDC_DROP_REASONS, DropReasonsText(totals.dropReasons).GetString());
  }
  if (nimq_ext::CWizardDialog* wizard = GetWizardDialog())
    wizard->SetDoneButtons();
  return shown;
}

void CWPResultsSummaryDlg::OnOpen()
{
  if (const DuskelQueryObject* object = Object())
    OpenTargetFile(object->m_fileName);
}

void CWPResultsSummaryDlg::OnExplore()
{
  if (const DuskelQueryObject* object = Object())
    ExploreTargetFolder(object->m_fileName);
}

} // namespace gra_rpt

#endif
