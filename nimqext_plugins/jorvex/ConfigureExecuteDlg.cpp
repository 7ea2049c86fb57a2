/*
 * Runs the wizard page between its controls and the active query object. OnInitDialog first
 * carries out a load or reset that was put off, and later edits and Browse choices stay in
 * m_controls until Next or Back calls Serialise(false). An edit or a newly chosen file also makes
 * UpdateExecuteButtons work out again whether Execute is offered.
 */
#include "nimqext_plugins/jorvex/ConfigureExecuteDlg.h"

#include "nimqext_plugins/common/PageFrame.h"
#include "nimqext_plugins/common/PluginLibrary.h"
#include "nimqext_plugins/jorvex/JorvexQueryObject.h"
#include "nimqext_plugins/jorvex/resources/JorvexResources.h"

namespace mst_rpt {

BEGIN_MESSAGE_MAP(CWPConfigureExecuteDlg, nimq_ext::CWizardPage)
ON_BN_CLICKED(IDC_BROWSE, &CWPConfigureExecuteDlg::OnBrowse)
ON_EN_CHANGE(IDC_IDLE_TRIGGER, &CWPConfigureExecuteDlg::OnValueChanged)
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

JorvexQueryObject* CWPConfigureExecuteDlg::Object() const
{
  // Null when the active object is of another type or there is none, so callers test the result
  // before using it.
  return dynamic_cast<JorvexQueryObject*>(ActiveQueryObject());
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
  // A put-off load goes before a put-off reset, because loading itself begins by resetting the
  // controls.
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
  if (const JorvexQueryObject* object = Object()) {
    // Without this mark, the edit's change notice would reach UpdateExecuteButtons, which reads
    // the controls back while they are still being filled.
    m_showing = true;
    m_controls.Reset(*this, *object);
    m_showing = false;
  }
  ResetDone(m_flags);
}

bool CWPConfigureExecuteDlg::Serialise(bool load)
{
  JorvexQueryObject* object = Object();
  if (!object)
    return false;
  // A load without a window is only noted for OnInitDialog; a save leaves the object as it is, and
  // both report success.
  if (!m_hWnd) {
    if (load)
      m_flags |= kLoadPendingBit;
    return true;
  }
  if (load) {
    m_showing = true;
    m_controls.Load(*this, *object);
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
  OfferExecute(GetWizardDialog(), m_controls.ExecuteEnabled(*this));
}

void CWPConfigureExecuteDlg::OnBrowse()
{
  JorvexQueryObject* object = Object();
  if (!object)
    return;
  UpdateData(TRUE);
  // The choice lands in the page's own members; the query object receives it when the page is
  // saved.
  if (BrowseForTargetFile(GetWizardDialog(), object->m_formats, m_controls.m_formatIndex,
                          m_controls.m_fileName, IDS_UNSUPPORTED_EXTENSION, m_chooser)) {
    m_controls.ShowFile(*this);
    UpdateExecuteButtons();
  }
}

void CWPConfigureExecuteDlg::OnValueChanged()
{
  UpdateExecuteButtons();
}

} // namespace mst_rpt
