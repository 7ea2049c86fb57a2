// The machine's construction, its primary-sensor creation, the project hooks and destruction.
#include "rigvane/machine/Machine.h"

#include "dovrel/comms/AsciiIO.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/NavigationData.h"
#include "dovrel/implement/NoImplement.h"
#include "dovrel/implement/ReverseSwitch.h"
#include "dovrel/propulsion/NoPropulsion.h"
#include "dovrel/slope/NoSlopeSensor.h"
#include "dovrel/totalstation/KorvelmMC.h"
#include "dovrel/totalstation/TotalStation.h"
#include "dovrel/vendrak/GPS.h"
#include "morvath/StdTransform.h"
#include "pemrin/SensorMountPoint.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/AsBuiltUpdateParameters.h"
#include "pemrin/machinefile/XMLTransitionRecords.h"
#include "project/SiteParameters.h"
#include "rigvane/dialogs/AutoTopoSurvey.h"
#include "rigvane/machine/MachineDrawing.h"
#include "rigvane/machine/MachinePositionLog.h"
#include "rigvane/machine/NoPositionSensor.h"

namespace {

const wchar_t* const kKordel = L"Kordel";
const wchar_t* const kOrvanSquared = L"Orvan Squared";

} // namespace

CMachine::CMachine(const CString& name, CXMLMachineFile& file) : m_name(name)
{
  // The destructor does not run for an object whose constructor throws, so the raw pointers and
  // event handles made so far are freed here before the exception goes on.
  try {
    CreateOwnedObjects(file, true);

    XMLMachine header;
    // Without a header the members keep their defaults; the control type is then empty, which
    // leads to the legacy lookup below.
    if (file.ExtractHeader(header, 0)) {
      m_isVirtual = header.IsVirtual;
      m_positionInput = header.CurrentPositionInput;
      m_controlInterfaceName = header.CurrentControlType;
      m_sensorInput = header.CurrentSensorInput;
      m_controlSystemName = header.CurrentSensorType;
      m_currentMountPoint = SensorMountPointFromIdentifier(header.CurrentMountPoint);
    }
    if (m_controlInterfaceName.IsEmpty())
      ReadLegacyControlType(file);

    // A file without a dimensions record keeps the record's defaults: 5.0, 2.5 and 3.0 m.
    XMLVehicleDimensions dimensions;
    // The record is made anew after a failed read, so the sizes do not depend on what that read
    // left in it.
    if (!file.ExtractRecord(dimensions, 0))
      dimensions = XMLVehicleDimensions();
    m_bodyLength = dimensions.Length;
    m_bodyWidth = dimensions.Width;
    m_bodyHeight = dimensions.Height;

    CreateEvents();
    // These are copies of the handles. The five members stay their owners, and ReleaseOwnedObjects
    // closes each handle once through them.
    m_events = {m_stopEvent, m_eventsChangedEvent, m_positionEvent, m_2DChangeEvent, m_switchEvent};
  } catch (...) {
    ReleaseOwnedObjects();
    throw;
  }
}

CMachine::CMachine()
{
  try {
    // A prototype: the same members and null objects over an empty in-memory machine file, no
    // ASCII output and no events in m_events, so that an event thread started on it ends at once.
    CXMLMachineFile file;
    file.NewDocument();
    CreateOwnedObjects(file, false);
    CreateEvents();
  } catch (...) {
    ReleaseOwnedObjects();
    throw;
  }
}

// Shared by both constructors. Every pointer set here is a raw owning one unless its member is a
// smart pointer, and ReleaseOwnedObjects must free whatever is added.
void CMachine::CreateOwnedObjects(CXMLMachineFile& file, bool withAsciiOutput)
{
  m_transitionSettings = new XMLDesignTransitions();
  m_transitionSettings->Flags = 0;
  for (double* d : {&m_transitionSettings->MinSurfaceSwitchSeparationAny,
                    &m_transitionSettings->MinSurfaceSwitchTravelDistance,
                    &m_transitionSettings->MinSurfaceSwitchSeparationHigher,
                    &m_transitionSettings->MinSurfaceSwitchSeparationLower,
                    &m_transitionSettings->MinTargetPointSwitchProximity,
                    &m_transitionSettings->MinTargetPointSwitchViewDistance,
                    &m_transitionSettings->MinTargetPointSwitchViewDeadband})
    *d = GEO_UNSET;
  m_asBuiltParameters = new AsBuiltUpdateParameters();
  m_noImplement = new CNoImplement(file);
  m_noCrossSlopeSensor = new CNoSlopeSensor(file);
  m_noMainSlopeSensor = new CNoSlopeSensor(file);
  m_noPropulsion = new CNoPropulsion(file);
  m_noPositionSensor = new CNoPositionSensor();
  if (withAsciiOutput)
    m_asciiIO = new CAsciiIO(file);
  m_navigationDataFront = std::make_unique<CNavigationData>();
  m_navigationDataRear = std::make_unique<CNavigationData>();
  m_drawings[0] = new CMachineDrawing();
  m_drawings[1] = new CMachineDrawing();
  m_autoTopoSurvey = new CAutoTopoSurvey();
  m_autoTopoSurvey->SetMachine(this);

  // The active pointers only borrow the null objects, and the primary and secondary sensor share
  // one. They are therefore never deleted through these members, only through the m_no... ones.
  m_implement = m_noImplement;
  m_bodyCrossSlopeSensor = m_noCrossSlopeSensor;
  m_bodyMainSlopeSensor = m_noMainSlopeSensor;
  m_propulsion = m_noPropulsion;
  m_primarySensor = m_noPositionSensor;
  m_secondarySensor = m_noPositionSensor;
  m_origin = geo_nee{};
  m_controlInterfaces.clear();
  m_positionSensors.clear();
  // The list was just cleared, so the ASCII output, when there is one, comes first in it;
  // controllers added later follow.
  if (m_asciiIO)
    m_controlInterfaces.push_back(m_asciiIO);
}

void CMachine::CreateEvents()
{
  // Auto-reset and not signalled at first: a signal releases one wait and then clears itself.
  for (HANDLE* event : {&m_stopEvent, &m_eventsChangedEvent, &m_positionEvent, &m_2DChangeEvent, &m_switchEvent})
    *event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

// Files written before the control type was stored have it empty: it is worked out from the
// controller records, and for a control box the position and sensor inputs with it.
void CMachine::ReadLegacyControlType(CXMLMachineFile& file)
{
  // A Kordel record is only remembered, because a later record of another type takes precedence.
  // Types Kordel, empty, X give X; Kordel and empty alone give Kordel.
  bool kordelSeen = false;
  for (int index = 0;; ++index) {
    XMLControlInterface record;
    if (!file.ExtractRecord(record, index))
      break;
    if (record.Type == kKordel) {
      kordelSeen = true;
    } else if (!record.Type.IsEmpty()) {
      m_controlInterfaceName = record.Type;
      break;
    }
  }
  if (m_controlInterfaceName.IsEmpty() && kordelSeen)
    m_controlInterfaceName = kKordel;
  if (m_controlInterfaceName == kKordel) {
    // Only empty inputs are filled in, so values read from the header survive.
    if (m_positionInput.IsEmpty())
      m_positionInput = kKordel;
    if (m_sensorInput.IsEmpty()) {
      m_sensorInput = kKordel;
      for (int index = 0;; ++index) {
        // No name, axis or mount point: the records are taken in file order.
        XMLSlopeSensor record;
        record.Axis.Empty();
        if (!file.ExtractRecord(record, index))
          break;
        // One matching slope sensor is enough to change the input from Kordel to Orvan Squared;
        // the search stops there.
        if (record.Name == kOrvanSquared || record.Name == L"IMU Enhanced Kordel") {
          m_sensorInput = kOrvanSquared;
          break;
        }
      }
    }
  }
  // This element is checked last and for any control type, so when true it overrides the sensor
  // input from the header or from the steps above.
  bool dualMode = false;
  if (file.ExtractboolElement(L"RAVaverazMode", dualMode) && dualMode)
    m_sensorInput = kOrvanSquared;
}

CMachine::~CMachine()
{
  // The threads stop before anything is freed, since they use the machine's members. By now the
  // derived part is gone, so virtual calls reach this class's versions.
  StopAvoidanceThread();
  StopDesignTransitionThread();
  ShutDownEventThread(false);
  // The event thread holds this lock for its whole life. Taking it and letting it go waits until
  // that thread has left its loop.
  m_eventThreadLock.Lock();
  m_eventThreadLock.Unlock();
  delete m_positionLog;
  m_positionLog = nullptr;
  ReleaseOwnedObjects();
  ReleaseAvoidanceData();
}

// Also runs on a half-built machine: members not yet created are still null, which delete accepts
// and the handle loop skips. Each pointer is nulled after its release, so a second call finds
// nothing to free.
void CMachine::ReleaseOwnedObjects()
{
  // The survey first: its storage thread is joined before any part it reports to goes.
  delete m_autoTopoSurvey;
  m_autoTopoSurvey = nullptr;
  // Destroying the playback component stops its thread if it still runs, so this comes before the
  // events and null objects go.
  m_ownedComponents.clear();
  for (HANDLE* event : {&m_stopEvent, &m_eventsChangedEvent, &m_positionEvent, &m_2DChangeEvent, &m_switchEvent}) {
    if (*event)
      ::CloseHandle(*event);
    *event = nullptr;
  }
  m_events.clear();
  delete m_noImplement;
  m_noImplement = nullptr;
  delete m_noCrossSlopeSensor;
  m_noCrossSlopeSensor = nullptr;
  delete m_noMainSlopeSensor;
  m_noMainSlopeSensor = nullptr;
  delete m_noPropulsion;
  m_noPropulsion = nullptr;
  delete m_noPositionSensor;
  m_noPositionSensor = nullptr;
  delete m_asciiIO;
  m_asciiIO = nullptr;
  delete m_reverseSwitch;
  m_reverseSwitch = nullptr;
  {
    CSingleLock hold(&m_subscribersLock, TRUE);
    m_positionSubscribers.clear(); // subscribers are not the machine's
  }
  delete m_asBuiltParameters;
  m_asBuiltParameters = nullptr;
  delete m_transitionSettings;
  m_transitionSettings = nullptr;
  m_navigationDataFront.reset();
  m_navigationDataRear.reset();
  for (CMachineDrawing*& drawing : m_drawings) {
    delete drawing;
    drawing = nullptr;
  }
}

// The control system name decides first; the position input counts only when that name is neither
// of the two tested. A total station name gives a CKorvelmMC, and anything unmatched a CGPS.
CPositionSensor* CMachine::CreatePosition(CXMLMachineFile& file, SensorMountPoint mountPoint)
{
  m_currentMountPoint = mountPoint;
  const CString name = IdentifierFromSensorMountPoint(mountPoint);
  CPositionSensor* sensor = nullptr;
  if (m_controlSystemName == CpzGPS::StaticIdentifier())
    sensor = new CpzGPS(name, file, m_positionEvent);
  else if (m_controlSystemName == CTotalStation::StaticIdentifier())
    sensor = new CKorvelmMC(name, file, m_positionEvent);
  else if (m_positionInput == L"Vendrak")
    sensor = new vendrak::CGPS(name, file, m_positionEvent, static_cast<std::uint8_t>(true));
  else
    sensor = new CGPS(name, file, m_positionEvent);
  // The previous primary sensor is not deleted here, and the secondary sensor stays as it was.
  m_primarySensor = sensor;
  m_positionSensors.push_back(sensor);
  return sensor;
}

void CMachine::PreloadProject()
{
  // The design surface lists and pattern may change only while these workers are stopped, so they
  // must end before a project is replaced.
  StopAvoidanceThread();
  StopDesignTransitionThread();
  // A running survey starts again once the next project is loaded.
  m_autoTopoWasRunning = m_autoTopoSurvey && m_autoTopoSurvey->IsRunning();
}

void CMachine::PostloadProject()
{
  CSiteParameters* site = CSiteParameters::Instance();
  jp_Calvoro::CStdTransform* localization = site ? site->Localization() : nullptr;
  // Without a site or a calibrated localization the path estimators are left alone, but the
  // workers still start.
  if (localization && site->LocalizationIsCalibrated()) {
    geo_nee origin{};
    origin.north = localization->OriginNorth();
    origin.east = localization->OriginEast();
    origin.elev = 0.0;
    m_path.Reset(true, &origin);
    // The sensor keeps a path of its own, which must restart from the same origin as the
    // machine's.
    m_primarySensor->SensorPath().Reset(true, &origin);
  }
  StartAvoidanceThread();
  StartDesignTransitionThread();
  if (m_autoTopoWasRunning && m_autoTopoSurvey)
    m_autoTopoSurvey->Start();
  // Cleared after use, so a second call without PreloadProject does not start the survey again.
  m_autoTopoWasRunning = false;
}

void CMachine::ProjectChanged()
{
  // All sensors are told before the first wait; in a single loop the second would hear of the
  // change only after the first had finished.
  for (CPositionSensor* sensor : m_positionSensors)
    sensor->ProjectChanged();
  for (CPositionSensor* sensor : m_positionSensors)
    sensor->WaitForProjectChangeFinish();
}

void CMachine::InhibitControlLoop(bool inhibit)
{
  // A guidance pass holds this lock, so the flag changes between two passes and never in the
  // middle of one.
  CSingleLock hold(&m_machineLock, TRUE);
  m_controlLoopInhibited.store(inhibit);
}

void CMachine::SetSimulatorPlaybackFile(const CString& file, DWORD a, DWORD b, DWORD c, DWORD d)
{
  m_simulatorPlaybackFile = file;
  m_simulatorPlaybackParameters[0] = a;
  m_simulatorPlaybackParameters[1] = b;
  m_simulatorPlaybackParameters[2] = c;
  m_simulatorPlaybackParameters[3] = d;
  // Set after the file and its four values, so that they are in place once the mode reads as on.
  m_playbackMode.store(!file.IsEmpty());
}

// Stores the path only; neither the simulator's playback file nor the playback mode changes.
void CMachine::SetPlaybackfile(const CString& file) { m_positionLogPlaybackFile = file; }
