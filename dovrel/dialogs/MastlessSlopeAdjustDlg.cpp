/*
 * Keeps two kinds of setting apart while the operator works. The gain goes out to the machine as
 * it is typed or dialled, while the lock and the fixed slope stay in the dialog until Finish
 * stores them on the blade sensor. OnInitDialog records the opening values, Unchanged compares
 * against them, and OnCancel sends the opening gain back when the operator declines to save.
 * Typing and the knob both end in the edits' m_value, and m_writing marks the dialog's own writes
 * to the edits so that the change handlers skip them.
 */
#include "dovrel/dialogs/MastlessSlopeAdjustDlg.h"

#include "dovrel/dialogs/DialogParts.h"
#include "dovrel/dialogs/EbriskPlusSlopeDlg.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/implement/ValveControlInterface.h"
#include "dovrel/slope/SlopeSensor.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "platform/base/WinTime.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "tessam/GeoLine.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <numbers>

using Dlg = CMastlessSlopeAdjustDlg;
using sensordlg::kNoKnobCount;

namespace {

// Marks a slope edit that holds no number. It is tested with ==, so it has to be assigned as it
// stands and never go through arithmetic.
constexpr double kNoValue = 2e-308;
// Places in m_buttons, which OnInitDialog fills in this order.
constexpr std::size_t kGainButton = 0, kFixedButton = 1, kEbriskButton = 2;

} // namespace

BEGIN_MESSAGE_MAP(CMastlessSlopeAdjustDlg, CSensorAdjustDlg)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_BN_CLICKED(Dlg::kOk, &Dlg::OnOK)
ON_BN_CLICKED(Dlg::kCancel, &Dlg::OnCancel)
ON_BN_CLICKED(Dlg::kGainSet, &Dlg::OnGainSet)
ON_BN_CLICKED(Dlg::kFixedSet, &Dlg::OnFixedSet)
ON_BN_CLICKED(Dlg::kEbrisk, &Dlg::OnCalibratedValues)
ON_EN_CHANGE(Dlg::kGain, &Dlg::OnGainChanged)
ON_EN_CHANGE(Dlg::kFixed, &Dlg::OnFixedChanged)
ON_MESSAGE(CKnobEmuButtonDlg::kKnobMessage, &Dlg::OnKnob)
END_MESSAGE_MAP()

CMastlessSlopeAdjustDlg::CMastlessSlopeAdjustDlg(CSlopeSensor* sensor1, CSlopeSensor* sensor2, CSlopeSensor* sensor3,
                                                 CSlopeSensor* sensor4, CSlopeSensor* sensor5, CImplement* implement,
                                                 double angle1, double angle2, double angle3, double angle4,
                                                 CWnd* parent, UINT centreControlId)
    : CSensorAdjustDlg(implement, IDD, parent, centreControlId),
      m_sensors{sensor1, sensor2, sensor3, sensor4, sensor5}, m_angles{angle1, angle2, angle3, angle4},
      m_units(CQuantityUnits::LocalInstance())
{
  for (CQuantityEdit* edit : std::initializer_list<CQuantityEdit*>{&m_gain, &m_cross, &m_fixed})
    edit->SetUnits(m_units);
  // The edits start as empty rather than zero, because zero is a valid gain and a level slope.
  m_gain.m_value = kNoKnobCount;
  m_cross.m_value = kNoValue;
  m_fixed.m_value = kNoValue;
}

CMastlessSlopeAdjustDlg::~CMastlessSlopeAdjustDlg()
{
  CQuantityUnits::DestroyLocalInstance(m_units);
  // OnDestroy makes these two calls as well, so a normal close reaches them twice and they must
  // cope with members already let go.
  sensordlg::EndKnob(m_knobWindow, m_knob);
  sensordlg::DeleteButtons(m_buttons);
}

void CMastlessSlopeAdjustDlg::DoDataExchange(CDataExchange* pDX)
{
  // The earlier state is put back instead of false, because an exchange that runs inside
  // OnInitDialog must leave the flag raised for the rest of the set-up.
  const bool was = m_writing;
  m_writing = true;
  CSensorAdjustDlg::DoDataExchange(pDX);
  DDX_V21CheckBoxControl(pDX, kLocked, m_lockedBox);
  DDX_IntegerControl(pDX, kGain, m_gain);
  DDX_PercentGradeControl(pDX, kCross, m_cross);
  DDX_PercentGradeControl(pDX, kFixed, m_fixed);
  m_writing = was;
}

DWORD CMastlessSlopeAdjustDlg::Now() const
{
  return m_ticks ? m_ticks() : ::GetTickCount();
}

VU21BitmapButton* CMastlessSlopeAdjustDlg::Button(UINT id) const
{
  return sensordlg::FindButton(m_buttons, id);
}

WORD CMastlessSlopeAdjustDlg::GainSourceValue()
{
  // The valve interface comes before the sensor here and in SendGain. The two orders must agree,
  // or a gain would be read from one place and written to another.
  if (m_valves)
    return m_valves->SlopeValveGain();
  if (m_sensors[0] && m_sensors[0]->CanSetValveGain())
    return m_sensors[0]->SlopeValveGain();
  return kNoGain;
}

void CMastlessSlopeAdjustDlg::SendGain(WORD gain)
{
  if (m_valves)
    m_valves->SetSlopeValveGain(gain);
  else if (m_sensors[0] && m_sensors[0]->CanSetValveGain())
    m_sensors[0]->SetSlopeValveGain(gain);
}

void CMastlessSlopeAdjustDlg::Show(CQuantityEdit& edit)
{
  sensordlg::Redisplay(edit, m_writing);
}

BOOL CMastlessSlopeAdjustDlg::OnInitDialog()
{
  // Filling an edit raises the same change message as typing, so without the flag the set-up would
  // send a gain to the machine.
  m_writing = true;
  CSensorAdjustDlg::OnInitDialog();
  SetDlgItemText(static_cast<int>(kCrossLabel), L"Cutting Edge Cross Slope");
  SetDlgItemText(static_cast<int>(kGainLabel), L"Slope gain");
  SetDlgItemText(static_cast<int>(kLocked), L"Slope locked");
  SetOKCancelButtons(kOk, kCancel);
  CString title = L"Adjust Slope";
  SetTitle(kTitle, title);
  m_buttons[kGainButton] = sensordlg::MakeTextButton(this, kGainSet, L"Set");
  m_buttons[kFixedButton] = sensordlg::MakeTextButton(this, kFixedSet, L"Set");
  m_buttons[kEbriskButton] = sensordlg::MakeTextButton(this, kEbrisk, L"Ebrisk+ Values");
  // A missing gain stays kNoGain for the whole life of the dialog, which keeps the gain out of the
  // comparison in Unchanged and out of the undo in OnCancel.
  m_openingGain = GainSourceValue();
  if (m_openingGain == kNoGain) {
    for (UINT id : {kGain, kGainLabel})
      if (CWnd* item = GetDlgItem(static_cast<int>(id)))
        item->ShowWindow(SW_HIDE);
    m_buttons[kGainButton]->ShowWindow(SW_HIDE);
  } else {
    m_gain.m_value = m_openingGain;
  }
  m_openingFixed = 0.0;
  const bool locked = m_sensors[0] && m_sensors[0]->LockedSlope(m_openingFixed, false);
  m_openingLocked = locked;
  m_lockedBox.SetCheck(locked ? BST_CHECKED : BST_UNCHECKED);
  // An unlocked blade opens with the grade between its present edge ends, so ticking the lock
  // without entering a number takes the slope the blade had at opening. Without an implement the
  // value stays as LockedSlope left it, or 0 without a sensor.
  if (!locked && m_implement) {
    CGeoPoint left, right;
    m_implement->LeftEdge(left, true, false);
    m_implement->RightEdge(right, true, false);
    m_openingFixed = CGeoLine(left, right).GeoidGrade();
  }
  m_fixed.m_value = m_openingFixed;
  // The cross slope stays read-only for good; ToggleMode opens the other two one at a time.
  for (CEdit* edit : std::initializer_list<CEdit*>{&m_gain, &m_cross, &m_fixed})
    edit->SetReadOnly(TRUE);
  m_knob = sensordlg::MakeHiddenKnob(this, m_knobWindow);
  m_mode = MODE_NONE;
  // Used here as a reset. It highlights the buttons and hides the knob, so both have to be made
  // first; no gain is pending yet, so nothing is sent.
  EndMode();
  // With a last step of 0 the first knob step counts as coming after a pause, unless the tick
  // itself is 1000 or less, and its gain goes out at once.
  m_lastStep = 0;
  for (CQuantityEdit* edit : std::initializer_list<CQuantityEdit*>{&m_gain, &m_cross, &m_fixed})
    Show(*edit);
  m_writing = false;
  SetTimer(kTimer, kTimerMs, nullptr);
  return TRUE;
}

void CMastlessSlopeAdjustDlg::OnTimer(UINT_PTR id)
{
  if (id != kTimer)
    return;
  CSlopeSensor* blade = m_sensors[0];
  double slope = 0.0;
  const bool shown = m_implement && blade && blade->SlopeValid() && blade->GetSlope(slope);
  // A missing or invalid reading empties the edit, so an old slope is not left standing as if it
  // were live.
  m_cross.m_value = shown ? m_implement->ApplySlopeWearAdjustment(slope) : kNoValue;
  Show(m_cross);
}

void CMastlessSlopeAdjustDlg::SendPendingGain()
{
  if (!m_gainPending)
    return;
  // Emptying the edit after a quick turn leaves the flag raised with no number to send. The test
  // below keeps the marker from being cut to a WORD and sent as a gain.
  m_gainPending = false;
  if (m_gain.m_value != kNoKnobCount)
    SendGain(static_cast<WORD>(m_gain.m_value));
}

// Leaves m_mode as it is, so the callers set the new mode themselves. The pending gain goes first,
// while the edit still holds the dialled number.
void CMastlessSlopeAdjustDlg::EndMode()
{
  SendPendingGain();
  if (m_knob && ::IsWindow(m_knobWindow))
    m_knob->Hide();
  for (std::size_t i : {kGainButton, kFixedButton})
    sensordlg::Highlight(m_buttons[i], false, sensordlg::kDefaultColour);
  m_gain.SetReadOnly(TRUE);
  m_fixed.SetReadOnly(TRUE);
  // The next mode must not measure its first step from a count that belongs to this one.
  m_lastKnobCount = kNoKnobCount;
}

// Pressing the button of the active mode ends it; pressing the other one ends the old mode and
// starts the new, so at most one edit is open at a time.
void CMastlessSlopeAdjustDlg::ToggleMode(Mode mode)
{
  const bool wasActive = m_mode == mode;
  EndMode();
  if (wasActive) {
    m_mode = MODE_NONE;
  } else {
    CQuantityEdit& edit = mode == MODE_GAIN ? static_cast<CQuantityEdit&>(m_gain) : m_fixed;
    sensordlg::ShowKnobBeside(m_knob, m_knobWindow, &edit);
    // OnKnob ignores a gain edit without a number, so an emptied one is filled again from the
    // machine to give the knob a starting point.
    if (mode == MODE_GAIN && m_gain.m_value == kNoKnobCount) {
      const WORD gain = GainSourceValue();
      if (gain != kNoGain)
        m_gain.m_value = gain;
    }
    sensordlg::Highlight(m_buttons[mode == MODE_GAIN ? kGainButton : kFixedButton], true, sensordlg::kDefaultColour);
    edit.SetReadOnly(FALSE);
    m_mode = mode;
  }
  Show(m_gain);
  Show(m_fixed);
}

void CMastlessSlopeAdjustDlg::OnGainSet()
{
  ToggleMode(MODE_GAIN);
}

void CMastlessSlopeAdjustDlg::OnFixedSet()
{
  ToggleMode(MODE_FIXED);
}

void CMastlessSlopeAdjustDlg::OnGainChanged()
{
  if (m_writing)
    return;
  CString text;
  m_gain.GetWindowText(text);
  // Clearing the edit sends nothing: the machine keeps its last gain until a digit is typed.
  if (text.IsEmpty()) {
    m_gain.m_value = kNoKnobCount;
    return;
  }
  // Limited as read (a long), so a number past the int range is not wrapped round first.
  const long typed = std::wcstol(text.GetString(), nullptr, 10);
  // Each keystroke sends, so typing 120 sends 1, 12 and 120. Typing 500 gives 350, which differs
  // from the typed number and is therefore written back to the edit. Text that does not start with
  // a number reads as 0.
  m_gain.m_value = static_cast<int>(std::clamp<long>(typed, 0, kMaxGain));
  SendGain(static_cast<WORD>(m_gain.m_value & 0xFFFF));
  // The typed gain replaces one the knob left waiting.
  m_gainPending = false;
  if (m_gain.m_value != typed)
    Show(m_gain);
  m_changed = true;
}

void CMastlessSlopeAdjustDlg::OnFixedChanged()
{
  if (m_writing)
    return;
  CString text;
  m_fixed.GetWindowText(text);
  // Kept in the dialog only; Finish hands it to the sensor.
  m_fixed.m_value = text.IsEmpty() ? kNoValue : m_fixed.Parse(text);
}

LRESULT CMastlessSlopeAdjustDlg::OnKnob(WPARAM wParam, LPARAM)
{
  if (!wParam)
    return 0;
  // The message carries the address of the knob's count, not the count itself.
  const int count = *reinterpret_cast<const int*>(wParam);
  int delta = 0;
  // A rejected count returns before the time is noted, so it does not shorten the pause measured
  // for the next step.
  if (!sensordlg::KnobStep(m_lastKnobCount, count, delta))
    return 0;
  const DWORD now = Now();
  if (m_mode == MODE_GAIN && m_gain.m_value != kNoKnobCount) {
    // Turning past an end stops there: 345 plus 10 gives 350.
    m_gain.m_value = std::clamp(m_gain.m_value + delta, 0, kMaxGain);
    Show(m_gain);
    // After a step at tick 5000, one at 5400 is 400 ms later and only waits, while the next at
    // 6500 is 1100 ms later and sends. The unsigned difference stays right when the tick count
    // wraps round to zero.
    m_gainPending = now - m_lastStep <= kSendPause;
    if (!m_gainPending)
      SendGain(static_cast<WORD>(m_gain.m_value));
  } else if (m_mode == MODE_FIXED && m_fixed.m_value != kNoValue) {
    m_fixed.m_value = sensordlg::SlopeAfterKnob(m_fixed.m_value, delta);
    Show(m_fixed);
  }
  m_lastStep = now;
  m_lastKnobCount = count;
  return 0;
}

void CMastlessSlopeAdjustDlg::OnCalibratedValues()
{
  if (!m_receiver)
    return;
  CEbriskPlusSlopeDlg values(m_sensors[0], m_sensors[1], m_sensors[2], m_sensors[3], m_sensors[4], m_angles[0],
                             m_angles[1], m_angles[2], m_angles[3], m_hideFrame, this);
  values.DoModal();
}

bool CMastlessSlopeAdjustDlg::Unchanged()
{
  // The gain is read back from the machine, not from the edit, so a pending one must be sent
  // before this is called. OnCancel does so directly and Finish through EndMode.
  const WORD gain = m_openingGain == kNoGain ? kNoGain : GainSourceValue();
  const bool locked = m_lockedBox.GetCheck() == BST_CHECKED;
  return gain == m_openingGain && m_fixed.m_value == m_openingFixed && locked == m_openingLocked;
}

bool CMastlessSlopeAdjustDlg::Finish()
{
  const bool locked = m_lockedBox.GetCheck() == BST_CHECKED;
  // Tested before anything is ended or sent, so a refusal leaves the mode, the knob and the edits
  // as they were. An empty slope passes when the lock is off.
  if (locked && m_fixed.m_value == kNoValue) {
    V21MessageBox(L"", L"Null value not allowed", MB_OK | MB_ICONSTOP, this);
    return false;
  }
  EndMode();
  m_mode = MODE_NONE;
  if (CSlopeSensor* blade = m_sensors[0]) {
    if (locked)
      blade->SetLockedSlope(true, m_fixed.m_value);
    else
      blade->SetLockedSlope(false);
  }
  // The flag is only raised here; a typed gain has already raised it, even if the old number was
  // typed back.
  if (!Unchanged())
    m_changed = true;
  return true;
}

void CMastlessSlopeAdjustDlg::OnOK()
{
  if (Finish())
    CSensorAdjustDlg::OnOK();
}

void CMastlessSlopeAdjustDlg::OnCancel()
{
  SendPendingGain();
  if (Unchanged()) {
    CSensorAdjustDlg::OnCancel();
    return;
  }
  if (V21MessageBox(L"", L"Save changes ?", MB_YESNO | MB_ICONQUESTION, this) == IDYES) {
    if (!Finish())
      return;
  } else {
    // The gain has been going out while the dialog was open, so it has to be sent back. The lock
    // needs no undo, since only Finish writes it.
    if (m_openingGain != kNoGain)
      SendGain(m_openingGain);
    if (m_implement)
      m_implement->SetFixedCrossSlope(m_openingFixed);
    m_changed = false;
  }
  // Also reached after a successful save, so the caller learns of kept changes from the changed
  // flag rather than from the way the dialog closed.
  CSensorAdjustDlg::OnCancel();
}

void CMastlessSlopeAdjustDlg::OnDestroy()
{
  // The timer belongs to the window, so it is stopped here while the handle still exists.
  KillTimer(kTimer);
  sensordlg::EndKnob(m_knobWindow, m_knob);
  sensordlg::DeleteButtons(m_buttons);
  CSensorAdjustDlg::OnDestroy();
}
