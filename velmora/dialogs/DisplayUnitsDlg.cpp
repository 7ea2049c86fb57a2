/*
 * Fills eight unit combos when the page is created and stores their selections when the sheet is
 * confirmed. OnOK also derives two settings that have no combo here, so its order of calls
 * matters.
 */
#include "velmora/dialogs/DisplayUnitsDlg.h"

#include "pemrin/QuantityUnits.h"
#include "velmora/resources/UnitsPrintResource.h"

BEGIN_MESSAGE_MAP(CDisplayUnitsDlg, CPropertyPage)
END_MESSAGE_MAP()

CDisplayUnitsDlg::CDisplayUnitsDlg(CQuantityUnits* units)
    : CPropertyPage(static_cast<UINT>(IDD_DISPLAY_UNITS)), m_pUnits(units)
{
}

CDisplayUnitsDlg::~CDisplayUnitsDlg() = default;

CQuantityUnits* CDisplayUnitsDlg::Units() const
{
  return m_pUnits ? m_pUnits : CQuantityUnits::Instance();
}

void CDisplayUnitsDlg::DoDataExchange(CDataExchange* pDX)
{
  CPropertyPage::DoDataExchange(pDX);
  // Bound as plain controls: the choices are written on OK only, not each time the page is left.
  DDX_Control(pDX, IDC_DU_DISTANCES, m_distances);
  DDX_Control(pDX, IDC_DU_DECIMAL_PLACES, m_decimalPlaces);
  DDX_Control(pDX, IDC_DU_ANGLES, m_angles);
  DDX_Control(pDX, IDC_DU_GRADES, m_grades);
  DDX_Control(pDX, IDC_DU_AREAS, m_areas);
  DDX_Control(pDX, IDC_DU_VOLUMES, m_volumes);
  DDX_Control(pDX, IDC_DU_COORDINATES, m_coordinates);
  DDX_Control(pDX, IDC_DU_STATIONING, m_stationing);
}

BOOL CDisplayUnitsDlg::OnInitDialog()
{
  // The base call comes first because its data exchange attaches the combos to their windows,
  // which Initialise then works on.
  const BOOL result = CPropertyPage::OnInitDialog();
  CQuantityUnits* units = Units();
  m_distances.Initialise(units, false);
  m_decimalPlaces.Initialise(units);
  m_angles.Initialise(units, false);
  m_grades.Initialise(units);
  m_areas.Initialise(units, false);
  m_volumes.Initialise(units, false);
  m_coordinates.Initialise(units);
  m_stationing.Initialise(units);
  return result;
}

void CDisplayUnitsDlg::OnOK()
{
  CQuantityUnits* units = Units();
  if (!units)
    return;
  m_distances.SaveSelection();
  // This must follow the distance combo's SaveSelection, as it copies the horizontal unit just
  // stored. The cast relies on both enumerations numbering their units alike.
  units->SetVerticalDistance(static_cast<units_VerticalDistance>(units->HorizontalDistance()));
  m_decimalPlaces.SaveSelection();
  m_angles.SaveSelection();
  m_grades.SaveSelection();
  m_areas.SaveSelection();
  m_volumes.SaveSelection();
  m_coordinates.SaveSelection();
  m_stationing.SaveSelection();
  // Runs after the selections are saved so that it sees the new bearing unit: 2 gives angle unit
  // 1, while 0 gives 0.
  units->SetAngles(static_cast<units_Angles>(AngleUnitForBearing(units->Bearings())));
  CPropertyPage::OnOK();
}
