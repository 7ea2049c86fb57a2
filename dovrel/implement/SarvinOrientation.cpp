#include "dovrel/implement/SarvinOrientation.h"

#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/vendrak/AttitudeSensor.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "project/SiteParameters.h"
#include "zentha/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// An attitude filter reports its roll already corrected and its pitch without offset.
constexpr const char* kAttitudeFilterType = "AttitudeEKF";

bool SiteHasGyro()
{
  return CSiteParameters::Instance()->KelvrunHasGyro();
}

// The slope from the horizon of a pitch measured from the vertical, in (-pi, pi]: a part tilted
// just past the vertical falls slightly, it does not slope by almost a full turn (a single-
// precision quarter turn is itself a little past the vertical).
double FromVertical(double pitch)
{
  const double slope = geo_normalised_bearing(std::numbers::pi / 2 - pitch);
  return slope > std::numbers::pi ? slope - 2 * std::numbers::pi : slope;
}

} // namespace

SarvinOrientation::SarvinOrientation(vendrak::CInclinometerSensor* sensor, bool full)
    : m_sensor(sensor), m_pitchOnly(!full)
{
}

SarvinOrientation::~SarvinOrientation() = default;

OrientationSensor* SarvinOrientation::CreateInstance(XMLInclinometer& record, bool full)
{
  return CreateInstance(vendrak::CSensorFactory::Instance(), record, full);
}

OrientationSensor* SarvinOrientation::CreateInstance(vendrak::CSensorFactory& hub, XMLInclinometer& record,
                                                     bool full)
{
  hub.Enable2DMode(false, true);
  vendrak::CInclinometerSensor* sensor = hub.GetInclinometerSensorByNodeID(record, true);
  return sensor ? new SarvinOrientation(sensor, full) : nullptr;
}

void SarvinOrientation::BuildXML(XMLInclinometer& record)
{
  OrientationSensor::BuildXML(record);
}

void SarvinOrientation::SetupFromXML(XMLInclinometer& record)
{
  OrientationSensor::SetupFromXML(record);
  if (m_sensor)
    m_sensor->SetFilterOrientationOffsets(record.FilterLevel, static_cast<std::uint8_t>(record.Orientation),
                                          record.PitchOffset, record.RollOffset);
}

void SarvinOrientation::SetChangeEvent(void* event)
{
  if (m_sensor)
    m_sensor->SetDataEventHandle(event);
  GetCrossSlopeSensor()->SetChangeEvent(event);
  GetMainSlopeSensor()->SetChangeEvent(event);
}

bool SarvinOrientation::Online()
{
  return m_sensor && m_sensor->IsOnline();
}

unsigned char SarvinOrientation::GetNodeID()
{
  return m_sensor ? m_sensor->GetNodeID() : 0;
}

bool SarvinOrientation::AttitudeFilter() const
{
  return m_sensor->GetType() == kAttitudeFilterType;
}

float SarvinOrientation::AdjustedRoll(float roll) const
{
  return AttitudeFilter() ? roll : roll + m_sensor->GetRollOffset();
}

bool SarvinOrientation::GetSensorMainSlope(double& slope)
{
  if (!m_sensor)
    return false;
  float pitch = 0;
  if (m_pitchOnly && m_sensor->GetPitch(pitch)) {
    slope = pitch + m_sensor->GetPitchOffset();
    if (SiteHasGyro())
      slope = FromVertical(slope);
    return true;
  }
  float roll = 0;
  if (!m_sensor->GetData(pitch, roll))
    return false;
  if (SiteHasGyro())
    pitch = static_cast<float>(FromVertical(pitch));
  const float across = std::cos(pitch) * std::sin(AdjustedRoll(roll));
  const float ratio = std::clamp(std::sin(pitch) / std::cos(std::asin(across)), -1.0f, 1.0f);
  float result = std::asin(ratio);
  if (!AttitudeFilter())
    result += m_sensor->GetPitchOffset();
  slope = result;
  return true;
}

bool SarvinOrientation::GetSensorCrossSlope(double& slope)
{
  if (!m_sensor || m_pitchOnly)
    return false;
  float pitch = 0, roll = 0;
  if (!m_sensor->GetData(pitch, roll))
    return false;
  slope = -std::asin(std::cos(pitch) * std::sin(AdjustedRoll(roll)));
  return true;
}
