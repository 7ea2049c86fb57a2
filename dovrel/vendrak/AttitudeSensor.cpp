#include "dovrel/vendrak/AttitudeSensor.h"

#include "dovrel/vendrak/DataMessages.h"

#include <cmath>

namespace vendrak {

bool CAttitudeSensor::GetPitchRoll(float& pitch, float& roll)
{
  std::lock_guard hold(InterfaceLock());
  pitch = m_pitch;
  roll = m_roll;
  const bool valid = m_pitchValid && m_rollValid;
  SetSensorInUse();
  return valid;
}

bool CAttitudeSensor::GetData(float& pitch, float& roll)
{
  return GetPitchRoll(pitch, roll);
}

bool CAttitudeSensor::GetHeadingRoll(float& heading, float& roll)
{
  std::lock_guard hold(InterfaceLock());
  heading = m_heading;
  roll = m_roll;
  const bool valid = GetHeadingType() != 0 && m_rollValid;
  SetSensorInUse();
  return valid;
}

bool CAttitudeSensor::GetHeadingPitch(float& heading, float& pitch)
{
  std::lock_guard hold(InterfaceLock());
  heading = m_heading;
  pitch = m_pitch;
  const bool valid = GetHeadingType() != 0 && m_pitchValid;
  SetSensorInUse();
  return valid;
}

CAttitudeSensor::HeadingType CAttitudeSensor::GetHeading(float& heading)
{
  std::lock_guard hold(InterfaceLock());
  heading = m_heading;
  const HeadingType type = GetHeadingType();
  SetSensorInUse();
  return type;
}

bool CAttitudeSensor::GetPitch(float& pitch)
{
  std::lock_guard hold(InterfaceLock());
  const bool valid = m_pitchValid;
  if (valid)
    pitch = m_pitch;
  SetSensorInUse();
  return valid;
}

bool CAttitudeSensor::GetRoll(float& roll)
{
  std::lock_guard hold(InterfaceLock());
  const bool valid = m_rollValid;
  if (valid)
    roll = m_roll;
  SetSensorInUse();
  return valid;
}

float CAttitudeSensor::GetRollCompensatedPitch()
{
  float pitch = 0;
  float roll = 0;
  GetPitchRoll(pitch, roll);
  return CalculateRollCompensatedPitch(pitch, roll);
}

bool CAttitudeSensor::GetRollCompensatedPitch(float& pitch)
{
  float roll = 0;
  const bool valid = GetPitchRoll(pitch, roll);
  pitch = CalculateRollCompensatedPitch(pitch, roll);
  return valid;
}

float CAttitudeSensor::CalculateRollCompensatedPitch(float pitch, float roll)
{
  return std::atan2(std::sin(pitch), std::cos(pitch) * std::cos(roll));
}

bool CAttitudeSensor::StoreAttitudeIfNewer(std::uint64_t timestamp, float heading, float pitch, float roll,
                                           std::uint32_t status)
{
  std::lock_guard hold(InterfaceLock());
  if (!TakeNewer(timestamp))
    return false;
  m_heading = heading;
  m_pitch = pitch;
  m_roll = roll;
  m_headingType.store(static_cast<HeadingType>((status >> 8) & 0xF), std::memory_order_relaxed);
  m_pitchValid = (status & 0x1000) != 0;
  m_rollValid = (status & 0x2000) != 0;
  return true;
}

void CAttitudeSensor::ClearAttitudeValid()
{
  std::lock_guard hold(InterfaceLock());
  m_headingType.store(0, std::memory_order_relaxed);
  m_pitchValid = false;
  m_rollValid = false;
}

void CAttitudeSensor::TakeAttitudeMessage(const AttitudeDataMessageT<float>& message)
{
  if (StoreAttitudeIfNewer(message.GetTimestamp(), message.heading, message.pitch, message.roll,
                           message.status))
    NotifyData();
}

namespace {

bool IsSingleAxisType(const std::string& type)
{
  return type == "acs360" || type == "kelvrun";
}

} // namespace

CAttitudeSensor::SlopeType CAttitudeSensor::HubPitchType(const std::string& type)
{
  return IsSingleAxisType(type) ? SlopeTwo : SlopeOne;
}

CAttitudeSensor::SlopeType CAttitudeSensor::HubRollType(const std::string& type)
{
  return IsSingleAxisType(type) ? SlopeNone : SlopeTwo;
}

bool CInclinometerSensor::IsValidType(const std::string& type)
{
  return type == "do1" || type == "acs360" || type == "acs80" || type == "kelvrun" || type == "kelvrund";
}

bool CInclinometerSensor::IsValidOrientation(const std::string& type, unsigned orientation)
{
  if (type == "do1")
    return orientation < 24;
  if (type == "acs360" || type == "kelvrun")
    return orientation < 2;
  if (type == "acs80" || type == "kelvrund")
    return orientation < 4;
  return false;
}

} // namespace vendrak
