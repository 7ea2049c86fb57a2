/*
 * Turns a controller's packet bytes and state into the texts of a diagnostics page. Refresh takes
 * one copy of the packet bytes, shows the first 56 in hex and decodes the elevation words from
 * that same copy, then asks the controller for the steering values and counts. Edits travel the
 * other way, one control at a time, through the power_curber_page helpers. Without a controller
 * the page does nothing.
 */
#include "dovrel/machine_controllers/WirtgenPLCDiagnosticsDlg.h"

#include "dovrel/can/ControllerMenus.h"
#include "dovrel/can/ControllerValues.h"
#include "dovrel/machine_controllers/WirtgenPLC.h"
#include "pemrin/QuantityUnits.h"

namespace {

// Runs of consecutive byte controls: first byte, first control, how many.
struct ByteRun {
  int first;
  UINT control;
  int count;
};
// The runs cover bytes 0 to 55 without a gap or overlap, so a change of kShownBytes needs a
// matching change here. Byte 20 falls in the run {19, 15443, 7} and maps to 15443 + 1 = 15444.
constexpr ByteRun kByteRuns[] = {
    {0, 16450, 8},  {8, 15433, 8},  {16, 15450, 2}, {18, 15441, 1}, {19, 15443, 7},
    {26, 15452, 3}, {29, 15456, 2}, {31, 15459, 4}, {35, 7, 1},     {36, 15464, 8},
    {44, 15480, 2}, {46, 15472, 8}, {54, 15482, 2},
};
// The telegram bytes of the four elevation words shown, and whether each uses the front multiplier.
constexpr int kElevationAt[4] = {14, 16, 18, 20};
constexpr bool kUsesFrontMultiplier[4] = {true, true, false, false};
// Metres per second in feet per minute.
constexpr double kFeetPerMinute = 196.85;

} // namespace

UINT CWirtgenPLCDiagnosticsDlg::ByteControl(int index)
{
  for (const ByteRun& run : kByteRuns)
    if (index >= run.first && index < run.first + run.count)
      return run.control + static_cast<UINT>(index - run.first);
  return 0;
}

CWirtgenPLCDiagnosticsDlg::CWirtgenPLCDiagnosticsDlg(CWirtgenPLC* controller, VU21GenericDlg* owner)
    : CPowerCurberPage(IDD, owner), m_controller(controller)
{
}

CWirtgenPLCDiagnosticsDlg::~CWirtgenPLCDiagnosticsDlg() = default;

std::wstring CWirtgenPLCDiagnosticsDlg::TabName()
{
  CString name;
  name.LoadString(IDS_TAB);
  return name.GetString();
}

void CWirtgenPLCDiagnosticsDlg::LoadSettings()
{
  if (m_controller)
    power_curber_page::LoadEdits(*this, *m_controller);
}

void CWirtgenPLCDiagnosticsDlg::ApplySetting(UINT id)
{
  if (m_controller)
    power_curber_page::ApplyEdit(*this, *m_controller, id);
}

void CWirtgenPLCDiagnosticsDlg::Refresh()
{
  if (!m_controller || !GetSafeHwnd())
    return;
  std::vector<unsigned char> bytes;
  m_controller->GetPacketContents(bytes);
  // A short copy leaves the page as it was, since the loops below index it without further checks.
  if (bytes.size() < static_cast<size_t>(CWirtgenPLC::kPacketContentsLength))
    return;
  CString text;
  // A byte is written only when it differs from the one last shown.
  for (int i = 0; i < kShownBytes; ++i) {
    // m_shown starts as zeros, so without m_shownOnce a byte that is zero at the first refresh
    // would never be written to its control.
    if (m_shownOnce && m_shown[i] == bytes[i])
      continue;
    text.Format(L"%02x", bytes[i]);
    SetDlgItemText(ByteControl(i), text);
    m_shown[i] = bytes[i];
  }
  m_shownOnce = true;

  const CQuantityUnits* units = CQuantityUnits::Instance();
  wchar_t buffer[128];
  // The elevation commands: the word's offset from neutral over its multiplier (0 counts as 1).
  const int front = m_controller->ElevationMultiplierFront();
  const int rear = m_controller->ElevationMultiplierRear();
  for (int i = 0; i < 4; ++i) {
    const int multiplier = kUsesFrontMultiplier[i] ? front : rear;
    const int word = controller_values::GetUInt16(bytes.data() + kElevationAt[i]);
    // With a multiplier of 3000, a word of 800 gives 300 / 3000 = 0.1 m and a word of 200 gives
    // -0.1 m.
    const double value = (word - static_cast<int>(CWirtgenPLC::kNeutral)) / double(multiplier == 0 ? 1 : multiplier);
    controller_menus::ShowChanged(*this, kElevation[i], units->FormatVDistance(value, 3, buffer, -1));
  }
  double frontInput = 0, frontCrossTrack = 0, rearInput = 0, rearCrossTrack = 0, velocity = 0;
  bool stopped = false, reversing = false;
  m_controller->GetDiagnosticData(frontInput, frontCrossTrack, rearInput, rearCrossTrack, velocity, stopped,
                                  reversing);
  // One buffer serves all the distances, so each text must be shown before the next format call
  // overwrites it.
  controller_menus::ShowChanged(*this, kFrontCrossTrack, units->FormatHDistance(frontCrossTrack, 3, buffer, -1));
  controller_menus::ShowChanged(*this, kRearCrossTrack, units->FormatHDistance(rearCrossTrack, 3, buffer, -1));
  text.Format(L"%.2f", velocity * kFeetPerMinute);
  controller_menus::ShowChanged(*this, kVelocity, text);
  controller_menus::ShowChanged(*this, kStopped, stopped ? L"yes" : L"no");
  controller_menus::ShowChanged(*this, kReversing, reversing ? L"yes" : L"no");
  int sent = 0, received = 0;
  m_controller->GetPacketCounts(sent, received);
  text.Format(L"%d", sent);
  controller_menus::ShowChanged(*this, kSent, text);
  text.Format(L"%d", received);
  controller_menus::ShowChanged(*this, kReceived, text);
}
