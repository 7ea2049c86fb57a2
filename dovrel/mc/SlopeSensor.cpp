/*
 * Turns the pitch from a component's attitude port into a slope by adding a settable offset. The
 * attitude handler stores slopes, while the status handler renews the driver and sets validity
 * from its online state. m_mutex guards the driver; the offset is passed by store and load without
 * it.
 */
#include "dovrel/mc/SlopeSensor.h"

#include "dovrel/mc/InclinometerDriver.h"

#include "platform/base/CodePage.h"
#include "runtime_client/Component.h"
#include "runtime_client/DataPorts.h"
#include "zentha/GeoTypes.h"

#include <cmath>

namespace mc {

// Unlike CSensor, this needs a manager that is not null, as it is dereferenced at once.
SlopeSensor::SlopeSensor(const std::string& name, DeploymentManager* manager, std::int32_t downSampling)
    : CSlopeSensor(platform::FromUtf8(name), static_cast<SlopeSensorAxis>(0)), m_binding(*manager, name),
      m_driver(InlinometerDriverFactory::CreateInclinometerDriver(manager, name)), m_offset(GEO_UNSET)
{
  m_binding.BindPort("attitudeOutput", [this] { ProcessAttitudeUpdated(); });
  m_binding.BindStatus([this] { ProcessStatusUpdated(); });
  m_binding.Stream(downSampling);
}

SlopeSensor::~SlopeSensor()
{
  // The handlers capture this, so they are cut off before the members go.
  m_binding.Disconnect();
}

bool SlopeSensor::SetOffset(double offset)
{
  m_offset.store(offset);
  return true;
}

double SlopeSensor::GetOffset(bool)
{
  return m_offset.load();
}

void SlopeSensor::BuildXML(CXMLMachineFile& file)
{
  CSlopeSensor::BuildXML(file);
}

void SlopeSensor::UpdateParametersFromXML(CXMLMachineFile& file)
{
  CSlopeSensor::UpdateParametersFromXML(file);
}

CommsState SlopeSensor::GetCommsState()
{
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_driver->IsOnline() ? COMMS_CONNECTED : COMMS_DISCONNECTED;
}

bool SlopeSensor::UpdateSensorConfig()
{
  std::lock_guard<std::mutex> hold(m_mutex);
  const bool refreshed = m_binding.Component().Load();
  UpdateDriver();
  return refreshed;
}

// The caller must hold m_mutex; std::mutex is not recursive, so it cannot be taken again here.
void SlopeSensor::UpdateDriver()
{
  RenewInclinometerDriver(m_driver, m_binding.Manager(), m_binding.Name());
}

void SlopeSensor::ProcessAttitudeUpdated()
{
  McLib::OutputPort& port = *m_binding.Port();
  if (!port.HasData() || !port.GetField<bool>("status.pitch_valid"))
    return;
  // A pitch that is not a number or is infinite changes nothing, as one marked invalid.
  const float pitch = port.GetField<float>("pitch");
  if (!std::isfinite(pitch))
    return;
  // An offset still unset (2e-308) vanishes in the sum: with a pitch of 1.5 the slope is 1.5.
  NewSlope(m_offset.load() + pitch);
  SetSlopeValid(true);
}

void SlopeSensor::ProcessStatusUpdated()
{
  std::lock_guard<std::mutex> hold(m_mutex);
  UpdateDriver();
  SetSlopeValid(m_driver->IsOnline());
}

} // namespace mc
