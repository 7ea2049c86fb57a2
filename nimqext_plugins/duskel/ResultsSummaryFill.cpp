/*
 * Turns the outcome of a run into what the results page shows. Controls that depend on success are
 * hidden first, then ShowRunResults deals with outcome, file and duration, and a succeeded run
 * goes on to the position counts and one of two statistics groups. The caller gets the outcome
 * back on both paths.
 */
#include "nimqext_plugins/duskel/ResultsSummaryFill.h"

#include "nimqext_plugins/common/PageFrame.h"

#include "nimqext_plugins/common/ResultsPage.h"
#include "nimqext_plugins/duskel/DuskelQueryObject.h"
#include "nimqext_plugins/duskel/GradingPageValues.h"
#include "nimqext_plugins/duskel/resources/DuskelResources.h"
#include "platform/mfc/Wnd.h"

namespace gra_rpt {


RunOutcome FillResultsSummary(CWnd& page, DuskelQueryObject& object)
{
  ResultsPageControls controls;
  controls.status = IDC_RESULT_STATUS;
  controls.fileName = IDC_RESULT_FILE;
  // The first loop below hides exactly this list, and nothing later in this function shows it
  // again; that is left to ShowRunResults.
  controls.shownOnSuccess = {IDC_RESULT_GROUP,    IDC_RESULT_FILE_LABEL, IDC_RESULT_FILE,
                             IDC_RESULT_OPEN,     IDC_RESULT_EXPLORE,    IDC_RESULT_DURATION,
                             IDC_TOTAL_POSITIONS, IDC_VALID_POSITIONS,   IDC_DROPPED_POSITIONS};
  controls.duration = IDC_RESULT_DURATION;
  controls.durationLabelId = IDS_DURATION_LABEL;
  // A page shown again after another run starts from the hidden state.
  for (int id : controls.shownOnSuccess)
    ShowControl(page, id, false);
  for (int id : {IDC_STATISTICS_GROUP, IDC_STATISTICS_SHORT_GROUP, IDC_DROP_REASONS_LABEL, IDC_DROP_REASONS})
    ShowControl(page, id, false);
  const RunOutcome outcome = ShowRunResults(page, controls, object, object.m_fileName,
                                            ResultsTexts{IDS_RUN_CANCELLED, IDS_RUN_SUCCEEDED});
  if (outcome != RunOutcome::Succeeded)
    return outcome;
  const GradingTotals& totals = object.Totals();
  // The three indexes below need at least three lines, in the order total, valid, dropped.
  const std::vector<CString> lines = PositionStatistics(totals);
  page.SetDlgItemText(IDC_TOTAL_POSITIONS, lines[0].GetString());
  page.SetDlgItemText(IDC_VALID_POSITIONS, lines[1].GetString());
  page.SetDlgItemText(IDC_DROPPED_POSITIONS, lines[2].GetString());
  const bool dropped = totals.droppedPositions > 0;
  ShowControl(page, IDC_STATISTICS_GROUP, dropped);
  ShowControl(page, IDC_STATISTICS_SHORT_GROUP, !dropped);
  ShowControl(page, IDC_DROP_REASONS_LABEL, dropped);
  ShowControl(page, IDC_DROP_REASONS, dropped);
  // Without drops the text is emptied, so reasons from an earlier run do not linger in the
  // control.
  page.SetDlgItemText(IDC_DROP_REASONS, dropped ? DropReasonsText(totals.dropReasons).GetString() : L"");
  return outcome;
}

} // namespace gra_rpt
