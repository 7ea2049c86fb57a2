#include "velmora/dialogs/PolylineToAlignmentDlg.h"

#include "velmora/StringManager.h"
#include "velmora/resources/PolylineDialogsResource.h"
#include "zentha/GeoTypes.h"

CPolylineToAlignmentDlg::CPolylineToAlignmentDlg(CQuantityUnits* units, CWnd* parent)
    : CDialog(IDD_POLYLINE_TO_ALIGNMENT, parent), m_units(units)
{
  m_tolerance.m_value = GEO_UNSET;
}

CPolylineToAlignmentDlg::~CPolylineToAlignmentDlg() = default;

void CPolylineToAlignmentDlg::DoDataExchange(CDataExchange* pDX)
{
  CDialog::DoDataExchange(pDX);
  DDX_NameControl(pDX, IDC_PA_NAME, m_name);
  DDX_HorizontalDistanceControl(pDX, IDC_PA_TOLERANCE, m_tolerance);
}

BOOL CPolylineToAlignmentDlg::OnInitDialog()
{
  m_name.SetUnits(m_units);
  m_tolerance.SetUnits(m_units);
  return CDialog::OnInitDialog();
}

void CPolylineToAlignmentDlg::OnOK()
{
  if (!UpdateData(TRUE))
    return;
  const wchar_t* name = m_name.Value();
  const double tolerance = m_tolerance.m_value;
  // 0 is a tolerance too: only ends that meet exactly connect.
  if (!name || !*name || tolerance == GEO_UNSET || !(tolerance >= 0.0)) {
    AfxMessageBox(velmora::ResourceString(IDS_NULL_VALUE_NOT_ALLOWED), MB_ICONSTOP);
    return;
  }
  CDialog::OnOK();
}
