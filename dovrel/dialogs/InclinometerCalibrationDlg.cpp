/*
 * Drives the calibration dialog: a sensor configuration is loaded into the controls, a timer shows
 * live angles, and typed values become offset changes. The base class reaches the sensor through
 * virtual calls, which the hub subclass answers from its sensor object. A shown angle is the raw
 * reading plus the configured offset plus a pending change, and SaveConfig folds that change into
 * the configuration it sends out. While m_writing is true, the edits' change handlers ignore
 * notifications, because the dialog itself is writing.
 */
#include "dovrel/dialogs/InclinometerCalibrationDlg.h"

#include "dovrel/dialogs/DialogParts.h"
#include "dovrel/dialogs/InclinometerDlgParts.h"
#include "dovrel/vendrak/AttitudeSensor.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/V21MessageBox.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"

#include <cmath>

using inclinometerdlg::IsType;
using inclinometerdlg::SelectByData;
using inclinometerdlg::SelectedData;

// Every command reaches its operation through the virtual table, so a subclass may override any.
BEGIN_MESSAGE_MAP(CInclinometerCalibrationDlg, CSensorAdjustDlg)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_BN_CLICKED(Ids::kOk, &CInclinometerCalibrationDlg::OnButtonOk)
ON_BN_CLICKED(Ids::kCancel, &CInclinometerCalibrationDlg::OnButtonCancel)
ON_BN_CLICKED(Ids::kSetPitch, &CInclinometerCalibrationDlg::OnButtonSetPitch)
ON_BN_CLICKED(Ids::kSetRoll, &CInclinometerCalibrationDlg::OnButtonSetRoll)
ON_BN_CLICKED(Ids::kTitle, &CInclinometerCalibrationDlg::OnButtonTitle)
ON_CBN_SELENDOK(Ids::kOrientation, &CInclinometerCalibrationDlg::OnSelendokComboOrientation)
ON_CBN_SELENDOK(Ids::kFilter, &CInclinometerCalibrationDlg::OnSelendokComboFilterLevel)
ON_EN_CHANGE(Ids::kPitch, &CInclinometerCalibrationDlg::OnEnChangeEditSensorPitch)
ON_EN_CHANGE(Ids::kRoll, &CInclinometerCalibrationDlg::OnEnChangeEditSensorRoll)
ON_EN_CHANGE(Ids::kPitchOffset, &CInclinometerCalibrationDlg::OnEnChangeEditSensorPitchOffset)
ON_EN_CHANGE(Ids::kRollOffset, &CInclinometerCalibrationDlg::OnEnChangeEditSensorRollOffset)
END_MESSAGE_MAP()

CInclinometerCalibrationDlg::CInclinometerCalibrationDlg(CString attachedTo, CWnd* parent, UINT centreControlId)
    : CSensorAdjustDlg(nullptr, IDD, parent, centreControlId), m_attachedTo(attachedTo)
{
}

CInclinometerCalibrationDlg::~CInclinometerCalibrationDlg() = default;

void CInclinometerCalibrationDlg::DoDataExchange(CDataExchange* pDX)
{
  // The earlier value is put back rather than false, because the first exchange runs inside
  // OnInitDialog, which is still writing edits itself.
  const bool was = m_writing;
  m_writing = true;
  CSensorAdjustDlg::DoDataExchange(pDX);
  m_c.Exchange(pDX);
  m_writing = was;
}

// The order matters: the base call binds the controls, the lists are filled before LoadConfig
// selects in them, and the Set buttons exist before ToggleControlsEnabled enables and paints them.
BOOL CInclinometerCalibrationDlg::OnInitDialog()
{
  m_writing = true;
  CSensorAdjustDlg::OnInitDialog();
  m_bEnabled = true;
  SetOKCancelButtons(Ids::kOk, Ids::kCancel);
  inclinometerdlg::CalibrationControls::SetLabels(*this);
  m_c.FillFilter(IsType(GetType(), {"acs360", "acs80", "kelvrun", "kelvrund"}), false);

  PopulateComboSensorOrientation();
  m_c.check.ShowWindow(SW_HIDE);
  LoadConfig();
  // Cancel compares with this copy and can put it back.
  m_opening = m_config;

  CString node;
  node.Format(L"Node %i, ID %i", static_cast<int>(GetNodeID()), static_cast<int>(GetSensorID()));
  CString title;
  title.Format(L"Sensor Calibration (%s)", node.GetString());
  SetTitle(Ids::kTitle, title);

  m_c.MakeSetButtons(this);
  ToggleControlsEnabled(IsOnline());
  m_writing = false;
  m_bActive = true;
  SetTimer(1, kTimerMs, nullptr);
  return TRUE;
}

void CInclinometerCalibrationDlg::PopulateComboSensorOrientation()
{
  inclinometerdlg::FillByType(m_c.orientation, GetType());
}

// Fills m_config from the sensor, then the controls from m_config. Fields that GetSensorConfig
// leaves alone, as the hub's does with the offsets, keep what a caller set through
// InclinometerConfig.
void CInclinometerCalibrationDlg::LoadConfig()
{
  const bool was = m_writing;
  m_writing = true;
  const unsigned long serial = GetSerialNumber();
  CString text;
  // The serial number is split before its last five digits: 1234567 is shown as 012-34567.
  text.Format(L"%03i-%05i", static_cast<int>(serial / 100000), static_cast<int>(serial % 100000));
  m_c.serial.SetWindowText(text);
  GetSensorConfig(m_config);
  m_c.name.SetWindowText(m_attachedTo);
  m_c.pitchOffset.m_value = m_config.pitchOffset;
  m_c.rollOffset.m_value = m_config.rollOffset;
  Redisplay(m_c.pitchOffset);
  Redisplay(m_c.rollOffset);
  SelectByData(m_c.filter, static_cast<DWORD_PTR>(static_cast<int>(m_config.filterLevel)));
  SelectByData(m_c.orientation, static_cast<DWORD_PTR>(m_config.orientation));
  m_writing = was;
}

// Takes the offsets along with the two selections, so a change of filter or orientation also
// stores an offset typed earlier.
void CInclinometerCalibrationDlg::SaveConfig()
{
  m_config.filterLevel = SelectedData(m_c.filter);
  m_config.orientation = static_cast<int>(SelectedData(m_c.orientation));
  m_config.pitchOffset = m_c.pitchOffset.m_value;
  m_config.rollOffset = m_c.rollOffset.m_value;
  // The configured offsets now contain the pending changes. Kept, they would count twice: raw
  // 0.10, offset 0.05 and pending 0.03 would show 0.18 instead of 0.15.
  m_pendingPitch = 0.0;
  m_pendingRoll = 0.0;
  SetSensorConfig(m_config);
}

void CInclinometerCalibrationDlg::OnSelendokComboOrientation()
{
  // Drops a selection notice that arrives while the save for an earlier one is still running.
  if (m_bOrientationGuard)
    return;
  m_bOrientationGuard = true;
  SaveConfig();
  m_bOrientationGuard = false;
}

void CInclinometerCalibrationDlg::OnSelendokComboFilterLevel()
{
  if (m_bFilterGuard)
    return;
  m_bFilterGuard = true;
  SaveConfig();
  m_bFilterGuard = false;
}

// Follows the sensor's online state and refreshes the live angles; a failed reading leaves the
// last angle in place.
void CInclinometerCalibrationDlg::OnTimer(UINT_PTR)
{
  m_c.ShowSetButtons();
  if (IsOnline() != m_bEnabled)
    ToggleControlsEnabled(IsOnline());
  double raw = 0.0;
  // While Set is on for this axis, the edit holds the operator's true angle, which a live reading
  // would overwrite.
  if (GetSensorPitch(raw) && !m_bSetPitch) {
    m_c.pitch.m_value = raw + m_config.pitchOffset + m_pendingPitch;
    if (m_bActive)
      Redisplay(m_c.pitch);
  }
  if (GetSensorRoll(raw) && !m_bSetRoll) {
    m_c.roll.m_value = raw + m_config.rollOffset + m_pendingRoll;
    if (m_bActive)
      Redisplay(m_c.roll);
  }
}


// m_bEnabled records the state last applied, which the timer compares with IsOnline. The filter
// list is switched here because the shared Enable leaves it out.
void CInclinometerCalibrationDlg::ToggleControlsEnabled(bool on)
{
  m_bEnabled = on;
  m_c.Enable(*this, OkButton(), on);
  m_c.filter.EnableWindow(on ? TRUE : FALSE);
  if (on)
    m_c.PaintSetButtons(m_bSetPitch, !m_bSetPitch && m_bSetRoll);
}

// Pressing Set on one axis releases the other, so both flags are never true together; a second
// press on the same axis releases it.
void CInclinometerCalibrationDlg::ToggleSet(Axis axis)
{
  bool& set = axis == Axis::Pitch ? m_bSetPitch : m_bSetRoll;
  bool& other = axis == Axis::Pitch ? m_bSetRoll : m_bSetPitch;
  set = !set;
  other = false;
  m_c.PaintSetButtons(m_bSetPitch, !m_bSetPitch && m_bSetRoll);
  m_c.SetEditModes(axis == Axis::Pitch, set);
  m_c.ShowValues(m_writing);
}

void CInclinometerCalibrationDlg::OnButtonSetPitch()
{
  ToggleSet(Axis::Pitch);
}

void CInclinometerCalibrationDlg::OnButtonSetRoll()
{
  ToggleSet(Axis::Roll);
}


// Finds the offset that makes the present reading equal the typed angle. With raw 0.10, configured
// 0.02 and 0.15 typed, pending becomes 0.15 - 0.12 = 0.03 and the offset edit shows 0.05. m_config
// stays unchanged until SaveConfig.
void CInclinometerCalibrationDlg::TrueAngleTyped(Axis axis)
{
  if (m_writing || !(axis == Axis::Pitch ? m_bSetPitch : m_bSetRoll))
    return;
  inclinometerdlg::CalibrationAngleEdit& value = axis == Axis::Pitch ? m_c.pitch : m_c.roll;
  inclinometerdlg::CalibrationAngleEdit& offset = axis == Axis::Pitch ? m_c.pitchOffset : m_c.rollOffset;
  const double configured = axis == Axis::Pitch ? m_config.pitchOffset : m_config.rollOffset;
  const double typed = Ids::Typed(value);
  value.m_value = typed;
  double raw = 0.0;
  // A reading that is no number or infinite (a damaged frame) measures nothing: the offset stays.
  if (typed == kEmpty || !(axis == Axis::Pitch ? GetSensorPitch(raw) : GetSensorRoll(raw)) || raw == kEmpty ||
      !std::isfinite(raw))
    return;
  double& pending = axis == Axis::Pitch ? m_pendingPitch : m_pendingRoll;
  pending = typed - (raw + configured);
  offset.m_value = configured + pending;
  Redisplay(offset);
}

void CInclinometerCalibrationDlg::OffsetTyped(Axis axis)
{
  if (m_writing)
    return;
  inclinometerdlg::CalibrationAngleEdit& offset = axis == Axis::Pitch ? m_c.pitchOffset : m_c.rollOffset;
  offset.m_value = Ids::Typed(offset);
  if (offset.m_value == kEmpty)
    return;
  (axis == Axis::Pitch ? m_pendingPitch : m_pendingRoll) =
      offset.m_value - (axis == Axis::Pitch ? m_config.pitchOffset : m_config.rollOffset);
}

void CInclinometerCalibrationDlg::OnEnChangeEditSensorPitch()
{
  TrueAngleTyped(Axis::Pitch);
}

void CInclinometerCalibrationDlg::OnEnChangeEditSensorRoll()
{
  TrueAngleTyped(Axis::Roll);
}

void CInclinometerCalibrationDlg::OnEnChangeEditSensorPitchOffset()
{
  OffsetTyped(Axis::Pitch);
}

void CInclinometerCalibrationDlg::OnEnChangeEditSensorRollOffset()
{
  OffsetTyped(Axis::Roll);
}

void CInclinometerCalibrationDlg::Redisplay(CQuantityEdit& edit)
{
  sensordlg::Redisplay(edit, m_writing);
}

void CInclinometerCalibrationDlg::OnButtonOk()
{
  if (m_c.pitchOffset.m_value == kEmpty || m_c.rollOffset.m_value == kEmpty) {
    CString caption;
    caption.Format(L"Sensor Calibration (%s)", L"");
    V21MessageBox(caption, L"Null value not allowed", MB_OK | MB_ICONSTOP, this);
    return;
  }
  SaveConfig();
  OnOK();
}

// Compares stored configurations, so an offset that is typed but not yet saved raises no question
// by itself. Yes saves what the controls hold now; No restores the opening configuration in both
// the dialog and the sensor.
void CInclinometerCalibrationDlg::OnButtonCancel()
{
  if (!(m_config == m_opening)) {
    if (V21MessageBox(L"", L"Save changes ?", MB_YESNO | MB_ICONQUESTION, this) == IDYES) {
      SaveConfig();
    } else {
      m_config = m_opening;
      SetSensorConfig(m_opening);
    }
  }
  OnCancel();
}

void CInclinometerCalibrationDlg::OnDestroy()
{
  // The timer stops first, since its handler works with the buttons deleted next.
  KillTimer(1);
  m_c.DeleteSetButtons();
  m_bActive = false;
  CSensorAdjustDlg::OnDestroy();
}

// ---------------------------------------------------------------------------------------------
// The hub inclinometer

CVendrakInclinometerCalibrationDlg::CVendrakInclinometerCalibrationDlg(vendrak::CInclinometerSensor& sensor,
                                                                       CString title, CWnd* parent,
                                                                       UINT centreControlId)
    : CInclinometerCalibrationDlg(title, parent, centreControlId), m_sensor(sensor)
{
}

bool CVendrakInclinometerCalibrationDlg::IsOnline() const
{
  return m_sensor.IsOnline();
}

const std::string& CVendrakInclinometerCalibrationDlg::GetType() const
{
  return m_sensor.GetType();
}

// Keeps the low byte: 0x1234 becomes 0x34, which the title shows as 52.
unsigned long CVendrakInclinometerCalibrationDlg::GetNodeID() const
{
  return m_sensor.GetNodeID() & 0xFFu;
}

unsigned long CVendrakInclinometerCalibrationDlg::GetSensorID() const
{
  return m_sensor.GetSensorID() & 0xFFu;
}

unsigned long CVendrakInclinometerCalibrationDlg::GetSerialNumber() const
{
  return m_sensor.GetSerialNumber();
}

// The output is written only after a successful read, so on failure the caller's value survives.
bool CVendrakInclinometerCalibrationDlg::GetSensorPitch(double& pitch) const
{
  float value = 0.0f;
  if (!m_sensor.GetRollCompensatedPitch(value))
    return false;
  pitch = value;
  return true;
}

bool CVendrakInclinometerCalibrationDlg::GetSensorRoll(double& roll) const
{
  float value = 0.0f;
  if (!m_sensor.GetRoll(value))
    return false;
  roll = value;
  return true;
}

// A failed sync leaves config untouched. On success the offset fields are still not written: the
// dialog's values stay in force while the sensor's own are zeroed.
bool CVendrakInclinometerCalibrationDlg::GetSensorConfig(Config& config)
{
  if (!m_sensor.SyncConfig())
    return false;
  config.orientation = static_cast<int>(m_sensor.GetOrientation());
  config.filterLevel = m_sensor.GetFilterLevel();
  // The dialog calibrates against the sensor's unoffset readings.
  m_sensor.SetOffsets(0.0, 0.0);
  return true;
}

// The sensor is given zero offsets whatever config holds. The dialog adds the offsets to the
// readings itself, so sending them too would count them twice.
bool CVendrakInclinometerCalibrationDlg::SetSensorConfig(const Config& config)
{
  return m_sensor.SetFilterOrientationOffsets(config.filterLevel, static_cast<std::uint8_t>(config.orientation), 0.0,
                                              0.0);
}

// The number beside a text is the orientation value stored in the configuration, not its place in
// the list: the first four-way entry stands for 1. Types outside both groups get the base class's
// list.
void CVendrakInclinometerCalibrationDlg::PopulateComboSensorOrientation()
{
  static constexpr inclinometerdlg::OrientationItem kTwoWay[] = {{L"Label front / arrow right", 0},
                                                                  {L"Label back / arrow right", 1}};
  static constexpr inclinometerdlg::OrientationItem kFourWay[] = {{L"Label up, arrow forward", 1},
                                                                   {L"Label up, arrow left", 3},
                                                                   {L"Label up, arrow right", 0},
                                                                   {L"Label up, arrow backward", 2}};
  const std::string& type = GetType();
  if (IsType(type, {"acs360", "kelvrun"}))
    inclinometerdlg::Fill(m_c.orientation, kTwoWay);
  else if (IsType(type, {"acs80", "kelvrund"}))
    inclinometerdlg::Fill(m_c.orientation, kFourWay);
  else
    CInclinometerCalibrationDlg::PopulateComboSensorOrientation();
}
