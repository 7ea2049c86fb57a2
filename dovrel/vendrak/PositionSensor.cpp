#include "dovrel/vendrak/PositionSensor.h"

namespace vendrak {

namespace {

bool TakeNewerOf(std::atomic<std::uint64_t>& newest, std::uint64_t timestamp)
{
  // Only the data thread stores; a plain compare and store is enough.
  if (timestamp <= newest.load())
    return false;
  newest.store(timestamp);
  return true;
}

} // namespace

bool CPositionSensor::TakeNewerPosition(std::uint64_t timestamp)
{
  return TakeNewerOf(m_positionTimestamp, timestamp);
}

void CGPSPositionSensor::SetChangeEvent(HANDLE positionEvent, HANDLE satelliteEvent)
{
  SetDataEventHandle(positionEvent);
  m_satelliteEventHandle.store(satelliteEvent);
}

void CGPSPositionSensor::NotifyNewSatelliteData()
{
  SignalHandle(m_satelliteEventHandle.load());
}

bool CGPSPositionSensor::TakeNewerSatellites(std::uint64_t timestamp)
{
  return TakeNewerOf(m_satellitesTimestamp, timestamp);
}

bool CTotalStationPrismSensor::GetTSPosition(double& coordinate1, double& coordinate2, double& coordinate3)
{
  std::lock_guard hold(InterfaceLock());
  coordinate1 = m_metaData.position[0];
  coordinate2 = m_metaData.position[1];
  coordinate3 = m_metaData.position[2];
  SetSensorInUse();
  return true;
}

bool CTotalStationPrismSensor::GetInstrumentHeight(float& height)
{
  std::lock_guard hold(InterfaceLock());
  height = m_metaData.instrumentHeight;
  SetSensorInUse();
  return true;
}

bool CTotalStationPrismSensor::GetInstrumentHeight(double& height)
{
  float value = 0;
  GetInstrumentHeight(value);
  height = value;
  return true;
}

bool CTotalStationPrismSensor::GetSlopeDistance(float& distance)
{
  std::lock_guard hold(InterfaceLock());
  distance = m_metaData.slopeDistance;
  SetSensorInUse();
  return true;
}

bool CTotalStationPrismSensor::GetBatteryLevel(int& level)
{
  std::lock_guard hold(InterfaceLock());
  level = m_metaData.batteryLevel;
  SetSensorInUse();
  return true;
}

bool CTotalStationPrismSensor::GetAngle(float& angle1, float& angle2)
{
  std::lock_guard hold(InterfaceLock());
  angle1 = m_metaData.angle1;
  angle2 = m_metaData.angle2;
  SetSensorInUse();
  return true;
}

bool CTotalStationPrismSensor::GetTSErrorFlags(std::uint16_t& flags)
{
  std::lock_guard hold(InterfaceLock());
  flags = m_metaData.errorFlags;
  SetSensorInUse();
  return true;
}

bool CTotalStationPrismSensor::GetMetaData(std::uint64_t& timestamp, float& angle1, float& angle2,
                                           float& slopeDistance, std::uint8_t& status,
                                           std::uint16_t& errorFlags)
{
  std::lock_guard hold(InterfaceLock());
  timestamp = m_metaData.timestamp;
  angle1 = m_metaData.angle1;
  angle2 = m_metaData.angle2;
  slopeDistance = m_metaData.slopeDistance;
  status = m_metaData.status;
  errorFlags = m_metaData.errorFlags;
  SetSensorInUse();
  return true;
}

bool CTotalStationPrismSensor::StoreMetaData(const MetaData& metaData)
{
  std::lock_guard hold(InterfaceLock());
  if (metaData.timestamp <= m_metaData.timestamp)
    return false;
  m_metaData = metaData;
  return true;
}

} // namespace vendrak
