/*
 * Turns the angles of a runtime port into rotations for the base class, adding its own offset on
 * arrival, while status refreshes keep the valid flag in step with the component.
 */
#include "dovrel/mc/RotationSensor.h"

#include "runtime_client/DataPorts.h"
#include "zentha/GeoTypes.h"

#include <cmath>

namespace mc {

RotationSensor::RotationSensor(const std::string& name, DeploymentManager* manager, std::int32_t downSampling)
    : m_binding(*manager, name), m_offset(GEO_UNSET)
{
  m_binding.BindPort("angleOutput", [this] { ProcessRotationUpdated(); });
  m_binding.BindStatus([this] { ProcessStatusUpdated(); });
  // Stream asks for the port name that BindPort stored, so it comes after it.
  m_binding.Stream(downSampling);
}

RotationSensor::~RotationSensor()
{
  m_binding.Disconnect();
}

bool RotationSensor::GetRotation(double& rotation)
{
  // With an own offset of 0.1, an angle of 0.5 was stored as 0.6, and a base offset of 0 leaves
  // 0.6. The output is written even when the result is false.
  rotation = StoredRotation() - StoredOffset();
  return InSimulatorMode() || RotationValid();
}

void RotationSensor::BuildXML(CXMLMachineFile&) {}

void RotationSensor::UpdateParametersFromXML(CXMLMachineFile&) {}

bool RotationSensor::SetRotationSensorOffset(double offset)
{
  CRotationSensor::SetRotationSensorOffset(0.0);
  // A new offset shows from the next angle on; the stored rotation is not recomputed.
  m_offset.store(offset);
  return true;
}

bool RotationSensor::GetRotationSensorOffset(double& offset)
{
  offset = m_offset.load();
  return true;
}

CommsState RotationSensor::GetCommsState()
{
  return IsOnline() ? COMMS_CONNECTED : COMMS_DISCONNECTED;
}

void RotationSensor::ProcessRotationUpdated()
{
  McLib::OutputPort& port = *m_binding.Port();
  if (!port.HasData())
    return;
  // An angle that is not a number or is infinite is no rotation: the last one stays.
  const float angle = port.GetField<float>("angle");
  if (!std::isfinite(angle))
    return;
  NewRotation(m_offset.load() + angle);
  SetRotationValid(true);
}

void RotationSensor::ProcessStatusUpdated()
{
  SetRotationValid(IsOnline());
}

} // namespace mc
