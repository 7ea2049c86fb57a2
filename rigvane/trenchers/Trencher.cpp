#include "rigvane/trenchers/Trencher.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/implement/ImplementComponent.h"
#include "dovrel/implement/NoImplement.h"
#include "dovrel/implement/OrientationSensor.h"
#include "dovrel/implement/TambrelOrientation.h"
#include "dovrel/implement/TrencherAttachment.h"
#include "dovrel/implements/SlideComponent.h"
#include "dovrel/implements/TrencherKinds.h"
#include "dovrel/mc/LPS.h"
#include "dovrel/propulsion/2Track.h"
#include "dovrel/propulsion/NoPropulsion.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "dovrel/totalstation/TotalStation.h"
#include "pemrin/SensorMountPoint.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "project/SiteParameters.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "rigvane/trenchers/TrencherModels.h"
#include "zentha/Geodesy.h"

#include <cmath>

namespace {

// The system's empty value of a double.
constexpr double kEmpty = 2e-308;

// The receivers' expected motion: speeds (m/s), update period (ms), regression count, tolerance.
constexpr double kMaxHorizontalSpeed = 15.0;
constexpr double kMaxVerticalSpeed = 3.0;
constexpr DWORD kUpdateMs = 100;
constexpr int kRegressionCount = 20;
constexpr double kReceiverTolerance = 0.005;

// The path calculator's expectations.
constexpr double kPathHorizontalSpeed = 5.0;
constexpr double kPathVerticalSpeed = 3.0;
constexpr DWORD kPathUpdateRate = 100;
constexpr int kPathRegressionCount = 5;
constexpr double kPathTolerance = 0.1;

// Below this length the two antenna offsets count as one point.
constexpr double kShortestAntennaVector = 0.001;

const wchar_t* const kBodySensorName = L"Body";

// A total station's expected motion on a long-range link.
constexpr double kStationTolerance = 0.015;
// Far more total-station records than a machine file holds; bounds the reading of a damaged one.
constexpr int kMaxStationRecords = 1000;

// Writes a record in place; one that cannot be changed in place is made anew.
template <class Record> void WriteRecord(CXMLMachineFile& file, const Record& record)
{
  if (file.ModifyRecord(record, false, 0))
    return;
  while (file.RemoveRecord(record, 0)) {
  }
  file.CreateRecord(record);
}

} // namespace

// ---- construction ----

const CString& CTrencher::ApplyModel(const CString& name, CXMLMachineFile& file)
{
  // An unknown or empty model changes nothing.
  TrencherModelList::GetConfig(file.SelectTextNodes(L"/HalvexMachinery/Machine/Trencher/Model/text()"), file);
  return name;
}

CTrencher::CTrencher()
{
  m_firstSensorEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  m_secondSensorEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
}

CTrencher::CTrencher(const CString& name, CXMLMachineFile& file) : CMachine(ApplyModel(name, file), file)
{
  m_firstSensorEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  m_secondSensorEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  try {
    XMLTrencher trencher;
    file.ExtractRecord(trencher);
    XMLImplement implement;
    implement.Name.Empty();
    file.ExtractRecord(implement);
    if (implement.Type.IsEmpty()) {
      implement.Name = StandardTrencher::StaticIdentifier();
      implement.Type = StandardTrencher::StaticIdentifier();
    }
    XMLPositionSensor sensor;
    file.ExtractRecord(sensor, 0);
    if (sensor.Name.IsEmpty()) {
      sensor.Name = kBodySensorName;
      sensor.MountedOn = kBodySensorName;
    }
    m_mountedOn = sensor.MountedOn;
    m_boomPivotFloats = trencher.BoomPivotFloats;
    m_boomSlideAngle = trencher.BoomSlideAngle;
    m_currentMountPoint = SensorMountPointFromIdentifier(sensor.Name);

    const SensorMountPoint mountedOn = SensorMountPointFromIdentifier(sensor.MountedOn);
    if (IsTervasc(m_positionInput))
      BuildStations(file);
    else
      BuildReceivers(file, sensor.Name, mountedOn);
    m_primarySensor->SetMotionParameters(kMaxHorizontalSpeed, kMaxVerticalSpeed, kUpdateMs, kRegressionCount,
                                         kReceiverTolerance);
    m_primarySensor->UpdateDisplayAuto(true);
    if (m_bodyReceiver)
      m_positionSensors.push_back(m_bodyReceiver);
    BuildChain(mountedOn, trencher);
    if (m_chain) {
      m_attachment = AttachmentFactory::CreateAttachment(implement.Type, m_chain, implement.Name, file);
      if (m_attachment)
        m_implement = m_attachment;
    }

    m_path.SetMaxExpectedVelocities(kPathHorizontalSpeed, kPathVerticalSpeed);
    m_path.SetExpectedUpdateRate(kPathUpdateRate);
    m_path.SetMaxRegressionCount(kPathRegressionCount);
    m_path.SetMinPosTolerance(kPathTolerance);

    m_tracks = new C2Track(file);
    m_propulsion = m_tracks;
    m_tracks->SetAllowAlignmentSteering(false);
    m_tracks->SetCrossTrackOnly(true);

    // The middle edge answers for every kind of point but elevation.
    if (m_attachment)
      for (PointOfInterestType type : {POI_TYPE_GUIDANCE, POI_TYPE_LOG, POI_TYPE_VIEW, POI_TYPE_DISPLAY})
        m_attachment->SetMidEdgeAsPrimary(type);
    m_twinBaselineAngle = 0.0;
  } catch (...) {
    // No destructor runs for a constructor that failed: what it made goes here.
    Release();
    throw;
  }
}

void CTrencher::BuildReceivers(CXMLMachineFile& file, const CString& sensorName, SensorMountPoint mountedOn)
{
  m_primaryReceiver = new CGPS(sensorName, file, m_positionEvent);
  m_primaryReceiver->SetMountPosition(m_currentMountPoint);
  if (mountedOn == SMP_BODY_AND_BOOM) {
    // A second receiver on the body gives the body's own position.
    m_bodyReceiver = new CGPS(kBodySensorName, file, m_firstSensorEvent);
    m_bodyReceiver->SetMountPosition(SMP_BODY);
    m_bodyReceiver->SetMotionParameters(kMaxHorizontalSpeed, kMaxVerticalSpeed, kUpdateMs, kRegressionCount,
                                        kReceiverTolerance);
    // Marks the body receiver as the primary's auxiliary one.
    m_primaryReceiver->SetAuxiliaryGPS(m_bodyReceiver, false, true, false, false);
    m_secondarySensor = m_bodyReceiver;
  }
  m_positionSensors.push_back(m_primaryReceiver);
  m_primarySensor = m_primaryReceiver;
}

void CTrencher::BuildStations(CXMLMachineFile& file)
{
  XMLTervascLPS link;
  file.ExtractRecord(link);
  m_primaryStationName = link.PrimaryLPSName;
  m_secondaryStationName = link.SecondaryLPSName;
  m_stations.clear();
  for (auto& counters : m_stationCounters)
    counters.clear();
  for (int index = 0; index < kMaxStationRecords; ++index) {
    XMLTotalStation record;
    record.Name.Empty();
    record.Type = mc::CLPS::StaticIdentifier();
    if (!file.ExtractRecord(record, index))
      break;
    // The serial stations are never this machine's sensors.
    if (record.Name.Left(6) == L"Serial")
      continue;
    if (!record.InUse) {
      m_keptStations.push_back(record);
      continue;
    }
    const bool primary = record.Name == m_primaryStationName;
    const bool secondary = !primary && record.Name == m_secondaryStationName;
    auto* station = new mc::CLPS(record.Name, file, primary ? m_positionEvent : m_secondSensorEvent);
    // Entered at once, so that a failure below still leaves it to be deleted.
    const auto [entry, added] = m_stations.emplace(record.Name, station);
    if (!added) {
      // A second record of one name: the first one's station stays.
      delete station;
      continue;
    }
    station->SetIsPrimary(primary);
    // A station that serves as neither primary nor secondary is an extra one: it wakes nobody.
    if (!primary && !secondary)
      station->SetNoChangeEvent(true);
    station->SetMotionParameters(kMaxHorizontalSpeed, kMaxVerticalSpeed, kUpdateMs, kRegressionCount,
                                 kStationTolerance);
    m_stationCounters[0][record.Name] = 0;
    m_stationCounters[1][record.Name] = 0;
    m_positionSensors.push_back(station);
    if (primary) {
      m_primaryStation = station;
      m_primarySensor = station;
      station->SetMountPosition(m_currentMountPoint);
    } else if (secondary) {
      m_secondaryStation = station;
      station->SetMountPosition(SMP_IMPLEMENT_RIGHT);
    }
    station->SetHasAName();
  }
  if (m_primaryStation && m_secondaryStation)
    m_primaryStation->SetAuxiliaryLPS(m_secondaryStation, false, false);
  if (m_secondaryStation)
    m_secondarySensor = m_secondaryStation;
  AddEvent(m_secondSensorEvent);
}

void CTrencher::BuildChain(SensorMountPoint mountedOn, XMLTrencher& record)
{
  CPositionSensor* second =
      m_secondaryStation ? static_cast<CPositionSensor*>(m_secondaryStation) : m_bodyReceiver;
  if (mountedOn == SMP_BOOM) {
    m_components.push_back(new FloatingComponent(record, m_primarySensor, nullptr));
  } else if (mountedOn == SMP_BODY_AND_BOOM) {
    auto* body = new BodyComponent(record, second, nullptr);
    m_components.push_back(body);
    if (m_boomPivotFloats) {
      auto* slide = new SlideComponent(record, body);
      m_components.push_back(slide);
      m_components.push_back(new Boom(record.BoomLength, slide));
    } else {
      m_components.push_back(new FloatingComponent(record, m_primarySensor, body));
    }
  } else {
    // A plain boom on the primary sensor: the body it pivots on, then the boom.
    auto* body = new BodyComponent(record, m_primarySensor, nullptr);
    m_components.push_back(body);
    m_components.push_back(new Boom(record.BoomLength, body));
  }
  m_chain = m_components.back();
}

CTrencher::~CTrencher()
{
  // The workers and the event thread reach the sensors and the chain: they stop first.
  StopAvoidanceThread();
  ShutDownEventThread(false);
  Release();
  if (m_firstSensorEvent)
    CloseHandle(m_firstSensorEvent);
  if (m_secondSensorEvent)
    CloseHandle(m_secondSensorEvent);
}

void CTrencher::Release()
{
  m_primarySensor = m_noPositionSensor;
  m_secondarySensor = m_noPositionSensor;
  m_positionSensors.clear();
  m_propulsion = m_noPropulsion;
  m_implement = m_noImplement;
  // The orientation sensors the chain holds are the trencher's; an estimator the floating part
  // carries is the part's own.
  std::vector<OrientationSensor*> orientation;
  if (m_chain) {
    OrientationSensor* boom = m_chain->GetBoomOrientation();
    OrientationSensor* body = m_chain->GetBodyOrientation();
    auto* floating = dynamic_cast<FloatingComponent*>(m_chain);
    if (boom && !(floating && boom == &floating->Estimator()))
      orientation.push_back(boom);
    if (body && body != boom)
      orientation.push_back(body);
  }
  delete m_attachment;
  m_attachment = nullptr;
  for (auto it = m_components.rbegin(); it != m_components.rend(); ++it)
    delete *it;
  m_components.clear();
  m_chain = nullptr;
  for (OrientationSensor* sensor : orientation)
    delete sensor;
  delete m_primaryReceiver;
  m_primaryReceiver = nullptr;
  delete m_bodyReceiver;
  m_bodyReceiver = nullptr;
  // Every station made, the extra ones too.
  for (auto& [name, station] : m_stations)
    delete station;
  m_stations.clear();
  m_primaryStation = nullptr;
  m_secondaryStation = nullptr;
  delete m_tracks;
  m_tracks = nullptr;
}

// ---- persistence ----

void CTrencher::ReadMembers(const XMLTrencher& record)
{
  m_model = record.Model;
  m_mainOffsetRight = record.MainOffsetRight;
  m_mainOffsetAhead = record.MainOffsetAhead;
  m_mainOffsetAbove = record.MainOffsetAbove;
  m_auxOffsetRight = record.AuxOffsetRight;
  m_auxOffsetAhead = record.AuxOffsetAhead;
  m_auxOffsetAbove = record.AuxOffsetAbove;
  m_pivotHeight = record.PivotHeight;
  m_trackPivotOffset = record.TrackPivotOffset;
  m_planFocus = record.PlanFocus;
  m_profileFocus = record.ProfileFocus;
  m_boomSlopeAtZero = record.BoomSlopeAtZero;
  m_offsetRight = record.OffsetRight;
  m_boomSlideAngle = record.BoomSlideAngle;
  m_boomPivotFloats = record.BoomPivotFloats;
}

void CTrencher::UpdateParametersFromXML(CXMLMachineFile& file)
{
  // A save that reapplies the file reads it on the UI thread while the event thread passes: the
  // legs, offsets, model, chain and attachment its passes pose and steer by change between two
  // of them (the base takes the lock again, recursively).
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  ApplyModel(CString(), file);
  CMachine::UpdateParametersFromXML(file);

  XMLTrencher trencher;
  file.ExtractRecord(trencher);
  XMLPositionSensor sensor;
  file.ExtractRecord(sensor, 0);
  if (sensor.Name.IsEmpty())
    sensor.MountedOn = kBodySensorName;
  m_mountedOn = sensor.MountedOn;
  ReadMembers(trencher);
  m_link = XMLTervascLPS();
  file.ExtractRecord(m_link);
  m_primaryStationName = m_link.PrimaryLPSName;
  m_secondaryStationName = m_link.SecondaryLPSName;

  // The legs stand from the track pivot, which sits the pivot offset ahead of the main antenna.
  if (m_tracks) {
    const double ahead = m_tracks->TrackLength() / 2.0 - (m_trackPivotOffset + trencher.MainOffsetAhead);
    m_tracks->SetLegAhead(C2Track::kLeftLeg, ahead);
    m_tracks->SetLegAhead(C2Track::kRightLeg, ahead);
  }

  if (m_chain)
    m_chain->UpdateParametersFromXML(file);
  if (m_attachment)
    m_attachment->UpdateParametersFromXML(file);

  // The vector from the auxiliary antenna to the main one; antennas at one point count as the
  // auxiliary one metre ahead.
  geo_vector v{m_auxOffsetRight - m_mainOffsetRight, m_auxOffsetAhead - m_mainOffsetAhead,
               m_auxOffsetAbove - m_mainOffsetAbove};
  if (geo_vector_len(v) < kShortestAntennaVector)
    v = geo_vector{0.0, 1.0, 0.0};
  m_dualAntennaVector = geo_vector{-v.x, -v.y, -v.z};
  if (m_primaryReceiver)
    m_primaryReceiver->SetDualAntennaVector(m_dualAntennaVector);

  OrientationKind bodyKind = kNoOrientation;
  OrientationKind boomKind = kNoOrientation;
  OrientationKinds(m_mountedOn, m_sensorInput, bodyKind, boomKind);
  CompleteOrientation(trencher, bodyKind, boomKind);

  if (m_primaryReceiver)
    if (CSlopeSensor* slope = m_primaryReceiver->GetSlopeSensor(SLOPE_AXIS_CROSS, CString(), SLOPE_MOUNT_ANY))
      slope->SetAxis(SLOPE_AXIS_MAIN);

  CreateDrawingPolys();
  m_autoTopo = CSiteParameters::Instance()->m_bTopoLoggingActive;
}

void CTrencher::OrientationKinds(const CString& mountedOn, const CString& sensorInput, OrientationKind& body,
                                 OrientationKind& boom)
{
  if (mountedOn == L"Boom") {
    body = kNoOrientation;
    boom = kEstimatedOrientation;
  } else if (sensorInput == L"Vendrak") {
    body = boom = kControlBoxOrientation;
  } else if (sensorInput == L"None") {
    body = boom = kNoOrientation;
  } else {
    body = boom = kInclinometerOrientation;
  }
}

void CTrencher::CompleteOrientation(XMLTrencher& record, OrientationKind bodyKind, OrientationKind boomKind)
{
  if (!m_chain)
    return;
  auto make = [&](OrientationKind kind, XMLInclinometer& inclinometer, bool body) -> OrientationSensor* {
    switch (kind) {
    case kInclinometerOrientation:
      return InclinometerOrientation::CreateInstance(inclinometer);
    case kControlBoxOrientation:
      return TambrelOrientation::CreateInstance(inclinometer, body);
    case kEstimatedOrientation:
      return OrientationEstimator::CreateInstance(record, inclinometer, m_primarySensor);
    default:
      // A controller's own source is the controller's to give: the trencher asks for none.
      return nullptr;
    }
  };
  if (!m_chain->GetBodyOrientation() && bodyKind != kNoOrientation)
    if (OrientationSensor* sensor = make(bodyKind, record.BodySensor, true);
        sensor && !m_chain->SetBodyOrientationSensor(sensor))
      delete sensor;
  if (!m_chain->GetBoomOrientation() && boomKind != kNoOrientation)
    if (OrientationSensor* sensor = make(boomKind, record.BoomSensor, false);
        sensor && !m_chain->SetBoomOrientationSensor(sensor))
      delete sensor;
  if (OrientationSensor* body = m_chain->GetBodyOrientation()) {
    body->SetupFromXML(record.BodySensor);
    body->SetChangeEvent(m_2DChangeEvent);
  }
  if (OrientationSensor* boom = m_chain->GetBoomOrientation()) {
    boom->SetupFromXML(record.BoomSensor);
    boom->SetChangeEvent(m_2DChangeEvent);
  }
}

void CTrencher::BuildXML(CXMLMachineFile& file)
{
  CMachine::BuildXML(file);
  for (const XMLTotalStation& kept : m_keptStations)
    file.ModifyRecord(kept, true, 0);
  XMLTrencher trencher;
  file.ExtractRecord(trencher);
  trencher.Model = m_model;
  trencher.PivotHeight = m_pivotHeight;
  trencher.TrackPivotOffset = m_trackPivotOffset;
  if (m_chain)
    trencher.BoomLength = m_chain->Length();
  if (m_attachment)
    trencher.WheelRadius = m_attachment->Radius();
  trencher.MainOffsetRight = m_mainOffsetRight;
  trencher.MainOffsetAhead = m_mainOffsetAhead;
  trencher.MainOffsetAbove = m_mainOffsetAbove;
  trencher.AuxOffsetRight = m_auxOffsetRight;
  trencher.AuxOffsetAhead = m_auxOffsetAhead;
  trencher.AuxOffsetAbove = m_auxOffsetAbove;
  trencher.PlanFocus = m_planFocus;
  trencher.ProfileFocus = m_profileFocus;
  trencher.OffsetRight = m_offsetRight;
  trencher.BoomSlopeAtZero = m_boomSlopeAtZero;
  // A replayed machine's sensors are not this machine's: the file keeps its own.
  if (!IsVirtualMachine() && m_chain) {
    if (OrientationSensor* body = m_chain->GetBodyOrientation())
      body->BuildXML(trencher.BodySensor);
    if (OrientationSensor* boom = m_chain->GetBoomOrientation())
      boom->BuildXML(trencher.BoomSensor);
  }
  WriteRecord(file, trencher);

  XMLTervascLPS link;
  file.ExtractRecord(link);
  link = m_link;
  link.PrimaryLPSName = m_primaryStationName;
  link.SecondaryLPSName = m_secondaryStationName;
  WriteRecord(file, link);
}

bool CTrencher::AllowPrismSearch()
{
  return ControlSystemName() == CTotalStation::StaticIdentifier() && m_positionSensors.size() < 2;
}

bool CTrencher::AutoTopoStart()
{
  const bool start = m_autoTopo;
  m_autoTopo = false;
  return start;
}

// ---- the trencher's own ----

void CTrencher::GetTiltSensorIDs(unsigned char& body, unsigned char& boom)
{
  body = 0;
  boom = 0;
  if (!m_chain)
    return;
  if (OrientationSensor* sensor = m_chain->GetBodyOrientation())
    body = sensor->GetNodeID();
  if (OrientationSensor* sensor = m_chain->GetBoomOrientation())
    boom = sensor->GetNodeID();
}

void CTrencher::GetAttitude(double& bodyMain, double& bodyCross, double& boomMain, double& boomCross)
{
  bodyMain = bodyCross = boomMain = boomCross = kEmpty;
  if (!m_chain)
    return;
  if (OrientationSensor* body = m_chain->GetBodyOrientation()) {
    body->GetMainSlope(bodyMain);
    body->GetCrossSlope(bodyCross);
  }
  if (OrientationSensor* boom = m_chain->GetBoomOrientation()) {
    boom->GetMainSlope(boomMain);
    boom->GetCrossSlope(boomCross);
  }
}

void CTrencher::GetArmPoints(CGeoPoint& boomPivot, CGeoPoint& attachPoint, CGeoPoint& contact)
{
  if (m_chain) {
    m_chain->GetPOI(boomPivot, POIs().BoomPivot, ImplementComponent::FRAME_GRID);
    m_chain->GetPOI(attachPoint, POIs().ImplementAttachPoint, ImplementComponent::FRAME_GRID);
  }
  if (m_attachment)
    m_attachment->GetContactPoint(contact);
}

// ---- points of interest and observations ----

bool CTrencher::GetPointOfInterest(const CString& implement, const CString& name, CGeoPoint& point, bool grid)
{
  if (m_attachment && !grid && implement == m_attachment->Identifier())
    return m_attachment->GetPOI(name, point, false);
  return CMachine::GetPointOfInterest(implement, name, point, grid);
}

bool CTrencher::PositionCheck(CGeoPoint& point, const CString& implement, const CString& name)
{
  // The event thread poses the machine too (an inhibited pass still works out the heading): the
  // check poses it between two passes.
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  InhibitControlLoop(true);
  CGeoPoint antenna = point;
  CalcMainCrossSlope(antenna);
  GetPointOfInterest(implement, name, point, true);
  InhibitControlLoop(false);
  return true;
}

bool CTrencher::MakeObservation(SensorObservation& observation)
{
  if (!observation.moveToPrimaryPOI)
    return CMachine::MakeObservation(observation);
  if (!m_primarySensor->MakeObservation(observation))
    return false;
  CSingleLock pass(&m_eventProcessingLock, TRUE); // posed between two passes, as PositionCheck
  InhibitControlLoop(true);
  CGeoPoint antenna = observation.point;
  CalcMainCrossSlope(antenna);
  if (m_attachment)
    m_attachment->MidEdge(observation.point, true);
  InhibitControlLoop(false);
  return true;
}

void CTrencher::SetCrossTrackOnlyMode(bool on)
{
  if (m_tracks)
    m_tracks->SetCrossTrackOnly(on);
}

bool CTrencher::InCrossTrackOnlyMode()
{
  return m_tracks && m_tracks->IsCrossTrackOnly();
}

bool CTrencher::IsTervasc(const CString& positionInput)
{
  return positionInput == L"DOSTREL-SLR4" || positionInput == L"HUBLEN-SLR4";
}

void CTrencher::ZeroTiny(double& value)
{
  if (std::fabs(value) < 1e-10)
    value = 0.0;
}
