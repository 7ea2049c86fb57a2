/*
 * Takes one distance through a single edit: the constructor stores the given value in
 * m_adjustment, OnInitDialog copies it to the edit, and OnOK copies it back after refusing an
 * unset value.
 */
#include "rigvane/dialogs/AntennaHeightAdjustmentDlg.h"

#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "zentha/GeoTypes.h"

namespace height_adjustment {

constexpr UINT kTitleText = 14489;           // "Blade Height Adjustment"
constexpr UINT kNullValueNotAllowed = 13713; // "Null value not allowed"

} // namespace height_adjustment

using namespace height_adjustment;
using gnss_page::Text;

BEGIN_MESSAGE_MAP(CAntennaHeightAdjustmentDlg, VU21GenericDlg)
  ON_BN_CLICKED(CAntennaHeightAdjustmentDlg::kOk, &CAntennaHeightAdjustmentDlg::OnOK)
  ON_BN_CLICKED(CAntennaHeightAdjustmentDlg::kCancel, &CAntennaHeightAdjustmentDlg::OnCancel)
END_MESSAGE_MAP()

CAntennaHeightAdjustmentDlg::CAntennaHeightAdjustmentDlg(double adjustment, CWnd* parent, int)
    : VU21GenericDlg(IDD, parent), m_adjustment(adjustment)
{
}

CAntennaHeightAdjustmentDlg::~CAntennaHeightAdjustmentDlg() = default;

void CAntennaHeightAdjustmentDlg::DoDataExchange(CDataExchange* dx)
{
  VU21GenericDlg::DoDataExchange(dx);
  DDX_HorizontalDistanceControl(dx, kAdjustment, m_edit);
}

BOOL CAntennaHeightAdjustmentDlg::OnInitDialog()
{
  // Units and value are in place before the base class initialises the dialog and before the
  // closing UpdateData(FALSE).
  m_edit.SetUnits(CQuantityUnits::Instance());
  m_edit.m_value = m_adjustment;
  VU21GenericDlg::OnInitDialog();
  // For the instruction and the label one number serves as both control id and text id; the title
  // has separate ones.
  SetDlgItemText(kInstruction, Text(kInstruction));
  SetDlgItemText(kLabel, Text(kLabel));
  CString title = Text(kTitleText);
  SetTitle(kTitle, title);
  SetOKCancelButtons(kOk, kCancel);
  UpdateData(FALSE);
  return TRUE;
}

void CAntennaHeightAdjustmentDlg::OnOK()
{
  UpdateData(TRUE);
  // Only the unset marker is refused, so an adjustment of 0 is accepted. The early return keeps
  // the dialog open and m_adjustment unchanged.
  if (m_edit.m_value == GEO_UNSET) {
    V21MessageBoxB(0, kNullValueNotAllowed, MB_ICONSTOP, this);
    return;
  }
  m_adjustment = m_edit.m_value;
  EndDialog(IDOK);
}

void CAntennaHeightAdjustmentDlg::OnCancel() { EndDialog(IDCANCEL); }
