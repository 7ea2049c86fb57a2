#include "dovrel/vendrak/CompactionSensor.h"

namespace vendrak {

float CAsphaltCompactionSensor::Read(Quantity quantity, bool& valid, bool& supported)
{
  std::lock_guard hold(InterfaceLock());
  const Reading& reading = m_readings[quantity];
  valid = reading.valid;
  supported = reading.supported;
  const float value = reading.valid ? reading.value : 0.0f;
  SetSensorInUse();
  return value;
}

float CAsphaltCompactionSensor::GetTemperature(bool& valid, bool& supported)
{
  return Read(Temperature, valid, supported);
}

float CAsphaltCompactionSensor::GetRearTemperature(bool& valid, bool& supported)
{
  return Read(RearTemperature, valid, supported);
}

float CAsphaltCompactionSensor::GetCompaction(bool& valid, bool& supported)
{
  return Read(Compaction, valid, supported);
}

float CAsphaltCompactionSensor::GetFrequency(bool& valid, bool& supported)
{
  return Read(Frequency, valid, supported);
}

float CAsphaltCompactionSensor::GetAmplitude(bool& valid, bool& supported)
{
  return Read(Amplitude, valid, supported);
}

float CAsphaltCompactionSensor::GetSpeed(bool& valid, bool& supported)
{
  return Read(Speed, valid, supported);
}

float CAsphaltCompactionSensor::GetJump(bool& valid, bool& supported)
{
  return Read(Jump, valid, supported);
}

bool CAsphaltCompactionSensor::IsForward(bool& valid, bool& supported)
{
  std::lock_guard hold(InterfaceLock());
  const Reading& reading = m_readings[Direction];
  valid = reading.valid;
  supported = reading.supported;
  const bool forward = reading.valid && m_forward;
  SetSensorInUse();
  return forward;
}

void CAsphaltCompactionSensor::StoreQuantity(Quantity quantity, float value, bool supported, bool valid)
{
  m_readings[quantity] = Reading{value, supported, valid};
}

void CAsphaltCompactionSensor::StoreForward(bool forward, bool supported, bool valid)
{
  m_forward = forward;
  m_readings[Direction].supported = supported;
  m_readings[Direction].valid = valid;
}

void CAsphaltCompactionSensor::ClearValid()
{
  for (Reading& reading : m_readings)
    reading.valid = false;
}

void CAmmannCompactionSensor::GetData(std::uint16_t& value1, std::uint16_t& value2, std::uint16_t& value3,
                                      std::int16_t& value4, std::int16_t& value5)
{
  std::lock_guard hold(m_valuesLock);
  value1 = m_value1;
  value2 = m_value2;
  value3 = m_value3;
  value4 = m_value4;
  value5 = m_value5;
  SetSensorInUse();
}

void CAmmannCompactionSensor::StoreValues(std::uint16_t value1, std::uint16_t value2, std::uint16_t value3,
                                          std::int16_t value4, std::int16_t value5)
{
  m_value1 = value1;
  m_value2 = value2;
  m_value3 = value3;
  m_value4 = value4;
  m_value5 = value5;
}

} // namespace vendrak
