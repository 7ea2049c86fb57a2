// The elevating scraper model: construction by the control type and the sensor input, the
// bowl's slope sensors, the box's valve modes, its records, its sensor buttons and cab menu, and
// its simulator.
#include "rigvane/haul/ElevatingScraper.h"

#include "dovrel/dialogs/SlopeAdjustDlg.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/implements/Scraper.h"
#include "dovrel/kordel/Kordel.h"
#include "dovrel/propulsion/NoPropulsion.h"
#include "dovrel/propulsion/Wheels.h"
#include "dovrel/slope/APSSlopeSensor.h"
#include "dovrel/slope/NoSlopeSensor.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/vendrak/HubSensors.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "platform/base/Sync.h"
#include "dovrel/implement/NoImplement.h"
#include "rigvane/machine/HubInclinometer.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "rigvane/setup/RecordStore.h"
#include "rigvane/views/SensorButtonList.h"

namespace elevating_scraper_model {

// These names are compared exactly with the control type and the sensor input. The two are
// separate settings: a machine may take its slopes from the box without the box driving the
// valves.
constexpr const wchar_t* kNone = L"None";
constexpr const wchar_t* kKordel = L"Kordel";
constexpr const wchar_t* kVendrak = L"Vendrak";
constexpr const wchar_t* kBrelnik = L"Brelnik";
// Names the receiver's mount when looking for its record, and serves as its name when the file
// gives none.
constexpr const wchar_t* kMount = L"Implement Middle";
constexpr const wchar_t* kBoxSensorName = L"Scraper";
// The hub's ports for a machine whose file names none.
constexpr int kHubTcpPort = 3000;
constexpr int kHubUdpPort = 3001;
// The receiver's motion limits and the path estimator's.
constexpr double kMaxVelocity = 15.0;
constexpr double kMaxTurnVelocity = 3.0;
// Given to both the receiver and the path estimator, so that they expect the same rate of ten
// updates a second.
constexpr DWORD kUpdateRateMs = 100;
constexpr int kSensorRegressionCount = 20;
constexpr double kSensorMinTolerance = 0.015;
constexpr int kPathRegressionCount = 6;
constexpr double kPathMinTolerance = 0.6;
// The sensor-button combinations.
constexpr unsigned kElevationCrossSlope = 13005;
constexpr unsigned kCrossSlopeElevation = 13006;
constexpr unsigned kElevationOnly = 13010;
constexpr SensorMountPoint kCrossSlopeButtonKind = static_cast<SensorMountPoint>(4);

// Both inputs get the hub's slope sensors, the inclinometer and tilt records and the buttons with
// a cross slope.
bool HubInput(const CString& input)
{
  return input == kVendrak || input == kBrelnik;
}

// A slope sensor's identifier and locked-slope state, remembered across a change of source.
struct SlopeSourceState {
  CString identifier;
  bool locked = false;
  double value = 0.0;
  // Kept so that RealSensorReplaced can compare it with the sensor held afterwards.
  CSlopeSensor* sensor = nullptr;
};

// Has to run before the bowl's sensors are changed, as it reads the lock from the sensor itself. A
// null sensor gives an empty identifier and no lock.
SlopeSourceState Remember(CSlopeSensor* sensor)
{
  SlopeSourceState state;
  state.sensor = sensor;
  if (sensor) {
    state.identifier = sensor->Identifier();
    state.locked = sensor->LockedSlope(state.value, false);
  }
  return state;
}

// The sensor was a real one and the bowl now holds another.
bool RealSensorReplaced(const SlopeSourceState& before, CSlopeSensor* now)
{
  // Going from the placeholder to a first real sensor does not count, nor does getting the same
  // sensor back.
  return before.sensor && before.identifier != CNoSlopeSensor::StaticIdentifier() && before.sensor != now;
}

} // namespace elevating_scraper_model

using namespace elevating_scraper_model;

// ---- Construction ----

CElevatingScraper::CElevatingScraper() : m_simulatorSeams(std::make_unique<GPSSimulatorSeams>())
{
  m_sensorHub.IpAddr = XMLVendrak::DefaultAddress();
  m_sensorHub.TcpPort = kHubTcpPort;
  m_sensorHub.UdpPort = kHubUdpPort;
  // An auto-reset event, not signalled at first: one wait that is released clears it.
  m_sensorDataEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
}

CElevatingScraper::CElevatingScraper(const CString& name, CXMLMachineFile& file)
    : CMachine(name, file), m_simulatorSeams(std::make_unique<GPSSimulatorSeams>())
{
  m_sensorHub.IpAddr = XMLVendrak::DefaultAddress();
  m_sensorHub.TcpPort = kHubTcpPort;
  m_sensorHub.UdpPort = kHubUdpPort;
  // Created before the try block because the box is handed it inside; the catch block closes it if
  // construction fails.
  m_sensorDataEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  try {
    // The box object is made for every control type. Whether it drives the valves is decided by
    // the type, here and in BoxControls.
    m_kordel = new CKordel(file);
    m_switchStates = m_kordel;

    // The file's first receiver, whatever its name; a file without one gets the bowl's.
    XMLGPS record;
    record.Name.Empty();
    record.MountedOn = kMount;
    // A record with an empty name is treated like a missing one, so the receiver gets a name in
    // either case.
    if (!file.ExtractRecord(record, 0) || record.Name.IsEmpty())
      record.Name = kMount;
    m_gps = new CGPS(record.Name, file, m_positionEvent);
    m_positionSensors.push_back(m_gps);
    // The list and the primary pointer refer to the same receiver that m_gps owns, so all three
    // must change together, as in StartSimulator and ReleaseParts.
    m_primarySensor = m_gps;
    m_gps->SetMotionParameters(kMaxVelocity, kMaxTurnVelocity, kUpdateRateMs, kSensorRegressionCount,
                               kSensorMinTolerance);
    m_gps->UpdateDisplayAuto(m_controlInterfaceName != kNone);

    m_wheels = new CWheels(file);
    m_propulsion = m_wheels;
    m_scraper = new CScraper(kBowlName, file, true);
    m_implement = m_scraper;

    if (m_controlInterfaceName == kKordel) {
      m_gps->SetValveControlInterface(m_kordel);
      m_scraper->SetControlInterface(m_kordel);
      m_scraper->SetCanDoBladeControl(true);
      m_kordel->SetImplement(m_scraper);
      m_controlInterfaces.push_back(m_kordel);
      // The event thread is given the event before the box is told to signal it.
      AddEvent(m_sensorDataEvent);
      m_kordel->SetSensorChangeEvent(m_sensorDataEvent);
      m_kordel->SetSimpleSwitchTypeDual(false);
      m_valveControlMode.store(0);
      m_kordelOptions.store(0);
    }
    // The sensors start without an inclinometer and share one name, differing in their axis.
    // SetupSlopeSensor gives them their source later.
    if (HubInput(m_sensorInput)) {
      m_crossSlopeSensor = new CAPSSlopeSensor(static_cast<CAPSInclinometer*>(nullptr), kCrossSlopeName,
                                               SLOPE_AXIS_CROSS);
      m_mainSlopeSensor = new CAPSSlopeSensor(static_cast<CAPSInclinometer*>(nullptr), kCrossSlopeName,
                                              SLOPE_AXIS_MAIN);
    }
    m_path.SetMaxExpectedVelocities(kMaxVelocity, kMaxTurnVelocity);
    m_path.SetExpectedUpdateRate(kUpdateRateMs);
    m_path.SetMaxRegressionCount(kPathRegressionCount);
    m_path.SetMinPosTolerance(kPathMinTolerance);
  } catch (...) {
    // No destructor runs for a constructor that failed part-way.
    ShutDownEventThread(true);
    ReleaseParts();
    CloseHandle(m_sensorDataEvent);
    m_sensorDataEvent = nullptr;
    // The failure still reaches the caller; the catch block does no more than clean up.
    throw;
  }
}

// Used by the destructor and by a constructor that failed part-way, so any part may still be null.
// Each pointer is cleared after its delete, which makes a second call harmless to the parts.
void CElevatingScraper::ReleaseParts()
{
  // The base class's pointers and lists go back to the placeholders or empty before the objects
  // they refer to are deleted.
  m_primarySensor = m_noPositionSensor;
  m_positionSensors.clear();
  m_controlInterfaces.clear();
  m_propulsion = m_noPropulsion;
  if (m_scraper) {
    // The bowl lets go of the hub sensors and the box's before they go.
    m_scraper->SetCrossSlopeSensor(nullptr);
    m_scraper->SetMainSlopeSensor(nullptr);
    m_scraper->SetControlInterface(nullptr);
  }
  if (m_implement == m_scraper)
    m_implement = m_noImplement;
  // The box was given the bowl as its implement and must drop it before the bowl goes.
  if (m_kordel)
    m_kordel->SetImplement(nullptr);
  if (m_switchStates == m_kordel)
    m_switchStates = nullptr;
  // The bowl goes before the receiver, the hub sensors and the box, since SetupSlopeSensor may
  // have given it slope sensors from any of them.
  delete m_scraper;
  m_scraper = nullptr;
  delete m_gps;
  m_gps = nullptr;
  delete m_wheels;
  m_wheels = nullptr;
  delete m_crossSlopeSensor;
  m_crossSlopeSensor = nullptr;
  delete m_mainSlopeSensor;
  m_mainSlopeSensor = nullptr;
  delete m_kordel;
  m_kordel = nullptr;
}

CElevatingScraper::~CElevatingScraper()
{
  // The playback, the workers and the event thread reach the sensors and the bowl: they stop
  // before those go.
  EndSimulatorPlayback();
  StopAvoidanceThread();
  StopDesignTransitionThread();
  ShutDownEventThread(true);
  // The dialog was built on the bowl and its slope sensors, so it goes while they still exist.
  m_slopeAdjust.reset();
  ReleaseParts();
  // Closed after the event thread has stopped and the box that signals it is gone.
  if (m_sensorDataEvent) {
    CloseHandle(m_sensorDataEvent);
    m_sensorDataEvent = nullptr;
  }
}

// ---- Slope sensors ----

void CElevatingScraper::SetupSlopeSensor()
{
  if (!m_scraper)
    return;
  // The passes read the bowl's slope sensors: they change between two of them.
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  // The old sensors are remembered first, so that a change can be noticed and the locked slopes
  // carried over.
  const SlopeSourceState cross = Remember(m_scraper->CrossSlopeSensor());
  const SlopeSourceState main = Remember(m_scraper->MainSlopeSensor());

  if (m_sensorInput == kKordel && m_kordel) {
    CSlopeSensor* boxCross = m_kordel->GetSlopeSensor(SLOPE_AXIS_CROSS, kBoxSensorName, SLOPE_MOUNT_ANY);
    // A receiver with two antennas can measure one slope itself. If that is the cross slope, it
    // replaces the box's; if it is the main slope, the box keeps the cross slope. If it offers
    // neither, the bowl's sensors stay as they are.
    if (m_gps && m_gps->DualAntenna()) {
      if (CSlopeSensor* gpsCross = m_gps->GetSlopeSensor(SLOPE_AXIS_CROSS, kBoxSensorName, SLOPE_MOUNT_ANY)) {
        m_scraper->SetCrossSlopeSensor(gpsCross);
        m_scraper->SetMainSlopeSensor(nullptr);
      } else if (CSlopeSensor* gpsMain = m_gps->GetSlopeSensor(SLOPE_AXIS_MAIN, kBoxSensorName, SLOPE_MOUNT_ANY)) {
        m_scraper->SetCrossSlopeSensor(boxCross);
        m_scraper->SetMainSlopeSensor(gpsMain);
      }
    } else {
      m_scraper->SetCrossSlopeSensor(boxCross);
      m_scraper->SetMainSlopeSensor(nullptr);
    }
  } else if (m_sensorInput == kVendrak && m_crossSlopeSensor && m_mainSlopeSensor) {
    // The scraper's tilt offsets go to the hub, which applies them to the angles it sends.
    vendrak::CInclinometerSensor* inclinometer = HubInclinometer(m_inclinometer, m_tiltPitchOffset, m_tiltRollOffset);
    // Both sensors read the same inclinometer, each along its own axis, and have it before the
    // bowl is given them.
    m_crossSlopeSensor->ChangeInclinometer(inclinometer);
    m_mainSlopeSensor->ChangeInclinometer(inclinometer);
    m_scraper->SetCrossSlopeSensor(m_crossSlopeSensor);
    m_scraper->SetMainSlopeSensor(m_mainSlopeSensor);
  }

  if (RealSensorReplaced(cross, m_scraper->CrossSlopeSensor()) ||
      RealSensorReplaced(main, m_scraper->MainSlopeSensor())) {
    NotifyAll(MM_SENSORS_CHANGED, 0, 0);
    // Both locks are put back even if one sensor changed: a cross slope locked at 2.0 is locked at
    // 2.0 on the new sensor too.
    m_scraper->CrossSlopeSensor()->SetLockedSlope(cross.locked, cross.value);
    m_scraper->MainSlopeSensor()->SetLockedSlope(main.locked, main.value);
  }
  m_scraper->CrossSlopeSensor()->UpdateDisplayAuto(m_controlInterfaceName != kNone);
}

// ---- Valves ----

bool CElevatingScraper::BoxControls() const
{
  // A scraper made by the default constructor need not have a box, hence the pointer test before
  // the type.
  return m_kordel && m_controlInterfaceName == kKordel;
}

void CElevatingScraper::ConfigValveControlModes()
{
  if (!BoxControls())
    return;
  DWORD mode = kValveMode;
  if (m_gps && m_gps->IsOstrevelLeftRight())
    mode |= kLeftRightValveBit;
  // An unchanged mode is not sent again, so the valves are not cleared for nothing. A caller that
  // needs it sent sets the stored mode to 0 first, as OpenComms does.
  if (mode != m_valveControlMode.load()) {
    // The box takes a new mode after a clear one.
    m_kordel->SetValveControlMode(0);
    m_kordel->SetValveControlMode(mode);
    m_valveControlMode.store(mode);
  }
  // Unlike the mode, the options go to the box on every call.
  m_kordelOptions.store(1);
  m_kordel->SetOptions(1);
}

bool CElevatingScraper::DisableValveControls()
{
  // The stored mode is left alone, so EnableValveControls can bring it back. Without a controlling
  // box the result is false.
  return BoxControls() && m_kordel->SetValveControlMode(0);
}

bool CElevatingScraper::EnableValveControls()
{
  return BoxControls() && m_kordel->SetValveControlMode(m_valveControlMode.load());
}

bool CElevatingScraper::OpenComms()
{
  const bool opened = CMachine::OpenComms();
  if (BoxControls()) {
    // Runs after the base class has opened the connections. Storing 0 makes
    // ConfigValveControlModes see a change and send the mode, even if it is the one used before.
    DisableValveControls();
    m_valveControlMode.store(0);
    ConfigValveControlModes();
  }
  // Reports the base class's result; the valve set-up does not affect it.
  return opened;
}

// ---- Slope adjustment ----

CSensorAdjustDlg* CElevatingScraper::GetSlopeAdjustDlg()
{
  // The scraper owns the dialog, so a pointer returned by an earlier call is no longer valid after
  // this.
  m_slopeAdjust.reset();
  // This dialog is for a scraper without machine control; other control types use the base
  // class's.
  if (m_controlInterfaceName != kNone || !m_scraper)
    return CMachine::GetSlopeAdjustDlg();
  // No rotation sensor on a bowl: the dialog shows no rotation.
  auto dialog = std::make_unique<CSlopeAdjustDlg>(m_scraper->CrossSlopeSensor(), m_scraper->MainSlopeSensor(),
                                                  m_noCrossSlopeSensor, nullptr, m_scraper, false, nullptr, 0);
  dialog->HideLockedSlope();
  dialog->SetNoValveGain(true);
  m_slopeAdjust = std::move(dialog);
  return m_slopeAdjust.get();
}

// ---- Buttons and menus ----

void CElevatingScraper::PopulateSensorButtonList()
{
  if (!m_sensorButtonList || !m_gps)
    return;
  SensorButtonID gnss;
  gnss.identifier = m_gps->MountedOn();
  gnss.mountPoint = static_cast<SensorMountPoint>(m_gps->MountPosition());
  gnss.is3D = true;
  SensorButtonID cross;
  cross.identifier = kCrossSlopeName;
  cross.mountPoint = kCrossSlopeButtonKind;
  // With a slope source there are two combinations holding the same buttons in opposite order, and
  // elevation first is the default. Without one, the receiver's button stands alone.
  if (m_sensorInput == kKordel || HubInput(m_sensorInput)) {
    std::vector<SensorButtonID> elevationFirst{gnss, cross};
    m_sensorButtonList->AddButtonCombination(kElevationCrossSlope, elevationFirst);
    m_currentCombination = kElevationCrossSlope;
    m_defaultCombination = kElevationCrossSlope;
    m_sensorButtonList->SetDefaultCombination(kElevationCrossSlope);
    std::vector<SensorButtonID> slopeFirst{cross, gnss};
    m_sensorButtonList->AddButtonCombination(kCrossSlopeElevation, slopeFirst);
  } else {
    std::vector<SensorButtonID> only{gnss};
    m_sensorButtonList->AddButtonCombination(kElevationOnly, only);
    m_currentCombination = kElevationOnly;
    m_defaultCombination = kElevationOnly;
    m_sensorButtonList->SetDefaultCombination(kElevationOnly);
  }
}

// Takes one id of its own after those of the base class: if that returns 210, m_menuID is 210 and
// 211 is the next free one. No menu entry is added for it here.
int CElevatingScraper::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  m_menuID = CMachine::GetControlMenuIDs(firstId, menus);
  return m_menuID + 1;
}

bool CElevatingScraper::MenuRequest(unsigned id, CWnd** dialogOut, CWnd* parent, unsigned dialogId,
                                    unsigned& result)
{
  // The scraper's own id is accepted without further action, and the outputs stay as the base
  // class left them.
  return CMachine::MenuRequest(id, dialogOut, parent, dialogId, result) || static_cast<int>(id) == m_menuID;
}

bool CElevatingScraper::EndMenuRequest(unsigned id, int result, bool& save)
{
  return CMachine::EndMenuRequest(id, result, save) || static_cast<int>(id) == m_menuID;
}

// ---- Machine file ----

void CElevatingScraper::BuildXML(CXMLMachineFile& file)
{
  CMachine::BuildXML(file);
  if (HubInput(m_sensorInput)) {
    // Changes the record if the file has one and creates it otherwise, so saving again does not
    // add a second.
    if (!file.ModifyRecord(m_inclinometer, 0))
      file.CreateRecord(m_inclinometer);
    XMLTiltOffset tilt;
    tilt.Name = kTiltSensorName;
    tilt.Pitch = m_tiltPitchOffset;
    tilt.Roll = m_tiltRollOffset;
    // One record, whatever the file held: a file with two would otherwise keep the second.
    record_store::RemoveEvery(file, tilt);
    file.CreateRecord(tilt);
  }
  // The hub's address and ports are written for every sensor input, not just for the hub's.
  if (!file.ModifyRecord(m_sensorHub, 0))
    file.CreateRecord(m_sensorHub);
}

void CElevatingScraper::UpdateParametersFromXML(CXMLMachineFile& file)
{
  if (HubInput(m_sensorInput)) {
    // Starts from a fresh record, so values from an earlier file do not remain when this one has
    // none. The tilt offsets are set to 0 for the same reason.
    m_inclinometer = XMLInclinometer();
    file.ExtractRecord(m_inclinometer, 0);
    XMLTiltOffset tilt;
    tilt.Name = kTiltSensorName;
    m_tiltPitchOffset = m_tiltRollOffset = 0.0;
    if (file.ExtractRecord(tilt, 0)) {
      m_tiltPitchOffset = tilt.Pitch;
      m_tiltRollOffset = tilt.Roll;
    }
  }
  // Read into a local record, so that a missing record or an empty address leaves the present hub
  // settings in place.
  XMLVendrak hub;
  if (file.ExtractRecord(hub, 0) && !hub.IpAddr.IsEmpty())
    m_sensorHub = hub;
  // Has to follow the reading of the tilt offsets, which SetupSlopeSensor passes to the hub. A
  // virtual machine skips it.
  if (!m_isVirtual)
    SetupSlopeSensor();
  CMachine::UpdateParametersFromXML(file);
  CreateDrawingPolys();
}

// ---- Simulation ----

bool CElevatingScraper::StartSimulator()
{
  m_primarySensor->CloseComms();
  CXMLMachineFile document;
  document.NewDocument();
  // The present settings are written to a document in memory, from which the simulated receiver is
  // built. This must happen while the old receiver still exists.
  BuildXML(document);

  // Copied now because the receiver that holds the name is deleted below.
  const CString name = m_gps ? m_gps->Name() : CString(kMount);
  // Keeps the event passes out while the receiver is exchanged. SetupSlopeSensor takes this lock
  // again further down, so it has to be one that its holder can enter twice.
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  // The placeholder stands in, so the primary pointer does not refer to the receiver being
  // deleted.
  m_primarySensor = m_noPositionSensor;
  m_positionSensors.clear();
  delete m_gps;
  m_gps = nullptr;
  CGeoPoint origin(0.0, 0.0, 0.0);
  auto* simulator = new CGPSSimulator(name, document, m_positionEvent, origin, {}, SimulatorInPlaybackMode(),
                                      CGPS::ButtonFactory{}, CGPS::AdjustmentDlgFactory{}, *m_simulatorSeams);
  m_gps = simulator;
  m_primarySensor = m_gps;
  m_positionSensors.push_back(m_gps);
  // Comes after m_gps is set, because a box input asks the receiver for its antennas and slope
  // sensors.
  SetupSlopeSensor();
  m_gps->OpenComms(true);
  return true;
}

// StartSimulator hands these to the simulator it creates, so they have to be set before it is
// called.
void CElevatingScraper::SetSimulatorSeams(const GPSSimulatorSeams& seams)
{
  *m_simulatorSeams = seams;
}
