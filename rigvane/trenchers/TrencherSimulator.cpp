// CTrencher's simulator: simulated receivers placed from the dimensions in place of the real
// ones, simulated body and boom sources in the chain, and the keys and joystick that tilt them.
#include "rigvane/trenchers/Trencher.h"

#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/implement/ImplementComponent.h"
#include "dovrel/implement/OrientationSensor.h"
#include "dovrel/implement/TrencherAttachment.h"
#include "dovrel/mc/LPS.h"
#include "dovrel/mc/TervascLPSSimulator.h"
#include "dovrel/totalstation/HalvexRoboticTS.h"
#include "dovrel/totalstation/TotalStation.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "dovrel/propulsion/2Track.h"
#include "pemrin/SensorMountPoint.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/audio/MmSystem.h"
#include "platform/gui/WinUser.h"
#include "rigvane/machine/NoPositionSensor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
constexpr double kBodyKeyStep = 2.0 * kDegree;
constexpr double kBoomKeyStep = 5.0 * kDegree;
constexpr double kShiftFactor = 1.0 / 8.0;
constexpr double kShiftControlFactor = 1.0 / 16.0;
constexpr double kBoomLimit = std::numbers::pi / 3.0;
// The joystick: full travel either side of 32767, a dead zone of a hundredth of it, and the
// steps at full deflection.
constexpr double kJoystickCentre = 32767.0;
constexpr double kDeadZone = 0.01;
constexpr double kJoystickRollStep = -1.5 * kDegree;
constexpr double kJoystickPitchStep = -2.5 * kDegree;
// A floating pivot slides 0.01 m for every 0.3125 degree of pitch asked for.
constexpr double kSlidePerPitch = 0.01 / (0.3125 * kDegree);
// The lowest boom pitch a fixed pivot allows, before the antenna's own angle is taken off.
constexpr double kLowestBoomPitch = 99.0 * kDegree;

// The simulated receivers' expected motion.
constexpr double kMaxHorizontalSpeed = 15.0;
constexpr double kMaxVerticalSpeed = 3.0;
constexpr DWORD kUpdateMs = 100;
constexpr int kRegressionCount = 20;
constexpr double kReceiverTolerance = 0.005;
constexpr double kStationTolerance = 0.015;
// The simulated stations stand this far apart, alternately east and north, a little lower and
// higher by turns.
constexpr double kStationSpacing = 100.0;
constexpr double kStationRise = 0.2;
// Far more total-station records than a machine file holds.
constexpr int kMaxStationRecords = 1000;

constexpr unsigned char kKeyF2 = VK_F2, kKeyF3 = VK_F3, kKeyF4 = VK_F4, kKeyF6 = VK_F6, kKeyF7 = VK_F7;

double Wrapped(double angle)
{
  while (angle > std::numbers::pi)
    angle -= 2.0 * std::numbers::pi;
  while (angle < -std::numbers::pi)
    angle += 2.0 * std::numbers::pi;
  return angle;
}

double BoomLimited(double angle)
{
  return std::clamp(Wrapped(angle), -kBoomLimit, kBoomLimit);
}

// A joystick axis through the dead zone: 0 inside it, else moved towards 0 by its width and
// scaled back to full travel.
double OutsideDeadZone(double axis)
{
  if (std::fabs(axis) < kDeadZone)
    return 0.0;
  return (axis > 0.0 ? axis - kDeadZone : axis + kDeadZone) / (1.0 - kDeadZone);
}

// (ahead, right, above) turned about the cross axis by `angle`, the nose going up.
geo_nee Pitched(double ahead, double right, double above, double angle)
{
  return geo_nee{ahead * std::cos(angle) - above * std::sin(angle), right,
                 above * std::cos(angle) + ahead * std::sin(angle)};
}

} // namespace

bool CTrencher::ModifierHeld(int virtualKey)
{
  return (::GetKeyState(virtualKey) & 0x8000) != 0;
}

bool CTrencher::StartStationSimulators(CXMLMachineFile& document)
{
  m_stations.clear();
  for (auto& counters : m_stationCounters)
    counters.clear();
  std::vector<CPositionSensorSimulator*> simulators;
  const TervascSimulatorSeams stationSeams = m_stationSeams ? *m_stationSeams : TervascSimulatorSeams{};
  CGeoPoint shared;
  XMLTotalStation primaryRecord;
  bool havePrimary = false;
  auto enter = [this](CTervascLPSSimulator* station, const CString& name) {
    station->SetMotionParameters(kMaxHorizontalSpeed, kMaxVerticalSpeed, kUpdateMs, kRegressionCount,
                                 kStationTolerance);
    m_stations[name] = station;
    m_stationCounters[0][name] = 0;
    m_stationCounters[1][name] = 0;
    m_positionSensors.push_back(station);
  };
  for (int index = 0; index < kMaxStationRecords; ++index) {
    XMLTotalStation record;
    record.Name.Empty();
    record.Type = CTotalStation::StaticIdentifier();
    if (!document.ExtractRecord(record, index))
      break;
    if (record.Name == m_primaryStationName) {
      primaryRecord = record;
      havePrimary = true;
      continue;
    }
    if (!record.InUse || m_stations.count(record.Name))
      continue;
    auto* station = new CTervascLPSSimulator(record.Name, document, m_secondSensorEvent, shared, simulators,
                                             CHalvexRoboticTS::StaticIdentifier(), stationSeams);
    // The next station stands 100 m further on.
    if (index % 2 == 1)
      shared.SetGrid(shared.Northing(), shared.Easting() + kStationSpacing, shared.Elevation() - kStationRise);
    else
      shared.SetGrid(shared.Northing() + kStationSpacing, shared.Easting(), shared.Elevation() + kStationRise);
    simulators.push_back(station);
    enter(station, record.Name);
    if (record.Name == m_secondaryStationName) {
      m_secondaryStation = station;
      m_secondarySensor = station;
      station->SetMountPosition(SMP_IMPLEMENT_RIGHT);
    } else {
      station->SetNoChangeEvent(true);
    }
  }
  if (!havePrimary)
    return false;
  auto* primary = new CTervascLPSSimulator(primaryRecord.Name, document, m_positionEvent, shared, simulators,
                                           CHalvexRoboticTS::StaticIdentifier(), stationSeams);
  enter(primary, primaryRecord.Name);
  m_primaryStation = primary;
  m_primarySensor = primary;
  primary->OpenComms(true);
  primary->SetMountPosition(m_currentMountPoint);
  primary->SetSimPosition(shared);
  primary->SetHasAName();
  return true;
}

bool CTrencher::StartSimulator()
{
  if (!m_chain || !m_attachment || !m_tracks)
    return false;

  // 1. The real sensors go quiet.
  m_primarySensor = m_noPositionSensor;
  if (m_primaryStation)
    m_primaryStation->CloseComms();
  if (m_secondaryStation)
    m_secondaryStation->CloseComms();
  if (m_primaryReceiver) {
    m_primaryReceiver->CloseComms();
    if (CGPS* aux = m_primaryReceiver->GetAuxiliaryGPS())
      aux->CloseComms();
  }

  // 2. The simulators read the trencher as it would write itself.
  CXMLMachineFile document;
  document.NewDocument();
  BuildXML(document);

  // 3. Where each antenna stands from the centre of rotation (ahead, right, up).
  const C2Track::Leg left = m_tracks->LeftLeg(), right = m_tracks->RightLeg();
  const geo_nee anchor{m_tracks->TrackLength() / 2.0 + left.ahead, (left.right + right.right) / 2.0, -m_pivotHeight};
  const geo_nee turnedMain = Pitched(m_mainOffsetAhead, m_mainOffsetRight, m_mainOffsetAbove, m_boomSlopeAtZero);
  const geo_nee mainOffset{anchor.north - turnedMain.north, anchor.east - turnedMain.east,
                           anchor.elev - turnedMain.elev};
  const geo_nee auxOffset{anchor.north - m_auxOffsetAhead, anchor.east - m_auxOffsetRight,
                          anchor.elev - m_auxOffsetAbove};

  // 4. The real sensors go.
  m_positionSensors.clear();
  m_secondarySensor = m_noPositionSensor;
  delete m_primaryReceiver;
  m_primaryReceiver = nullptr;
  delete m_bodyReceiver;
  m_bodyReceiver = nullptr;
  for (auto& [name, station] : m_stations)
    delete station;
  m_stations.clear();
  m_primaryStation = nullptr;
  m_secondaryStation = nullptr;

  const bool onBoom = m_currentMountPoint == SMP_BOOM;
  CGPSSimulator* main = nullptr;
  CGPSSimulator* body = nullptr;
  if (IsTervasc(m_positionInput)) {
    // 5. The long-range-link stations.
    if (!StartStationSimulators(document))
      return false;
  } else {
    // 6. The simulated receivers.
    main = StartReceiverSimulators(document, turnedMain, mainOffset, auxOffset, body);
  }

  // 7. The chain and the attachment follow the new sensors.
  CPositionSensor* second = body ? static_cast<CPositionSensor*>(body) : m_secondaryStation;
  m_chain->SetPositionSensor(m_primarySensor);
  if (second && dynamic_cast<FloatingComponent*>(m_chain) && m_components.size() >= 2)
    m_components[m_components.size() - 2]->SetPositionSensor(second);
  m_tracks->SetAllowAlignmentSteering(true);
  m_chain->SetPositionSensor(m_primarySensor);
  m_attachment->ChangeSensorOffset(0.0, 0.0, 0.0);

  // 8. Simulated body and boom sources where the chain has none.
  const bool simulated = ControlType() != L"Tesmec";
  if (!m_chain->GetBodyOrientation()) {
    auto* source = new SimulatedOrientation;
    if (!m_chain->SetBodyOrientationSensor(source))
      delete source;
  }
  if (OrientationSensor* source = m_chain->GetBodyOrientation()) {
    source->EnterSimulationMode(simulated);
    if (main)
      main->SetHaveSimulatedOrientationMode(true);
  }
  if (!m_chain->GetBoomOrientation()) {
    auto* source = new SimulatedOrientation;
    if (!m_chain->SetBoomOrientationSensor(source))
      delete source;
  }
  // A boom-mounted receiver's boom pitch is the estimator's: it stays out of simulation.
  if (OrientationSensor* source = m_chain->GetBoomOrientation(); source && !onBoom) {
    source->EnterSimulationMode(simulated);
    source->SetSimulatedMainSlope(m_boomSlopeAtZero);
  }
  return true;
}

void CTrencher::SetSimulatorSeams(const GPSSimulatorSeams& seams)
{
  m_simulatorSeams = std::make_shared<const GPSSimulatorSeams>(seams);
}

void CTrencher::SetStationSimulatorSeams(const TervascSimulatorSeams& seams)
{
  m_stationSeams = std::make_shared<const TervascSimulatorSeams>(seams);
}

CGPSSimulator* CTrencher::StartReceiverSimulators(CXMLMachineFile& document, const geo_nee& turnedMain,
                                                  const geo_nee& mainOffset, const geo_nee& auxOffset,
                                                  CGPSSimulator*& body)
{
  // The auxiliary antenna given from the main one.
  const bool onBoom = m_currentMountPoint == SMP_BOOM;
  const double mainAhead = onBoom ? turnedMain.north : m_mainOffsetAhead;
  const double mainRight = onBoom ? turnedMain.east : m_mainOffsetRight;
  const double mainAbove = onBoom ? turnedMain.elev : m_mainOffsetAbove;
  CGeoPoint dual(m_auxOffsetAhead - mainAhead, m_auxOffsetRight - mainRight, m_auxOffsetAbove - mainAbove);
  std::vector<CPositionSensorSimulator*> simulators;
  const GPSSimulatorSeams seams = m_simulatorSeams ? *m_simulatorSeams : GPSSimulatorSeams{};
  body = nullptr;
  if (m_currentMountPoint == SMP_BODY_AND_BOOM) {
    body = new CGPSSimulator(L"Body", document, m_firstSensorEvent, dual, simulators, true, {}, {}, seams);
    body->SetCORFollowsSurfaceMode(false);
    body->SetOffsetToCentreOfRotation(auxOffset.north, auxOffset.east, auxOffset.elev);
    simulators.push_back(body);
  }
  auto* main = new CGPSSimulator(IdentifierFromSensorMountPoint(m_currentMountPoint), document, m_positionEvent, dual,
                                 simulators, true, {}, {}, seams);
  main->SetCORFollowsSurfaceMode(false);
  main->SetOffsetToCentreOfRotation(mainOffset.north, mainOffset.east, mainOffset.elev);
  main->SetMotionParameters(kMaxHorizontalSpeed, kMaxVerticalSpeed, kUpdateMs, kRegressionCount, kReceiverTolerance);
  main->OpenComms(true);
  if (body)
    m_secondarySensor = body;
  else
    main->UpdateDisplayAuto(true);
  // The trencher digs travelling with its digging end behind.
  main->SetReverseMachineVelocity(true);
  main->SetMountPosition(m_currentMountPoint);
  m_primaryReceiver = main;
  m_primarySensor = main;
  m_bodyReceiver = body;
  m_positionSensors.push_back(main);
  if (body)
    m_positionSensors.push_back(body);

  return main;
}

bool CTrencher::KeyPressed(unsigned char key)
{
  if (!SimulatorActive())
    return CMachine::KeyPressed(key);
  if (CMachine::KeyPressed(key))
    return true;

  auto tiltBody = [this](bool main, double step) {
    // The event thread poses the body from the source's slopes: the tilt runs between two passes.
    CSingleLock pass(&m_eventProcessingLock, TRUE);
    OrientationSensor* body = m_chain ? m_chain->GetBodyOrientation() : nullptr;
    double slope = 0.0;
    if (!body || !body->SimulationActive() || !(main ? body->GetMainSlope(slope) : body->GetCrossSlope(slope)))
      return true;
    if (main)
      body->SetSimulatedMainSlope(Wrapped(slope + step));
    else
      body->SetSimulatedCrossSlope(Wrapped(slope + step));
    return true;
  };
  double boomStep = kBoomKeyStep;
  if (ModifierHeld(VK_SHIFT))
    boomStep *= ModifierHeld(VK_CONTROL) ? kShiftControlFactor : kShiftFactor;

  switch (key) {
  case 'I':
    return tiltBody(true, -kBodyKeyStep);
  case 'U':
    return tiltBody(true, kBodyKeyStep);
  case 'Q':
    return tiltBody(false, -kBodyKeyStep);
  case 'W':
    return tiltBody(false, kBodyKeyStep);
  case kKeyF2:
    AdjustSimulatedBoomPitch(boomStep);
    return true;
  case kKeyF3:
    AdjustSimulatedBoomPitch(-boomStep);
    return true;
  case kKeyF4:
    AdjustSimulatedBoomPitch(0.0);
    return true;
  case kKeyF6:
    AdjustSimulatedBoomRoll(boomStep);
    return true;
  case kKeyF7:
    AdjustSimulatedBoomRoll(-boomStep);
    return true;
  default:
    return false;
  }
}

void CTrencher::Joy1Moved(JOYINFO& info)
{
  CMachine::Joy1Moved(info);
  OrientationSensor* boom = m_chain ? m_chain->GetBoomOrientation() : nullptr;
  if (!(boom && boom->SimulationActive()) && m_currentMountPoint != SMP_BODY_AND_BOOM)
    return;
  JOYINFOEX joystick{};
  joystick.dwSize = sizeof(JOYINFOEX);
  joystick.dwFlags = JOY_RETURNR | JOY_RETURNU;
  if (joyGetPosEx(JOYSTICKID1, &joystick) != JOYERR_NOERROR)
    return;
  const double u = OutsideDeadZone(joystick.dwUpos / kJoystickCentre - 1.0);
  const double r = OutsideDeadZone(1.0 - joystick.dwRpos / kJoystickCentre);
  if (u != 0.0)
    AdjustSimulatedBoomRoll(u * u * u * kJoystickRollStep);
  if (r != 0.0)
    AdjustSimulatedBoomPitch(r * r * r * kJoystickPitchStep);
}

void CTrencher::AdjustSimulatedBoomRoll(double step)
{
  if (!SimulatorActive() || !m_chain)
    return;
  // The event thread poses the boom from the source's slopes: the step runs between two passes.
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  OrientationSensor* boom = m_chain->GetBoomOrientation();
  double cross = 0.0;
  if (boom && boom->SimulationActive() && boom->GetCrossSlope(cross))
    boom->SetSimulatedCrossSlope(BoomLimited(cross + step));
}

void CTrencher::AdjustSimulatedBoomPitch(double step)
{
  if (!SimulatorActive() || !m_chain)
    return;
  // The event thread poses the chain from the boom source's slopes, or reads the offset set
  // below: the step runs between two passes, then holds the simulator's thread, which reads the
  // offset (the event thread's order of the two).
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  OrientationSensor* boom = m_chain->GetBoomOrientation();
  if (boom && boom->SimulationActive()) {
    double main = 0.0;
    if (boom->GetMainSlope(main))
      boom->SetSimulatedMainSlope(BoomLimited(main + step));
    return;
  }
  // Without a simulated boom source the boom's pitch moves the simulated main antenna instead.
  auto* primary = dynamic_cast<CGPSSimulator*>(m_primaryReceiver);
  if (m_currentMountPoint != SMP_BODY_AND_BOOM || !primary || !dynamic_cast<CGPSSimulator*>(m_bodyReceiver) ||
      !m_tracks || !m_attachment)
    return;
  CSingleLock hold(&primary->ThreadSync(), TRUE);
  double b = 0.0;
  if (!(boom && boom->Online() && boom->GetMainSlope(b)))
    m_attachment->GetMainSlope(b);
  if (m_boomPivotFloats) {
    geo_nee offset{};
    primary->GetOffsetToCOR(offset);
    const double d = step * kSlidePerPitch;
    primary->SetOffsetToCentreOfRotation(offset.north + std::tan(m_boomSlideAngle + std::numbers::pi) * d,
                                         offset.east, offset.elev + d);
    return;
  }
  b = std::max(std::min(b + step, std::numbers::pi / 2.0),
               kLowestBoomPitch - std::atan2(m_mainOffsetAbove, m_mainOffsetAhead));
  // The body's slope as the event thread last posed it.
  const geo_nee antenna =
      Pitched(m_mainOffsetAhead, m_mainOffsetRight, m_mainOffsetAbove, DrawnPoseCopy().bodyMainSlope - b);
  CGeoPoint pivot;
  m_chain->GetPOI(pivot, POIs().BoomPivot, ImplementComponent::FRAME_ATTACHED);
  const C2Track::Leg left = m_tracks->LeftLeg(), right = m_tracks->RightLeg();
  const geo_nee anchor{m_tracks->TrackLength() / 2.0 + left.ahead, (left.right + right.right) / 2.0, -m_pivotHeight};
  primary->SetOffsetToCentreOfRotation(-(antenna.north + pivot.Northing() - anchor.north),
                                       -(antenna.east + pivot.Easting() - anchor.east),
                                       -(antenna.elev + pivot.Elevation() - anchor.elev));
}

bool CTrencher::BodyOrientationInvalid()
{
  if (!m_chain)
    return true;
  if (m_currentMountPoint == SMP_BOOM) {
    OrientationSensor* boom = m_chain->GetBoomOrientation();
    return !boom || !boom->Online();
  }
  if (m_currentMountPoint == SMP_BODY_AND_BOOM)
    return m_secondarySensor->Installed() && !m_secondarySensor->PositionDataValid(true);
  OrientationSensor* body = m_chain->GetBodyOrientation();
  return body && !body->Online();
}

bool CTrencher::BoomOrientationInvalid()
{
  if (!m_chain)
    return true;
  if (m_currentMountPoint == SMP_BOOM) {
    OrientationSensor* boom = m_chain->GetBoomOrientation();
    return !(boom && boom->Online());
  }
  if (m_currentMountPoint == SMP_BODY_AND_BOOM)
    return !m_primarySensor->PositionDataValid(true);
  return !m_chain->OrientationSensorOnline();
}
