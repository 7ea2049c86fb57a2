#include "nimqext_plugins/jorvex/ConfigureExecuteDlg.h"

#include "nimqext_plugins/jorvex/JorvexQueryObject.h"
#include "nimqext_plugins/jorvex/resources/JorvexResources.h"

namespace mst_rpt {

BEGIN_MESSAGE_MAP(CWPConfigureExecuteDlg, nimq_ext::CWizardPage)
ON_BN_CLICKED(IDC_BROWSE, &CWPConfigureExecuteDlg::OnBrowse)
ON_EN_CHANGE(IDC_IDLE_TRIGGER, &CWPConfigureExecuteDlg::OnValueChanged)
END_MESSAGE_MAP()

CWPConfigureExecuteDlg::CWPConfigureExecuteDlg()
    : CPluginSettingsPage(IDD_CONFIGURE_EXECUTE, IDS_CONFIGURE_TITLE)
{
}

CWPConfigureExecuteDlg::~CWPConfigureExecuteDlg() = default;

void CWPConfigureExecuteDlg::DoDataExchange(CDataExchange* pDX)
{
  nimq_ext::CWizardPage::DoDataExchange(pDX);
  m_controls.Exchange(pDX);
}

void CWPConfigureExecuteDlg::InitialiseControls()
{
  m_controls.Initialise();
}

void CWPConfigureExecuteDlg::ResetControls()
{
  if (const JorvexQueryObject* object = PageObject())
    m_controls.Reset(*this, *object);
}

void CWPConfigureExecuteDlg::LoadControls(JorvexQueryObject& object)
{
  m_controls.Load(*this, object);
}

void CWPConfigureExecuteDlg::SaveControls(JorvexQueryObject& object)
{
  m_controls.Save(*this, object);
}

void CWPConfigureExecuteDlg::UpdateExecuteButtons()
{
  if (!m_hWnd || Showing())
    return;
  OfferExecute(GetWizardDialog(), m_controls.ExecuteEnabled(*this));
}

void CWPConfigureExecuteDlg::OnBrowse()
{
  if (BrowseTargetFile(m_controls.m_formatIndex, m_controls.m_fileName, IDS_UNSUPPORTED_EXTENSION)) {
    m_controls.ShowFile(*this);
    UpdateExecuteButtons();
  }
}

void CWPConfigureExecuteDlg::OnValueChanged()
{
  UpdateExecuteButtons();
}

} // namespace mst_rpt
