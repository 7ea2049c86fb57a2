/*
 * Lets the operator trim a total station's elevation offset and valve gains by knob, typing,
 * zeroing or matching an observed point, and applies each change to the station at once.
 * SelectTarget picks the one value the knob turns and opens its edit; OnKnob and the change
 * handlers then hand new values to the station. Since the station has already changed when the
 * dialog closes, OnInitDialog keeps the entry values so that OnCancel can put them back. While
 * code fills the edits, m_writing keeps their change notifications from passing as typing.
 */
#include "dovrel/totalstation/TSElevationAdjustDlg.h"

#include "dovrel/dialogs/DialogParts.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/implement/KnobEmuButtonDlg.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "dovrel/totalstation/TotalStation.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "pemvis/ConnectingToSensorDlg.h"
#include "platform/base/WinTime.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/MessageMap.h"

#include <algorithm>
#include <cwchar>

using namespace sensordlg;

namespace {

// Matches the default precisions of SensorObservation. It is tested with ==, so it must stay bit
// for bit the same; to arithmetic it is just a number next to zero.
constexpr double kUnset = 2e-308;

enum : UINT {
  IDS_APP_TITLE = 15005,
  IDS_ELEVATION_LEFT = 15021,
  IDS_ELEVATION_RIGHT = 15022,
  IDS_SET_POINT = 15023,
  IDS_VALVE_GAIN = 15025,
  IDS_GAIN_RAISE = 15030,
  IDS_MATCH = 15116,
  IDS_SET = 15130,
  IDS_ZERO = 15142,
  IDS_ELEVATION = 15275,
  IDS_GAIN_LOWER = 15494,
  IDS_SAVE_CHANGES = 15754,
  IDS_ADJUST_ELEVATION = 15883,
};

// The buttons' places in the dialog's array.
enum : size_t { LOWER_SET = 0, RAISE_SET, OFFSET_SET, ZERO, INFO, MATCH };

} // namespace

// EN_CHANGE also arrives when code sets the text of a single-line edit, not only when the operator
// types, which is why the three change handlers test m_writing first.
BEGIN_MESSAGE_MAP(CTSElevationAdjustDlg, CSensorAdjustDlg)
ON_WM_DESTROY()
ON_WM_PAINT()
ON_MESSAGE(PSM_NEW_POSITION, &CTSElevationAdjustDlg::OnNewPosition)
ON_MESSAGE(CKnobEmuButtonDlg::kKnobMessage, &CTSElevationAdjustDlg::OnKnob)
ON_BN_CLICKED(CTSElevationAdjustDlg::kLowerGainSet, &CTSElevationAdjustDlg::OnLowerGainSet)
ON_BN_CLICKED(CTSElevationAdjustDlg::kRaiseGainSet, &CTSElevationAdjustDlg::OnRaiseGainSet)
ON_BN_CLICKED(CTSElevationAdjustDlg::kOffsetSet, &CTSElevationAdjustDlg::OnOffsetSet)
ON_BN_CLICKED(CTSElevationAdjustDlg::kZero, &CTSElevationAdjustDlg::OnZero)
ON_BN_CLICKED(CTSElevationAdjustDlg::kMatch, &CTSElevationAdjustDlg::OnMatch)
ON_BN_CLICKED(CTSElevationAdjustDlg::kInfo, &CTSElevationAdjustDlg::OnInfo)
ON_BN_CLICKED(CTSElevationAdjustDlg::kOk, &CTSElevationAdjustDlg::OnOK)
ON_BN_CLICKED(CTSElevationAdjustDlg::kCancel, &CTSElevationAdjustDlg::OnCancel)
ON_EN_CHANGE(CTSElevationAdjustDlg::kLowerGainEdit, &CTSElevationAdjustDlg::OnChangeLowerGain)
ON_EN_CHANGE(CTSElevationAdjustDlg::kRaiseGainEdit, &CTSElevationAdjustDlg::OnChangeRaiseGain)
ON_EN_CHANGE(CTSElevationAdjustDlg::kOffsetEdit, &CTSElevationAdjustDlg::OnChangeOffset)
END_MESSAGE_MAP()

CTSElevationAdjustDlg::CTSElevationAdjustDlg(CTotalStation* station, CImplement* implement, CWnd* parent,
                                             UINT flag)
    : CSensorAdjustDlg(implement, IDD, parent, flag), m_station(station)
{
  m_offset.m_value = 0.0;
  // The gains start as "no value" so that OnInitDialog can leave an edit that way when the station
  // reports kNoGain, instead of showing a made-up number.
  m_lowerGain.m_value = kNoValue;
  m_raiseGain.m_value = kNoValue;
  m_left.m_value = kUnset;
  m_right.m_value = kUnset;
}

CTSElevationAdjustDlg::~CTSElevationAdjustDlg()
{
  EndControls();
}

// Runs from OnDestroy and again from the destructor, so whatever is released here must stand a
// second call. The destructor's call covers a dialog whose window was never created or destroyed.
void CTSElevationAdjustDlg::EndControls()
{
  sensordlg::EndKnob(m_knobWindow, m_knob);
  sensordlg::DeleteButtons(m_buttons);
}

// Moves values between the edits and the members only. UpdateData(TRUE) therefore gives the
// station nothing; that happens in the change, knob, zero and match handlers.
void CTSElevationAdjustDlg::DoDataExchange(CDataExchange* pDX)
{
  CSensorAdjustDlg::DoDataExchange(pDX);
  DDX_VerticalDistanceControl(pDX, kOffsetEdit, m_offset);
  DDX_IntegerControl(pDX, kLowerGainEdit, m_lowerGain);
  DDX_IntegerControl(pDX, kRaiseGainEdit, m_raiseGain);
  DDX_VerticalDistanceControl(pDX, kLeftEdit, m_left);
  DDX_VerticalDistanceControl(pDX, kRightEdit, m_right);
}

// SelectTarget sets at most one of the three flags, so the order of the tests here decides
// nothing.
int CTSElevationAdjustDlg::Target() const
{
  return m_targetLower ? TARGET_LOWER_GAIN : m_targetRaise ? TARGET_RAISE_GAIN : m_targetOffset ? TARGET_OFFSET
                                                                                                 : TARGET_NONE;
}

VU21BitmapButton* CTSElevationAdjustDlg::Button(UINT id) const
{
  return FindButton(m_buttons, id);
}

// Reads the selection from the button's face colour, so it holds only as long as SelectTarget
// recolours the buttons together with the flags. An id without a button counts as not selected.
bool CTSElevationAdjustDlg::Selected(UINT id) const
{
  const VU21BitmapButton* button = Button(id);
  return button && button->FaceColor() == kSelectedFace;
}

void CTSElevationAdjustDlg::Show(UINT id, bool show)
{
  ShowControl(*this, m_buttons, id, show);
}

void CTSElevationAdjustDlg::Redisplay(CQuantityEdit& edit)
{
  sensordlg::Redisplay(edit, m_writing);
}

// Measured from the station's present offset, not from the edit's text: opened at 0.100 and now at
// 0.130 gives 0.030. Without a station there is no change to report.
double CTSElevationAdjustDlg::OffsetDelta()
{
  return m_station ? m_station->AdditionalElevationOffset() - m_startOffset : 0.0;
}

BOOL CTSElevationAdjustDlg::OnInitDialog()
{
  // The controls are filled by the dialog until it is set up: their change notifications are
  // not the operator's.
  m_writing = true;
  CSensorAdjustDlg::OnInitDialog();
  // 1. Labels, OK and Cancel, title.
  SetDlgItemText(kLeftLabel, Text(IDS_ELEVATION_LEFT));
  SetDlgItemText(kRightLabel, Text(IDS_ELEVATION_RIGHT));
  SetDlgItemText(kLowerGainLabel, Text(IDS_VALVE_GAIN));
  SetDlgItemText(kOffsetLabel, Text(IDS_SET_POINT));
  SetDlgItemText(kRaiseGainLabel, Text(IDS_GAIN_RAISE));
  SetOKCancelButtons(kOk, kCancel);
  CString title = Text(IDS_ADJUST_ELEVATION);
  SetTitle(kTitle, title);

  // 2. The buttons; the info button carries the status page's text, or is an empty hidden one.
  const CString set = Text(IDS_SET);
  m_buttons[LOWER_SET] = MakeTextButton(this, kLowerGainSet, set);
  m_buttons[RAISE_SET] = MakeTextButton(this, kRaiseGainSet, set);
  m_buttons[OFFSET_SET] = MakeTextButton(this, kOffsetSet, set);
  m_buttons[ZERO] = MakeTextButton(this, kZero, Text(IDS_ZERO));
  m_buttons[INFO] = MakeTextButton(this, kInfo, m_statusDlg ? m_statusDlg->InfoButtonString() : CString());
  m_buttons[MATCH] = MakeTextButton(this, kMatch, Text(IDS_MATCH));
  // Taken before any button is highlighted; SelectTarget restores this colour when it clears a
  // selection.
  m_normalFace = m_buttons[LOWER_SET]->FaceColor();
  Show(kInfo, m_statusDlg != nullptr);
  // The template's second info button belongs to receivers.
  Show(kAuxInfo, false);

  // 3. One control point: one elevation and no lowering gain.
  const bool single = m_implement && m_implement->SingleEdge();
  if (single) {
    SetDlgItemText(kLeftLabel, Text(IDS_ELEVATION));
    for (UINT id : {kRightLabel, kRightEdit, kLowerGainLabel, kLowerGainEdit, kLowerGainSet, kRaiseGainLabel,
                    kRaiseGainEdit})
      Show(id, false);
  }

  // 5. The gains and the offset on entry; the knob steps by the display's vertical resolution.
  if (m_station) {
    // These three entry values are what OnCancel compares with and restores, so they must be read
    // before any handler can change the station.
    m_startLower = m_station->ElevationLowerValveGain();
    m_startRaise = m_station->ElevationRaiseValveGain();
    m_startOffset = m_station->AdditionalElevationOffset();
  }
  if (m_startLower != kNoGain)
    m_lowerGain.m_value = m_startLower;
  if (m_startRaise != kNoGain)
    m_raiseGain.m_value = m_startRaise;
  m_knobStep = CQuantityUnits::Instance()->VDistanceResolution();
  m_offset.m_value = m_startOffset;

  // 6. The gain rows only where the station drives the valves.
  if (m_station && m_station->HasElevationValveControl()) {
    SetDlgItemText(kLowerGainLabel, Text(IDS_GAIN_LOWER));
    Show(kRaiseGainLabel, true);
    Show(kRaiseGainEdit, true);
    Show(kRaiseGainSet, true);
  } else {
    for (UINT id : {kLowerGainEdit, kRaiseGainEdit, kLowerGainLabel, kRaiseGainLabel, kLowerGainSet, kRaiseGainSet})
      Show(id, false);
  }

  // 7. A movable mast finds its own height: nothing to match.
  if (m_station && m_station->MastMovable())
    Show(kMatch, false);

  // 8. Controls filled; 4. the knob on the offset, beside its edit; the station's messages.
  UpdateData(FALSE);
  // Cleared only after UpdateData has filled the edits, and before the offset is selected, so that
  // typing counts from here on.
  m_writing = false;
  m_knob = sensordlg::MakeHiddenKnob(this, m_knobWindow);
  SelectTarget(TARGET_OFFSET);
  if (m_station) {
    // Attached last, so that a position message finds the edits and the knob already in place.
    // m_attached lets OnDestroy undo exactly this.
    m_station->Attach(this);
    m_attached = true;
  }
  return TRUE;
}

// Works as a toggle: choosing the target that is already selected deselects it, hides the knob and
// leaves all three edits read-only. Any other target first clears the old selection, so only one
// edit accepts typing at a time.
void CTSElevationAdjustDlg::SelectTarget(int target)
{
  // Must be read before the flags are cleared, because Target() is worked out from them.
  const bool wasSelected = Target() == target;
  m_targetLower = m_targetRaise = m_targetOffset = false;
  for (UINT id : {kLowerGainSet, kRaiseGainSet, kOffsetSet})
    sensordlg::Highlight(Button(id), false, m_normalFace);
  m_lowerGain.SetReadOnly(TRUE);
  m_raiseGain.SetReadOnly(TRUE);
  m_offset.SetReadOnly(TRUE);
  // Forgets the knob's last count, so the first count after a change of target becomes a new
  // baseline and turns made for the old target don't carry over.
  m_lastKnobCount = kNoValue;
  if (wasSelected || target == TARGET_NONE) {
    if (m_knob && ::IsWindow(m_knobWindow))
      m_knob->Hide();
    return;
  }
  const UINT setButton = target == TARGET_LOWER_GAIN   ? kLowerGainSet
                         : target == TARGET_RAISE_GAIN ? kRaiseGainSet
                                                       : kOffsetSet;
  const UINT edit = target == TARGET_LOWER_GAIN   ? kLowerGainEdit
                    : target == TARGET_RAISE_GAIN ? kRaiseGainEdit
                                                  : kOffsetEdit;
  (target == TARGET_LOWER_GAIN ? m_targetLower : target == TARGET_RAISE_GAIN ? m_targetRaise : m_targetOffset) = true;
  sensordlg::ShowKnobBeside(m_knob, m_knobWindow, GetDlgItem(static_cast<int>(edit)));
  if (VU21BitmapButton* selected = Button(setButton)) {
    selected->SetFaceColor(kSelectedFace);
    selected->Invalidate();
  }
  if (target == TARGET_OFFSET) {
    m_offset.SetReadOnly(FALSE);
    return;
  }
  CIntegerEdit& gainEdit = GainEdit(target);
  // Fills a gain that has no value, either because the station had none on entry or because the
  // operator emptied the edit, so that the knob has a number to start from.
  if (gainEdit.m_value == kNoValue && m_station) {
    const WORD gain =
        target == TARGET_LOWER_GAIN ? m_station->ElevationLowerValveGain() : m_station->ElevationRaiseValveGain();
    if (gain != kNoGain) {
      gainEdit.m_value = gain;
      Redisplay(gainEdit);
    }
  }
  gainEdit.SetReadOnly(FALSE);
}

// Any target but the lowering gain goes to the raising gain. The value is narrowed to a WORD, so
// callers clamp it to 0..kMaxGain first.
void CTSElevationAdjustDlg::GiveGain(int target, int value)
{
  if (!m_station)
    return;
  if (target == TARGET_LOWER_GAIN)
    m_station->SetElevationLowerValveGain(static_cast<WORD>(value));
  else
    m_station->SetElevationRaiseValveGain(static_cast<WORD>(value));
}

// Sets member, edit and station together. m_changed is left to the callers, which set it
// themselves.
void CTSElevationAdjustDlg::GiveOffset(double offset)
{
  m_offset.m_value = offset;
  Redisplay(m_offset);
  if (m_station)
    m_station->SetElevationOffset(offset);
}

// wParam points to the knob's running count, which must stay valid until this handler returns. The
// first count only sets the baseline and later ones act by their difference: after 7, a count of
// 10 is a delta of 3, which at a resolution of 0.005 moves the offset by 0.015.
LRESULT CTSElevationAdjustDlg::OnKnob(WPARAM wParam, LPARAM)
{
  if (!wParam)
    return 0;
  const int count = *reinterpret_cast<const int*>(wParam);
  if (m_lastKnobCount == kNoValue) {
    m_lastKnobCount = count;
    return 0;
  }
  if (count == m_lastKnobCount)
    return 0;
  const int delta = count - m_lastKnobCount;
  if (m_targetOffset && m_station) {
    double step = delta * m_knobStep;
    // A movable mast at the end of its travel ignores steps further that way but still accepts
    // steps back.
    if (m_station->MastMovable() &&
        ((step > 0 && m_station->ElevationAtMax()) || (step < 0 && m_station->ElevationAtMin())))
      step = 0.0;
    if (step != 0.0) {
      GiveOffset(m_station->AdditionalElevationOffset() + step);
      m_changed = true;
    }
  } else if (m_targetLower || m_targetRaise) {
    const int target = m_targetLower ? TARGET_LOWER_GAIN : TARGET_RAISE_GAIN;
    CIntegerEdit& edit = GainEdit(target);
    // A gain without a value is not turned, since adding to the kNoValue marker would produce a
    // meaningless gain.
    if (edit.m_value != kNoValue) {
      edit.m_value = std::clamp(edit.m_value + delta, 0, kMaxGain);
      Redisplay(edit);
      GiveGain(target, edit.m_value);
      m_changed = true;
    }
  }
  // Stored even when the step was dropped or clamped, so that turns past a limit don't pile up and
  // the first turn back takes effect at once.
  m_lastKnobCount = count;
  m_lastKnobTime = ::GetTickCount();
  return 0;
}

void CTSElevationAdjustDlg::OnChangeGain(int target)
{
  if (m_writing)
    return;
  CIntegerEdit& edit = GainEdit(target);
  CString text;
  edit.GetWindowText(text);
  // An emptied edit is a half-finished entry: the station keeps its last gain, and m_changed is
  // not set.
  if (text.IsEmpty()) {
    edit.m_value = kNoValue;
    return;
  }
  const int typed = static_cast<int>(std::wcstol(text.GetString(), nullptr, 10));
  // Text that doesn't start with a number reads as 0. The edit is rewritten only when clamping
  // altered the number, so normal typing is not disturbed.
  edit.m_value = std::clamp(typed, 0, kMaxGain);
  if (edit.m_value != typed)
    Redisplay(edit);
  GiveGain(target, edit.m_value);
  m_changed = true;
}

void CTSElevationAdjustDlg::OnChangeOffset()
{
  if (m_writing)
    return;
  // The edit's own texts for the station's offset (on taking and leaving the focus) keep it.
  if (sensordlg::KeepUntyped(m_offset, m_writing,
                             m_station ? m_station->AdditionalElevationOffset() : m_offset.m_value))
    return;
  CString text;
  m_offset.GetWindowText(text);
  const double typed = text.IsEmpty() ? kUnset : CQuantityUnits::Instance()->ParseVDistance(text);
  // Empty text, or a parse that yields kUnset, means no offset: the station gets 0.0 and the edit
  // is rewritten to show it.
  if (typed == kUnset) {
    GiveOffset(0.0);
  } else {
    // The edit is not redisplayed here, because reformatting the text on each keystroke would get
    // in the way of the operator's typing.
    m_offset.m_value = typed;
    if (m_station)
      m_station->SetElevationOffset(typed);
  }
  m_changed = true;
}

void CTSElevationAdjustDlg::OnZero()
{
  GiveOffset(0.0);
  m_changed = true;
}

void CTSElevationAdjustDlg::OnMatch()
{
  if (!m_station)
    return;
  // A control observation within the station's static precision limits. The observation record
  // carries no reading count or request flags: the station takes its own number of readings.
  SensorObservation observation;
  observation.horizontalPrecision = m_station->MaxAllowableStaticHorzPrecisions();
  observation.verticalPrecision = m_station->MaxAllowableStaticVertPrecisions();
  if (!m_station->MakeObservation(observation))
    return;
  // The offset without the implement's own elevation at the station's mount point. An offset of
  // 0.10 with a mount elevation of 0.02 gives a base of 0.08.
  const double base = m_implement
                          ? m_station->AdditionalElevationOffset() -
                                m_implement->GetElevation(static_cast<SensorMountPoint>(m_station->MountPosition()))
                          : m_station->AdditionalElevationOffset();
  CGeoPoint current;
  if (!m_station->GetPosition(current))
    return;
  const double currentElevation = current.Elevation();
  const double observedElevation = observation.point.Elevation();
  // An unset elevation acts as zero in the subtraction below, so a current elevation of 100.25
  // would shift the offset by about 100.
  if (currentElevation == kUnset || observedElevation == kUnset)
    return;
  // Removes the difference between the current and the observed elevation. With a base of 0.08, a
  // current 100.25 and an observed 100.20, the new offset is 0.08 - 0.05 = 0.03.
  GiveOffset(base - (currentElevation - observedElevation));
  m_changed = true;
}

LRESULT CTSElevationAdjustDlg::OnNewPosition(WPARAM, LPARAM)
{
  CGeoPoint position;
  // The position serves only as a test that the station has one; the elevations shown come from
  // the implement. If an edge can't be computed, its last value stays on display, whereas without
  // a station position both are unset.
  if (m_station && m_station->GetPosition(position)) {
    CGeoPoint edge;
    if (m_implement && m_implement->SingleEdge()) {
      if (m_implement->GetPrimaryPOI(edge, true))
        m_left.m_value = edge.Elevation();
    } else if (m_implement) {
      if (m_implement->LeftEdge(edge, true, false))
        m_left.m_value = edge.Elevation();
      CGeoPoint right;
      if (m_implement->RightEdge(right, true, false))
        m_right.m_value = right.Elevation();
    }
  } else {
    m_left.m_value = kUnset;
    m_right.m_value = kUnset;
  }
  Redisplay(m_left);
  Redisplay(m_right);
  return 0;
}

int CTSElevationAdjustDlg::LaunchStatusDlg()
{
  if (!m_station || !m_statusDlg)
    return kCancelledResult;
  if (!m_station->CommsConnected()) {
    m_station->OpenComms(true);
    CConnectingToSensorDlg* connecting = m_station->ConnectionDialog(Text(IDS_APP_TITLE), this);
    // A null connecting dialog counts as cancelled.
    const INT_PTR result = connecting ? connecting->DoModal() : IDCANCEL;
    if (result != IDOK) {
      const bool connected = m_station->CommsConnected();
      m_station->CloseComms();
      if (!connected)
        return kCancelledResult;
    }
  }
  return ShowStatusDlg(m_statusDlg);
}

// Sends nothing to the station, which already holds every accepted change.
void CTSElevationAdjustDlg::OnOK()
{
  UpdateData(TRUE);
  CSensorAdjustDlg::OnOK();
}

void CTSElevationAdjustDlg::OnCancel()
{
  UpdateData(TRUE);
  // Compared with the station itself rather than with m_changed, so values moved and then set back
  // to where they started raise no question. Without a station this is true, which also keeps the
  // restoring code below from using a null pointer.
  const bool unchanged = !m_station || (m_station->AdditionalElevationOffset() == m_startOffset &&
                                        m_station->ElevationLowerValveGain() == m_startLower &&
                                        m_station->ElevationRaiseValveGain() == m_startRaise);
  if (!unchanged && V21MessageBox(L"", Text(IDS_SAVE_CHANGES), MB_YESNO | MB_ICONQUESTION, this) == IDNO) {
    // Answering No puts the entry values back. A gain that was kNoGain on entry is skipped, since
    // that marker is not a gain to set.
    if (m_startLower != kNoGain)
      m_station->SetElevationLowerValveGain(m_startLower);
    if (m_startRaise != kNoGain)
      m_station->SetElevationRaiseValveGain(m_startRaise);
    m_station->SetElevationOffset(m_startOffset);
    m_changed = false;
  }
  CSensorAdjustDlg::OnCancel();
}

void CTSElevationAdjustDlg::OnPaint()
{
  // Constructing the paint DC validates the window's update region; without it Windows would keep
  // sending WM_PAINT.
  CPaintDC dc(this);
}

void CTSElevationAdjustDlg::OnDestroy()
{
  // Detached before the controls go, so that the station no longer has this dialog to notify while
  // its edits and knob are being destroyed.
  if (m_attached && m_station)
    m_station->Detach(this);
  m_attached = false;
  EndControls();
  CSensorAdjustDlg::OnDestroy();
}
