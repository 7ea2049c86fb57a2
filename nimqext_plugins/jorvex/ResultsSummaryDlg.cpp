#include "nimqext_plugins/jorvex/ResultsSummaryDlg.h"

#include "nimqext_plugins/common/PageFrame.h"
#include "nimqext_plugins/common/PluginLibrary.h"
#include "nimqext_plugins/common/TargetFilePage.h"
#include "nimqext_plugins/jorvex/JorvexQueryObject.h"
#include "nimqext_plugins/jorvex/ResultsSummaryFill.h"
#include "nimqext_plugins/jorvex/resources/JorvexResources.h"

namespace mst_rpt {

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

JorvexQueryObject* CWPResultsSummaryDlg::Object() const
{
  return dynamic_cast<JorvexQueryObject*>(ActiveQueryObject());
}

BOOL CWPResultsSummaryDlg::OnSetActive()
{
  const BOOL shown = nimq_ext::CWizardPage::OnSetActive();
  if (JorvexQueryObject* object = Object())
    FillResultsSummary(*this, *object);
  if (nimq_ext::CWizardDialog* wizard = GetWizardDialog())
    wizard->SetDoneButtons();
  return shown;
}

void CWPResultsSummaryDlg::OnOpen()
{
  if (const JorvexQueryObject* object = Object())
    OpenTargetFile(object->m_fileName);
}

void CWPResultsSummaryDlg::OnExplore()
{
  if (const JorvexQueryObject* object = Object())
    ExploreTargetFolder(object->m_fileName);
}

} // namespace mst_rpt
