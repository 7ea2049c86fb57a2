/*
 * Writes a run's statistics into the controls of a results page. FillResultsSummary hides the
 * run's controls, lets ShowRunResults report the outcome, and goes on to the counts and drop
 * reasons only after a successful run. StatisticsLines and DropReasonsText build the texts without
 * touching a window.
 */
#include "nimqext_plugins/lumbrak/ResultsSummaryFill.h"

#include "nimqext_plugins/common/PluginLibrary.h"
#include "nimqext_plugins/common/ResultsPage.h"
#include "nimqext_plugins/lumbrak/LumbrakQueryObject.h"
#include "nimqext_plugins/lumbrak/resources/LumbrakResources.h"
#include "platform/mfc/Wnd.h"

namespace grd_upd {

namespace {

// Same order and number as the lines of StatisticsLines: FillResultsSummary pairs them by index,
// so a change to one needs the same change to the other.
constexpr int kCountLines[] = {IDC_TOTAL_POSITIONS, IDC_VALID_POSITIONS, IDC_UPDATED_CELLS,
                               IDC_DROPPED_POSITIONS, IDC_DROPPED_CELLS};

void Show(CWnd& page, int id, bool shown)
{
  if (CWnd* control = page.GetDlgItem(id))
    control->ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

CString Counted(UINT id, int count)
{
  CString line;
  // The loaded string is itself the format, so it must hold exactly one integer placeholder.
  line.Format(LoadPluginString(id).GetString(), count);
  return line;
}

} // namespace

std::vector<CString> StatisticsLines(const UpdateStatistics& s)
{
  return {Counted(IDS_TOTAL_POSITIONS, s.totalPositions), Counted(IDS_VALID_POSITIONS, s.validPositions),
          Counted(IDS_UPDATED_CELLS, s.updatedCells), Counted(IDS_DROPPED_POSITIONS, s.droppedPositions),
          Counted(IDS_DROPPED_CELLS, s.droppedCells)};
}

// Joins one string for each reason found with a comma and a blank; no known bit gives an empty
// text. For example, kDropOutdated with kDropInvalidPoints gives two parts, the outdated one
// first.
CString DropReasonsText(std::uint32_t reasons, const FlagFilter& filter)
{
  std::vector<UINT> ids;
  // A cell is skipped under one rule at a time: one of the three is named.
  if (reasons & kDropElevationHigher)
    ids.push_back(IDS_DROP_ELEVATION_HIGHER);
  else if (reasons & kDropElevationLower)
    ids.push_back(IDS_DROP_ELEVATION_LOWER);
  else if (reasons & kDropOutdated)
    ids.push_back(IDS_DROP_OUTDATED);
  // The bit alone does not say which way the test failed, so the filter decides: if RTK fixed was
  // required, the dropped positions were not fixed, else they were fixed. The next two reasons
  // work alike, but look at word 0.
  if (reasons & kDropRtkFixed)
    ids.push_back((filter.required[1] & kRtkFixed) ? IDS_DROP_NOT_FIXED : IDS_DROP_FIXED);
  if (reasons & kDropAsBuilt)
    ids.push_back((filter.required[0] & kAsBuiltRecording) ? IDS_DROP_AS_BUILT_DISABLED
                                                           : IDS_DROP_AS_BUILT_ENABLED);
  if (reasons & kDropReversing)
    ids.push_back((filter.required[0] & kReversing) ? IDS_DROP_NOT_REVERSING : IDS_DROP_REVERSING);
  if (reasons & kDropInvalidPoints)
    ids.push_back(IDS_DROP_INVALID_POINTS);
  if (reasons & kDropOutsidePerimeter)
    ids.push_back(IDS_DROP_OUTSIDE_PERIMETER);
  if (reasons & kDropDistanceTooLarge)
    ids.push_back(IDS_DROP_DISTANCE_TOO_LARGE);
  CString text;
  for (UINT id : ids) {
    if (!text.IsEmpty())
      text += L", ";
    text += LoadPluginString(id);
  }
  return text;
}

RunOutcome FillResultsSummary(CWnd& page, LumbrakQueryObject& object)
{
  ResultsPageControls controls;
  controls.status = IDC_RESULT_STATUS;
  controls.shownOnSuccess.assign(std::begin(kCountLines), std::end(kCountLines));
  controls.shownOnSuccess.push_back(IDC_RESULT_DURATION);
  controls.duration = IDC_RESULT_DURATION;
  controls.durationLabelId = IDS_DURATION_LABEL;
  // A page shown again after another run starts from the hidden state.
  for (int id : controls.shownOnSuccess)
    Show(page, id, false);
  for (int id : {IDC_STATISTICS_GROUP, IDC_STATISTICS_SHORT_GROUP, IDC_DROP_REASONS_LABEL, IDC_DROP_REASONS})
    Show(page, id, false);
  const RunOutcome outcome =
      ShowRunResults(page, controls, object, CString(), ResultsTexts{IDS_RUN_CANCELLED, IDS_RUN_SUCCEEDED});
  // After any other outcome the counts, groups and reasons are not filled in.
  if (outcome != RunOutcome::Succeeded)
    return outcome;
  const UpdateStatistics& statistics = object.Statistics();
  const std::vector<CString> lines = StatisticsLines(statistics);
  for (std::size_t i = 0; i < lines.size(); ++i)
    page.SetDlgItemText(kCountLines[i], lines[i].GetString());
  // Only dropped positions count here: with 0 of them and 5 dropped cells, the short group shows
  // and the reasons stay hidden and empty.
  const bool dropped = statistics.droppedPositions > 0;
  Show(page, IDC_STATISTICS_GROUP, dropped);
  Show(page, IDC_STATISTICS_SHORT_GROUP, !dropped);
  Show(page, IDC_DROP_REASONS_LABEL, dropped);
  Show(page, IDC_DROP_REASONS, dropped);
  // The temporary CString lives until the end of the whole call, so the pointer taken from it
  // stays valid for SetDlgItemText.
  page.SetDlgItemText(IDC_DROP_REASONS,
                      dropped ? DropReasonsText(statistics.dropReasons, object.Filter()).GetString() : L"");
  return outcome;
}

} // namespace grd_upd
