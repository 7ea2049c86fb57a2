/*
 * Shows a controller's outgoing frame bytes, decoded values and counts on a dialog page, and hands
 * edits of its settings back to the controller. OnInitDialog loads the edits, starts the timer and
 * draws once; after that OnTimer drives Refresh. Refresh takes a copy of the packet bytes and
 * writes texts through a cache of what each control last received. User input goes the other way,
 * from OnEditChange to ApplyEdit, and m_filling keeps the initial load out of that path.
 */
#include "dovrel/machine_controllers/PowerPaverDiagnosticsDlg.h"

#include "dovrel/can/ControllerValues.h"
#include "dovrel/machine_controllers/PowerCurberPageEdits.h"
#include "dovrel/machine_controllers/PowerPaver.h"
#include "pemrin/QuantityUnits.h"

#include <string>
#include <vector>

using controller_values::GetUInt16;

// The id range also spans controls that Refresh writes, such as 15496, so the handler passes the
// id on for ApplyEdit to sort out.
BEGIN_MESSAGE_MAP(CPowerPaverDiagnosticsDlg, VU21TabDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_CONTROL_RANGE(EN_CHANGE, 15455, 15877, &CPowerPaverDiagnosticsDlg::OnEditChange)
END_MESSAGE_MAP()

CPowerPaverDiagnosticsDlg::CPowerPaverDiagnosticsDlg(CPowerPaver* controller, VU21GenericDlg* owner)
    : VU21TabDialog(IDD, owner), m_controller(controller)
{
}

CPowerPaverDiagnosticsDlg::~CPowerPaverDiagnosticsDlg() = default;

std::wstring CPowerPaverDiagnosticsDlg::TabName()
{
  CString text;
  text.LoadString(IDS_TAB_NAME);
  return text.GetString();
}

BOOL CPowerPaverDiagnosticsDlg::OnInitDialog()
{
  VU21TabDialog::OnInitDialog();
  // Setting an edit's text raises EN_CHANGE at once; without the flag, loading would write
  // half-filled edits back into the controller.
  m_filling = true;
  power_curber_page::LoadEdits(*this, *m_controller);
  m_filling = false;
  SetTimer(kTimer, kTimerPeriodMs, nullptr);
  Refresh();
  return TRUE;
}

void CPowerPaverDiagnosticsDlg::OnDestroy()
{
  KillTimer(kTimer);
  VU21TabDialog::OnDestroy();
}

void CPowerPaverDiagnosticsDlg::OnTimer(UINT_PTR id)
{
  if (id == kTimer)
    Refresh();
}

void CPowerPaverDiagnosticsDlg::OnEditChange(UINT id)
{
  if (m_filling || !m_controller)
    return;
  power_curber_page::ApplyEdit(*this, *m_controller, id);
}

void CPowerPaverDiagnosticsDlg::Refresh()
{
  // Refresh is public, so it may be called while the page has no window.
  if (!m_controller || !GetSafeHwnd())
    return;
  std::vector<unsigned char> bytes;
  m_controller->GetPacketContents(bytes);
  // Eight elevation bytes and four steering bytes are needed; with fewer, the page keeps its last
  // texts.
  if (bytes.size() < 12)
    return;
  CPowerPaver& c = *m_controller;
  // A control is written only when its text differs from the one this page last wrote there.
  auto show = [&](UINT id, const wchar_t* text) {
    // A control not written before gets an empty entry here, so its first non-empty text goes
    // through.
    std::wstring& last = m_shown[id];
    if (last == text)
      return;
    SetDlgItemText(id, text);
    last = text;
  };
  CString text;
  for (int i = 0; i < 12; ++i) {
    text.Format(L"%02x", bytes[i]);
    // Byte 9, for example, goes to kSteeringBytes + 1.
    show(i < 8 ? kElevationBytes + i : kSteeringBytes + (i - 8), text);
  }
  auto integer = [&](UINT id, int value) {
    text.Format(L"%d", value);
    show(id, text);
  };
  const CQuantityUnits* units = CQuantityUnits::Instance();
  wchar_t buffer[128];
  // Front, rear, front, rear: the multiplier of each elevation word (0 counts as 1).
  const int multipliers[4] = {c.ElevationMultiplierFront(), c.ElevationMultiplierRear(),
                              c.ElevationMultiplierFront(), c.ElevationMultiplierRear()};
  for (int w = 0; w < 4; ++w) {
    const int word = GetUInt16(bytes.data() + 2 * w);
    integer(kElevationWords[w], word);
    const int m = multipliers[w] == 0 ? 1 : multipliers[w];
    // With a multiplier of 2000, a word 100 above neutral gives 0.05, and one 100 below gives
    // -0.05.
    show(kElevationValues[w],
         units->FormatVDistance(static_cast<double>(word - CPowerPaver::kNeutral) / m, 3, buffer, -1));
  }
  integer(kSteeringWords[0], GetUInt16(bytes.data() + 8));
  integer(kSteeringWords[1], GetUInt16(bytes.data() + 10));

  double data[5] = {};
  bool stopped = false;
  bool reversing = false;
  c.GetDiagnosticData(data[0], data[1], data[2], data[3], data[4], stopped, reversing);
  for (int i = 0; i < 4; ++i)
    show(kSteeringData[i], units->FormatHDistance(data[i], 3, buffer, -1));
  text.Format(L"%.2f", data[4] * 196.85);
  show(kVelocity, text);
  show(kStopped, stopped ? L"yes" : L"no");
  show(kReversing, reversing ? L"yes" : L"no");

  int counts[3];
  c.GetPacketCounts(counts[0], counts[1], counts[2]);
  for (int i = 0; i < 3; ++i)
    integer(kCounts[i], counts[i]);
  UpdateData(FALSE);
}
