/*
 * Connects the settings controls to the wizard. Clicks and list notifications go to m_controls,
 * after which the Execute buttons are brought in line with the new state. Serialise moves the
 * values to or from the active query object. A load or reset asked for before the window exists is
 * remembered in m_flags and carried out by OnInitDialog.
 */
#include "nimqext_plugins/holtrem/ExportSettingsDlg.h"

#include "nimqext_plugins/common/PageFrame.h"
#include "nimqext_plugins/common/PluginLibrary.h"
#include "nimqext_plugins/holtrem/HoltremQueryObject.h"
#include "nimqext_plugins/holtrem/resources/HoltremResources.h"

namespace gen_exp {

BEGIN_MESSAGE_MAP(CWPExportSettingsDlg, nimq_ext::CWizardPage)
ON_BN_CLICKED(IDC_BROWSE, &CWPExportSettingsDlg::OnBrowse)
ON_BN_CLICKED(IDC_SELECT_ALL, &CWPExportSettingsDlg::OnSelectAll)
ON_BN_CLICKED(IDC_SELECT_NONE, &CWPExportSettingsDlg::OnSelectNone)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_FIELD_LIST, &CWPExportSettingsDlg::OnFieldChanged)
END_MESSAGE_MAP()

CWPExportSettingsDlg::CWPExportSettingsDlg() : nimq_ext::CWizardPage(IDD_EXPORT_SETTINGS, PluginResources())
{
  m_flags |= kPluginPageBit;
}

CWPExportSettingsDlg::~CWPExportSettingsDlg() = default;

CString CWPExportSettingsDlg::GetTitle()
{
  return LoadPluginString(IDS_SETTINGS_TITLE);
}

HoltremQueryObject* CWPExportSettingsDlg::Object() const
{
  // Null when the active query object is of another class, so callers test the result before using
  // it.
  return dynamic_cast<HoltremQueryObject*>(ActiveQueryObject());
}

void CWPExportSettingsDlg::DoDataExchange(CDataExchange* pDX)
{
  nimq_ext::CWizardPage::DoDataExchange(pDX);
  m_controls.Exchange(pDX);
}

BOOL CWPExportSettingsDlg::OnInitDialog()
{
  // The base call comes first because its data exchange binds the field list, which Initialise
  // then sets up.
  nimq_ext::CWizardPage::OnInitDialog();
  m_controls.Initialise();
  // A pending load goes ahead of a pending reset, as Load begins with a reset of its own.
  if (TakePendingLoad(m_flags))
    Serialise(true);
  else if (m_flags & kResetPendingBit)
    ResetState();
  return TRUE;
}

void CWPExportSettingsDlg::ResetState()
{
  if (DeferResetWithoutWindow(m_flags, m_hWnd != nullptr))
    return;
  if (HoltremQueryObject* object = Object())
    m_controls.Reset(*this, *object);
  ResetDone(m_flags);
}

bool CWPExportSettingsDlg::Serialise(bool load)
{
  HoltremQueryObject* object = Object();
  if (!object)
    return false;
  // Without a window there are no controls to read or fill: a load is put off, while a save
  // succeeds and leaves the object's values as they are.
  if (!m_hWnd) {
    if (load)
      m_flags |= kLoadPendingBit;
    return true;
  }
  if (load) {
    m_controls.Load(*this, *object);
    UpdateExecuteButtons();
  } else {
    m_controls.Save(*this, *object);
  }
  return true;
}

BOOL CWPExportSettingsDlg::OnSetActive()
{
  const BOOL shown = nimq_ext::CWizardPage::OnSetActive();
  UpdateExecuteButtons();
  return shown;
}

LRESULT CWPExportSettingsDlg::OnWizardNext()
{
  Serialise(false);
  return nimq_ext::CWizardPage::OnWizardNext();
}

LRESULT CWPExportSettingsDlg::OnWizardBack()
{
  Serialise(false);
  return nimq_ext::CWizardPage::OnWizardBack();
}

void CWPExportSettingsDlg::UpdateExecuteButtons()
{
  nimq_ext::CWizardDialog* wizard = GetWizardDialog();
  // Serialise and the notifications can get here while the page has no wizard yet.
  if (!wizard || !m_hWnd)
    return;
  OfferExecute(wizard, m_controls.ExecuteEnabled());
}

void CWPExportSettingsDlg::OnBrowse()
{
  HoltremQueryObject* object = Object();
  if (!object)
    return;
  if (m_controls.Browse(*this, GetWizardDialog(), *object))
    UpdateExecuteButtons();
}

void CWPExportSettingsDlg::OnSelectAll()
{
  m_controls.SetAllTicked(true);
  // The notifications sent during SetAllTicked still saw the old count, so the buttons are updated
  // once more now that it is right.
  UpdateExecuteButtons();
}

void CWPExportSettingsDlg::OnSelectNone()
{
  m_controls.SetAllTicked(false);
  UpdateExecuteButtons();
}

void CWPExportSettingsDlg::OnFieldChanged(NMHDR*, LRESULT* result)
{
  // The recount must come first, because ExecuteEnabled reads the cached count.
  m_controls.ItemChanged();
  UpdateExecuteButtons();
  *result = 0;
}

} // namespace gen_exp
