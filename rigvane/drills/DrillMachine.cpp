// CDrillMachine: construction, the machine file, the head list and the accessors.
#include "rigvane/drills/DrillMachine.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/implement/DrillHead.h"
#include "dovrel/propulsion/2Track.h"
#include "dovrel/vendrak/AttitudeSensor.h"
#include "dovrel/vendrak/DistanceSensor.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/SensorMountPoint.h"
#include "pemrin/XMLMachineFile.h"
#include "pemvis/GPSButtonFamily.h"
#include "dovrel/implement/NoImplement.h"
#include "dovrel/propulsion/NoPropulsion.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "rigvane/drills/DrillingOptionsDlg.h"

#include <cstdint>

namespace drill_model {

constexpr const wchar_t* kVendrak = L"Vendrak";
constexpr int kHubControlPort = 3000;
constexpr int kHubDataPort = 3001;
// The path calculator's motion limits.
constexpr double kMaxHorizontalSpeed = 5.0;
constexpr double kMaxVerticalSpeed = 3.0;
constexpr DWORD kExpectedUpdateMs = 100;
constexpr int kRegressionCount = 5;
constexpr double kMinPosTolerance = 0.1;
// Site logging: a record every half metre or every ten seconds.
constexpr double kSiteLogDistance = 0.5;
constexpr DWORD kSiteLogInterval = 10000;

// The hub's tilt sensor of a machine-file entry; null without a bus node.
vendrak::CAttitudeSensor* HubTiltSensor(const XMLInclinometer& entry)
{
  if (entry.NodeID == 0 || entry.NodeID == 4294967295u)
    return nullptr;
  return vendrak::CSensorFactory::Instance().GetInclinometerSensorByNodeID(entry, true);
}

} // namespace drill_model

void CDrillMachine::InitialiseMembers()
{
  m_hubRecord.IpAddr = XMLVendrak::DefaultAddress();
  m_hubRecord.TcpPort = drill_model::kHubControlPort;
  m_hubRecord.UdpPort = drill_model::kHubDataPort;
  for (CGeoPoint& point : m_points)
    point.SetGrid(0.0, 0.0, 0.0);
}

CDrillMachine::CDrillMachine() { InitialiseMembers(); }

CDrillMachine::CDrillMachine(const CString& name, CXMLMachineFile& file) : CMachine(name, file)
{
  InitialiseMembers();
  XMLDrill read;
  file.ExtractRecord(read, 0);
  m_mainAntennaOffset = {read.MainOffsetRight, read.MainOffsetAhead, read.MainOffsetAbove};
  m_auxAntennaOffset = {read.AuxOffsetRight, read.AuxOffsetAhead, read.AuxOffsetAbove};
  m_currentMountPoint = SMP_CAB;

  try {
    // A rig positioned through the hub has no receiver of its own: every step that needs one
    // skips it.
    if (m_positionInput != drill_model::kVendrak) {
      m_gps = new CGPS(IdentifierFromSensorMountPoint(SMP_CAB), file, m_positionEvent,
                       [](CRedUruvoformation* transformation, CWnd* parent, UINT id) -> CGPSElevationControlButton* {
                         return new CDrillGPSButton(transformation, parent, id);
                       });
      m_positionSensors.push_back(m_gps);
      m_primarySensor = m_gps;
    }
    m_path.SetMaxExpectedVelocities(drill_model::kMaxHorizontalSpeed, drill_model::kMaxVerticalSpeed);
    m_path.SetExpectedUpdateRate(drill_model::kExpectedUpdateMs);
    m_path.SetMaxRegressionCount(drill_model::kRegressionCount);
    m_path.SetMinPosTolerance(drill_model::kMinPosTolerance);

    m_tracks = new C2Track(file);
    m_propulsion = m_tracks;
    m_tracks->SetAllowAlignmentSteering(false);

    m_head = new CDrillHead(CDrillHead::StaticIdentifier(), file);
    m_implement = m_head;
    m_head->UpdateHeadInfo(XMLDrillHead());
  } catch (...) {
    ReleaseParts();
    throw;
  }
  m_veskLogDistance = drill_model::kSiteLogDistance;
  m_veskLogInterval = drill_model::kSiteLogInterval;
  CalcRawValues();
}

CDrillMachine::~CDrillMachine()
{
  // The playback, the workers and the event thread call the overrides: they stop first.
  EndSimulatorPlayback();
  StopAvoidanceThread();
  StopDesignTransitionThread();
  ShutDownEventThread(false);
  {
    CSingleLock pass(&m_machineLock, TRUE);
  }
  ReleaseParts();
  DeleteVendrakSensors();
}

void CDrillMachine::ReleaseParts()
{
  m_primarySensor = m_noPositionSensor;
  m_implement = m_noImplement;
  m_propulsion = m_noPropulsion;
  // The sensors the machine made (its receiver, or a simulator in its place).
  std::vector<CPositionSensor*> sensors = m_positionSensors;
  m_positionSensors.clear();
  for (CPositionSensor* sensor : sensors)
    if (sensor != static_cast<CPositionSensor*>(m_noPositionSensor))
      delete sensor;
  m_gps = nullptr;
  delete m_head;
  m_head = nullptr;
  delete m_tracks;
  m_tracks = nullptr;
}

void CDrillMachine::DeleteVendrakSensors()
{
  m_bodySensor = nullptr;
  m_boomSensor = nullptr;
  m_secondaryBoomSensor = nullptr;
  m_headSensor = nullptr;
  m_extensionSensor = nullptr;
}

bool CDrillMachine::SensorMachineBodyOK(const CString& sensor)
{
  return sensor.Find(CGPS::StaticIdentifier()) >= 0;
}

double CDrillMachine::ProfileDrawingBearing()
{
  // The views ask on their own threads while the event thread moves the head: the feeder is
  // taken from the points the event thread publishes under the drawing lock, never from the head.
  CGeoLine feeder;
  {
    std::lock_guard hold(m_drawingLock);
    if (!m_headPoints.valid)
      return Bearing();
    feeder.Set(m_headPoints.topOfFrame, m_headPoints.collar);
  }
  return feeder.GridAzimuth();
}

// ---- persistence ----

void CDrillMachine::BuildXML(CXMLMachineFile& file)
{
  CMachine::BuildXML(file);
  if (m_head)
    m_drill.HeadPOI = m_head->GetPrimaryPOIName();
  if (!file.ModifyRecord(m_drill, false, 0))
    file.CreateRecord(m_drill);
}

void CDrillMachine::UpdateParametersFromXML(CXMLMachineFile& file)
{
  // A save that reapplies the file reads it on the UI thread while the event thread passes: the
  // current head, the points of interest, the outlines and the dual-antenna vector its passes pose
  // and name by change between two of them (the base takes the lock again, recursively).
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  // 1. The records; one missing from the file leaves the member as it was.
  {
    XMLDrill drill;
    if (file.ExtractRecord(drill, 0)) {
      // The event thread reads the record under the machine lock, the views' copies of its
      // dimensions are taken under the drawing lock (DrillDrawing.cpp).
      CSingleLock pass(&m_machineLock, TRUE);
      std::lock_guard hold(m_drawingLock);
      m_drill = drill;
    }
    XMLVendrak hub = m_hubRecord;
    if (file.ExtractRecord(hub, 0))
      m_hubRecord = hub;
  }
  // 2, 3. The current head, and its primary point.
  if (m_head) {
    for (const XMLDrillHead& record : m_drill.Heads)
      if (record.Name == m_drill.CurrentHead)
        m_head->UpdateHeadInfo(record);
    m_head->SetPrimaryPOI(CDrillHead::kTip);
  }
  // 4. The machine base.
  CMachine::UpdateParametersFromXML(file);
  // 5. The hub in 3D.
  if (!IsVirtualMachine() && (m_positionInput == drill_model::kVendrak || m_sensorInput == drill_model::kVendrak))
    vendrak::CSensorFactory::Instance().Enable2DMode(false, true);
  // 6. Guidance, steering and topo at the drill tip.
  for (int kind : {0, 1, 3}) {
    m_poiImplement[kind] = CDrillHead::StaticIdentifier();
    m_poiName[kind] = CDrillHead::kTip;
  }
  // 7, 8, 9. Outlines, the dual-antenna vector, the tracks' reference points.
  UpdateDimensions();
  if (m_gps) {
    geo_vector dual{m_auxAntennaOffset.x - m_mainAntennaOffset.x, m_auxAntennaOffset.y - m_mainAntennaOffset.y,
                    m_auxAntennaOffset.z - m_mainAntennaOffset.z};
    m_gps->SetDualAntennaVector(dual);
  }
  if (m_tracks) {
    const double length = BodyLength();
    const double width = BodyWidth();
    CGeoPoint left(-length / 2, -width / 2, 0.0);
    CGeoPoint right(-length / 2, width / 2, 0.0);
    m_tracks->CreateDrawingPolys(left, right, length);
  }
  // 10. The hub's sensors, fetched anew; a virtual drill never reaches the hub. The event thread
  // reads them in its passes: they change between two passes.
  if (!IsVirtualMachine()) {
    CSingleLock pass(&m_eventProcessingLock, TRUE);
    DeleteVendrakSensors();
    if (m_sensorInput == drill_model::kVendrak) {
      m_bodySensor = drill_model::HubTiltSensor(m_drill.BodySensor);
      m_boomSensor = drill_model::HubTiltSensor(m_drill.BoomSensor);
      m_secondaryBoomSensor = drill_model::HubTiltSensor(m_drill.SecondaryBoomSensor);
      if (m_head)
        m_headSensor = drill_model::HubTiltSensor(m_head->TiltSensorConfig());
      if (m_bodySensor)
        m_bodySensor->SetDataEventHandle(m_positionEvent);
      if (m_head && m_head->IsExtending())
        m_extensionSensor = vendrak::CSensorFactory::Instance().GetDistanceSensorByNodeID(
            static_cast<std::uint8_t>(m_head->ExtendingSensorConfig().NodeID), true);
    }
  }
}

// ---- the head list ----

bool CDrillMachine::GetDrillHead(const CString& name, XMLDrillHead& record)
{
  for (const XMLDrillHead& stored : m_drill.Heads)
    if (stored.Name == name) {
      record = stored;
      return true;
    }
  return false;
}

bool CDrillMachine::SetDrillHead(const CString& name, XMLDrillHead& record)
{
  for (XMLDrillHead& stored : m_drill.Heads)
    if (stored.Name == name) {
      {
        CSingleLock pass(&m_machineLock, TRUE);
        stored = record;
      }
      if (name == m_drill.CurrentHead)
        UpdateDimensions();
      return true;
    }
  return false;
}

void CDrillMachine::AddHead(XMLDrillHead record)
{
  CSingleLock pass(&m_machineLock, TRUE);
  m_drill.Heads.push_back(std::move(record));
}

void CDrillMachine::DeleteHead(const CString& name)
{
  CSingleLock pass(&m_machineLock, TRUE);
  for (auto it = m_drill.Heads.begin(); it != m_drill.Heads.end(); ++it)
    if (it->Name == name) {
      m_drill.Heads.erase(it);
      return;
    }
}

void CDrillMachine::SetCurrentDrillHead(const CString& name)
{
  {
    CSingleLock pass(&m_machineLock, TRUE);
    m_drill.CurrentHead = name;
  }
  UpdateDimensions();
}

XMLDrillHead CDrillMachine::CurrentHeadRecord()
{
  XMLDrillHead record;
  GetDrillHead(m_drill.CurrentHead, record);
  return record;
}

void CDrillMachine::GetTiltSensorIDs(UINT& a, UINT& b, UINT& c, UINT& d, UINT& headNode)
{
  a = b = c = d = 0;
  headNode = CurrentHeadRecord().TiltSensor.NodeID & 0xFFu;
}

void CDrillMachine::UpdateDimensions()
{
  CSingleLock pass(&m_machineLock, TRUE);
  CalcRawValues();
}

// ---- accessors ----

double CDrillMachine::DrillBoomAngle() const
{
  std::lock_guard hold(m_drawingLock);
  return m_angles.boom;
}

double CDrillMachine::DrillSecondaryBoomAngle() const
{
  std::lock_guard hold(m_drawingLock);
  return m_angles.secondaryBoom;
}

double CDrillMachine::DrillHeadRoll() const
{
  std::lock_guard hold(m_drawingLock);
  return m_angles.headRoll;
}

double CDrillMachine::DrillSwingAngle() const
{
  std::lock_guard hold(m_drawingLock);
  return m_angles.swing;
}

CDrillMachine::ArmAngles CDrillMachine::Angles() const
{
  std::lock_guard hold(m_drawingLock);
  return m_angles;
}

double CDrillMachine::DrillHeadAngle(bool raw) const
{
  double angle;
  {
    std::lock_guard hold(m_drawingLock);
    angle = m_angles.head;
  }
  return raw ? angle : NormaliseSensorAngle(angle - m_drill.HeadSensorPitchOffset);
}

bool CDrillMachine::POIsValid() const
{
  std::lock_guard hold(m_drawingLock);
  return m_poisValid;
}

CGeoPoint CDrillMachine::Point(GeometryPoint which) const
{
  std::lock_guard hold(m_drawingLock);
  return m_points.at(static_cast<std::size_t>(which));
}

std::vector<CGeoPoint> CDrillMachine::OutlinePoints(Outline which) const
{
  std::lock_guard hold(m_drawingLock);
  return m_outlines.at(static_cast<std::size_t>(which));
}

void CDrillMachine::GetPivotPoints(CGeoPoint& boomPivot, CGeoPoint& secondaryBoomPivot, CGeoPoint& headPivot,
                                   bool grid)
{
  CGeo7PTrans body;
  {
    std::lock_guard hold(m_drawingLock);
    boomPivot = m_points[kBoomPivot];
    secondaryBoomPivot = m_points[kSecondaryBoomPivot];
    headPivot = m_points[kHeadPivot];
    body = m_bodyTrans;
  }
  if (grid) {
    boomPivot.GridTransform(body);
    secondaryBoomPivot.GridTransform(body);
    headPivot.GridTransform(body);
  }
}

void CDrillMachine::BoomPivotPt(CGeoPoint& point, CGeo7PTrans* trans)
{
  point = Point(kBoomPivot);
  if (trans)
    point.GridTransform(*trans);
}
