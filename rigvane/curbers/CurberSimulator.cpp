// The curber in simulation: the real position sensors close and go, and simulators built from
// the machine's own records take their places, a mold and a body receiver, or one simulated
// long-link station for every station record (the spares standing 100 m apart and silent).
//
// Threads: StartSimulator runs on the UI thread between two event passes (its caller holds the
// event-processing lock). The simulators' own threads start as they are made; they are stopped
// and deleted with the machine's other parts.
#include "rigvane/curbers/Curber.h"

#include "dovrel/can/Vurmel.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/gnss/LaserAugmentedSimulator.h"
#include "dovrel/implement/HydraulicLeg.h"
#include "dovrel/implement/Mold.h"
#include "dovrel/implement/ValveControlInterface.h"
#include "dovrel/machine_controllers/GomacoGPlus.h"
#include "dovrel/machine_controllers/MillerFormless.h"
#include "dovrel/machine_controllers/PowerCurber.h"
#include "dovrel/machine_controllers/PowerCurber7700.h"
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

namespace curbersim {

// The simulators' expected motion (horizontal and vertical m/s, update ms, regression count) and
// the least position change a long-link station and any other simulator counts (m).
constexpr double kMaxHorizontalSpeed = 15.0;
constexpr double kMaxVerticalSpeed = 3.0;
constexpr DWORD kUpdateMs = 100;
constexpr int kRegressionCount = 20;
constexpr double kLongLinkTolerance = 0.015;
constexpr double kSimulatorTolerance = 0.005;
// Each further simulated station stands this far away, north and east by turns, higher and lower
// by turns.
constexpr double kStationSpacing = 100.0;
constexpr double kStationRise = 0.2;

constexpr const wchar_t* kBody = L"Body";
constexpr const wchar_t* kMold = L"Mold";
constexpr const wchar_t* kImplementLeftAndRight = L"Implement Left and Right";

void SetMotion(CPositionSensor* sensor, double tolerance)
{
  sensor->SetMotionParameters(kMaxHorizontalSpeed, kMaxVerticalSpeed, kUpdateMs, kRegressionCount, tolerance);
}

// The valve side of the controller when it is of the class its control type names.
template <class T> void DeleteAndClear(T*& pointer)
{
  delete pointer;
  pointer = nullptr;
}

template <class Controller>
CValveControlInterface* ValvesOf(CSteeringControlInterface* steering)
{
  return dynamic_cast<Controller*>(steering);
}

} // namespace curbersim

using namespace curbersim;

void CCurber::SetSimulatorSeams(const GPSSimulatorSeams& seams)
{
  m_simulatorSeams = std::make_shared<const GPSSimulatorSeams>(seams);
}

void CCurber::SetStationSimulatorSeams(const TervascSimulatorSeams& seams)
{
  m_stationSeams = std::make_shared<const TervascSimulatorSeams>(seams);
}

void CCurber::DeleteRealSensors(bool longLink)
{
  CPositionSensor* primary = m_primarySensor;
  const auto forget = [this](CPositionSensor* sensor) {
    m_positionSensors.erase(std::remove(m_positionSensors.begin(), m_positionSensors.end(), sensor),
                            m_positionSensors.end());
    m_StandbyStations.erase(sensor);
  };
  // The primary sensor, whichever part it is.
  if (m_ImplementGPS && static_cast<CPositionSensor*>(m_ImplementGPS) == primary) {
    forget(primary);
    DeleteAndClear(m_ImplementGPS);
  } else if (m_MoldpzGPS && static_cast<CPositionSensor*>(m_MoldpzGPS) == primary) {
    forget(primary);
    DeleteAndClear(m_MoldpzGPS);
  } else if (m_ControlBoxStation && static_cast<CPositionSensor*>(m_ControlBoxStation) == primary) {
    forget(primary);
    DeleteAndClear(m_ControlBoxStation);
    m_FrontStation = nullptr;
  }
  // The long-link stations: the front one is the primary; the rear and the spares would keep
  // their links and threads running with nothing to read them, so they close and go as well.
  if (longLink) {
    for (auto& [name, station] : m_Stations) {
      station->CloseComms();
      forget(station);
      delete station;
    }
    m_Stations.clear();
    m_FrontStation = nullptr;
    m_RearStation = nullptr;
  }
  for (CPositionSensor* sensor : {static_cast<CPositionSensor*>(m_BodypzGPS), static_cast<CPositionSensor*>(m_BodyGPS)})
    if (sensor)
      forget(sensor);
  DeleteAndClear(m_BodypzGPS);
  DeleteAndClear(m_BodyGPS);
  if (m_noPositionSensor) {
    m_primarySensor = m_noPositionSensor;
    m_secondarySensor = m_noPositionSensor;
  }
}

void CCurber::StartLongLinkSimulators(CXMLMachineFile& document, CGeoPoint offset,
                                      std::vector<CPositionSensorSimulator*>& group)
{
  {
    std::lock_guard<std::mutex> marks(m_StationMarkLock);
    m_StationOnlineTicks.clear();
    m_StationOfflineTicks.clear();
  }
  const TervascSimulatorSeams seams = m_stationSeams ? *m_stationSeams : TervascSimulatorSeams{};
  CString frontName;
  for (int index = 0;; ++index) {
    XMLTotalStation record;
    record.Type = CTotalStation::StaticIdentifier();
    if (!document.ExtractRecord(record, index))
      break;
    if (record.Name == m_PrimaryStationName) {
      frontName = record.Name;
      continue;
    }
    // A second record of the same name would leave the first simulator owned by nothing.
    if (m_Stations.count(record.Name))
      continue;
    const CGeoPoint at = offset;
    const std::vector<CPositionSensorSimulator*> none;
    auto* station = new CTervascLPSSimulator(record.Name, document, m_CurberEvent, offset, none,
                                             CHalvexRoboticTS::StaticIdentifier(), seams);
    SimulatorMade(station, m_CurberEvent, at, none);
    if (index % 2 == 0)
      offset.SetGrid(offset.Northing() + kStationSpacing, offset.Easting(), offset.Elevation() + kStationRise);
    else
      offset.SetGrid(offset.Northing(), offset.Easting() + kStationSpacing, offset.Elevation() - kStationRise);
    SetMotion(station, kLongLinkTolerance);
    group.push_back(station);
    m_Stations[record.Name] = station;
    AddToSensorList(station);
    station->SetHasAName();
    if (record.Name == m_SecondaryStationName) {
      m_RearStation = station;
      m_secondarySensor = station;
      station->SetMountPosition(SMP_BODY);
    } else {
      // A spare: it does not wake the machine.
      station->SetNoChangeEvent(true);
    }
  }

  CGeoPoint origin(0.0, 0.0, 0.0);
  auto* front = new CTervascLPSSimulator(frontName, document, m_positionEvent, origin, group,
                                         CHalvexRoboticTS::StaticIdentifier(), seams);
  SimulatorMade(front, m_positionEvent, CGeoPoint(0.0, 0.0, 0.0), group);
  SetMotion(front, kLongLinkTolerance);
  group.push_back(front);
  // A simulator already made under the front station's name (an unnamed front among unnamed
  // records) gives way to the front one, so that none is left owned by nothing.
  if (const auto same = m_Stations.find(frontName); same != m_Stations.end()) {
    m_positionSensors.erase(std::remove(m_positionSensors.begin(), m_positionSensors.end(), same->second),
                            m_positionSensors.end());
    if (m_RearStation == same->second) {
      m_RearStation = nullptr;
      m_secondarySensor = m_noPositionSensor;
    }
    delete same->second;
  }
  m_Stations[frontName] = front;
  AddToSensorList(front);
  m_FrontStation = front;
  m_primarySensor = front;
  front->SetHasAName();
  front->SetAuxiliaryLPS(nullptr, false, false);
}

bool CCurber::StartSimulator()
{
  if (!m_Mold || !m_Leg)
    return false;
  // 1.
  m_primarySensor->CloseComms();
  m_secondarySensor->CloseComms();

  // 2. The simulators read the curber as it writes itself.
  CXMLMachineFile document;
  document.NewDocument();
  BuildXML(document);

  // 3 and 4.
  const bool hadFront = m_FrontStation != nullptr;
  const bool hadImplement = m_ImplementGPS != nullptr;
  const bool hadBodyPz = m_BodypzGPS != nullptr;
  const bool hadRear = m_RearStation != nullptr;
  DeleteRealSensors(hadRear);

  // 5. The leg's sensor as seen from the mold's.
  CGeoPoint offset(m_Leg->SensorOffsetAhead() - m_Mold->SensorOffsetAhead(),
                   m_Leg->SensorOffsetRight() - m_Mold->SensorOffsetRight(),
                   m_Leg->SensorOffsetAbove() - m_Mold->SensorOffsetAbove());
  std::vector<CPositionSensorSimulator*> group;
  const GPSSimulatorSeams seams = m_simulatorSeams ? *m_simulatorSeams : GPSSimulatorSeams{};

  // 6. The body side.
  if (hadBodyPz) {
    const CGeoPoint at = offset;
    auto* body = new CpzGPSSimulator(kBody, document, m_CurberEvent, offset, group, false, seams);
    SimulatorMade(body, m_CurberEvent, at, group);
    m_BodypzGPS = body;
    m_secondarySensor = body;
    SetMotion(body, kSimulatorTolerance);
    group.push_back(body);
  } else if (!hadRear) {
    const CGeoPoint at = offset;
    auto* body = new CGPSSimulator(kBody, document, m_CurberEvent, offset, group, false, CGPS::ButtonFactory{},
                                   CGPS::AdjustmentDlgFactory{}, seams);
    SimulatorMade(body, m_CurberEvent, at, group);
    m_BodyGPS = body;
    m_secondarySensor = body;
    body->SetMountPosition(SMP_BODY);
    SetMotion(body, kSimulatorTolerance);
    group.push_back(body);
  }

  // 7.
  m_positionSensors.clear();

  // 8. The mold side.
  CGeoPoint origin(0.0, 0.0, 0.0);
  const CGeoPoint o(0.0, 0.0, 0.0);
  if (hadRear) {
    StartLongLinkSimulators(document, offset, group);
  } else if (hadFront) {
    auto* station = new CTotalStationSimulator(kMold, document, m_positionEvent, origin, group,
                                               CHalvexRoboticTS::StaticIdentifier());
    SimulatorMade(station, m_positionEvent, o, group);
    m_ControlBoxStation = station;
    m_FrontStation = station;
    m_primarySensor = station;
    SetMotion(station, kSimulatorTolerance);
    AddToSensorList(station);
  } else if (hadImplement) {
    auto* implement = new CGPSSimulator(kImplementLeftAndRight, document, m_positionEvent, origin, group, false,
                                        CGPS::ButtonFactory{}, CGPS::AdjustmentDlgFactory{}, seams);
    SimulatorMade(implement, m_positionEvent, o, group);
    m_ImplementGPS = implement;
    m_primarySensor = implement;
    SetMotion(implement, kSimulatorTolerance);
    AddToSensorList(implement);
    geo_vector vector{m_Leg->SensorOffsetRight() - m_Mold->SensorOffsetRight(),
                      m_Leg->SensorOffsetAhead() - m_Mold->SensorOffsetAhead(),
                      m_Leg->SensorOffsetAbove() - m_Mold->SensorOffsetAbove()};
    implement->SetDualAntennaVector(vector);
    implement->SetAuxiliaryGPS(m_BodyGPS, true, true, true, true);
  } else {
    auto* mold = new CpzGPSSimulator(kMold, document, m_positionEvent, origin, group, false, seams);
    SimulatorMade(mold, m_positionEvent, o, group);
    m_MoldpzGPS = mold;
    m_primarySensor = mold;
    SetMotion(mold, kSimulatorTolerance);
    AddToSensorList(mold);
    if (m_BodypzGPS)
      mold->SetAuxiliaryGPS(m_BodypzGPS, false, true, false);
    else if (m_BodyGPS)
      mold->SetAuxiliaryGPS(m_BodyGPS, false, true, false);
  }

  // 9.
  m_primarySensor->SetMountPosition(SMP_MOLD);
  m_secondarySensor->SetMountPosition(SMP_BODY);
  // 10.
  if (hadBodyPz)
    AddToSensorList(m_BodypzGPS);
  else if (!hadRear)
    AddToSensorList(m_BodyGPS);
  // 11.
  m_propulsion->SetAllowAlignmentSteering(true);

  // 12. The valves of the controller, for the control types whose controller has them.
  CValveControlInterface* valves = nullptr;
  const CString& type = m_controlInterfaceName;
  if (type == L"Gomaco G+")
    valves = ValvesOf<CGomacoGPlus>(m_SteeringInterface);
  else if (type == L"Power Curber")
    valves = ValvesOf<CPowerCurber>(m_SteeringInterface);
  else if (type == L"Power Curber 7700")
    valves = ValvesOf<CPowerCurber7700>(m_SteeringInterface);
  else if (type == L"Miller Formless")
    valves = ValvesOf<CMillerFormless>(m_SteeringInterface);
  else if (type == L"EasiPour")
    valves = ValvesOf<CVurmel>(m_SteeringInterface);
  if (valves) {
    m_primarySensor->SetValveControlInterface(valves);
    m_secondarySensor->SetValveControlInterface(valves);
  }
  return true;
}
