#include "dovrel/dialogs/APSSensorCalibrationDlg.h"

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

namespace {

const std::string kNoType;

} // namespace

BEGIN_MESSAGE_MAP(CAPSSensorCalibrationDlg, CSensorAdjustDlg)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_BN_CLICKED(CAPSSensorCalibrationDlg::kOk, &CAPSSensorCalibrationDlg::OnButtonOk)
ON_BN_CLICKED(CAPSSensorCalibrationDlg::kCancel, &CAPSSensorCalibrationDlg::OnButtonCancel)
ON_BN_CLICKED(CAPSSensorCalibrationDlg::kSetPitch, &CAPSSensorCalibrationDlg::OnButtonSetPitch)
ON_BN_CLICKED(CAPSSensorCalibrationDlg::kSetRoll, &CAPSSensorCalibrationDlg::OnButtonSetRoll)
ON_BN_CLICKED(CAPSSensorCalibrationDlg::kTitle, &CAPSSensorCalibrationDlg::OnButtonTitle)
ON_CBN_SELENDOK(CAPSSensorCalibrationDlg::kOrientation, &CAPSSensorCalibrationDlg::OnSelendokComboOrientation)
ON_CBN_SELENDOK(CAPSSensorCalibrationDlg::kFilter, &CAPSSensorCalibrationDlg::OnSelendokComboFilterLevel)
ON_EN_CHANGE(CAPSSensorCalibrationDlg::kPitch, &CAPSSensorCalibrationDlg::OnEnChangeEditSensorPitch)
ON_EN_CHANGE(CAPSSensorCalibrationDlg::kRoll, &CAPSSensorCalibrationDlg::OnEnChangeEditSensorRoll)
ON_EN_CHANGE(CAPSSensorCalibrationDlg::kPitchOffset, &CAPSSensorCalibrationDlg::OnEnChangeEditSensorPitchOffset)
ON_EN_CHANGE(CAPSSensorCalibrationDlg::kRollOffset, &CAPSSensorCalibrationDlg::OnEnChangeEditSensorRollOffset)
END_MESSAGE_MAP()

CAPSSensorCalibrationDlg::CAPSSensorCalibrationDlg(vendrak::CInclinometerSensor* sensor, CString name,
                                                   bool softwareOffsets, CWnd* parent, UINT centreControlId)
    : CSensorAdjustDlg(nullptr, IDD, parent, centreControlId), m_pSensor(sensor), m_bSoftwareOffsets(softwareOffsets),
      m_name(name)
{
}

CAPSSensorCalibrationDlg::CAPSSensorCalibrationDlg(IGravitySensor*, CString name, bool softwareOffsets, CWnd* parent,
                                                   UINT centreControlId)
    : CAPSSensorCalibrationDlg(static_cast<vendrak::CInclinometerSensor*>(nullptr), name, softwareOffsets, parent,
                               centreControlId)
{
}

CAPSSensorCalibrationDlg::CAPSSensorCalibrationDlg(CAPSInclinometer*, CString name, bool softwareOffsets, CWnd* parent,
                                                   UINT centreControlId)
    : CAPSSensorCalibrationDlg(static_cast<vendrak::CInclinometerSensor*>(nullptr), name, softwareOffsets, parent,
                               centreControlId)
{
}

CAPSSensorCalibrationDlg::~CAPSSensorCalibrationDlg() = default;

void CAPSSensorCalibrationDlg::DoDataExchange(CDataExchange* pDX)
{
  const bool was = m_writing;
  m_writing = true;
  CSensorAdjustDlg::DoDataExchange(pDX);
  m_c.Exchange(pDX);
  m_writing = was;
}

const std::string& CAPSSensorCalibrationDlg::SensorType() const
{
  return m_pSensor ? m_pSensor->GetType() : kNoType;
}

bool CAPSSensorCalibrationDlg::FilterLevelsOfType() const
{
  return !m_pSensor || IsType(SensorType(), {"acs360", "acs80"});
}

BOOL CAPSSensorCalibrationDlg::OnInitDialog()
{
  m_writing = true;
  CSensorAdjustDlg::OnInitDialog();
  m_bEnabled = true;
  SetOKCancelButtons(kOk, kCancel);
  inclinometerdlg::CalibrationControls::SetLabels(*this);

  m_c.FillFilter(m_pSensor != nullptr, !FilterLevelsOfType());
  if (m_pSensor)
    m_pSensor->SyncConfig();
  PopulateComboSensorOrientation();
  LoadConfig();

  m_initial = m_config;
  m_initialTerminate = m_config.terminate ? 1 : 0;
  UpdateButtonTitle();

  m_c.MakeSetButtons(this);
  m_c.setPitch->ShowWindow(SW_HIDE);
  m_c.setRoll->ShowWindow(SW_HIDE);
  for (CEdit* edit : std::initializer_list<CEdit*>{&m_c.pitch, &m_c.roll, &m_c.serial, &m_c.name})
    edit->SetReadOnly(TRUE);

  if (m_pSensor) {
    m_c.check.ShowWindow(SW_HIDE);
    ToggleControlsEnabled(false);
  }
  if (CWnd* title = GetDlgItem(kTitle))
    title->EnableWindow(TRUE);
  m_c.ShowValues(m_writing);
  m_writing = false;
  m_bActive = true;
  SetTimer(1, kTimerMs, nullptr);
  return TRUE;
}


void CAPSSensorCalibrationDlg::PopulateComboSensorOrientation()
{
  inclinometerdlg::FillByType(m_c.orientation, SensorType());
}

void CAPSSensorCalibrationDlg::UpdateButtonTitle()
{
  CString node;
  if (m_pSensor)
    node.Format(L"Node %i, ID %i", static_cast<int>(m_pSensor->GetNodeID()),
                static_cast<int>(m_pSensor->GetSensorID()));
  CString title;
  title.Format(L"Sensor Calibration (%s)", node.GetString());
  SetTitle(kTitle, title);
}

void CAPSSensorCalibrationDlg::LoadConfig()
{
  const bool was = m_writing;
  m_writing = true;
  if (m_pSensor) {
    m_pSensor->SyncConfig();
    m_config.orientation = static_cast<int>(m_pSensor->GetOrientation());
    m_config.filterLevel = m_pSensor->GetFilterLevel();
    m_serialNumber = m_pSensor->GetSerialNumber();
    m_config.terminate = false;
    // The offsets the sensor holds, so that a save that follows does not wipe its calibration.
    if (!m_bSoftwareOffsets) {
      m_config.pitchOffset = m_pSensor->GetPitchOffset();
      m_config.rollOffset = m_pSensor->GetRollOffset();
    }
  }
  CString serial;
  serial.Format(L"%03i-%05i", static_cast<int>(m_serialNumber / 100000), static_cast<int>(m_serialNumber % 100000));
  m_c.serial.SetWindowText(serial);
  m_c.name.SetWindowText(m_name);
  if (m_bSoftwareOffsets) {
    m_config.pitchOffset = 0.0;
    m_config.rollOffset = 0.0;
    if (m_pSensor)
      m_pSensor->SetOffsets(0.0, 0.0);
  } else {
    m_softwarePitchOffset = m_config.pitchOffset * kDegree;
    m_softwareRollOffset = m_config.rollOffset * kDegree;
  }
  // The deltas count from the offsets just loaded.
  m_pitchDelta = 0.0;
  m_rollDelta = 0.0;
  m_c.pitchOffset.m_value = m_softwarePitchOffset;
  m_c.rollOffset.m_value = m_softwareRollOffset;
  Redisplay(m_c.pitchOffset);
  Redisplay(m_c.rollOffset);
  m_c.check.SetCheck(m_config.terminate ? BST_CHECKED : BST_UNCHECKED);
  SelectByData(m_c.filter, static_cast<DWORD_PTR>(static_cast<int>(m_config.filterLevel)));
  SelectByData(m_c.orientation, static_cast<DWORD_PTR>(m_config.orientation));
  m_writing = was;
}

void CAPSSensorCalibrationDlg::SaveConfig()
{
  m_config.filterLevel = SelectedData(m_c.filter);
  m_config.orientation = static_cast<int>(SelectedData(m_c.orientation));
  if (m_bSoftwareOffsets) {
    m_config.pitchOffset = 0.0;
    m_config.rollOffset = 0.0;
    m_softwarePitchOffset = m_c.pitchOffset.m_value;
    m_softwareRollOffset = m_c.rollOffset.m_value;
    m_pitchDelta = 0.0;
    m_rollDelta = 0.0;
  } else {
    m_config.pitchOffset = static_cast<float>(m_c.pitchOffset.m_value / kDegree);
    m_config.rollOffset = static_cast<float>(m_c.rollOffset.m_value / kDegree);
  }
  m_config.terminate = m_c.check.GetCheck() == BST_CHECKED;
  if (m_pSensor)
    m_pSensor->SetFilterOrientationOffsets(m_config.filterLevel, static_cast<std::uint8_t>(m_config.orientation),
                                           m_bSoftwareOffsets ? 0.0 : m_config.pitchOffset,
                                           m_bSoftwareOffsets ? 0.0 : m_config.rollOffset);
}

bool CAPSSensorCalibrationDlg::SensorAngle(Axis axis, double& out) const
{
  if (!m_pSensor)
    return false;
  float value = 0.0f;
  if (!(axis == Axis::Pitch ? m_pSensor->GetPitch(value) : m_pSensor->GetRoll(value)))
    return false;
  // A reading that is no number or infinite (a damaged frame) is none: it would make the offsets
  // no number, and an infinite pitch is never wrapped into one turn.
  if (!std::isfinite(value))
    return false;
  out = value;
  return true;
}

void CAPSSensorCalibrationDlg::OnTimer(UINT_PTR)
{
  m_c.ShowSetButtons();
  if (!m_pSensor)
    return;
  m_pSensor->SyncConfig();
  double pitch = kEmpty, roll = kEmpty;
  const bool pitchValid = SensorAngle(Axis::Pitch, pitch);
  const bool rollValid = SensorAngle(Axis::Roll, roll);
  const bool online = m_pSensor->IsOnline() && !m_pSensor->GetType().empty();
  if (online != m_bEnabled) {
    ToggleControlsEnabled(online);
    PopulateComboSensorOrientation();
    LoadConfig();
  }
  if (m_bSoftwareOffsets) {
    if (pitchValid)
      pitch += m_softwarePitchOffset;
    if (rollValid)
      roll += m_softwareRollOffset;
  }
  if (!m_bSettingPitch) {
    double shown = kEmpty;
    if (pitchValid) {
      shown = pitch + m_pitchDelta;
      // Into (-pi, pi] by whole turns.
      while (shown > kTurn / 2)
        shown -= kTurn;
      while (shown <= -kTurn / 2)
        shown += kTurn;
    }
    m_c.pitch.m_value = shown;
    if (m_bActive)
      Redisplay(m_c.pitch);
  }
  if (!m_bSettingRoll) {
    m_c.roll.m_value = rollValid ? roll + m_rollDelta : kEmpty;
    if (m_bActive)
      Redisplay(m_c.roll);
  }
}


void CAPSSensorCalibrationDlg::ToggleSetting(Axis axis)
{
  bool& setting = axis == Axis::Pitch ? m_bSettingPitch : m_bSettingRoll;
  bool& other = axis == Axis::Pitch ? m_bSettingRoll : m_bSettingPitch;
  setting = !setting;
  other = false;
  m_c.PaintSetButtons(m_bSettingPitch, m_bSettingRoll);
  m_c.SetEditModes(axis == Axis::Pitch, setting);
  m_c.ShowValues(m_writing);
}

void CAPSSensorCalibrationDlg::OnButtonSetPitch()
{
  ToggleSetting(Axis::Pitch);
}

void CAPSSensorCalibrationDlg::OnButtonSetRoll()
{
  ToggleSetting(Axis::Roll);
}


void CAPSSensorCalibrationDlg::TrueAngleTyped(Axis axis)
{
  if (m_writing || !(axis == Axis::Pitch ? m_bSettingPitch : m_bSettingRoll))
    return;
  inclinometerdlg::CalibrationAngleEdit& value = axis == Axis::Pitch ? m_c.pitch : m_c.roll;
  inclinometerdlg::CalibrationAngleEdit& offset = axis == Axis::Pitch ? m_c.pitchOffset : m_c.rollOffset;
  const double software = axis == Axis::Pitch ? m_softwarePitchOffset : m_softwareRollOffset;
  const double typed = inclinometerdlg::CalibrationControls::Typed(value);
  value.m_value = typed;
  double reading = 0.0;
  if (typed == kEmpty || !SensorAngle(axis, reading))
    return;
  if (m_bSoftwareOffsets)
    reading += software;
  double& delta = axis == Axis::Pitch ? m_pitchDelta : m_rollDelta;
  delta = typed - reading;
  offset.m_value = software + delta;
  Redisplay(offset);
}

void CAPSSensorCalibrationDlg::OffsetTyped(Axis axis)
{
  if (m_writing)
    return;
  inclinometerdlg::CalibrationAngleEdit& offset = axis == Axis::Pitch ? m_c.pitchOffset : m_c.rollOffset;
  offset.m_value = inclinometerdlg::CalibrationControls::Typed(offset);
  if (offset.m_value == kEmpty)
    return;
  (axis == Axis::Pitch ? m_pitchDelta : m_rollDelta) =
      offset.m_value - (axis == Axis::Pitch ? m_softwarePitchOffset : m_softwareRollOffset);
}

void CAPSSensorCalibrationDlg::OnEnChangeEditSensorPitch()
{
  TrueAngleTyped(Axis::Pitch);
}

void CAPSSensorCalibrationDlg::OnEnChangeEditSensorRoll()
{
  TrueAngleTyped(Axis::Roll);
}

void CAPSSensorCalibrationDlg::OnEnChangeEditSensorPitchOffset()
{
  OffsetTyped(Axis::Pitch);
}

void CAPSSensorCalibrationDlg::OnEnChangeEditSensorRollOffset()
{
  OffsetTyped(Axis::Roll);
}

void CAPSSensorCalibrationDlg::OnSelendokComboOrientation()
{
  if (m_bOrientationGuard)
    return;
  SaveConfig();
  m_bOrientationGuard = true;
  LoadConfig();
  m_bOrientationGuard = false;
}

void CAPSSensorCalibrationDlg::OnSelendokComboFilterLevel()
{
  if (m_bFilterGuard)
    return;
  SaveConfig();
  m_bFilterGuard = true;
  LoadConfig();
  m_bFilterGuard = false;
}

void CAPSSensorCalibrationDlg::ToggleControlsEnabled(bool on)
{
  const bool reload = on && m_pSensor && m_pSensor->GetSerialNumber() != m_serialNumber;
  m_bEnabled = on;
  m_c.Enable(*this, OkButton(), on);
  m_c.check.EnableWindow(on ? TRUE : FALSE);
  m_c.filter.EnableWindow(on && FilterLevelsOfType() ? TRUE : FALSE);
  if (on)
    m_c.PaintSetButtons(m_bSettingPitch, m_bSettingRoll);
  if (reload) {
    PopulateComboSensorOrientation();
    UpdateButtonTitle();
    LoadConfig();
  }
}


void CAPSSensorCalibrationDlg::Redisplay(CQuantityEdit& edit)
{
  sensordlg::Redisplay(edit, m_writing);
}

void CAPSSensorCalibrationDlg::OnButtonOk()
{
  if (m_c.pitchOffset.m_value == kEmpty || m_c.rollOffset.m_value == kEmpty) {
    V21MessageBox(L"", L"Null value not allowed", MB_OK | MB_ICONSTOP, this);
    return;
  }
  SaveConfig();
  OnOK();
}

void CAPSSensorCalibrationDlg::OnButtonCancel()
{
  const bool changed = m_config.pitchOffset != m_initial.pitchOffset ||
                       m_config.rollOffset != m_initial.rollOffset || m_config.filterLevel != m_initial.filterLevel ||
                       m_config.orientation != m_initial.orientation ||
                       (m_config.terminate ? 1 : 0) != m_initialTerminate;
  if (changed) {
    if (V21MessageBox(L"", L"Save changes ?", MB_YESNO | MB_ICONQUESTION, this) == IDYES) {
      SaveConfig();
    } else {
      m_config = m_initial;
      m_config.terminate = m_initialTerminate == 1;
      // The sensor gets back the offsets it had (held at zero in software-offset mode).
      if (m_pSensor)
        m_pSensor->SetFilterOrientationOffsets(m_initial.filterLevel, static_cast<std::uint8_t>(m_initial.orientation),
                                               m_bSoftwareOffsets ? 0.0 : m_initial.pitchOffset,
                                               m_bSoftwareOffsets ? 0.0 : m_initial.rollOffset);
    }
  }
  OnCancel();
}

void CAPSSensorCalibrationDlg::OnDestroy()
{
  KillTimer(1);
  m_c.DeleteSetButtons();
  m_bActive = false;
  CSensorAdjustDlg::OnDestroy();
}
