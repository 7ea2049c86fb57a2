#include "dovrel/dialogs/APSSensorCalibrationDlg.h"

#include "dovrel/dialogs/DialogParts.h"
#include "dovrel/vendrak/AttitudeSensor.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/V21MessageBox.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"

#include <cmath>

using sensordlg::kDefaultColour;
using sensordlg::MakeTextButton;

namespace {

const std::string kNoType;

bool IsType(const std::string& type, std::initializer_list<const char*> names)
{
  for (const char* name : names)
    if (type == name)
      return true;
  return false;
}

// Selects the item whose data is `data`, or the first item when none has it.
void SelectByData(VU21ComboBox& combo, DWORD_PTR data)
{
  const int count = combo.GetCount();
  for (int i = 0; i < count; ++i)
    if (combo.GetItemData(i) == data) {
      combo.SetCurSel(i);
      return;
    }
  combo.SetCurSel(count > 0 ? 0 : -1);
}

DWORD SelectedData(VU21ComboBox& combo)
{
  const int selection = combo.GetCurSel();
  return selection < 0 ? 0 : static_cast<DWORD>(combo.GetItemData(selection));
}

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
  for (CCalibrationAngleEdit* edit : {&m_editPitch, &m_editRoll, &m_editPitchOffset, &m_editRollOffset})
    edit->m_value = kEmpty;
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

CAPSSensorCalibrationDlg::~CAPSSensorCalibrationDlg()
{
  delete m_pSetPitch;
  delete m_pSetRoll;
}

void CAPSSensorCalibrationDlg::DoDataExchange(CDataExchange* pDX)
{
  const bool was = m_writing;
  m_writing = true;
  CSensorAdjustDlg::DoDataExchange(pDX);
  DDX_SignedDegreesControl(pDX, kPitch, m_editPitch);
  DDX_SignedDegreesControl(pDX, kRoll, m_editRoll);
  DDX_SignedDegreesControl(pDX, kPitchOffset, m_editPitchOffset);
  DDX_SignedDegreesControl(pDX, kRollOffset, m_editRollOffset);
  DDX_NameControl(pDX, kSerial, m_editSerial);
  DDX_NameControl(pDX, kName, m_editName);
  DDX_Control(pDX, kOrientation, m_comboOrientation);
  DDX_Control(pDX, kFilter, m_comboFilter);
  DDX_Control(pDX, kTerminate, m_checkTerminate);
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
  SetDlgItemText(16191, L"Attached To:");
  SetDlgItemText(16144, L"Serial #:");
  SetDlgItemText(16209, L"Orientation:");
  SetDlgItemText(16069, L"Filtering:");
  SetDlgItemText(16214, L"Pitch:");
  SetDlgItemText(16252, L"Roll:");
  SetDlgItemText(16216, L"Offset:");
  SetDlgItemText(16255, L"Offset:");
  SetDlgItemText(kTerminate, L"Terminate:");

  PopulateComboFilter();
  if (m_pSensor)
    m_pSensor->SyncConfig();
  PopulateComboSensorOrientation();
  LoadConfig();

  m_initial = m_config;
  m_initialTerminate = m_config.terminate ? 1 : 0;
  UpdateButtonTitle();

  m_pSetPitch = MakeTextButton(this, kSetPitch, L"Set");
  m_pSetRoll = MakeTextButton(this, kSetRoll, L"Set");
  m_pSetPitch->ShowWindow(SW_HIDE);
  m_pSetRoll->ShowWindow(SW_HIDE);
  for (CEdit* edit : std::initializer_list<CEdit*>{&m_editPitch, &m_editRoll, &m_editSerial, &m_editName})
    edit->SetReadOnly(TRUE);

  if (m_pSensor) {
    m_checkTerminate.ShowWindow(SW_HIDE);
    ToggleControlsEnabled(false);
  }
  if (CWnd* title = GetDlgItem(kTitle))
    title->EnableWindow(TRUE);
  ShowValues();
  m_writing = false;
  m_bActive = true;
  SetTimer(1, kTimerMs, nullptr);
  return TRUE;
}

void CAPSSensorCalibrationDlg::PopulateComboFilter()
{
  m_comboFilter.ResetContent();
  m_comboFilter.AddString(L"0 (Off)", 0, 0);
  if (!FilterLevelsOfType())
    return;
  const bool hubLevels = m_pSensor != nullptr;
  const DWORD data[4] = {hubLevels ? 50u : 10u, hubLevels ? 130u : 5u, hubLevels ? 190u : 2u, hubLevels ? 250u : 1u};
  const wchar_t* texts[4] = {L"1 (Light)", L"2", L"3", L"4 (Heavy)"};
  for (int i = 0; i < 4; ++i)
    m_comboFilter.AddString(texts[i], 0, data[i]);
}

void CAPSSensorCalibrationDlg::PopulateComboSensorOrientation()
{
  struct Item {
    const wchar_t* text;
    DWORD code;
  };
  static const Item kTwoWay[] = {{L"Label left", 0}, {L"Label right", 1}};
  static const Item kFourWay[] = {{L"Label up, arrow forward", 0},
                                  {L"Label up, arrow left", 1},
                                  {L"Label up, arrow right", 2},
                                  {L"Label up, arrow backward", 3}};
  static const Item kAnyWay[] = {
      {L"Label up / arrow forward", 12},    {L"Label up / arrow right", 13},    {L"Label right / arrow forward", 16},
      {L"Label right / arrow up", 17},      {L"Label left / arrow forward", 18}, {L"Label left / arrow up", 19},
      {L"Label back / arrow up", 22},       {L"Label back / arrow right", 23},  {L"Label down / arrow forward", 14},
      {L"Label down / arrow right", 15},    {L"Label front / arrow up", 20},    {L"Label front / arrow right", 21}};
  const std::string& type = SensorType();
  m_comboOrientation.ResetContent();
  auto fill = [this](const auto& items) {
    for (const Item& item : items) {
      const int index = m_comboOrientation.AddString(item.text, 0, item.code);
      // AddString keeps no data of 0: set it for every item alike.
      if (index >= 0)
        m_comboOrientation.SetItemData(index, item.code);
    }
  };
  if (IsType(type, {"acs360", "kelvrun"}))
    fill(kTwoWay);
  else if (IsType(type, {"acs80", "kelvrund"}))
    fill(kFourWay);
  else
    fill(kAnyWay);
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
  m_editSerial.SetWindowText(serial);
  m_editName.SetWindowText(m_name);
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
  m_editPitchOffset.m_value = m_softwarePitchOffset;
  m_editRollOffset.m_value = m_softwareRollOffset;
  Redisplay(m_editPitchOffset);
  Redisplay(m_editRollOffset);
  m_checkTerminate.SetCheck(m_config.terminate ? BST_CHECKED : BST_UNCHECKED);
  SelectByData(m_comboFilter, static_cast<DWORD_PTR>(static_cast<int>(m_config.filterLevel)));
  SelectByData(m_comboOrientation, static_cast<DWORD_PTR>(m_config.orientation));
  m_writing = was;
}

void CAPSSensorCalibrationDlg::SaveConfig()
{
  m_config.filterLevel = SelectedData(m_comboFilter);
  m_config.orientation = static_cast<int>(SelectedData(m_comboOrientation));
  if (m_bSoftwareOffsets) {
    m_config.pitchOffset = 0.0;
    m_config.rollOffset = 0.0;
    m_softwarePitchOffset = m_editPitchOffset.m_value;
    m_softwareRollOffset = m_editRollOffset.m_value;
    m_pitchDelta = 0.0;
    m_rollDelta = 0.0;
  } else {
    m_config.pitchOffset = static_cast<float>(m_editPitchOffset.m_value / kDegree);
    m_config.rollOffset = static_cast<float>(m_editRollOffset.m_value / kDegree);
  }
  m_config.terminate = m_checkTerminate.GetCheck() == BST_CHECKED;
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
  out = value;
  return true;
}

void CAPSSensorCalibrationDlg::OnTimer(UINT_PTR)
{
  if (m_pSetPitch && m_pSetPitch->GetSafeHwnd())
    m_pSetPitch->ShowWindow(SW_SHOW);
  if (m_pSetRoll && m_pSetRoll->GetSafeHwnd())
    m_pSetRoll->ShowWindow(SW_SHOW);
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
    m_editPitch.m_value = shown;
    if (m_bActive)
      Redisplay(m_editPitch);
  }
  if (!m_bSettingRoll) {
    m_editRoll.m_value = rollValid ? roll + m_rollDelta : kEmpty;
    if (m_bActive)
      Redisplay(m_editRoll);
  }
}

void CAPSSensorCalibrationDlg::PaintSetButtons()
{
  auto paint = [](VU21BitmapButton* button, bool pressed) {
    if (button && button->GetSafeHwnd())
      button->Update(L"Set", kDefaultColour, kDefaultColour, kDefaultColour, nullptr,
                     pressed ? kPressedCaption : kDefaultColour, TRUE);
  };
  paint(m_pSetPitch, m_bSettingPitch);
  paint(m_pSetRoll, m_bSettingRoll);
}

void CAPSSensorCalibrationDlg::ToggleSetting(Axis axis)
{
  bool& setting = axis == Axis::Pitch ? m_bSettingPitch : m_bSettingRoll;
  bool& other = axis == Axis::Pitch ? m_bSettingRoll : m_bSettingPitch;
  setting = !setting;
  other = false;
  PaintSetButtons();
  CCalibrationAngleEdit& value = axis == Axis::Pitch ? m_editPitch : m_editRoll;
  CCalibrationAngleEdit& offset = axis == Axis::Pitch ? m_editPitchOffset : m_editRollOffset;
  CCalibrationAngleEdit& otherValue = axis == Axis::Pitch ? m_editRoll : m_editPitch;
  CCalibrationAngleEdit& otherOffset = axis == Axis::Pitch ? m_editRollOffset : m_editPitchOffset;
  value.SetReadOnly(setting ? FALSE : TRUE);
  offset.SetReadOnly(setting ? TRUE : FALSE);
  otherOffset.SetReadOnly(FALSE);
  otherValue.SetReadOnly(TRUE);
  ShowValues();
}

void CAPSSensorCalibrationDlg::OnButtonSetPitch()
{
  ToggleSetting(Axis::Pitch);
}

void CAPSSensorCalibrationDlg::OnButtonSetRoll()
{
  ToggleSetting(Axis::Roll);
}

double CAPSSensorCalibrationDlg::Typed(CCalibrationAngleEdit& edit)
{
  CString text;
  edit.GetWindowText(text);
  return text.IsEmpty() ? kEmpty : edit.Parse(text);
}

void CAPSSensorCalibrationDlg::TrueAngleTyped(Axis axis)
{
  if (m_writing || !(axis == Axis::Pitch ? m_bSettingPitch : m_bSettingRoll))
    return;
  CCalibrationAngleEdit& value = axis == Axis::Pitch ? m_editPitch : m_editRoll;
  CCalibrationAngleEdit& offset = axis == Axis::Pitch ? m_editPitchOffset : m_editRollOffset;
  const double software = axis == Axis::Pitch ? m_softwarePitchOffset : m_softwareRollOffset;
  const double typed = Typed(value);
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
  CCalibrationAngleEdit& offset = axis == Axis::Pitch ? m_editPitchOffset : m_editRollOffset;
  offset.m_value = Typed(offset);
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
  const BOOL enable = on ? TRUE : FALSE;
  for (CWnd* control : std::initializer_list<CWnd*>{&m_editPitchOffset, &m_editRollOffset, &m_editSerial, &m_editName,
                                                   &m_editPitch, &m_editRoll})
    control->EnableWindow(enable);
  m_comboOrientation.EnableWindow(enable);
  m_checkTerminate.EnableWindow(enable);
  for (UINT label : kLabels)
    if (CWnd* item = GetDlgItem(label))
      item->EnableWindow(enable);
  if (CWnd* title = GetDlgItem(kTitle))
    title->EnableWindow(enable);
  if (CWnd* ok = GetDlgItem(kOk))
    ok->ShowWindow(on ? SW_SHOW : SW_HIDE);
  m_comboFilter.EnableWindow(on && FilterLevelsOfType() ? TRUE : FALSE);
  for (VU21BitmapButton* button : {m_pSetPitch, m_pSetRoll})
    if (button && button->GetSafeHwnd())
      button->EnableWindow(enable);
  if (on)
    PaintSetButtons();
  if (reload) {
    PopulateComboSensorOrientation();
    UpdateButtonTitle();
    LoadConfig();
  }
}

void CAPSSensorCalibrationDlg::ShowValues()
{
  for (CCalibrationAngleEdit* edit : {&m_editPitch, &m_editRoll, &m_editPitchOffset, &m_editRollOffset})
    Redisplay(*edit);
}

void CAPSSensorCalibrationDlg::Redisplay(CQuantityEdit& edit)
{
  sensordlg::Redisplay(edit, m_writing);
}

void CAPSSensorCalibrationDlg::OnButtonOk()
{
  if (m_editPitchOffset.m_value == kEmpty || m_editRollOffset.m_value == kEmpty) {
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
  delete m_pSetPitch;
  delete m_pSetRoll;
  m_pSetPitch = m_pSetRoll = nullptr;
  m_bActive = false;
  CSensorAdjustDlg::OnDestroy();
}
