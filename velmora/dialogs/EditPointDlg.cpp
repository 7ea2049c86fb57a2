/*
 * Edits one point through controls that work directly on m_point: the coordinate entry is given
 * the point together with the three distance edits and their labels. OnOK runs the exchange first
 * and only then tests m_point and the layer row, so the tests see what was typed. Nothing is
 * stored beyond the dialog's own members.
 */
#include "velmora/dialogs/EditPointDlg.h"

#include "pemrin/QuantityUnits.h"
#include "velmora/dialogs/EditPointCodeDlg.h"
#include "velmora/dialogs/NullValueRefusal.h"
#include "velmora/resources/PointDialogsResource.h"
#include "zentha/GeoTypes.h"

namespace velmora {

BEGIN_MESSAGE_MAP(CEditPointDlg, CDialog)
  ON_BN_CLICKED(IDC_PD_ATTRIBUTES, &CEditPointDlg::OnAttributes)
END_MESSAGE_MAP()

CEditPointDlg::CEditPointDlg() : CDialog(IDD_ADD_EDIT_POINT), m_pUnits(CQuantityUnits::Instance())
{
  // The arguments are northing, easting, elevation. Starting unset, rather than at 0, lets OnOK
  // tell a missing coordinate from a real zero.
  m_point.SetGrid(GEO_UNSET, GEO_UNSET, GEO_UNSET);
}

CEditPointDlg::~CEditPointDlg() = default;

void CEditPointDlg::DoDataExchange(CDataExchange* pDX)
{
  CDialog::DoDataExchange(pDX);
  DDX_NameControl(pDX, IDC_PD_NAME, m_name);
  DDX_DescriptionControl(pDX, IDC_PD_DESCRIPTION, m_description);
  DDX_Control(pDX, IDC_PD_POINT_LAYER, m_layerList);
  DDX_Control(pDX, IDC_PD_FIRST_LABEL, m_firstLabel);
  DDX_Control(pDX, IDC_PD_SECOND_LABEL, m_secondLabel);
  DDX_Control(pDX, IDC_PD_ELEVATION_LABEL, m_elevationLabel);
  // The edits first: the entry control then takes their values into the point.
  DDX_HorizontalDistanceControl(pDX, IDC_PD_FIRST, m_first);
  DDX_HorizontalDistanceControl(pDX, IDC_PD_SECOND, m_second);
  DDX_VerticalDistanceControl(pDX, IDC_PD_ELEVATION, m_elevation);
  DDX_CoordinateControl(pDX, IDC_PD_COORDINATE_ENTRY, m_coordinates);
}

BOOL CEditPointDlg::OnInitDialog()
{
  for (VU21Edit* edit : std::initializer_list<VU21Edit*>{&m_name, &m_description, &m_first, &m_second, &m_elevation})
    edit->SetUnits(m_pUnits);
  CDialog::OnInitDialog();
  // Comes after the base call has attached the controls; the UpdateData(FALSE) below runs the
  // exchange again with the entry control now tied to the point.
  m_coordinates.Initialise(&m_point, &m_first, &m_second, &m_elevation, &m_firstLabel, &m_secondLabel,
                           &m_elevationLabel, m_pUnits, false, 0, coordedit_Words);
  for (const CString& name : m_layerNames)
    m_layerList.AddString(name);
  // The row number serves as layer index, so the list has to keep the order of m_layerNames. With
  // 3 names, an m_layer of 3 selects nothing, and OK is refused until a layer is chosen.
  m_layerList.SetCurSel(m_layer < m_layerList.GetCount() ? m_layer : -1);
  UpdateData(FALSE);
  return TRUE;
}

void CEditPointDlg::OnAttributes()
{
  CEditPointCodeDlg codes;
  codes.m_pUnits = m_pUnits;
  codes.m_codes = m_codes;
  // Texts accepted here stay in m_codes even if the point dialog is then cancelled.
  if (codes.DoModal() == IDOK)
    m_codes = codes.m_codes;
}

void CEditPointDlg::OnOK()
{
  if (!UpdateData(TRUE))
    return;
  // Without a third dimension the elevation row is hidden: an elevation never given is 0 then,
  // or no point could be added at all.
  if (m_pUnits && m_pUnits->Dimension() == dimension_2D && m_point.Elevation() == GEO_UNSET)
    m_point.SetGrid(m_point.Northing(), m_point.Easting(), 0.0);
  const int selected = m_layerList.GetCurSel();
  if (m_point.Northing() == GEO_UNSET || m_point.Easting() == GEO_UNSET || m_point.Elevation() == GEO_UNSET ||
      selected < 0) {
    velmora::dialogs::RefuseNullValue();
    return;
  }
  m_layer = static_cast<std::uint16_t>(selected);
  EndDialog(IDOK);
}

} // namespace velmora
