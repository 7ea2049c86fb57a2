#include "rigvane/excavators/KomatsuExcavator.h"

#include "dovrel/compass/TnrCompass.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/implement/ExcavatorAttachment.h"
#include "dovrel/sensor/PositionSensor.h"
#include "morvath/Geo7PTrans.h"
#include "pemrin/XMLMachineFile.h"
#include "rigvane/excavators/ExcavatorSlewLimits.h"
#include "rigvane/excavators/ExcavatorTextRules.h"
#include "rigvane/excavators/KomatsuJ1939.h"
#include "vesk/data/VeskMachinePosition.h"

#include <cmath>

namespace komatsu_excavator {
namespace {

constexpr double kUnset = 2e-308;
constexpr int kInflectionPoints = 4;

double Distance3D(CGeoPoint a, CGeoPoint b)
{
  return std::sqrt(std::pow(a.Northing() - b.Northing(), 2) + std::pow(a.Easting() - b.Easting(), 2) +
                   std::pow(a.Elevation() - b.Elevation(), 2));
}

} // namespace
} // namespace komatsu_excavator

using namespace komatsu_excavator;

CKomatsuExcavator::CKomatsuExcavator()
{
  SetDefaults();
}

CKomatsuExcavator::CKomatsuExcavator(const CString& name, CXMLMachineFile& file) : CExcavator(name, file)
{
  SetDefaults();
  // The event thread waits on the link's event with the machine's own.
  AddEvent(m_newAngleDataEvent);
}

void CKomatsuExcavator::SetDefaults()
{
  // The controller gives the arm's angles as they stand (not against the body's pitch); the
  // excavator's drawing, menus and points follow this flag.
  m_externalAngleSource = true;
  m_newAngleDataEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  m_gpsOffset = geo_nee{0.0, 0.0, 0.0};
}

CKomatsuExcavator::~CKomatsuExcavator()
{
  // The threads reach this model's members: they stop before any goes.
  StopAvoidanceThread();
  ShutDownEventThread(true);
  delete m_komatsuJ1939;
  m_komatsuJ1939 = nullptr;
  if (m_newAngleDataEvent)
    ::CloseHandle(m_newAngleDataEvent);
  m_newAngleDataEvent = nullptr;
}

bool CKomatsuExcavator::CloseComms()
{
  if (m_komatsuJ1939)
    m_komatsuJ1939->CloseComms();
  return CMachine::CloseComms();
}

void CKomatsuExcavator::UpdateParametersFromXML(CXMLMachineFile& file)
{
  // Narrower than the excavator's: the arm and laser-receiver records and what follows from them.
  // No header, station or receiver copies are taken, and no hub sensor, inclinometer, laser
  // receiver or compass is made: the interface gives the angles, and what the excavator part
  // built stays. The hub's and IMU compass's records are still read: the save writes them back,
  // and would otherwise put the defaults over the file's.
  CSingleLock wakeUp(&m_eventProcessingLock, TRUE);
  CSingleLock parameters(&m_parametersLock, TRUE);
  ReadArmRecords(file);
  ReadHubRecords(file);
  InstallCurrentAttachment();

  CMachine::UpdateParametersFromXML(file);
  // After the base, which takes the header's: a saved file names the interface as its sensor
  // input, so that it is chosen again.
  m_sensorInput = L"Komatsu";
  UpdateDimensions();

  m_gpsOffset =
      geo_nee{m_excavator.KomatsuGpsOffsetY, m_excavator.KomatsuGpsOffsetX, m_excavator.KomatsuGpsOffsetZ};
  m_zeroPointAhead = m_excavator.KomatsuBoomPivotAheadZeroPoint;
  m_zeroPointRight = m_excavator.KomatsuBoomPivotRightZeroPoint;
  m_zeroPointAbove = m_excavator.KomatsuBoomPivotAboveZeroPoint;
  UpdateAntennaAndTrackGeometry();

  ReadHobriskData();
  // The compass the machine has (none is made here) re-reads its settings.
  if (m_compass)
    m_compass->UpdateParametersFromXML(file);
  // A virtual machine stands turned north until its positions turn it.
  if (IsVirtualMachine()) {
    CSingleLock hold(&m_positionLock, TRUE);
    m_heading = 0.0;
  }
}

void CKomatsuExcavator::GetOriginPoint(CGeoPoint& out, bool toGrid)
{
  out.SetGrid(-m_excavator.MainOffsetAhead - m_zeroPointAhead, m_zeroPointRight - m_excavator.MainOffsetRight,
              -m_excavator.MainOffsetAbove - m_zeroPointAbove);
  if (toGrid)
    out.GridTransform(m_bodyTrans);
}

void CKomatsuExcavator::GetKomatsuZeroPointOffsetFromBoomFootPivot(double& ahead, double& right,
                                                                   double& above) const
{
  ahead = m_zeroPointAhead;
  right = m_zeroPointRight;
  above = m_zeroPointAbove;
}

void CKomatsuExcavator::FeedPath(double pitch, double roll, double heading)
{
  CSingleLock pass(&m_machineLock, TRUE);
  CGeoPoint origin;
  GetOriginPoint(origin, true);
  m_pathCalculator.AddPoint(origin, pitch, roll, heading);
}

void CKomatsuExcavator::UpdatePosition(CGeoPoint& position, double heading, double implementRotation,
                                       double crossSlope, double mainSlope)
{
  CExcavator::UpdatePosition(position, heading, implementRotation, crossSlope, mainSlope);
  FeedPath(m_mainSlope, m_crossSlope, Bearing());
}

void CKomatsuExcavator::CalcMainCrossSlope(CGeoPoint& position)
{
  if (!m_gpsPositionValid)
    position.SetGrid(0.0, 0.0, 0.0);
  // The simulated body pitches by the operator's offset, on top of the controller's body pitch
  // when the controller gives a valid one. The sum is this pass's pitch only: stored, it would be
  // added to again on the next pass.
  double pitch = m_mainSlope;
  if (SimulatorActive())
    pitch = m_simulatorPitchOffset + (m_externalBodyOK ? m_mainSlope : 0.0);
  const double roll = m_crossSlope;
  const double heading = Bearing();
  {
    CSingleLock pass(&m_machineLock, TRUE);
    m_bodyTrans.Set(m_bodyTrans.Origin(), -pitch, roll, heading, position.Easting(), position.Northing(),
                    position.Elevation(), 1.0, 0.0, 0.0);
    // The arm and the attachment go with the body: without this the bucket's grid points, and
    // the cut/fill and shapes made of them, would stay where the last update left them.
    UpdatePOIs();
  }
  FeedPath(pitch, roll, heading);
}

geo_vector CKomatsuExcavator::ReceiverShiftReduction() const
{
  return geo_vector{m_excavator.KomatsuGpsOffsetX, m_excavator.KomatsuGpsOffsetY, m_excavator.KomatsuGpsOffsetZ};
}

bool CKomatsuExcavator::CreateAvoidancePolygon(CGeoPolyLine& polygon, double)
{
  const geo_vector reduction = ReceiverShiftReduction();
  BuildAvoidancePolygon(polygon, &reduction);
  return true;
}

bool CKomatsuExcavator::GetAsBuiltShapes(std::vector<WORD>& kinds, std::vector<CGeoPoint>& points, bool trackLine,
                                         bool toGrid)
{
  kinds.assign(1, 0);
  points.assign(2, CGeoPoint());
  bool result = false;
  {
    // One reading of the path, the pose and the attachment (a pass moves them under this lock).
    CSingleLock pass(&m_machineLock, TRUE);
    if (trackLine) {
      CGeoPoint origin = m_pathCalculator.LatestPoint();
      const double h = m_excavator.BoomPivotHeightAboveTracks - m_excavator.KomatsuBoomPivotAboveZeroPoint;
      const double w = kExcavatorWidth;
      points[0].SetGrid(0.0, -w / 2.0, -h);
      points[1].SetGrid(0.0, w / 2.0, -h);
      // Square to the travel: turned by the travel's bearing against the heading the newest
      // point was taken with, which the grid frame below turns back by.
      CGeo7PTrans travel;
      travel.Set(geo_nee{0.0, 0.0, 0.0}, 0.0, 0.0, m_pathCalculator.PathHeading() - m_pathCalculator.LatestHeading(),
                 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
      points[0].GridTransform(travel);
      points[1].GridTransform(travel);
      if (toGrid) {
        CGeo7PTrans grid;
        grid.Set(geo_nee{0.0, 0.0, 0.0}, -m_pathCalculator.LatestPitch(), m_pathCalculator.LatestRoll(),
                 m_pathCalculator.LatestHeading(), origin.Easting() - m_excavator.KomatsuGpsOffsetX,
                 origin.Northing() - m_excavator.KomatsuGpsOffsetY, origin.Elevation() - m_excavator.KomatsuGpsOffsetZ,
                 1.0, 0.0, 0.0);
        points[0].GridTransform(grid);
        points[1].GridTransform(grid);
      }
      result = true;
    } else {
      kinds[0] = kBucketEdgeShape;
      if (m_attachment) {
        const bool left = m_attachment->LeftEdge(points[0], false, false);
        const bool right = m_attachment->RightEdge(points[1], false, false);
        result = left && right;
      }
      if (toGrid) {
        CGeo7PTrans frame = excavator::ShiftReducedFrame(m_bodyTrans, ReceiverShiftReduction());
        points[0].GridTransform(frame);
        points[1].GridTransform(frame);
      }
    }
  }
  if (!result)
    return false;

  std::lock_guard hold(m_asBuiltLock);
  while (m_pastLeftPoints.size() >= kPastShapePoints)
    m_pastLeftPoints.pop_front();
  while (m_pastRightPoints.size() >= kPastShapePoints)
    m_pastRightPoints.pop_front();
  geo_nee left{}, right{};
  m_pastLeftPoints.push_back(points[0].GetGrid(left));
  m_pastRightPoints.push_back(points[1].GetGrid(right));
  return true;
}

void CKomatsuExcavator::GetAsBuiltPastShapes(std::list<geo_nee>& left, std::list<geo_nee>& right)
{
  std::lock_guard hold(m_asBuiltLock);
  if (&left != &m_pastLeftPoints)
    left = m_pastLeftPoints;
  if (&right != &m_pastRightPoints)
    right = m_pastRightPoints;
}

double CKomatsuExcavator::AntennaPairBearing() const
{
  const XMLExcavator& e = m_excavator;
  return ExcavatorSimulatorAntennaBearing(geo_vector{e.MainOffsetRight, e.MainOffsetAhead, e.MainOffsetAbove},
                                          geo_vector{e.AuxOffsetRight, e.AuxOffsetAhead, e.AuxOffsetAbove});
}

bool CKomatsuExcavator::StartSimulator()
{
  if (IsVirtualMachine()) {
    m_primarySensor->GoVirtual();
    if (CGPS* aux = m_primarySensor->GetAuxiliaryGPS())
      aux->GoVirtual();
    for (CAPSInclinometer*& link : m_do1Inclinometers)
      link = nullptr;
    DeleteVendrakSensors();
    return true;
  }
  // Between two wake-ups of the event thread, which reads the sensors. Unlike the excavator's,
  // the simulator keeps its own antenna offsets and the track is left as it is.
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  CGPSSimulator* simulator = SwapInGPSSimulator();
  simulator->SetSimHeading(AntennaPairBearing());
  simulator->OpenComms(true);
  return true;
}

void CKomatsuExcavator::SetKomatsuPosition(CGeoPoint& point, double headingOffset)
{
  auto* simulator = dynamic_cast<CGPSSimulator*>(m_primarySensor);
  if (!simulator)
    return;
  simulator->SetSimHeading(AntennaPairBearing() + headingOffset);
  simulator->SetSimPosition(point);
}

void CKomatsuExcavator::SetCurrentExcavatorBucket(CString name)
{
  {
    // Between two passes, and under the lock a pass computes under.
    CSingleLock wakeUp(&m_eventProcessingLock, TRUE);
    CSingleLock pass(&m_machineLock, TRUE);
    m_excavator.CurrentBucket = name;
    XMLExcavatorAttachment record;
    if (!GetExcavatorAttachment(name, record))
      record = XMLExcavatorAttachment();
    InstallAttachment(record);
  }
  UpdateDimensions();
}

bool CKomatsuExcavator::CalcControlData()
{
  const bool within = m_implement->CalcControlData(&m_primarySensor->ElevationIterator());
  if (CExcavatorObserver* observer = m_observer.load())
    observer->ExcavatorUpdated();
  SendKomatsuData(true);
  return within;
}

void CKomatsuExcavator::TellObserver()
{
  CExcavatorObserver* observer = m_observer.load();
  if (observer && !ControlLoopInhibited())
    observer->ExcavatorUpdated();
}

void CKomatsuExcavator::EventTimeout()
{
  CMachine::EventTimeout();
  TellObserver();
  SendKomatsuData(false);
}

void CKomatsuExcavator::EventFailedConditions()
{
  TellObserver();
  SendKomatsuData(false);
}

void CKomatsuExcavator::UpdateVeskMachineData(qelv_vesk::VeskMachinePosition& record)
{
  CExcavator::UpdateVeskMachineData(record);
  CGeoPoint pivot, stick, bucket;
  GetPivotPoints(pivot, stick, bucket, true);
  if (!(m_movementReference.Flags() & CGeoPoint::kGrid)) {
    m_movementReference = pivot;
  } else if (Distance3D(m_movementReference, pivot) > m_excavator.KomatsuMovementThreshold) {
    m_movementReference = pivot;
    m_moving = true;
    m_movementReferenceTime = record.timeStamp;
  } else if (record.timeStamp - m_movementReferenceTime > kMovementHoldMs) {
    // A clock that went back counts as expired too (the difference wraps).
    m_moving = false;
    m_movementReference = pivot;
    m_movementReferenceTime = record.timeStamp;
  }
  if (m_moving)
    record.statusFlags |= kMovingFlag;
}

void CKomatsuExcavator::EventOccurred(HANDLE event)
{
  if (event != m_newAngleDataEvent)
    return;
  m_handlingNewAngleData = true;
  PositionChangeEventOccurred();
  m_handlingNewAngleData = false;
}

void CKomatsuExcavator::SendKomatsuData(bool) {}

// ---- The controller records ----

void CKomatsuExcavator::SetDataCollectingID(int id)
{
  std::lock_guard hold(m_komatsuStateLock);
  m_machineControl.bytes[2] = static_cast<std::uint8_t>(id & 0xFF);
}

void CKomatsuExcavator::SetMonitorSwitchPressingSignal(int signal)
{
  std::lock_guard hold(m_komatsuStateLock);
  m_machineControl.bytes[1] = static_cast<std::uint8_t>(signal & 0xFF);
}

void CKomatsuExcavator::SetKomatsuMachineControl(const KomatsuMachineControl& control)
{
  std::lock_guard hold(m_komatsuStateLock);
  m_machineControl = control;
}

KomatsuMachineControl CKomatsuExcavator::GetKomatsuMachineControl()
{
  std::lock_guard hold(m_komatsuStateLock);
  return m_machineControl;
}

void CKomatsuExcavator::SetKomatsuCalibrationState(const KomatsuCalibrationState& state)
{
  std::lock_guard hold(m_komatsuStateLock);
  m_calibrationState = state;
}

bool CKomatsuExcavator::GetKomatsuCalibrationState(KomatsuCalibrationState& state)
{
  std::lock_guard hold(m_komatsuStateLock);
  state = m_calibrationState;
  return true;
}

void CKomatsuExcavator::SetErrorCode(unsigned long code)
{
  std::lock_guard hold(m_komatsuStateLock);
  m_calibrationState.errorCode = static_cast<std::uint32_t>(code);
}

void CKomatsuExcavator::SetKomatsuTiltSensorData(double first, double second)
{
  std::lock_guard hold(m_komatsuStateLock);
  m_tiltSensorData[0] = first;
  m_tiltSensorData[1] = second;
}

void CKomatsuExcavator::GetKomatsuTiltSensorData(double& first, double& second)
{
  std::lock_guard hold(m_komatsuStateLock);
  first = m_tiltSensorData[0];
  second = m_tiltSensorData[1];
}

bool CKomatsuExcavator::GetKomatsuGPSOffsets(double&, double&, double&, double&, double&, double&)
{
  std::lock_guard hold(m_komatsuStateLock);
  return false;
}

bool CKomatsuExcavator::GetKomatsuAllowableAngles(double&, double&, double&, double&, double&, double&, double&,
                                                  double&)
{
  std::lock_guard hold(m_komatsuStateLock);
  return false;
}

bool CKomatsuExcavator::GetKomatsuOperatingState(unsigned char&, unsigned char&, unsigned char&, unsigned char&)
{
  std::lock_guard hold(m_komatsuStateLock);
  return false;
}

// ---- What goes to the controller ----

void CKomatsuExcavator::SetBucketCutFill(double cutFill)
{
  m_qelvToKMTData.fields[QelvToKMTData::kCutFill] = cutFill;
}

bool CKomatsuExcavator::GetBucketCutFill(double& cutFill) const
{
  cutFill = m_qelvToKMTData.fields[QelvToKMTData::kCutFill];
  return cutFill != kUnset;
}

void CKomatsuExcavator::SetBucketCutFillInvalid()
{
  m_qelvToKMTData.fields[QelvToKMTData::kCutFill] = kUnset;
}

double* CKomatsuExcavator::Point(int point)
{
  if (point < 1 || point > kInflectionPoints)
    return nullptr;
  return &m_qelvToKMTData.fields[QelvToKMTData::kInflectionPoints + 3 * static_cast<std::size_t>(point - 1)];
}

const double* CKomatsuExcavator::Point(int point) const
{
  return const_cast<CKomatsuExcavator*>(this)->Point(point);
}

void CKomatsuExcavator::SetBucketInflectionPoint(int point, double a, double b, double c)
{
  if (double* p = Point(point)) {
    p[0] = a;
    p[1] = b;
    p[2] = c;
  }
}

void CKomatsuExcavator::GetBucketInflectionPoint(int point, double& a, double& b, double& c) const
{
  if (const double* p = Point(point)) {
    a = p[0];
    b = p[1];
    c = p[2];
  }
}

void CKomatsuExcavator::SetBucketInflectionPointInvalid(int point)
{
  SetBucketInflectionPoint(point, kUnset, kUnset, kUnset);
}

void CKomatsuExcavator::SetInflectionLineAngles(double a, double b, double c, double d)
{
  double* f = &m_qelvToKMTData.fields[QelvToKMTData::kLineAngles];
  f[0] = a;
  f[1] = -b;
  f[2] = -c;
  f[3] = komatsu_angles::ToController(d);
}

void CKomatsuExcavator::GetInflectionLineAngles(double& a, double& b, double& c, double& d) const
{
  const double* f = &m_qelvToKMTData.fields[QelvToKMTData::kLineAngles];
  a = f[0];
  b = f[1];
  c = f[2];
  d = komatsu_angles::FromController(f[3]);
}

void CKomatsuExcavator::SetInflectionLineAnglesInvalid()
{
  double* f = &m_qelvToKMTData.fields[QelvToKMTData::kLineAngles];
  f[0] = f[1] = f[2] = f[3] = kUnset;
}

void CKomatsuExcavator::SetInflectionLocalEdgeCoordinates(double x, double y, double z)
{
  double* f = &m_qelvToKMTData.fields[QelvToKMTData::kLocalEdge];
  f[0] = x;
  f[1] = y;
  f[2] = z;
}

void CKomatsuExcavator::SetInflectionLocalEdgeCoordinates(double x, double y, double z, double tilt)
{
  SetInflectionLocalEdgeCoordinates(x, y, z);
  m_qelvToKMTData.fields[QelvToKMTData::kTiltAngle] = komatsu_angles::ToController(tilt);
}

void CKomatsuExcavator::GetInflectionLocalEdgeCoordinates(double& x, double& y, double& z, double& tilt) const
{
  const double* f = &m_qelvToKMTData.fields[QelvToKMTData::kLocalEdge];
  x = f[0];
  y = f[1];
  z = f[2];
  tilt = f[3];
}

void CKomatsuExcavator::SetInflectionLocalEdgeCoordinatesInvalid()
{
  double* f = &m_qelvToKMTData.fields[QelvToKMTData::kLocalEdge];
  f[0] = f[1] = f[2] = f[3] = kUnset;
}

void CKomatsuExcavator::SetRawTiltAngleOnly(double tilt)
{
  SetInflectionLocalEdgeCoordinates(kUnset, kUnset, kUnset);
  m_qelvToKMTData.fields[QelvToKMTData::kTiltAngle] = tilt;
}

void CKomatsuExcavator::SetKomatsuHeadingSensorInUse(bool inUse)
{
  if (inUse == m_headingSensorInUse)
    return;
  m_headingSensorInUse = inUse;
  if (m_compass)
    m_compass->SetInUse(inUse);
}
