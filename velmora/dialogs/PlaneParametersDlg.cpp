/*
 * Loads the geometry of one plane into a set of edits and writes it back when the page is left.
 * The three coordinate edits and the entry control together produce m_point, while the orientation
 * and the falls are read from their own edits. OnKillActive writes the point and those three
 * values in one call, so the plane does not receive a partly filled set.
 */
#include "velmora/dialogs/PlaneParametersDlg.h"

#include "pemrin/QuantityUnits.h"
#include "tessam/GeoPlane.h"
#include "velmora/dialogs/NullValueRefusal.h"
#include "velmora/resources/PlanesResource.h"
#include "zentha/GeoTypes.h"

#include <initializer_list>

CPlaneParametersDlg::CPlaneParametersDlg() : CPropertyPage(IDD_PLANE_PARAMETERS), m_pUnits(CQuantityUnits::Instance())
{
  // Starts every coordinate as unset, so that a page without a plane shows empty edits and cannot
  // be left until they are filled.
  m_point.SetGrid(GEO_UNSET, GEO_UNSET, GEO_UNSET);
}

CPlaneParametersDlg::~CPlaneParametersDlg() = default;

void CPlaneParametersDlg::DoDataExchange(CDataExchange* pDX)
{
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PL_FIRST_LABEL, m_firstLabel);
  DDX_Control(pDX, IDC_PL_SECOND_LABEL, m_secondLabel);
  DDX_Control(pDX, IDC_PL_ELEVATION_LABEL, m_elevationLabel);
  // The edits before the entry control, which then takes their values into the point.
  DDX_HorizontalDistanceControl(pDX, IDC_PL_FIRST, m_first);
  DDX_HorizontalDistanceControl(pDX, IDC_PL_SECOND, m_second);
  DDX_VerticalDistanceControl(pDX, IDC_PL_ELEVATION, m_elevation);
  DDX_CoordinateControl(pDX, IDC_PL_POINT_ENTRY, m_pointEntry);
  DDX_BearingControl(pDX, IDC_PL_ORIENTATION, m_orientation);
  DDX_GradeControl(pDX, IDC_PL_MAINFALL, m_mainfall);
  DDX_GradeControl(pDX, IDC_PL_CROSSFALL, m_crossfall);
}

BOOL CPlaneParametersDlg::OnInitDialog()
{
  // Units are set before the base initialisation, whose exchange already formats the edits.
  for (VU21Edit* edit : std::initializer_list<VU21Edit*>{&m_first, &m_second, &m_elevation, &m_orientation,
                                                         &m_mainfall, &m_crossfall})
    edit->SetUnits(m_pUnits);
  CPropertyPage::OnInitDialog();
  if (m_pPlane) {
    m_point.SetGrid(m_pPlane->PointOnSurface());
    m_orientation.m_value = m_pPlane->MainfallOrientation();
    m_mainfall.m_value = m_pPlane->Mainfall();
    m_crossfall.m_value = m_pPlane->Crossfall();
  }
  // The entry control needs the point and the attached edits and labels, so it follows the base
  // initialisation. The exchange after it then shows the plane's values.
  m_pointEntry.Initialise(&m_point, &m_first, &m_second, &m_elevation, &m_firstLabel, &m_secondLabel,
                          &m_elevationLabel, m_pUnits, false, 0, coordedit_Words);
  UpdateData(FALSE);
  return TRUE;
}

BOOL CPlaneParametersDlg::OnKillActive()
{
  if (!UpdateData(TRUE))
    return FALSE;
  const geo_nee point = m_point.Grid();
  // Only the unset marker counts as missing: a coordinate or a fall of 0 passes, as does a
  // negative one.
  const bool complete = point.north != GEO_UNSET && point.east != GEO_UNSET && point.elev != GEO_UNSET &&
                        m_orientation.m_value != GEO_UNSET && m_mainfall.m_value != GEO_UNSET &&
                        m_crossfall.m_value != GEO_UNSET;
  if (!complete) {
    velmora::dialogs::RefuseNullValue();
    return FALSE;
  }
  // Without a plane the complete values stay in the members and the page may still be left.
  if (m_pPlane)
    m_pPlane->SetSlopingPlane(point, m_orientation.m_value, m_mainfall.m_value, m_crossfall.m_value);
  return TRUE;
}
