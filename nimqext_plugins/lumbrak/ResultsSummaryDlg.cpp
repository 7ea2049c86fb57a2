/*
 * Shows the last run's outcome on a wizard page. Each activation refills the controls through
 * FillResultsSummary, so a later run's figures replace the earlier ones.
 */
#include "nimqext_plugins/lumbrak/ResultsSummaryDlg.h"

#include "nimqext_plugins/common/PageFrame.h"
#include "nimqext_plugins/common/PluginLibrary.h"
#include "nimqext_plugins/lumbrak/LumbrakQueryObject.h"
#include "nimqext_plugins/lumbrak/ResultsSummaryFill.h"
#include "nimqext_plugins/lumbrak/resources/LumbrakResources.h"

namespace grd_upd {

CWPResultsSummaryDlg::CWPResultsSummaryDlg() : nimq_ext::CWizardPage(IDD_RESULTS_SUMMARY, PluginResources())
{
  m_flags |= kPluginPageBit;
}

CWPResultsSummaryDlg::~CWPResultsSummaryDlg() = default;

CString CWPResultsSummaryDlg::GetTitle()
{
  return LoadPluginString(IDS_RESULTS_TITLE);
}

LumbrakQueryObject* CWPResultsSummaryDlg::Object() const
{
  return dynamic_cast<LumbrakQueryObject*>(ActiveQueryObject());
}

BOOL CWPResultsSummaryDlg::OnSetActive()
{
  const BOOL shown = nimq_ext::CWizardPage::OnSetActive();
  // Without a grid update object the controls keep their state, but the wizard's buttons are still
  // switched to done below.
  if (LumbrakQueryObject* object = Object())
    FillResultsSummary(*this, *object);
  if (nimq_ext::CWizardDialog* wizard = GetWizardDialog())
    wizard->SetDoneButtons();
  return shown;
}

} // namespace grd_upd
