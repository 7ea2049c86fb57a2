// The dual paver in simulation: the simulated receivers and stations of each sensor input and
// mount point in place of the real ones, placed at the second sensor's offset from the first and
// linked so that they move as one body, and the small overrides that keep the simulated machine
// in step (the user's move, a played-back pose, the second sensor's offset).
//
// Threads: StartSimulator runs on the UI thread under the event-processing lock (between two
// event passes); the simulators' own threads start when the primary one opens.
#include "rigvane/pavers/DualPaver.h"

#include "dovrel/comms/CommsAbstractionLayer.h"
#include "dovrel/elevation2d/2DElevationSensor.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/gnss/LaserAugmentedSimulator.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/Screed.h"
#include "dovrel/mc/LPS.h"
#include "dovrel/mc/TervascLPSSimulator.h"
#include "dovrel/propulsion/Propulsion.h"
#include "dovrel/totalstation/HalvexRoboticTS.h"
#include "dovrel/totalstation/TotalStation.h"
#include "dovrel/totalstation/TotalStationSimulator.h"
#include "pemrin/SensorMountPoint.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "rigvane/machine/NoPositionSensor.h"

#include <algorithm>

namespace dualpaversim {

// The simulators' expected motion: (horizontal m/s, vertical m/s, update ms, regression count),
// and the least position change a Tervasc station and any other simulator counts.
constexpr double kMaxHorizontalSpeed = 15.0;
constexpr double kMaxVerticalSpeed = 3.0;
constexpr DWORD kUpdateMs = 100;
constexpr int kRegressionCount = 20;
constexpr double kTervascTolerance = 0.015;
constexpr double kSimulatorTolerance = 0.005;
// The simulated Tervasc stations stand this far apart, north and east by turns, a little higher
// and lower by turns.
constexpr double kStationSpacing = 100.0;
constexpr double kStationRise = 0.2;
// Far more total-station records than a machine file holds.
constexpr int kMaxStationRecords = 1000;

constexpr const wchar_t* kOrvanSquared = L"Orvan Squared";
constexpr const wchar_t* kEbrisk = L"ebrisk";
constexpr const wchar_t* kKordel = L"Kordel";

void SetMotion(CPositionSensor* sensor, double tolerance)
{
  sensor->SetMotionParameters(kMaxHorizontalSpeed, kMaxVerticalSpeed, kUpdateMs, kRegressionCount, tolerance);
}

} // namespace dualpaversim

using namespace dualpaversim;

bool CDualPaver::GetSimulatedSensorOffsetPoint(CGeoPoint& point)
{
  if (!m_screed)
    return false;
  double c1 = 0.0, c2 = 0.0, c3 = 0.0, c4 = 0.0, c5 = 0.0, c6 = 0.0;
  m_screed->GetDualCalibrationOffsets(c1, c2, c3, c4, c5, c6);
  point.SetGrid(c5 - c2, m_screed->Width() - c3 + c6, c4 - c1);
  return true;
}

void CDualPaver::UpdatePosition(CGeoPoint& position, double heading, double implementRotation,
                                double crossSlope, double mainSlope)
{
  if (m_screed)
    m_screed->SetSinglePositionSensorControl(true);
  CMachine::UpdatePosition(position, heading, implementRotation, crossSlope, mainSlope);
  m_mainSlope = mainSlope;
  m_crossSlope = crossSlope;
}

void CDualPaver::ChangePosition(CGeoPoint& position)
{
  CMachine::ChangePosition(position);
  CGeoPoint p;
  m_primarySensor->GetPosition(p);
  CTotalStation* station = nullptr;
  if (m_leftTS && m_primarySensor == m_leftTS)
    station = m_leftTS;
  else if (m_leftStandbyTS && m_primarySensor == m_leftStandbyTS)
    station = m_leftStandbyTS;
  if (!station)
    return;
  station->ChangeSimulatorPos(p);
  station->SetSimulatorHeightOffset(m_implement->SensorOffsetAbove());
}

void CDualPaver::SetSimulatorSeams(const GPSSimulatorSeams& seams)
{
  m_simulatorSeams = std::make_shared<const GPSSimulatorSeams>(seams);
}

void CDualPaver::SetStationSimulatorSeams(const TervascSimulatorSeams& seams)
{
  m_stationSeams = std::make_shared<const TervascSimulatorSeams>(seams);
}

void CDualPaver::DeleteSensor(CPositionSensor* sensor)
{
  if (!sensor)
    return;
  m_standbySensors.erase(sensor);
  m_positionSensors.erase(std::remove(m_positionSensors.begin(), m_positionSensors.end(), sensor),
                          m_positionSensors.end());
  delete sensor;
}

void CDualPaver::PutRealSensorsAside(bool& leftInUse, bool& rightInUse)
{
  // 3. The stations another one has taken over from go; a standby station's use carries over to
  // its simulator.
  CTotalStation** const stations[4] = {&m_leftTS, &m_rightTS, &m_leftStandbyTS, &m_rightStandbyTS};
  for (CTotalStation** member : stations) {
    CTotalStation* station = *member;
    if (!station || !IsStandby(station))
      continue;
    if (member == &m_leftStandbyTS)
      leftInUse = station->InUse();
    else if (member == &m_rightStandbyTS)
      rightInUse = station->InUse();
    if (m_primaryLPS == station)
      m_primaryLPS = nullptr;
    if (m_secondaryLPS == station)
      m_secondaryLPS = nullptr;
    // A station that stands by is no active sensor; should it still be named one, the
    // placeholder takes its place rather than a deleted object.
    if (m_primarySensor == station)
      m_primarySensor = m_noPositionSensor;
    if (m_secondarySensor == station)
      m_secondarySensor = m_noPositionSensor;
    *member = nullptr;
    DeleteSensor(station);
  }

  // 4. The active sensors are kept until the machine goes; the members that named them let go,
  // so that each is deleted once.
  if (m_implement)
    m_implement->SetCrossSlopeSensor(nullptr);
  CPositionSensor* const kept[4] = {m_primarySensor == m_noPositionSensor ? nullptr : m_primarySensor,
                                    m_rightpzGPS, m_secondaryLPS, m_secondaryGPS};
  for (CPositionSensor* sensor : kept) {
    if (!sensor || std::find(m_ownedObjects.begin(), m_ownedObjects.end(), sensor) != m_ownedObjects.end())
      continue;
    m_ownedObjects.push_back(sensor);
    m_standbySensors.erase(sensor);
  }
  const auto owned = [this](CPositionSensor* sensor) {
    return sensor && std::find(m_ownedObjects.begin(), m_ownedObjects.end(), sensor) != m_ownedObjects.end();
  };
  if (owned(m_primarypzGPS))
    m_primarypzGPS = nullptr;
  if (owned(m_rightpzGPS))
    m_rightpzGPS = nullptr;
  if (owned(m_primaryGPS))
    m_primaryGPS = nullptr;
  if (owned(m_secondaryGPS))
    m_secondaryGPS = nullptr;
  for (CTotalStation** member : stations)
    if (owned(*member))
      *member = nullptr;
  m_positionSensors.clear();
}

void CDualPaver::StartTervascSimulators(CXMLMachineFile& document, CGeoPoint q,
                                        std::vector<CPositionSensorSimulator*>& group)
{
  // The stations of an earlier set: the active ones are kept with the replaced sensors, the
  // others (closed, never the machine's active sensors) go now.
  for (auto& [name, lps] : m_lpsByName) {
    CPositionSensor* sensor = lps;
    if (std::find(m_ownedObjects.begin(), m_ownedObjects.end(), sensor) != m_ownedObjects.end())
      continue;
    lps->CloseComms();
    DeleteSensor(sensor);
  }
  m_lpsByName.clear();
  {
    CSingleLock hold(&m_lpsStateLock, TRUE);
    m_lpsStateA.clear();
    m_lpsStateB.clear();
  }
  m_primaryLPS = nullptr;
  m_secondaryLPS = nullptr;

  const TervascSimulatorSeams seams = m_stationSeams ? *m_stationSeams : TervascSimulatorSeams{};
  CGeoPoint p = q;
  CTervascLPSSimulator* secondary = nullptr;
  for (int i = 0; i < kMaxStationRecords; ++i) {
    XMLTotalStation record;
    record.Name.Empty();
    record.Type = CTotalStation::StaticIdentifier();
    if (!document.ExtractRecord(record, i))
      break;
    if (record.Name == m_primaryLPSName || !record.InUse || m_lpsByName.count(record.Name))
      continue;
    const CGeoPoint at = p;
    // The primary, made last, moves every station before it. A station that also moved those
    // made before it would move them a second time on each step (its own move carries the
    // primary's step), so the stations drifted apart by a step for each station between: a
    // station that follows is made following none.
    const std::vector<CPositionSensorSimulator*> none;
    auto* lps = new CTervascLPSSimulator(record.Name, document, m_rightPositionEvent, p, none,
                                         CHalvexRoboticTS::StaticIdentifier(), seams);
    SimulatorMade(lps, m_rightPositionEvent, at, none);
    if (i % 2 == 0)
      p.SetGrid(p.Northing() + kStationSpacing, p.Easting(), p.Elevation() + kStationRise);
    else
      p.SetGrid(p.Northing(), p.Easting() + kStationSpacing, p.Elevation() - kStationRise);
    group.push_back(lps);
    SetMotion(lps, kTervascTolerance);
    lps->SetHasAName();
    m_lpsByName[record.Name] = lps;
    AddToSensorList(lps);
    if (record.Name == m_secondaryLPSName) {
      secondary = lps;
      m_secondaryLPS = lps;
      m_secondarySensor = lps;
      lps->SetMountPosition(SMP_IMPLEMENT_RIGHT);
    } else {
      SetStandby(lps, true);
    }
  }

  CGeoPoint o(0.0, 0.0, 0.0);
  auto* primary = new CTervascLPSSimulator(m_primaryLPSName, document, m_positionEvent, o, group,
                                           CHalvexRoboticTS::StaticIdentifier(), seams);
  SimulatorMade(primary, m_positionEvent, CGeoPoint(0.0, 0.0, 0.0), group);
  group.push_back(primary);
  SetMotion(primary, kTervascTolerance);
  primary->SetHasAName();
  primary->SetMountPosition(m_sensorMount);
  primary->SetAuxiliaryLPS(secondary, false, false);
  double c1 = 0.0, c2 = 0.0, c3 = 0.0, c4 = 0.0, c5 = 0.0, c6 = 0.0;
  if (m_screed)
    m_screed->GetDualCalibrationOffsets(c1, c2, c3, c4, c5, c6);
  primary->SetDualLPSVector(geo_vector{q.Easting(), c5 - c2, c4 - c1});
  m_lpsByName[m_primaryLPSName] = primary;
  m_primaryLPS = primary;
  m_primarySensor = primary;
  AddToSensorList(primary);
}

void CDualPaver::StartStationSimulators(CXMLMachineFile& document, bool leftInUse, bool rightInUse,
                                        std::vector<CPositionSensorSimulator*>& group)
{
  CGeoPoint q;
  GetSimulatedSensorOffsetPoint(q);
  const auto make = [&](const wchar_t* name, HANDLE event, CGeoPoint at, int code) {
    const CGeoPoint point = at;
    auto* station =
        new CTotalStationSimulator(name, document, event, at, group, CHalvexRoboticTS::StaticIdentifier());
    SimulatorMade(station, event, point, group);
    group.push_back(station);
    station->SetMountPosition(code);
    SetMotion(station, kSimulatorTolerance);
    return station;
  };
  CTotalStationSimulator* right = make(kImplementRight, m_rightPositionEvent, q, SMP_IMPLEMENT_RIGHT);
  m_rightTS = right;
  m_secondaryLPS = right;
  m_secondarySensor = right;
  CTotalStationSimulator* left =
      make(kImplementLeft, m_positionEvent, CGeoPoint(0.0, 0.0, 0.0), SMP_IMPLEMENT_LEFT);
  m_leftTS = left;
  m_primaryLPS = left;
  m_primarySensor = left;

  // The standby stations move with each other only.
  group.clear();
  CTotalStationSimulator* rightStandby =
      make(kImplementRightSecondary, m_rightPositionEvent, q, SMP_IMPLEMENT_RIGHT);
  m_rightStandbyTS = rightStandby;
  SetStandby(rightStandby, true);
  rightStandby->SetInUse(rightInUse);
  CTotalStationSimulator* leftStandby =
      make(kImplementLeftSecondary, m_positionEvent, CGeoPoint(0.0, 0.0, 0.0), SMP_IMPLEMENT_LEFT);
  m_leftStandbyTS = leftStandby;
  SetStandby(leftStandby, true);
  leftStandby->SetInUse(leftInUse);

  for (CPositionSensor* sensor :
       {static_cast<CPositionSensor*>(left), static_cast<CPositionSensor*>(right),
        static_cast<CPositionSensor*>(leftStandby), static_cast<CPositionSensor*>(rightStandby)})
    AddToSensorList(sensor);
}

void CDualPaver::StartReceiverSimulators(CXMLMachineFile& document, bool cable,
                                         std::vector<CPositionSensorSimulator*>& group)
{
  CGeoPoint q;
  GetSimulatedSensorOffsetPoint(q);
  const CGeoPoint qq(-q.Northing(), -q.Easting(), q.Elevation());
  const GPSSimulatorSeams seams = m_simulatorSeams ? *m_simulatorSeams : GPSSimulatorSeams{};
  const bool playback = SimulatorInPlaybackMode();
  const auto make = [&](const wchar_t* name, HANDLE event, CGeoPoint at, int code) {
    const CGeoPoint point = at;
    auto* receiver = new CGPSSimulator(name, document, event, at, group, playback, CGPS::ButtonFactory{},
                                       CGPS::AdjustmentDlgFactory{}, seams);
    SimulatorMade(receiver, event, point, group);
    group.push_back(receiver);
    receiver->SetMountPosition(code);
    SetMotion(receiver, kSimulatorTolerance);
    return receiver;
  };
  const CGeoPoint o(0.0, 0.0, 0.0);
  const bool tsPlusGPS = SensorInputIsTSPlusGPS();
  if (tsPlusGPS) {
    // The receiver gives the heading; the station stands on the other side.
    const bool leftStation = m_sensorMount == SMP_IMPLEMENT_LEFT;
    const CGeoPoint at = leftStation ? q : qq;
    m_secondaryGPS = make(leftStation ? kImplementRight : kImplementLeft, m_rightPositionEvent, at,
                          leftStation ? SMP_IMPLEMENT_RIGHT : SMP_IMPLEMENT_LEFT);
    m_secondarySensor = m_secondaryGPS;
    AddToSensorList(m_secondaryGPS);
    if (IsTervasc(m_positionInput)) {
      StartTervascSimulators(document, at, group);
    } else {
      CGeoPoint origin = o;
      const int code = leftStation ? SMP_IMPLEMENT_LEFT : SMP_IMPLEMENT_RIGHT;
      auto* station =
          new CTotalStationSimulator(leftStation ? kImplementLeft : kImplementRight, document,
                                     m_positionEvent, origin, group, CHalvexRoboticTS::StaticIdentifier());
      SimulatorMade(station, m_positionEvent, o, group);
      group.push_back(station);
      station->SetMountPosition(code);
      SetMotion(station, kSimulatorTolerance);
      m_leftTS = station;
      m_primaryLPS = station;
      m_primarySensor = station;
      AddToSensorList(station);
      m_secondarySensor->SetIsHeadingOnly(true);
    }
    return;
  }

  // A GNSS receiver or the Quolvern system's.
  if (m_sensorMount == SMP_DUAL_SENSORS) {
    m_secondaryGPS = make(kImplementRight, m_rightPositionEvent, q, SMP_IMPLEMENT_RIGHT);
    m_secondarySensor = m_secondaryGPS;
    m_primaryGPS = make(kImplementLeft, m_positionEvent, o, SMP_IMPLEMENT_LEFT);
    m_primarySensor = m_primaryGPS;
    double c1 = 0.0, c2 = 0.0, c3 = 0.0, c4 = 0.0, c5 = 0.0, c6 = 0.0;
    if (m_screed)
      m_screed->GetDualCalibrationOffsets(c1, c2, c3, c4, c5, c6);
    geo_vector vector{q.Easting(), c5 - c2, c4 - c1};
    m_primaryGPS->SetDualAntennaVector(vector);
    m_primaryGPS->SetAuxiliaryGPS(m_secondaryGPS, false, true, false, false);
    AddToSensorList(m_primaryGPS);
    AddToSensorList(m_secondaryGPS);
  } else if (m_sensorMount == SMP_IMPLEMENT_LEFT_AND_RIGHT) {
    if (cable)
      m_secondaryGPS = make(kImplementRight, m_rightPositionEvent, qq, SMP_IMPLEMENT_RIGHT);
    m_primaryGPS = make(kImplementLeftAndRight, m_positionEvent, o, SMP_IMPLEMENT_LEFT_AND_RIGHT);
    m_primarySensor = m_primaryGPS;
    AddToSensorList(m_primaryGPS);
    if (cable) {
      m_primaryGPS->SetAuxiliaryGPS(m_secondaryGPS, true, true, true, true);
      m_secondarySensor = m_secondaryGPS;
      AddToSensorList(m_secondaryGPS);
    }
  } else {
    const bool right = m_sensorMount == SMP_IMPLEMENT_RIGHT;
    m_primaryGPS = make(right ? kImplementRight : kImplementLeft, m_positionEvent, o,
                        right ? SMP_IMPLEMENT_RIGHT : SMP_IMPLEMENT_LEFT);
    m_primarySensor = m_primaryGPS;
    AddToSensorList(m_primaryGPS);
  }
}

void CDualPaver::StartPzGPSSimulators(CXMLMachineFile& document,
                                      std::vector<CPositionSensorSimulator*>& group)
{
  CGeoPoint q;
  GetSimulatedSensorOffsetPoint(q);
  const CGeoPoint qq(-q.Northing(), -q.Easting(), q.Elevation());
  const CGeoPoint o(0.0, 0.0, 0.0);
  const GPSSimulatorSeams seams = m_simulatorSeams ? *m_simulatorSeams : GPSSimulatorSeams{};
  const bool playback = SimulatorInPlaybackMode();
  const auto made = [&](CGPSSimulator* receiver, HANDLE event, const CGeoPoint& point, int code) {
    SimulatorMade(receiver, event, point, group);
    group.push_back(receiver);
    receiver->SetMountPosition(code);
    SetMotion(receiver, kSimulatorTolerance);
  };
  const auto makePz = [&](const wchar_t* name, HANDLE event, CGeoPoint at, int code) {
    const CGeoPoint point = at;
    auto* receiver = new CpzGPSSimulator(name, document, event, at, group, playback, seams);
    made(receiver, event, point, code);
    return receiver;
  };
  if (SensorInputIsPzGPSPlusGPS()) {
    const bool leftPz = m_sensorMount == SMP_IMPLEMENT_LEFT;
    CGeoPoint at = leftPz ? q : qq;
    const CGeoPoint point = at;
    auto* heading =
        new CGPSSimulator(leftPz ? kImplementRight : kImplementLeft, document, m_rightPositionEvent, at,
                          group, playback, CGPS::ButtonFactory{}, CGPS::AdjustmentDlgFactory{}, seams);
    made(heading, m_rightPositionEvent, point, leftPz ? SMP_IMPLEMENT_RIGHT : SMP_IMPLEMENT_LEFT);
    m_secondaryGPS = heading;
    m_secondarySensor = heading;
    m_primarypzGPS = makePz(leftPz ? kImplementLeft : kImplementRight, m_positionEvent, o,
                            leftPz ? SMP_IMPLEMENT_LEFT : SMP_IMPLEMENT_RIGHT);
    m_primarySensor = m_primarypzGPS;
    m_primarypzGPS->SetAllowInsideSorvik(true);
    heading->SetIsHeadingOnly(true);
    AddToSensorList(m_primarypzGPS);
    AddToSensorList(heading);
    return;
  }
  if (m_sensorMount == SMP_DUAL_SENSORS) {
    m_rightpzGPS = makePz(kImplementRight, m_rightPositionEvent, q, SMP_IMPLEMENT_RIGHT);
    m_secondarySensor = m_rightpzGPS;
    m_rightpzGPS->SetAllowInsideSorvik(true);
    m_primarypzGPS = makePz(kImplementLeft, m_positionEvent, o, SMP_IMPLEMENT_LEFT);
    m_primarySensor = m_primarypzGPS;
    double c1 = 0.0, c2 = 0.0, c3 = 0.0, c4 = 0.0, c5 = 0.0, c6 = 0.0;
    if (m_screed)
      m_screed->GetDualCalibrationOffsets(c1, c2, c3, c4, c5, c6);
    geo_vector vector{q.Easting(), c5 - c2, c4 - c1};
    m_primarypzGPS->SetDualAntennaVector(vector);
    AddToSensorList(m_primarypzGPS);
    AddToSensorList(m_rightpzGPS);
    m_primarypzGPS->SetAuxiliaryGPS(m_rightpzGPS, false, true, false);
    m_rightpzGPS->SetAuxiliaryGPS(m_primarypzGPS, false, true, false);
    return;
  }
  const wchar_t* name = kImplementLeft;
  int code = SMP_IMPLEMENT_LEFT;
  if (m_sensorMount == SMP_IMPLEMENT_RIGHT) {
    name = kImplementRight;
    code = SMP_IMPLEMENT_RIGHT;
  } else if (m_sensorMount == SMP_IMPLEMENT_LEFT_AND_RIGHT) {
    name = kImplementLeftAndRight;
    code = SMP_IMPLEMENT_LEFT_AND_RIGHT;
  }
  m_primarypzGPS = makePz(name, m_positionEvent, o, code);
  m_primarySensor = m_primarypzGPS;
  AddToSensorList(m_primarypzGPS);
}

bool CDualPaver::StartSimulator()
{
  // 1. The real sensors go quiet; a receiver on a cable gives its second antenna as a receiver.
  CCommsAbstractionLayer* comms = m_primarySensor->Comms();
  const bool cable = comms && comms->GetCommsType() == SerialCable;
  m_primarySensor->CloseComms();
  for (CPositionSensor* sensor : {static_cast<CPositionSensor*>(m_rightpzGPS), m_secondaryLPS,
                                  static_cast<CPositionSensor*>(m_secondaryGPS)})
    if (sensor)
      sensor->CloseComms();
  for (CTotalStation* station : {m_leftTS, m_rightTS, m_leftStandbyTS, m_rightStandbyTS})
    if (station && IsStandby(station))
      station->CloseComms();
  // An earlier start's slope-system receiver moves that start's stations: it stops before they
  // go.
  if (m_auxGPS)
    m_auxGPS->CloseComms();

  // 2. The simulators read the paver as it would write itself.
  CXMLMachineFile document;
  document.NewDocument();
  BuildXML(document);
  XMLPositionSensor primaryRecord;
  primaryRecord.Name = m_primarySensor->Name();
  const bool found =
      document.ExtractRecord(primaryRecord, 0) && primaryRecord.Name == m_primarySensor->Name();
  const bool primaryWasStation = found && primaryRecord.Type == CTotalStation::StaticIdentifier();

  // 3 and 4.
  bool leftInUse = false, rightInUse = false;
  PutRealSensorsAside(leftInUse, rightInUse);

  // 5 and 6.
  CGeoPoint q;
  GetSimulatedSensorOffsetPoint(q);
  std::vector<CPositionSensorSimulator*> group;
  if (SensorInputIsTSPlusGPS() || SensorFamily() == CGPS::StaticIdentifier() || SensorFamily() == kQuolvern) {
    StartReceiverSimulators(document, cable, group);
  } else if (SensorInputIsTS()) {
    if (IsTervasc(m_positionInput))
      StartTervascSimulators(document, q, group);
    else if (m_sensorMount == SMP_DUAL_SENSORS)
      StartStationSimulators(document, leftInUse, rightInUse, group);
  } else if (SensorFamily() == CpzGPS::StaticIdentifier() || SensorInputIsPzGPSPlusGPS()) {
    StartPzGPSSimulators(document, group);
  }

  // 7. The slope system's receiver beside a total station.
  if (primaryWasStation && m_sensorInput == kOrvanSquared) {
    delete m_auxGPS;
    CGeoPoint o(0.0, 0.0, 0.0);
    const GPSSimulatorSeams seams = m_simulatorSeams ? *m_simulatorSeams : GPSSimulatorSeams{};
    auto* receiver = new CGPSSimulator(kEbrisk, document, nullptr, o, group, SimulatorInPlaybackMode(),
                                       CGPS::ButtonFactory{}, CGPS::AdjustmentDlgFactory{}, seams);
    SimulatorMade(receiver, nullptr, CGeoPoint(0.0, 0.0, 0.0), group);
    m_auxGPS = receiver;
    AddToSensorList(receiver);
  }

  // The simulated sensors place the right side anew (the start runs between two event passes).
  m_rightSidePlaced = false;

  // 8.
  m_propulsion->SetAllowAlignmentSteering(true);
  m_primarySensor->OpenComms(true);

  // 9. The Quolvern system's 2D sensors are there at once.
  if (SensorFamily() == kQuolvern && m_controlInterfaceName != kKordel) {
    for (C2DElevationSensor* sensor : m_2DElevationSensors) {
      sensor->SetConnected(true);
      if (m_valveControl)
        sensor->SetValveControlInterface(m_valveControl);
    }
  }

  // 10.
  ComboIDChange(m_currentCombination);
  return true;
}
