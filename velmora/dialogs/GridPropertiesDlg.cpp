/*
 * Runs two pages, definition and colouring, against a single grid that the caller owns.
 * OnInitDialog hands both pages their context first, then has the tab control create their
 * windows, and only then loads the grid's values. OnOK works the other way: it validates both
 * pages, writes the definition, and writes the colouring once the definition has been accepted.
 * LoadColoration and SaveColoration make the same exchange call, with only the last argument
 * giving the direction.
 */
#include "velmora/dialogs/GridPropertiesDlg.h"

#include "pemrin/QuantityUnits.h"
#include "project/QJ3File.h"
#include "tessam/GeoZGrid.h"
#include "velmora/StringManager.h"
#include "velmora/dialogs/GridColorationDlg.h"
#include "velmora/dialogs/GridSurfacesTab.h"
#include "velmora/dialogs/LumbraksDlg.h"
#include "velmora/resources/GridPropertiesResource.h"

namespace {
// These are both the insert positions of the tabs and the values OnOK compares with GetCurSel, so
// they must follow the insertion order.
constexpr int kParametersTab = 0;
constexpr int kDisplayTab = 1;
} // namespace

CGridPropertiesDlg::CGridPropertiesDlg(CQJ3File* project) : CDialog(IDD_GRID_PROPERTIES), m_pProject(project)
{
}

CGridPropertiesDlg::~CGridPropertiesDlg() = default;

void CGridPropertiesDlg::DoDataExchange(CDataExchange* pDX)
{
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_GPD_TABS, m_tabs);
}

// Compares pointers, not contents; a null grid never counts as current, even when the project has
// no current grid.
bool CGridPropertiesDlg::IsCurrentGrid() const
{
  return m_pProject && m_pGrid && m_pProject->CurrentGrid() == m_pGrid;
}

BOOL CGridPropertiesDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  CQuantityUnits* units = CQuantityUnits::Instance();

  // m_ready stays false while the page is created and filled, and turns true only at the end of
  // this method.
  CGridSurfacesTab& definition = m_tabs.Definition();
  definition.m_ready = false;
  definition.m_pUnits = units;
  definition.m_pProject = m_pProject;
  definition.m_initialLayer = 0xFFFF;
  definition.m_mineProject = m_mineProject;

  CGridColorationDlg& coloration = m_tabs.Coloration();
  for (VU21Edit* edit :
       {static_cast<VU21Edit*>(&coloration.m_toleranceEdit), static_cast<VU21Edit*>(&coloration.m_stepEdit),
        static_cast<VU21Edit*>(&coloration.m_originEdit), static_cast<VU21Edit*>(&coloration.m_intervalEdit)})
    edit->SetUnits(units);
  coloration.m_pUnits = units;
  coloration.m_dozerProductivity = m_mineProject;

  m_tabs.CreatePages();
  m_tabs.InsertItem(kParametersTab, velmora::ResourceString(IDS_GPD_PARAMETERS));
  m_tabs.InsertItem(kDisplayTab, velmora::ResourceString(IDS_GPD_DISPLAY));
  m_tabs.SetCurSel(kParametersTab);
  m_tabs.ShowSelectedPage();

  // Loading needs the page's window, so this must stay after CreatePages.
  if (definition.m_hWnd)
    definition.ExchangeGrid(m_layer, m_visibility, m_pGrid, false);
  LoadColoration();

  if (definition.m_hWnd)
    if (CWnd* name = definition.GetDlgItem(IDC_GS_NAME))
      GotoDlgCtrl(name);
  definition.m_ready = true;
  UpdateData(FALSE);
  return FALSE; // the focus is on the name
}

// The base OnOK is not called; EndDialog runs only after both pages pass, so every other path
// leaves the dialog open.
void CGridPropertiesDlg::OnOK()
{
  CGridSurfacesTab& definition = m_tabs.Definition();
  if (m_pGrid && definition.m_hWnd && definition.Validate()) {
    // The colouring is checked before anything is written: a refused one leaves the grid as it was.
    CGridColorationDlg& coloration = m_tabs.Coloration();
    if (coloration.m_hWnd && !coloration.Validate()) {
      // The refused field may sit on the hidden page, so that page is brought forward first.
      if (m_tabs.GetCurSel() != kDisplayTab) {
        m_tabs.SetCurSel(kDisplayTab);
        m_tabs.ShowSelectedPage();
      }
      return;
    }
    if (definition.ExchangeGrid(m_layer, m_visibility, m_pGrid, true)) {
      SaveColoration();
      EndDialog(IDOK);
      return;
    }
  }
  // Show the user the field that failed.
  if (m_tabs.GetCurSel() == kDisplayTab) {
    m_tabs.SetCurSel(kParametersTab);
    m_tabs.ShowSelectedPage();
  }
}

void CGridPropertiesDlg::LoadColoration()
{
  CGridColorationDlg& coloration = m_tabs.Coloration();
  if (coloration.m_hWnd && m_pGrid)
    coloration.ExchangeGrid(m_pGrid, CQuantityUnits::Instance(), IsCurrentGrid(), false);
}

void CGridPropertiesDlg::SaveColoration()
{
  CGridColorationDlg& coloration = m_tabs.Coloration();
  if (coloration.m_hWnd && m_pGrid)
    coloration.ExchangeGrid(m_pGrid, CQuantityUnits::Instance(), IsCurrentGrid(), true);
}
