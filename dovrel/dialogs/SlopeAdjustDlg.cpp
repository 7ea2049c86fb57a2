/*
 * Runs the dialog in which the operator adjusts the slope sensors, the slope valve gain, the fixed
 * cross slope and the rotation or heading offset. On opening it notes the values in force, then a
 * worker thread posts a message whenever the implement signals new data or a wait times out, and
 * the UI thread refreshes the rows from the sensors. At most one row is tuned at a time:
 * m_knobMode names it, keeps the refresh off it and decides which change handler acts. Gain, slope
 * and offset changes take effect while the dialog is open, so Cancel has to put the entry values
 * back, whereas the slope lock is applied on OK.
 */
#include "dovrel/dialogs/SlopeAdjustDlg.h"

#include "dovrel/dialogs/DialogParts.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/implement/KnobEmuButtonDlg.h"
#include "dovrel/implement/RotationSensor.h"
#include "dovrel/implement/ValveControlInterface.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/totalstation/TotalStation.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "pemvis/ConnectingToSensorDlg.h"
#include "platform/base/WinTime.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "tessam/GeoPoint.h"
#include "zentha/GeoTypes.h"
#include "zentha/Geodesy.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cwchar>

using namespace sensordlg;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Limit for slopes dialled with the knob: 45 degrees either way, which is a grade of 100 per cent.
constexpr double kQuarterTurn = kPi / 4;
constexpr int kNoCount = kNoKnobCount;

// String-table texts of the dialog.
enum : UINT {
  IDS_ADJUST_SLOPE = 16700,
  IDS_SET = 16701,
  IDS_SURVEY = 16702,
  IDS_GPS_INFO = 16703,
  IDS_HEADING_OFFSET = 16704,
  IDS_LEFT_MAIN_SLOPE = 16705,
  IDS_RIGHT_MAIN_SLOPE = 16706,
  IDS_BODY_CROSS_SLOPE = 16707,
  IDS_NULL_NOT_ALLOWED = 16708,
  IDS_SAVE_CHANGES = 16709,
};

// The comparison is exact, so "no value" must be assigned as GEO_UNSET itself and never be the
// result of arithmetic. Test with this before calculating with an edit's value.
bool Unset(double v)
{
  return v == GEO_UNSET;
}

} // namespace

// The edit-change handlers run for the dialog's own writes as well as for typing. They tell the
// cases apart by m_knobMode, which must name their row, and by m_writing.
BEGIN_MESSAGE_MAP(CSlopeAdjustDlg, CSensorAdjustDlg)
ON_WM_DESTROY()
ON_BN_CLICKED(CSlopeAdjustDlg::kOk, &CSlopeAdjustDlg::OnOK)
ON_BN_CLICKED(CSlopeAdjustDlg::kCancel, &CSlopeAdjustDlg::OnCancel)
ON_BN_CLICKED(CSlopeAdjustDlg::kGainSet, &CSlopeAdjustDlg::OnGainSet)
ON_BN_CLICKED(CSlopeAdjustDlg::kCrossSet, &CSlopeAdjustDlg::OnCrossSet)
ON_BN_CLICKED(CSlopeAdjustDlg::kMainSet, &CSlopeAdjustDlg::OnMainSet)
ON_BN_CLICKED(CSlopeAdjustDlg::kBladeSet, &CSlopeAdjustDlg::OnBladeSet)
ON_BN_CLICKED(CSlopeAdjustDlg::kFixedSet, &CSlopeAdjustDlg::OnFixedSet)
ON_BN_CLICKED(CSlopeAdjustDlg::kRotationSet, &CSlopeAdjustDlg::OnRotationSet)
ON_BN_CLICKED(CSlopeAdjustDlg::kSurvey, &CSlopeAdjustDlg::OnSurvey)
ON_BN_CLICKED(CSlopeAdjustDlg::kInfo, &CSlopeAdjustDlg::OnInfo)
ON_BN_CLICKED(CSlopeAdjustDlg::kAuxInfo, &CSlopeAdjustDlg::OnAuxInfo)
ON_EN_CHANGE(CSlopeAdjustDlg::kGainEdit, &CSlopeAdjustDlg::OnChangeGain)
ON_EN_CHANGE(CSlopeAdjustDlg::kCrossEdit, &CSlopeAdjustDlg::OnChangeCross)
ON_EN_CHANGE(CSlopeAdjustDlg::kMainEdit, &CSlopeAdjustDlg::OnChangeMain)
ON_EN_CHANGE(CSlopeAdjustDlg::kBladeEdit, &CSlopeAdjustDlg::OnChangeBlade)
ON_EN_CHANGE(CSlopeAdjustDlg::kFixedEdit, &CSlopeAdjustDlg::OnChangeFixed)
ON_EN_CHANGE(CSlopeAdjustDlg::kRotationEdit, &CSlopeAdjustDlg::OnChangeRotation)
ON_MESSAGE(CKnobEmuButtonDlg::kKnobMessage, &CSlopeAdjustDlg::OnKnob)
ON_MESSAGE(CSlopeAdjustDlg::kNewDataMessage, &CSlopeAdjustDlg::OnNewData)
END_MESSAGE_MAP()

CSlopeAdjustDlg::CSlopeAdjustDlg(CSlopeSensor* cross, CSlopeSensor* main, CSlopeSensor* blade,
                                 CRotationSensor* rotation, CImplement* implement, bool showSurvey,
                                 CWnd* parent, UINT centreControlId)
    : CSensorAdjustDlg(implement, IDD, parent, centreControlId), m_crossSensor(cross), m_mainSensor(main),
      m_bladeSensor(blade), m_rotationSensor(rotation), m_showSurvey(showSurvey),
      m_units(CQuantityUnits::LocalInstance())
{
  for (CQuantityEdit* edit :
       {static_cast<CQuantityEdit*>(&m_gain), static_cast<CQuantityEdit*>(&m_cross),
        static_cast<CQuantityEdit*>(&m_main), static_cast<CQuantityEdit*>(&m_blade),
        static_cast<CQuantityEdit*>(&m_fixed), static_cast<CQuantityEdit*>(&m_rotation)})
    edit->SetUnits(m_units);
  // Gain has its own marker for "no value" because it is an integer; the other edits use
  // GEO_UNSET. Both markers keep an empty row from being stepped by the knob or sent.
  m_gain.m_value = kNoCount;
  for (CSlopeAdjustGradeEdit* edit : {&m_cross, &m_main, &m_blade, &m_fixed}) {
    edit->m_value = GEO_UNSET;
    edit->SetPrecision(2);
  }
  m_rotation.m_value = GEO_UNSET;
  m_rotation.SetDecimals(1);
}

CSlopeAdjustDlg::~CSlopeAdjustDlg()
{
  // The thread and the knob are ended here as well as in OnDestroy. Both places may run, since
  // StopUpdateThread does nothing the second time.
  StopUpdateThread();
  EndKnob();
  sensordlg::DeleteButtons(m_buttons);
  CQuantityUnits::DestroyLocalInstance(m_units);
}

void CSlopeAdjustDlg::SetAllowSlopeSet(bool cross, bool main, bool blade)
{
  m_allowCross = cross;
  m_allowMain = main;
  m_allowBlade = blade;
}

void CSlopeAdjustDlg::SetGPS(CGPS* gps, CSensorStatusDlg* status)
{
  m_gps = gps;
  m_statusDlg = status;
}

void CSlopeAdjustDlg::SetAuxGPS(CGPS* gps, CSensorStatusDlg* status)
{
  m_auxGps = gps;
  m_auxStatusDlg = status;
}

void CSlopeAdjustDlg::SetTotalstation(CTotalStation* station, CSensorStatusDlg* status)
{
  // Shares m_statusDlg with SetGPS, so the later of the two calls decides the status dialog.
  // OnInfo prefers the GPS when both sensors are set.
  m_station = station;
  m_statusDlg = status;
}

double CSlopeAdjustDlg::True2PerpSlope(double trueSlope, double mainSlope, double rotation)
{
  return CImplement::True2PerpSlope(trueSlope, mainSlope, rotation);
}

void CSlopeAdjustDlg::DoDataExchange(CDataExchange* pDX)
{
  CSensorAdjustDlg::DoDataExchange(pDX);
  DDX_IntegerControl(pDX, kGainEdit, m_gain);
  DDX_PercentGradeControl(pDX, kCrossEdit, m_cross);
  DDX_PercentGradeControl(pDX, kMainEdit, m_main);
  DDX_PercentGradeControl(pDX, kBladeEdit, m_blade);
  DDX_PercentGradeControl(pDX, kFixedEdit, m_fixed);
  DDX_SignedDegreesControl(pDX, kRotationEdit, m_rotation);
  // The lock box has no click handler: m_locked follows it only when the controls are saved, which
  // is why OnOK saves before it looks at m_locked.
  if (pDX->m_bSaveAndValidate)
    m_locked = IsDlgButtonChecked(kLockedCheck) == BST_CHECKED;
  else
    CheckDlgButton(kLockedCheck, m_locked ? BST_CHECKED : BST_UNCHECKED);
}

VU21BitmapButton* CSlopeAdjustDlg::Button(UINT id) const
{
  return FindButton(m_buttons, id);
}

void CSlopeAdjustDlg::Show(UINT id, bool show)
{
  ShowControl(*this, m_buttons, id, show);
}

void CSlopeAdjustDlg::Highlight(UINT id, bool on)
{
  sensordlg::Highlight(Button(id), on, m_normalFace);
}

BOOL CSlopeAdjustDlg::OnInitDialog()
{
  CSensorAdjustDlg::OnInitDialog();
  CString title = Text(IDS_ADJUST_SLOPE);
  SetTitle(kTitle, title);
  SetOKCancelButtons(kOk, kCancel);

  // 1. The buttons, made in code with their texts.
  const CString set = Text(IDS_SET);
  const UINT setIds[] = {kGainSet, kCrossSet, kMainSet, kBladeSet, kFixedSet, kRotationSet};
  for (int i = 0; i < 6; ++i)
    m_buttons[i] = new VU21BitmapButton(this, setIds[i], set, kDefaultColour, kDefaultColour, kDefaultColour,
                                        nullptr, kDefaultColour, 0, false);
  m_buttons[6] = new VU21BitmapButton(this, kSurvey, Text(IDS_SURVEY), kDefaultColour, kDefaultColour,
                                      kDefaultColour, nullptr, kDefaultColour, 0, false);
  const CString info = m_statusDlg ? m_statusDlg->InfoButtonString() : CString();
  m_buttons[7] = new VU21BitmapButton(this, kInfo, info, kDefaultColour, kDefaultColour, kDefaultColour,
                                      nullptr, kDefaultColour, 0, false);
  m_buttons[8] = new VU21BitmapButton(this, kAuxInfo, Text(IDS_GPS_INFO), kDefaultColour, kDefaultColour,
                                      kDefaultColour, nullptr, kDefaultColour, 0, false);
  // Taken before any button is highlighted, because this is the colour Highlight gets for putting
  // a button back to normal.
  m_normalFace = m_buttons[0]->FaceColor();

  // 2. The info buttons.
  Show(kAuxInfo, !m_bodyOffsets && m_auxGps && m_auxStatusDlg);
  Show(kInfo, m_statusDlg != nullptr);
  Show(kSurvey, m_showSurvey);

  // 3. Valve gain on entry.
  if (m_valves)
    m_entryGain = m_valves->SlopeValveGain();
  else if (m_crossSensor->CanSetValveGain())
    m_entryGain = m_crossSensor->SlopeValveGain();
  else
    m_entryGain = kNoGain;
  // The row appears only if something can report a gain and the creator has not switched it off.
  // The entry gain is kept either way, so OnOK and OnCancel still compare against it.
  const bool gainRow = m_entryGain != kNoGain && !m_noValveGain;
  m_gain.m_value = m_entryGain == kNoGain ? kNoCount : m_entryGain;
  Show(kGainEdit, gainRow);
  Show(kGainLabel, gainRow);
  Show(kGainSet, gainRow);

  // 4. Offsets on entry.
  m_entryCross = m_crossSensor->GetOffset(true);
  m_entryMain = m_mainSensor->GetOffset(true);
  m_entryBlade = m_bladeSensor->GetOffset(true);
  double rotationOffset = 0.0;
  // A missing or failed reading counts as an offset of 0.0, so this value alone does not tell
  // whether the sensor gave one.
  m_entryRotation =
      m_rotationSensor && m_rotationSensor->GetRotationSensorOffset(rotationOffset) ? rotationOffset : 0.0;

  // 5. Fixed slope on entry.
  double fixed = GEO_UNSET;
  // A slope already locked in the cross sensor wins. Otherwise the field starts from the present
  // slope: the line between the implement's edges in edge mode, or else the cross sensor's
  // reading. If neither is available it stays GEO_UNSET, and OnOK then refuses to lock it.
  if (m_crossSensor->LockedSlope(fixed, false)) {
    m_locked = true;
  } else {
    m_locked = false;
    fixed = GEO_UNSET;
    if (m_edgeCrossSlope) {
      EdgeLineSlope(fixed);
    } else if (m_crossSensor->SlopeValid() && m_crossSensor->GetSlope(fixed)) {
      double main = 0.0, rotation = 0.0;
      // The conversion to a perpendicular slope is made only when main slope and rotation are both
      // known and not zero; otherwise the measured cross slope is taken as it is.
      if (m_mainSensor->SlopeValid() && m_mainSensor->GetSlope(main) && m_rotationSensor &&
          m_rotationSensor->GetRotation(rotation) && main != 0.0 && rotation != 0.0)
        fixed = True2PerpSlope(fixed, main, rotation);
    } else {
      fixed = GEO_UNSET;
    }
  }
  m_entryFixed = fixed;
  m_fixed.m_value = fixed;

  // 6. No knob; every edit read-only.
  m_knobMode = KNOB_NONE;

  // 7. The rotation row.
  if (m_gpsHeadingOffset) {
    // With a GPS heading offset the rotation row is reused: it shows and edits the receiver's yaw
    // offset, and ShowData no longer refreshes it from the rotation sensor.
    SetDlgItemText(kRotationLabel, Text(IDS_HEADING_OFFSET));
    double yaw = GEO_UNSET;
    if (m_gps && m_gps->GetYawOffset(yaw, false))
      m_entryYaw = yaw;
    m_rotation.m_value = m_entryYaw;
  } else {
    const bool rotationRow = m_implement && m_implement->Rotates() && !m_noRotation && !m_bodyOffsets;
    Show(kRotationEdit, rotationRow);
    Show(kRotationLabel, rotationRow);
    Show(kRotationSet, rotationRow);
  }

  // 8. The main, third and cross rows.
  Show(kMainSet, m_mainSensor->CanSetSlope() && m_allowMain);
  if (!m_mainSensor->InUse()) {
    Show(kMainEdit, false);
    Show(kMainLabel, false);
  }
  // In edge mode the rows swap sources: the cross row shows the slope between the implement's
  // edges, and the third row shows the cross sensor as body cross slope. Its Set button therefore
  // depends on the cross sensor, not the blade sensor.
  if (m_edgeCrossSlope) {
    SetDlgItemText(kBladeLabel, Text(IDS_BODY_CROSS_SLOPE));
    Show(kBladeSet, m_crossSensor->CanSetSlope() && m_allowBlade);
  } else {
    const bool bladeInUse = m_bladeSensor->InUse();
    Show(kBladeSet, m_bladeSensor->CanSetSlope() && bladeInUse && m_allowBlade);
    if (!bladeInUse) {
      Show(kBladeEdit, false);
      if (!m_bodyOffsets)
        Show(kBladeLabel, false);
      // Without a blade sensor there is no right-hand row, so the left and right labels of step 9
      // must not be applied.
      m_leftAndRight = false;
    }
  }
  Show(kCrossSet, m_allowCross && m_crossSensor->CanSetSlope());

  // 9. Options.
  if (m_showSurvey)
    Show(kLockedCheck, false);
  if (m_noValveGain) {
    Show(kGainEdit, false);
    Show(kGainLabel, false);
    Show(kGainSet, false);
  }
  if (m_leftAndRight) {
    SetDlgItemText(kMainLabel, Text(IDS_LEFT_MAIN_SLOPE));
    SetDlgItemText(kBladeLabel, Text(IDS_RIGHT_MAIN_SLOPE));
  }
  if (m_hideLocked) {
    Show(kLockedCheck, false);
    Show(kFixedEdit, false);
    Show(kFixedLabel, false);
    Show(kFixedSet, false);
  }

  // 10. The knob, the update thread, the first values.
  m_knob = new CKnobEmuButtonDlg(this, false);
  // A knob window that cannot be created is deleted at once and the dialog goes on without it.
  // Code that uses the knob must therefore allow for a null m_knob.
  if (m_knob->CreateVertical()) {
    m_knobWindow = m_knob->m_hWnd;
    m_knob->Hide();
  } else {
    delete m_knob;
    m_knob = nullptr;
  }
  // Must follow the steps above, which fill the members: this writes the entry values and m_locked
  // to the controls.
  UpdateData(FALSE);
  for (CQuantityEdit* edit :
       {static_cast<CQuantityEdit*>(&m_gain), static_cast<CQuantityEdit*>(&m_cross),
        static_cast<CQuantityEdit*>(&m_main), static_cast<CQuantityEdit*>(&m_blade),
        static_cast<CQuantityEdit*>(&m_fixed), static_cast<CQuantityEdit*>(&m_rotation)})
    edit->SetReadOnly(TRUE);
  // Validity is checked only at opening; a rotation that becomes valid later does not enable the
  // button.
  if (m_rotationSensor && !m_gpsHeadingOffset && !m_rotationSensor->RotationValid())
    if (VU21BitmapButton* button = Button(kRotationSet))
      button->EnableBitmapButton(false);

  m_stopEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  // The thread gets copies of the handles and the timeout instead of the dialog, so it never
  // touches members that the UI thread is changing.
  const HWND window = m_hWnd;
  const HANDLE data = m_implement ? m_implement->ChangeEvent() : nullptr;
  const HANDLE stop = m_stopEvent;
  const DWORD timeout = m_updateTimeoutMs;
  m_updateThread = std::thread([window, data, stop, timeout] {
    for (;;) {
      // The stop event comes first because the wait reports the lowest signalled index: if stop
      // and new data arrive together, the thread ends. Without an implement only the stop event is
      // waited for, and refreshes come from the timeout alone.
      const HANDLE handles[2] = {stop, data};
      const DWORD result = ::WaitForMultipleObjects(data ? 2 : 1, handles, FALSE, timeout);
      if (result == WAIT_OBJECT_0)
        return;
      // Leaving on failure keeps the loop from spinning, as a wait on a bad handle would fail
      // again immediately. A timeout is not a failure and goes on to post a refresh.
      if (result == WAIT_FAILED)
        return;
      ::PostMessageW(window, kNewDataMessage, 0, 0);
    }
  });
  ShowData();
  return TRUE;
}

bool CSlopeAdjustDlg::EdgeLineSlope(double& slope)
{
  // On failure the argument is left untouched. OnInitDialog relies on this to keep GEO_UNSET when
  // an edge position is missing.
  if (!m_implement)
    return false;
  CGeoPoint left, right;
  if (!m_implement->LeftEdge(left, true, false) || !m_implement->RightEdge(right, true, false))
    return false;
  slope = geo_gradient(left.Grid(), right.Grid());
  return true;
}

void CSlopeAdjustDlg::Redisplay(CQuantityEdit& edit)
{
  sensordlg::Redisplay(edit, m_writing);
}

LRESULT CSlopeAdjustDlg::OnNewData(WPARAM, LPARAM)
{
  ShowData();
  return 0;
}

void CSlopeAdjustDlg::ShowData()
{
  double value = 0.0;
  // Each row is skipped while it is being tuned; otherwise a refresh would overwrite the figure
  // the operator is typing or dialling. The gain and fixed slope rows are not measurements and are
  // not refreshed here at all.
  if (m_knobMode != KNOB_ROTATION && !m_gpsHeadingOffset && m_rotationSensor) {
    m_rotation.m_value =
        m_rotationSensor->RotationValid() && m_rotationSensor->GetRotation(value) ? value : GEO_UNSET;
    Redisplay(m_rotation);
  }
  // An invalid or failed reading gives GEO_UNSET, so the row does not go on showing an old slope.
  const auto slopeOf = [&value](CSlopeSensor* sensor) {
    return sensor->SlopeValid() && sensor->GetSlope(value) ? value : GEO_UNSET;
  };
  if (m_knobMode != KNOB_CROSS) {
    if (m_edgeCrossSlope)
      m_cross.m_value = EdgeLineSlope(value) ? value : GEO_UNSET;
    else
      m_cross.m_value = slopeOf(m_crossSensor);
    Redisplay(m_cross);
  }
  if (m_knobMode != KNOB_MAIN) {
    m_main.m_value = slopeOf(m_mainSensor);
    Redisplay(m_main);
  }
  if (m_knobMode != KNOB_BLADE && (!m_gpsHeadingOffset || m_edgeCrossSlope)) {
    m_blade.m_value = slopeOf(m_edgeCrossSlope ? m_crossSensor : m_bladeSensor);
    Redisplay(m_blade);
  }
}

CSlopeAdjustDlg::Row CSlopeAdjustDlg::RowOf(int mode)
{
  switch (mode) {
  case KNOB_GAIN:
    return {kGainEdit, kGainSet};
  case KNOB_CROSS:
    return {kCrossEdit, kCrossSet};
  case KNOB_MAIN:
    return {kMainEdit, kMainSet};
  case KNOB_BLADE:
    return {kBladeEdit, kBladeSet};
  case KNOB_FIXED:
    return {kFixedEdit, kFixedSet};
  case KNOB_ROTATION:
    return {kRotationEdit, kRotationSet};
  default:
    return {0, 0};
  }
}

CQuantityEdit* CSlopeAdjustDlg::EditOf(int mode)
{
  switch (mode) {
  case KNOB_GAIN:
    return &m_gain;
  case KNOB_CROSS:
    return &m_cross;
  case KNOB_MAIN:
    return &m_main;
  case KNOB_BLADE:
    return &m_blade;
  case KNOB_FIXED:
    return &m_fixed;
  case KNOB_ROTATION:
    return &m_rotation;
  default:
    return nullptr;
  }
}

void CSlopeAdjustDlg::ToggleMode(int mode)
{
  // Remembered first because EndMode clears m_knobMode. Pressing Set on the active row therefore
  // only leaves it, while pressing it on another row moves over: from main to cross, main stops
  // calibrating before cross starts.
  const int previous = m_knobMode;
  EndMode();
  if (previous != mode)
    EnterMode(mode);
}

// The sensor of a calibrating row.
static CSlopeSensor* CalibratingSensor(int mode, CSlopeSensor* cross, CSlopeSensor* main, CSlopeSensor* blade,
                                       bool edge)
{
  // The sensor must be the one whose slope the row shows, hence the cross sensor for the third row
  // in edge mode. Gain, fixed slope and rotation calibrate nothing and give null.
  switch (mode) {
  case CSlopeAdjustDlg::KNOB_CROSS:
    return cross;
  case CSlopeAdjustDlg::KNOB_MAIN:
    return main;
  case CSlopeAdjustDlg::KNOB_BLADE:
    return edge ? cross : blade;
  default:
    return nullptr;
  }
}

void CSlopeAdjustDlg::EndMode()
{
  // Makes the call harmless when no row is active, so the closing paths can use it without
  // checking.
  if (m_knobMode == KNOB_NONE)
    return;
  if (CSlopeSensor* sensor =
          CalibratingSensor(m_knobMode, m_crossSensor, m_mainSensor, m_bladeSensor, m_edgeCrossSlope))
    sensor->StopCalibration();
  // Knob steps closer together than the gain pause were shown but not sent: the last one shown
  // reaches the valves when the dialling ends.
  if (m_knobMode == KNOB_GAIN && m_gain.m_value != kNoCount && m_gain.m_value != m_sentGain)
    SendGain(m_gain.m_value);
  // Button and edit are looked up by m_knobMode, so it may be cleared only after this.
  Highlight(RowOf(m_knobMode).set, false);
  if (CQuantityEdit* edit = EditOf(m_knobMode))
    edit->SetReadOnly(TRUE);
  HideKnob();
  m_knobMode = KNOB_NONE;
}

void CSlopeAdjustDlg::EnterMode(int mode)
{
  const Row row = RowOf(mode);
  // A mode without a row, such as KNOB_NONE, has control id 0 and is ignored.
  if (!row.edit)
    return;
  m_knobMode = mode;
  // Forgets the count of the previous row, so the first knob message only sets a new starting
  // point and movement made in between does not jump the value.
  m_lastKnobCount = kNoCount;
  Highlight(row.set, true);
  if (CQuantityEdit* edit = EditOf(mode))
    edit->SetReadOnly(FALSE);
  ShowKnobBeside(row.edit);
  if (CSlopeSensor* sensor =
          CalibratingSensor(mode, m_crossSensor, m_mainSensor, m_bladeSensor, m_edgeCrossSlope))
    sensor->StartCalibration();
  // The gain may be without a value because the operator emptied the field earlier. The knob can
  // step only from a known gain, so the present one is fetched.
  if (mode == KNOB_GAIN && m_gain.m_value == kNoCount) {
    const unsigned short gain = PresentGain();
    if (gain != kNoGain) {
      m_gain.m_value = gain;
      Redisplay(m_gain);
    }
  }
}

void CSlopeAdjustDlg::ShowKnobBeside(UINT editId)
{
  sensordlg::ShowKnobBeside(m_knob, m_knobWindow, GetDlgItem(static_cast<int>(editId)));
}

void CSlopeAdjustDlg::HideKnob()
{
  if (m_knob && ::IsWindow(m_knobWindow))
    m_knob->Hide();
}

void CSlopeAdjustDlg::EndKnob()
{
  sensordlg::EndKnob(m_knobWindow, m_knob);
}

unsigned short CSlopeAdjustDlg::PresentGain()
{
  // The valve interface takes precedence over the cross sensor. SendGain and OnInitDialog choose
  // in the same order; keep the three alike, or the gain would be read from one place and written
  // to another.
  if (m_valves)
    return m_valves->SlopeValveGain();
  if (m_crossSensor->CanSetValveGain())
    return m_crossSensor->SlopeValveGain();
  return kNoGain;
}

void CSlopeAdjustDlg::SendGain(int gain)
{
  // Recorded so that EndMode can tell whether the last gain shown still has to be sent.
  m_sentGain = gain;
  if (m_valves)
    m_valves->SetSlopeValveGain(static_cast<WORD>(gain));
  else if (m_crossSensor->CanSetValveGain())
    m_crossSensor->SetSlopeValveGain(static_cast<unsigned short>(gain));
}

LRESULT CSlopeAdjustDlg::OnKnob(WPARAM wParam, LPARAM)
{
  if (!wParam)
    return 0;
  // The knob reports a running count, not a step, so the movement is the difference from the last
  // message: counts of 40 and then 43 give a step of 3.
  const int count = *reinterpret_cast<const int*>(wParam);
  const DWORD now = ::GetTickCount();
  if (m_lastKnobCount == kNoCount) {
    m_lastKnobCount = count;
    m_lastKnobTime = now;
    return 0;
  }
  const int d = count - m_lastKnobCount;
  // The unsigned subtraction stays right when the tick count wraps round to zero. The time is
  // renewed by every message, so steady dialling sends nothing until a gap exceeds the pause: with
  // a pause of 200 ms, steps 150 ms apart are only shown, and the next step after 300 ms is sent.
  const bool paused = m_gainPauseMs != 0 && now - m_lastKnobTime <= m_gainPauseMs;
  m_lastKnobCount = count;
  m_lastKnobTime = now;
  if (d == 0)
    return 0;
  switch (m_knobMode) {
  case KNOB_GAIN:
    if (m_gain.m_value != kNoCount) {
      // Stops at the ends of the range: at gain 0 a step of -3 leaves 0.
      m_gain.m_value = std::clamp(m_gain.m_value + d, 0, kMaxGain);
      Redisplay(m_gain);
      if (!paused)
        SendGain(m_gain.m_value);
      m_changed = true;
    }
    break;
  case KNOB_CROSS:
  case KNOB_MAIN:
  case KNOB_BLADE:
  case KNOB_FIXED: {
    // The cast holds because the edits of these four modes are all CSlopeAdjustGradeEdit; a mode
    // added here must use that type too.
    auto* edit = static_cast<CSlopeAdjustGradeEdit*>(EditOf(m_knobMode));
    if (!Unset(edit->m_value)) {
      // One knob step is a tenth of a per cent of grade, turned into an angle before it is added.
      // Ten steps from level give atan(0.01), about 0.01 radians or 1.00 per cent. Nothing is sent
      // from here: the sensor is set by the row's change handler, which runs when the text is
      // rewritten.
      edit->m_value = std::clamp(edit->m_value + std::atan(d / 1000.0), -kQuarterTurn, kQuarterTurn);
      Redisplay(*edit);
    }
    break;
  }
  case KNOB_ROTATION:
    if (!Unset(m_rotation.m_value)) {
      // A step is 0.1 degree for the GPS heading offset and a whole degree for the rotation
      // sensor, so 5 steps add 0.5 or 5 degrees. The sum is held in radians and is not limited.
      m_rotation.m_value += (m_gpsHeadingOffset ? d * 0.1 : d) * kPi / 180.0;
      Redisplay(m_rotation);
    }
    break;
  default:
    break;
  }
  return 0;
}

template <class Edit> void CSlopeAdjustDlg::ReadTyped(Edit& edit)
{
  // While the dialog writes the text itself, the member already holds the exact value; reading the
  // rounded text back would lose precision. The calling handler still goes on and passes the
  // member to the sensor.
  if (m_writing)
    return;
  CString text;
  edit.GetWindowText(text);
  edit.m_value = edit.Parse(text.GetString());
}

void CSlopeAdjustDlg::ReadTypedGain()
{
  if (m_writing)
    return;
  CString text;
  m_gain.GetWindowText(text);
  // An empty field means no value, not zero, so clearing it to type a new number does not send a
  // gain of 0. Text without a leading number does read as 0.
  if (text.IsEmpty()) {
    m_gain.m_value = kNoCount;
    return;
  }
  // Held within the int range short of the no-value as read (a long), so a number past it is
  // not wrapped round before OnChangeGain limits it.
  const long typed = std::wcstol(text.GetString(), nullptr, 10);
  m_gain.m_value = static_cast<int>(std::clamp<long>(typed, INT_MIN, kNoCount - 1));
}

void CSlopeAdjustDlg::OnChangeGain()
{
  // Unlike the slope handlers this one stops on the dialog's own writes, because OnKnob sends the
  // gain itself and spaces the steps out; going on here would defeat the pause.
  if (m_knobMode != KNOB_GAIN || m_writing)
    return; // the knob sends its own steps
  ReadTypedGain();
  if (m_gain.m_value == kNoCount)
    return;
  // A number outside the range is limited and the field corrected, so what is shown is what is
  // sent: typing -5 shows and sends 0.
  const int limited = std::clamp(m_gain.m_value, 0, kMaxGain);
  if (limited != m_gain.m_value) {
    m_gain.m_value = limited;
    Redisplay(m_gain);
  }
  SendGain(limited);
  m_changed = true;
}

void CSlopeAdjustDlg::OnChangeCross()
{
  // Outside its own mode the text changes only through ShowData's refreshes, which must not be
  // taken for a slope entered by the operator.
  if (m_knobMode != KNOB_CROSS)
    return;
  ReadTyped(m_cross);
  if (Unset(m_cross.m_value))
    return;
  if (m_crossSensor->CanSetMeasuredSlope())
    m_crossSensor->SetMeasuredSlope(-m_cross.m_value);
  m_changed = true;
}

void CSlopeAdjustDlg::OnChangeMain()
{
  if (m_knobMode != KNOB_MAIN)
    return;
  ReadTyped(m_main);
  if (Unset(m_main.m_value))
    return;
  if (m_mainSensor->CanSetMeasuredSlope())
    m_mainSensor->SetMeasuredSlope(m_main.m_value);
  m_changed = true;
}

void CSlopeAdjustDlg::OnChangeBlade()
{
  if (m_knobMode != KNOB_BLADE)
    return;
  ReadTyped(m_blade);
  if (Unset(m_blade.m_value))
    return;
  if (m_edgeCrossSlope && m_gps) {
    m_gps->SetBodySlope(m_blade.m_value + 0.001);
    ::Sleep(m_bodySlopePauseMs);
    m_gps->SetBodySlope(-m_blade.m_value);
  } else if (m_bladeSensor->CanSetMeasuredSlope()) {
    m_bladeSensor->SetMeasuredSlope(m_blade.m_value);
  }
  m_changed = true;
}

void CSlopeAdjustDlg::OnChangeFixed()
{
  if (m_knobMode != KNOB_FIXED)
    return;
  ReadTyped(m_fixed);
  // Only the member changes here; the fixed slope reaches the cross sensor in OnOK, and only if it
  // is locked.
  m_changed = true;
}

void CSlopeAdjustDlg::OnChangeRotation()
{
  if (m_knobMode != KNOB_ROTATION)
    return;
  ReadTyped(m_rotation);
  if (Unset(m_rotation.m_value))
    return;
  if (m_gpsHeadingOffset) {
    if (m_gps)
      m_gps->SetYawOffset(m_rotation.m_value);
  } else {
    double r = 0.0;
    // The operator enters the true rotation and the sensor is given the difference from its own
    // reading: 12 degrees entered against a reading of 10 sets an offset of 2. Without a reading
    // nothing is set.
    if (m_rotationSensor && m_rotationSensor->GetRotation(r))
      m_rotationSensor->SetRotationSensorOffset(m_rotation.m_value - r);
  }
  m_changed = true;
}

void CSlopeAdjustDlg::OnSurvey()
{
  double main = 0.0, rotation = 0.0, cross = 0.0;
  // A main slope or rotation that cannot be read counts as zero, so the survey still works on an
  // implement without those sensors. Only a missing cross slope or implement prevents the fixed
  // slope from being set.
  if (!(m_mainSensor->SlopeValid() && m_mainSensor->GetSlope(main)))
    main = 0.0;
  if (!(m_implement && m_implement->Rotates() && m_rotationSensor && m_rotationSensor->GetRotation(rotation)))
    rotation = 0.0;
  if (m_crossSensor->GetSlope(cross) && m_implement) {
    const double fixed = True2PerpSlope(cross, main, rotation);
    m_implement->SetFixedCrossSlope(fixed);
    if (m_showSurvey) {
      m_fixed.m_value = fixed;
      Redisplay(m_fixed);
    }
  }
  m_changed = true;
}

bool CSlopeAdjustDlg::InfoButton(CPositionSensor* sensor, CSensorStatusDlg* status)
{
  if (!sensor)
    return false;
  // An unconnected sensor is opened first, with the connection dialog running meanwhile. If the
  // operator gives up without choosing simulation, communication is closed again and no status is
  // shown.
  if (sensor->GetCommsState() != COMMS_CONNECTED) {
    CConnectingToSensorDlg* connecting = sensor->ConnectionDialog(sensor->Name(), this);
    sensor->OpenComms(true);
    if (connecting && connecting->DoModal() != IDOK && !connecting->SimulationChosen()) {
      sensor->CloseComms();
      return false;
    }
  }
  sensor->StartFastPositioning();
  ShowStatusDlg(status);
  return true;
}

void CSlopeAdjustDlg::OnInfo()
{
  if (m_gps)
    InfoButton(m_gps, m_statusDlg);
  else
    InfoButton(m_station, m_statusDlg);
}

void CSlopeAdjustDlg::OnAuxInfo()
{
  InfoButton(m_auxGps, m_auxStatusDlg);
}

void CSlopeAdjustDlg::StopAndCancelCalibration()
{
  // Covers all three sensors, not just the one of the active row, since calibrations of rows left
  // earlier may still be waiting to be cancelled.
  for (CSlopeSensor* sensor : {m_crossSensor, m_mainSensor, m_bladeSensor}) {
    sensor->StopCalibration();
    sensor->CancelCalibration();
  }
}

void CSlopeAdjustDlg::OnOK()
{
  // 1. Save the controls; a locked slope needs a value.
  Save();
  // Checked before anything is ended or applied, so after the message the dialog stays open with
  // the active row and its calibration as they were.
  if (m_locked && Unset(m_fixed.m_value)) {
    V21MessageBox(L"", Text(IDS_NULL_NOT_ALLOWED), MB_ICONSTOP, this);
    return;
  }
  // 2. End the mode and any calibration.
  EndMode();
  StopAndCancelCalibration();
  // 3. The lock.
  if (m_locked)
    m_crossSensor->SetLockedSlope(true, m_fixed.m_value);
  else
    m_crossSensor->SetLockedSlope(false);
  // 4. Compare with the entry values.
  if (m_crossSensor->GetOffset(true) != m_entryCross || m_mainSensor->GetOffset(true) != m_entryMain)
    m_changed = true;
  if (!m_edgeCrossSlope) {
    if (m_bladeSensor->GetOffset(true) != m_entryBlade)
      m_changed = true;
    double rotation = 0.0;
    if (m_rotationSensor && m_rotationSensor->GetRotationSensorOffset(rotation) &&
        rotation != m_entryRotation)
      m_changed = true;
    if (m_entryGain != kNoGain && PresentGain() != m_entryGain)
      m_changed = true;
  }
  if (m_gpsHeadingOffset && m_rotation.m_value != m_entryYaw)
    m_changed = true;
  if (m_fixed.m_value != m_entryFixed)
    m_changed = true;
  // 5. The receiver's offsets.
  if (m_gps) {
    double value = 0.0;
    m_gps->GetSlopeOffset(value, true);
    m_gps->GetPitchOffset(value, true);
    // An empty heading field leaves the receiver's yaw offset alone. The value is set before the
    // offset is read below, so that reading follows the new setting.
    if (m_gpsHeadingOffset && !Unset(m_rotation.m_value))
      m_gps->SetYawOffset(m_rotation.m_value);
    m_gps->GetYawOffset(value, true);
    if (m_bodyOffsets) {
      m_gps->GetBodySlopeOffset(value, true);
      m_gps->GetBodyPitchOffset(value, true);
      m_gps->GetBodyYawOffset(value, true);
      // A frame sensor is the third IMU beside blade and body.
      if (m_gps->Using3IMU()) {
        m_gps->GetFrameSlopeOffset(value, true);
        m_gps->GetFramePitchOffset(value, true);
        m_gps->GetFrameYawOffset(value, true);
      }
    }
    m_changed = true;
  }
  // 6. Close.
  CSensorAdjustDlg::OnOK();
}

void CSlopeAdjustDlg::OnCancel()
{
  Save();
  StopAndCancelCalibration();
  // Values are compared with those found on entry instead of using m_changed, so a change that was
  // undone by hand does not bring up the question.
  bool differs = m_fixed.m_value != m_entryFixed;
  if (m_entryGain != kNoGain && !m_edgeCrossSlope && PresentGain() != m_entryGain)
    differs = true;
  double rotation = 0.0;
  if (!m_edgeCrossSlope && m_rotationSensor && m_rotationSensor->GetRotationSensorOffset(rotation) &&
      rotation != m_entryRotation)
    differs = true;
  if (m_crossSensor->CanSetMeasuredSlope() && m_crossSensor->GetOffset(true) != m_entryCross)
    differs = true;
  if (m_mainSensor->CanSetMeasuredSlope() && m_mainSensor->GetOffset(true) != m_entryMain)
    differs = true;
  if (m_bladeSensor->CanSetMeasuredSlope() && m_bladeSensor->GetOffset(true) != m_entryBlade)
    differs = true;
  if (m_gpsHeadingOffset && m_rotation.m_value != m_entryYaw)
    differs = true;
  if (!differs) {
    EndMode();
    CSensorAdjustDlg::OnCancel();
    return;
  }
  if (V21MessageBox(L"", Text(IDS_SAVE_CHANGES), MB_YESNO | MB_ICONQUESTION, this) == IDYES) {
    // OnOK may refuse to close when the slope is locked without a value; the dialog then stays
    // open.
    OnOK();
    return;
  }
  // Has to precede the restoring: it may send a gain still held back, which would otherwise
  // overwrite the entry gain sent next.
  EndMode();
  if (m_entryGain != kNoGain && !m_edgeCrossSlope)
    SendGain(m_entryGain);
  if (m_implement)
    m_implement->SetFixedCrossSlope(m_entryFixed);
  if (!m_edgeCrossSlope && m_rotationSensor)
    m_rotationSensor->SetRotationSensorOffset(m_entryRotation);
  if (m_crossSensor->CanSetMeasuredSlope())
    m_crossSensor->SetInitialOffset(m_entryCross);
  if (m_mainSensor->CanSetMeasuredSlope())
    m_mainSensor->SetInitialOffset(m_entryMain);
  if (!m_edgeCrossSlope && m_bladeSensor->CanSetMeasuredSlope())
    m_bladeSensor->SetInitialOffset(m_entryBlade);
  // An entry yaw that could not be read is not written back, since GEO_UNSET is a marker and not
  // an angle.
  if (m_gpsHeadingOffset && m_gps && !Unset(m_entryYaw))
    m_gps->SetYawOffset(m_entryYaw);
  m_changed = false;
  CSensorAdjustDlg::OnCancel();
}

void CSlopeAdjustDlg::StopUpdateThread()
{
  // The order matters: signal, wait for the thread to end, then close the handle, which must not
  // be closed while the thread waits on it. The join cannot deadlock on the UI thread, because the
  // worker posts its messages and does not wait for them to be handled.
  if (m_stopEvent)
    ::SetEvent(m_stopEvent);
  if (m_updateThread.joinable())
    m_updateThread.join();
  if (m_stopEvent) {
    ::CloseHandle(m_stopEvent);
    // Clearing the handle keeps a second call from signalling or closing it again.
    m_stopEvent = nullptr;
  }
}

void CSlopeAdjustDlg::OnDestroy()
{
  // The update thread ends before anything of the dialog goes.
  StopUpdateThread();
  EndKnob();
  sensordlg::DeleteButtons(m_buttons);
  CSensorAdjustDlg::OnDestroy();
}
