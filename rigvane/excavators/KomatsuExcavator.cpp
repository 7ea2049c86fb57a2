#include "rigvane/excavators/KomatsuExcavator.h"

#include "dovrel/compass/TnrCompass.h"
#include "pemrin/XMLMachineFile.h"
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
  CExcavator::UpdateParametersFromXML(file);
  // A saved file names the interface as its sensor input, so that it is chosen again.
  m_sensorInput = L"Komatsu";
  m_gpsOffset =
      geo_nee{m_excavator.KomatsuGpsOffsetY, m_excavator.KomatsuGpsOffsetX, m_excavator.KomatsuGpsOffsetZ};
  m_zeroPointAhead = m_excavator.KomatsuBoomPivotAheadZeroPoint;
  m_zeroPointRight = m_excavator.KomatsuBoomPivotRightZeroPoint;
  m_zeroPointAbove = m_excavator.KomatsuBoomPivotAboveZeroPoint;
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

void CKomatsuExcavator::UpdatePosition(CGeoPoint& position, double heading, double implementRotation,
                                       double crossSlope, double mainSlope)
{
  CExcavator::UpdatePosition(position, heading, implementRotation, crossSlope, mainSlope);
  CGeoPoint origin;
  GetOriginPoint(origin, true);
  m_pathCalculator.AddPoint(origin, m_mainSlope, m_crossSlope, Bearing());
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
