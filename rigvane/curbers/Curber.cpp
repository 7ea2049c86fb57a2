// CCurber: construction, destruction, identity answers and persistence.
#include "rigvane/curbers/Curber.h"

#include "dovrel/implement/NavigationData.h"
#include "dovrel/can/SNet.h"
#include "dovrel/can/Vurmel.h"
#include "dovrel/comms/AsciiIO.h"
#include "dovrel/comms/CommsAbstractionLayer.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/HydraulicLeg.h"
#include "dovrel/implement/ImplementControlInterface.h"
#include "dovrel/implement/Mold.h"
#include "dovrel/implement/NoImplement.h"
#include "dovrel/implement/SteeringControlInterface.h"
#include "dovrel/implement/ValveControlInterface.h"
#include "dovrel/machine_controllers/GomacoGPlus.h"
#include "dovrel/machine_controllers/MillerFormless.h"
#include "dovrel/machine_controllers/PowerCurber.h"
#include "dovrel/machine_controllers/PowerCurber7700.h"
#include "dovrel/machine_controllers/WirtgenSP.h"
#include "dovrel/machine_controllers/WirtgenVAra.h"
#include "dovrel/mc/LPS.h"
#include "dovrel/propulsion/3Track.h"
#include "dovrel/propulsion/4Track.h"
#include "dovrel/propulsion/NoPropulsion.h"
#include "dovrel/sensor/SlopeControlInterface.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/totalstation/KorvelmMC.h"
#include "dovrel/totalstation/TotalStation.h"
#include "pemrin/SensorMountPoint.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "rigvane/calibration/CalibrateDualMachineDlg.h"
#include "rigvane/machine/NoPositionSensor.h"

#include <algorithm>
#include <cmath>

namespace {

// Motion parameters of the sensors: speeds (m/s), update period (ms), regression points and the
// least position change (m) of a receiver and of a total station.
constexpr double kMaxHorizontalSpeed = 15.0;
constexpr double kMaxVerticalSpeed = 3.0;
constexpr DWORD kUpdateMs = 100;
constexpr int kRegressionCount = 20;
constexpr double kReceiverTolerance = 0.005;
constexpr double kStationTolerance = 0.015;

// These names are matched exactly against m_controlInterfaceName, and all but the first also
// against m_sensorInput, where they mean that the controller supplies the slope sensors.
constexpr const wchar_t* kWirtgen = L"Wirtgen";
constexpr const wchar_t* kWirtgenSP = L"Wirtgen SP";
constexpr const wchar_t* kGomacoGPlus = L"Gomaco G+";
constexpr const wchar_t* kMillerFormless = L"Miller Formless";

// The control-box station is named "Mold" once made (its record keeps its own name).
class CurberControlBoxStation : public CKorvelmMC {
public:
  CurberControlBoxStation(const CString& name, CXMLMachineFile& file, HANDLE event) : CKorvelmMC(name, file, event)
  {
    // Runs after the base constructor has received the record's name, so the lookup there is not
    // affected by the new name.
    m_strName = CMold::StaticIdentifier();
  }
};

// A missing sensor or one without a comms layer counts as not serial, so callers need no null test
// of their own.
bool OnSerial(CPositionSensor* sensor)
{
  return sensor && sensor->Comms() && sensor->Comms()->GetCommsType() == SerialCable;
}

// Takes the pointer by reference so that the member itself becomes null. Parts that were not made
// are null already, and deleting null does nothing.
template <class T> void DeleteAndClear(T*& pointer)
{
  delete pointer;
  pointer = nullptr;
}

} // namespace

// ---- Construction ----

CCurber::CCurber()
{
  // An auto-reset event, initially unset. The bare model has no mold, leg or sensors of its own,
  // which is why many methods below test for them.
  m_CurberEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

// The order of the steps is a chain of dependencies: the tracks come first, the sensors choose the
// primary and secondary pointers, the leg must exist before the controller hands out slope
// sensors, and WireController needs all of them.
CCurber::CCurber(const CString& name, CXMLMachineFile& file) : CMachine(name, file)
{
  try {
    // The header's sensor type, mount point, position input and control type are read by the base
    // exactly as the file states them.
    MakeTracks(file);

    XMLGomacoGPlus gplus;
    // The controller's record is read only when its name matches; a record left in the file by
    // another choice of controller has no effect on the mold.
    const bool use125k = m_controlInterfaceName == kGomacoGPlus && file.ExtractRecord(gplus, 0) && gplus.Use125k;
    const bool firstFlag = m_controlInterfaceName == kWirtgenSP || use125k;
    m_Mold = new CMold(CMold::StaticIdentifier(), file, firstFlag, true);
    // m_implement is a second pointer to the mold and does not own it; m_Mold does.
    m_implement = m_Mold;

    // Both navigation records report their data as stored.
    for (CNavigationData* record : {m_navigationDataFront.get(), m_navigationDataRear.get()}) {
      double station = 0.0, crossTrack = 0.0, value = 0.0;
      bool stored = false;
      record->Get(station, crossTrack, value, stored);
      record->Set(station, crossTrack, value);
    }
    // Must stay ahead of MakeController, which clears this flag for one of the controllers.
    m_Elevation0WhenVelocity0 = true;
    m_Steering0WhenVelocity0 = true;
    // Made before the sensors, because the body receivers and the stations other than the primary
    // are constructed with this handle.
    m_CurberEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);

    // The first sensor record decides which kind of front sensor is made, unless the control
    // system name already calls for total stations.
    XMLPositionSensor first;
    const bool hasSensorRecord = file.ExtractRecord(first, 0);
    if (!hasSensorRecord)
      first = XMLPositionSensor();
    MakeFrontSensors(file, first.Name, first.Type);
    // A new machine has no receiver record yet: its mold receiver is written as the first one, so
    // it gets the body receiver the file will give it when read back.
    if (!hasSensorRecord && m_MoldpzGPS)
      first.Type = CpzGPS::StaticIdentifier();
    MakeBodySensors(file, first.Type);

    // The name "Body" matters beyond the file: GetImplement compares it with the place a sensor is
    // mounted on.
    m_Leg = new CHydraulicLeg(L"Body", file);
    MakeController(file);
    WireController();

    // Sets the final mount positions of the two active sensors. A "Body Right" receiver that is
    // still the secondary sensor changes here from SMP_BODY_RIGHT to SMP_BODY; a displaced one
    // keeps its own.
    m_primarySensor->SetMountPosition(SMP_MOLD);
    m_secondarySensor->SetMountPosition(SMP_BODY);
    AddEvent(m_CurberEvent);
    m_path.SetMaxExpectedVelocities(5.0, 3.0);
    m_path.SetExpectedUpdateRate(100);
    m_path.SetMaxRegressionCount(5);
    m_path.SetMinPosTolerance(0.1);
    m_LastSampleTick = 0;
    m_LastSampleValue = 0.0;
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the parts made so far
    // are released here before the exception goes on.
    ReleaseParts();
    throw;
  }
}

// Picks the undercarriage by the first propulsion record. Anything other than an exact four-track
// type, a missing record included, gives three tracks. Exactly one of m_FourTrack and m_ThreeTrack
// is set and owns the object; m_propulsion points to the same one.
void CCurber::MakeTracks(CXMLMachineFile& file)
{
  XMLPropulsion record;
  if (file.ExtractRecord(record, 0) && record.Type == C4Track::StaticIdentifier()) {
    m_HasFourTracks = true;
    m_FourTrack = new C4Track(file);
    m_propulsion = m_FourTrack;
    m_FourTrack->SetLegImagesRotate(true);
    m_FourTrack->SetAllowTransitionAutoAdjust(m_FourTrack->IsCrossTrackOnly());
  } else {
    m_ThreeTrack = new C3Track(file);
    m_propulsion = m_ThreeTrack;
    m_ThreeTrack->SetAllowTransitionAutoAdjust(true);
  }
}

// The list holds plain pointers and owns nothing. Null and sensors already listed are ignored, so
// that a sensor is not entered twice.
void CCurber::AddToSensorList(CPositionSensor* sensor)
{
  if (sensor && std::find(m_positionSensors.begin(), m_positionSensors.end(), sensor) == m_positionSensors.end())
    m_positionSensors.push_back(sensor);
}

// True for the plain total station name; the combination with a GPS receiver is a different string
// and fails this test.
bool CCurber::IsTotalStationType() const { return m_controlSystemName == CTotalStation::StaticIdentifier(); }

// The whole string must match, so the order of the two parts around the plus sign counts.
bool CCurber::IsTotalStationPlusGPS() const
{
  return m_controlSystemName == CTotalStation::StaticIdentifier() + L"+" + CGPS::StaticIdentifier();
}

bool CCurber::IsPzGPSPlusGPS() const
{
  return m_controlSystemName == CpzGPS::StaticIdentifier() + L"+" + CGPS::StaticIdentifier();
}

// Callers may use m_BodyGPS without a null test once this is true. Reading and writing the front
// elevation offset both depend on it, which keeps the two directions in step.
bool CCurber::ImplementReceiverOnSerial() const { return m_ImplementGPS && m_BodyGPS && OnSerial(m_ImplementGPS); }

// Makes one station for each distinct record name and gives out the roles by name. With stations
// A, B and C, primary A and secondary B, A becomes the front station, B the rear one, and C goes
// on standby. If neither name matches, the front and rear pointers are left alone here;
// SelectStations can fill them later.
void CCurber::MakeLongLinkStations(CXMLMachineFile& file)
{
  XMLTervascLPS tervasc;
  // Must come before the loop, which compares each record's name with these two.
  if (file.ExtractRecord(tervasc, 0)) {
    m_PrimaryStationName = tervasc.PrimaryLPSName;
    m_SecondaryStationName = tervasc.SecondaryLPSName;
  }
  m_Stations.clear();
  m_StationOnlineTicks.clear();
  m_StationOfflineTicks.clear();
  // Records are taken by index until one cannot be extracted, so the number of stations is not
  // limited here.
  for (int index = 0;; ++index) {
    XMLTotalStation record;
    record.Type = CTotalStation::StaticIdentifier();
    if (!file.ExtractRecord(record, index))
      break;
    const CString stationName = record.Name;
    // A second record of the same name would leave the first station owned by nothing.
    if (m_Stations.count(stationName))
      continue;
    // The primary test is made first: if both roles carry the same name, that station becomes the
    // front one and no rear station is assigned.
    const bool primary = stationName == m_PrimaryStationName;
    // The primary station signals the event used by the front sensors, the others the curber's
    // own.
    auto* station = new mc::CLPS(stationName, file, primary ? m_positionEvent : m_CurberEvent);
    station->SetIsPrimary(primary);
    if (!primary && stationName != m_SecondaryStationName)
      SetStandby(station, true);
    station->SetMotionParameters(kMaxHorizontalSpeed, kMaxVerticalSpeed, kUpdateMs, kRegressionCount,
                                 kStationTolerance);
    // From here the map owns the station; the sensor list and the role pointers refer to the same
    // object.
    m_Stations[stationName] = station;
    m_StationOnlineTicks[stationName] = 0;
    m_StationOfflineTicks[stationName] = 0;
    AddToSensorList(station);
    station->SetHasAName();
    if (primary) {
      m_FrontStation = station;
      m_primarySensor = station;
      station->SetMountPosition(SMP_MOLD);
    } else if (stationName == m_SecondaryStationName) {
      m_RearStation = station;
      m_secondarySensor = station;
      station->SetMountPosition(SMP_BODY);
    }
  }
  // Linked after the loop because the records may name the rear station before the front one. The
  // cast is needed since m_FrontStation is held as a more general type.
  if (auto* front = dynamic_cast<mc::CLPS*>(m_FrontStation); front && m_RearStation)
    front->SetAuxiliaryLPS(m_RearStation, false, false);
}

// Chooses the sensor that positions the mold, makes it the primary one and gives it
// m_positionEvent. The control system name is tested before the record type, so a total station
// setting wins over a receiver record. A type that matches no branch, such as that of an empty
// record, ends in the mold receiver.
void CCurber::MakeFrontSensors(CXMLMachineFile& file, const CString& recordName, const CString& recordType)
{
  if (IsTotalStationType() && m_positionInput == kLongLinkInput) {
    MakeLongLinkStations(file);
  } else if (IsTotalStationType() || IsTotalStationPlusGPS()) {
    // Three pointers share this station: m_ControlBoxStation owns it, m_FrontStation and
    // m_primarySensor only use it. WireController tests the first to tell it from the long-link
    // stations.
    auto* station = new CurberControlBoxStation(recordName, file, m_positionEvent);
    m_ControlBoxStation = station;
    m_FrontStation = station;
    AddToSensorList(station);
    m_primarySensor = station;
    station->SetMotionParameters(kMaxHorizontalSpeed, kMaxVerticalSpeed, kUpdateMs, kRegressionCount,
                                 kStationTolerance);
  } else if (recordType == CGPS::StaticIdentifier()) {
    m_ImplementGPS = new CGPS(L"Implement Left and Right", file, m_positionEvent);
    AddToSensorList(m_ImplementGPS);
    m_primarySensor = m_ImplementGPS;
    m_ImplementGPS->SetMotionParameters(kMaxHorizontalSpeed, kMaxVerticalSpeed, kUpdateMs, kRegressionCount,
                                        kReceiverTolerance);
    // The second receiver of the pair uses the curber's event. MakeBodySensors may replace it by
    // one named "Body", depending on the control system.
    m_BodyGPS = new CGPS(L"Body Right", file, m_CurberEvent);
    m_secondarySensor = m_BodyGPS;
    m_BodyGPS->SetMountPosition(SMP_BODY_RIGHT);
    m_BodyGPS->SetMotionParameters(kMaxHorizontalSpeed, kMaxVerticalSpeed, kUpdateMs, kRegressionCount,
                                   kReceiverTolerance);
    AddToSensorList(m_BodyGPS);
    // On a serial link the body receiver is attached to the implement receiver as its auxiliary;
    // otherwise the two stay unlinked here.
    if (OnSerial(m_ImplementGPS))
      m_ImplementGPS->SetAuxiliaryGPS(m_BodyGPS, true, true, true, true);
  } else {
    m_MoldpzGPS = new CpzGPS(CMold::StaticIdentifier(), file, m_positionEvent);
    AddToSensorList(m_MoldpzGPS);
    m_primarySensor = m_MoldpzGPS;
    m_MoldpzGPS->SetMotionParameters(kMaxHorizontalSpeed, kMaxVerticalSpeed, kUpdateMs, kRegressionCount,
                                     kReceiverTolerance);
  }
}

// Adds the sensor for the body after MakeFrontSensors has run, since the links depend on which
// front sensor exists. If neither branch applies, no receiver is made and the secondary sensor
// stays what it was, for example the "Body Right" receiver.
void CCurber::MakeBodySensors(CXMLMachineFile& file, const CString& recordType)
{
  if (IsTotalStationPlusGPS() || IsPzGPSPlusGPS() || m_controlSystemName == CGPS::StaticIdentifier()) {
    m_BodypzGPS = nullptr;
    // A "Body Right" receiver made with the implement receiver stays in the list, no longer the
    // body receiver; the curber still owns it.
    m_DisplacedBodyGPS = m_BodyGPS;
    m_BodyGPS = new CGPS(L"Body", file, m_CurberEvent);
    m_secondarySensor = m_BodyGPS;
    m_BodyGPS->SetMotionParameters(kMaxHorizontalSpeed, kMaxVerticalSpeed, kUpdateMs, kRegressionCount,
                                   kReceiverTolerance);
    if (m_MoldpzGPS && OnSerial(m_MoldpzGPS)) {
      // One cable carries both: the body receiver reads the mold receiver's data.
      m_positionSensors.clear();
      // The list is rebuilt with the body receiver ahead of the mold receiver it wraps, the
      // reverse of the order in which they were made.
      m_positionSensors.push_back(m_BodyGPS);
      m_positionSensors.push_back(m_MoldpzGPS);
      // Wrapping takes the place of the auxiliary link used in the other branch; the mold receiver
      // gets one or the other.
      m_BodyGPS->SetWrappedGPS(m_MoldpzGPS);
      m_MoldpzGPS->SetSorvikPort(0);
    } else {
      if (m_MoldpzGPS)
        m_MoldpzGPS->SetAuxiliaryGPS(m_BodyGPS, false, true, false);
      AddToSensorList(m_BodyGPS);
    }
    // Points the implement receiver at the new body receiver. Without this it would keep the link
    // to the displaced "Body Right" one.
    if (m_ImplementGPS && OnSerial(m_ImplementGPS))
      m_ImplementGPS->SetAuxiliaryGPS(m_BodyGPS, true, true, true, true);
  } else if (recordType == CpzGPS::StaticIdentifier()) {
    m_BodypzGPS = new CpzGPS(L"Body", file, m_CurberEvent);
    AddToSensorList(m_BodypzGPS);
    m_secondarySensor = m_BodypzGPS;
    m_BodypzGPS->SetMotionParameters(kMaxHorizontalSpeed, kMaxVerticalSpeed, kUpdateMs, kRegressionCount,
                                     kReceiverTolerance);
  }
  // m_BodypzGPS is null after the first branch above, so this does not overwrite an auxiliary link
  // made there.
  if (m_MoldpzGPS && m_BodypzGPS)
    m_MoldpzGPS->SetAuxiliaryGPS(m_BodypzGPS, false, true, false);
}

// Makes the one controller object from the exact controller name, applies the settings that go
// with it and shares its interfaces. It needs the mold, leg, propulsion and both active sensors in
// place, and it reads m_BodyGPS, so it runs after all of these have been made.
void CCurber::MakeController(CXMLMachineFile& file)
{
  const CString& type = m_controlInterfaceName;
  CImplementControlInterface* controller = nullptr;
  // Set by the branches whose controller is to be offered to the position sensors as a valve
  // interface.
  bool valves = false;
  // The controller's slope channel `axis` (0 or 1) becomes the mold's and then the leg's sensor.
  auto useSlopeChannels = [this](CSlopeControlInterface* slopes, int axis, bool cross) {
    if (!slopes)
      return;
    // The sensor is requested once for the mold and once for the leg, in that order.
    for (CImplement* part : {static_cast<CImplement*>(m_Mold), static_cast<CImplement*>(m_Leg)}) {
      CSlopeSensor* sensor = slopes->GetSlopeSensor(static_cast<SlopeSensorAxis>(axis), CString(), SLOPE_MOUNT_ANY);
      if (cross)
        part->SetCrossSlopeSensor(sensor);
      else
        part->SetMainSlopeSensor(sensor);
    }
  };
  if (type == kWirtgen) {
    controller = new CWirtgenVAra(file);
  } else if (type == kWirtgenSP) {
    auto* sp = new CWirtgenSP(file);
    controller = sp;
    m_propulsion->SetCrossTrackOnly(true);
    m_propulsion->PermanentlyDisableSoftwand();
    m_Leg->SetElevationIsFront(true, true, false);
    // Overrides the default set in the constructor before this call.
    m_Elevation0WhenVelocity0 = false;
    m_ExtendRoadBeyondExtents = false;
    if (m_sensorInput == kWirtgenSP)
      useSlopeChannels(sp, 0, true);
  } else if (type == L"VAra J1939") {
    controller = new CSDJ1939(file);
  } else if (type == L"Power Curber") {
    controller = new CPowerCurber(file);
    valves = true;
  } else if (type == L"Power Curber 7700") {
    controller = new CPowerCurber7700(file, false);
    valves = true;
  } else if (type == kMillerFormless) {
    auto* miller = new CMillerFormless(file);
    controller = miller;
    valves = true;
    if (m_sensorInput == kMillerFormless)
      useSlopeChannels(miller, 1, false);
  } else if (type == L"EasiPour") {
    controller = new CVurmel(L"EasiPour", file, true, true);
    valves = true;
  } else if (type == kGomacoGPlus) {
    auto* gplus = new CGomacoGPlus(file);
    controller = gplus;
    // A body receiver is enough to bring in the controller's cross slope, but its main slope needs
    // the sensor input to name the controller as well.
    if (m_sensorInput == kGomacoGPlus || m_BodyGPS)
      useSlopeChannels(gplus, 0, true);
    if (m_sensorInput == kGomacoGPlus)
      useSlopeChannels(gplus, 1, false);
    m_Leg->SetElevationIsFront(true, false, m_BodyGPS != nullptr);
    valves = true;
    double ahead = 0.0;
    double right = 0.0;
    // The leg's name depends on the track layout: LegOffset knows "Rear Right Leg" on four tracks
    // and "Right Leg" on three. With that leg 1.2 to the right, the mold's cross slope distance
    // becomes 1.2; if the lookup fails, the distance is left alone.
    if (LegOffset(m_HasFourTracks ? L"Rear Right Leg" : L"Right Leg", ahead, right))
      m_Mold->SetCrossSlopeDistance(right);
  } else {
    // A name that matches none of the above, including an empty one, gets this controller, so
    // m_Controller is set after a normal return.
    controller = new CSNet(file);
  }
  m_Controller = controller;
  // The same object seen through another interface, or null if it has none for steering;
  // WireController passes the pointer on as it is.
  m_SteeringInterface = dynamic_cast<CSteeringControlInterface*>(controller);
  if (valves) {
    // The cast yields null for a controller without this interface, and the sensors then keep what
    // they had.
    if (auto* valve = dynamic_cast<CValveControlInterface*>(controller)) {
      m_primarySensor->SetValveControlInterface(valve);
      m_secondarySensor->SetValveControlInterface(valve);
    }
  }
  // The cast also accepts classes derived from this one, so the test does not depend on the name
  // in the file.
  if (dynamic_cast<CWirtgenVAra*>(controller))
    SendTrackPositions();
}

// Tells the controller which sensors it works with, then hands it to the propulsion, mold and leg.
// Control position 0 stands for the front sensor and 1 for the body or rear one.
void CCurber::WireController()
{
  if (!m_Controller)
    return;
  const bool controlBox = m_ControlBoxStation != nullptr;
  // Each flag is true when none of the other sensor kinds serves that position. With a mold and a
  // body pzGPS receiver both are true; replace the body one by m_BodyGPS and b turns false while a
  // stays true. A control box station makes both false.
  const bool b = !controlBox && !m_BodyGPS && !m_RearStation;
  const bool a = !controlBox && !m_ImplementGPS && !m_FrontStation;
  m_Controller->SetDualpzGPS(b);
  m_Controller->SetUsingpzGPS(a, b);
  if (m_BodyGPS)
    m_Controller->SetpzGPSOn(static_cast<ImplementControlPosition>(1), true);
  m_propulsion->SetAllowAlignmentSteering(false);
  m_propulsion->SetControlInterface(m_SteeringInterface);
  m_Mold->SetControlInterface(m_Controller);
  m_Leg->SetControlInterface(m_Controller);
  // The control box station is also held in m_FrontStation, so it counts as in use for position 0.
  m_Controller->SetLPSSystemInUse(static_cast<ImplementControlPosition>(0), m_FrontStation != nullptr);
  m_Controller->SetLPSSystemInUse(static_cast<ImplementControlPosition>(1), m_RearStation != nullptr);
  // The controller and its steering interface are normally two views of one object. Comparing them
  // as CControlInterface pointers lets the search recognise the second as already listed; a null
  // cast result is skipped.
  auto addInterface = [this](CControlInterface* device) {
    if (device && std::find(m_controlInterfaces.begin(), m_controlInterfaces.end(), device) == m_controlInterfaces.end())
      m_controlInterfaces.push_back(device);
  };
  addInterface(m_Controller);
  addInterface(dynamic_cast<CControlInterface*>(m_SteeringInterface));
}

// ---- Destruction ----

CCurber::~CCurber()
{
  // The cab's dialogs hold the stations and sensors: they go first.
  m_cabDialogs.reset();
  // Worker and event threads may still use the sensors and the implement, so both are stopped
  // before ReleaseParts deletes them.
  StopAvoidanceThread();
  // The event thread waits on the curber's event: it stops before the event and the parts go.
  ShutDownEventThread(true);
  ReleaseParts();
}

// Shared by the destructor and the constructor's failure path, so it must cope with a curber in
// which some parts were not made. References are dropped first, objects deleted next and the event
// closed last.
void CCurber::ReleaseParts()
{
  // The base's lists and active pointers let go of the curber's parts first.
  m_positionSensors.clear();
  // Keeps the entry for m_asciiIO, which is not one of the parts deleted here, and drops the
  // remaining entries before their objects go.
  m_controlInterfaces.erase(std::remove_if(m_controlInterfaces.begin(), m_controlInterfaces.end(),
                                           [this](CControlInterface* c) {
                                             return c != static_cast<CControlInterface*>(m_asciiIO);
                                           }),
                            m_controlInterfaces.end());
  if (m_noPositionSensor) {
    // The active pointers refer to sensors deleted below; the placeholder keeps them valid for
    // whatever the base still does with them.
    m_primarySensor = m_noPositionSensor;
    m_secondarySensor = m_noPositionSensor;
  }
  if (m_noImplement)
    m_implement = m_noImplement;
  if (m_noPropulsion)
    m_propulsion = m_noPropulsion;

  // m_propulsion was only a second pointer to one of these two, so the object is deleted once,
  // through the pointer that owns it.
  DeleteAndClear(m_ThreeTrack);
  DeleteAndClear(m_FourTrack);
  DeleteAndClear(m_Mold);
  // The controller goes as one object, whichever interface pointers it was used through.
  CImplementControlInterface* controller = m_Controller;
  // Cleared together with the steering pointer before the delete, so neither is left pointing to
  // the controller while it is being destroyed.
  m_Controller = nullptr;
  m_SteeringInterface = nullptr;
  delete controller;
  // The auxiliary and wrapped links are pointers only: each receiver goes on its own.
  DeleteAndClear(m_ControlBoxStation);
  // Front and rear point to the control box station or to entries of m_Stations; deleting through
  // them as well would free a station twice.
  m_FrontStation = nullptr;
  m_RearStation = nullptr;
  for (auto& [stationName, station] : m_Stations)
    delete station;
  m_Stations.clear();
  // Holds plain pointers to stations that have just been deleted.
  m_StandbyStations.clear();
  DeleteAndClear(m_MoldpzGPS);
  DeleteAndClear(m_BodypzGPS);
  DeleteAndClear(m_BodyGPS);
  DeleteAndClear(m_DisplacedBodyGPS);
  DeleteAndClear(m_ImplementGPS);
  DeleteAndClear(m_Leg);
  if (m_CurberEvent) {
    ::CloseHandle(m_CurberEvent);
    // The handle is closed after the sensors constructed with it are gone, and cleared so that it
    // cannot be closed again.
    m_CurberEvent = nullptr;
  }
}

// Marks or unmarks a station without owning it; null is ignored.
void CCurber::SetStandby(CPositionSensor* sensor, bool standby)
{
  if (!sensor)
    return;
  if (standby)
    m_StandbyStations.insert(sensor);
  else
    m_StandbyStations.erase(sensor);
}

// ---- Identity and capability answers ----

double CCurber::HorizontalOffset() { return m_propulsion->AdditionalSteerOffset(); }

// A plain total station system qualifies while at most one sensor is listed, so two long-link
// stations rule it out. Total station plus GPS qualifies whatever the number of sensors.
bool CCurber::AllowPrismSearch()
{
  if (IsTotalStationType() && m_positionSensors.size() <= 1)
    return true;
  return IsTotalStationPlusGPS();
}

// Adds one bit to the base's flags and leaves the others as they are.
UINT CCurber::GetSurveyMenuFlags() { return CMachine::GetSurveyMenuFlags() | 0x100u; }

double CCurber::BodyMainSlope() { return m_mainSlope; }

double CCurber::BodyCrossSlope() { return m_crossSlope; }

// Without a mold the answer is 0.0, which cannot be told from a level design.
double CCurber::GetDesignMainSlope()
{
  double slope = 0.0;
  if (m_Mold)
    m_Mold->GetMainSlope(slope);
  return slope;
}

double CCurber::GetDesignCrossSlope()
{
  double slope = 0.0;
  if (m_Mold)
    m_Mold->GetCrossSlope(slope);
  return slope;
}

CPropulsion* CCurber::GetPropulsion() { return m_propulsion; }

// The leg supplies the front elevation and the current implement, the mold once it is made, the
// rear one. A curber without a leg answers GEO_UNSET, so callers must test for it before
// calculating.
double CCurber::GetFrontElevation() { return m_Leg ? m_Leg->GetElevation(SMP_IMPLEMENT_LEFT) : GEO_UNSET; }

double CCurber::GetRearElevation() { return m_implement->GetElevation(SMP_IMPLEMENT_LEFT); }

// ---- Parts ----

void CCurber::SetSteeringSurface(CGeoRoad* road, bool extend)
{
  CMachine::SetSteeringSurface(road, extend);
  m_propulsion->SetStationingSurface(road, true);
}

// Matches the sensor's mounting place with the leg's name. Any other sensor, null included,
// belongs to the mold; the bare model falls back to the base's implement.
CImplement* CCurber::GetImplement(CPositionSensor* sensor)
{
  if (sensor && m_Leg && sensor->MountedOn() == m_Leg->Name())
    return m_Leg;
  return m_Mold ? static_cast<CImplement*>(m_Mold) : m_implement;
}

// The dialog's left values belong to the mold and its right values to the leg. All three objects
// are needed, otherwise neither part is changed.
void CCurber::DualCalibrationComplete(CCalibrateDualMachineDlg* dialog)
{
  if (!dialog || !m_Mold || !m_Leg)
    return;
  m_Mold->ChangeSensorOffset(dialog->m_leftAbove, dialog->m_leftAlong, dialog->m_leftAcross);
  m_Leg->ChangeSensorOffset(dialog->m_rightAbove, dialog->m_rightAlong, dialog->m_rightAcross);
}

// Looks a leg up by name in the layout in use. The valid names differ: "Right Leg" exists on three
// tracks, while on four it is "Front Right Leg" or "Rear Right Leg". On false the two outputs are
// untouched, so callers must initialise them or test the result.
bool CCurber::LegOffset(const wchar_t* leg, double& ahead, double& right) const
{
  const CString name = leg;
  legs::LegOffset offset;
  if (m_FourTrack) {
    if (name == L"Front Left Leg")
      offset = m_FourTrack->FrontLeftLeg();
    else if (name == L"Front Right Leg")
      offset = m_FourTrack->FrontRightLeg();
    else if (name == L"Rear Left Leg")
      offset = m_FourTrack->RearLeftLeg();
    else if (name == L"Rear Right Leg")
      offset = m_FourTrack->RearRightLeg();
    else
      return false;
  } else if (m_ThreeTrack) {
    if (name == L"Front Left Leg")
      offset = m_ThreeTrack->FrontLeftLeg();
    else if (name == L"Right Leg")
      offset = m_ThreeTrack->RightLeg();
    else if (name == L"Rear Left Leg")
      offset = m_ThreeTrack->RearLeftLeg();
    else
      return false;
  } else {
    return false;
  }
  ahead = offset.ahead;
  right = offset.right;
  return true;
}

// ---- Persistence ----

void CCurber::UpdateParametersFromXML(CXMLMachineFile& file)
{
  // A reload from the setup pages runs on the UI thread while the event thread passes: the molds,
  // the current mold's offsets, the stations and the baseline it reads change under the lock the
  // passes hold (the base takes it again, recursively).
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  CMachine::UpdateParametersFromXML(file);
  // The bare model has no parts to update beyond what the base reads.
  if (!m_Mold || !m_Leg)
    return;
  // The leg must be read before the differences below are taken from its offsets.
  m_Leg->UpdateParametersFromXML(file);

  const double dAhead = m_Leg->SensorOffsetAhead() - m_Mold->SensorOffsetAhead();
  const double dRight = m_Leg->SensorOffsetRight() - m_Mold->SensorOffsetRight();
  const double dAbove = m_Leg->SensorOffsetAbove() - m_Mold->SensorOffsetAbove();
  // The angle of the line from the mold's sensor to the leg's, measured from straight ahead, in
  // radians: 0.5 right and 2.0 ahead give atan(0.25), about 0.245. With no distance ahead the
  // division is avoided and a quarter turn is used.
  m_twinBaselineAngle = dAhead == 0.0 ? 1.5707963267948966 : std::atan(dRight / dAhead);

  // Stays empty when the file has no curber record; the choice of mold below then depends on the
  // molds already held.
  CString currentMold;
  XMLCurber curber;
  if (file.ExtractRecord(curber, 0)) {
    if (ImplementReceiverOnSerial())
      m_BodyGPS->SetElevationOffset(curber.FrontElevationOffset);
    currentMold = curber.CurrentMold;
    // The list is replaced, not merged, so molds missing from the record disappear. Entries are
    // keyed by the mold's own name instead of the record's key; of two with the same name the
    // later one stays.
    m_Molds.clear();
    for (const auto& [key, mold] : curber.Molds)
      m_Molds[mold.Name] = mold;
  }
  XMLTervascLPS tervasc;
  // Without this record the rates, names and error setting keep their present values.
  if (file.ExtractRecord(tervasc, 0)) {
    m_LeftTransitionRate = tervasc.LeftLPSTransitionRate;
    m_RightTransitionRate = tervasc.RightLPSTransitionRate;
    m_PrimaryStationName = tervasc.PrimaryLPSName;
    m_SecondaryStationName = tervasc.SecondaryLPSName;
    m_TransitionErrors = tervasc.TransitionErrors;
  }
  // If the named mold cannot be set, a sole mold is taken in its place. With several the choice is
  // left open, as there is nothing to prefer one by.
  if (!SetCurrentMold(currentMold) && m_Molds.size() == 1)
    SetCurrentMold(m_Molds.begin()->first);

  // Repeats two of the settings MakeController made for this controller, so that they hold after
  // the base has read the file again.
  if (m_controlInterfaceName == kWirtgenSP) {
    m_propulsion->SetCrossTrackOnly(true);
    m_ExtendRoadBeyondExtents = false;
  }
  if (m_ImplementGPS) {
    // The components go in the order right, ahead, above, unlike the order in which the
    // differences are computed.
    geo_vector vector{dRight, dAhead, dAbove};
    m_ImplementGPS->SetDualAntennaVector(vector);
  }
  if (IsTotalStationType() && m_currentMountPoint == SMP_DUAL_CURBER)
    SelectStations();

  // The drawing and the track configuration are refreshed last, after the offsets, mold and
  // stations have taken their new values.
  CreateDrawingPolys();
  UpdateTrackConfigurationData();
  SetupMachineConfiguration();
}

// Settles the front and rear stations by name after a reload, with the map's own order as the
// fallback. If the map holds A and B and neither stored name matches, A becomes the front and B
// the rear, and the stored names change to A and B, which BuildXML then writes.
void CCurber::SelectStations()
{
  if (!m_Stations.empty()) {
    auto primary = m_Stations.find(m_PrimaryStationName);
    if (primary != m_Stations.end()) {
      m_FrontStation = primary->second;
      primary->second->SetIsPrimary(true);
    } else {
      m_FrontStation = m_Stations.begin()->second;
      m_PrimaryStationName = m_Stations.begin()->first;
    }
    auto secondary = m_Stations.find(m_SecondaryStationName);
    if (secondary != m_Stations.end()) {
      m_RearStation = secondary->second;
    } else if (m_Stations.size() > 1) {
      // Needs a second entry, hence the size test; with one station and no match the rear pointer
      // stays as it was.
      auto second = std::next(m_Stations.begin());
      m_RearStation = second->second;
      m_RearStation->SetIsPrimary(false);
      m_SecondaryStationName = second->first;
    }
  }
  // The active sensors change only where a station exists, so a missing one does not put null into
  // a pointer used without a test below.
  if (m_FrontStation)
    m_primarySensor = m_FrontStation;
  if (m_RearStation)
    m_secondarySensor = m_RearStation;
  // Repeated from the constructor because the active sensors may now be different objects.
  m_primarySensor->SetMountPosition(SMP_MOLD);
  m_secondarySensor->SetMountPosition(SMP_BODY);
}

// Writes the base's records, then the leg, the molds and the long-link settings. The bare model
// stops after the base, leaving the curber's records in the file alone.
void CCurber::BuildXML(CXMLMachineFile& file)
{
  CMachine::BuildXML(file);
  if (!m_Mold || !m_Leg)
    return;
  m_Leg->BuildXML(file);

  XMLCurber curber;
  curber.CurrentMold = m_CurrentMold;
  for (const auto& [moldName, mold] : m_Molds)
    curber.Molds[moldName] = mold;
  // Outside the serial pairing there is no offset to keep, and 0.0 is written; the reader ignores
  // the value under the same condition.
  curber.FrontElevationOffset = ImplementReceiverOnSerial() ? m_BodyGPS->AdditionalElevationOffset() : 0.0;
  file.ModifyRecord(curber, true, 0);

  // A new long-link record: the tolerances and the elevation transition keep their defaults.
  XMLTervascLPS tervasc;
  tervasc.LPSHorizontalTolerance = 0.01;
  tervasc.LPSElevationTolerance = 0.01;
  tervasc.LPSPrismSeparationTolerance = 0.01;
  tervasc.TransitionLPSElevation = true;
  // From here the record carries the curber's own values, the ones UpdateParametersFromXML reads
  // back.
  tervasc.LeftLPSTransitionRate = m_LeftTransitionRate;
  tervasc.RightLPSTransitionRate = m_RightTransitionRate;
  tervasc.PrimaryLPSName = m_PrimaryStationName;
  tervasc.SecondaryLPSName = m_SecondaryStationName;
  tervasc.TransitionErrors = m_TransitionErrors;
  file.ModifyRecord(tervasc, true, 0);
}

// ---- Copies for other threads ----

std::map<CString, DWORD> CCurber::StationOnlineTicks()
{
  // The copy is made while the lock is held, so the caller can walk through it without blocking
  // the thread that updates the marks.
  std::lock_guard<std::mutex> lock(m_StationMarkLock);
  return m_StationOnlineTicks;
}

// Takes the lock separately from StationOnlineTicks, so two calls in a row may show different
// moments.
std::map<CString, DWORD> CCurber::StationOfflineTicks()
{
  std::lock_guard<std::mutex> lock(m_StationMarkLock);
  return m_StationOfflineTicks;
}

// Returns a copy made under the drawing lock. Slots run from 1 to 3, not from 0; any other slot
// gives an empty outline.
std::vector<CGeoPoint> CCurber::TrackPolygon(int slot)
{
  CSingleLock lock(&m_DrawingLock, TRUE);
  switch (slot) {
  case 1:
    return m_TrackPolygon1;
  case 2:
    return m_TrackPolygon2;
  case 3:
    return m_TrackPolygon3;
  default:
    return {};
  }
}

// Uses the same slots as TrackPolygon. An unknown slot gives 0.0, which is also a possible angle,
// so callers must keep to 1 to 3.
double CCurber::TrackAngle(int slot)
{
  CSingleLock lock(&m_DrawingLock, TRUE);
  return slot == 1 ? m_TrackAngle1 : slot == 2 ? m_TrackAngle2 : slot == 3 ? m_TrackAngle3 : 0.0;
}
