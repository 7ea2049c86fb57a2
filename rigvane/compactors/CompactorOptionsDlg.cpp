// The soil compactor's options page: its choices, the hub's tilt-sensor list and the
// inclinometer's configuration sent to the hub when the page is left.
#include "rigvane/compactors/CompactorOptionsDlg.h"

#include "dovrel/vendrak/AttitudeSensor.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "platform/mfc/DataExchange.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/TiltSensorList.h"

namespace compactor_options {

constexpr const wchar_t* kVendrak = L"Vendrak";
constexpr const wchar_t* kGeneric = L"Generic";
constexpr const wchar_t* kNone = L"None";
// The list's caption is a literal: the string table's 14254 is another page's message.
constexpr const wchar_t* kSensorIdText = L"Sensor ID (body)";
constexpr UINT kPositionInputText = 13771; // "Position Input :"
constexpr UINT kSensorInputText = 13909;   // "Sensor Input :"

void Show(CWnd* window, bool show)
{
  if (window && window->GetSafeHwnd())
    window->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

} // namespace compactor_options

using namespace compactor_options;

IMPLEMENT_DYNCREATE(CCompactorOptionsDlg, CRigvanePage)

BEGIN_MESSAGE_MAP(CCompactorOptionsDlg, CMachineOptionsDlg)
ON_CBN_SELENDOK(CMachineOptionsDlg::kAuxiliarySystem, &CCompactorOptionsDlg::OnSensorInputChanged)
ON_CBN_SELENDOK(CCompactorOptionsDlg::kSensorIdList, &CCompactorOptionsDlg::OnSensorIdChanged)
ON_BN_CLICKED(CCompactorOptionsDlg::kConfigure, &CCompactorOptionsDlg::OnConfigure)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CCompactorOptionsDlg::CCompactorOptionsDlg() : CMachineOptionsDlg(IDD) {}

CCompactorOptionsDlg::~CCompactorOptionsDlg() = default;

void CCompactorOptionsDlg::FillChoices(CMachineOptionsDlg& page)
{
  using gnss_page::Text;
  page.AddAuxiliarySystem(Text(13707), kNone);
  page.AddControlInterface(Text(13707), kNone, false, false, false);
  page.AddPositionInput(Text(13643), L"Dostrel");
  page.AddPositionInput(Text(13644), L"Dostrel-UHF/SS");
  page.AddAuxiliarySystem(Text(13993), kVendrak);
  page.AddValidCombination(L"Kordel", L"", kVendrak);
  page.AddValidCombination(L"Dostrel-UHF/SS", L"", kVendrak);
  page.AddValidCombination(L"Dostrel-UHF/SS", L"", L"Kordel");
  page.AddValidCombination(L"Dostrel", L"", L"Kordel");
}

void CCompactorOptionsDlg::DoDataExchange(CDataExchange* dx)
{
  CMachineOptionsDlg::DoDataExchange(dx);
  DDX_V21ComboControl(dx, static_cast<int>(kSensorIdList), m_sensorIdList);
}

BOOL CCompactorOptionsDlg::OnInitDialog()
{
  CMachineOptionsDlg::OnInitDialog();
  gnss_page::SetLabels(*this,
                       {{kPositionInputLabel, kPositionInputText}, {kSensorInputLabel, kSensorInputText}});
  SetDlgItemText(static_cast<int>(kSensorIdLabel), kSensorIdText);
  m_configure.reset(gnss_page::TextButton(this, kConfigure, L"CONFIGURE"));
  gnss_page::SetSheetTitle(*this, kTitle);
  return TRUE;
}

void CCompactorOptionsDlg::OnDestroy()
{
  m_configure.reset();
  CMachineOptionsDlg::OnDestroy();
}

BOOL CCompactorOptionsDlg::OnSetActive()
{
  XMLMachine parameters;
  if (m_xml)
    m_xml->ExtractMachineParameters(parameters);
  InitChoicesFromXML(parameters);
  const CString position =
      parameters.CurrentPositionInput.IsEmpty() ? CString(kGeneric) : parameters.CurrentPositionInput;
  FillCombos(position, parameters.CurrentControlType, parameters.CurrentSensorInput);
  SaveSelections();
  if (m_positionInput.IsEmpty())
    m_positionInput = position;
  if (m_sensorInput.IsEmpty())
    m_sensorInput = parameters.CurrentSensorInput;
  for (VU21ComboBox* combo : {&m_positionCombo, &m_auxiliaryCombo})
    if (combo->GetSafeHwnd() && combo->GetCurSel() < 0 && combo->GetCount() > 0)
      combo->SetCurSel(0);

  XMLTiltOffset tilt;
  tilt.Name = L"TiltSensor";
  m_pitchOffset = m_rollOffset = 0.0;
  if (m_xml && m_xml->ExtractRecord(tilt, 0)) {
    m_pitchOffset = tilt.Pitch;
    m_rollOffset = tilt.Roll;
  }
  m_inclinometer = XMLInclinometer();
  if (m_xml)
    m_xml->ExtractRecord(m_inclinometer, 0);

  OnSensorInputChanged();
  UpdateData(FALSE);
  return CMachineOptionsDlg::OnSetActive();
}

void CCompactorOptionsDlg::ShowConfigure(bool show)
{
  Show(m_configure.get(), show);
}

void CCompactorOptionsDlg::ShowSensorIdList(bool show)
{
  Show(&m_sensorIdList, show);
  Show(GetDlgItem(static_cast<int>(kSensorIdLabel)), show);
}

void CCompactorOptionsDlg::OnSensorInputChanged()
{
  SaveSelections();
  if (m_sensorInput != kVendrak) {
    ShowConfigure(false);
    ShowSensorIdList(false);
    return;
  }
  tilt_sensors::ConnectHub(m_xml);
  ShowSensorIdList(true);
  FillSensorIdList(true);
  OnSensorIdChanged();
}

void CCompactorOptionsDlg::FillSensorIdList(bool keepStored)
{
  const DWORD recordNode = m_inclinometer.NodeID;
  // The last hub sensor of the wanted node takes the selection: the record's, or the one
  // selected before the refill.
  const int chosen = tilt_sensors::Fill(
      m_sensorIdList, m_sensorInput == kVendrak, recordNode,
      [&](DWORD node, DWORD noted, bool) { return keepStored ? node == recordNode : node == noted; }, true);
  if (chosen >= 0)
    ShowConfigure(chosen > 0);
}

void CCompactorOptionsDlg::OnSensorIdChanged()
{
  ShowConfigure(m_sensorIdList.GetSafeHwnd() && m_sensorIdList.GetCurSel() > 0);
}

void CCompactorOptionsDlg::OnConfigure()
{
  const int item = m_sensorIdList.GetSafeHwnd() ? m_sensorIdList.GetCurSel() : -1;
  if (item <= 0)
    return;
  const DWORD node = static_cast<DWORD>(m_sensorIdList.GetItemData(item));
  // Unsaved changes to the record are dropped: the file's record with the picked node.
  m_inclinometer = XMLInclinometer();
  if (m_xml)
    m_xml->ExtractRecord(m_inclinometer, 0);
  m_inclinometer.NodeID = node;
  FillSensorIdList(false);
}

BOOL CCompactorOptionsDlg::OnKillActive()
{
  UpdateData(TRUE);
  StoreSelections();
  if (m_xml) {
    XMLMachine parameters;
    m_xml->ExtractMachineParameters(parameters);
    parameters.CurrentPositionInput = m_positionInput;
    parameters.CurrentSensorInput = m_sensorInput;
    m_xml->ModifyMachineParameters(parameters);
  }
  // The chosen node serves the hub's configuration only; the hub's answer is not awaited. A node
  // the hub does not have gets nothing.
  const bool picked = m_sensorIdList.GetSafeHwnd() && m_sensorIdList.GetCurSel() > 0;
  if (picked && m_sensorInput == kVendrak) {
    if (vendrak::CInclinometerSensor* sensor =
            vendrak::CSensorFactory::Instance().GetInclinometerSensorByNodeID(m_inclinometer, false))
      sensor->SetFilterOrientationOffsets(m_inclinometer.FilterLevel,
                                          static_cast<std::uint8_t>(m_inclinometer.Orientation),
                                          m_pitchOffset, m_rollOffset);
  }
  return CMachineOptionsDlg::OnKillActive();
}

LRESULT CCompactorOptionsDlg::OnWizardNext()
{
  StoreSelections();
  return CMachineOptionsDlg::OnWizardNext();
}

LRESULT CCompactorOptionsDlg::OnWizardBack()
{
  return CRigvanePage::OnWizardBack();
}
