#include "velmora/dialogs/TranslationXYZDlg.h"

#include "pemrin/QuantityUnits.h"
#include "velmora/dialogs/NullValueRefusal.h"
#include "velmora/resources/PointDialogsResource.h"
#include "zentha/GeoTypes.h"

CTranslationXYZDlg::CTranslationXYZDlg() : CDialog(IDD_TRANSLATION_XYZ), m_pUnits(CQuantityUnits::Instance())
{
  m_point.SetGrid(0.0, 0.0, 0.0);
}

CTranslationXYZDlg::~CTranslationXYZDlg() = default;

void CTranslationXYZDlg::DoDataExchange(CDataExchange* pDX)
{
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PD_FIRST_LABEL, m_firstLabel);
  DDX_Control(pDX, IDC_PD_SECOND_LABEL, m_secondLabel);
  DDX_Control(pDX, IDC_PD_ELEVATION_LABEL, m_elevationLabel);
  // The edits first: the entry control then takes their values into the point.
  DDX_HorizontalDistanceControl(pDX, IDC_PD_FIRST, m_first);
  DDX_HorizontalDistanceControl(pDX, IDC_PD_SECOND, m_second);
  DDX_VerticalDistanceControl(pDX, IDC_PD_ELEVATION, m_elevation);
  DDX_CoordinateControl(pDX, IDC_PD_COORDINATE_ENTRY, m_coordinates);
}

BOOL CTranslationXYZDlg::OnInitDialog()
{
  m_first.SetUnits(m_pUnits);
  m_second.SetUnits(m_pUnits);
  m_elevation.SetUnits(m_pUnits);
  CDialog::OnInitDialog();
  // With a 2D unit system the elevation row is hidden and the elevation keeps its 0.
  m_coordinates.Initialise(&m_point, &m_first, &m_second, &m_elevation, &m_firstLabel, &m_secondLabel,
                           &m_elevationLabel, m_pUnits, false, 0, coordedit_Words);
  UpdateData(FALSE);
  return TRUE;
}

void CTranslationXYZDlg::OnOK()
{
  if (!UpdateData(TRUE))
    return;
  if (m_point.Northing() == GEO_UNSET || m_point.Easting() == GEO_UNSET || m_point.Elevation() == GEO_UNSET) {
    velmora::dialogs::RefuseNullValue();
    return;
  }
  EndDialog(IDOK);
}
