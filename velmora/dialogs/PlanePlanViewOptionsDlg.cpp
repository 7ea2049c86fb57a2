/*
 * Passes the grid and boundary settings of planes between plain members and the page's controls.
 * The opener's two numbers are copied into the edits before they are shown and out of them after
 * they are read, so OnKillActive can test the plain members once UpdateData has run.
 */
#include "velmora/dialogs/PlanePlanViewOptionsDlg.h"

#include "pemrin/QuantityUnits.h"
#include "velmora/dialogs/NullValueRefusal.h"
#include "velmora/resources/PlanesResource.h"
#include "zentha/GeoTypes.h"

// Lets the framework create the page from its runtime class, which needs the constructor without
// parameters.
IMPLEMENT_DYNCREATE(CPlanePlanViewOptionsDlg, CPropertyPage)

CPlanePlanViewOptionsDlg::CPlanePlanViewOptionsDlg()
    : CPropertyPage(IDD_PLANE_PLAN_VIEW), m_gridInterval(GEO_UNSET), m_gridOrientation(GEO_UNSET),
      m_pUnits(CQuantityUnits::Instance())
{
}

CPlanePlanViewOptionsDlg::~CPlanePlanViewOptionsDlg() = default;

void CPlanePlanViewOptionsDlg::DoDataExchange(CDataExchange* pDX)
{
  CPropertyPage::DoDataExchange(pDX);
  // This copy must precede the edits' exchange, or they would show their previous values.
  if (!pDX->m_bSaveAndValidate) {
    m_intervalEdit.m_value = m_gridInterval;
    m_orientationEdit.m_value = m_gridOrientation;
  }
  DDX_HorizontalDistanceControl(pDX, IDC_PL_GRID_INTERVAL, m_intervalEdit);
  DDX_BearingControl(pDX, IDC_PL_GRID_ORIENTATION, m_orientationEdit);
  DDX_Check(pDX, IDC_PL_SHOW_GRID_LINES, m_showGridLines);
  DDX_Check(pDX, IDC_PL_SHOW_BOUNDARY, m_showBoundary);
  if (pDX->m_bSaveAndValidate) {
    m_gridInterval = m_intervalEdit.m_value;
    m_gridOrientation = m_orientationEdit.m_value;
  }
}

BOOL CPlanePlanViewOptionsDlg::OnInitDialog()
{
  m_intervalEdit.SetUnits(m_pUnits);
  m_orientationEdit.SetUnits(m_pUnits);
  return CPropertyPage::OnInitDialog();
}

BOOL CPlanePlanViewOptionsDlg::OnKillActive()
{
  if (!UpdateData(TRUE))
    return FALSE;
  // With grid lines off, an empty spacing or orientation does not hold the user on the page.
  if (!m_showGridLines)
    return TRUE;
  if (velmora::dialogs::IsRefusedValue(m_gridInterval, false) || m_gridOrientation == GEO_UNSET) {
    velmora::dialogs::RefuseNullValue();
    return FALSE;
  }
  return TRUE;
}
