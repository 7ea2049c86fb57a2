/*
 * Runs two dialogs on a 2D elevation sensor: one sets the elevation set-point and matches it to
 * the present height, the other calibrates thickness from a held reading and a measured thickness.
 * The shared base owns the buttons, gain rows, knob and live timer, and lets at most one row at a
 * time be in its mode. Knob counts arrive in OnKnob and go to a gain or to the derived KnobValue,
 * while the timer shows the derived LiveValue. Gains reach the sensor as they are entered, not on
 * OK. A derived OnInitDialog must call InitCommon before it shows, highlights or toggles a row.
 */
#include "dovrel/dialogs/2DElevationAdjustDlg.h"

#include "dovrel/dialogs/DialogParts.h"
#include "dovrel/elevation2d/2DElevationSensor.h"
#include "dovrel/elevation2d/Survey.h"
#include "dovrel/implement/KnobEmuButtonDlg.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "platform/base/WinTime.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/MessageMap.h"

#include <algorithm>
#include <cwchar>

using namespace sensordlg;

namespace {

// Marks a distance edit that holds no value. It is recognised by exact comparison, so it must be
// assigned as it is and never be the result of arithmetic.
constexpr double kNoValue = C2DElevationSensor::NoValue;
constexpr int kNoGainValue = kNoKnobCount; // an empty integer edit

enum : UINT {
  IDS_MATCH_TEXT = 15138,
  IDS_ADJUST_ELEVATION = 15883,
  IDS_SENSOR_CALIBRATION = 16104,
  IDS_SET = 16701,
  IDS_GPS_INFO = 16703,
  IDS_SAVE_CHANGES = 16709,
  IDS_ZERO = 16725,
  IDS_ELEVATION_LEFT = 16730,
  IDS_ELEVATION_RIGHT = 16731,
  IDS_GAIN_LOWER = 16732,
  IDS_SETPOINT = 16733,
  IDS_GAIN_RAISE = 16734,
  IDS_ELEVATION = 16735,
  IDS_THICKNESS_LEFT = 16736,
  IDS_CAL_THICKNESS = 16737,
  IDS_AVERAGING_LEFT = 16738,
  IDS_AVERAGING_RIGHT = 16739,
};

// The buttons' places in the dialogs' array.
enum : size_t { LOWER_SET = 0, RAISE_SET, VALUE_SET, ZERO, MATCH, INFO, AUX_INFO };

// Maps a mode to the button highlighted for it. A mode without a button, such as MODE_NONE, gives
// 0.
UINT SetButtonOf(int mode)
{
  switch (mode) {
  case C2DSensorAdjustDlgBase::MODE_LOWER_GAIN:
    return C2DSensorAdjustDlgBase::kLowerGainSet;
  case C2DSensorAdjustDlgBase::MODE_RAISE_GAIN:
    return C2DSensorAdjustDlgBase::kRaiseGainSet;
  case C2DSensorAdjustDlgBase::MODE_VALUE:
    return C2DSensorAdjustDlgBase::kValueSet;
  default:
    return 0;
  }
}

} // namespace

// ----- The shared base ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(C2DSensorAdjustDlgBase, CSensorAdjustDlg)
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_TIMER()
ON_BN_CLICKED(C2DSensorAdjustDlgBase::kTitle, &C2DSensorAdjustDlgBase::OnTitle)
ON_BN_CLICKED(C2DSensorAdjustDlgBase::kLowerGainSet, &C2DSensorAdjustDlgBase::OnLowerGainSet)
ON_BN_CLICKED(C2DSensorAdjustDlgBase::kRaiseGainSet, &C2DSensorAdjustDlgBase::OnRaiseGainSet)
ON_EN_CHANGE(C2DSensorAdjustDlgBase::kLowerGainEdit, &C2DSensorAdjustDlgBase::OnChangeLowerGain)
ON_EN_CHANGE(C2DSensorAdjustDlgBase::kRaiseGainEdit, &C2DSensorAdjustDlgBase::OnChangeRaiseGain)
ON_BN_CLICKED(C2DSensorAdjustDlgBase::kInfo, &C2DSensorAdjustDlgBase::OnInfo)
ON_MESSAGE(CKnobEmuButtonDlg::kKnobMessage, &C2DSensorAdjustDlgBase::OnKnob)
END_MESSAGE_MAP()

C2DSensorAdjustDlgBase::C2DSensorAdjustDlgBase(C2DElevationSensor* sensor, CImplement* implement,
                                               UINT templateId, CWnd* parent, UINT centreControlId)
    : CSensorAdjustDlg(implement, templateId, parent, centreControlId), m_sensor(sensor),
      m_units(CQuantityUnits::LocalInstance())
{
  // The edits are of different classes, so the casts give the list the one pointer type it needs.
  // All five then parse and show through this dialog's own units object.
  for (CQuantityEdit* edit :
       {static_cast<CQuantityEdit*>(&m_value), static_cast<CQuantityEdit*>(&m_lowerGain),
        static_cast<CQuantityEdit*>(&m_raiseGain), static_cast<CQuantityEdit*>(&m_live),
        static_cast<CQuantityEdit*>(&m_second)})
    edit->SetUnits(m_units);
  // Millimetres: one knob click in metric units.
  m_units->SetDistancePrecision(prec_3dp);
  m_value.m_value = 0.0;
  // No reading has been taken yet; the first timer tick replaces this one.
  m_live.m_value = kNoValue;
  m_second.m_value = kNoValue;
  m_lowerGain.m_value = kNoGainValue;
  m_raiseGain.m_value = kNoGainValue;
}

// Repeats the clean-up of OnDestroy for a dialog whose window never got that message, so EndKnob
// and DeleteButtons must accept members already cleared there. The units are released only here,
// because the edits use them for as long as the window lives.
C2DSensorAdjustDlgBase::~C2DSensorAdjustDlgBase()
{
  sensordlg::EndKnob(m_knobWindow, m_knob);
  sensordlg::DeleteButtons(m_buttons);
  CQuantityUnits::DestroyLocalInstance(m_units);
}

void C2DSensorAdjustDlgBase::DoDataExchange(CDataExchange* pDX)
{
  CSensorAdjustDlg::DoDataExchange(pDX);
  DDX_VerticalDistanceControl(pDX, kValueEdit, m_value);
  DDX_IntegerControl(pDX, kLowerGainEdit, m_lowerGain);
  DDX_IntegerControl(pDX, kRaiseGainEdit, m_raiseGain);
  DDX_VerticalDistanceControl(pDX, kLiveEdit, m_live);
  DDX_VerticalDistanceControl(pDX, kSecondEdit, m_second);
}

VU21BitmapButton* C2DSensorAdjustDlgBase::Button(UINT id) const
{
  return FindButton(m_buttons, id);
}

// The button's face colour is itself the record of the highlight; no separate flag is kept. An id
// without a button counts as not highlighted.
bool C2DSensorAdjustDlgBase::Highlighted(UINT id) const
{
  const VU21BitmapButton* button = Button(id);
  return button && button->FaceColor() == kHighlightFace;
}

void C2DSensorAdjustDlgBase::Show(UINT id, bool show)
{
  ShowControl(*this, m_buttons, id, show);
}

// Does the set-up both dialogs share. It fills the gain members but does not write them to the
// controls: the caller's UpdateData(FALSE) does that afterwards. The buttons are made before the
// first Show, which looks them up in m_buttons.
void C2DSensorAdjustDlgBase::InitCommon(UINT valueSetText)
{
  SetOKCancelButtons(kOk, kCancel);
  const CString set = Text(IDS_SET);
  m_buttons[LOWER_SET] = MakeTextButton(this, kLowerGainSet, set);
  m_buttons[RAISE_SET] = MakeTextButton(this, kRaiseGainSet, set);
  m_buttons[VALUE_SET] = MakeTextButton(this, kValueSet, Text(valueSetText));
  m_buttons[ZERO] = MakeTextButton(this, kZero, Text(IDS_ZERO));
  m_buttons[MATCH] = MakeTextButton(this, kMatch, Text(IDS_MATCH_TEXT));
  m_buttons[INFO] = MakeTextButton(this, kInfo, m_statusDlg ? m_statusDlg->InfoButtonString() : CString());
  m_buttons[AUX_INFO] = MakeTextButton(this, kAuxInfo, Text(IDS_GPS_INFO));
  // Taken while no row is highlighted yet, since this is the colour that switching a highlight off
  // goes back to.
  m_normalFace = m_buttons[LOWER_SET]->FaceColor();
  Show(kAuxInfo, false);
  Show(kInfo, m_statusDlg != nullptr);

  // The gains on entry are kept apart from the edits, so that cancelling the elevation dialog can
  // compare with them and put them back.
  m_lowerOnEntry = m_sensor->ElevationLowerValveGain();
  m_raiseOnEntry = m_sensor->ElevationRaiseValveGain();
  // The sensor and the edit mark a missing gain differently: kNoGain is the sensor's WORD,
  // kNoGainValue the edit's int. Without the translation the sensor's marker would appear as a
  // number.
  m_lowerGain.m_value = m_lowerOnEntry == kNoGain ? kNoGainValue : m_lowerOnEntry;
  m_raiseGain.m_value = m_raiseOnEntry == kNoGain ? kNoGainValue : m_raiseOnEntry;
  m_lastKnobCount = kNoKnobCount;
  // A click is a millimetre in metric units, else a hundredth of the vertical unit.
  const CQuantityUnits* units = CQuantityUnits::Instance();
  // Always in metres, whatever unit is displayed. Five clicks are 0.005 m in metric units; in any
  // other they are 0.05 of the vertical unit, converted to metres.
  m_knobStep = units->VerticalDistance() == vdist_Meters ? 0.001 : units->VDistanceToMetres(0.01);

  m_knob = new CKnobEmuButtonDlg(this, false);
  // The window handle is kept beside the pointer so that it can be tested with IsWindow before the
  // knob is used. If the window cannot be created the dialog goes on without a knob, and m_knob
  // stays null.
  if (m_knob->CreateVertical()) {
    m_knobWindow = m_knob->m_hWnd;
    m_knob->Hide();
  } else {
    delete m_knob;
    m_knob = nullptr;
  }
  SetTimer(kLiveTimer, kLiveTimerMs, nullptr);
}

// Passes m_writing along with the edit, because setting an edit's text raises the same change
// notification as typing. The change handlers return early while the flag is set, so the program's
// own writes are not taken for input.
void C2DSensorAdjustDlgBase::Redisplay(CQuantityEdit& edit)
{
  sensordlg::Redisplay(edit, m_writing);
}

// Returns false when the change came from the program's own write, and the caller must then do
// nothing. Otherwise m_value holds the typed distance, or kNoValue for an empty edit, which the
// caller has to handle.
bool C2DSensorAdjustDlgBase::ReadTypedValue()
{
  if (m_writing)
    return false;
  CString text;
  m_value.GetWindowText(text);
  m_value.m_value = text.IsEmpty() ? kNoValue : m_units->ParseVDistance(text);
  return true;
}

void C2DSensorAdjustDlgBase::ShowKnobBeside(UINT editId)
{
  sensordlg::ShowKnobBeside(m_knob, m_knobWindow, GetDlgItem(static_cast<int>(editId)));
}

// Brings the rows to their neutral state: no highlight, edits read-only, knob hidden. The loop
// relies on the modes being consecutive numbers that end just before MODE_NONE.
void C2DSensorAdjustDlgBase::AllModesOff()
{
  m_mode = MODE_NONE;
  for (int mode = MODE_LOWER_GAIN; mode < MODE_NONE; ++mode)
    sensordlg::Highlight(Button(SetButtonOf(mode)), false, m_normalFace);
  m_value.SetReadOnly(TRUE);
  m_lowerGain.SetReadOnly(TRUE);
  m_raiseGain.SetReadOnly(TRUE);
  if (m_knob && ::IsWindow(m_knobWindow))
    m_knob->Hide();
  // Forgets the knob's position, so that the next count received only sets a new starting point
  // and turns made between two modes are not applied.
  m_lastKnobCount = kNoKnobCount;
}

// Makes the Set buttons exclusive switches. With the value mode on, pressing raise gain turns
// value off and raise gain on; pressing raise gain again leaves every mode off.
void C2DSensorAdjustDlgBase::ToggleMode(int mode)
{
  // Must be read before AllModesOff, which resets m_mode.
  const bool wasOn = m_mode == mode;
  AllModesOff();
  if (wasOn)
    return;
  m_mode = mode;
  sensordlg::Highlight(Button(SetButtonOf(mode)), true, m_normalFace);
  const UINT edit = mode == MODE_LOWER_GAIN   ? kLowerGainEdit
                    : mode == MODE_RAISE_GAIN ? kRaiseGainEdit
                                              : kValueEdit;
  ShowKnobBeside(edit);
  // An empty gain row is filled from the sensor when its mode starts, because OnKnob adds clicks
  // only to a row that has a number.
  if (mode == MODE_LOWER_GAIN && m_lowerGain.m_value == kNoGainValue) {
    const WORD gain = m_sensor->ElevationLowerValveGain();
    if (gain != kNoGain) {
      m_lowerGain.m_value = gain;
      Redisplay(m_lowerGain);
    }
  } else if (mode == MODE_RAISE_GAIN && m_raiseGain.m_value == kNoGainValue) {
    const WORD gain = m_sensor->ElevationRaiseValveGain();
    if (gain != kNoGain) {
      m_raiseGain.m_value = gain;
      Redisplay(m_raiseGain);
    }
  }
  (mode == MODE_LOWER_GAIN   ? m_lowerGain
   : mode == MODE_RAISE_GAIN ? m_raiseGain
                             : static_cast<CQuantityEdit&>(m_value))
      .SetReadOnly(FALSE);
}

void C2DSensorAdjustDlgBase::ReadGainEdits()
{
  for (CIntegerEdit* edit : {&m_lowerGain, &m_raiseGain}) {
    CString text;
    edit->GetWindowText(text);
    edit->m_value =
        text.IsEmpty() ? kNoGainValue : static_cast<int>(std::wcstol(text.GetString(), nullptr, 10));
  }
}

// Sends a typed gain to the sensor at each change of the text. An emptied edit only marks the row
// as empty and leaves the sensor's gain alone, so clearing the field to type a new number does not
// send 0.
void C2DSensorAdjustDlgBase::OnChangeGain(int mode)
{
  if (m_writing)
    return;
  CIntegerEdit& edit = mode == MODE_LOWER_GAIN ? m_lowerGain : m_raiseGain;
  CString text;
  edit.GetWindowText(text);
  if (text.IsEmpty()) {
    edit.m_value = kNoGainValue;
    return;
  }
  // Limited as read (a long), so a number past the int range is not wrapped round first.
  const long typed = std::wcstol(text.GetString(), nullptr, 10);
  edit.m_value = static_cast<int>(std::clamp<long>(typed, 0, kMaxGain));
  // The text is rewritten only when the limit changed the number: -5 becomes 0 on screen, while
  // 007 stays as typed and sends 7.
  if (edit.m_value != typed)
    Redisplay(edit);
  if (mode == MODE_LOWER_GAIN)
    m_sensor->SetElevationLowerValveGain(static_cast<WORD>(edit.m_value));
  else
    m_sensor->SetElevationRaiseValveGain(static_cast<WORD>(edit.m_value));
  m_changed = true;
}

// wParam points to the knob's running count, not to a step, so the movement is the difference from
// the previous count. Counts of 40, 43, 43 and 41 give a starting point, +3, nothing and -2.
LRESULT C2DSensorAdjustDlgBase::OnKnob(WPARAM wParam, LPARAM)
{
  if (!wParam)
    return 0;
  const int count = *reinterpret_cast<const int*>(wParam);
  if (m_lastKnobCount == kNoKnobCount) {
    m_lastKnobCount = count;
    return 0;
  }
  if (count == m_lastKnobCount)
    return 0;
  const int delta = count - m_lastKnobCount;
  if (m_mode == MODE_VALUE) {
    KnobValue(delta);
  } else if (m_mode == MODE_LOWER_GAIN || m_mode == MODE_RAISE_GAIN) {
    CIntegerEdit& edit = m_mode == MODE_LOWER_GAIN ? m_lowerGain : m_raiseGain;
    if (edit.m_value != kNoGainValue) {
      // Limited before the cast to WORD below, where a negative sum would wrap round to a large
      // gain.
      edit.m_value = std::clamp(edit.m_value + delta, 0, kMaxGain);
      Redisplay(edit);
      if (m_mode == MODE_LOWER_GAIN)
        m_sensor->SetElevationLowerValveGain(static_cast<WORD>(edit.m_value));
      else
        m_sensor->SetElevationRaiseValveGain(static_cast<WORD>(edit.m_value));
    }
  }
  // The count moves on even when the limit swallowed the clicks. Turning back from a gain at its
  // maximum therefore lowers it at the first click, with no overshoot to unwind.
  m_lastKnobCount = count;
  m_lastKnobTime = ::GetTickCount();
  m_changed = true;
  return 0;
}

void C2DSensorAdjustDlgBase::OnPaint()
{
  // Draws nothing, but constructing the paint DC validates the update region; without it Windows
  // would go on sending WM_PAINT.
  CPaintDC dc(this);
}

void C2DSensorAdjustDlgBase::OnTimer(UINT_PTR id)
{
  if (id == kLiveTimer) {
    m_live.m_value = LiveValue();
    Redisplay(m_live);
    return;
  }
  CSensorAdjustDlg::OnTimer(id);
}

void C2DSensorAdjustDlgBase::OnInfo()
{
  if (m_statusDlg)
    ShowStatusDlg(m_statusDlg);
}

// The timer, knob and buttons go before the base handles the message, while this window still
// exists.
void C2DSensorAdjustDlgBase::OnDestroy()
{
  KillTimer(kLiveTimer);
  sensordlg::EndKnob(m_knobWindow, m_knob);
  sensordlg::DeleteButtons(m_buttons);
  CSensorAdjustDlg::OnDestroy();
}

// ----- Adjust elevation ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(C2DElevationAdjustDlg, C2DSensorAdjustDlgBase)
ON_BN_CLICKED(C2DElevationAdjustDlg::kOk, &C2DElevationAdjustDlg::OnOK)
ON_BN_CLICKED(C2DElevationAdjustDlg::kCancel, &C2DElevationAdjustDlg::OnCancel)
ON_BN_CLICKED(C2DElevationAdjustDlg::kValueSet, &C2DElevationAdjustDlg::OnValueSet)
ON_EN_CHANGE(C2DElevationAdjustDlg::kValueEdit, &C2DElevationAdjustDlg::OnChangeSetpoint)
ON_BN_CLICKED(C2DElevationAdjustDlg::kZero, &C2DElevationAdjustDlg::OnZero)
ON_BN_CLICKED(C2DElevationAdjustDlg::kMatch, &C2DElevationAdjustDlg::OnMatch)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

C2DElevationAdjustDlg::C2DElevationAdjustDlg(C2DElevationSensor* sensor, CImplement* implement, CWnd* parent,
                                             UINT centreControlId)
    : C2DSensorAdjustDlgBase(sensor, implement, IDD, parent, centreControlId),
      m_search(std::make_unique<Survey::CStateMachine>(sensor))
{
}

// Defined here because the unique_ptr needs the complete state machine type to delete it, and
// Survey.h provides that.
C2DElevationAdjustDlg::~C2DElevationAdjustDlg() = default;

bool C2DElevationAdjustDlg::Searching() const
{
  return !m_search->IsIdle();
}

// Can be called whether or not a search is running; both OnCancel and OnDestroy use it.
void C2DElevationAdjustDlg::StopSearch()
{
  m_search->Stop();
  KillTimer(kSearchTimer);
}

// Drives the beam search that OnMatch starts. Each tick advances the state machine by the timer's
// nominal period, not by measured time, until it reports idle. Other timers, the live reading's
// among them, go to the base.
void C2DElevationAdjustDlg::OnTimer(UINT_PTR id)
{
  if (id != kSearchTimer) {
    C2DSensorAdjustDlgBase::OnTimer(id);
    return;
  }
  m_search->Tick(kSearchTimerMs);
  if (!m_search->IsIdle())
    return;
  // The search has ended: the set-point starts again from the matched height.
  KillTimer(kSearchTimer);
  m_sensor->SetDisplayElevationOffset(0.0);
  m_value.m_value = 0.0;
  Redisplay(m_value);
  m_changed = true;
  UpdateData(FALSE);
}

void C2DElevationAdjustDlg::OnDestroy()
{
  // The search timer belongs to the window, so it is stopped before the base takes the window's
  // parts down.
  StopSearch();
  C2DSensorAdjustDlgBase::OnDestroy();
}

BOOL C2DElevationAdjustDlg::OnInitDialog()
{
  CSensorAdjustDlg::OnInitDialog();
  // 1. Labels and caption.
  SetDlgItemText(kLeftLabel, Text(IDS_ELEVATION_LEFT));
  SetDlgItemText(kRightLabel, Text(IDS_ELEVATION_RIGHT));
  SetDlgItemText(kLowerGainLabel, Text(IDS_GAIN_LOWER));
  SetDlgItemText(kSetpointLabel, Text(IDS_SETPOINT));
  SetDlgItemText(kRaiseGainLabel, Text(IDS_GAIN_RAISE));
  CString title = Text(IDS_ADJUST_ELEVATION);
  SetTitle(kTitle, title);
  // 2. Buttons; 5. the gains on entry and the knob step.
  InitCommon(IDS_SET);
  // 3. One elevation row.
  SetDlgItemText(kLeftLabel, Text(IDS_ELEVATION));
  Show(kRightLabel, false);
  Show(kSecondEdit, false);
  // 6. Thickness control pauses while the dialog is open.
  m_sensor->InhibitThicknessUpdate(true);
  // The stored offset, not the displayed one that fills the edit on the next line. OnCancel
  // compares with this value and restores it.
  m_setpointOnEntry = m_sensor->ElevationOffset(false);
  m_value.m_value = m_sensor->DisplayElevationOffset();
  // 7. The gains.
  for (UINT id :
       {kLowerGainEdit, kLowerGainLabel, kLowerGainSet, kRaiseGainEdit, kRaiseGainLabel, kRaiseGainSet})
    Show(id, !m_hideGains);
  // 8. Controls filled; 4. the set-point mode on, its knob beside it; the live reading runs.
  UpdateData(FALSE);
  // Comes after InitCommon, which makes the button and knob it uses, and after the edits are
  // filled.
  ToggleMode(MODE_VALUE);
  return TRUE;
}

double C2DElevationAdjustDlg::LiveValue()
{
  return m_sensor->GetRawElevation();
}

// Moves the set-point by the clicks, except further past a limit: at the maximum only downward
// steps count, at the minimum only upward ones. With a 0.001 step, +3 clicks ask for 0.123 from
// 0.120.
void C2DElevationAdjustDlg::KnobValue(int delta)
{
  double d = delta * m_knobStep;
  if ((m_sensor->ElevationAtMax() && d > 0) || (m_sensor->ElevationAtMin() && d < 0))
    d = 0.0;
  m_sensor->SetDisplayElevationOffset(m_value.m_value + d);
  // Read back from the sensor, so the edit shows the set-point the sensor reports and not merely
  // the one requested.
  m_value.m_value = m_sensor->DisplayElevationOffset();
  Redisplay(m_value);
}

// An emptied edit counts as 0 and is shown as such. In thickness mode the typed number becomes the
// thickness offset, with the elevation offset set to zero; otherwise it is the displayed elevation
// offset.
void C2DElevationAdjustDlg::OnChangeSetpoint()
{
  if (!ReadTypedValue())
    return;
  if (m_value.m_value == kNoValue) {
    m_value.m_value = 0.0;
    Redisplay(m_value);
  }
  if (m_sensor->ThicknessMode()) {
    m_sensor->SetElevationOffset(0.0, false);
    m_sensor->SetThicknessOffset(m_value.m_value);
  } else {
    m_sensor->SetDisplayElevationOffset(m_value.m_value);
  }
  m_changed = true;
}

void C2DElevationAdjustDlg::OnZero()
{
  m_sensor->SetDisplayElevationOffset(0.0);
  const bool thickness = m_sensor->ThicknessMode();
  m_value.m_value = thickness ? m_sensor->LastThickness() : 0.0;
  Redisplay(m_value);
  m_changed = true;
  if (thickness)
    m_sensor->SetThicknessOffset(0.0);
}

// Takes the present height as the new reference. Without a valid position a movable mast starts a
// search and the method returns at once; OnTimer finishes the work when the search ends. With a
// valid position the match is made immediately.
void C2DElevationAdjustDlg::OnMatch()
{
  if (!m_sensor->PositionIsValid()) {
    if (m_sensor->MastMovable()) {
      // The receiver does not see the beam: the mast searches for it.
      m_search->Start();
      SetTimer(kSearchTimer, kSearchTimerMs, nullptr);
    } else {
      Redisplay(m_value);
      m_changed = true;
    }
    return;
  }
  // Called while the old elevation offset still stands, before the match below changes it.
  if (m_sensor->ThicknessMode())
    m_sensor->RecordCalElevation();
  // On a movable mast the present elevation is taken out of the stored offset: an offset of 1.250
  // with an elevation of 0.030 becomes 1.220. A fixed mast leaves the match to the sensor.
  if (m_sensor->MastMovable())
    m_sensor->SetElevationOffset(m_sensor->ElevationOffset(false) - m_sensor->GetElevation(), true);
  else
    m_sensor->DoMatch();
  m_sensor->SetDisplayElevationOffset(0.0);
  m_value.m_value = m_sensor->GetRawElevation();
  Redisplay(m_value);
  m_changed = true;
}

// The set-point and gains already reached the sensor as they were edited; what OK adds is to
// record the resulting offset as the laser elevation. It also lifts the thickness pause begun in
// OnInitDialog, which any further way of closing the dialog would have to do too.
void C2DElevationAdjustDlg::OnOK()
{
  UpdateData(TRUE);
  m_sensor->SetLaserElevation(m_sensor->ElevationOffset(false));
  m_sensor->InhibitThicknessUpdate(false);
  CSensorAdjustDlg::OnOK();
}

void C2DElevationAdjustDlg::OnCancel()
{
  // Stopped before the question is asked: the message box keeps dispatching timer messages, and a
  // search ending behind it would reset the offset.
  StopSearch();
  // Exact comparison is enough, because an untouched value is the very one read on entry.
  const bool unchanged = m_sensor->ElevationOffset(false) == m_setpointOnEntry &&
                         m_sensor->ElevationLowerValveGain() == m_lowerOnEntry &&
                         m_sensor->ElevationRaiseValveGain() == m_raiseOnEntry;
  // The edits are already in force, so answering No is what undoes them; any other answer keeps
  // them.
  if (!unchanged && V21MessageBox(L"", Text(IDS_SAVE_CHANGES), MB_YESNO | MB_ICONQUESTION, this) == IDNO) {
    // A gain that was missing on entry is not written back, as its marker would be sent as a real
    // gain.
    if (m_lowerOnEntry != kNoGain)
      m_sensor->SetElevationLowerValveGain(m_lowerOnEntry);
    if (m_raiseOnEntry != kNoGain)
      m_sensor->SetElevationRaiseValveGain(m_raiseOnEntry);
    m_sensor->SetElevationOffset(m_setpointOnEntry, true);
    m_changed = false;
  }
  m_sensor->InhibitThicknessUpdate(false);
  CSensorAdjustDlg::OnCancel();
}

// ----- Thickness calibration ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(C2DThicknessCalibrateDlg, C2DSensorAdjustDlgBase)
ON_BN_CLICKED(C2DThicknessCalibrateDlg::kOk, &C2DThicknessCalibrateDlg::OnOK)
ON_BN_CLICKED(C2DThicknessCalibrateDlg::kCancel, &C2DThicknessCalibrateDlg::OnCancel)
ON_BN_CLICKED(C2DThicknessCalibrateDlg::kValueSet, &C2DThicknessCalibrateDlg::OnThicknessSet)
ON_EN_CHANGE(C2DThicknessCalibrateDlg::kValueEdit, &C2DThicknessCalibrateDlg::OnChangeThickness)
ON_BN_CLICKED(C2DThicknessCalibrateDlg::kZero, &C2DThicknessCalibrateDlg::OnZero)
ON_BN_CLICKED(C2DThicknessCalibrateDlg::kMatch, &C2DThicknessCalibrateDlg::OnMatch)
END_MESSAGE_MAP()

C2DThicknessCalibrateDlg::C2DThicknessCalibrateDlg(C2DElevationSensor* sensor, CImplement* implement,
                                                   CWnd* parent, UINT centreControlId)
    : C2DSensorAdjustDlgBase(sensor, implement, IDD, parent, centreControlId)
{
}

BOOL C2DThicknessCalibrateDlg::OnInitDialog()
{
  CSensorAdjustDlg::OnInitDialog();
  SetDlgItemText(kThicknessLabel, Text(IDS_THICKNESS_LEFT));
  SetDlgItemText(kLowerGainLabel, Text(IDS_GAIN_LOWER));
  SetDlgItemText(kCalLabel, Text(IDS_CAL_THICKNESS));
  SetDlgItemText(kRaiseGainLabel, Text(IDS_GAIN_RAISE));
  // The averaging label names the side the sensor is mounted on; a mount that is neither left nor
  // right leaves it blank.
  const SensorMountPoint mount = m_sensor->MountPoint();
  SetDlgItemText(kAveragingLabel,
                 mount == SMP_BODY_LEFT || mount == SMP_IMPLEMENT_LEFT     ? Text(IDS_AVERAGING_LEFT)
                 : mount == SMP_BODY_RIGHT || mount == SMP_IMPLEMENT_RIGHT ? Text(IDS_AVERAGING_RIGHT)
                                                                           : CString());
  CString title = Text(IDS_SENSOR_CALIBRATION);
  SetTitle(kTitle, title);
  InitCommon(IDS_SET);
  Show(kZero, false);
  // The second edit holds the averaging distance in this dialog; OnOK reads it back and stores it.
  m_second.m_value = m_sensor->AveragingDistance();
  m_value.m_value = 0.0;
  for (UINT id : {kRaiseGainEdit, kRaiseGainLabel, kLowerGainSet, kRaiseGainSet})
    Show(id, true);
  UpdateData(FALSE);
  // The dialog opens with no row active. The thickness edit becomes writable only once OnMatch has
  // held a reading.
  AllModesOff();
  return TRUE;
}

double C2DThicknessCalibrateDlg::LiveValue()
{
  return m_sensor->EstimatedThickness();
}

// Changes only the number on screen and the measured thickness, not the sensor, which receives it
// when OnThicknessSet completes the calibration. An empty edit has nothing to add to and is left
// alone.
void C2DThicknessCalibrateDlg::KnobValue(int delta)
{
  if (m_value.m_value == kNoValue)
    return;
  m_value.m_value += delta * m_knobStep;
  Redisplay(m_value);
  m_previousMeasured = m_measured;
  m_measured = m_value.m_value;
}

void C2DThicknessCalibrateDlg::OnGainSet(int mode)
{
  // A gain row takes the knob: a calibration in progress is dropped.
  m_calibrationReading = kNoValue;
  // Remembered because AllModesOff clears the mode. ToggleMode called after that would always
  // switch the row on, so a second press of the same button has to be caught here.
  const bool wasOn = m_mode == mode;
  AllModesOff();
  if (!wasOn)
    ToggleMode(mode);
}

// Takes the typed number as the measured thickness. It also serves an operator who types straight
// after a match without pressing Set, by switching the value mode on for them.
void C2DThicknessCalibrateDlg::OnChangeThickness()
{
  if (!ReadTypedValue())
    return;
  if (m_value.m_value == kNoValue) {
    m_value.m_value = 0.0;
    Redisplay(m_value);
  }
  m_previousMeasured = m_measured;
  m_measured = m_value.m_value;
  // The mode test matters: ToggleMode on an active mode switches it off, so without it every
  // second keystroke would make the edit read-only.
  if (CalibrationHeld() && m_mode != MODE_VALUE) {
    // The knob comes up beside the edit; the operator goes on typing into it.
    const HWND typing = ::GetFocus();
    ToggleMode(MODE_VALUE);
    if (typing && ::GetFocus() != typing)
      ::SetFocus(typing);
  }
}

// What the button does depends on the state. With neither the mode on nor a reading held, the
// press is ignored; with a reading held and the mode off, it opens the edit; with both, it
// completes the calibration; with the mode on but no reading, it closes the edit.
void C2DThicknessCalibrateDlg::OnThicknessSet()
{
  if (m_mode != MODE_VALUE && !CalibrationHeld())
    return;
  if (m_mode == MODE_VALUE && CalibrationHeld()) {
    // If no measured thickness was entered, the value in the edit is used, which OnMatch filled
    // with the sensor's estimate.
    if (m_measured == kNoValue)
      m_measured = m_value.m_value;
    // Pairs the raw elevation held by OnMatch with the thickness measured at that spot. The held
    // reading is dropped only afterwards, so the next calibration needs a new match.
    m_sensor->CalcThicknessCalibrationParameters(m_calibrationReading, m_measured);
    m_sensor->InhibitThicknessUpdate(false);
    m_calibrationReading = kNoValue;
    AllModesOff();
    UpdateData(FALSE);
    return;
  }
  ToggleMode(MODE_VALUE);
}

void C2DThicknessCalibrateDlg::OnZero()
{
  m_sensor->SetThicknessOffsetDirect(0.0);
}

// First step of a calibration: holds the raw elevation, then waits for the measured thickness and
// Set. Thickness updates pause meanwhile. Without a valid position nothing changes, and a reading
// held earlier remains.
void C2DThicknessCalibrateDlg::OnMatch()
{
  if (!m_sensor->PositionIsValid())
    return;
  m_sensor->InhibitThicknessUpdate(true);
  m_calibrationReading = m_sensor->GetRawElevation();
  m_value.m_value = m_sensor->EstimatedThickness();
  Redisplay(m_value);
  // The measured thickness is typed next: the edit takes it before its knob mode is on.
  m_value.SetReadOnly(FALSE);
}

void C2DThicknessCalibrateDlg::OnOK()
{
  UpdateData(TRUE);
  CString text;
  m_second.GetWindowText(text);
  if (!text.IsEmpty())
    m_second.m_value = m_units->ParseVDistance(text);
  // With no averaging distance given, the sensor keeps the one it has.
  if (m_second.m_value != kNoValue)
    m_sensor->SetAveragingDistance(m_second.m_value);
  m_sensor->InhibitThicknessUpdate(false);
  CSensorAdjustDlg::OnOK();
}

// Asks nothing and puts nothing back: gains and a completed calibration went to the sensor when
// they were entered. Only the pause on thickness updates, which a match may have started, is
// lifted.
void C2DThicknessCalibrateDlg::OnCancel()
{
  m_sensor->InhibitThicknessUpdate(false);
  CSensorAdjustDlg::OnCancel();
}
