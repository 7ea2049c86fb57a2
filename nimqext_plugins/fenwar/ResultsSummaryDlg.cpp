/*
 * Turns the state a run leaves in the query object into the texts and visible controls of the
 * results page. Each activation of the page fills it anew: the result controls are hidden, the
 * shared results code reports the outcome, and only a success goes on to the counts and the two
 * file buttons. The buttons take the file name from the query object when clicked, not from the
 * page's text.
 */
#include "nimqext_plugins/fenwar/ResultsSummaryDlg.h"

#include "nimqext_plugins/common/PageFrame.h"
#include "nimqext_plugins/common/PluginLibrary.h"
#include "nimqext_plugins/common/ResultsPage.h"
#include "nimqext_plugins/common/TargetFilePage.h"
#include "nimqext_plugins/fenwar/FenwarQueryObject.h"
#include "nimqext_plugins/fenwar/resources/FenwarResources.h"
#include "platform/mfc/Wnd.h"

#include <tuple>

namespace act_rpt {

namespace {

// A window without the control is passed over, so the caller needs no check of its own.
void Show(CWnd& page, int id, bool shown)
{
  if (CWnd* control = page.GetDlgItem(id))
    control->ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

// The text around the number comes from the string table. Format takes variable arguments, so the
// cast fixes the type passed as plain int.
void ShowCount(CWnd& page, int id, UINT formatId, std::int32_t count)
{
  CString line;
  line.Format(LoadPluginString(formatId).GetString(), static_cast<int>(count));
  page.SetDlgItemText(id, line.GetString());
}

} // namespace

RunOutcome FillActivityResults(CWnd& page, FenwarQueryObject& object)
{
  ResultsPageControls controls;
  controls.status = IDC_RESULT_STATUS;
  controls.fileName = IDC_RESULT_FILE;
  controls.shownOnSuccess = {IDC_RESULT_GROUP,     IDC_RESULT_FILE_LABEL, IDC_RESULT_FILE,
                             IDC_STATISTICS_GROUP, IDC_RESULT_DURATION,   IDC_TOTAL_RECORDS,
                             IDC_TOTAL_EVENTS,     IDC_TOTAL_OPERATORS,   IDC_TOTAL_ACTIVITIES,
                             IDC_TOTAL_DELAYS};
  controls.duration = IDC_RESULT_DURATION;
  controls.durationLabelId = IDS_DURATION_LABEL;
  // A page shown again after another run starts from the hidden state.
  for (int id : controls.shownOnSuccess)
    Show(page, id, false);
  Show(page, IDC_RESULT_OPEN, false);
  Show(page, IDC_RESULT_EXPLORE, false);
  const RunOutcome outcome = ShowRunResults(page, controls, object, object.m_fileName,
                                            ResultsTexts{IDS_RUN_CANCELLED, IDS_RUN_SUCCEEDED});
  if (outcome != RunOutcome::Succeeded)
    return outcome;
  // Read only after a success: records and events grow during the run, but the counts by kind stay
  // 0 until the summary is written.
  const ActivityCounters& counts = object.Counters();
  for (const auto& [id, formatId, count] :
       {std::tuple{IDC_TOTAL_RECORDS, IDS_TOTAL_RECORDS, counts.records},
        std::tuple{IDC_TOTAL_EVENTS, IDS_TOTAL_EVENTS, counts.events},
        std::tuple{IDC_TOTAL_OPERATORS, IDS_TOTAL_OPERATORS, counts.operators},
        std::tuple{IDC_TOTAL_ACTIVITIES, IDS_TOTAL_ACTIVITIES, counts.activities},
        std::tuple{IDC_TOTAL_DELAYS, IDS_TOTAL_DELAYS, counts.delays}})
    ShowCount(page, id, static_cast<UINT>(formatId), count);
  // Materials are counted but not shown. Without records the run wrote no file to open.
  Show(page, IDC_RESULT_OPEN, counts.records != 0);
  Show(page, IDC_RESULT_EXPLORE, counts.records != 0);
  return outcome;
}

BEGIN_MESSAGE_MAP(CWPResultsSummaryDlg, nimq_ext::CWizardPage)
ON_BN_CLICKED(IDC_RESULT_OPEN, &CWPResultsSummaryDlg::OnOpen)
ON_BN_CLICKED(IDC_RESULT_EXPLORE, &CWPResultsSummaryDlg::OnExplore)
END_MESSAGE_MAP()

CWPResultsSummaryDlg::CWPResultsSummaryDlg() : nimq_ext::CWizardPage(IDD_RESULTS_SUMMARY, PluginResources())
{
  m_flags |= kPluginPageBit;
}

CWPResultsSummaryDlg::~CWPResultsSummaryDlg() = default;

CString CWPResultsSummaryDlg::GetTitle()
{
  return LoadPluginString(IDS_RESULTS_TITLE);
}

// Null both when no query object is active and when the active one is of another type; each caller
// tests for it.
FenwarQueryObject* CWPResultsSummaryDlg::Object() const
{
  return dynamic_cast<FenwarQueryObject*>(ActiveQueryObject());
}

BOOL CWPResultsSummaryDlg::OnSetActive()
{
  const BOOL shown = nimq_ext::CWizardPage::OnSetActive();
  // Comes before the fill, so that this transfer to the controls cannot overwrite the texts the
  // fill sets.
  UpdateData(FALSE);
  if (FenwarQueryObject* object = Object())
    FillActivityResults(*this, *object);
  if (nimq_ext::CWizardDialog* wizard = GetWizardDialog())
    wizard->SetDoneButtons();
  return shown;
}

void CWPResultsSummaryDlg::OnOpen()
{
  if (const FenwarQueryObject* object = Object())
    OpenTargetFile(object->m_fileName);
  ::SetFocus(nullptr);
}

void CWPResultsSummaryDlg::OnExplore()
{
  if (const FenwarQueryObject* object = Object())
    ExploreTargetFolder(object->m_fileName);
  ::SetFocus(nullptr);
}

} // namespace act_rpt
