#include "rigvane/setup/NameAndTypeDlg.h"

#include "dovrel/gnss/GenericNMEAGPS.h"
#include "dovrel/sensor/PositionSensorFactory.h"
#include "dovrel/totalstation/TotalStation.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/base/File.h"
#include "platform/mfc/DataExchange.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/MachineOptionsDlg.h"
#include "rigvane/setup/RecordStore.h"
#include "rigvane/setup/Rigvane.h"
#include "zentha/Paths.h"

#include <algorithm>

namespace {

bool ContainsTotalStation(const CString& sensor)
{
  return sensor.Find(CTotalStation::StaticIdentifier()) >= 0;
}

// A position-sensor record of a total station: its type is the total-station identifier or one
// of the station models'.
bool IsTotalStationRecord(const XMLPositionSensor& record)
{
  return ContainsTotalStation(record.Type) ||
         CPositionSensorFactory::Instance()->TotalStationIdentifier(record.Type) != static_cast<UINT>(-1);
}

bool StartsWithSerial(const CString& connection)
{
  return connection.Left(6) == L"Serial";
}

// Selects the item showing `text`, else item 0.
void SelectText(VU21ComboBox& combo, const CString& text)
{
  const int found = text.IsEmpty() ? CB_ERR : combo.FindStringExact(-1, text);
  combo.SetCurSel(found == CB_ERR ? 0 : found);
}

CString ComboText(const VU21ComboBox& combo)
{
  CString text;
  const int item = combo.GetSafeHwnd() ? combo.GetCurSel() : CB_ERR;
  if (item != CB_ERR)
    combo.GetLBText(item, text);
  return text;
}

// The identifier of the (identifier, text) entry whose text the combo shows; "" for none.
CString IdentifierShown(const std::vector<std::pair<CString, CString>>& entries, const VU21ComboBox& combo)
{
  const CString text = ComboText(combo);
  for (const auto& [identifier, shown] : entries)
    if (shown == text)
      return identifier;
  return CString();
}

} // namespace

IMPLEMENT_DYNCREATE(CNameAndTypeDlg, CRigvanePage)

BEGIN_MESSAGE_MAP(CNameAndTypeDlg, CRigvanePage)
ON_CBN_SELENDOK(CNameAndTypeDlg::kMachineType, &CNameAndTypeDlg::OnMachineTypeChosen)
ON_CBN_SELENDOK(CNameAndTypeDlg::kSensorType, &CNameAndTypeDlg::OnSensorTypeChosen)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CNameAndTypeDlg::CNameAndTypeDlg(const CString& machineName) : CRigvanePage(IDD)
{
  m_machineName = machineName;
}

CNameAndTypeDlg::~CNameAndTypeDlg() = default;

DWORD CNameAndTypeDlg::WizardButtons()
{
  return PSWIZB_NEXT;
}

bool CNameAndTypeDlg::ReloadRequired()
{
  return m_reload;
}

void CNameAndTypeDlg::DoDataExchange(CDataExchange* dx)
{
  CRigvanePage::DoDataExchange(dx);
  DDX_DescriptionControl(dx, kName, m_nameEdit);
  DDX_Control(dx, kMachineType, m_typeCombo);
  DDX_Control(dx, kSensorType, m_sensorCombo);
  DDX_Control(dx, kLocation, m_locationCombo);
  DDX_Control(dx, kUnits, m_unitsCombo);
}

// ---- The chosen entries ----

CString CNameAndTypeDlg::ChosenType() const
{
  // By position: two types may show the same text (the plain dozer and the dozer on the maker's
  // own blade sensing both read "Bulldozer"); the list holds the types in the combo's order.
  const int item = m_typeCombo.GetSafeHwnd() ? m_typeCombo.GetCurSel() : CB_ERR;
  if (item >= 0 && item < static_cast<int>(m_machineTypes.size()) &&
      m_machineTypes[static_cast<size_t>(item)].second == ComboText(m_typeCombo))
    return m_machineTypes[static_cast<size_t>(item)].first;
  return IdentifierShown(m_machineTypes, m_typeCombo);
}

CString CNameAndTypeDlg::ChosenSensor() const
{
  return IdentifierShown(m_sensorTypes, m_sensorCombo);
}

SensorMountPoint CNameAndTypeDlg::ChosenMountPoint() const
{
  const CString text = ComboText(m_locationCombo);
  for (const auto& [code, shown] : m_locations)
    if (shown == text)
      return static_cast<SensorMountPoint>(code);
  return SMP_IMPLEMENT_MIDDLE;
}

CString CNameAndTypeDlg::ChosenLocation() const
{
  return m_locations.empty() ? CString() : IdentifierFromSensorMountPoint(ChosenMountPoint());
}

// ---- Initialisation and the two selection handlers ----

BOOL CNameAndTypeDlg::OnInitDialog()
{
  CRigvanePage::OnInitDialog();
  for (UINT label : kLabels)
    SetDlgItemText(static_cast<int>(label), gnss_page::Text(label));
  SetupPagePicture(*this, kPicturePlaceholder, kPicture, m_memDC, m_bitmap, m_oldBitmap, m_pictureRect);

  m_machineTypes.clear();
  int index = -1;
  if (m_xml)
    CMachineFactory::Instance()->GetMachineDisplayNames(m_machineName, *m_xml, m_machineTypes, index);
  m_typeCombo.ResetContent();
  for (const auto& [identifier, text] : m_machineTypes)
    m_typeCombo.AddString(text, 0, 0);
  m_typeCombo.SetCurSel(index < 0 ? 0 : index);
  OnMachineTypeChosen();

  XMLMachine header;
  header.Name = m_machineName;
  if (m_xml && m_xml->ExtractHeader(header, true)) {
    for (const auto& [identifier, text] : m_sensorTypes)
      if (identifier == header.CurrentSensorType) {
        SelectText(m_sensorCombo, text);
        break;
      }
    const SensorMountPoint mount = SensorMountPointFromIdentifier(header.CurrentMountPoint);
    for (const auto& [code, text] : m_locations)
      if (code == static_cast<int>(mount)) {
        SelectText(m_locationCombo, text);
        break;
      }
  }
  m_initialType = m_typeInForce = ChosenType();
  m_initialSensor = m_sensorInForce = ChosenSensor();
  m_initialLocation = m_locationInForce = ChosenLocation();
  m_unitsCombo.Initialise(false);
  return TRUE;
}

void CNameAndTypeDlg::AskForSensors(const CString& sensorText, const CString& locationText, bool sensors)
{
  std::vector<SensorTypePair> types;
  m_locations.clear();
  m_locationCombo.ResetContent();
  if (sensors) {
    m_sensorTypes.clear();
    m_sensorCombo.ResetContent();
  }
  int typeIndex = -1, locationIndex = -1;
  if (m_xml)
    CMachineFactory::Instance()->GetSensorDisplayNames(m_machineName, ChosenType(), sensorText, *m_xml, types,
                                                       m_locations, typeIndex, locationIndex);
  if (sensors) {
    m_sensorTypes = types;
    for (const auto& [identifier, text] : m_sensorTypes)
      m_sensorCombo.AddString(text, 0, 0);
    SelectText(m_sensorCombo, sensorText);
  }
  for (const auto& [code, text] : m_locations)
    m_locationCombo.AddString(text, 0, 0);
  SelectText(m_locationCombo, locationText);
}

void CNameAndTypeDlg::OnMachineTypeChosen()
{
  m_sensorCombo.EnableWindow(TRUE);
  m_locationCombo.EnableWindow(TRUE);
  AskForSensors(ComboText(m_sensorCombo), ComboText(m_locationCombo), true);
}

void CNameAndTypeDlg::OnSensorTypeChosen()
{
  AskForSensors(ComboText(m_sensorCombo), ComboText(m_locationCombo), false);
}

// ---- Activation ----

BOOL CNameAndTypeDlg::OnSetActive()
{
  WIN32_FIND_DATAW found{};
  const CString pattern = CString(_halvexOrvanPath()) + L"\\*";
  HANDLE search = FindFirstFile(pattern, &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const CString name(found.cFileName);
      if (name == L"." || name == L".." || name.GetLength() <= 4 || name.Right(4).CompareNoCase(L".mx3") != 0)
        continue;
      // The edit keeps its forbidden names for its life: each is added once, not per activation.
      const CString stem = name.Left(name.GetLength() - 4);
      const auto& listed = m_nameEdit.InvalidStrings();
      if (std::find(listed.begin(), listed.end(), stem) == listed.end())
        m_nameEdit.SetInvalidSetOfStrings(stem);
    } while (FindNextFile(search, &found));
    FindClose(search);
  }
  // The edit drops its disabled keys when it loses the focus; an activation that finds them still
  // listed adds none twice.
  for (const auto& [label, ch] :
       {std::pair{L"&&", UINT{'&'}}, {L"*", UINT{'*'}}, {L"?", UINT{'?'}}, {L"/", UINT{'/'}}}) {
    const auto& keys = m_nameEdit.DisabledKeys();
    const UINT wanted = ch; // a structured binding, so captured through a copy of its own
    if (std::none_of(keys.begin(), keys.end(), [wanted](const auto& key) { return key.ch == wanted; }))
      m_nameEdit.AddDisabledKeys(false, label, ch);
  }
  m_nameEdit.SetValue(m_machineName);
  m_nameEdit.Refresh();
  if (CPropertySheet* sheet = GetParent())
    sheet->SetTitle(L"Configuration name/type");
  return CRigvanePage::OnSetActive();
}

// ---- Leaving the page ----

void CNameAndTypeDlg::RemovePositionSensors()
{
  record_store::RemoveEvery(*m_xml, XMLPositionSensor{});
}

void CNameAndTypeDlg::KeepNetworkTotalStations()
{
  for (int i = 0;;) {
    XMLPositionSensor record;
    if (!m_xml->ExtractRecord(record, i))
      break;
    if (IsTotalStationRecord(record) && !StartsWithSerial(record.Comms.ConnectionType))
      ++i;
    else if (!m_xml->RemoveRecord(XMLPositionSensor{}, i))
      break;
  }
}

void CNameAndTypeDlg::ClearImplementOffsets()
{
  XMLImplement implement;
  if (!m_xml->ExtractRecord(implement, 0))
    return;
  implement.PointsOfInterest.clear();
  m_xml->ModifyRecord(implement, false, 0);
}

void CNameAndTypeDlg::RebuildMachine(const CString& name, const CString& type, const CString& sensor,
                                     const CString& location)
{
  record_store::RepeatRemoval([this] { return m_xml->RemoveMachine(m_machineName); });
  XMLMachine header;
  header.Name = name;
  header.Type = type;
  header.CurrentSensorType = sensor;
  header.CurrentMountPoint = location;
  m_xml->CreateHeader(header);
  m_machineName = name;
}

void CNameAndTypeDlg::ChangeSensorType(const CString& sensor, const CString& location)
{
  CPositionSensorFactory* sensors = CPositionSensorFactory::Instance();
  if (ContainsTotalStation(m_sensorInForce) && ContainsTotalStation(sensor)) {
    KeepNetworkTotalStations();
  } else if (location == m_locationInForce && sensors->SimilarSensorTypes(m_sensorInForce, sensor)) {
    for (int i = 0;;) {
      XMLPositionSensor record;
      if (!m_xml->ExtractRecord(record, i))
        break;
      if (record.Type != m_sensorInForce) {
        if (!m_xml->RemoveRecord(XMLPositionSensor{}, i))
          break;
        continue;
      }
      // Written back by its place, not its name (index 0 would look the name up).
      XMLPositionSensor converted = record;
      converted.Type = sensors->SensorTypeForXML(sensor);
      m_xml->ModifyRecord(converted, i);
      ++i;
    }
  } else {
    RemovePositionSensors();
    ClearImplementOffsets();
  }
}

void CNameAndTypeDlg::MoveSensor(const CString& sensor, const CString& location)
{
  ClearImplementOffsets();
  XMLGPS gps;
  gps.Type.Empty();
  gps.Name = m_locationInForce;
  const bool hadGPS = !gps.Name.IsEmpty() && m_xml->ExtractRecord(gps, 0);
  if (hadGPS && gps.SecondAntenna.Name == m_locationInForce)
    gps.Antenna = gps.SecondAntenna;
  gps.SecondAntenna.Name.Empty();
  XMLTotalStation station;
  station.Name = m_locationInForce;
  const bool hadSerialStation = !station.Name.IsEmpty() && m_xml->ExtractRecord(station, 0) &&
                                StartsWithSerial(station.Comms.ConnectionType);
  if (ContainsTotalStation(sensor))
    KeepNetworkTotalStations();
  else
    RemovePositionSensors();
  if (hadGPS) {
    if (gps.MountedOn == gps.Name)
      gps.MountedOn = location;
    gps.Name = location;
    m_xml->CreateRecord(gps);
  }
  if (hadSerialStation) {
    if (station.MountedOn == station.Name)
      station.MountedOn = location;
    station.Name = location;
    m_xml->CreateRecord(station);
  }
}

BOOL CNameAndTypeDlg::OnKillActive()
{
  UpdateData(TRUE);
  const CString name = m_nameEdit.Value();
  const CString type = ChosenType(), sensor = ChosenSensor(), location = ChosenLocation();
  if (m_xml) {
    XMLHobrisk laser;
    if (m_xml->ExtractRecord(laser, 0)) {
      laser.Use2DMode = false;
      m_xml->ModifyRecord(laser, false, 0);
    }
    // The machine still has the name it had when the page was entered: a new name typed here is
    // given to it below.
    XMLMachine header;
    header.Name = m_machineName;
    if (m_xml->ExtractHeader(header, true)) {
      header.CurrentSensorType = sensor;
      header.CurrentMountPoint = location;
      m_xml->ModifyHeader(header, true);
    }
    XMLPositionSensor any;
    const bool hasSensor = m_xml->ExtractRecord(any, 0);
    if (type != m_typeInForce || (m_newMachine && !m_leftOnce))
      RebuildMachine(name, type, sensor, location);
    else if (sensor != m_sensorInForce)
      ChangeSensorType(sensor, location);
    else if (location != m_locationInForce)
      MoveSensor(sensor, location);
    else if (!hasSensor) {
      if (ContainsTotalStation(sensor))
        KeepNetworkTotalStations();
      else
        RemovePositionSensors();
    }
    if (name != m_machineName) {
      XMLMachine renamed;
      renamed.Name = m_machineName;
      if (m_xml->ExtractHeader(renamed, true)) {
        renamed.Name = name;
        m_xml->ModifyHeader(renamed, m_machineName);
      }
      m_machineName = name;
    }
  }
  m_unitsCombo.SaveSelection();
  m_typeInForce = type;
  m_sensorInForce = sensor;
  m_locationInForce = location;
  m_leftOnce = true;
  m_reload = type != m_initialType || sensor != m_initialSensor || location != m_initialLocation;
  m_onlyCommsAllowed.Empty();
  return CRigvanePage::OnKillActive();
}

LRESULT CNameAndTypeDlg::OnWizardNext()
{
  UpdateData(TRUE);
  if (CString(m_nameEdit.Value()).IsEmpty()) {
    V21MessageBox(L"", L"Null value not allowed", MB_ICONSTOP, this);
    return -1;
  }
  m_machineType = ChosenType();
  m_sensorType = ChosenSensor();
  m_sensorMountPoint = ChosenMountPoint();
  CRigvane::ReplacePagesBehind({this}, [&](std::vector<CRigvanePage*>& pages) {
    CMachineFactory* factory = CMachineFactory::Instance();
    CMachineOptionsDlg* options = nullptr;
    if (m_sensorType != CGenericNMEAGPS::StaticIdentifier())
      options = factory->GetOptionPage(m_machineType, m_sensorType, m_sensorMountPoint);
    std::vector<CRigvanePage*> setup;
    factory->GetSetupPages(m_machineType, setup, m_sensorType, m_sensorMountPoint, options);
    if (options)
      pages.push_back(options);
    pages.insert(pages.end(), setup.begin(), setup.end());
  });
  ClearSensorPlacements();
  return CRigvanePage::OnWizardNext();
}

// ---- Picture ----

void CNameAndTypeDlg::OnPaint()
{
  CPaintDC dc(this);
  if (!m_oldBitmap)
    return;
  const CRect r(m_pictureRect);
  ::BitBlt(dc.GetSafeHdc(), r.left, r.top, r.Width(), r.Height(), m_memDC.GetSafeHdc(), 0, 0, SRCAND);
}

void CNameAndTypeDlg::OnDestroy()
{
  ReleaseSetupPagePicture(m_memDC, m_bitmap, m_oldBitmap);
  CRigvanePage::OnDestroy();
}
