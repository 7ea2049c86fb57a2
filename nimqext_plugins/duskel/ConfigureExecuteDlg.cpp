/*
 * Turns the page's events into calls on m_controls, which holds the page's values and moves them
 * to and from the query object. The page itself supplies what the controls lack: the query object,
 * the project from the query controller and the wizard whose buttons are offered. Edits, surface
 * changes and a chosen file all end in UpdateExecuteButtons, which reads the controls afresh.
 */
#include "nimqext_plugins/duskel/ConfigureExecuteDlg.h"

#include "nimqext/QueryController.h"
#include "nimqext_plugins/duskel/DuskelQueryObject.h"
#include "nimqext_plugins/duskel/resources/DuskelResources.h"

namespace gra_rpt {

// The elevation offset and the UTC box have no entry because ExecuteInputs takes neither, so a
// change to them cannot alter the buttons.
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
  if (const DuskelQueryObject* object = PageObject())
    m_controls.Reset(*this, *object, nimq_ext::QueryController::Get().GetProject());
}

void CWPConfigureExecuteDlg::LoadControls(DuskelQueryObject& object)
{
  m_controls.Load(*this, object, nimq_ext::QueryController::Get().GetProject());
}

void CWPConfigureExecuteDlg::SaveControls(DuskelQueryObject& object)
{
  m_controls.Save(*this, object);
}

void CWPConfigureExecuteDlg::UpdateExecuteButtons()
{
  // Inputs reads through UpdateData, which needs a window, and filling an edit from code raises
  // EN_CHANGE just as typing does.
  if (!m_hWnd || Showing())
    return;
  OfferExecute(GetWizardDialog(), ExecuteButtonsEnabled(m_controls.Inputs(*this)));
}

void CWPConfigureExecuteDlg::OnBrowse()
{
  // The target box has no change handler in the message map, so a newly chosen file must update
  // the buttons here.
  if (BrowseTargetFile(m_controls.m_formatIndex, m_controls.m_fileName, IDS_UNSUPPORTED_EXTENSION)) {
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
  // For LVN_COLUMNCLICK the clicked column is in iSubItem: 0 sorts by type, 1 by name.
  m_controls.SortByColumn(reinterpret_cast<const NMLISTVIEW*>(header)->iSubItem);
  *result = 0;
}

} // namespace gra_rpt
