#include "dovrel/machine_controllers/WirtgenVAraRxDiagnosticsDlg.h"

#include "dovrel/can/ControllerMenus.h"
#include "dovrel/machine_controllers/WirtgenVAra.h"
#include "pemrin/QuantityUnits.h"

BEGIN_MESSAGE_MAP(CWirtgenVAraRxDiagnosticsDlg, VU21TabDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CWirtgenVAraRxDiagnosticsDlg::CWirtgenVAraRxDiagnosticsDlg(CWirtgenVAra* network, VU21GenericDlg* owner)
    : VU21TabDialog(IDD, owner), m_network(network)
{
}

BOOL CWirtgenVAraRxDiagnosticsDlg::OnInitDialog()
{
  VU21TabDialog::OnInitDialog();
  SetTimer(kTimer, kTimerPeriodMs, nullptr);
  Refresh();
  return TRUE;
}

void CWirtgenVAraRxDiagnosticsDlg::OnDestroy()
{
  KillTimer(kTimer);
  VU21TabDialog::OnDestroy();
}

void CWirtgenVAraRxDiagnosticsDlg::OnTimer(UINT_PTR id)
{
  if (id == kTimer)
    Refresh();
}

void CWirtgenVAraRxDiagnosticsDlg::Refresh()
{
  if (!m_network || !GetSafeHwnd())
    return;
  BYTE bytes[48];
  m_network->GetRxPacketContents(bytes);
  double depths[3], elevations[2], slopes[4];
  m_network->GetRxDiagnosticData(depths[0], depths[1], depths[2], elevations[0], elevations[1], slopes[0],
                                 slopes[1], slopes[2], slopes[3]);
  int counts[6];
  m_network->GetRxPacketCounts(counts[0], counts[1], counts[2], counts[3], counts[4], counts[5]);

  CString text;
  auto show = [&](UINT id) { controller_menus::ShowChanged(*this, id, text); };
  for (int row = 0; row < 6; ++row) {
    for (int i = 0; i < 8; ++i) {
      text.Format(L"%02x", bytes[8 * row + i]);
      show(kRowFirstIds[row] + i);
    }
    text.Format(L"%d", counts[row]);
    show(kCounts[row]);
  }
  // The depth frames are kept in the order left, centre, right: bytes 2 and 5 of each.
  for (int side = 0; side < 3; ++side)
    for (int b = 0; b < 2; ++b) {
      text.Format(L"%d", bytes[8 * side + (b == 0 ? 2 : 5)]);
      show(kDepthBytes[side][b]);
    }
  const CQuantityUnits* units = CQuantityUnits::Instance();
  wchar_t buffer[128];
  for (int i = 0; i < 3; ++i) {
    text = units->FormatVDistance(depths[i], 3, buffer, -1);
    show(kDepths[i]);
  }
  for (int i = 0; i < 2; ++i) {
    text = units->FormatVDistance(elevations[i], 3, buffer, -1);
    show(kElevations[i]);
  }
  for (int i = 0; i < 4; ++i) {
    text = units->FormatGrade(slopes[i], 2, buffer, -1);
    show(kSlopes[i]);
  }
  UpdateData(FALSE);
}
