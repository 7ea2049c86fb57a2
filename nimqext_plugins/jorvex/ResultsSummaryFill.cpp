/*
 * Fills the results page from a finished run in two stages. It first hides what an earlier run may
 * have shown, then lets the shared results code set the outcome, file and duration. A run that did
 * not succeed ends there, with the statistics still hidden. After a success the counts are
 * written, and the dropped count alone decides which of the two statistics groups appears.
 */
#include "nimqext_plugins/jorvex/ResultsSummaryFill.h"

#include "nimqext_plugins/common/PageFrame.h"
#include "nimqext_plugins/common/PluginLibrary.h"
#include "nimqext_plugins/common/ResultsPage.h"
#include "nimqext_plugins/jorvex/JorvexQueryObject.h"
#include "nimqext_plugins/jorvex/resources/JorvexResources.h"
#include "platform/mfc/Wnd.h"

#include <initializer_list>

namespace mst_rpt {

namespace {

void Show(CWnd& page, std::initializer_list<int> ids, bool shown)
{
  for (int id : ids)
    ShowControl(page, id, shown);
}

// A count line of the string `id` ("Total Positions:  %d" ...).
void ShowCount(CWnd& page, int control, UINT id, std::int32_t count)
{
  CString text;
  text.Format(LoadPluginString(id).GetString(), static_cast<int>(count));
  page.SetDlgItemText(control, text.GetString());
}

// The reason texts by bit.
struct DropReason {
  std::uint32_t bit;
  UINT text;
};
// A bit without an entry here gives no text, and the texts come out in the order of this table.
constexpr DropReason kDropReasons[] = {{kDropInvalidPoints, IDS_DROP_INVALID_POINTS}};

} // namespace

CString DropReasonsText(std::uint32_t reasons)
{
  CString text;
  for (const DropReason& reason : kDropReasons)
    if (reasons & reason.bit) {
      if (!text.IsEmpty())
        text += L", ";
      text += LoadPluginString(reason.text);
    }
  return text;
}

RunOutcome FillResultsSummary(CWnd& page, JorvexQueryObject& object)
{
  ResultsPageControls controls;
  controls.status = IDC_RESULT_STATUS;
  controls.fileName = IDC_RESULT_FILE;
  controls.shownOnSuccess = {IDC_RESULT_GROUP,    IDC_RESULT_FILE_LABEL, IDC_RESULT_FILE,
                             IDC_RESULT_OPEN,     IDC_RESULT_EXPLORE,    IDC_RESULT_DURATION,
                             IDC_TOTAL_POSITIONS, IDC_VALID_POSITIONS,   IDC_DROPPED_POSITIONS};
  controls.duration = IDC_RESULT_DURATION;
  controls.durationLabelId = IDS_DURATION_LABEL;
  // A page shown again after another run starts from the hidden state.
  for (int id : controls.shownOnSuccess)
    ShowControl(page, id, false);
  // Both groups are hidden here because only the success path below picks one; after a cancelled
  // run neither may remain from before.
  Show(page, {IDC_STATISTICS_GROUP, IDC_STATISTICS_SHORT_GROUP, IDC_DROP_REASONS_LABEL, IDC_DROP_REASONS},
       false);
  const RunOutcome outcome = ShowRunResults(page, controls, object, object.m_fileName,
                                            ResultsTexts{IDS_RUN_CANCELLED, IDS_RUN_SUCCEEDED});
  if (outcome != RunOutcome::Succeeded)
    return outcome;
  const RunStatistics& statistics = object.Statistics();
  ShowCount(page, IDC_TOTAL_POSITIONS, IDS_TOTAL_POSITIONS, statistics.totalPositions);
  ShowCount(page, IDC_VALID_POSITIONS, IDS_VALID_POSITIONS, statistics.validPositions);
  ShowCount(page, IDC_DROPPED_POSITIONS, IDS_DROPPED_POSITIONS, statistics.droppedPositions);
  const bool dropped = statistics.droppedPositions > 0;
  Show(page, {IDC_STATISTICS_GROUP, IDC_DROP_REASONS_LABEL, IDC_DROP_REASONS}, dropped);
  Show(page, {IDC_STATISTICS_SHORT_GROUP}, !dropped);
  // The text is set in both cases, so reasons from an earlier run are cleared. The temporary
  // string lives until the call returns, which keeps its pointer valid.
  page.SetDlgItemText(IDC_DROP_REASONS, dropped ? DropReasonsText(statistics.dropReasons).GetString() : L"");
  return outcome;
}

} // namespace mst_rpt
