/*
 * Adjusts the gain and offset of the side shift valve for each side, its deadband and its
 * automatic mode, and works out how far the blade has shifted from a calibrated reference. Typed
 * values reach the valves at once, while dialled ones may wait until SendShown catches up. The
 * modes count from 1, and mode - 1 indexes the edits, the buttons, the entry values and the last
 * sent values alike. The entry values let OnCancel undo what was already sent. Entering and
 * leaving a mode also switches valve control or a calibration run, by a different route when
 * m_isKordel is set.
 */
#include "dovrel/dialogs/SideShiftValveDlg.h"

#include "dovrel/dialogs/ValveStrings.h"
#include "dovrel/implement/KnobEmuButtonDlg.h"
#include "dovrel/implement/SteeringControlInterface.h"
#include "dovrel/sensor/PositionSensor.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"

#include <cmath>

using namespace sensordlg;
using namespace valvedlg;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr COLORREF kAutoOn = RGB(0, 255, 0);
constexpr COLORREF kAutoOff = RGB(255, 0, 0);

// The order is that of the modes, since mode - 1 picks the entry; kSets and the first four buttons
// must keep the same order.
constexpr std::array<UINT, 4> kEdits{CSideShiftValveDlg::kLeftGain, CSideShiftValveDlg::kRightGain,
                                     CSideShiftValveDlg::kLeftOffset, CSideShiftValveDlg::kRightOffset};
constexpr std::array<UINT, 4> kSets{CSideShiftValveDlg::kLeftGainSet, CSideShiftValveDlg::kRightGainSet,
                                    CSideShiftValveDlg::kLeftOffsetSet, CSideShiftValveDlg::kRightOffsetSet};

// The grid bearing (radians from north, clockwise, 0 to 2 pi) of the line from `from` to `to`.
double GridAzimuth(CGeoPoint& from, CGeoPoint& to)
{
  // Easting goes first so that the angle starts at north and grows clockwise. A point due east
  // gives pi/2; one due west gives -pi/2, which the next step turns into 3 pi/2.
  double azimuth = std::atan2(to.Easting() - from.Easting(), to.Northing() - from.Northing());
  if (azimuth < 0.0)
    azimuth += 2.0 * kPi;
  return azimuth;
}

} // namespace

BEGIN_MESSAGE_MAP(CSideShiftValveDlg, VU21GenericDlg)
ON_WM_DESTROY()
ON_WM_TIMER()
ON_BN_CLICKED(CSideShiftValveDlg::kOk, &CSideShiftValveDlg::OnOK)
ON_BN_CLICKED(CSideShiftValveDlg::kCancel, &CSideShiftValveDlg::OnCancel)
ON_BN_CLICKED(CSideShiftValveDlg::kLeftGainSet, &CSideShiftValveDlg::OnLeftGainSet)
ON_BN_CLICKED(CSideShiftValveDlg::kRightGainSet, &CSideShiftValveDlg::OnRightGainSet)
ON_BN_CLICKED(CSideShiftValveDlg::kLeftOffsetSet, &CSideShiftValveDlg::OnLeftOffsetSet)
ON_BN_CLICKED(CSideShiftValveDlg::kRightOffsetSet, &CSideShiftValveDlg::OnRightOffsetSet)
ON_EN_CHANGE(CSideShiftValveDlg::kLeftGain, &CSideShiftValveDlg::OnChangeLeftGain)
ON_EN_CHANGE(CSideShiftValveDlg::kRightGain, &CSideShiftValveDlg::OnChangeRightGain)
ON_EN_CHANGE(CSideShiftValveDlg::kLeftOffset, &CSideShiftValveDlg::OnChangeLeftOffset)
ON_EN_CHANGE(CSideShiftValveDlg::kRightOffset, &CSideShiftValveDlg::OnChangeRightOffset)
ON_EN_CHANGE(CSideShiftValveDlg::kDeadband, &CSideShiftValveDlg::OnChangeDeadband)
ON_BN_CLICKED(CSideShiftValveDlg::kCalibrate, &CSideShiftValveDlg::OnCalibrate)
ON_BN_CLICKED(CSideShiftValveDlg::kAuto, &CSideShiftValveDlg::OnAuto)
ON_MESSAGE(CKnobEmuButtonDlg::kKnobMessage, &CSideShiftValveDlg::OnKnob)
END_MESSAGE_MAP()

CSideShiftValveDlg::CSideShiftValveDlg(CValveControlInterface* valves, CSteeringControlInterface* steering,
                                       CPositionSensor* sensor, CWnd* parent, UINT centreControlId)
    : VU21GenericDlg(IDD, parent, centreControlId), m_valves(valves), m_steering(steering), m_sensor(sensor),
      m_units(CQuantityUnits::Instance())
{
  for (CIntegerEdit& edit : m_edits) {
    edit.m_value = kEmpty;
    edit.SetIntegersOnly(true);
  }
  m_deadband.SetUnits(m_units);
  m_deadband.m_value = 0.0;
}

// The members go in the reverse order of their making, then the dialog base.
CSideShiftValveDlg::~CSideShiftValveDlg()
{
  // A dialog that was shown has already been through these calls in OnDestroy, so they must accept
  // members that are already let go.
  sensordlg::EndKnob(m_knobWindow, m_knob);
  sensordlg::DeleteButtons(m_buttons);
}

void CSideShiftValveDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  for (size_t i = 0; i < kEdits.size(); ++i)
    DDX_IntegerControl(pDX, static_cast<int>(kEdits[i]), m_edits[i]);
  DDX_HorizontalDistanceControl(pDX, kDeadband, m_deadband);
}

WORD CSideShiftValveDlg::Read(int mode)
{
  return IsGain(mode) ? m_valves->SideShiftValveGain(Side(mode)) : m_valves->SideShiftValveOffset(Side(mode));
}

void CSideShiftValveDlg::Send(int mode, WORD value)
{
  if (IsGain(mode))
    m_valves->SetSideShiftValveGain(Side(mode), value);
  else
    m_valves->SetSideShiftValveOffset(Side(mode), value);
  // Remembered so that SendShown can tell a dialled value still waiting from one the valves
  // already have. The mode must be one of the four, never MODE_NONE.
  m_lastSent[static_cast<size_t>(mode - 1)] = value;
}

void CSideShiftValveDlg::SendShown(int mode)
{
  if (mode == MODE_NONE)
    return;
  // OnKnob may show a value without sending it. With 120 last sent and 125 on show, this sends
  // 125; with 120 on show it does nothing.
  const int shown = Edit(mode).m_value;
  if (shown != kEmpty && static_cast<WORD>(shown) != m_lastSent[static_cast<size_t>(mode - 1)])
    Send(mode, static_cast<WORD>(shown));
}

BOOL CSideShiftValveDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  // Closes before any button, knob or timer is made. OnDestroy repeats this test before it touches
  // the valves.
  if (!m_valves || !m_steering) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  const CString set = Text(IDS_SET);
  for (size_t i = 0; i < kSets.size(); ++i)
    m_buttons[i] = MakeTextButton(this, kSets[i], set);
  // Places 4 and 5 follow the four Set buttons; UpdateAuto relies on the automatic button being at
  // 5.
  m_buttons[4] = MakeTextButton(this, kCalibrate, Text(IDS_CALIBRATE));
  m_buttons[5] = MakeTextButton(this, kAuto, CString());
  // Taken from a fresh button, before any highlight, so that ModesOff can put the plain colour
  // back.
  m_normalFace = m_buttons[0]->FaceColor();
  SetOKCancelButtons(kOk, kCancel);
  CString title = Text(IDS_SIDE_SHIFT_VALVE);
  SetTitle(kTitle, title);
  valvedlg::FillControls(*this, m_writing);
  ModesOff();
  m_knob = MakeHiddenKnob(this, m_knobWindow);
  for (int mode = LEFT_GAIN; mode <= RIGHT_OFFSET; ++mode) {
    // One reading serves twice: as the value to restore on cancel, and as the last sent one, so
    // that an untouched edit is not sent back to the valves.
    const WORD value = Read(mode);
    m_onEntry[static_cast<size_t>(mode - 1)] = value;
    m_lastSent[static_cast<size_t>(mode - 1)] = value;
    Show(Edit(mode), value, m_writing);
  }
  // The valves count in thousandths of a metre, so 250 shows as 0.25 m. The raw word is kept as
  // well, so that cancelling writes back exactly what was read.
  m_deadbandRawOnEntry = m_valves->SideShiftDeadband();
  m_deadbandOnEntry = m_deadbandRawOnEntry / 1000.0;
  m_deadband.m_value = m_deadbandOnEntry;
  sensordlg::Redisplay(m_deadband, m_writing);
  m_autoOnEntry = m_valves->GetSideShiftAuto();
  if (m_hideDeadband)
    m_deadband.ShowWindow(SW_HIDE);
  if (m_isKordel) {
    m_valves->EnableValveControlMode(false, true);
    m_valves->EnableValveControlMode(true, true);
  }
  UpdateAuto();
  SetTimer(kTimer, kTimerMs, nullptr);
  m_writing = false;
  return TRUE;
}

// Changes only the dialog. Callers send the shown value first, because the mode that names its
// edit is lost here, and they see to the valves themselves.
void CSideShiftValveDlg::ModesOff()
{
  m_mode = MODE_NONE;
  for (size_t i = 0; i < m_edits.size(); ++i) {
    Highlight(m_buttons[i], false, m_normalFace);
    m_edits[i].SetReadOnly(TRUE);
  }
  if (m_knob && ::IsWindow(m_knobWindow))
    m_knob->Hide();
}

void CSideShiftValveDlg::Toggle(int mode)
{
  // Must come before m_mode changes, or a dialled value still waiting in the old edit would never
  // be sent.
  SendShown(m_mode);
  // A second press of the same button ends the mode. An offset mode had switched valve control off
  // or started a calibration run, and this is where that is reversed.
  if (m_mode == mode) {
    ModesOff();
    if (IsGain(mode)) {
      if (!m_isKordel)
        m_valves->StopCalibration();
    } else if (m_isKordel) {
      m_valves->EnableValveControlMode(true, true);
    } else {
      m_valves->StopCalibration();
    }
    m_steps.Reset();
    return;
  }
  ModesOff();
  m_mode = mode;
  if (IsGain(mode)) {
    if (m_isKordel)
      m_valves->EnableValveControlMode(true, true);
  } else {
    if (m_isKordel)
      m_valves->EnableValveControlMode(false, false);
    const bool left = mode == LEFT_OFFSET;
    // The flag swaps the sides: the left offset drives VALVE_LEFT when m_isPlus1 is false and
    // VALVE_RIGHT when it is true, and the right offset does the opposite.
    m_valves->StartCalibrationSideShift(left != m_isPlus1 ? VALVE_LEFT : VALVE_RIGHT);
  }
  CIntegerEdit& edit = Edit(mode);
  ShowKnobBeside(m_knob, m_knobWindow, GetDlgItem(static_cast<int>(kEdits[static_cast<size_t>(mode - 1)])));
  Highlight(m_buttons[static_cast<size_t>(mode - 1)], true, m_normalFace);
  // An emptied edit gets the valves' present value so that the knob has a number to start from. If
  // they have none either, it stays empty.
  if (edit.m_value == kEmpty) {
    const WORD value = Read(mode);
    if (value != kNoValue) {
      Show(edit, value, m_writing);
      m_lastSent[static_cast<size_t>(mode - 1)] = value;
    }
  }
  edit.SetReadOnly(FALSE);
  // Forgets the knob's earlier counts, so that movement from before this mode does not change the
  // newly opened edit.
  m_steps.Reset();
}

void CSideShiftValveDlg::OnChange(int mode)
{
  if (m_writing || !m_valves)
    return;
  // Typing does not wait for the knob's pace. Text that yields no value sends nothing, and the
  // valves keep the last one.
  if (const std::optional<int> value = ReadTyped(Edit(mode), 0, kMax, m_writing))
    Send(mode, static_cast<WORD>(*value));
}

void CSideShiftValveDlg::OnChangeDeadband()
{
  if (m_writing || !m_valves)
    return;
  CString text;
  m_deadband.GetWindowText(text);
  if (text.IsEmpty())
    return;
  const double metres = m_units->ParseDistance(text);
  // The upper limit keeps the value in thousandths below 65535, so it fits the WORD. Anything
  // refused here leaves both the stored deadband and the valves as they were.
  if (!std::isfinite(metres) || metres < 0.0 || metres > 65.534)
    return;
  m_deadband.m_value = metres;
  m_valves->SetSideShiftDeadband(static_cast<WORD>(metres * 1000.0));
}

LRESULT CSideShiftValveDlg::OnKnob(WPARAM wParam, LPARAM)
{
  if (!wParam)
    return 0;
  // The message carries the address of the count. A count that yields no step returns before the
  // pace is marked.
  const std::optional<int> delta = m_steps.Step(*reinterpret_cast<const int*>(wParam));
  if (!delta)
    return 0;
  if (m_mode != MODE_NONE) {
    // The edit follows every step, but the value goes out only when the pace allows. A value held
    // back is sent by a later step or by SendShown.
    const std::optional<int> value = Dial(Edit(m_mode), *delta, 0, kMax, m_writing);
    if (value && m_pace.Due())
      Send(m_mode, static_cast<WORD>(*value));
  }
  // Marked after Due has been asked, so that a step is judged against the ones before it and not
  // against itself.
  m_pace.Mark();
  return 0;
}

bool CSideShiftValveDlg::Calibrated()
{
  // A reference at the exact origin stands for none, as OnCalibrate sets it when there is no
  // position. GridAzimuth stays within 2 pi, so a larger bearing also means there is no
  // calibration.
  const bool atOrigin =
      m_reference.Northing() == 0.0 && m_reference.Easting() == 0.0 && m_reference.Elevation() == 0.0;
  return !atOrigin && m_azimuth <= 2.0 * kPi;
}

bool CSideShiftValveDlg::Position(CGeoPoint& out)
{
  CString reason;
  // The reason for an invalid position is dropped; callers may use the point only when this
  // returns true.
  return m_sensor && m_sensor->PositionDataValid(reason, false) && m_sensor->GetPosition(out);
}

void CSideShiftValveDlg::UpdateXTrackError()
{
  // The order of the tests matters: an offset mode reads zero even without a calibration, and only
  // then does a missing calibration give kNoValue. No mode or no position reads zero.
  if (m_mode == LEFT_OFFSET || m_mode == RIGHT_OFFSET) {
    m_xTrackError = 0.0;
    return;
  }
  if (!Calibrated()) {
    m_xTrackError = kNoValue;
    return;
  }
  CGeoPoint present;
  if (m_mode == MODE_NONE || !Position(present)) {
    m_xTrackError = 0.0;
    return;
  }
  const double distance =
      std::hypot(present.Northing() - m_reference.Northing(), present.Easting() - m_reference.Easting());
  double divergence = std::fabs(GridAzimuth(m_reference, present) - m_azimuth);
  // Folds the difference to the shorter way round. Bearings of 350 and 10 degrees differ by 340,
  // which becomes 20, so the two count as the same direction.
  if (divergence > kPi)
    divergence = 2.0 * kPi - divergence;
  // The calibration moved the blade to the left: a shift to the left reads negative.
  m_xTrackError = divergence > kPi / 2.0 ? distance : -distance;
}

void CSideShiftValveDlg::OnTimer(UINT_PTR id)
{
  if (id == kTimer) {
    UpdateXTrackError();
    return;
  }
  VU21GenericDlg::OnTimer(id);
}

void CSideShiftValveDlg::OnCalibrate()
{
  // The waiting value goes out before valve control or the calibration run is stopped and before
  // ModesOff forgets the mode.
  SendShown(m_mode);
  if (m_isKordel)
    m_valves->EnableValveControlMode(false, false);
  else
    m_valves->StopCalibration();
  ModesOff();
  CGeoPoint first;
  if (Position(first)) {
    // The first point is taken before the prompt and the second after the operator confirms the
    // move, so the bearing between them is the blade's direction to the left.
    m_reference = first;
    if (V21MessageBox(Text(IDS_MOVE_BLADE_LEFT), Text(IDS_SHIFT_LEFT), MB_OKCANCEL | MB_ICONEXCLAMATION, this) ==
        IDOK) {
      CGeoPoint second;
      if (Position(second)) {
        m_azimuth = GridAzimuth(m_reference, second);
      } else {
        V21MessageBox(Text(IDS_ERROR), Text(IDS_NO_BLADE_POSITION), MB_OK | MB_ICONEXCLAMATION, this);
        m_azimuth = kNotCalibrated;
      }
    }
    if (m_isKordel)
      m_valves->EnableValveControlMode(true, true);
    return;
  }
  // Valve control is switched back on before the message box, which would otherwise hold it off
  // until the operator answers.
  if (m_isKordel)
    m_valves->EnableValveControlMode(true, true);
  V21MessageBox(Text(IDS_ERROR), Text(IDS_NO_BLADE_POSITION), MB_OK | MB_ICONEXCLAMATION, this);
  // The origin makes Calibrated fail, so an older bearing is not used with a reference that could
  // not be taken.
  m_reference = CGeoPoint(0.0, 0.0, 0.0);
}

void CSideShiftValveDlg::UpdateAuto()
{
  VU21BitmapButton* button = m_buttons[5];
  const bool show = m_valves && m_valves->CanToggleSideShiftAuto();
  if (show && button) {
    const bool on = m_valves->GetSideShiftAuto();
    // The text names what a press will do, while the colour shows the present state: with
    // automatic on, the button is green and offers to disable it.
    m_autoText = Text(on ? IDS_DISABLE : IDS_ENABLE);
    m_autoFace = on ? kAutoOn : kAutoOff;
    button->Update(m_autoText, m_autoFace, kDefaultColour, kDefaultColour, nullptr, kDefaultColour, TRUE);
  }
  ShowControl(*this, m_buttons, kAuto, show);
  ShowControl(*this, m_buttons, kAutoLabel, show);
}

void CSideShiftValveDlg::OnAuto()
{
  m_valves->ToggleSideShiftAuto();
  // The state is read back from the valves instead of being assumed to have flipped.
  UpdateAuto();
}

void CSideShiftValveDlg::OnOK()
{
  // Typed values are already with the valves, so only a dialled one can still be waiting.
  SendShown(m_mode);
  VU21GenericDlg::OnOK();
}

void CSideShiftValveDlg::OnCancel()
{
  bool same = m_valves->GetSideShiftAuto() == m_autoOnEntry && m_deadband.m_value == m_deadbandOnEntry;
  for (size_t i = 0; i < m_edits.size(); ++i) {
    const int shown = m_edits[i].m_value;
    // The shown values are compared, so a dialled one not yet sent counts as a change. An empty
    // edit stands for kNoValue: it matches a setting that had no value on entry and differs from
    // one that had.
    same = same && (shown == kEmpty ? kNoValue : static_cast<WORD>(shown)) == m_onEntry[i];
  }
  if (!same && V21MessageBox(L"", Text(IDS_SAVE_CHANGES), MB_YESNO | MB_ICONQUESTION, this) == IDNO) {
    // Changes were sent while the dialog was open, so declining to save has to write the entry
    // values back. A setting without a value on entry has nothing to restore.
    for (int mode = LEFT_GAIN; mode <= RIGHT_OFFSET; ++mode)
      if (m_onEntry[static_cast<size_t>(mode - 1)] != kNoValue)
        Send(mode, m_onEntry[static_cast<size_t>(mode - 1)]);
    m_valves->SetSideShiftDeadband(m_deadbandRawOnEntry);
    // The interface is only asked to toggle, so it is called just when the state differs;
    // otherwise it would flip a correct setting.
    if (m_valves->GetSideShiftAuto() != m_autoOnEntry)
      m_valves->ToggleSideShiftAuto();
  }
  VU21GenericDlg::OnCancel();
}

void CSideShiftValveDlg::OnDestroy()
{
  KillTimer(kTimer);
  sensordlg::DeleteButtons(m_buttons);
  sensordlg::EndKnob(m_knobWindow, m_knob);
  // However the dialog closes, the valves are not left in an offset run: control is switched back
  // on or the calibration stopped. A dialog that closed itself for want of an interface skips
  // this.
  if (m_valves && m_steering) {
    if (m_isKordel)
      m_valves->EnableValveControlMode(true, true);
    else
      m_valves->StopCalibration();
  }
  VU21GenericDlg::OnDestroy();
}
