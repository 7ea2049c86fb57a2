#include "dovrel/machine_controllers/ZuzizoruDiagnosticsDlg.h"

#include "dovrel/can/ControllerMenus.h"
#include "dovrel/can/ControllerValues.h"
#include "dovrel/machine_controllers/Zuzizoru.h"
#include "pemrin/QuantityUnits.h"

#include <climits>
#include <cmath>
#include <vector>

namespace zuzizoru_diagnostics {

CString StatusText(BYTE status6, BYTE status7)
{
  static constexpr const wchar_t* kByte6[8] = {L"pz", L"G", L"5", L"E", L"C", L"L", L"S", L"D"};
  static constexpr const wchar_t* kByte7[8] = {L"C", L"Ls", L"Lt", nullptr, nullptr, nullptr, nullptr, L"OD"};
  CString text;
  auto add = [&text](const wchar_t* letters) {
    if (!text.IsEmpty())
      text += L",";
    text += letters;
  };
  for (int bit = 0; bit < 8; ++bit)
    if (status6 & (1 << bit))
      add(kByte6[bit]);
  for (int bit = 0; bit < 8; ++bit)
    if ((status7 & (1 << bit)) && kByte7[bit])
      add(kByte7[bit]);
  return text;
}

} // namespace zuzizoru_diagnostics

BEGIN_MESSAGE_MAP(CZuzizoruDiagnosticsDlg, VU21TabDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CZuzizoruDiagnosticsDlg::CZuzizoruDiagnosticsDlg(CZuzizoru* controller, VU21GenericDlg* owner)
    : VU21TabDialog(IDD, owner), m_controller(controller)
{
}

CZuzizoruDiagnosticsDlg::~CZuzizoruDiagnosticsDlg() = default;

std::wstring CZuzizoruDiagnosticsDlg::TabName()
{
  CString name;
  name.LoadString(IDS_TAB);
  return name.GetString();
}

BOOL CZuzizoruDiagnosticsDlg::OnInitDialog()
{
  VU21TabDialog::OnInitDialog();
  SetTimer(kTimer, kTimerPeriodMs, nullptr);
  Refresh();
  return TRUE;
}

void CZuzizoruDiagnosticsDlg::OnDestroy()
{
  KillTimer(kTimer);
  VU21TabDialog::OnDestroy();
}

void CZuzizoruDiagnosticsDlg::OnTimer(UINT_PTR id)
{
  if (id == kTimer)
    Refresh();
}

void CZuzizoruDiagnosticsDlg::ShowBytes(const std::vector<BYTE>& bytes, size_t first, UINT control)
{
  for (size_t i = 0; i < 8; ++i) {
    const size_t at = first + i;
    if (m_shownOnce[at] && m_shown[at] == bytes[at])
      continue;
    CString text;
    text.Format(L"%02x", bytes[at]);
    SetDlgItemText(control + static_cast<UINT>(i), text);
    m_shown[at] = bytes[at];
    m_shownOnce[at] = true;
  }
}

void CZuzizoruDiagnosticsDlg::ShowPacket(const std::vector<BYTE>& bytes, size_t first, UINT elevation,
                                         UINT crossSlope, UINT mainSlope, UINT status)
{
  using controller_values::GetInt16;
  const BYTE* packet = bytes.data() + first;
  const CQuantityUnits* units = CQuantityUnits::Instance();
  wchar_t buffer[128];
  controller_menus::ShowChanged(*this, elevation,
                                units->FormatVDistance(GetInt16(packet) / 1000.0, 3, buffer, -1));
  // The slopes travel as tan(slope) times 10^4.
  controller_menus::ShowChanged(*this, crossSlope,
                                units->FormatGrade(std::atan(GetInt16(packet + 2) / 10000.0), 2, buffer, -1));
  controller_menus::ShowChanged(*this, mainSlope,
                                units->FormatGrade(std::atan(GetInt16(packet + 4) / 10000.0), 2, buffer, -1));
  controller_menus::ShowChanged(*this, status, zuzizoru_diagnostics::StatusText(packet[6], packet[7]));
}

void CZuzizoruDiagnosticsDlg::Refresh()
{
  if (!m_controller || !GetSafeHwnd())
    return;
  std::vector<BYTE> bytes;
  m_controller->GetPacketContents(bytes);
  if (bytes.size() < kBytes)
    return;
  ShowBytes(bytes, 0, kLeftBytes);
  ShowBytes(bytes, 8, kRightBytes);
  ShowBytes(bytes, 40, kHeartbeatBytes);
  ShowPacket(bytes, 0, kLeftElevation, kLeftCrossSlope, kLeftMainSlope, kLeftStatus);
  ShowPacket(bytes, 8, kRightElevation, kRightCrossSlope, kRightMainSlope, kRightStatus);

  CString text;
  text.Format(L"%d", bytes[40]);
  controller_menus::ShowChanged(*this, kHeartbeatFirstByte, text);
  int left = INT_MAX;
  int right = INT_MAX;
  int other = INT_MAX;
  int heartbeats = INT_MAX;
  m_controller->GetPacketCounts(left, right, other, heartbeats);
  const std::pair<UINT, int> counts[] = {
      {kLeftCount, left}, {kRightCount, right}, {kHeartbeatCount, heartbeats}, {kOtherCount, other}};
  for (const auto& [control, count] : counts) {
    text.Format(L"%d", count);
    controller_menus::ShowChanged(*this, control, text);
  }
  controller_menus::ShowChanged(*this, kEmptyReal, CString());
  controller_menus::ShowChanged(*this, kEmptyText, CString());
}
