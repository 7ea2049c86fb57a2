/*
 * Moves the page's settings between the machine document m_xml and the controls. OnSetActive loads
 * the machine parameters, tilt offset, inclinometer and ASCII records, and OnKillActive writes
 * them back. In between, the handlers work on the controls and members: the chosen sensor input
 * decides whether the tilt list shows, and the list's selection decides whether the configure
 * button does. The flag m_correcting is shared by the code that writes the rate field and the
 * handler of its change notes, so the page's own writes are not taken for typing.
 */
#include "rigvane/smallmachines/SnowGroomerOptionsDlg.h"

#include "dovrel/vendrak/AttitudeSensor.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/RecordStore.h"
#include "rigvane/setup/TiltSensorList.h"

#include <cmath>
#include <cstdint>
#include <cwchar>

namespace snowgroomer_options {

constexpr const wchar_t* kVendrak = L"Vendrak";
constexpr const wchar_t* kBodyLeftAndRight = L"Body Left and Right";
constexpr const wchar_t* kSerialCable = L"Serial Cable";
constexpr const wchar_t* kTiltOffsetName = L"TiltSensor";
// The body sensor's caption: its string id gives another text in the library's table.
constexpr const wchar_t* kSensorIdText = L"Sensor ID (body)";
constexpr double kUnset = 2e-308;
constexpr DWORD kDefaultBaud = 115200;
constexpr int kPorts = 10;

// Accepts null and a window without a handle, so callers can pass a GetDlgItem result or
// m_configure.get() unchecked.
void Show(CWnd* window, bool show)
{
  if (window && window->GetSafeHwnd())
    window->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// The decimals that show a send period stored in whole milliseconds exactly (at least one), so
// that leaving the page again reads back the period it showed.
int RateDecimals(DWORD milliseconds)
{
  // 1500 ms gives 1 decimal (1.5), 1250 ms gives 2 (1.25) and 1001 ms gives 3 (1.001).
  if (milliseconds % 100 == 0)
    return 1;
  return milliseconds % 10 == 0 ? 2 : 3;
}

// A period in seconds as whole milliseconds, to the nearest (1.001 s is 1001, not 1000).
DWORD RateMilliseconds(double seconds)
{
  return static_cast<DWORD>(std::llround(seconds * 1000.0));
}

// The sensor inputs with a body tilt sensor.
bool HasBodySensor(const CString& input)
{
  return input == kVendrak || input == L"DOSTREL-SLR4" || input == L"DO1";
}

} // namespace snowgroomer_options

using namespace snowgroomer_options;

IMPLEMENT_DYNCREATE(CSnowGroomerOptionsDlg, CRigvanePage)

BEGIN_MESSAGE_MAP(CSnowGroomerOptionsDlg, CMachineOptionsDlg)
ON_WM_DESTROY()
ON_EN_CHANGE(CSnowGroomerOptionsDlg::kDataRate, &CSnowGroomerOptionsDlg::OnDataRateChanged)
ON_CBN_SELENDOK(CMachineOptionsDlg::kAuxiliarySystem, &CSnowGroomerOptionsDlg::OnSensorInputChosen)
ON_CBN_SELENDOK(CSnowGroomerOptionsDlg::kTiltSensor, &CSnowGroomerOptionsDlg::OnTiltSensorChosen)
ON_CBN_DROPDOWN(CSnowGroomerOptionsDlg::kTiltSensor, &CSnowGroomerOptionsDlg::OnTiltSensorDropDown)
ON_BN_CLICKED(CSnowGroomerOptionsDlg::kConfigure, &CSnowGroomerOptionsDlg::OnConfigure)
END_MESSAGE_MAP()

CSnowGroomerOptionsDlg::CSnowGroomerOptionsDlg() : CMachineOptionsDlg(IDD)
{
  // A period of one second stands until OnSetActive loads the record's; it already passes the
  // minimum that OnWizardNext checks.
  m_dataRate.m_value = 1.0;
}

CSnowGroomerOptionsDlg::~CSnowGroomerOptionsDlg() = default;

void CSnowGroomerOptionsDlg::DoDataExchange(CDataExchange* dx)
{
  CMachineOptionsDlg::DoDataExchange(dx);
  DDX_V21ComboControl(dx, static_cast<int>(kTiltSensor), m_tiltSensor);
  DDX_V21ComboControl(dx, static_cast<int>(kPort), m_port);
  DDX_RealControl(dx, static_cast<int>(kDataRate), m_dataRate);
}

BOOL CSnowGroomerOptionsDlg::OnInitDialog()
{
  CMachineOptionsDlg::OnInitDialog();
  gnss_page::SetLabels(*this, {{kPositionInputLabel, 13771},
                               {kControlOutputLabel, 13297},
                               {kSensorInputLabel, 13909},
                               {kPortLabel, 13109},
                               {kDataRateLabel, 13334}});
  SetDlgItemText(static_cast<int>(kTiltSensorLabel), kSensorIdText);
  m_configure.reset(new VU21BitmapButton(this, kConfigure, L"CONFIGURE", L"CONFIGURE", false));
  // The button starts hidden; ShowConfigure brings it out once a tilt sensor past the first list
  // entry is selected.
  Show(GetDlgItem(static_cast<int>(kConfigure)), false);
  // The list order carries meaning: COM1 is item 0 and COM10 item 9. Loading and saving convert
  // between item and port by this offset of one and do not read the item data.
  for (int port = 1; port <= kPorts; ++port) {
    CString text;
    text.Format(L"COM%d:", port);
    m_port.AddString(text, 0, static_cast<DWORD>(port));
  }
  m_dataRate.SetPrecision(1);
  return TRUE;
}

void CSnowGroomerOptionsDlg::OnDestroy()
{
  m_configure.reset();
  CMachineOptionsDlg::OnDestroy();
}

// The combo's item data is an index into m_auxiliarySystems, not the identifier itself. With no
// window, no selection or an index past the end, the last known m_sensorInput is the answer.
CString CSnowGroomerOptionsDlg::SelectedSensorInput()
{
  if (m_auxiliaryCombo.GetSafeHwnd() && m_auxiliaryCombo.GetCurSel() >= 0) {
    const DWORD_PTR index = m_auxiliaryCombo.GetItemData(m_auxiliaryCombo.GetCurSel());
    if (index < m_auxiliarySystems.size())
      return m_auxiliarySystems[index].identifier;
  }
  return m_sensorInput;
}

void CSnowGroomerOptionsDlg::ShowConfigure(bool show)
{
  Show(m_configure.get(), show);
}

void CSnowGroomerOptionsDlg::ShowTiltSensor(bool show)
{
  Show(&m_tiltSensor, show);
  Show(GetDlgItem(static_cast<int>(kTiltSensorLabel)), show);
  // Hiding the list takes the configure button with it. Showing the list does not bring the button
  // back, because that depends on the selection.
  if (!show)
    ShowConfigure(false);
}

void CSnowGroomerOptionsDlg::FillTiltSensors(bool fromRecord)
{
  const DWORD recordNode = m_inclinometer.NodeID;
  // The callback decides which node becomes the selected one: the node of m_inclinometer when
  // loading from the record, otherwise the node that Fill passes as noted.
  const int chosen = tilt_sensors::Fill(
      m_tiltSensor, SelectedSensorInput() == kVendrak, recordNode,
      [&](DWORD node, DWORD noted, bool) { return fromRecord ? node == recordNode : node == noted; }, false);
  // A negative result leaves the button as it was, 0 hides it and a higher item shows it.
  if (chosen >= 0)
    ShowConfigure(chosen > 0);
}

BOOL CSnowGroomerOptionsDlg::OnSetActive()
{
  XMLMachine parameters;
  if (m_xml)
    m_xml->ExtractMachineParameters(parameters);
  InitChoicesFromXML(parameters);
  FillCombos(parameters.CurrentPositionInput, parameters.CurrentControlType, parameters.CurrentSensorInput);
  SaveSelections();
  // The stored choices are filled only while empty, so a later activation of the page does not
  // overwrite the ones first noted.
  if (m_storedPositionInput.IsEmpty())
    m_storedPositionInput = parameters.CurrentPositionInput;
  if (m_storedControlType.IsEmpty())
    m_storedControlType = parameters.CurrentControlType;
  if (m_storedSensorInput.IsEmpty())
    m_storedSensorInput = parameters.CurrentSensorInput;
  // A combo that has items but no selection falls back to its first item; an empty combo stays
  // without one.
  for (VU21ComboBox* combo : {&m_positionCombo, &m_controlCombo, &m_auxiliaryCombo})
    if (combo->GetSafeHwnd() && combo->GetCurSel() < 0 && combo->GetCount() > 0)
      combo->SetCurSel(0);

  if (parameters.CurrentMountPoint == kBodyLeftAndRight) {
    ShowTiltSensor(false);
  } else {
    ShowTiltSensor(true);
    XMLTiltOffset tilt;
    tilt.Name = kTiltOffsetName;
    // Zeroed first, so that a document without this record gives zero offsets and not those of an
    // earlier activation.
    m_pitchOffset = m_rollOffset = 0.0;
    if (m_xml && m_xml->ExtractRecord(tilt, 0)) {
      m_pitchOffset = tilt.Pitch;
      m_rollOffset = tilt.Roll;
    }
    m_inclinometer = XMLInclinometer();
    if (m_xml)
      m_xml->ExtractRecord(m_inclinometer, 0);
    // The record's node is selected first; OnSensorInputChosen then refills the list without
    // looking at the record and settles what is visible.
    FillTiltSensors(true);
    OnSensorInputChosen();
  }

  XMLAsciiIO ascii;
  ascii.Comms.ConnectionType = kSerialCable;
  if (m_xml)
    m_xml->ExtractRecord(ascii);
  // Port 3 selects item 2. Port 0 becomes -1, which is no selection.
  m_port.SetCurSel(static_cast<int>(ascii.Comms.ComPortNum) - 1);
  m_dataRate.m_value = static_cast<DWORD>(ascii.Rate) / 1000.0;
  m_dataRate.SetPrecision(RateDecimals(static_cast<DWORD>(ascii.Rate)));

  gnss_page::SetSheetTitle(*this, kTitle);
  // Filling the rate field raises its change note. Without the flag, OnDataRateChanged would
  // replace a stored period below the minimum, such as 0.25 s, as soon as the page opened.
  m_correcting = true;
  UpdateData(FALSE);
  m_correcting = false;
  return CRigvanePage::OnSetActive();
}

void CSnowGroomerOptionsDlg::OnSensorInputChosen()
{
  SaveSelections();
  m_sensorInput = SelectedSensorInput();
  // The hub is connected before the list is filled from it below.
  if (m_sensorInput == kVendrak)
    tilt_sensors::ConnectHub(m_xml);
  if (HasBodySensor(m_sensorInput)) {
    ShowTiltSensor(true);
    FillTiltSensors(false);
    // FillTiltSensors leaves the button alone when nothing was chosen, so it is set here from the
    // actual selection.
    ShowConfigure(m_tiltSensor.GetCurSel() >= 1);
  } else {
    ShowTiltSensor(false);
  }
}

void CSnowGroomerOptionsDlg::OnTiltSensorChosen()
{
  ShowConfigure(m_tiltSensor.GetCurSel() > 0);
}

void CSnowGroomerOptionsDlg::OnTiltSensorDropDown()
{
  FillTiltSensors(false);
}

void CSnowGroomerOptionsDlg::OnConfigure()
{
  const int item = m_tiltSensor.GetCurSel();
  // Covers both no selection (-1) and the first entry, which cannot be configured.
  if (item <= 0)
    return;
  // Starts again from the stored record and replaces just its node. Nothing is written to the
  // document here; that waits for OnKillActive.
  m_inclinometer = XMLInclinometer();
  if (m_xml)
    m_xml->ExtractRecord(m_inclinometer, 0);
  m_inclinometer.NodeID = static_cast<DWORD>(m_tiltSensor.GetItemData(item));
  FillTiltSensors(false);
}

void CSnowGroomerOptionsDlg::OnDataRateChanged()
{
  if (m_correcting || !m_dataRate.GetSafeHwnd())
    return;
  CString text;
  m_dataRate.GetWindowText(text);
  wchar_t* end = nullptr;
  const double value = std::wcstod(text.GetString(), &end);
  // wcstod leaves end at the start when it could convert nothing, so "abc" counts as empty just as
  // a blank field does, while "2x" reads as 2.
  const bool empty = end == text.GetString();
  // Typing "0" parses as 0, which is below 0.5, so the field changes to 0.5 at once.
  if (empty || !std::isfinite(value) || value < kMinimumRate) {
    // Shown at once; the correction's own change note is not corrected again.
    m_correcting = true;
    m_dataRate.m_value = kMinimumRate;
    m_dataRate.SetPrecision(RateDecimals(RateMilliseconds(kMinimumRate)));
    m_dataRate.Refresh();
    m_correcting = false;
  } else {
    // The field is not redrawn for an accepted value, which leaves the user's text and caret alone
    // while typing.
    m_dataRate.m_value = value;
  }
}

void CSnowGroomerOptionsDlg::SelectedChoices()
{
  StoreSelections();
  m_sensorInput = SelectedSensorInput();
}

BOOL CSnowGroomerOptionsDlg::OnKillActive()
{
  // Brings the edited values into the members before they are stored below.
  UpdateData(TRUE);
  SelectedChoices();
  if (m_xml) {
    if (m_positionInput == kVendrak || m_sensorInput == kVendrak)
      tilt_sensors::ConnectHub(m_xml);
    XMLMachine parameters;
    // The parameters are read before they are changed, so those this page does not set go back as
    // they were.
    m_xml->ExtractMachineParameters(parameters);
    parameters.CurrentPositionInput = m_positionInput;
    parameters.CurrentControlType = m_controlType;
    parameters.CurrentSensorInput = m_sensorInput;
    m_xml->ModifyMachineParameters(parameters);

    const int item = m_tiltSensor.GetSafeHwnd() ? m_tiltSensor.GetCurSel() : -1;
    if (m_sensorInput == kVendrak && item > 0) {
      const DWORD node = static_cast<DWORD>(m_tiltSensor.GetItemData(item));
      // Node numbers are looked up as one byte. Without the range check 0x105 would be cut to 5
      // and find another node's sensor.
      vendrak::CInclinometerSensor* sensor =
          node <= 0xFF ? vendrak::CSensorFactory::Instance().GetInclinometerSensorByNodeID(
                             static_cast<std::uint8_t>(node))
                       : nullptr;
      // With the sensor missing or offline, the stored inclinometer record is left untouched.
      if (sensor && sensor->IsOnline()) {
        m_inclinometer.Name = CString(CA2W(sensor->GetName().c_str(), CP_THREAD_ACP));
        m_inclinometer.Type = CString(CA2W(sensor->GetType().c_str(), CP_THREAD_ACP));
        m_inclinometer.NodeID = node;
        m_inclinometer.SerialNumber = sensor->GetSerialNumber();
        m_inclinometer.FilterLevel = sensor->GetFilterLevel();
        m_inclinometer.Orientation = sensor->GetOrientation();
        m_xml->ModifyRecord(m_inclinometer, true);
      }
    }

    XMLTiltOffset tilt;
    tilt.Name = kTiltOffsetName;
    tilt.Pitch = m_pitchOffset;
    tilt.Roll = m_rollOffset;
    record_store::ModifyOrCreate(*m_xml, tilt, record_store::Replace::RemoveEvery);

    XMLAsciiIO ascii;
    ascii.Comms.ConnectionType = kSerialCable;
    m_xml->ExtractRecord(ascii);
    if (ascii.Comms.BaudRate[0] == 0)
      ascii.Comms.BaudRate[0] = kDefaultBaud;
    // An undefined connection gets a full set of serial settings; one that is defined keeps its
    // own and gets the default baud rate only where it was 0.
    if (ascii.Comms.ConnectionType == L"Undefined") {
      ascii.Comms.ConnectionType = kSerialCable;
      ascii.Comms.DataBits = 8;
      ascii.Comms.Parity = 0;
      ascii.Comms.StopBits = 0;
      ascii.Comms.BaudRate[0] = kDefaultBaud;
    }
    const int port = m_port.GetSafeHwnd() ? m_port.GetCurSel() : -1;
    // No selection (-1) is stored as port 0, which OnSetActive turns back into no selection.
    ascii.Comms.ComPortNum = static_cast<BYTE>(port + 1);
    ascii.Rate = RateMilliseconds(m_dataRate.m_value);
    record_store::ModifyOrCreate(*m_xml, ascii, record_store::Replace::RemoveEvery);
  }
  return CMachineOptionsDlg::OnKillActive();
}

LRESULT CSnowGroomerOptionsDlg::OnWizardNext()
{
  UpdateData(TRUE);
  // Catches a period that came from the record below the minimum, since loading bypasses the check
  // in OnDataRateChanged. Returning -1 keeps the wizard on this page.
  if (m_dataRate.m_value == kUnset || m_dataRate.m_value < kMinimumRate) {
    V21MessageBoxB(kCaption, kNullValue, MB_ICONSTOP, this);
    return -1;
  }
  SelectedChoices();
  return CMachineOptionsDlg::OnWizardNext();
}

LRESULT CSnowGroomerOptionsDlg::OnWizardBack()
{
  return CRigvanePage::OnWizardBack();
}
