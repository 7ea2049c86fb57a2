#include "nimqext_plugins/holtrem/HoltremResultsDlg.h"

#include "nimqext_plugins/common/PageFrame.h"
#include "nimqext_plugins/common/PluginLibrary.h"
#include "nimqext_plugins/common/TargetFilePage.h"
#include "nimqext_plugins/holtrem/HoltremQueryObject.h"
#include "nimqext_plugins/holtrem/HoltremResultsFill.h"
#include "nimqext_plugins/holtrem/resources/HoltremResources.h"

namespace gen_exp {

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

HoltremQueryObject* CWPResultsSummaryDlg::Object() const
{
  return dynamic_cast<HoltremQueryObject*>(ActiveQueryObject());
}

BOOL CWPResultsSummaryDlg::OnSetActive()
{
  const BOOL shown = nimq_ext::CWizardPage::OnSetActive();
  if (HoltremQueryObject* object = Object())
    FillResultsSummary(*this, *object);
  if (nimq_ext::CWizardDialog* wizard = GetWizardDialog())
    wizard->SetDoneButtons();
  return shown;
}

void CWPResultsSummaryDlg::OnOpen()
{
  if (const HoltremQueryObject* object = Object())
    OpenTargetFile(object->m_fileName);
}

void CWPResultsSummaryDlg::OnExplore()
{
  if (const HoltremQueryObject* object = Object())
    ExploreTargetFolder(object->m_fileName);
}

} // namespace gen_exp
