#include "nimqext_plugins/duskel/ConfigureExecuteDlg.h"

#include "nimqext/QueryController.h"
#include "nimqext_plugins/common/PageFrame.h"
#include "nimqext_plugins/common/PluginLibrary.h"
#include "nimqext_plugins/common/TargetFilePage.h"
#include "nimqext_plugins/duskel/DuskelQueryObject.h"
#include "nimqext_plugins/duskel/resources/DuskelResources.h"

namespace gra_rpt {

BEGIN_MESSAGE_MAP(CWPConfigureExecuteDlg, nimq_ext::CWizardPage)
ON_BN_CLICKED(IDC_BROWSE, &CWPConfigureExecuteDlg::OnBrowse)
ON_EN_CHANGE(IDC_TOLERANCE, &CWPConfigureExecuteDlg::OnValueChanged)
ON_EN_CHANGE(IDC_PASS_COUNTS, &CWPConfigureExecuteDlg::OnValueChanged)
ON_EN_CHANGE(IDC_IDLE_TRIGGER, &CWPConfigureExecuteDlg::OnValueChanged)
ON_EN_CHANGE(IDC_SPEED_TRIGGER, &CWPConfigureExecuteDlg::OnValueChanged)
ON_EN_CHANGE(IDC_CELL_SIZE, &CWPConfigureExecuteDlg::OnValueChanged)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_SURFACE_LIST, &CWPConfigureExecuteDlg::OnSurfaceChanged)
ON_NOTIFY(LVN_COLUMNCLICK, IDC_SURFACE_LIST, &CWPConfigureExecuteDlg::OnColumnClick)
END_MESSAGE_MAP()

CWPConfigureExecuteDlg::CWPConfigureExecuteDlg()
    : nimq_ext::CWizardPage(IDD_CONFIGURE_EXECUTE, PluginResources())
{
  m_flags |= kPluginPageBit;
}

CWPConfigureExecuteDlg::~CWPConfigureExecuteDlg() = default;

CString CWPConfigureExecuteDlg::GetTitle()
{
  return LoadPluginString(IDS_CONFIGURE_TITLE);
}

DuskelQueryObject* CWPConfigureExecuteDlg::Object() const
{
  return dynamic_cast<DuskelQueryObject*>(ActiveQueryObject());
}

void CWPConfigureExecuteDlg::DoDataExchange(CDataExchange* pDX)
{
  nimq_ext::CWizardPage::DoDataExchange(pDX);
  m_controls.Exchange(pDX);
}

BOOL CWPConfigureExecuteDlg::OnInitDialog()
{
  nimq_ext::CWizardPage::OnInitDialog();
  m_controls.Initialise();
  if (TakePendingLoad(m_flags))
    Serialise(true);
  else if (m_flags & kResetPendingBit)
    ResetState();
  return TRUE;
}

void CWPConfigureExecuteDlg::ResetState()
{
  if (DeferResetWithoutWindow(m_flags, m_hWnd != nullptr))
    return;
  if (const DuskelQueryObject* object = Object()) {
    m_showing = true;
    m_controls.Reset(*this, *object, nimq_ext::QueryController::Get().GetProject());
    m_showing = false;
  }
  ResetDone(m_flags);
}

bool CWPConfigureExecuteDlg::Serialise(bool load)
{
  DuskelQueryObject* object = Object();
  if (!object)
    return false;
  if (!m_hWnd) {
    if (load)
      m_flags |= kLoadPendingBit;
    return true;
  }
  if (load) {
    m_showing = true;
    m_controls.Load(*this, *object, nimq_ext::QueryController::Get().GetProject());
    m_showing = false;
  } else {
    m_controls.Save(*this, *object);
  }
  return true;
}

BOOL CWPConfigureExecuteDlg::OnSetActive()
{
  const BOOL shown = nimq_ext::CWizardPage::OnSetActive();
  UpdateExecuteButtons();
  return shown;
}

LRESULT CWPConfigureExecuteDlg::OnWizardNext()
{
  Serialise(false);
  return nimq_ext::CWizardPage::OnWizardNext();
}

LRESULT CWPConfigureExecuteDlg::OnWizardBack()
{
  Serialise(false);
  return nimq_ext::CWizardPage::OnWizardBack();
}

void CWPConfigureExecuteDlg::UpdateExecuteButtons()
{
  if (!m_hWnd || m_showing)
    return;
  OfferExecute(GetWizardDialog(), ExecuteButtonsEnabled(m_controls.Inputs(*this)));
}

void CWPConfigureExecuteDlg::OnBrowse()
{
  DuskelQueryObject* object = Object();
  if (!object)
    return;
  UpdateData(TRUE);
  if (BrowseForTargetFile(GetWizardDialog(), object->m_formats, m_controls.m_formatIndex,
                          m_controls.m_fileName, IDS_UNSUPPORTED_EXTENSION)) {
    m_controls.ShowFile(*this);
    UpdateExecuteButtons();
  }
}

void CWPConfigureExecuteDlg::OnValueChanged()
{
  UpdateExecuteButtons();
}

void CWPConfigureExecuteDlg::OnSurfaceChanged(NMHDR*, LRESULT* result)
{
  UpdateExecuteButtons();
  *result = 0;
}

void CWPConfigureExecuteDlg::OnColumnClick(NMHDR* header, LRESULT* result)
{
  m_controls.SortByColumn(reinterpret_cast<const NMLISTVIEW*>(header)->iSubItem);
  *result = 0;
}

} // namespace gra_rpt

