/*
 * Shows the controller's frames, decoded values and counts, and lets the user edit its
 * multipliers. A timer drives Refresh, which takes one copy of the 32 packet bytes and derives the
 * hexadecimal, number and unit displays from it. Edits travel the other way: each change handler
 * calls Take, which reads the number and hands it to the controller. The m_filling flag keeps the
 * page's own filling of the edit boxes from counting as an edit.
 */
#include "dovrel/machine_controllers/TesmecDiagnosticsDlg.h"

#include "dovrel/can/ControllerMenus.h"
#include "dovrel/can/ControllerValues.h"
#include "dovrel/machine_controllers/Tesmec.h"
#include "pemrin/QuantityUnits.h"

#include <climits>

namespace tesmec_diagnostics {

CString StatusText(BYTE status)
{
  static constexpr const wchar_t* kLetters[6] = {L"G", L"P", L"R", L"D", L"Bd", L"Bm"};
  CString text;
  // Status 0x0D has bits 0, 2 and 3 set and gives "G,R,D". Bits 6 and 7 are ignored, and a status
  // of 0 gives an empty text.
  for (int bit = 0; bit < 6; ++bit) {
    if (!(status & (1 << bit)))
      continue;
    if (!text.IsEmpty())
      text += L",";
    text += kLetters[bit];
  }
  return text;
}

} // namespace tesmec_diagnostics

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;

} // namespace

BEGIN_MESSAGE_MAP(CTesmecDiagnosticsDlg, VU21TabDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_EN_CHANGE(CTesmecDiagnosticsDlg::kElevationMultiplier, &CTesmecDiagnosticsDlg::OnChangeElevationMultiplier)
ON_EN_CHANGE(CTesmecDiagnosticsDlg::kCrossTrackMultiplier, &CTesmecDiagnosticsDlg::OnChangeCrossTrackMultiplier)
ON_EN_CHANGE(CTesmecDiagnosticsDlg::kSteeringMultiplier, &CTesmecDiagnosticsDlg::OnChangeSteeringMultiplier)
END_MESSAGE_MAP()

CTesmecDiagnosticsDlg::CTesmecDiagnosticsDlg(CTesmec* controller, VU21GenericDlg* owner)
    : VU21TabDialog(IDD, owner), m_controller(controller)
{
}

CTesmecDiagnosticsDlg::~CTesmecDiagnosticsDlg() = default;

std::wstring CTesmecDiagnosticsDlg::TabName()
{
  CString name;
  name.LoadString(IDS_TAB);
  return name.GetString();
}

BOOL CTesmecDiagnosticsDlg::OnInitDialog()
{
  VU21TabDialog::OnInitDialog();
  // SetDlgItemText raises the change notifications too, so the flag must be up before the first
  // text and down only after the last. Otherwise the whole numbers shown would be written back,
  // turning a multiplier of 1000.5 into 1000.
  m_filling = true;
  const std::pair<UINT, int> values[] = {{kElevationMultiplier, m_controller->ElevationMultiplier()},
                                         {kCrossTrackMultiplier, m_controller->CrossTrackMultiplier()},
                                         {kSteeringMultiplier, m_controller->SteeringMultiplier()}};
  for (const auto& [id, value] : values) {
    CString text;
    text.Format(L"%d", value);
    SetDlgItemText(id, text);
  }
  m_filling = false;
  SetTimer(kTimer, kTimerPeriodMs, nullptr);
  // Fills the displays at once instead of after the first timer period.
  Refresh();
  return TRUE;
}

void CTesmecDiagnosticsDlg::OnDestroy()
{
  // The timer is stopped while the window it belongs to still exists.
  KillTimer(kTimer);
  VU21TabDialog::OnDestroy();
}

void CTesmecDiagnosticsDlg::OnTimer(UINT_PTR id)
{
  if (id == kTimer)
    Refresh();
}

void CTesmecDiagnosticsDlg::Refresh()
{
  // Without a window there are no controls to write to.
  if (!m_controller || !GetSafeHwnd())
    return;
  using controller_values::GetInt16;
  using controller_values::GetUInt16;
  BYTE bytes[32] = {};
  m_controller->GetPacketContents(bytes);
  CString text;
  const UINT firsts[4] = {kCommandBytes, kDepthBytes, kBoomBytes, kBodyBytes};
  for (int i = 0; i < 32; ++i) {
    text.Format(L"%02X", bytes[i]);
    // Byte 19 is byte 3 of the third block (19 / 8 = 2, 19 % 8 = 3), so it goes to kBoomBytes + 3.
    // This relies on the eight control ids of a block being consecutive.
    controller_menus::ShowChanged(*this, firsts[i / 8] + static_cast<UINT>(i % 8), text);
  }
  auto integer = [&](UINT id, int value) {
    text.Format(L"%d", value);
    controller_menus::ShowChanged(*this, id, text);
  };
  const int elevation = GetInt16(bytes);
  const int front = GetInt16(bytes + 2);
  const int rear = GetInt16(bytes + 4);
  const int depth = GetInt16(bytes + 8);
  integer(kElevationWord, elevation);
  integer(kFrontWord, front);
  integer(kRearWord, rear);
  integer(kDepthWord, depth);

  const CQuantityUnits* units = CQuantityUnits::Instance();
  wchar_t buffer[128];
  const int elevationMultiplier = m_controller->ElevationMultiplier();
  // A multiplier of 0 would divide by zero, so the word is then shown unscaled. Dividing by the
  // negative scale undoes the sign turned in SetImplementElevation: -250 with a multiplier of 1000
  // shows 0.25.
  const double elevationScale = elevationMultiplier == 0 ? 1.0 : static_cast<double>(elevationMultiplier);
  controller_menus::ShowChanged(*this, kElevation,
                                units->FormatVDistance(elevation / -elevationScale, 3, buffer, -1));
  // The words were made with the cross-track multiplier: it scales them back.
  const int crossTrackMultiplier = m_controller->CrossTrackMultiplier();
  const double crossTrackScale = crossTrackMultiplier == 0 ? 1.0 : static_cast<double>(crossTrackMultiplier);
  controller_menus::ShowChanged(*this, kFrontCrossTrack,
                                units->FormatHDistance(front / crossTrackScale, 3, buffer, -1));
  controller_menus::ShowChanged(*this, kRearCrossTrack, units->FormatHDistance(rear / crossTrackScale, 3, buffer, -1));
  controller_menus::ShowChanged(*this, kStatus, tesmec_diagnostics::StatusText(bytes[6]));
  controller_menus::ShowChanged(*this, kDepth, units->FormatVDistance(depth / 1000.0, 3, buffer, -1));
  controller_menus::ShowChanged(*this, kBoomPitch,
                                units->FormatBearing(GetUInt16(bytes + 16) / 10.0 * kDegree, buffer, -1, 1));
  // The body data starts at byte 24, so the roll in its bytes 2-3 is read at 26 and the pitch in
  // its bytes 4-5 at 28.
  controller_menus::ShowChanged(*this, kBodyRoll, units->FormatHAngle(GetInt16(bytes + 26) / 100.0 * kDegree, buffer, -1));
  controller_menus::ShowChanged(*this, kBodyPitch, units->FormatHAngle(GetInt16(bytes + 28) / 100.0 * kDegree, buffer, -1));

  int counts[4] = {INT_MAX, INT_MAX, INT_MAX, INT_MAX};
  m_controller->GetPacketCounts(counts[0], counts[1], counts[2], counts[3]);
  integer(kCommandCount, counts[0]);
  integer(kDepthCount, counts[1]);
  integer(kBoomCount, counts[2]);
  integer(kBodyCount, counts[3]);
}

template <class Set> void CTesmecDiagnosticsDlg::Take(UINT id, Set&& set)
{
  if (m_filling || !m_controller)
    return;
  int value = 0;
  // When ReadInt reports failure the controller keeps its present value.
  if (controller_menus::ReadInt(*this, id, value))
    set(value);
}

void CTesmecDiagnosticsDlg::OnChangeElevationMultiplier()
{
  // The new multiplier applies from the next SetImplementElevation; the word already in the frame
  // keeps its old scaling.
  Take(kElevationMultiplier, [this](int v) { m_controller->SetElevationMultiplier(v); });
}

void CTesmecDiagnosticsDlg::OnChangeCrossTrackMultiplier()
{
  Take(kCrossTrackMultiplier, [this](int v) { m_controller->SetCrossTrackMultiplier(v); });
}

void CTesmecDiagnosticsDlg::OnChangeSteeringMultiplier()
{
  Take(kSteeringMultiplier, [this](int v) { m_controller->SetSteeringMultiplier(v); });
}
