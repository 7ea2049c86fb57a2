// The bridge-deck finisher model: construction from the machine file (receiver, tracks, the
// Gomaco G+ controller and its wiring, the screed), destruction, the capability answers, the
// simulator's keys, the sensor buttons and the machine file's records.
#include "rigvane/compactors/BridgeDeck.h"

#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/ImplementControlInterface.h"
#include "dovrel/implement/NoImplement.h"
#include "dovrel/implement/Screed.h"
#include "dovrel/implement/SteeringControlInterface.h"
#include "dovrel/machine_controllers/GomacoGPlus.h"
#include "dovrel/mc/LPS.h"
#include "dovrel/mc/TervascLPSSimulator.h"
#include "dovrel/propulsion/4Track.h"
#include "dovrel/propulsion/NoPropulsion.h"
#include "dovrel/totalstation/TotalStation.h"
#include "pemrin/SensorMountPoint.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "pemrin/machinefile/XMLTransitionRecords.h"
#include "rigvane/compactors/BridgeDeckDiagnosticsDlg.h"
#include "rigvane/handover/LPSHandoverLRBtDlg.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "rigvane/setup/RecordStore.h"
#include "rigvane/views/SensorButtonList.h"

#include <cmath>

namespace bridge_deck {

// The primary sensor's expected motion: (horizontal m/s, vertical m/s, update ms, regression
// count, tolerance m).
constexpr double kMaxHorizontalSpeed = 15.0;
constexpr double kMaxVerticalSpeed = 3.0;
constexpr DWORD kUpdateMs = 100;
constexpr int kRegressionCount = 20;
constexpr double kPositionTolerance = 0.015;
// The path estimator's limits.
constexpr int kPathRegressionCount = 6;
constexpr double kPathTolerance = 0.6;
// The sensor's mount code every primary sensor is reset to.
constexpr int kSensorDefaultMount = 5;
// The tracks' look-ahead lengths, front and rear.
constexpr double kFrontSoftWand = 1.2;
constexpr double kRearSoftWand = -0.2;
// Far more total-station records than a machine file holds.
constexpr int kMaxStationRecords = 1000;

// The mount the header names; a header that names none is mounted in the middle.
CString MountText(const XMLMachine& header)
{
  return header.CurrentMountPoint.IsEmpty() ? CString(CBridgeDeck::kImplementMiddle) : header.CurrentMountPoint;
}

} // namespace bridge_deck

using namespace bridge_deck;

// ---- Construction ----

CBridgeDeck::CBridgeDeck() : m_deckPositionEvent(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

CBridgeDeck::CBridgeDeck(const CString& name, CXMLMachineFile& file)
    : CMachine(name, file), m_deckPositionEvent(::CreateEventW(nullptr, FALSE, FALSE, nullptr))
{
  try {
    // The mount the file names; a file that names none is mounted in the middle.
    XMLMachine header;
    header.Name = name;
    file.ExtractHeader(header, true);
    const CString mountText = MountText(header);
    m_currentMountPoint = SensorMountPointFromIdentifier(mountText);

    if (m_controlSystemName == CpzGPS::StaticIdentifier()) {
      auto* receiver = new CpzGPS(mountText, file, m_positionEvent);
      m_ownReceiver = receiver;
      m_primarySensor = receiver;
      m_positionSensors.push_back(receiver);
    }
    m_primarySensor->SetMountPosition(kSensorDefaultMount);
    m_primarySensor->UpdateDisplayAuto(false);
    m_primarySensor->SetMotionParameters(kMaxHorizontalSpeed, kMaxVerticalSpeed, kUpdateMs, kRegressionCount,
                                         kPositionTolerance);

    m_tracks = new C4Track(file);
    m_tracks->SetLegImagesRotate(true);
    m_tracks->SetSoftWandEnabled(false);
    m_propulsion = m_tracks;
    m_primarySensor->SetValveControlInterface(nullptr);

    // The screed of the implement record (the record the machine names, else the screed's).
    XMLImplement implement;
    implement.Name = CScreed::StaticIdentifier();
    if (!file.ExtractRecord(implement, 0))
      implement.Name = CScreed::StaticIdentifier();
    m_screed = new CScreed(implement.Name, file);
    m_screed->SetSinglePositionSensorControl(true);
    m_screed->SetPositionSensorNames(m_primarySensor->Name(), CString());
    m_screed->OverrideAllowSlopeControlMenu(true);
    m_screed->SetUseMiddleOffsets(true);
    m_screed->m_bElev0Vel0 = false;
    m_implement = m_screed;

    if (m_controlInterfaceName == kGomacoGPlus)
      UseController(std::make_unique<CGomacoGPlus>(file));

    AddEvent(m_deckPositionEvent);
    m_path.SetMaxExpectedVelocities(kMaxHorizontalSpeed, kMaxVerticalSpeed);
    m_path.SetExpectedUpdateRate(kUpdateMs);
    m_path.SetMaxRegressionCount(kPathRegressionCount);
    m_path.SetMinPosTolerance(kPathTolerance);
    // The heading comes from the travelled path and the simulator, not from a twin baseline.
    m_twinBaselineAngle = 0.0;
  } catch (...) {
    // No destructor runs for a constructor that failed part-way.
    ReleaseParts();
    ::CloseHandle(m_deckPositionEvent);
    throw;
  }
}

void CBridgeDeck::UseController(std::unique_ptr<CGomacoGPlus> controller)
{
  CGomacoGPlus* old = m_controller;
  std::erase_if(m_controlInterfaces, [&](CControlInterface* listed) {
    return old && (listed == static_cast<CImplementControlInterface*>(old) ||
                   listed == static_cast<CSteeringControlInterface*>(old));
  });
  m_controller = controller.release();
  if (m_controller) {
    m_tracks->SetUseCentreLegAngle(true);
    m_primarySensor->SetValveControlInterface(m_controller);
    m_controller->SetElevation0WhenVelocity0(false);
    m_controller->SetBridgeDeckMode();
    m_controller->SetDualpzGPS(false);
    m_tracks->SetControlInterface(m_controller);
    m_screed->SetControlInterface(m_controller);
    m_tracks->SetEnforceFixedAzimuth(true);
    const bool left = m_currentMountPoint == SMP_IMPLEMENT_LEFT;
    const bool right = m_currentMountPoint == SMP_IMPLEMENT_RIGHT;
    if (m_controlSystemName == CTotalStation::StaticIdentifier()) {
      m_controller->SetLPSSystemInUse(IMPLEMENT_CONTROL_LEFT, left);
      m_controller->SetLPSSystemInUse(IMPLEMENT_CONTROL_RIGHT, right);
      m_controller->SetUsingpzGPS(false, false);
    } else {
      m_controller->SetLPSSystemInUse(IMPLEMENT_CONTROL_LEFT, false);
      m_controller->SetLPSSystemInUse(IMPLEMENT_CONTROL_RIGHT, false);
      m_controller->SetUsingpzGPS(left, right);
    }
    // One object behind both interfaces: listed once.
    m_controlInterfaces.push_back(static_cast<CImplementControlInterface*>(m_controller));
  } else {
    m_tracks->SetControlInterface(nullptr);
    m_screed->SetControlInterface(nullptr);
    m_primarySensor->SetValveControlInterface(nullptr);
  }
  delete old;
}

CBridgeDeck::~CBridgeDeck()
{
  // The event thread runs the deck's steps on the sensors, screed and controller: it stops
  // before any of them goes; the pages point at the machine and go next.
  StopAvoidanceThread();
  ShutDownEventThread(false);
  m_diagnosticsPage.reset();
  m_handoverDialog.reset();
  ReleaseParts();
  if (m_deckPositionEvent)
    ::CloseHandle(m_deckPositionEvent);
}

void CBridgeDeck::ReleaseParts()
{
  m_primarySensor = m_noPositionSensor;
  m_positionSensors.clear();
  m_totalStations.clear();
  m_controlInterfaces.clear();
  m_propulsion = m_noPropulsion;
  m_implement = m_noImplement;
  for (auto& simulated : m_simulated)
    if (simulated)
      simulated->CloseComms();
  m_simulated.clear();
  if (m_ownReceiver)
    m_ownReceiver->CloseComms();
  delete m_ownReceiver;
  m_ownReceiver = nullptr;
  if (m_controller)
    m_controller->CloseComms();
  delete m_controller;
  m_controller = nullptr;
  delete m_screed;
  m_screed = nullptr;
  delete m_tracks;
  m_tracks = nullptr;
}

void CBridgeDeck::SetPrimary(CPositionSensor* sensor)
{
  m_primarySensor = sensor ? sensor : m_noPositionSensor;
  if (m_screed)
    m_screed->SetPositionSensorNames(m_primarySensor->Name(), CString());
}

// ---- Answers ----

bool CBridgeDeck::AllowPrismSearch()
{
  const CString station = CTotalStation::StaticIdentifier();
  if (m_controlSystemName == station && m_positionSensors.size() < 2)
    return true;
  return m_controlSystemName == station + L"+" + CGPS::StaticIdentifier();
}

double CBridgeDeck::ScaleY()
{
  return m_screed ? m_screed->Width() / 3.0 : 0.0;
}

void CBridgeDeck::SetupSlopeSensor(const CString& sensorInput)
{
  m_slopeSensorInput = sensorInput;
}

void CBridgeDeck::ComboIDChange(unsigned combination)
{
  CMachine::ComboIDChange(combination);
  SetupSlopeSensor(m_sensorInput);
}

bool CBridgeDeck::Elevation0WhenVelocity0()
{
  return m_screed && m_screed->m_bElev0Vel0;
}

void CBridgeDeck::SetElevation0WhenVelocity0(bool on)
{
  if (m_screed)
    m_screed->m_bElev0Vel0 = on;
  if (HasGPlus())
    m_controller->SetElevation0WhenVelocity0(on);
}

std::vector<CGeoPoint> CBridgeDeck::SectionCircleLeft() const
{
  std::lock_guard hold(m_drawingLock);
  return m_sectionCircleLeft;
}

std::vector<CGeoPoint> CBridgeDeck::SectionCircleRight() const
{
  std::lock_guard hold(m_drawingLock);
  return m_sectionCircleRight;
}

// ---- The simulator's keys ----

bool CBridgeDeck::KeyVelocity(unsigned char key, double velocity, double& result)
{
  switch (key) {
  case 37: case 40: case 98: case 100:
    result = velocity - kVelocityStep;
    break;
  case 38: case 39: case 102: case 104:
    result = velocity + kVelocityStep;
    break;
  default:
    return false;
  }
  if (result > -kVelocityStep && result < kVelocityStep)
    result = 0.0;
  return true;
}

bool CBridgeDeck::KeyPressed(unsigned char key)
{
  if (!SimulatorActive())
    return CMachine::KeyPressed(key);
  double velocity = 0.0;
  if (!KeyVelocity(key, m_primarySensor->Velocity(), velocity))
    return m_primarySensor->KeyPressed(key);
  m_primarySensor->SetSimulatorVelocity(5.0 * velocity);
  return true;
}

// ---- Sensor buttons ----

void CBridgeDeck::PopulateSensorButtonList()
{
  {
    // The event thread's passes read the combination between two of their wake-ups.
    CSingleLock pass(&m_eventProcessingLock, TRUE);
    m_currentCombination = kSensorCombination;
  }
  if (!m_sensorButtonList)
    return;
  SensorButtonID position;
  position.identifier = m_primarySensor->Name();
  position.mountPoint = SMP_IMPLEMENT_LEFT;
  position.is3D = true;
  SensorButtonID cross;
  cross.identifier = L"ImplementCrossSlope";
  cross.mountPoint = SMP_IMPLEMENT_MIDDLE;
  cross.is3D = true;
  std::vector<SensorButtonID> buttons{position, cross};
  m_sensorButtonList->RemoveButtonCombination(kSensorCombination);
  m_sensorButtonList->AddButtonCombination(kSensorCombination, buttons);
}

// ---- Machine file ----

void CBridgeDeck::BuildXML(CXMLMachineFile& file)
{
  CMachine::BuildXML(file);
  file.ModifyRecord(m_inclinometer, true);
  XMLTiltOffset tilt;
  tilt.Name = kTiltSensorName;
  tilt.Pitch = m_tiltPitchOffset;
  tilt.Roll = m_tiltRollOffset;
  record_store::ModifyOrCreate(file, tilt, record_store::Replace::RemoveEvery);

  XMLTervascLPS link;
  file.ExtractRecord(link, 0); // the secondary station's name is kept as the file held it
  link.LeftLPSTransitionRate = m_leftLPSTransitionRate;
  link.RightLPSTransitionRate = m_rightLPSTransitionRate;
  link.LPSHorizontalTolerance = m_lpsHorizontalTolerance;
  link.LPSElevationTolerance = m_lpsElevationTolerance;
  link.LPSPrismSeparationTolerance = kUnset;
  link.TransitionLPSElevation = m_transitionLPSElevation;
  link.PrimaryLPSName = m_primaryLPSName;
  link.TransitionErrors.clear();
  for (const LPSHandoverEntry& entry : m_handoverEntries) {
    XMLTransitionError error;
    error.Time = entry.time;
    error.Side = entry.side;
    error.From = entry.from;
    error.To = entry.to;
    error.Northing = entry.northing;
    error.Easting = entry.easting;
    error.Elevation = entry.elevation;
    link.TransitionErrors.push_back(error);
  }
  record_store::ModifyOrCreate(file, link, record_store::Replace::RemoveEvery);
  for (const XMLTotalStation& station : m_stationRecords) {
    XMLTotalStation listed;
    listed.Name = station.Name;
    listed.Type = station.Type;
    if (!file.ExtractRecord(listed, 0))
      file.CreateRecord(station);
  }
}

void CBridgeDeck::UpdateParametersFromXML(CXMLMachineFile& file)
{
  // A reload from the setup pages runs on the UI thread while the event thread passes: the
  // inclinometer, tilt offsets, stations, mount and track values it reads change under the lock
  // the passes hold (taken again, recursively, below and by the base).
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  m_inclinometer = XMLInclinometer();
  file.ExtractRecord(m_inclinometer, 0);
  XMLTiltOffset tilt;
  tilt.Name = kTiltSensorName;
  tilt.Pitch = 0.0;
  tilt.Roll = 0.0;
  file.ExtractRecord(tilt, 0);
  m_tiltPitchOffset = tilt.Pitch;
  m_tiltRollOffset = tilt.Roll;

  XMLMachine header;
  header.Name = m_name;
  file.ExtractHeader(header, true);
  XMLTervascLPS link;
  if (file.ExtractRecord(link, 0)) {
    m_leftLPSTransitionRate = link.LeftLPSTransitionRate;
    m_rightLPSTransitionRate = link.RightLPSTransitionRate;
    m_lpsHorizontalTolerance = link.LPSHorizontalTolerance;
    m_lpsElevationTolerance = link.LPSElevationTolerance;
    m_transitionLPSElevation = link.TransitionLPSElevation;
    m_primaryLPSName = link.PrimaryLPSName;
    // The record's list replaces the one held: appended, every read would add the entries again
    // and the next save would write them twice.
    m_handoverEntries.clear();
    for (const XMLTransitionError& error : link.TransitionErrors)
      m_handoverEntries.push_back(
          {error.Time, error.Side, error.From, error.To, error.Northing, error.Easting, error.Elevation});
  }

  if (!IsVirtualMachine() && m_controlSystemName == CTotalStation::StaticIdentifier()) {
    if (!m_totalStations.empty()) {
      const auto named = m_totalStations.find(m_primaryLPSName);
      if (named != m_totalStations.end() && named->second) {
        SetPrimary(named->second);
        if (auto* lps = dynamic_cast<mc::CLPS*>(named->second))
          lps->SetIsPrimary(true);
      } else {
        SetPrimary(m_totalStations.begin()->second);
        m_primaryLPSName = m_totalStations.begin()->first;
      }
    }
    m_primarySensor->SetMountPosition(kSensorDefaultMount);
  }

  // The total stations the file lists: written back with the machine, so that the simulator's
  // copy of the machine lists them too.
  m_stationRecords.clear();
  for (int index = 0; index < kMaxStationRecords; ++index) {
    XMLTotalStation record;
    record.Name.Empty();
    record.Type = CTotalStation::StaticIdentifier();
    if (!file.ExtractRecord(record, index))
      break;
    m_stationRecords.push_back(record);
  }

  SetupSlopeSensor(header.CurrentSensorInput);
  CMachine::UpdateParametersFromXML(file);
  // The base reads a header without a mount as the left one.
  m_currentMountPoint = SensorMountPointFromIdentifier(MountText(header));

  if (m_tracks) {
    m_tracks->SetSoftWand(kFrontSoftWand);
    m_tracks->SetSoftWandInRadius(kFrontSoftWand);
    m_tracks->SetRearSoftWand(kRearSoftWand);
    m_tracks->SetRearSoftWandInRadius(kRearSoftWand);
  }
  if (m_screed)
    m_screed->SetWidth(kScreedWidth);
  CreateDrawingPolys();
}
