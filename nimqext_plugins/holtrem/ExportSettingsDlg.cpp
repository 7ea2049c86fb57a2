#include "nimqext_plugins/holtrem/ExportSettingsDlg.h"

#include "nimqext_plugins/holtrem/HoltremQueryObject.h"
#include "nimqext_plugins/holtrem/resources/HoltremResources.h"

namespace gen_exp {

BEGIN_MESSAGE_MAP(CWPExportSettingsDlg, nimq_ext::CWizardPage)
ON_BN_CLICKED(IDC_BROWSE, &CWPExportSettingsDlg::OnBrowse)
ON_BN_CLICKED(IDC_SELECT_ALL, &CWPExportSettingsDlg::OnSelectAll)
ON_BN_CLICKED(IDC_SELECT_NONE, &CWPExportSettingsDlg::OnSelectNone)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_FIELD_LIST, &CWPExportSettingsDlg::OnFieldChanged)
END_MESSAGE_MAP()

CWPExportSettingsDlg::CWPExportSettingsDlg() : CPluginSettingsPage(IDD_EXPORT_SETTINGS, IDS_SETTINGS_TITLE) {}

CWPExportSettingsDlg::~CWPExportSettingsDlg() = default;

void CWPExportSettingsDlg::DoDataExchange(CDataExchange* pDX)
{
  nimq_ext::CWizardPage::DoDataExchange(pDX);
  m_controls.Exchange(pDX);
}

void CWPExportSettingsDlg::InitialiseControls()
{
  m_controls.Initialise();
}

void CWPExportSettingsDlg::ResetControls()
{
  if (HoltremQueryObject* object = PageObject())
    m_controls.Reset(*this, *object);
}

void CWPExportSettingsDlg::LoadControls(HoltremQueryObject& object)
{
  m_controls.Load(*this, object);
  UpdateExecuteButtons();
}

void CWPExportSettingsDlg::SaveControls(HoltremQueryObject& object)
{
  m_controls.Save(*this, object);
}

void CWPExportSettingsDlg::UpdateExecuteButtons()
{
  nimq_ext::CWizardDialog* wizard = GetWizardDialog();
  if (!wizard || !m_hWnd)
    return;
  OfferExecute(wizard, m_controls.ExecuteEnabled());
}

void CWPExportSettingsDlg::OnBrowse()
{
  HoltremQueryObject* object = PageObject();
  if (!object)
    return;
  if (m_controls.Browse(*this, GetWizardDialog(), *object))
    UpdateExecuteButtons();
}

void CWPExportSettingsDlg::OnSelectAll()
{
  m_controls.SetAllTicked(true);
  UpdateExecuteButtons();
}

void CWPExportSettingsDlg::OnSelectNone()
{
  m_controls.SetAllTicked(false);
  UpdateExecuteButtons();
}

void CWPExportSettingsDlg::OnFieldChanged(NMHDR*, LRESULT* result)
{
  m_controls.ItemChanged();
  UpdateExecuteButtons();
  *result = 0;
}

} // namespace gen_exp
