/*
 * Runs the wizard page on which a dozer's position, control and sensor inputs are chosen, from
 * reading the machine file to writing it back. Activation loads the three choices, fills in
 * defaults, and copies the tilt offsets and the first inclinometer record into members. A change
 * of sensor input goes through SensorInputChanged, which refreshes m_sensorInput; the picker's
 * handlers and the exit code test that member, not the combo. Leaving the page stores the choices
 * and, for "Vendrak", writes the copied records back, so the file receives what activation loaded
 * unless a handler changed it in between.
 */
#include "rigvane/dozers/DozerOptionsDlg.h"

#include "dovrel/razoriv/RazorivSlopeSensor.h"
#include "dovrel/slope/APSSlopeSensor.h"
#include "dovrel/vendrak/AttitudeSensor.h"
#include "dovrel/vendrak/ControlMessages.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerSettings.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "platform/mfc/DataExchange.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/RecordStore.h"
#include "rigvane/setup/TiltSensorList.h"

#include <cstdint>
#include <vector>

namespace {

// Identifiers, not display texts: CString compares them case-sensitively, so one changed letter
// would stop the tests below from matching.
constexpr const wchar_t* kKordel = L"Kordel";
constexpr const wchar_t* kOrvanSquared = L"Orvan Squared";
constexpr const wchar_t* kGeneric = L"Generic";
constexpr const wchar_t* kVendrak = L"Vendrak";
constexpr const wchar_t* kDO1 = L"DO1";
constexpr const wchar_t* kDostrelSLR4 = L"Dostrel-SLR4";
constexpr const wchar_t* kBladeCross = L"Blade Cross";

// Label texts by string id. Two labels' texts have ids that the library's string table gives
// other texts ("Power Pitch" shares its number with "Edit Calibrations"): built in here.
constexpr UINT kPositionInputText = 13771; // "Position Input :"
constexpr UINT kControlOutputText = 13297; // "Control Output :"
constexpr UINT kSensorInputText = 13909;   // "Sensor Input :"
constexpr UINT kBladeTypeText = 13153;     // "Blade Type"
constexpr UINT kSensorIdText = 13904;      // "Sensor ID"
constexpr const wchar_t* kPowerPitchText = L"Power Pitch";

// Sensor inputs that carry a blade inclinometer the picker may list.
bool HasTiltSensor(const CString& sensorInput)
{
  return sensorInput == kDO1 || sensorInput == kVendrak || sensorInput == kDostrelSLR4;
}

bool IsNode(DWORD node)
{
  return tilt_sensors::NamesNode(node);
}

void Show(CWnd* window, bool show)
{
  // GetDlgItem gives null for a control that does not exist, and a CWnd object can be without a
  // window, so both are checked.
  if (window && window->GetSafeHwnd())
    window->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

} // namespace

// Windows sends CBN_SELENDOK for the user's choice only, not for SetCurSel. Code that selects an
// entry itself must therefore call SensorInputChanged, as OnSetActive does.
BEGIN_MESSAGE_MAP(CDozerOptionsDlg, CMachineOptionsDlg)
ON_CBN_SELENDOK(CMachineOptionsDlg::kAuxiliarySystem, &CDozerOptionsDlg::OnSensorInputChosen)
ON_BN_CLICKED(CDozerOptionsDlg::kConfigure, &CDozerOptionsDlg::OnConfigure)
ON_CBN_DROPDOWN(CDozerOptionsDlg::kTiltSensor, &CDozerOptionsDlg::OnTiltSensorDropDown)
ON_CBN_SELENDOK(CDozerOptionsDlg::kTiltSensor, &CDozerOptionsDlg::OnTiltSensorSelected)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDozerOptionsDlg::CDozerOptionsDlg() : CMachineOptionsDlg(IDD) {}

// Defined here because the header only forward-declares VU21BitmapButton, and unique_ptr needs the
// complete type to delete it.
CDozerOptionsDlg::~CDozerOptionsDlg() = default;

void CDozerOptionsDlg::DoDataExchange(CDataExchange* dx)
{
  CMachineOptionsDlg::DoDataExchange(dx);
  DDX_V21ComboControl(dx, static_cast<int>(kTiltSensor), m_tiltSensor);
}

void CDozerOptionsDlg::SaveSelections()
{
  CMachineOptionsDlg::SaveSelections();
}

BOOL CDozerOptionsDlg::OnInitDialog()
{
  // Must come first: MFC's dialog initialization runs the data exchange that attaches m_tiltSensor
  // to its window, which is hidden below.
  CMachineOptionsDlg::OnInitDialog();
  gnss_page::SetLabels(*this, {{kPositionInputLabel, kPositionInputText},
                               {kControlOutputLabel, kControlOutputText},
                               {kSensorInputLabel, kSensorInputText},
                               {kBladeTypeLabel, kBladeTypeText},
                               {kTiltSensorLabel, kSensorIdText}});
  SetDlgItemText(static_cast<int>(kPowerPitchLabel), kPowerPitchText);
  m_configure.reset(gnss_page::TextButton(this, kConfigure, L"CONFIGURE"));
  ShowConfigure(false);
  for (UINT id : {kBladeTypeLabel, kPowerPitchLabel, kTiltSensorLabel, kBladeType, kPowerPitch})
    Show(GetDlgItem(static_cast<int>(id)), false);
  m_tiltSensor.ShowWindow(SW_HIDE);
  return TRUE;
}

void CDozerOptionsDlg::OnDestroy()
{
  // The button goes while the page's window still exists. From then on m_configure is null, which
  // ShowConfigure accepts, until OnInitDialog makes a new one.
  m_configure.reset();
  CMachineOptionsDlg::OnDestroy();
}

void CDozerOptionsDlg::ShowConfigure(bool show)
{
  if (m_configure && m_configure->GetSafeHwnd())
    m_configure->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

BOOL CDozerOptionsDlg::OnSetActive()
{
  gnss_page::SetSheetTitle(*this, m_titleId);

  XMLMachine parameters;
  if (m_xml)
    m_xml->ExtractMachineParameters(parameters);
  InitChoicesFromXML(parameters);

  // Defaults fill empty choices only, so whatever the file gave wins. An existing machine's empty
  // control type gets no default here.
  if (m_newMachine) {
    if (m_positionInput.IsEmpty())
      m_positionInput = kKordel;
    if (m_controlType.IsEmpty())
      m_controlType = kKordel;
    if (m_sensorInput.IsEmpty())
      m_sensorInput = kOrvanSquared;
  } else {
    if (m_positionInput.IsEmpty())
      m_positionInput = kGeneric;
    if (m_sensorInput.IsEmpty() && m_xml) {
      // An older file names its slope system only by its blade cross-slope sensor.
      XMLSlopeSensor bladeCross;
      bladeCross.Name = kBladeCross;
      bladeCross.Axis.Empty();
      if (m_xml->ExtractRecord(bladeCross, 0)) {
        // A record of the APS type, for example, gives "DO1"; a type that matches neither leaves
        // the sensor input empty.
        if (bladeCross.Type == CRazorivSlopeSensor::StaticIdentifier())
          m_sensorInput = kOrvanSquared;
        else if (bladeCross.Type == CAPSSlopeSensor::StaticIdentifier())
          m_sensorInput = kDO1;
      }
    }
  }

  FillCombos(m_positionInput, m_controlType, m_sensorInput);
  SaveSelections();

  // Only empty stored choices are set, so coming back to the page does not overwrite those already
  // held. The fallback to the first entry below comes later and does not enter them.
  if (m_storedPositionInput.IsEmpty())
    m_storedPositionInput = m_positionInput;
  if (m_storedControlType.IsEmpty())
    m_storedControlType = m_controlType;
  if (m_storedSensorInput.IsEmpty())
    m_storedSensorInput = m_sensorInput;
  for (VU21ComboBox* combo : {&m_positionCombo, &m_controlCombo, &m_auxiliaryCombo})
    if (combo->GetSafeHwnd() && combo->GetCurSel() < 0 && combo->GetCount() > 0)
      combo->SetCurSel(0);

  XMLTiltOffset tilt;
  tilt.Name = kTiltOffsetName;
  // Cleared first, so a file without the record gives 0.0 instead of the offsets of an earlier
  // activation.
  m_pitchOffset = m_rollOffset = 0.0;
  if (m_xml && m_xml->ExtractRecord(tilt, 0)) {
    m_pitchOffset = tilt.Pitch;
    m_rollOffset = tilt.Roll;
  }
  m_inclinometer = XMLInclinometer();
  if (m_xml)
    m_xml->ExtractRecord(m_inclinometer, 0);

  // Must precede the picker's fill: it sets the m_sensorInput the fill reads, and it hides the
  // button the fill may show again.
  SensorInputChanged();
  if (HasTiltSensor(SelectedSensorInput()))
    FillTiltSensorPicker(true);

  UpdateData(FALSE);
  // Calls CRigvanePage directly, so an activation step put into CMachineOptionsDlg would not run
  // for this page.
  return CRigvanePage::OnSetActive();
}

CString CDozerOptionsDlg::SelectedSensorInput()
{
  CString chosen = m_sensorInput;
  if (m_auxiliaryCombo.GetSafeHwnd() && m_auxiliaryCombo.GetCurSel() >= 0) {
    // The item data, not the row, is the index into m_auxiliarySystems: row 1 with item data 3
    // means entry 3. An index past the end keeps m_sensorInput as the answer.
    const DWORD_PTR index = m_auxiliaryCombo.GetItemData(m_auxiliaryCombo.GetCurSel());
    if (index < m_auxiliarySystems.size())
      chosen = m_auxiliarySystems[index].identifier;
  }
  return chosen;
}

void CDozerOptionsDlg::OnSensorInputChosen()
{
  SaveSelections();
  SensorInputChanged();
}

void CDozerOptionsDlg::SensorInputChanged()
{
  m_sensorInput = SelectedSensorInput();
  if (m_sensorInput == kVendrak)
    tilt_sensors::ConnectHub(m_xml);
  ShowConfigure(false);
  m_tiltSensor.ShowWindow(SW_HIDE);
  Show(GetDlgItem(static_cast<int>(kTiltSensorLabel)), false);
}

void CDozerOptionsDlg::FillTiltSensorPicker(bool keepRecordNode)
{
  const DWORD recordNode = m_inclinometer.NodeID;
  // The first hub sensor of the wanted node takes the selection: the record's, or the one
  // selected before.
  const int chosen = tilt_sensors::Fill(
      m_tiltSensor, m_sensorInput == kVendrak, recordNode,
      [&](DWORD node, DWORD noted, bool chosenYet) {
        // With a record node of 12 and a noted node of 7, true looks for 12 and false for 7. A
        // wanted value that names no node selects no hub sensor.
        const DWORD wanted = keepRecordNode ? recordNode : noted;
        return !chosenYet && IsNode(wanted) && node == wanted;
      },
      false);
  if (chosen >= 0)
    ShowConfigure(chosen > 0);
}

void CDozerOptionsDlg::OnTiltSensorDropDown()
{
  // False keeps the user's present pick; true would jump back to the record's node each time the
  // list opens.
  FillTiltSensorPicker(false);
}

void CDozerOptionsDlg::OnTiltSensorSelected()
{
  ShowConfigure(HasTiltSensor(m_sensorInput) && m_tiltSensor.GetCurSel() > 0);
}

void CDozerOptionsDlg::OnConfigure()
{
  const int item = m_tiltSensor.GetCurSel();
  // Covers both no selection (-1) and the first entry, for which the button is not shown either.
  if (item <= 0)
    return;
  const DWORD node = static_cast<DWORD>(m_tiltSensor.GetItemData(item));
  // Set before the search, so without a matching record the present one keeps its other fields and
  // only changes its node.
  m_inclinometer.NodeID = node;
  if (m_xml) {
    // The file's inclinometer record of that node, when it has one.
    XMLInclinometer record;
    // The record is emptied after each miss, so fields of one record cannot carry over into the
    // next. The search ends at the first index that gives none.
    for (int i = 0; i < record_store::kMaximumRecords && m_xml->ExtractRecord(record, i); ++i, record = {})
      if (record.NodeID == node) {
        m_inclinometer = record;
        break;
      }
  }
  FillTiltSensorPicker(true);
}

BOOL CDozerOptionsDlg::OnKillActive()
{
  UpdateData(TRUE);
  StoreSelections();
  WriteChoicesToParameters();
  // "Vendrak" clears the restriction and "Orvan Squared" sets it to UDP; other sensor inputs leave
  // it as it was.
  if (m_sensorInput != kVendrak) {
    if (m_sensorInput == kOrvanSquared)
      m_onlyCommsAllowed = L"UDP";
  } else {
    m_onlyCommsAllowed.Empty();
    const int item = m_tiltSensor.GetSafeHwnd() ? m_tiltSensor.GetCurSel() : -1;
    if (item >= 0) {
      const DWORD node = static_cast<DWORD>(m_tiltSensor.GetItemData(item));
      // The range is checked before the cast to one byte: node 261 would otherwise become 5 and
      // find a different sensor.
      vendrak::CInclinometerSensor* sensor =
          node <= 0xFF && IsNode(node) ? vendrak::CSensorFactory::Instance().GetInclinometerSensorByNodeID(
                                             static_cast<std::uint8_t>(node))
                                       : nullptr;
      // With no such sensor, or one that is offline, the file's inclinometer record stays
      // untouched; the tilt offsets below are written regardless.
      if (sensor && sensor->IsOnline()) {
        m_inclinometer.Name = CString(sensor->GetName().c_str());
        m_inclinometer.Type = CString(sensor->GetType().c_str());
        m_inclinometer.NodeID = sensor->GetNodeID();
        m_inclinometer.SerialNumber = sensor->GetSerialNumber();
        m_inclinometer.FilterLevel = sensor->GetFilterLevel();
        m_inclinometer.Orientation = sensor->GetOrientation();
        m_inclinometer.Termination = 0;
        // Made when the file has none: a choice the machine's own write would otherwise lose.
        if (m_xml)
          m_xml->ModifyRecord(m_inclinometer, true);
      }
    }
    XMLTiltOffset tilt;
    tilt.Name = kTiltOffsetName;
    tilt.Pitch = m_pitchOffset;
    tilt.Roll = m_rollOffset;
    if (m_xml)
      record_store::ModifyOrCreate(*m_xml, tilt, record_store::Replace::RemoveEvery);
  }
  return CMachineOptionsDlg::OnKillActive();
}

LRESULT CDozerOptionsDlg::OnWizardNext()
{
  StoreSelections();
  return CMachineOptionsDlg::OnWizardNext();
}

LRESULT CDozerOptionsDlg::OnWizardBack()
{
  return CRigvanePage::OnWizardBack();
}
