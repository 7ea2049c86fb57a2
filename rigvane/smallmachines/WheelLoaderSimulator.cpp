// CWheelLoader: the simulator start, the simulator's keys for boom, bucket and bucket roll, and
// placing the simulated machine on the design surface.
#include "rigvane/smallmachines/WheelLoader.h"

#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/implement/LoaderBucket.h"
#include "dovrel/vendrak/AttitudeSensor.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "tessam/GeoSurfaceIterator.h"

#include <cmath>

namespace wheelloader_simulator {

constexpr double kBoomStep = 0.0872664625997164739;   // 5 degrees
constexpr double kBucketStep = 0.03490658503988659;   // 2 degrees
// The placement's search: pitch and roll settled to within this much, in at most so many passes.
constexpr double kSettled = 0.1;
// Bounds the search on a surface where the slopes keep changing from pass to pass.
constexpr int kMostPasses = 50;

// True for a missing sensor as well as one that is offline. The keys change an angle only then, so
// they do not compete with a sensor that reports it.
bool Silent(vendrak::CAttitudeSensor* sensor)
{
  return !sensor || !sensor->IsOnline();
}

} // namespace wheelloader_simulator

using namespace wheelloader_simulator;

void CWheelLoader::SetSimulatorSeams(const GPSSimulatorSeams& seams)
{
  *m_simulatorSeams = seams;
}

// Replaces the receiver by a simulator with the same name and configuration, passed on through a
// temporary document. The seams must be set beforehand, as they are handed over when the simulator
// is made.
bool CWheelLoader::StartSimulator()
{
  m_primarySensor->CloseComms();
  // The event thread reads the sensors in its passes: the swap happens within none.
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  CSingleLock hold(&m_machineLock, TRUE);

  CXMLMachineFile document;
  document.NewDocument();
  // Written while the old receiver still exists, as is the name copied below; both are needed
  // after it is deleted.
  BuildXML(document);

  const CString name = m_gnss ? m_gnss->Name() : CString(kBodyName);
  // The sensor list and the primary pointer let go of the receiver before it is deleted, so
  // neither is left pointing at freed memory.
  m_primarySensor = m_noPositionSensor;
  m_positionSensors.clear();
  delete m_gnss;
  m_gnss = nullptr;
  CGeoPoint origin(0.0, 0.0, 0.0);
  auto* simulator = new CGPSSimulator(name, document, m_positionEvent, origin, {}, SimulatorInPlaybackMode(),
                                      CGPS::ButtonFactory{}, CGPS::AdjustmentDlgFactory{}, *m_simulatorSeams);
  XMLImplement implement;
  implement.Name = m_implement->Name();
  if (document.ExtractRecord(implement, 0) && implement.PointsOfInterest.size() > 1)
    simulator->SetOstrevelOrientationOffset(m_twinBaselineAngle);
  m_gnss = simulator;
  m_primarySensor = simulator;
  m_positionSensors.push_back(simulator);
  simulator->OpenComms(true);
  return true;
}

// The base class sees each key first. While simulating, the loader's own keys count as handled
// even when an online sensor keeps the angle from changing.
bool CWheelLoader::KeyPressed(unsigned char key)
{
  if (!SimulatorActive())
    return CMachine::KeyPressed(key);
  if (CMachine::KeyPressed(key))
    return true;
  CSingleLock hold(&m_machineLock, TRUE);
  switch (key) {
  case kKeyBoomUp:
  case kKeyBoomDown:
    if (Silent(m_boomInclinometer)) {
      // The bucket keeps its angle against the boom.
      const double step = key == kKeyBoomUp ? kBoomStep : -kBoomStep;
      m_boomAngle += step;
      m_bucketAngle += step;
    }
    return true;
  case kKeyBucketUp:
  case kKeyBucketDown:
    if (Silent(m_bucketInclinometer))
      m_bucketAngle += key == kKeyBucketUp ? kBucketStep : -kBucketStep;
    return true;
  case kKeyRollUp:
  case kKeyRollDown:
    // Roll depends on the same inclinometer as the bucket angle and moves in the same 2 degree
    // steps.
    if (Silent(m_bucketInclinometer))
      m_bucketRoll += key == kKeyRollUp ? kBucketStep : -kBucketStep;
    return true;
  default:
    return false;
  }
}

// Without a simulator the point simply goes to each position sensor. With one, the point is first
// brought onto the design surface, and the primary sensor is placed there.
void CWheelLoader::ChangePosition(CGeoPoint& point)
{
  const double above = (m_bucket ? m_bucket->SensorOffsetAbove() : 0.0) + LoaderBoomPivotHeight();
  if (!SimulatorActive()) {
    for (CPositionSensor* sensor : m_positionSensors) {
      sensor->ChangeSimulatorPos(point);
      sensor->SetSimulatorHeightOffset(above);
    }
    return;
  }
  double heading = 0.0;
  {
    CSingleLock hold(&m_positionLock, TRUE);
    // An unset heading is taken as zero, since the value goes into the transformations below.
    heading = m_heading == GEO_UNSET ? 0.0 : m_heading;
  }
  m_path.Reset(true, nullptr);
  m_path.SetBearing(heading);

  // Settle the body on the surface: its slopes at the point give the next pose to intersect from.
  double pitch = 0.0, roll = 0.0;
  CGeoPoint target = point;
  CGeoSurfaceIterator* surface = PrimaryElevationIterator();
  // The first pass starts level, and each later one uses the slopes found before it. Without a
  // surface the loop is skipped and the target stays the given point.
  for (int passes = 0; surface && passes < kMostPasses; ++passes) {
    CGeo7PTrans pose(geo_nee{0.0, 0.0, 0.0}, -pitch, roll, heading, point.Easting(), point.Northing(),
                     point.Elevation(), 1.0, 0.0, 0.0);
    CGeoPoint at(0.0, 0.0, 0.0);
    at.GridTransform(pose);
    double along = GEO_UNSET, across = GEO_UNSET;
    surface->Intersection(at, heading, target, along, across);
    if (along == GEO_UNSET || across == GEO_UNSET)
      break;
    // Compared before the old slopes are overwritten. From level, slopes of 0.04 and 0.02 settle
    // in the first pass; 0.3 along needs at least one more.
    const bool settled = std::fabs(along - pitch) < kSettled && std::fabs(across - roll) < kSettled;
    pitch = along;
    roll = across;
    if (settled)
      break;
  }
  // An intersection that gave no complete grid point falls back to the point asked for.
  if (!target.Ok3DGrid())
    target = point;

  double bodyPitch = 0.0, bodyRoll = 0.0;
  {
    CSingleLock hold(&m_machineLock, TRUE);
    // The final pose uses the machine's current slopes, not those of the search, which served only
    // to find the target.
    bodyPitch = m_mainSlope;
    bodyRoll = m_crossSlope;
  }
  CGeo7PTrans body(geo_nee{0.0, 0.0, 0.0}, -bodyPitch, bodyRoll, heading, target.Easting(), target.Northing(),
                   target.Elevation(), 1.0, 0.0, 0.0);
  CGeoPoint antenna(0.0, 0.0, 0.0);
  antenna.GridTransform(body);
  m_primarySensor->ChangeSimulatorPos(antenna);
  m_primarySensor->SetSimulatorHeightOffset(above);
}
