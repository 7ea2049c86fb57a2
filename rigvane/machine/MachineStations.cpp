// Questions about positioning asked of the machine as a whole and answered by its position
// sensors (stations, base stations, fast positioning), observations for a topographic survey,
// and the navigation-data records of the front and the rear steering point.
#include "rigvane/machine/Machine.h"

#include "dovrel/implement/Implement.h"
#include "dovrel/implement/NavigationData.h"
#include "dovrel/sensor/PositionSensor.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "morvath/Geo7PTrans.h"

bool CMachine::GetStationCoordinates(CGeoPoint& station)
{
  for (CPositionSensor* sensor : m_positionSensors)
    if (sensor->StationPos(station))
      return true;
  return false;
}

bool CMachine::HasStation()
{
  for (CPositionSensor* sensor : m_positionSensors)
    if (sensor->HasStation())
      return true;
  return false;
}

bool CMachine::HasBaseStation()
{
  for (CPositionSensor* sensor : m_positionSensors)
    if (sensor->HasBaseStation())
      return true;
  return false;
}

bool CMachine::StartFastPositioning()
{
  for (CPositionSensor* sensor : m_positionSensors)
    sensor->StartFastPositioning();
  return true;
}

bool CMachine::StopFastPositioning()
{
  for (CPositionSensor* sensor : m_positionSensors)
    sensor->StopFastPositioning();
  return true;
}

bool CMachine::FastPositioningActive() { return m_primarySensor->FastPositioningActive(); }

bool CMachine::MakeObservation(SensorObservation& observation)
{
  if (!m_primarySensor->MakeObservation(observation))
    return false;
  // The caller's request: the ground under the sensor, or the primary point of interest; the
  // first wins when both are asked for.
  if (observation.reduceBySensorHeight)
    m_primarySensor->ReduceObservation(observation, m_implement->SensorOffsetAbove());
  else if (observation.moveToPrimaryPOI)
    MoveObservationToPrimaryPOI(observation.point);
  return true;
}

void CMachine::MoveObservationToPrimaryPOI(CGeoPoint& observed)
{
  CGeo7PTrans& implement = m_implement->Trans();
  CGeo7PTrans toGrid;
  toGrid.Set(geo_nee{0.0, 0.0, 0.0}, implement.RotX(), implement.RotY(), implement.RotZ(), observed.Easting(),
             observed.Northing(), observed.Elevation(), 1.0, 0.0, 0.0);
  CGeoPoint point;
  PrimaryPointOfInterest(point, false);
  point.GridTransform(toGrid);
  observed = point;
}

bool CMachine::GetNavigationDataFront(double& station, double& crossTrack, double& value, bool& flag)
{
  bool stored = false;
  m_navigationDataFront->Get(station, crossTrack, value, stored);
  flag = m_navigationDataFront->m_filled.load();
  return stored;
}

bool CMachine::GetNavigationDataRear(double& station, double& crossTrack, double& value, bool& flag)
{
  bool stored = false;
  m_navigationDataRear->Get(station, crossTrack, value, stored);
  flag = m_navigationDataRear->m_filled.load();
  return stored;
}

void CMachine::SendPindlowLocalisation(const char*) {}
