/*
 * Shows the outcome of a finished run on a wizard page and serves the links to the target file.
 * Activating the page fetches the active query object and hands it to Fill, which a report can
 * answer by calling ShowRunResults. That function classifies the run and writes the controls the
 * outcome calls for. Link clicks fetch the active object afresh and ask it for the file, so the
 * page keeps no copy of either.
 */
#include "nimqext_plugins/common/ResultsPage.h"

#include "nimqext/QueryObject.h"
#include "nimqext_plugins/common/PageFrame.h"
#include "nimqext_plugins/common/PluginLibrary.h"
#include "nimqext_plugins/common/QueryDuration.h"
#include "nimqext_plugins/common/TargetFilePage.h"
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
  // Read once, so that the outcome and the status text below rest on the same code.
  const unsigned code = object.m_errorCode.load();
  const RunOutcome outcome = OutcomeOfRun(object.m_runState.load(), code);
  const CString status =
      ResultsStatusLine(outcome, code, texts, [&object](unsigned c) { return object.TranslateErrorCode(c); });
  if (outcome == RunOutcome::Succeeded) {
    SetText(page, controls.fileName, fileName);
    // An id that the dialog template lacks gives a null control and is skipped.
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

CPluginResultsPage::CPluginResultsPage(UINT templateId, UINT titleId, int openId, int exploreId)
    : nimq_ext::CWizardPage(templateId, PluginResources()), m_titleId(titleId), m_openId(openId), m_exploreId(exploreId)
{
  m_flags |= kPluginPageBit;
}

CString CPluginResultsPage::GetTitle()
{
  return LoadPluginString(m_titleId);
}

BOOL CPluginResultsPage::OnSetActive()
{
  const BOOL shown = nimq_ext::CWizardPage::OnSetActive();
  if (nimq_ext::QueryObject* object = ActiveQueryObject())
    Fill(*object);
  // Comes after the base activation, so the finishing buttons replace whatever that set, and
  // applies even when there was no object to fill from.
  if (nimq_ext::CWizardDialog* wizard = GetWizardDialog())
    wizard->SetDoneButtons();
  return shown;
}

BOOL CPluginResultsPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
  const int id = LOWORD(wParam);
  // A click on either link counts as handled even without an active query object, in which case
  // nothing is opened. Other commands go on to the base page.
  if (HIWORD(wParam) == BN_CLICKED && (id == m_openId || id == m_exploreId)) {
    if (nimq_ext::QueryObject* object = ActiveQueryObject()) {
      const CString file = TargetFile(*object);
      if (id == m_openId)
        OpenTargetFile(file);
      else
        ExploreTargetFolder(file);
    }
    return TRUE;
  }
  return nimq_ext::CWizardPage::OnCommand(wParam, lParam);
}

} // namespace NIMQ_PLUGIN_NS
