/*
 * Turns the statistics of a run into the page's texts and decides which controls are visible.
 * FillResultsSummary first hides what depends on the outcome, then leaves the frame's part to
 * ShowRunResults, and goes on to counts, links and drop reasons only if that returns Succeeded.
 */
#include "nimqext_plugins/holtrem/HoltremResultsFill.h"

#include "nimqext/Flags.h"
#include "nimqext_plugins/common/PageFrame.h"
#include "nimqext_plugins/common/PluginLibrary.h"
#include "nimqext_plugins/common/ResultsPage.h"
#include "nimqext_plugins/holtrem/HoltremQueryObject.h"
#include "nimqext_plugins/holtrem/resources/HoltremResources.h"
#include "platform/gui/Controls.h"
#include "platform/mfc/Wnd.h"

namespace gen_exp {

namespace {

// In the order of the lines from ExportStatisticsLines: FillResultsSummary pairs the two by index,
// so a line added there needs its control at the same place here.
constexpr int kStatisticsLineIds[] = {IDC_TOTAL_MACHINES, IDC_EXPORTED_MACHINES, IDC_TOTAL_RECORDS,
                                      IDC_EXPORTED_RECORDS, IDC_DROPPED_RECORDS};

// The names of the flags of a filter-flag pair, status word first, joined by ", ".
CString FlagNames(const std::uint32_t (&pair)[2])
{
  CString names;
  for (int word : {nimq_ext::kFlagWordStatus, nimq_ext::kFlagWordPositioning})
    for (std::size_t index : nimq_ext::GetFlagIndices(word, pair[word])) {
      if (!names.IsEmpty())
        names += L", ";
      // The name is looked up by word and bit together, since one bit value, such as 0x8000, can
      // be a different flag in each word.
      names += nimq_ext::GetFlagName(word, nimq_ext::g_flags[index].bit);
    }
  return names;
}

bool Any(const std::uint32_t (&pair)[2])
{
  return pair[0] != 0 || pair[1] != 0;
}

} // namespace

std::vector<CString> ExportStatisticsLines(const ExportStatistics& stats)
{
  const auto line = [](UINT id, int value) {
    CString text;
    // The resource text is itself the format string, so each of these strings must take a single
    // int.
    text.Format(LoadPluginString(id).GetString(), value);
    return text;
  };
  return {line(IDS_TOTAL_MACHINES, stats.totalMachines), line(IDS_EXPORTED_MACHINES, stats.exportedMachines),
          line(IDS_TOTAL_RECORDS, stats.totalRecords), line(IDS_EXPORTED_RECORDS, stats.exportedRecords),
          line(IDS_DROPPED_RECORDS, stats.droppedRecords)};
}

CString DropReasonsText(const ExportStatistics& stats)
{
  CString text;
  if (Any(stats.excludedFlags))
    text +=
        LoadPluginString(IDS_DROP_EXCLUDED_FLAGS) + L"\r\n" + FlagNames(stats.excludedFlags) + L"\r\n\r\n";
  if (Any(stats.missingFlags))
    text += LoadPluginString(IDS_DROP_MISSING_FLAGS) + L"\r\n" + FlagNames(stats.missingFlags) + L"\r\n\r\n";
  if (stats.filteredByArea)
    text += LoadPluginString(IDS_DROP_AREA);
  return text;
}

RunOutcome FillResultsSummary(CWnd& page, HoltremQueryObject& object)
{
  ResultsPageControls controls;
  controls.status = IDC_RESULT_STATUS;
  controls.fileName = IDC_RESULT_FILE;
  controls.shownOnSuccess = {IDC_RESULT_GROUP, IDC_RESULT_FILE_LABEL, IDC_RESULT_FILE, IDC_RESULT_DURATION};
  // The count lines are hidden below with the rest of this list; nothing in this function shows
  // them again, that is left to ShowRunResults.
  controls.shownOnSuccess.insert(controls.shownOnSuccess.end(), std::begin(kStatisticsLineIds),
                                 std::end(kStatisticsLineIds));
  controls.duration = IDC_RESULT_DURATION;
  controls.durationLabelId = IDS_DURATION_LABEL;
  // A page shown again after another run starts from the hidden state.
  for (int id : controls.shownOnSuccess)
    ShowControl(page, id, false);
  // These four depend on the counts as well as on the outcome, so they stay out of shownOnSuccess
  // and are shown one by one at the end.
  for (int id : {IDC_RESULT_OPEN, IDC_RESULT_EXPLORE, IDC_DROP_REASONS_LABEL, IDC_DROP_REASONS})
    ShowControl(page, id, false);
  const RunOutcome outcome = ShowRunResults(page, controls, object, object.m_fileName,
                                            ResultsTexts{IDS_RUN_CANCELLED, IDS_RUN_SUCCEEDED});
  if (outcome != RunOutcome::Succeeded)
    return outcome;
  const ExportStatistics& stats = object.Statistics();
  const std::vector<CString> lines = ExportStatisticsLines(stats);
  for (std::size_t i = 0; i < lines.size(); ++i)
    page.SetDlgItemText(kStatisticsLineIds[i], lines[i].GetString());
  // A run can succeed without exporting anything: with 5 records read and 5 dropped, the links
  // stay hidden and the reasons appear.
  const bool exported = stats.exportedRecords > 0;
  ShowControl(page, IDC_RESULT_OPEN, exported);
  ShowControl(page, IDC_RESULT_EXPLORE, exported);
  const bool dropped = stats.droppedRecords > 0;
  ShowControl(page, IDC_DROP_REASONS_LABEL, dropped);
  ShowControl(page, IDC_DROP_REASONS, dropped);
  // Without drops the box is still written, with an empty text, so that reasons from an earlier
  // run do not stay in it.
  const CString reasons = dropped ? DropReasonsText(stats) : CString();
  page.SetDlgItemText(IDC_DROP_REASONS, reasons.GetString());
  // Equal start and end put the caret behind the last character with nothing selected.
  if (CWnd* box = page.GetDlgItem(IDC_DROP_REASONS))
    box->SendMessage(EM_SETSEL, static_cast<WPARAM>(reasons.GetLength()),
                     static_cast<LPARAM>(reasons.GetLength()));
  return outcome;
}

} // namespace gen_exp
