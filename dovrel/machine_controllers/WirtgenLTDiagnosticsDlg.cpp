#include "dovrel/machine_controllers/WirtgenLTDiagnosticsDlg.h"

#include "dovrel/can/ControllerMenus.h"
#include "dovrel/machine_controllers/WirtgenLT.h"
#include "pemrin/QuantityUnits.h"

BEGIN_MESSAGE_MAP(CWirtgenLTDiagnosticsDlg, VU21TabDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CWirtgenLTDiagnosticsDlg::CWirtgenLTDiagnosticsDlg(CWirtgenLT* controller, VU21GenericDlg* owner)
    : VU21TabDialog(IDD, owner), m_controller(controller)
{
}

BOOL CWirtgenLTDiagnosticsDlg::OnInitDialog()
{
  VU21TabDialog::OnInitDialog();
  SetTimer(kTimer, s_timerPeriodMs, nullptr);
  UpdateData(FALSE);
  return TRUE;
}

void CWirtgenLTDiagnosticsDlg::OnDestroy()
{
  KillTimer(kTimer);
  VU21TabDialog::OnDestroy();
}

void CWirtgenLTDiagnosticsDlg::OnTimer(UINT_PTR id)
{
  if (id == kTimer)
    Refresh();
}

void CWirtgenLTDiagnosticsDlg::Refresh()
{
  if (!m_controller || !GetSafeHwnd())
    return;
  BYTE bytes[48];
  m_controller->GetPacketContents(bytes);
  int counts[6];
  m_controller->GetPacketCounts(counts[0], counts[1], counts[2], counts[3], counts[4], counts[5]);

  CString text;
  auto show = [&](UINT id) { controller_menus::ShowChanged(*this, id, text); };
  auto hex = [&](UINT first, const BYTE* data, int n) {
    for (int i = 0; i < n; ++i) {
      text.Format(L"%02x", data[i]);
      show(first + i);
    }
  };
  hex(kLeftFirst, bytes + 8 * CWirtgenLT::FRAME_LEFT_ELEVATION, 7);
  hex(kRightFirst, bytes + 8 * CWirtgenLT::FRAME_RIGHT_ELEVATION, 7);
  hex(kSlopeFirst, bytes + 8 * CWirtgenLT::kSlopeCopy, 3);
  // Bytes 1-2 of each error frame as one number, byte 1 high.
  const BYTE* errors[2] = {bytes + 8 * CWirtgenLT::FRAME_LEFT_ERROR, bytes + 8 * CWirtgenLT::FRAME_RIGHT_ERROR};
  const UINT errorIds[2] = {kLeftErrorWord, kRightErrorWord};
  for (int i = 0; i < 2; ++i) {
    text.Format(L"%u", static_cast<unsigned>((errors[i][1] << 8) | errors[i][2]));
    show(errorIds[i]);
  }
  double slope = 0.0;
  bool error = false;
  m_controller->GetSlope(slope, error);
  wchar_t buffer[128];
  text = CQuantityUnits::Instance()->FormatGrade(slope, 2, buffer, -1);
  show(kSlope);
  for (int i = 0; i < 6; ++i) {
    text.Format(L"%d", counts[i]);
    show(kCounts[i]);
  }
  UpdateData(FALSE);
}
