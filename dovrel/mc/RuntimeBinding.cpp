/*
 * Ties a sensor's handlers to a component's port and to the manager's status signal, each wrapped
 * in a gate that Disconnect closes.
 */
#include "dovrel/mc/RuntimeBinding.h"

#include "dovrel/mc/DeploymentManager.h"
#include "dovrel/mc/InclinometerDriver.h"

#include "runtime_client/Component.h"

namespace mc {

RuntimeBinding::RuntimeBinding(DeploymentManager& manager, const std::string& name)
    : m_manager(manager), m_name(name), m_component(manager.GetComponent(name))
{
}

void RuntimeBinding::BindPort(const std::string& port, const std::function<void()>& handler)
{
  m_portName = port;
  // The port is stored before the handler is connected, since the handler may run at once and ask
  // for Port().
  m_port = m_component->OutputPort(port);
  m_portConnection = m_port->ConnectUpdated(Guarded(handler));
}

void RuntimeBinding::BindStatus(const std::function<void()>& handler)
{
  m_statusConnection = m_manager.StatusUpdated.connect(Guarded(handler));
}

void RuntimeBinding::Stream(std::int32_t downSampling)
{
  m_manager.EnableDataStream(m_name, m_portName, downSampling);
}

std::function<void()> RuntimeBinding::Guarded(const std::function<void()>& handler)
{
  // The shared hold lets data and status handlers run side by side. A handler must not call
  // Disconnect, which would wait for that handler's own hold.
  return [gate = m_gate, handler] {
    std::shared_lock<std::shared_mutex> hold(gate->lock);
    if (!gate->closed)
      handler();
  };
}

void RuntimeBinding::Disconnect()
{
  m_portConnection.disconnect();
  m_statusConnection.disconnect();
  std::unique_lock<std::shared_mutex> hold(m_gate->lock);
  m_gate->closed = true;
}

const std::string& RuntimeBinding::Type() const
{
  thread_local std::string type;
  // The next Type() call on this thread, for whichever binding, overwrites the returned text.
  type = m_component->Type();
  return type;
}

bool RuntimeBinding::IsOnline() const
{
  return ComponentReportsOnline(*m_component);
}

std::uint8_t RuntimeBinding::NodeID() const
{
  // A node id of 300 comes out as 44.
  return static_cast<std::uint8_t>(PropertyOr<int>(*m_component, "connection/node_id", 0));
}

std::uint64_t RuntimeBinding::Caps() const
{
  return PropertyOrThrow<std::uint64_t>(*m_component, "system/capabilities");
}

} // namespace mc
