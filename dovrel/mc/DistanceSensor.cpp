/*
 * Feeds one distance value from a component's "distanceOutput" port, leaving connections, online
 * state, caps and node id to m_binding.
 */
#include "dovrel/mc/DistanceSensor.h"

#include "runtime_client/Component.h"
#include "runtime_client/DataPorts.h"

namespace mc {

DistanceSensor::DistanceSensor(const std::string& name, DeploymentManager* manager, std::int32_t downSampling)
    : m_binding(*manager, name)
{
  Bind(downSampling);
}

// Binds nothing and drops the factor: Bind must be called later with it. The manager must not be
// null in either constructor.
DistanceSensor::DistanceSensor(const std::string& name, DeploymentManager* manager, std::int32_t, Deferred)
    : m_binding(*manager, name)
{
}

void DistanceSensor::Bind(std::int32_t downSampling)
{
  m_binding.BindPort("distanceOutput", [this] { ProcessDistanceUpdated(); });
  m_binding.BindStatus([this] { ProcessStatusUpdated(); });
  m_binding.Stream(downSampling);
}

DistanceSensor::~DistanceSensor()
{
  // The handlers capture this, so they are disconnected before the members go.
  m_binding.Disconnect();
}

std::uint64_t DistanceSensor::GetCaps() const
{
  return m_binding.Caps();
}

bool DistanceSensor::IsOnline()
{
  return m_binding.IsOnline();
}

std::uint8_t DistanceSensor::GetNodeID() const
{
  return m_binding.NodeID();
}

void DistanceSensor::ProcessStatusUpdated() {}

void DistanceSensor::ProcessDistanceUpdated()
{
  ReadDistance();
}

bool DistanceSensor::ReadDistance()
{
  // Needs a bound port. Without data it returns false and keeps the stored distance.
  McLib::OutputPort& port = *m_binding.Port();
  if (!port.HasData())
    return false;
  StoreDistance(port.GetField<double>("distance"));
  return true;
}

} // namespace mc
