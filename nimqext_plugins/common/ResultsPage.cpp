#include "nimqext_plugins/common/ResultsPage.h"

#include "nimqext/QueryObject.h"
#include "nimqext_plugins/common/QueryDuration.h"
#include "platform/mfc/Wnd.h"

namespace NIMQ_PLUGIN_NS {

namespace {

void SetText(CWnd& page, int id, const CString& text)
{
  if (id != 0)
    page.SetDlgItemText(id, text.GetString());
}

} // namespace

RunOutcome ShowRunResults(CWnd& page, const ResultsPageControls& controls, nimq_ext::QueryObject& object,
                          const CString& fileName, const ResultsTexts& texts)
{
  const unsigned code = object.m_errorCode.load();
  const RunOutcome outcome = OutcomeOfRun(object.m_runState.load(), code);
  const CString status =
      ResultsStatusLine(outcome, code, texts, [&object](unsigned c) { return object.TranslateErrorCode(c); });
  if (outcome == RunOutcome::Succeeded) {
    SetText(page, controls.fileName, fileName);
    for (int id : controls.shownOnSuccess) {
      if (CWnd* control = page.GetDlgItem(id))
        control->ShowWindow(SW_SHOW);
    }
    if (controls.duration != 0)
      SetText(page, controls.duration, QueryDurationLine(controls.durationLabelId, object.m_elapsedTime));
  }
  SetText(page, controls.status, status);
  return outcome;
}

} // namespace NIMQ_PLUGIN_NS
