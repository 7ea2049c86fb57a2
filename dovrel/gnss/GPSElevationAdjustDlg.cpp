/*
 * Keeps three adjustable values, two valve gains and the elevation set point, in step between
 * their edits and the receiver. At most one of them is the knob's target; ToggleTarget switches
 * it, and OnRotaryKnobLeft applies turns to it. Typing goes through the change handlers, which
 * ignore notifications while m_writing is set, because the dialog's own writes raise them too.
 * OnInitDialog records the opening gains and offset, which Cancel compares with the receiver's
 * current ones. Two derived classes reuse this: one skips the form and launches the status dialog,
 * the other hides the set-point controls.
 */
#include "dovrel/gnss/GPSElevationAdjustDlg.h"

#include "dovrel/dialogs/DialogParts.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GPSStatusDlg.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/implement/KnobEmuButtonDlg.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/MessageMap.h"

#include <algorithm>
#include <cwchar>

using sensordlg::MakeTextButton;
using sensordlg::Text;

namespace {

constexpr double kUnset = 2e-308;
// The question Cancel asks.
constexpr UINT IDS_SAVE_CHANGES = 15754;

// Draws a knob target's "Set" button again: a red face with black text while the knob dials its
// value, else the default colours.
void PaintTargetButton(VU21BitmapButton* button, bool selected)
{
  if (!button || !button->GetSafeHwnd())
    return;
  using sensordlg::kDefaultColour;
  button->Update(L"Set", selected ? CGPSElevationAdjustDlg::kSelectedFace : kDefaultColour, kDefaultColour,
                 kDefaultColour, nullptr, selected ? RGB(0, 0, 0) : kDefaultColour, TRUE);
}

} // namespace

BEGIN_MESSAGE_MAP(CGPSElevationAdjustDlg, CSensorAdjustDlg)
ON_WM_DESTROY()
ON_WM_PAINT()
ON_MESSAGE(PSM_NEW_POSITION_FAST, &CGPSElevationAdjustDlg::OnPositionUpdate)
ON_MESSAGE(CKnobEmuButtonDlg::kKnobMessage, &CGPSElevationAdjustDlg::OnRotaryKnobLeft)
ON_BN_CLICKED(CGPSElevationAdjustDlg::kOk, &CGPSElevationAdjustDlg::OnButtonOk)
ON_BN_CLICKED(CGPSElevationAdjustDlg::kCancel, &CGPSElevationAdjustDlg::OnButtonCancel)
ON_BN_CLICKED(CGPSElevationAdjustDlg::kSetLowerGain, &CGPSElevationAdjustDlg::OnButtonSetLowerGain)
ON_BN_CLICKED(CGPSElevationAdjustDlg::kSetRaiseGain, &CGPSElevationAdjustDlg::OnButtonSetRaiseGain)
ON_BN_CLICKED(CGPSElevationAdjustDlg::kSetSetPoint, &CGPSElevationAdjustDlg::OnButtonSetExtra)
ON_EN_CHANGE(CGPSElevationAdjustDlg::kLowerGain, &CGPSElevationAdjustDlg::OnChangeEditLowerValveGain)
ON_EN_CHANGE(CGPSElevationAdjustDlg::kRaiseGain, &CGPSElevationAdjustDlg::OnChangeEditRaiseValveGain)
ON_EN_CHANGE(CGPSElevationAdjustDlg::kSetPoint, &CGPSElevationAdjustDlg::OnChangeEditExtraOffset)
ON_BN_CLICKED(CGPSElevationAdjustDlg::kMatch, &CGPSElevationAdjustDlg::OnButtonMatch)
ON_BN_CLICKED(CGPSElevationAdjustDlg::kZero, &CGPSElevationAdjustDlg::OnButtonSetZero)
ON_BN_CLICKED(CGPSElevationAdjustDlg::kInfo, &CGPSElevationAdjustDlg::OnButtonInfo)
ON_BN_CLICKED(CGPSElevationAdjustDlg::kAuxInfo, &CGPSElevationAdjustDlg::OnButtonInfoAux)
END_MESSAGE_MAP()

CGPSElevationAdjustDlg::CGPSElevationAdjustDlg(CGPS* gps, CGPS* auxGps, CImplement* implement, CWnd* parent,
                                               UINT flags)
    : CSensorAdjustDlg(implement, IDD, parent, flags), m_pGPS(gps), m_pAuxGPS(auxGps)
{
  m_editSetPoint.m_value = 0.0;
  // kNoKnobCount does two jobs: in m_nLastKnobCount it means no base count yet, and in a gain edit
  // it means the gain is not known. The knob leaves a gain with this value alone, since adding a
  // turn to it could overflow.
  m_editLowerGain.m_value = kNoKnobCount;
  m_editRaiseGain.m_value = kNoKnobCount;
  m_editLeftElevation.m_value = kUnset;
  m_editRightElevation.m_value = kUnset;
}

CGPSElevationAdjustDlg::~CGPSElevationAdjustDlg()
{
  EndControls();
}

// Runs from OnDestroy and again from the destructor. The array passed to DeleteButtons holds
// copies of the pointers, so the members are cleared separately; otherwise the second run would
// hand over the same buttons again.
void CGPSElevationAdjustDlg::EndControls()
{
  sensordlg::EndKnob(m_knobWindow, m_pKnobEmulator);
  std::array<VU21BitmapButton*, 7> buttons{m_pSetLowerGainButton, m_pSetRaiseGainButton, m_pSetPointButton,
                                           m_pZeroButton,         m_pMatchButton,        m_pInfoButton,
                                           m_pAuxInfoButton};
  sensordlg::DeleteButtons(buttons);
  m_pSetLowerGainButton = m_pSetRaiseGainButton = m_pSetPointButton = m_pZeroButton = m_pMatchButton =
      m_pInfoButton = m_pAuxInfoButton = nullptr;
}

void CGPSElevationAdjustDlg::DoDataExchange(CDataExchange* pDX)
{
  CSensorAdjustDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kLowerGainLabel, m_labelLowerGain);
  DDX_Control(pDX, kRaiseGainLabel, m_labelRaiseGain);
  DDX_Control(pDX, kRightLabel, m_labelRightElevation);
  DDX_Control(pDX, kLeftLabel, m_labelLeftElevation);
  DDX_VerticalDistanceControl(pDX, kSetPoint, m_editSetPoint);
  DDX_IntegerControl(pDX, kLowerGain, m_editLowerGain);
  DDX_IntegerControl(pDX, kRaiseGain, m_editRaiseGain);
  DDX_VerticalDistanceControl(pDX, kLeft, m_editLeftElevation);
  DDX_VerticalDistanceControl(pDX, kRight, m_editRightElevation);
}

VU21BitmapButton* CGPSElevationAdjustDlg::Button(UINT id) const
{
  const std::array<VU21BitmapButton*, 7> buttons{m_pSetLowerGainButton, m_pSetRaiseGainButton, m_pSetPointButton,
                                                 m_pZeroButton,         m_pMatchButton,        m_pInfoButton,
                                                 m_pAuxInfoButton};
  return sensordlg::FindButton(buttons, id);
}

void CGPSElevationAdjustDlg::Show(UINT id, bool show)
{
  const std::array<VU21BitmapButton*, 7> buttons{m_pSetLowerGainButton, m_pSetRaiseGainButton, m_pSetPointButton,
                                                 m_pZeroButton,         m_pMatchButton,        m_pInfoButton,
                                                 m_pAuxInfoButton};
  sensordlg::ShowControl(*this, buttons, id, show);
}

void CGPSElevationAdjustDlg::Redisplay(CQuantityEdit& edit)
{
  sensordlg::Redisplay(edit, m_writing);
}

BOOL CGPSElevationAdjustDlg::OnInitDialog()
{
  // The dialog fills its edits until it is set up: their change notifications are not typing.
  m_writing = true;
  CSensorAdjustDlg::OnInitDialog();
  CGPS* gps = m_pGPS;

  // Gain labels by the way the receiver's valves are placed.
  if (gps && gps->ValveRaiseLowerIsFrontRear()) {
    SetDlgItemText(kLowerGainLabel, L"Gain Rear");
    SetDlgItemText(kRaiseGainLabel, L"Gain Front");
  } else if (gps && gps->ValveRaiseLowerIsLeftRight()) {
    SetDlgItemText(kLowerGainLabel, L"Gain Right");
    SetDlgItemText(kRaiseGainLabel, L"Gain Left");
  } else {
    SetDlgItemText(kLowerGainLabel, L"Elev gain (lower)");
    SetDlgItemText(kRaiseGainLabel, L"Elev gain (raise)");
  }
  SetDlgItemText(kLeftLabel, L"Elevation (left edge)");
  SetDlgItemText(kRightLabel, L"Elevation (right edge)");
  SetDlgItemText(kSetPointLabel, L"Elevation set point");
  SetDlgItemText(kMatch, L"Match...");
  SetDlgItemText(kInfo, L"GPS info...");
  SetOKCancelButtons(kOk, kCancel);
  CString title = L"Adjust elevation";
  SetTitle(kTitle, title);

  // The buttons; the set point is the first knob target, so its Set button starts highlighted.
  m_pSetLowerGainButton = MakeTextButton(this, kSetLowerGain, L"Set");
  m_pSetRaiseGainButton = MakeTextButton(this, kSetRaiseGain, L"Set");
  m_pSetPointButton = MakeTextButton(this, kSetSetPoint, L"Set");
  PaintTargetButton(m_pSetPointButton, true);
  m_pZeroButton = MakeTextButton(this, kZero, L"Zero");
  m_pInfoButton = MakeTextButton(this, kInfo, m_statusDlg ? m_statusDlg->InfoButtonString() : CString());
  m_pAuxInfoButton = MakeTextButton(this, kAuxInfo, m_auxStatusDlg ? m_auxStatusDlg->InfoButtonString() : CString());
  m_pMatchButton = MakeTextButton(this, kMatch, L"Match");
  Show(kInfo, m_statusDlg != nullptr);
  Show(kAuxInfo, m_auxStatusDlg != nullptr);

  if (m_implement && m_implement->SingleEdge()) {
    SetDlgItemText(kLeftLabel, L"Elevation");
    Show(kRightLabel, false);
    Show(kRight, false);
  }

  m_bSetPointActive = true;
  m_bLowerGainActive = m_bRaiseGainActive = false;
  m_editLowerGain.SetReadOnly(TRUE);
  m_editRaiseGain.SetReadOnly(TRUE);

  // These are the values Cancel puts back, so they are read before the knob exists and while
  // m_writing still blocks the change handlers. A gain of kNoGain is not shown and leaves its edit
  // at kNoKnobCount.
  if (gps) {
    m_nOpeningLowerGain = gps->ElevationLowerValveGain();
    m_nOpeningRaiseGain = gps->ElevationRaiseValveGain();
  }
  if (m_nOpeningLowerGain != kNoGain)
    m_editLowerGain.m_value = m_nOpeningLowerGain;
  if (m_nOpeningRaiseGain != kNoGain)
    m_editRaiseGain.m_value = m_nOpeningRaiseGain;
  m_nLastKnobCount = kNoKnobCount;
  m_dKnobStep = CQuantityUnits::Instance()->VDistanceResolution();
  m_dOpeningOffset = gps ? gps->AdditionalElevationOffset() : 0.0;
  m_editSetPoint.m_value = m_dOpeningOffset;

  const bool gains = gps && gps->HasElevationValveControl();
  for (UINT id : {kLowerGainLabel, kRaiseGainLabel, kLowerGain, kRaiseGain, kSetLowerGain, kSetRaiseGain})
    Show(id, gains);

  // Writing the members to the controls can raise change notifications, so m_writing drops only
  // after it. Cleared earlier, the filled-in texts would be taken as typed and sent to the
  // receiver.
  UpdateData(FALSE);
  m_writing = false;

  m_pKnobEmulator = sensordlg::MakeHiddenKnob(this, m_knobWindow);
  sensordlg::ShowKnobBeside(m_pKnobEmulator, m_knobWindow, GetDlgItem(kSetPoint));

  // Attaching comes last, when the edits, buttons and knob are ready for position messages.
  // m_attached lets OnDestroy detach only if this ran.
  if (gps) {
    gps->Attach(this);
    m_attached = true;
  }
  return TRUE;
}

// A second press on the active target switches it off and leaves no target; a press on another one
// moves the knob over. Example: after opening, SET_POINT is active. Pressing the lower gain's Set
// makes m_bLowerGainActive true, moves the knob beside kLowerGain, turns that button red and
// clears m_bSetPointActive. Pressing it again hides the knob and leaves all three edits read-only.
void CGPSElevationAdjustDlg::ToggleTarget(Target target)
{
  bool& flag = target == LOWER_GAIN ? m_bLowerGainActive : target == RAISE_GAIN ? m_bRaiseGainActive
                                                                                 : m_bSetPointActive;
  VU21BitmapButton* button = target == LOWER_GAIN   ? m_pSetLowerGainButton
                             : target == RAISE_GAIN ? m_pSetRaiseGainButton
                                                    : m_pSetPointButton;
  const UINT editId = target == LOWER_GAIN ? kLowerGain : target == RAISE_GAIN ? kRaiseGain : kSetPoint;
  flag = !flag;
  if (!flag) {
    if (m_pKnobEmulator && ::IsWindow(m_knobWindow))
      m_pKnobEmulator->Hide();
    PaintTargetButton(button, false);
  } else {
    sensordlg::ShowKnobBeside(m_pKnobEmulator, m_knobWindow, GetDlgItem(static_cast<int>(editId)));
    for (VU21BitmapButton* other : {m_pSetLowerGainButton, m_pSetRaiseGainButton, m_pSetPointButton})
      PaintTargetButton(other, other == button);
    if (target != SET_POINT && m_pGPS) {
      CIntegerEdit& edit = target == LOWER_GAIN ? m_editLowerGain : m_editRaiseGain;
      const WORD gain =
          target == LOWER_GAIN ? m_pGPS->ElevationLowerValveGain() : m_pGPS->ElevationRaiseValveGain();
      // A gain that was unknown at opening gets a second chance here: if the receiver reports one
      // by now, the edit takes it and the knob can change it.
      if (edit.m_value == kNoKnobCount && gain != kNoGain)
        edit.m_value = gain;
    }
  }
  if (target != LOWER_GAIN)
    m_bLowerGainActive = false;
  if (target != RAISE_GAIN)
    m_bRaiseGainActive = false;
  if (target != SET_POINT)
    m_bSetPointActive = false;
  m_editLowerGain.SetReadOnly(!m_bLowerGainActive);
  m_editRaiseGain.SetReadOnly(!m_bRaiseGainActive);
  m_editSetPoint.SetReadOnly(!m_bSetPointActive);
  // Dropping the base count makes the next message a new starting point, so turns made before the
  // switch are not added to the new target.
  m_nLastKnobCount = kNoKnobCount;
  m_writing = true;
  UpdateData(FALSE);
  m_writing = false;
}

void CGPSElevationAdjustDlg::OnButtonSetLowerGain()
{
  ToggleTarget(LOWER_GAIN);
}

void CGPSElevationAdjustDlg::OnButtonSetRaiseGain()
{
  ToggleTarget(RAISE_GAIN);
}

void CGPSElevationAdjustDlg::OnButtonSetExtra()
{
  ToggleTarget(SET_POINT);
}

// Shows an offset, sends it to the receiver and marks the change in one step. m_bMatched is left
// to the callers, since a match sets it while zeroing clears it.
void CGPSElevationAdjustDlg::GiveSetPoint(double offset)
{
  m_editSetPoint.m_value = offset;
  Redisplay(m_editSetPoint);
  if (m_pGPS)
    m_pGPS->SetElevationOffset(offset);
  m_changed = true;
}

LRESULT CGPSElevationAdjustDlg::OnRotaryKnobLeft(WPARAM wParam, LPARAM)
{
  if (!wParam)
    return 0;
  // wParam carries the address of the count, so the sender must keep that int alive until this
  // handler has read it.
  const int count = *reinterpret_cast<const int*>(wParam);
  // The knob reports its running count: the first message after opening or a target change
  // only takes it as the base.
  if (m_nLastKnobCount == kNoKnobCount) {
    m_nLastKnobCount = count;
    return 0;
  }
  if (count == m_nLastKnobCount)
    return 0;
  const int delta = count - m_nLastKnobCount;
  // The new offset builds on the receiver's current one, not on the text in the edit. With an
  // offset of 0.100, a step of 0.001 and counts going from 40 to 43, delta is 3 and the receiver
  // gets 0.103.
  if (m_bSetPointActive && m_pGPS)
    GiveSetPoint(m_pGPS->AdditionalElevationOffset() + delta * m_dKnobStep);
  if (m_bLowerGainActive && m_editLowerGain.m_value != kNoKnobCount) {
    m_editLowerGain.m_value = std::clamp(m_editLowerGain.m_value + delta, 0, kMaxGain);
    Redisplay(m_editLowerGain);
    if (m_pGPS)
      m_pGPS->SetElevationLowerValveGain(static_cast<WORD>(m_editLowerGain.m_value));
  } else if (m_bRaiseGainActive && m_editRaiseGain.m_value != kNoKnobCount) {
    m_editRaiseGain.m_value = std::clamp(m_editRaiseGain.m_value + delta, 0, kMaxGain);
    Redisplay(m_editRaiseGain);
    if (m_pGPS)
      m_pGPS->SetElevationRaiseValveGain(static_cast<WORD>(m_editRaiseGain.m_value));
  }
  // The base moves on even when a gain was clamped, so turning back from the limit takes effect at
  // once: 348 with a delta of 5 stops at 350, and one count down then gives 349.
  m_nLastKnobCount = count;
  m_changed = true;
  return 0;
}

// Takes a gain from the text on each change notification. Empty text changes nothing, so a user
// can clear the field before typing a new number. Text that does not start with a number reads as
// 0, and 900 becomes 350. The edit is rewritten only if clamping changed the number, which leaves
// the text alone while a value in range is typed.
void CGPSElevationAdjustDlg::TypedGain(Target target)
{
  if (m_writing)
    return;
  CIntegerEdit& edit = target == LOWER_GAIN ? m_editLowerGain : m_editRaiseGain;
  CString text;
  edit.GetWindowText(text);
  if (text.IsEmpty())
    return;
  const int typed = static_cast<int>(std::wcstol(text.GetString(), nullptr, 10));
  edit.m_value = std::clamp(typed, 0, kMaxGain);
  if (m_pGPS) {
    if (target == LOWER_GAIN)
      m_pGPS->SetElevationLowerValveGain(static_cast<WORD>(edit.m_value));
    else
      m_pGPS->SetElevationRaiseValveGain(static_cast<WORD>(edit.m_value));
  }
  if (edit.m_value != typed)
    Redisplay(edit);
  m_changed = true;
}

void CGPSElevationAdjustDlg::OnChangeEditLowerValveGain()
{
  TypedGain(LOWER_GAIN);
}

void CGPSElevationAdjustDlg::OnChangeEditRaiseValveGain()
{
  TypedGain(RAISE_GAIN);
}

void CGPSElevationAdjustDlg::OnChangeEditExtraOffset()
{
  if (m_writing)
    return;
  // The edit's own texts for the receiver's offset (on taking and leaving the focus) keep it.
  if (sensordlg::KeepUntyped(m_editSetPoint, m_writing,
                             m_pGPS ? m_pGPS->AdditionalElevationOffset() : m_editSetPoint.m_value))
    return;
  CString text;
  m_editSetPoint.GetWindowText(text);
  // Empty text becomes kUnset and goes the same way as a kUnset from the parser: the offset
  // returns to 0.0 and the edit is rewritten. Another parsed value goes to the receiver without
  // rewriting the edit, so typing is not disturbed.
  const double typed = text.IsEmpty() ? kUnset : CQuantityUnits::Instance()->ParseVDistance(text);
  if (typed == kUnset) {
    GiveSetPoint(0.0);
  } else {
    m_editSetPoint.m_value = typed;
    if (m_pGPS)
      m_pGPS->SetElevationOffset(typed);
    m_changed = true;
  }
  m_bMatched = false;
}

void CGPSElevationAdjustDlg::OnButtonSetZero()
{
  GiveSetPoint(0.0);
  m_bMatched = false;
}

// The offset is changed only at the end, after the observation, the current position and both
// elevations have proved usable; each early return leaves the offset and m_bMatched as they were.
void CGPSElevationAdjustDlg::OnButtonMatch()
{
  if (!m_pGPS)
    return;
  // A static observation within the receiver's static precision limits; the observation record
  // carries no reading count or request flags.
  SensorObservation observation;
  observation.horizontalPrecision = m_pGPS->MaxAllowableStaticHorzPrecisions();
  observation.verticalPrecision = m_pGPS->MaxAllowableStaticVertPrecisions();
  if (!m_pGPS->MakeObservation(observation))
    return;
  const double mount =
      m_implement ? m_implement->GetElevation(static_cast<SensorMountPoint>(m_pGPS->MountPosition())) : 0.0;
  const double base = m_pGPS->AdditionalElevationOffset() - mount;
  CGeoPoint current;
  if (!m_pGPS->GetPosition(current))
    return;
  const double currentElevation = current.Elevation();
  const double observedElevation = observation.point.Elevation();
  if (currentElevation == kUnset || observedElevation == kUnset)
    return;
  GiveSetPoint(base - (currentElevation - observedElevation));
  m_bMatched = true;
}

// An edge that cannot be computed keeps its last elevation, since the members change only on
// success. An implement with a single edge uses the left field alone.
LRESULT CGPSElevationAdjustDlg::OnPositionUpdate(WPARAM, LPARAM)
{
  if (m_implement) {
    CGeoPoint point;
    if (m_implement->SingleEdge()) {
      if (m_implement->GetPrimaryPOI(point, true))
        m_editLeftElevation.m_value = point.Elevation();
    } else {
      if (m_implement->LeftEdge(point, true, false))
        m_editLeftElevation.m_value = point.Elevation();
      CGeoPoint right;
      if (m_implement->RightEdge(right, true, false))
        m_editRightElevation.m_value = right.Elevation();
    }
  }
  Redisplay(m_editLeftElevation);
  Redisplay(m_editRightElevation);
  return 0;
}

// openFlag is only passed on to ConnectThroughDialog; an unconnected receiver goes through that
// call whatever the flag says. A failed connection ends the launch unless simulated was set. With
// no receiver at all the connection steps are skipped and the status dialog can still open.
int CGPSElevationAdjustDlg::Launch(CGPS* gps, CSensorStatusDlg* dlg, bool openFlag, bool fast)
{
  if (gps && !gps->CommsConnected()) {
    bool simulated = false;
    if (!gpsstatus::ConnectThroughDialog(*gps, this, openFlag, &simulated) && !simulated)
      return kCancelledResult;
  }
  if (gps && fast)
    gps->StartFastPositioning();
  if (!dlg)
    return kCancelledResult;
  return ShowStatusDlg(dlg);
}

int CGPSElevationAdjustDlg::LaunchStatusDlg()
{
  return Launch(m_pGPS, m_statusDlg, true, true);
}

int CGPSElevationAdjustDlg::LaunchAuxStatusDlg()
{
  return Launch(m_pAuxGPS, m_auxStatusDlg, false, false);
}

double CGPSElevationAdjustDlg::OffsetDelta()
{
  return m_pGPS ? m_pGPS->AdditionalElevationOffset() - m_dOpeningOffset : 0.0;
}

void CGPSElevationAdjustDlg::OnButtonInfo()
{
  LaunchStatusDlg();
}

void CGPSElevationAdjustDlg::OnButtonInfoAux()
{
  if (m_auxStatusDlg)
    LaunchAuxStatusDlg();
}

void CGPSElevationAdjustDlg::OnButtonOk()
{
  UpdateData(TRUE);
  OnOK();
}

void CGPSElevationAdjustDlg::OnButtonCancel()
{
  UpdateData(TRUE);
  if (!m_pGPS) {
    OnCancel();
    return;
  }
  // The receiver's values are compared, not m_changed, so a gain moved from 120 to 125 and back to
  // 120 raises no question.
  const bool unchanged = m_pGPS->ElevationLowerValveGain() == m_nOpeningLowerGain &&
                         m_pGPS->ElevationRaiseValveGain() == m_nOpeningRaiseGain &&
                         m_pGPS->AdditionalElevationOffset() == m_dOpeningOffset;
  // No restores the opening values, Yes keeps the current ones; either way the dialog closes
  // through OnCancel. A gain that was kNoGain at opening is not written back, as that marker is no
  // gain.
  if (!unchanged && V21MessageBox(L"", Text(IDS_SAVE_CHANGES), MB_YESNO | MB_ICONQUESTION, this) == IDNO) {
    if (m_nOpeningLowerGain != kNoGain)
      m_pGPS->SetElevationLowerValveGain(m_nOpeningLowerGain);
    if (m_nOpeningRaiseGain != kNoGain)
      m_pGPS->SetElevationRaiseValveGain(m_nOpeningRaiseGain);
    m_pGPS->SetElevationOffset(m_dOpeningOffset);
    m_changed = false;
  }
  OnCancel();
}

void CGPSElevationAdjustDlg::OnPaint()
{
  // Constructing CPaintDC validates the update region. Without it Windows would keep sending
  // WM_PAINT.
  CPaintDC dc(this);
}

void CGPSElevationAdjustDlg::OnDestroy()
{
  if (m_attached && m_pGPS)
    m_pGPS->Detach(this);
  m_attached = false;
  EndControls();
  CSensorAdjustDlg::OnDestroy();
}

// This route creates no window for the adjust form, so OnInitDialog does not run and the receiver
// is not attached; the result comes from the status dialog or is kCancelledResult.
INT_PTR CNoGPSElevationAdjustDlg::DoModal()
{
  return LaunchStatusDlg();
}

void CNoGPSElevationAdjustDlg::DoDataExchange(CDataExchange* pDX)
{
  CGPSElevationAdjustDlg::DoDataExchange(pDX);
}

// The base class sets up the full form first, since that step makes the buttons and shows the
// knob; hiding them earlier would be undone.
BOOL CNoGPSElevationAdjustDualDlg::OnInitDialog()
{
  if (!CGPSElevationAdjustDlg::OnInitDialog())
    return FALSE;
  CString title = L"Position Info";
  SetTitle(kTitle, title);
  SetDlgItemText(kSetPointLabel, L"");
  for (UINT id : {kSetSetPoint, kZero, kMatch, kSetPoint})
    Show(id, false);
  if (m_pKnobEmulator && ::IsWindow(m_knobWindow))
    m_pKnobEmulator->Hide();
  return TRUE;
}
