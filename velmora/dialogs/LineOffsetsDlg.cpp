/*
 * Takes two offsets through the dialog data exchange and closes with OK only when both hold a
 * value.
 */
#include "velmora/dialogs/LineOffsetsDlg.h"

#include "velmora/StringManager.h"
#include "velmora/resources/PolylineDialogsResource.h"
#include "zentha/GeoTypes.h"

CLineOffsetsDlg::CLineOffsetsDlg(CQuantityUnits* units, CWnd* parent)
    : CDialog(IDD_LINE_OFFSETS, parent), m_units(units)
{
  m_horizontal.m_value = 0.0;
  m_vertical.m_value = 0.0;
}

CLineOffsetsDlg::~CLineOffsetsDlg() = default;

void CLineOffsetsDlg::DoDataExchange(CDataExchange* pDX)
{
  CDialog::DoDataExchange(pDX);
  DDX_HorizontalDistanceControl(pDX, IDC_LO_HORIZONTAL, m_horizontal);
  DDX_VerticalDistanceControl(pDX, IDC_LO_VERTICAL, m_vertical);
}

BOOL CLineOffsetsDlg::OnInitDialog()
{
  // The units are set before the base call, because that call runs DoDataExchange, which brings
  // the starting values to the edits.
  m_horizontal.SetUnits(m_units);
  m_vertical.SetUnits(m_units);
  return CDialog::OnInitDialog();
}

void CLineOffsetsDlg::OnOK()
{
  // A failed exchange leaves the dialog open, as an unset value does below.
  if (!UpdateData(TRUE))
    return;
  // Any sign and 0 are offsets; only an empty edit is refused.
  if (m_horizontal.m_value == GEO_UNSET || m_vertical.m_value == GEO_UNSET) {
    AfxMessageBox(velmora::ResourceString(IDS_NULL_VALUE_NOT_ALLOWED), MB_ICONSTOP);
    return;
  }
  CDialog::OnOK();
}
