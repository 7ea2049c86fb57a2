/*
 * Keeps each gain in two forms: the integer on screen in m_gains and the controller's exact double
 * from the opening in m_opening. The Set buttons choose the edited gain through ToggleEdited; knob
 * messages reach OnKnob, typing reaches GainTyped, and both clamp the integer and hand it on
 * through Send. A knob step may be held back, so SendPendingKnobStep has to run before the edited
 * gain changes or the dialog closes. m_writing marks the dialog's own writes to the edits, so that
 * they are not taken for typing.
 */
#include "rigvane/dialogs/SteeringGainsDlg.h"

#include "dovrel/dialogs/DialogParts.h"
#include "dovrel/implement/KnobEmuButtonDlg.h"
#include "dovrel/implement/SteeringControlInterface.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/V21MessageBox.h"
#include "platform/base/WinTime.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/setup/GnssPageSupport.h"

#include <algorithm>
#include <cmath>

namespace steeringgains {

constexpr UINT kTitleText = 14785;   // "Steering Gains"
constexpr UINT kSaveChanges = 14786; // "Save Changes ?"
constexpr UINT kSetText = 14787;     // "Set"

using Getter = double (CSteeringControlInterface::*)();
using Setter = void (CSteeringControlInterface::*)(double);
// Shares its index with kSetters, kEdits, kLabels and kSetButtons: one index must mean the same
// gain in all five, or a typed value would go to another gain.
constexpr std::array<Getter, CSteeringGainsDlg::kGains> kGetters = {
    &CSteeringControlInterface::SteeringGainFront,         &CSteeringControlInterface::SteeringGainRear,
    &CSteeringControlInterface::CrossTrackGainFront,       &CSteeringControlInterface::CrossTrackGainRear,
    &CSteeringControlInterface::CrossTrackRadiusGainFront, &CSteeringControlInterface::CrossTrackRadiusGainRear};
constexpr std::array<Setter, CSteeringGainsDlg::kGains> kSetters = {
    &CSteeringControlInterface::SetSteeringGainFront,         &CSteeringControlInterface::SetSteeringGainRear,
    &CSteeringControlInterface::SetCrossTrackGainFront,       &CSteeringControlInterface::SetCrossTrackGainRear,
    &CSteeringControlInterface::SetCrossTrackRadiusGainFront, &CSteeringControlInterface::SetCrossTrackRadiusGainRear};

// A gain as shown: × 100, truncated. The tolerance keeps a gain like 0.29, stored a hair below,
// from showing as 28. One whose hundredths an int cannot hold is no gain, as one that is no number.
int Shown(double gain)
{
  const double scaled = gain * 100.0;
  // Converting a double outside int's range is undefined in C++, so such values stop here. The
  // bound also keeps a real gain from coming out equal to kNoGain, which is INT_MAX.
  if (!std::isfinite(scaled) || std::fabs(scaled) >= static_cast<double>(INT_MAX))
    return CSteeringGainsDlg::kNoGain;
  // 0.29 × 100 gives 28.999999999999996, which the tolerance lifts to 29 before the cut; 0.296
  // gives 29.6 and still shows 29. The sign of the tolerance follows the gain because trunc cuts
  // towards zero.
  return static_cast<int>(std::trunc(scaled + (scaled >= 0 ? 1e-9 : -1e-9)));
}

// A gain the controller still reports as it did at the opening; one that is no number compares
// unequal to itself, yet is no change.
bool SameGain(double now, double opening)
{
  return now == opening || (std::isnan(now) && std::isnan(opening));
}

} // namespace steeringgains

using namespace steeringgains;
using gnss_page::Text;

BEGIN_MESSAGE_MAP(CSteeringGainsDlg, VU21GenericDlg)
  ON_BN_CLICKED(CSteeringGainsDlg::kOk, &CSteeringGainsDlg::OnOK)
  ON_BN_CLICKED(CSteeringGainsDlg::kCancel, &CSteeringGainsDlg::OnCancel)
  ON_BN_CLICKED(CSteeringGainsDlg::kSetButtons[0], &CSteeringGainsDlg::OnSet0)
  ON_BN_CLICKED(CSteeringGainsDlg::kSetButtons[1], &CSteeringGainsDlg::OnSet1)
  ON_BN_CLICKED(CSteeringGainsDlg::kSetButtons[2], &CSteeringGainsDlg::OnSet2)
  ON_BN_CLICKED(CSteeringGainsDlg::kSetButtons[3], &CSteeringGainsDlg::OnSet3)
  ON_BN_CLICKED(CSteeringGainsDlg::kSetButtons[4], &CSteeringGainsDlg::OnSet4)
  ON_BN_CLICKED(CSteeringGainsDlg::kSetButtons[5], &CSteeringGainsDlg::OnSet5)
  ON_EN_CHANGE(CSteeringGainsDlg::kEdits[0], &CSteeringGainsDlg::OnChange0)
  ON_EN_CHANGE(CSteeringGainsDlg::kEdits[1], &CSteeringGainsDlg::OnChange1)
  ON_EN_CHANGE(CSteeringGainsDlg::kEdits[2], &CSteeringGainsDlg::OnChange2)
  ON_EN_CHANGE(CSteeringGainsDlg::kEdits[3], &CSteeringGainsDlg::OnChange3)
  ON_EN_CHANGE(CSteeringGainsDlg::kEdits[4], &CSteeringGainsDlg::OnChange4)
  ON_EN_CHANGE(CSteeringGainsDlg::kEdits[5], &CSteeringGainsDlg::OnChange5)
  ON_MESSAGE(CKnobEmuButtonDlg::kKnobMessage, &CSteeringGainsDlg::OnKnob)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CSteeringGainsDlg::CSteeringGainsDlg(CSteeringControlInterface* steering, bool crossTrackOnly, CWnd* parent, int)
    : VU21GenericDlg(IDD, parent), m_clock([] { return static_cast<std::uint64_t>(GetTickCount64()); }),
      m_steering(steering), m_crossTrackOnly(crossTrackOnly)
{
  // Without a controller the gains open on this marker; Send and OnKnob both pass over a gain that
  // holds it.
  m_gains.fill(kNoGain);
}

CSteeringGainsDlg::~CSteeringGainsDlg()
{
  sensordlg::DeleteButtons(m_setButtons);
}

double CSteeringGainsDlg::Read(int index) const
{
  // m_steering must not be null here; OnInitDialog and OnCancel test it before calling.
  return (m_steering->*kGetters[index])();
}

void CSteeringGainsDlg::DoDataExchange(CDataExchange* dx)
{
  VU21GenericDlg::DoDataExchange(dx);
  for (int i = 0; i < kGains; ++i) {
    // m_gains feeds the edits only on the way to the screen. On the way back the edits keep what
    // was typed, and GainTyped moves the changed one into m_gains after clamping.
    if (!dx->m_bSaveAndValidate)
      m_edits[i].m_value = m_gains[i];
    DDX_IntegerControl(dx, static_cast<int>(kEdits[i]), m_edits[i]);
  }
}

BOOL CSteeringGainsDlg::OnInitDialog()
{
  for (CIntegerEdit& edit : m_edits) {
    edit.SetIntegersOnly(true);
    edit.SetPositiveOnly(true);
  }
  if (m_steering)
    for (int i = 0; i < kGains; ++i) {
      // The exact double is kept beside the shown integer, so that a cancelled session puts back
      // 0.296 and not the 0.29 that the screen would give.
      m_opening[i] = Read(i);
      m_gains[i] = Shown(m_opening[i]);
    }
  // Filling the edits raises change notifications. Without the flag GainTyped would take them for
  // typing and send the truncated gains to the controller.
  m_writing = true;
  VU21GenericDlg::OnInitDialog();
  CString title = Text(kTitleText);
  SetTitle(kTitle, title);
  SetOKCancelButtons(kOk, kCancel);
  for (int i = 0; i < kGains; ++i)
    m_setButtons[i] = sensordlg::MakeTextButton(this, kSetButtons[i], Text(kSetText));
  UpdateData(FALSE);
  for (CIntegerEdit& edit : m_edits)
    edit.SetReadOnly(TRUE);
  // Only the first two gains, the steering ones, can be hidden; a missing controller counts as one
  // that does not allow setting them.
  if (m_crossTrackOnly && !(m_steering && m_steering->AllowSteeringGainSet()))
    for (int i : {0, 1})
      for (UINT id : {kEdits[i], kLabels[i], kSetButtons[i]})
        sensordlg::ShowControl(*this, m_setButtons, id, false);
  m_writing = false;
  m_knob = sensordlg::MakeHiddenKnob(this, m_knobWindow);
  return TRUE;
}

void CSteeringGainsDlg::Show(int index)
{
  m_writing = true;
  m_edits[index].m_value = m_gains[index];
  m_edits[index].Refresh();
  m_writing = false;
}

void CSteeringGainsDlg::Send(int index)
{
  // Turns the shown integer back into a gain: 123 is sent as 1.23.
  if (m_steering && m_gains[index] != kNoGain)
    (m_steering->*kSetters[index])(m_gains[index] / 100.0);
}

void CSteeringGainsDlg::SendPendingKnobStep()
{
  // A held step is known only by m_edited, so this has to run while m_edited still names the gain
  // that was dialled.
  if (m_knobStepUnsent && m_edited != kNone)
    Send(m_edited);
  m_knobStepUnsent = false;
}

void CSteeringGainsDlg::ToggleEdited(int index)
{
  SendPendingKnobStep();
  // Everything returns to the neutral state first, so at most one gain is marked and writable
  // afterwards.
  for (VU21BitmapButton* button : m_setButtons)
    if (button && button->GetSafeHwnd())
      button->Update(Text(kSetText), sensordlg::kDefaultColour, sensordlg::kDefaultColour,
                     sensordlg::kDefaultColour, nullptr, sensordlg::kDefaultColour, TRUE);
  for (CIntegerEdit& edit : m_edits)
    edit.SetReadOnly(TRUE);
  if (m_knob && ::IsWindow(m_knobWindow))
    m_knob->Hide();
  // A second press on the same button ends editing and leaves the knob hidden.
  if (m_edited == index) {
    m_edited = kNone;
    return;
  }
  m_edited = index;
  m_edits[index].SetReadOnly(FALSE);
  if (VU21BitmapButton* button = m_setButtons[index]; button && button->GetSafeHwnd())
    button->Update(Text(kSetText), kEditedFace, sensordlg::kDefaultColour, sensordlg::kDefaultColour, nullptr,
                   RGB(0, 0, 0), TRUE);
  sensordlg::ShowKnobBeside(m_knob, m_knobWindow, GetDlgItem(static_cast<int>(kEdits[index])));
}

void CSteeringGainsDlg::OnSet0() { ToggleEdited(0); }
void CSteeringGainsDlg::OnSet1() { ToggleEdited(1); }
void CSteeringGainsDlg::OnSet2() { ToggleEdited(2); }
void CSteeringGainsDlg::OnSet3() { ToggleEdited(3); }
void CSteeringGainsDlg::OnSet4() { ToggleEdited(4); }
void CSteeringGainsDlg::OnSet5() { ToggleEdited(5); }

LRESULT CSteeringGainsDlg::OnKnob(WPARAM wParam, LPARAM)
{
  if (!wParam)
    return 0;
  const int position = *reinterpret_cast<const int*>(wParam);
  // The first message only sets the reference: a position says nothing about how far the knob was
  // turned.
  if (!m_lastKnob) {
    m_lastKnob = position;
    return 0;
  }
  // The difference of two ints can overflow an int, hence long long. The reference moves on even
  // while no gain is edited, so turning the knob then does not jump the next gain chosen.
  const long long delta = static_cast<long long>(position) - *m_lastKnob;
  m_lastKnob = position;
  if (delta == 0 || m_edited == kNone || m_gains[m_edited] == kNoGain)
    return 0;
  int& gain = m_gains[m_edited];
  // With the gain at 998 and the knob going from 10 to 13, the sum 1001 is held at 999.
  gain = static_cast<int>(std::clamp<long long>(gain + delta, 0, kMaxGain));
  Show(m_edited);
  const std::uint64_t now = m_clock();
  // The pause runs from the previous step, whether that was sent or not. Steps at 0, 600 and 1200
  // ms send the first and leave the others pending; a gap of exactly 1000 ms is still too short.
  const bool due = !m_lastKnobStepMs || now - *m_lastKnobStepMs > kKnobSendPauseMs;
  m_lastKnobStepMs = now;
  if (due) {
    Send(m_edited);
    m_knobStepUnsent = false;
  } else {
    m_knobStepUnsent = true;
  }
  return 0;
}

void CSteeringGainsDlg::GainTyped(int index)
{
  // Leaves out changes the dialog makes itself and those arriving before the edit is attached to
  // its window.
  if (m_writing || !m_edits[index].GetSafeHwnd())
    return;
  m_writing = true;
  UpdateData(TRUE);
  m_writing = false;
  const int typed = m_edits[index].m_value;
  // An emptied field holds no gain yet; nothing is sent for it.
  if (typed == kNoGain)
    return;
  // Typing 1200 stores 999, and Show then rewrites the field to match what is sent.
  m_gains[index] = std::clamp(typed, 0, kMaxGain);
  if (m_gains[index] != typed)
    Show(index);
  // The typed value replaces the dialled one, so a step still held for this gain has nothing left
  // to deliver.
  if (index == m_edited)
    m_knobStepUnsent = false;
  Send(index);
}

void CSteeringGainsDlg::OnChange0() { GainTyped(0); }
void CSteeringGainsDlg::OnChange1() { GainTyped(1); }
void CSteeringGainsDlg::OnChange2() { GainTyped(2); }
void CSteeringGainsDlg::OnChange3() { GainTyped(3); }
void CSteeringGainsDlg::OnChange4() { GainTyped(4); }
void CSteeringGainsDlg::OnChange5() { GainTyped(5); }

void CSteeringGainsDlg::OnOK()
{
  SendPendingKnobStep();
  EndDialog(IDOK);
}

void CSteeringGainsDlg::OnCancel()
{
  // The held step goes out first so that the comparison below, which reads the controller, sees
  // it, and so that answering Yes keeps it.
  SendPendingKnobStep();
  bool changed = false;
  if (m_steering)
    for (int i = 0; i < kGains && !changed; ++i)
      changed = !SameGain(Read(i), m_opening[i]);
  if (!changed) {
    EndDialog(IDCANCEL);
    return;
  }
  if (V21MessageBoxB(0, kSaveChanges, MB_ICONQUESTION | MB_YESNO, this) == IDYES) {
    EndDialog(IDOK);
    return;
  }
  // m_steering is not null here, because changed can become true only when there is a controller.
  // All the gains are written back, including those that did not change.
  for (int i = 0; i < kGains; ++i)
    (m_steering->*kSetters[i])(m_opening[i]);
  EndDialog(IDCANCEL);
}

void CSteeringGainsDlg::OnDestroy()
{
  // Tied to the window's destruction, so the knob is ended however the dialog closes and not just
  // after OK or Cancel.
  sensordlg::EndKnob(m_knobWindow, m_knob);
  VU21GenericDlg::OnDestroy();
}
