// The agricultural form machine: its receiver and range pole, its field grid and row steering,
// its control data and its simulator.
#include "rigvane/machine/AgFormMachine.h"

#include "dovrel/gnss/GNSSAntenna.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/propulsion/NoPropulsion.h"
#include "dovrel/propulsion/Wheels.h"
#include "morvath/GeoAdjustment.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoSurfaceIterator.h"
#include "zentha/Geodesy.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// The receiver's motion limits: horizontal and vertical speed (m/s), expected update (ms),
// regression count and least move (m); the simulator's are its own.
struct MotionLimits {
  double horizontal, vertical;
  DWORD updateMs;
  int regressions;
  double tolerance;
};
constexpr MotionLimits kReceiverMotion{30.0, 0.5, 100, 20, 0.015};
constexpr MotionLimits kSimulatorMotion{15.0, 3.0, 100, 20, 0.005};

void ApplyMotion(CPositionSensor& sensor, const MotionLimits& m)
{
  sensor.SetMotionParameters(m.horizontal, m.vertical, m.updateMs, m.regressions, m.tolerance);
}

// Writes one record of a kind: rewritten where it stands, else every record of the kind removed
// and one created.
void StoreRangePole(CXMLMachineFile& file, const XMLRangePoleDimensions& record)
{
  if (file.ModifyRecord(record, false, 0))
    return;
  while (file.RemoveRecord(record, 0)) {
  }
  file.CreateRecord(record);
}

void StoreRadio(CXMLMachineFile& file, const XMLGNSSRadio& record)
{
  if (file.ModifyRecord(record, 0))
    return;
  while (file.RemoveRecord(record, 0)) {
  }
  file.CreateRecord(record);
}

} // namespace

CAgFormMachine::CAgFormMachine(const CString& name, CXMLMachineFile& file)
    : CMachine(name, file), m_simulatorSeams(std::make_unique<GPSSimulatorSeams>())
{
  m_twinBaselineAngle = 0.0;
  EnsureReceiverRecords(file);

  m_gps = new CGPS(kReceiverName, file, m_positionEvent);
  ApplyMotion(*m_gps, kReceiverMotion);
  try {
    m_propulsion = new CWheels(file);
  } catch (...) {
    // The destructor does not run for a machine that was never whole.
    delete m_gps;
    throw;
  }
  m_positionSensors.push_back(m_gps);
  m_primarySensor = m_gps;

  m_path.SetMaxExpectedVelocities(30.0, 3.0);
  m_path.SetExpectedUpdateRate(100);
  m_path.SetMaxRegressionCount(5);
  m_path.SetMinPosTolerance(0.15);

  // The field grid: flat through the origin, rows running north, one interval both ways.
  auto* grid = new CGeoPlane;
  grid->SetSlopingPlane(geo_nee{0.0, 0.0, 0.0}, 0.0, 0.0, 0.0);
  grid->SetGridInterval(kRowInterval, GEO_UNSET);
  m_propulsion->SetSteerGrid(grid);
}

CAgFormMachine::CAgFormMachine() : m_simulatorSeams(std::make_unique<GPSSimulatorSeams>())
{
  m_twinBaselineAngle = 0.0;
}

CAgFormMachine::~CAgFormMachine()
{
  // The playback, the workers and the event thread call this class's passes and read the
  // receiver and the propulsion: they stop before either goes.
  EndSimulatorPlayback();
  StopAvoidanceThread();
  StopDesignTransitionThread();
  ShutDownEventThread(false);
  if (m_propulsion != m_noPropulsion) {
    delete m_propulsion;
    m_propulsion = m_noPropulsion;
  }
  ReleaseReceiver();
}

void CAgFormMachine::ReleaseReceiver()
{
  m_primarySensor = m_noPositionSensor;
  m_positionSensors.clear();
  delete m_gps;
  m_gps = nullptr;
}

void CAgFormMachine::EnsureReceiverRecords(CXMLMachineFile& file)
{
  XMLGPS receiver;
  receiver.Name = kReceiverName;
  // A record found but missing some fields (the reader then answers false) is still the
  // receiver's: it keeps what it has, and no second one is made.
  if (!file.ExtractRecord(receiver) && receiver.PresentFields == 0) {
    receiver = XMLGPS();
    receiver.Name = kReceiverName;
    receiver.Comms.ConnectionType = L"Serial Cable";
    receiver.Comms.ComPortNum = 1;
    receiver.Comms.DataBits = 8;
    receiver.Comms.StopBits = 0;
    receiver.Comms.Parity = 0;
    receiver.Antenna.Name = L"Antenna";
    receiver.Antenna.Type = L"Halvex Dremo";
    file.CreateRecord(receiver);
  }
  XMLGNSSRadio radio;
  if (!file.ExtractRecord(radio)) {
    radio = receiver.Radio;
    file.CreateRecord(radio);
  }
  m_radio = radio;
}

// ---- Persistence ----

void CAgFormMachine::UpdateParametersFromXML(CXMLMachineFile& file)
{
  // Between two wake-ups of the event thread, as the machine's own settings: its passes read the
  // pole's offset and the antenna.
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  XMLRangePoleDimensions pole;
  if (!file.ExtractRecord(pole)) {
    pole = XMLRangePoleDimensions();
    pole.MeasureToBase = 1;
    pole.Height = kDefaultPoleHeight;
  }
  m_measureToBase = pole.MeasureToBase;
  m_rawHeight = pole.Height;
  SetRawHeight(m_rawHeight);

  XMLGNSSRadio radio;
  if (file.ExtractRecord(radio))
    m_radio = radio;

  CMachine::UpdateParametersFromXML(file);
}

void CAgFormMachine::SetRawHeight(double height)
{
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  auto* receiver = dynamic_cast<CGPS*>(m_gps);
  CGNSSAntenna* antenna = receiver ? receiver->PrimaryAntenna() : nullptr;
  double actual = height;
  if (MeasuredToBase()) {
    actual = m_primarySensor->BaseHeightToActual(height);
    if (antenna)
      antenna->SetVertDist(height);
  } else {
    actual = m_primarySensor->SlopeHeightToActual(height);
    if (antenna)
      antenna->SetSlopeDist(height);
  }
  m_implement->ChangeSensorOffset(actual, 0.0, 0.0);
}

void CAgFormMachine::BuildXML(CXMLMachineFile& file)
{
  CMachine::BuildXML(file);
  XMLRangePoleDimensions pole;
  pole.MeasureToBase = m_measureToBase;
  pole.Height = m_rawHeight;
  StoreRangePole(file, pole);
  StoreRadio(file, m_radio);
}

void CAgFormMachine::GetSetupPages(std::vector<CRigvanePage*>& pages, const CString&, SensorMountPoint, CMachineOptionsDlg*) { pages.clear(); }

void CAgFormMachine::SetSimulatorSeams(const GPSSimulatorSeams& seams) { *m_simulatorSeams = seams; }

// ---- Design data and views ----

bool CAgFormMachine::PrimaryPointOfInterest(CGeoPoint& point, bool grid)
{
  const double above = m_implement->SensorOffsetAbove();
  if (!grid) {
    point.SetGrid(0.0, 0.0, -above);
    return true;
  }
  if (!m_primarySensor->GetPosition(point))
    return false;
  m_primarySensor->ReduceObservation(point, above);
  return true;
}

void CAgFormMachine::SetElevationSurface(CGeoSurface* surface, bool)
{
  for (CPositionSensor* sensor : m_positionSensors)
    sensor->SetElevationSurface(surface, false);
}

void CAgFormMachine::SetSteeringSurface(CGeoRoad* road)
{
  // Between two passes, as the machine's own setter.
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  m_propulsion->SetSteeringSurface(road, false);
}

void CAgFormMachine::GetViewPoints(CGeoPoint& plan, CGeoPoint& profile, CGeoPoint& section)
{
  CGeoPoint position;
  m_primarySensor->GetPosition(position);
  plan = position;
  profile = position;
  section = position;
}

void CAgFormMachine::DrawPlanToDC(CDC*, COLORREF, MachineToWindowFn, void*) {}

bool CAgFormMachine::CalcControlConditionNotMet() { return false; }

// ---- Guidance ----

bool CAgFormMachine::CalcControlData()
{
  // A receiver without a position has no point below it to guide: no control data.
  CGeoPoint point(0.0, 0.0, 0.0);
  const bool placed = PrimaryPointOfInterest(point, true);
  const double design = placed ? m_primarySensor->ElevationIterator().FastElevation(point) : GEO_UNSET;
  if (design == GEO_UNSET || point.Elevation() == GEO_UNSET) {
    // The implement's elevation value is what its GetElevation answers; set without telling a
    // controller (SetElevation would send it).
    m_implement->SetLastCalcDz(GEO_UNSET);
    return false;
  }
  m_implement->SetLastCalcDz(design - point.Elevation());
  return true;
}

geo_nee CAgFormMachine::RowNode(const geo_nee& point, const geo_nee& origin, double orientation, double interval)
{
  const CGeoHorizontalAdjustment frame(origin, 1.0, orientation, 0.0, 0.0);
  geo_nee node = point;
  frame.Reverse(node);
  node.north = origin.north + std::trunc((node.north - origin.north) / interval) * interval;
  node.east = origin.east + std::trunc((node.east - origin.east) / interval) * interval;
  frame.Forward(node);
  return node;
}

bool CAgFormMachine::SteeredPoint(CGeoPoint& point)
{
  // The null implement a tractor carries has only its primary point, at the foot of the pole,
  // which is where its mid edge would be.
  if (!m_implement->MidEdge(point, true) && !m_implement->GetPrimaryPOI(point, true))
    return false;
  return point.Ok2DGrid();
}

void CAgFormMachine::CalcSteering(CGeoPoint&)
{
  m_propulsion->SetAdditionalSteerOffset(GEO_UNSET);
  CGeoPlane* grid = m_propulsion->SteerGrid();
  if (!grid)
    return;
  const double interval = grid->GridInterval();
  const double orientation = grid->MainfallOrientation();
  const geo_nee origin = grid->PointOnSurface();
  // Without a grid to steer by or a point to steer, there is no row: the offset stays unset.
  if (interval == GEO_UNSET || !(interval > 0.0) || orientation == GEO_UNSET)
    return;
  CGeoPoint implement;
  if (!SteeredPoint(implement))
    return;
  const geo_nee p = implement.Grid();
  const geo_nee node = RowNode(p, origin, orientation, interval);

  const double along[2] = {std::cos(orientation), std::sin(orientation)}; // north, east
  double offset = GEO_UNSET;
  for (int k = -1; k <= 1; ++k) {
    const geo_nee centre{node.north - k * interval * along[1], node.east + k * interval * along[0], node.elev};
    const geo_nee start{centre.north - interval * along[0], centre.east - interval * along[1], centre.elev};
    const geo_nee end{centre.north + interval * along[0], centre.east + interval * along[1], centre.elev};
    CGeoLine row(start, end);
    const double fromRow = row.GridOffset(implement);
    if (fromRow != GEO_UNSET && std::abs(fromRow) < interval / 2)
      offset = fromRow;
  }
  if (offset == GEO_UNSET)
    return;
  const double divergence = geo_grid_divergence(Bearing(), orientation);
  if (divergence != GEO_UNSET && divergence > std::numbers::pi / 2)
    offset = -offset;
  m_propulsion->SetAdditionalSteerOffset(offset);
}

// ---- Simulator ----

bool CAgFormMachine::StartSimulator()
{
  CXMLMachineFile document;
  document.NewDocument();
  BuildXML(document);

  XMLGPS mount;
  mount.Name = kReceiverName;
  mount.MountedOn = kSimulatorMount;
  document.CreateRecord(mount);

  if (m_gps)
    m_gps->CloseComms();
  // The event thread reads the sensors between its wake-ups: the swap happens within none.
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  ApplyMotion(*ReplaceReceiverWithSimulator(m_gps, kReceiverName, document, *m_simulatorSeams), kSimulatorMotion);
  return true;
}
