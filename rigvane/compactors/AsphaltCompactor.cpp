// CAsphaltCompactor: construction, persistence, quantity tracking, the displays, the site record
// and the position log.
#include "rigvane/compactors/AsphaltCompactor.h"
#include "rigvane/compactors/AsphaltCompactorPages.h"
#include "rigvane/compactors/AsphaltCompactorSensorSimulator.h"

#include "dovrel/dialogs/AsphaltCompactorAdjustDlg.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/CompactorDrum.h"
#include "dovrel/implement/NoImplement.h"
#include "dovrel/implement/ReverseSwitch.h"
#include "dovrel/implement/SwitchControlInterface.h"
#include "dovrel/propulsion/AsphaltCompactorReverseSwitch.h"
#include "dovrel/propulsion/NoPropulsion.h"
#include "dovrel/propulsion/Propulsion.h"
#include "dovrel/propulsion/Wheels.h"
#include "dovrel/sensor/HeadingSensor.h"
#include "dovrel/vendrak/CompactionSensor.h"
#include "dovrel/vendrak/GPS.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/DensityIndicatorButton.h"
#include "pemrin/DensityOverviewRenderer.h"
#include "pemrin/SensorMountPoint.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerSettings.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "pemvis/AsphaltCompactorButton.h"
#include "rigvane/machine/MachineLogOutput.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/MachineOptionsDlg.h"
#include "rigvane/views/SensorButtonList.h"
#include "tessam/GeoLine.h"
#include "zentha/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr const wchar_t* kVendrak = L"Vendrak";
constexpr const wchar_t* kNone = L"None";
constexpr const wchar_t* kBodySensorName = L"Body";
constexpr const wchar_t* kDrumName = L"Asphalt Compactor Roller";
constexpr const wchar_t* kDirectionEntry = L"Direction";

// The sensor hub's address and ports before the machine file names its own (the base machine
// configures the hub factory with the same values).
constexpr int kHubControlPort = 3000;
constexpr int kHubDataPort = 3001;
// The hub's receiver on the machine body.
constexpr std::uint8_t kHubReceiverUid = 1;

// Body dimensions of a roller whose file has none (metres), and the first drum's width.
constexpr double kDefaultLength = 5.0;
constexpr double kDefaultWidth = 2.0;
constexpr double kDefaultHeight = 3.0;
constexpr double kDrumWidth = 2.0;

// Motion limits of the body receiver and of the path calculator.
constexpr double kMaxHorizontalSpeed = 15.0; // m/s
constexpr double kMaxVerticalSpeed = 3.0;    // m/s
constexpr DWORD kExpectedUpdateMs = 100;
constexpr int kMotionRegression = 20;
constexpr double kMotionTolerance = 0.015;
constexpr int kMotionMinRegression = 3;
constexpr int kPathRegressionCount = 6;
constexpr double kPathMinTolerance = 0.6;

// Smoothing weights: a machine from its file, and the bare model (speed keeps the first).
constexpr double kFileWeight = 0.1;
constexpr double kBareWeight = 0.3;

// The value the site record and the log carry for a quantity without a good reading.
constexpr float kNoValue = -1.0f;

// The log keeps the amplitude in tenths of a millimetre.
constexpr double kAmplitudeLogScale = 10.0;
constexpr double kAmplitudeLogUnit = 0.1;
constexpr int kAmplitudeLogSlot = 3;
// A few steps of a 32-bit reading's precision, relative.
constexpr double kAmplitudeLogHair = 1e-6;

// The as-built shape of the drum's edge line.
constexpr WORD kAsBuiltDrumShape = 16;

// The simulated compaction sensor's clock counts in file-time units (100 ns).
constexpr std::uint64_t kFileTimeUnitsPerMs = 10000;

// Slots of the site record's float values: the base's four, then the five compaction values.
constexpr int kSiteCompactionFirst = 4;
constexpr int kSiteHeading = 3;
constexpr std::uint32_t kSiteReversing = 0x8000;

// The units of the default record, per quantity: supported, input, display.
struct DefaultUnits {
  AsphaltCompactorQuantity quantity;
  std::vector<int> supported;
  int input;
  int display;
};

const std::vector<DefaultUnits>& DefaultUnitTable()
{
  static const std::vector<DefaultUnits> table = {
      {ACQ_STIFFNESS,
       {UNITS_DENSITY_UNITLESS, UNITS_DENSITY_MN_PER_M, UNITS_DENSITY_MN_PER_M2},
       UNITS_DENSITY_UNITLESS,
       UNITS_DENSITY_UNITLESS},
      {ACQ_TEMPERATURE,
       {UNITS_TEMPERATURE_CELSIUS, UNITS_TEMPERATURE_FAHRENHEIT},
       UNITS_TEMPERATURE_CELSIUS,
       UNITS_TEMPERATURE_CELSIUS},
      {ACQ_SPEED,
       {UNITS_SPEED_KM_PER_HOUR, UNITS_SPEED_MILES_PER_HOUR, UNITS_SPEED_FEET_PER_MINUTE},
       UNITS_SPEED_M_PER_SECOND,
       UNITS_SPEED_KM_PER_HOUR},
      {ACQ_FREQUENCY,
       {UNITS_FREQUENCY_HERTZ, UNITS_FREQUENCY_VPM},
       UNITS_FREQUENCY_HERTZ,
       UNITS_FREQUENCY_HERTZ},
      {ACQ_AMPLITUDE,
       {UNITS_AMPLITUDE_MILLIMETRES},
       UNITS_AMPLITUDE_MILLIMETRES,
       UNITS_AMPLITUDE_MILLIMETRES},
  };
  return table;
}

// The record of quantity `q` with the fields its traits declare.
XMLAsphaltCompactorQuantity QuantityRecord(AsphaltCompactorQuantity q)
{
  switch (q) {
  case ACQ_STIFFNESS:
    return XMLAsphaltCompactor().quantities.at(ACQ_STIFFNESS);
  default: {
    XMLAsphaltCompactor fresh;
    const auto found = fresh.quantities.find(q);
    return found != fresh.quantities.end() ? found->second : XMLAsphaltCompactorQuantity();
  }
  }
}

} // namespace

bool AsphaltCompactorInRange(const XMLAsphaltCompactorQuantity& record, double value)
{
  if (!record.hasBounds)
    return true;
  const bool absolute = record.hasUseAbsoluteValue && record.useAbsoluteValue;
  if (record.lowerBoundEnabled) {
    if (value < record.lowerBound || (absolute && std::fabs(value) < std::fabs(record.lowerBound)))
      return false;
  }
  if (record.upperBoundEnabled) {
    if (value > record.upperBound || (absolute && std::fabs(value) > std::fabs(record.upperBound)))
      return false;
  }
  return true;
}

// ---- Construction ----

CAsphaltCompactor::CAsphaltCompactor(const CString& name, CXMLMachineFile& file)
    : CMachine(name, file), m_simulatorSeams(std::make_unique<GPSSimulatorSeams>())
{
  m_hubRecord.IpAddr = XMLVendrak::DefaultAddress();
  m_hubRecord.TcpPort = kHubControlPort;
  m_hubRecord.UdpPort = kHubDataPort;
  CreateTrackers(kFileWeight, kFileWeight);
  CreateEvents();

  XMLVehicleDimensions dimensions;
  dimensions.Length = kDefaultLength;
  dimensions.Width = kDefaultWidth;
  dimensions.Height = kDefaultHeight;
  file.ExtractRecord(dimensions, 0);
  m_bodyLength = dimensions.Length;
  m_bodyWidth = dimensions.Width;
  m_bodyHeight = dimensions.Height;

  XMLPositionSensor record;
  file.ExtractRecord(record, 0);
  const CString sensorName = record.Name.IsEmpty() ? CString(kBodySensorName) : record.Name;

  try {
    // The hub's receiver whenever the position input is the hub, whatever the receiver type.
    // Every receiver's status button is the compactor's, which shows the compaction values.
    if (m_positionInput == kVendrak)
      m_positionSensor =
          new vendrak::CGPS(sensorName, file, m_positionEvent, kHubReceiverUid, CompactorButtonFactory());
    else if (m_controlSystemName == CHalvexSBASGPS::StaticIdentifier())
      m_positionSensor = new CHalvexSBASGPS(IdentifierFromSensorMountPoint(m_currentMountPoint), file,
                                            m_positionEvent, CompactorButtonFactory(true));
    else if (m_controlSystemName == CHalvexCodeDifferentialGPS::StaticIdentifier())
      m_positionSensor = new CHalvexCodeDifferentialGPS(IdentifierFromSensorMountPoint(m_currentMountPoint),
                                                        file, m_positionEvent, CompactorButtonFactory());
    else
      m_positionSensor = new CGPS(sensorName, file, m_positionEvent, CompactorButtonFactory());

    // A virtual machine mirrors another machine: it never reads the hub.
    if (m_sensorInput == kVendrak && !IsVirtualMachine()) {
      vendrak::CSensorFactory& factory = vendrak::CSensorFactory::Instance();
      if (vendrak::CAsphaltCompactionSensor* sensor =
              factory.GetAsphaltCompactionSensor(static_cast<std::uint8_t>(kCompactionSensorNode), true))
        SetCompactionSensor(sensor, false);
    }

    m_positionSensor->SetMountPosition(SMP_BODY);
    m_positionSensors.push_back(m_positionSensor);
    m_primarySensor = m_positionSensor;
    m_positionSensor->SetMotionParameters(kMaxHorizontalSpeed, kMaxVerticalSpeed, kExpectedUpdateMs,
                                          kMotionRegression, kMotionTolerance);
    m_positionSensor->SetMotionMinRegression(kMotionMinRegression);
    m_path.SetMaxExpectedVelocities(kMaxHorizontalSpeed, kMaxVerticalSpeed);
    m_path.SetExpectedUpdateRate(kExpectedUpdateMs);
    m_path.SetMaxRegressionCount(kPathRegressionCount);
    m_path.SetMinPosTolerance(kPathMinTolerance);

    m_wheels = new CWheels(file);
    m_propulsion = m_wheels;
    m_firstDrum = new CCompactorDrum(kDrumName, file);
    m_secondDrum = new CCompactorDrum(kDrumName, file);
    m_implement = m_firstDrum;
    m_firstDrum->SetWidth(kDrumWidth);
  } catch (...) {
    // No destructor runs for a constructor that failed: what it made goes here.
    ReleaseParts();
    throw;
  }
}

CAsphaltCompactor::CAsphaltCompactor() : m_simulatorSeams(std::make_unique<GPSSimulatorSeams>())
{
  m_hubRecord.IpAddr = XMLVendrak::DefaultAddress();
  m_hubRecord.TcpPort = kHubControlPort;
  m_hubRecord.UdpPort = kHubDataPort;
  CreateTrackers(kBareWeight, kFileWeight);
  CreateEvents();
}

CAsphaltCompactor::~CAsphaltCompactor()
{
  // The event thread and the workers call this class's overrides: they stop before its members
  // go, and one pass through the machine lock lets a pass that still holds it end.
  EndSimulatorPlayback();
  StopAvoidanceThread();
  StopDesignTransitionThread();
  ShutDownEventThread(false);
  {
    CSingleLock pass(&m_machineLock, TRUE);
  }
  // A receiver dialog still open is on the receiver about to go: it goes first.
  if (m_adjustDialog) {
    if (::IsWindow(m_adjustDialog->GetSafeHwnd()))
      m_adjustDialog->DestroyWindow();
    delete m_adjustDialog;
    m_adjustDialog = nullptr;
  }
  ReleaseParts();
}

CGPS::ButtonFactory CAsphaltCompactor::CompactorButtonFactory(bool sbas)
{
  const auto type = sbas ? CAsphaltCompactorButton::PositionSensorType::SbasReceiver
                         : CAsphaltCompactorButton::PositionSensorType::RtkReceiver;
  // The receiver makes its button when the views first ask for it, long after construction.
  return [this, type](CRedUruvoformation*, CWnd* parent, UINT id) -> CGPSElevationControlButton* {
    CAsphaltCompactorButton* button = MakeCompactorButton(parent, id);
    if (button)
      button->SetPositionSensorType(type);
    return button;
  };
}

CAsphaltCompactorButton* CAsphaltCompactor::MakeCompactorButton(CWnd* parent, UINT id)
{
  return new CAsphaltCompactorButton(parent, id);
}

void CAsphaltCompactor::CreateTrackers(double weight, double speedWeight)
{
  m_trackers[ACQ_STIFFNESS] = std::make_unique<ValueTracker<ACQ_STIFFNESS>>();
  m_trackers[ACQ_TEMPERATURE] = std::make_unique<ValueTracker<ACQ_TEMPERATURE>>();
  m_trackers[ACQ_SPEED] = std::make_unique<ValueTracker<ACQ_SPEED>>();
  m_trackers[ACQ_FREQUENCY] = std::make_unique<ValueTracker<ACQ_FREQUENCY>>();
  m_trackers[ACQ_AMPLITUDE] = std::make_unique<ValueTracker<ACQ_AMPLITUDE>>();
  m_trackers[ACQ_DIRECTION] = std::make_unique<ValueTracker<ACQ_DIRECTION>>();
  for (auto& [quantity, tracker] : m_trackers)
    tracker->weight = quantity == ACQ_SPEED ? speedWeight : weight;
}

void CAsphaltCompactor::CreateEvents()
{
  m_dataEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  m_statusEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  AddEvent(m_dataEvent);
  AddEvent(m_statusEvent);
}

void CAsphaltCompactor::ReleaseParts()
{
  if (m_compactionSensor) {
    m_compactionSensor->SetDataEventHandle(nullptr);
    m_compactionSensor->SetOnlineEventHandle(nullptr);
    if (m_compactionSensorOwned)
      delete m_compactionSensor;
    m_compactionSensor = nullptr;
  }
  // The simulator is the compaction sensor it made, gone with it.
  m_sensorSimulator = nullptr;
  if (m_dataEvent) {
    CloseHandle(m_dataEvent);
    m_dataEvent = nullptr;
  }
  if (m_statusEvent) {
    CloseHandle(m_statusEvent);
    m_statusEvent = nullptr;
  }
  m_primarySensor = m_noPositionSensor;
  m_positionSensors.clear();
  m_propulsion = m_noPropulsion;
  m_implement = m_noImplement;
  delete m_positionSensor;
  m_positionSensor = nullptr;
  delete m_wheels;
  m_wheels = nullptr;
  delete m_firstDrum;
  m_firstDrum = nullptr;
  delete m_secondDrum;
  m_secondDrum = nullptr;
  CSingleLock hold(&m_displayLock, TRUE);
  m_densityOverview.reset();
}

void CAsphaltCompactor::SetCompactionSensor(vendrak::CAsphaltCompactionSensor* sensor, bool owned)
{
  CSingleLock hold(&m_modelLock, TRUE);
  if (m_compactionSensor && m_compactionSensorOwned && m_compactionSensor != sensor) {
    delete m_compactionSensor;
    m_sensorSimulator = nullptr;
  }
  m_compactionSensor = sensor;
  m_compactionSensorOwned = sensor && owned;
  if (sensor) {
    sensor->SetDataEventHandle(m_dataEvent);
    sensor->SetOnlineEventHandle(m_statusEvent);
  }
}

bool CAsphaltCompactor::CanUseDensitySensors()
{
  return m_sensorInput != kNone;
}

// ---- Setup ----

namespace {

// An options entry's text: string `id` of the string table, `builtIn` when the table has none.
CString OptionText(UINT id, const wchar_t* builtIn)
{
  const CString text = gnss_page::Text(id);
  return text.IsEmpty() ? CString(builtIn) : text;
}

} // namespace

CMachineOptionsDlg* CAsphaltCompactor::GetOptionsPage(const CString&, SensorMountPoint)
{
  auto* page = new CAsphaltCompactorOptionsDlg();
  page->AddPositionInput(OptionText(13645, L"Hublen"), L"Hublen");
  page->AddPositionInput(OptionText(13643, L"Dostrel/Farnook"), L"Dostrel");
  page->AddPositionInput(OptionText(13644, L"Dostrel (UHF/SS)"), L"Dostrel-UHF/SS");
  page->AddAuxiliarySystem(OptionText(13708, L"None"), kNone);
  page->AddAuxiliarySystem(OptionText(14305, L"Farnook"), L"Dostrel-SLR4");
  // The hub's compaction sensor comes only through this input: without it no compactor set up
  // here would reach its sensor, and editing one would turn its input into "None".
  page->AddAuxiliarySystem(OptionText(13993, L"Vendrak"), kVendrak);
  page->AddControlInterface(OptionText(13708, L"None"), kNone, false, false, false);
  page->AddValidCombination(L"Dostrel-UHF/SS", CString(), kVendrak);
  page->AddValidCombination(L"Hublen", CString(), kVendrak);
  return page;
}

void CAsphaltCompactor::GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint,
                                      CMachineOptionsDlg* options)
{
  const CString body = L"Body";
  const CString roller = L"Asphalt Compactor Roller";
  pages.clear();
  auto* antenna = new CGPSImplementDlg();
  antenna->m_titleID = 13261; // "Compactor Antenna"
  antenna->m_gpsName = body;
  antenna->m_gpsType = sensorId;
  antenna->m_mountedOn = body;
  antenna->m_implementName = roller;
  antenna->m_antennaName = roller;
  antenna->m_implementType = CCompactorDrum::StaticIdentifier();
  antenna->m_bitmapID = 13044;
  antenna->m_insideLabel = OptionText(13568, L"Left") + L"(2)";
  antenna->m_behindLabel = OptionText(13134, L"Behind") + L"(3)";
  antenna->SetDefaults(3.0, -1.5, -3.0, false);
  pages.push_back(antenna);

  // The choices the options page has just stored.
  const CString positionInput = CRigvanePage::m_positionInput;
  if (!options || positionInput == L"Generic") {
    auto* comms = new CGPSCommsDlg();
    comms->m_gpsName = body;
    comms->m_gpsType = sensorId;
    comms->m_antennaName = roller; // the antenna entry the antenna page writes
    pages.push_back(comms);
  }
  auto* precisions = new CGPSPrecisionsDlg();
  precisions->m_gpsName = body;
  precisions->m_gpsType = sensorId;
  pages.push_back(precisions);
  if (options && positionInput != kVendrak &&
      (sensorId == CGPS::StaticIdentifier() || sensorId == CHalvexCodeDifferentialGPS::StaticIdentifier())) {
    auto* radio = new CGNSSRadioDlg();
    radio->m_gpsName = body;
    radio->m_gpsType = sensorId;
    radio->m_implementName = roller;
    pages.push_back(radio);
  }
  pages.push_back(new CAsphaltCompactorUnitsAndExtentsDlg());
  pages.push_back(new CAsphaltCompactorDisplayDlg(CAsphaltCompactorDisplayDlg::ButtonDisplayItems));
  pages.push_back(new CAsphaltCompactorDisplayDlg(CAsphaltCompactorDisplayDlg::OverlayDisplayItems));
}

void CAsphaltCompactor::PopulateSensorButtonList()
{
  if (!m_sensorButtonList || !m_positionSensor)
    return;
  SensorButtonID receiver;
  receiver.identifier = m_positionSensor->Name();
  receiver.mountPoint = static_cast<SensorMountPoint>(m_positionSensor->MountPosition());
  receiver.enabled = true;
  receiver.is3D = true;
  std::vector<SensorButtonID> buttons{receiver};
  m_sensorButtonList->AddButtonCombination(kComboReceiver, buttons);
  if (m_defaultCombination == 0) {
    m_defaultCombination = kComboReceiver;
    m_sensorButtonList->SetDefaultCombination(kComboReceiver);
  }
}

bool CAsphaltCompactor::GetSensorAdjustDialog(CSensorButton* button, CSensorAdjustDlg** out, CWnd* parent,
                                              unsigned dialogId)
{
  // The receiver's button opens the compactor's own dialog, on the receiver and the first drum;
  // any other button what the machine gives it.
  auto* receiver = dynamic_cast<CGPS*>(m_positionSensor);
  if (!out || !button || !receiver || button->Identifier() != m_positionSensor->Name())
    return CMachine::GetSensorAdjustDialog(button, out, parent, dialogId);
  *out = new CAsphaltCompactorAdjustDlg(receiver, m_firstDrum, parent, dialogId);
  m_adjustDialog = *out;
  SetSensorAdjustOpen(true);
  return true;
}

void CAsphaltCompactor::EndSensorAdjust(CSensorButton* button, CSensorAdjustDlg* dialog)
{
  if (!dialog || dialog != m_adjustDialog) {
    CMachine::EndSensorAdjust(button, dialog);
    return;
  }
  if (::IsWindow(dialog->GetSafeHwnd()))
    dialog->DestroyWindow();
  delete dialog;
  m_adjustDialog = nullptr;
  SetSensorAdjustOpen(false);
}

bool CAsphaltCompactor::GetAsBuiltShapes(std::vector<WORD>& shapes, std::vector<CGeoPoint>& points, bool,
                                         bool flag)
{
  shapes.clear();
  points.clear();
  if (!m_firstDrum)
    return false;
  CGeoPoint left;
  CGeoPoint right;
  if (!m_firstDrum->LeftEdge(left, flag, false) || !m_firstDrum->RightEdge(right, flag, false))
    return false;
  shapes.push_back(kAsBuiltDrumShape);
  points.push_back(left);
  points.push_back(right);
  return true;
}

// ---- Persistence ----

// The model lock is taken inside the event-processing lock, the order of the event thread, whose
// passes hold that lock while they take the model lock.
void CAsphaltCompactor::UpdateParametersFromXML(CXMLMachineFile& file)
{
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  CSingleLock hold(&m_modelLock, TRUE);
  // The machine's reading makes a reverse switch of its own from the file; the compactor's
  // replacement takes the state of the switch it had before, which is kept aside meanwhile.
  CReverseSwitch* previous = m_reverseSwitch;
  m_reverseSwitch = nullptr;
  CMachine::UpdateParametersFromXML(file);
  delete m_reverseSwitch;
  m_reverseSwitch = previous;
  // The hub's address and ports as the file has them, the defaults otherwise.
  m_hubRecord = XMLVendrak();
  m_hubRecord.IpAddr = XMLVendrak::DefaultAddress();
  m_hubRecord.TcpPort = kHubControlPort;
  m_hubRecord.UdpPort = kHubDataPort;
  file.ExtractRecord(m_hubRecord, 0);
  // A file without dimensions keeps the roller's own, not the machine's general ones.
  XMLVehicleDimensions dimensions;
  if (!file.ExtractRecord(dimensions, 0)) {
    m_bodyLength = kDefaultLength;
    m_bodyWidth = kDefaultWidth;
    m_bodyHeight = kDefaultHeight;
  }
  DoUpdate(file);
}

void CAsphaltCompactor::BuildXML(CXMLMachineFile& file)
{
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  CSingleLock hold(&m_modelLock, TRUE);
  CMachine::BuildXML(file);
  if (!file.ModifyRecord(m_hubRecord, true, 0)) {
    while (file.RemoveRecord(m_hubRecord, 0)) {
    }
    file.CreateRecord(m_hubRecord);
  }
  if (m_compactorRecord.buttonEntries.empty() && m_compactorRecord.overlayEntries.empty())
    InitializeAsphaltCompactorXML();
  AsphaltCompactorXMLHandler::Modify(&file, m_compactorRecord);
}

void CAsphaltCompactor::InitializeUnits(XMLAsphaltCompactor& record)
{
  for (const DefaultUnits& row : DefaultUnitTable()) {
    XMLAsphaltCompactorQuantity& quantity = record.quantities[row.quantity];
    quantity.supportedUnits = row.supported;
    quantity.inputUnits = row.input;
    quantity.displayUnits = row.display;
  }
}

void CAsphaltCompactor::InitializeAsphaltCompactorXML()
{
  XMLAsphaltCompactor& record = m_compactorRecord;
  for (int q = ACQ_STIFFNESS; q <= ACQ_AMPLITUDE; ++q) {
    XMLAsphaltCompactorQuantity quantity = QuantityRecord(static_cast<AsphaltCompactorQuantity>(q));
    quantity.displayUnits = 0;
    quantity.inputUnits = 0;
    record.quantities[static_cast<AsphaltCompactorQuantity>(q)] = quantity;
  }
  InitializeUnits(record);
  for (int q = ACQ_STIFFNESS; q <= ACQ_AMPLITUDE; ++q) {
    XMLAsphaltCompactorQuantity& quantity = record.quantities[static_cast<AsphaltCompactorQuantity>(q)];
    const auto& units = quantity.supportedUnits;
    if (std::find(units.begin(), units.end(), quantity.displayUnits) == units.end())
      quantity.displayUnits = 0;
  }

  record.buttonEntries.clear();
  record.overlayEntries.clear();
  auto append = [&](AsphaltCompactorQuantity q) {
    if (record.quantities[q].displayUnits == 0)
      return;
    const CString name = pemrin_compactor::XmlName(q);
    record.buttonEntries.emplace_back(name, false);
    record.overlayEntries.emplace_back(name, false);
  };
  append(ACQ_STIFFNESS);
  append(ACQ_TEMPERATURE);
  append(ACQ_SPEED);
  // The last entry so far (speed by default) is the one the button shows at first.
  if (!record.buttonEntries.empty())
    record.buttonEntries.back().second = true;
  append(ACQ_FREQUENCY);
  append(ACQ_AMPLITUDE);
  record.buttonEntries.emplace_back(kDirectionEntry, false);
  record.overlayEntries.emplace_back(kDirectionEntry, false);
}

void CAsphaltCompactor::DoUpdate(CXMLMachineFile& file)
{
  XMLAsphaltCompactor record;
  if (!AsphaltCompactorXMLHandler::Extract(&file, record) ||
      (record.buttonEntries.empty() && record.overlayEntries.empty())) {
    m_compactorRecord = XMLAsphaltCompactor();
    InitializeAsphaltCompactorXML();
  } else {
    m_compactorRecord = record;
  }

  {
    CSingleLock hold(&m_displayLock, TRUE);
    if (m_compactorRecord.overlayEntries.empty()) {
      m_densityOverview.reset();
    } else {
      if (!m_densityOverview)
        m_densityOverview = std::make_unique<CDensityOverviewRenderer>();
      m_densityOverview->SetXML(m_compactorRecord);
    }
    if (m_densityIndicator)
      m_densityIndicator->SetDensityInfo(m_compactorRecord.quantities[ACQ_STIFFNESS]);
    if (m_compactorButton) {
      m_compactorButton->SetXML(m_compactorRecord);
      if (m_compactionSensor)
        m_compactorButton->SetCompactionSensorOnline(m_compactionSensor->IsOnline());
    }
  }

  // A new switch keeps the state of the previous one while that one was installed.
  auto* replacement = new CAsphaltCompactorReverseSwitch(file);
  if (m_reverseSwitch && m_reverseSwitch->ReverseSwitchInstalled())
    replacement->SetEnabled(m_reverseSwitch->ReverseSwitchEnabled());
  delete m_reverseSwitch;
  m_reverseSwitch = replacement;
  m_compactorReverseSwitch = replacement;

  CreateDrawingPolys();
}

XMLAsphaltCompactor CAsphaltCompactor::CompactorRecord()
{
  CSingleLock hold(&m_modelLock, TRUE);
  return m_compactorRecord;
}

double CAsphaltCompactor::GetDensityIndicatorDisplayRange()
{
  CSingleLock hold(&m_modelLock, TRUE);
  const auto found = m_compactorRecord.quantities.find(ACQ_STIFFNESS);
  return found != m_compactorRecord.quantities.end() ? found->second.displayRange
                                                     : QuantityRecord(ACQ_STIFFNESS).displayRange;
}

void CAsphaltCompactor::SetDensityIndicatorDisplayRange(double range)
{
  XMLAsphaltCompactorQuantity stiffness;
  {
    CSingleLock hold(&m_modelLock, TRUE);
    auto found = m_compactorRecord.quantities.find(ACQ_STIFFNESS);
    if (found == m_compactorRecord.quantities.end())
      found = m_compactorRecord.quantities.emplace(ACQ_STIFFNESS, QuantityRecord(ACQ_STIFFNESS)).first;
    // The range reaches the machine file only while the record says it carries one.
    found->second.hasDisplayRange = true;
    found->second.displayRange = range;
    stiffness = found->second;
  }
  SaveXML(true);
  CSingleLock hold(&m_displayLock, TRUE);
  if (m_densityIndicator) {
    m_densityIndicator->SetDensityInfo(stiffness);
    m_densityIndicator->Draw(true);
  }
}

// ---- Tracking ----

const CAsphaltCompactor::ValueTrackerBase* CAsphaltCompactor::Tracker(int quantity) const
{
  const auto found = m_trackers.find(quantity);
  return found != m_trackers.end() ? found->second.get() : nullptr;
}

template <int N> bool CAsphaltCompactor::QuantityInRange(double value)
{
  if (N == ACQ_DIRECTION)
    return true;
  CSingleLock hold(&m_modelLock, TRUE);
  const auto found = m_compactorRecord.quantities.find(static_cast<AsphaltCompactorQuantity>(N));
  // A quantity without a record has no bounds to leave.
  return found == m_compactorRecord.quantities.end() || AsphaltCompactorInRange(found->second, value);
}

template <int N> void CAsphaltCompactor::SetQuantityValid(bool valid)
{
  CSingleLock hold(&m_displayLock, TRUE);
  constexpr auto q = static_cast<AsphaltCompactorQuantity>(N);
  if (m_densityOverview && m_densityOverview->NeedsData(q))
    m_densityOverview->SetQuantityValid<N>(valid);
  if (m_compactorButton && m_compactorButton->NeedsData(q))
    m_compactorButton->SetDataValid<N>(valid);
  if (N == ACQ_STIFFNESS && m_densityIndicator)
    m_densityIndicator->SetDensityValid(valid);
}

template <int N> void CAsphaltCompactor::SetQuantitySupported(bool supported)
{
  CSingleLock hold(&m_displayLock, TRUE);
  constexpr auto q = static_cast<AsphaltCompactorQuantity>(N);
  if (m_densityOverview && m_densityOverview->NeedsData(q))
    m_densityOverview->SetQuantitySupported<N>(supported);
  if (m_compactorButton && m_compactorButton->NeedsData(q))
    m_compactorButton->SetSupported<N>(supported);
  if (N == ACQ_STIFFNESS && m_densityIndicator)
    m_densityIndicator->SetDensitySupported(supported);
}

template <int N> void CAsphaltCompactor::ShowQuantityValue(double value)
{
  const bool inRange = QuantityInRange<N>(value);
  CSingleLock hold(&m_displayLock, TRUE);
  constexpr auto q = static_cast<AsphaltCompactorQuantity>(N);
  using Shown = typename OverviewValue<N>::type;
  const Shown shown = N == ACQ_DIRECTION ? static_cast<Shown>(value != 0.0) : static_cast<Shown>(value);
  if (m_densityOverview && m_densityOverview->NeedsData(q))
    m_densityOverview->SetQuantityValue<N>(shown, inRange);
  if (m_compactorButton && m_compactorButton->NeedsData(q)) {
    // The button's store keeps the reading's flags; a value only stands while they hold.
    m_compactorButton->SetValue<N>(static_cast<typename StorageValueType<N>::type>(shown), inRange);
  }
  if (N == ACQ_STIFFNESS && m_densityIndicator)
    m_densityIndicator->SetDensity(value);
}

template <int N> void CAsphaltCompactor::UpdateTracker(double value, bool valid, bool supported)
{
  const auto found = m_trackers.find(N);
  if (found == m_trackers.end())
    return;
  // A reading that is not a number or infinite is no valid reading, whatever its flags say: it
  // would stay in the smoothed value for good.
  valid = valid && std::isfinite(value);
  SetQuantityValid<N>(valid);
  SetQuantitySupported<N>(supported);
  ValueTrackerBase& tracker = *found->second;
  tracker.supported = supported;
  tracker.valid = valid;
  tracker.good = valid && supported;
  if (tracker.good) {
    tracker.value = value;
    tracker.smoothed = (1.0 - tracker.weight) * tracker.smoothed + tracker.weight * value;
  }
  tracker.notify = true;
}

void CAsphaltCompactor::OnPositionChange(const CGeoPoint&) {}

void CAsphaltCompactor::OnHeadingChange(double) {}

void CAsphaltCompactor::OnSpeedChange(double)
{
  ShowQuantityValue<ACQ_SPEED>(m_trackers[ACQ_SPEED]->smoothed);
}

void CAsphaltCompactor::OnDirectionChange(bool reverse)
{
  if (m_compactorReverseSwitch && m_reverseSwitch == m_compactorReverseSwitch)
    m_compactorReverseSwitch->SetEnabled(reverse);
}

void CAsphaltCompactor::OnDensityChange(double)
{
  ShowQuantityValue<ACQ_STIFFNESS>(m_trackers[ACQ_STIFFNESS]->smoothed);
}

void CAsphaltCompactor::OnTemperatureChange(double)
{
  ShowQuantityValue<ACQ_TEMPERATURE>(m_trackers[ACQ_TEMPERATURE]->smoothed);
}

void CAsphaltCompactor::OnFrequencyChange(double)
{
  ShowQuantityValue<ACQ_FREQUENCY>(m_trackers[ACQ_FREQUENCY]->smoothed);
}

void CAsphaltCompactor::OnAmplitudeChange(double)
{
  ShowQuantityValue<ACQ_AMPLITUDE>(m_trackers[ACQ_AMPLITUDE]->smoothed);
}

void CAsphaltCompactor::EventOccurred(HANDLE event)
{
  if (event != m_dataEvent && event != m_statusEvent) {
    CMachine::EventOccurred(event);
    return;
  }
  CSingleLock hold(&m_modelLock, TRUE);
  if (!m_compactionSensor)
    return;
  // The flag is atomic: no machine lock here, which a position pass holds while it takes the
  // model lock (taking it under the model lock would order the two locks both ways).
  if (ControlLoopInhibited())
    return;
  vendrak::CAsphaltCompactionSensor& sensor = *m_compactionSensor;
  auto notify = [this](int quantity) { return m_trackers[quantity]->notify; };
  if (event == m_dataEvent) {
    bool valid = false;
    bool supported = false;
    double value = sensor.GetCompaction(valid, supported);
    UpdateTracker<ACQ_STIFFNESS>(value, valid, supported);
    if (notify(ACQ_STIFFNESS))
      OnDensityChange(value);

    value = sensor.GetFrequency(valid, supported);
    UpdateTracker<ACQ_FREQUENCY>(value, valid, supported);
    if (notify(ACQ_FREQUENCY))
      OnFrequencyChange(value);

    value = sensor.GetAmplitude(valid, supported);
    UpdateTracker<ACQ_AMPLITUDE>(value, valid, supported);
    if (notify(ACQ_AMPLITUDE))
      OnAmplitudeChange(value);

    value = sensor.GetSpeed(valid, supported);
    if (supported) {
      UpdateTracker<ACQ_SPEED>(value, valid, supported);
      if (notify(ACQ_SPEED))
        OnSpeedChange(value);
    }

    // The sensor's direction drives the reverse switch only; the direction quantity follows the
    // machine's reversing flag (OnPositionSensorChange).
    const bool reverse = !sensor.IsForward(valid, supported);
    const bool known = valid && supported;
    if (m_compactorReverseSwitch && m_reverseSwitch == m_compactorReverseSwitch)
      m_compactorReverseSwitch->SetInstalled(known);
    if (known)
      OnDirectionChange(reverse);

    value = sensor.GetTemperature(valid, supported);
    if (IsReversing()) {
      bool rearValid = false;
      bool rearSupported = false;
      const double rear = sensor.GetRearTemperature(rearValid, rearSupported);
      if (rearValid && rearSupported) {
        value = rear;
        valid = true;
      }
    }
    UpdateTracker<ACQ_TEMPERATURE>(value, valid, supported);
    if (notify(ACQ_TEMPERATURE))
      OnTemperatureChange(value);
  } else {
    CSingleLock display(&m_displayLock, TRUE);
    if (m_compactorButton)
      m_compactorButton->SetCompactionSensorOnline(sensor.IsOnline());
  }
}

void CAsphaltCompactor::OnPositionSensorChange()
{
  // The simulated compaction sensor moves on with the simulated receiver.
  AsphaltCompactorSensorSimulator* simulator = nullptr;
  {
    CSingleLock hold(&m_modelLock, TRUE);
    if (m_sensorInput == kVendrak && m_sensorSimulator && m_compactionSensor == m_sensorSimulator)
      simulator = m_sensorSimulator;
  }
  if (simulator) {
    simulator->AdvanceSimulation();
    EventOccurred(m_dataEvent);
  }

  CPositionSensor* sensor = m_primarySensor;
  CGeoPoint position;
  sensor->GetPosition(position);
  OnPositionChange(position);

  const bool forward = !IsReversing();
  UpdateTracker<ACQ_DIRECTION>(forward ? 1.0 : 0.0, true, true);
  ShowQuantityValue<ACQ_DIRECTION>(forward ? 1.0 : 0.0);

  double heading = 0.0;
  sensor->GetHeading(heading);
  OnHeadingChange(heading);

  {
    CSingleLock hold(&m_modelLock, TRUE);
    if (m_compactionSensor) {
      bool valid = false;
      bool supported = false;
      m_compactionSensor->GetSpeed(valid, supported);
      if (supported)
        return;
    }
  }
  double speed = 0.0;
  double direction = 0.0;
  if (!sensor->PosHorzVel_Dir(speed, direction, false))
    speed = 0.0;
  UpdateTracker<ACQ_SPEED>(speed, true, true);
  if (m_trackers[ACQ_SPEED]->notify)
    OnSpeedChange(speed);
}

// ---- Displays ----

void CAsphaltCompactor::SetDensityIndicatorButton(CSensorButton*)
{
  // The density indicator is no sensor button: it comes through the typed setter.
}

void CAsphaltCompactor::SetDensityIndicatorButton(CDensityIndicatorButton* button)
{
  XMLAsphaltCompactorQuantity stiffness;
  {
    CSingleLock hold(&m_modelLock, TRUE);
    const auto found = m_compactorRecord.quantities.find(ACQ_STIFFNESS);
    stiffness = found != m_compactorRecord.quantities.end() ? found->second : QuantityRecord(ACQ_STIFFNESS);
  }
  CSingleLock hold(&m_displayLock, TRUE);
  m_densityIndicator = button;
  if (button)
    button->SetDensityInfo(stiffness);
}

CDensityOverviewRenderer* CAsphaltCompactor::GetDensityOverviewRenderer()
{
  CSingleLock hold(&m_displayLock, TRUE);
  if (m_densityOverview)
    m_densityOverview->SetBounds(m_densityIndicator ? m_densityIndicator->UnobscuredParentRect()
                                                    : CRect(0, 0, 0, 0));
  return m_densityOverview.get();
}

CSensorButton* CAsphaltCompactor::FindSensorButton(const SensorButtonID& id)
{
  CSensorButton* button = CMachine::FindSensorButton(id);
  auto* compactorButton = dynamic_cast<CAsphaltCompactorButton*>(button);
  if (!compactorButton)
    return button;
  XMLAsphaltCompactor record = CompactorRecord();
  bool online = false;
  {
    CSingleLock hold(&m_modelLock, TRUE);
    if (m_compactionSensor)
      online = m_compactionSensor->IsOnline();
  }
  CSingleLock hold(&m_displayLock, TRUE);
  m_compactorButton = compactorButton;
  m_compactorButton->SetXML(record);
  if (m_compactionSensor)
    m_compactorButton->SetCompactionSensorOnline(online);
  return button;
}

// ---- Site record and position log ----

void CAsphaltCompactor::CompactionValues(float values[5]) const
{
  static constexpr int kOrder[5] = {ACQ_STIFFNESS, ACQ_TEMPERATURE, ACQ_FREQUENCY, ACQ_AMPLITUDE, ACQ_SPEED};
  for (int i = 0; i < 5; ++i) {
    const ValueTrackerBase* tracker = Tracker(kOrder[i]);
    values[i] =
        tracker && tracker->supported && tracker->valid ? static_cast<float>(tracker->value) : kNoValue;
  }
}

void CAsphaltCompactor::UpdateVeskMachineData(qelv_vesk::VeskMachinePosition& record)
{
  CMachine::UpdateVeskMachineData(record);
  CompactionValues(&record.machineValues[kSiteCompactionFirst]);
}

void CAsphaltCompactor::UpdateFromVeskMachineData(const qelv_vesk::VeskMachinePosition& record)
{
  // The site record's float slots after the base's four carry compaction values, not arm angles.
  CSingleLock pass(&m_machineLock, TRUE);
  const double heading = record.machineValues[kSiteHeading];
  {
    CSingleLock hold(&m_positionLock, TRUE);
    m_heading = heading;
  }
  m_implement->SetHeading(geo_normalised_bearing(heading));
  m_reversing = (record.statusFlags & kSiteReversing) != 0;
  CGeoPoint position(record.northing, record.easting, record.elevation);
  UpdatePosition(position, heading, 0.0, record.machineValues[0], record.machineValues[1]);
  pass.Unlock();

  // The machine's five last good values: the mirror tracks and shows them as the machine did,
  // so that its displays, its own site record and its log carry them (-1: no good reading).
  const float* values = &record.machineValues[kSiteCompactionFirst];
  const auto good = [](float value) { return value != kNoValue; };
  UpdateTracker<ACQ_STIFFNESS>(values[0], good(values[0]), true);
  OnDensityChange(values[0]);
  UpdateTracker<ACQ_TEMPERATURE>(values[1], good(values[1]), true);
  OnTemperatureChange(values[1]);
  UpdateTracker<ACQ_FREQUENCY>(values[2], good(values[2]), true);
  OnFrequencyChange(values[2]);
  UpdateTracker<ACQ_AMPLITUDE>(values[3], good(values[3]), true);
  OnAmplitudeChange(values[3]);
  UpdateTracker<ACQ_SPEED>(values[4], good(values[4]), true);
  OnSpeedChange(values[4]);
}

void CAsphaltCompactor::OnDoMachineLogging(mblog_Position* record)
{
  if (!record)
    return;
  float values[5];
  CompactionValues(values);
  for (int i = 0; i < 5; ++i)
    record->componentAngles[i] = values[i];
}

void CAsphaltCompactor::EncodeLogAngles(mblog_Position* record, WORD values[5])
{
  if (!record || !values)
    return;
  for (int i = 0; i < 5; ++i) {
    const double value = record->componentAngles[i];
    std::int16_t word = -1;
    if (value > 0.0) {
      // Whole tenths toward zero; the amplitude comes as a 32-bit reading that lies a hair below
      // many whole tenths (0.7 mm reads as 0.699999988), and a hair of its precision keeps those
      // on their tenth.
      const double scaled =
          i == kAmplitudeLogSlot ? value * kAmplitudeLogScale * (1.0 + kAmplitudeLogHair) : value;
      word = static_cast<std::int16_t>(std::clamp(std::trunc(scaled), -32768.0, 32767.0));
    }
    values[i] = static_cast<WORD>(word);
  }
}

void CAsphaltCompactor::DecodeLogAngles(mblog_Position* record, const WORD values[5])
{
  if (!record || !values)
    return;
  for (int i = 0; i < 5; ++i) {
    const double word = static_cast<std::int16_t>(values[i]);
    record->componentAngles[i] = i == kAmplitudeLogSlot && word != -1.0 ? word * kAmplitudeLogUnit : word;
  }
}

// ---- Heading ----

namespace {

constexpr double kHeadingPi = 3.14159265358979323846;
// Twin antennas closer than this give no usable direction (metres).
constexpr double kMinimumTwinBaseline = 0.01;

double HalfTurned(double heading)
{
  return heading == GEO_UNSET ? heading : geo_normalised_bearing(heading + kHeadingPi);
}

} // namespace

void CAsphaltCompactor::SetReversingSettings(double turnThreshold, double switchFollow)
{
  CSingleLock hold(&m_positionLock, TRUE);
  m_reversingTurnThreshold = turnThreshold;
  m_switchFollow = switchFollow;
}

void CAsphaltCompactor::CalcHeading(double minimumMove)
{
  // The first drum always stands for the implement.
  CImplement& drum = *m_implement;
  double h = GEO_UNSET;
  bool bodyFrame = m_primarySensor->MountedOnBody();
  bool direct = false;
  CString reason;
  const bool positionValid = m_primarySensor->PositionDataValid(reason, true);

  // The travelled path, read by other threads under the position lock.
  if (positionValid) {
    CGeoPoint p;
    const bool extrapolated = m_primarySensor->ExtrapolatePosition(0, 0.0, p);
    CSingleLock hold(&m_positionLock, TRUE);
    if (extrapolated && m_lastPosition.Ok3DGrid())
      m_path.UpdatePosition(p, minimumMove);
  }

  CGeoPoint reference;
  if (!GetPointOfInterest(m_poiImplement[1], m_poiName[1], reference, true))
    PrimaryPointOfInterest(reference, true);

  // The heading source: the first that answers.
  if (m_propulsion->OverrideHeading(reference, h)) {
    m_primarySensor->SetSimHeading(h);
    bodyFrame = true;
  } else if (m_headingSensor && m_headingSensor->InUse() && m_headingSensor->Enabled() &&
             m_headingSensor->Online()) {
    h = m_headingSensor->GetHeading();
  } else if (m_primarySensor->GetHeading(h)) {
    direct = m_simulatorActive.load();
    if (m_in2DMode.load() && m_primarySensor->IsVirtual())
      h = 0.0;
  } else if (m_secondarySensor->Installed()) {
    h = GEO_UNSET;
    double simulated = GEO_UNSET;
    if (m_simulatorActive.load() && m_primarySensor->SimHeading(simulated)) {
      h = simulated;
    } else {
      CString secondaryReason;
      CGeoPoint p1, p2;
      if (positionValid && m_secondarySensor->PositionDataValid(secondaryReason, true) &&
          m_primarySensor->GetPosition(p1) && m_secondarySensor->GetPosition(p2)) {
        CGeoLine baseline(p1, p2);
        if (baseline.GridHDistance() > kMinimumTwinBaseline)
          h = geo_normalised_bearing(baseline.GridAzimuth() - m_twinBaselineAngle);
      }
    }
  } else {
    BodyHeading(h);
    direct = true;
  }

  // Body and drum.
  double secondary = h;
  double heading = m_heading;
  bool reversing = m_reversing;
  // Whether the drum follows the heading by SetHeading (a rotating drum whose rotation is unknown).
  bool drumSetOnly = false;
  if (m_primarySensor->GetSecondaryHeading(secondary)) {
    heading = secondary;
    drum.SetHeading(h);
  } else if (bodyFrame || !drum.Rotates()) {
    heading = h;
    drum.CalcHeading(h);
  } else {
    double rotation = 0.0;
    if (drum.GetRotation(rotation)) {
      if (direct) {
        heading = h;
        drum.CalcHeading(h);
      } else {
        drum.SetHeading(h);
        heading = geo_normalised_bearing(h + rotation);
      }
    } else {
      drumSetOnly = true;
      drum.SetHeading(h);
      double body = GEO_UNSET;
      BodyHeading(body);
      heading = body;
      reversing = geo_grid_divergence(h, body) != GEO_UNSET && geo_grid_divergence(h, body) > kHeadingPi / 2;
      if (reversing)
        heading = HalfTurned(body);
    }
  }

  // Travelling backwards, first rule that applies.
  bool installed = false, engaged = false;
  if (m_reverseSwitch && m_reverseSwitch->ReverseSwitchInstalled()) {
    installed = true;
    engaged = m_reverseSwitch->ReverseSwitchEnabled();
  } else if (m_switchStates) {
    const SwitchData data = m_switchStates->ReverseSwitch();
    installed = data.Available();
    engaged = data.On();
  }
  double turnThreshold = 0.0, switchFollow = 0.0;
  {
    CSingleLock hold(&m_positionLock, TRUE);
    turnThreshold = m_reversingTurnThreshold;
    switchFollow = m_switchFollow;
  }
  bool turnWithFlag = false;
  if (m_reverseSwitch && m_reverseSwitch->PositionSensorReversing() &&
      m_primarySensor->CanDetermineReversing()) {
    reversing = m_primarySensor->Reversing();
  } else if (installed) {
    if (direct && engaged != reversing && switchFollow > 0.0)
      reversing = engaged;
    turnWithFlag = direct;
  } else if (m_simulatorActive.load()) {
    reversing = m_primarySensor->SimReversing();
  } else if (direct) {
    double body = GEO_UNSET;
    BodyHeading(body);
    const double turn = geo_grid_divergence(m_lastBodyHeading, body);
    if (turn != GEO_UNSET && turn > turnThreshold)
      reversing = !reversing;
    m_lastBodyHeading = body;
    turnWithFlag = true;
  }
  if (turnWithFlag && reversing) {
    heading = HalfTurned(heading);
    if (drumSetOnly)
      drum.SetHeading(heading);
    else
      drum.CalcHeading(heading);
  }

  CSingleLock hold(&m_positionLock, TRUE);
  m_heading = heading;
  m_reversing = reversing;
}

// ---- Simulator ----

void CAsphaltCompactor::SetSimulatorSeams(const GPSSimulatorSeams& seams)
{
  *m_simulatorSeams = seams;
}

bool CAsphaltCompactor::StartSimulator()
{
  m_primarySensor->CloseComms();
  // The event thread reads the sensors between its wake-ups: the swap happens within none.
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  CSingleLock hold(&m_modelLock, TRUE);
  if (m_compactionSensor) {
    m_compactionSensor->SetDataEventHandle(nullptr);
    m_compactionSensor->SetOnlineEventHandle(nullptr);
  }

  CXMLMachineFile document;
  document.NewDocument();
  BuildXML(document);

  const CString name = m_positionSensor ? m_positionSensor->Name() : CString(kBodySensorName);
  m_primarySensor = m_noPositionSensor;
  m_positionSensors.clear();
  delete m_positionSensor;
  m_positionSensor = nullptr;
  CGeoPoint origin(0.0, 0.0, 0.0);
  auto* gnss = new CGPSSimulator(name, document, m_positionEvent, origin, {}, SimulatorInPlaybackMode(),
                                 CompactorButtonFactory(), CGPS::AdjustmentDlgFactory{}, *m_simulatorSeams);
  m_positionSensor = gnss;
  m_primarySensor = gnss;
  m_positionSensors.push_back(gnss);
  gnss->OpenComms(true);

  // The simulated sensor signals nothing: the position passes advance it and read it at once.
  // A hub sensor that was there is the hub factory's and stays.
  auto* simulator =
      new AsphaltCompactorSensorSimulator(nullptr, [this] { return JavaNow() * kFileTimeUnitsPerMs; });
  if (m_compactionSensorOwned)
    delete m_compactionSensor;
  m_sensorSimulator = simulator;
  m_compactionSensor = simulator;
  m_compactionSensorOwned = true;
  return true;
}
