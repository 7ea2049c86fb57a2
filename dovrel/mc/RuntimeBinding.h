// How a runtime sensor binds one component of the control box's runtime: the component's shared
// proxy from the deployment manager, one of its output ports with the sensor's data handler on
// the port's updated signal, optionally the sensor's status handler on the manager's status
// notification, and the port's data stream.
//
// The data handler runs on the manager's UDP receiver thread, inside the port's updated signal;
// that thread is the only one that stores the port's records, so every field a handler reads
// comes from the record that raised the signal. Owners call Disconnect first in their
// destructors: it waits for a handler that is running and keeps any later call out, so no
// handler runs while the owner is taken apart, and the binding may be deleted once it returns.
#pragma once

#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <shared_mutex>
#include <string>

namespace McLib {
class Component;
class OutputPort;
} // namespace McLib

namespace mc {

class DeploymentManager;

class RuntimeBinding {
public:
  RuntimeBinding(DeploymentManager& manager, const std::string& name);
  RuntimeBinding(const RuntimeBinding&) = delete;
  RuntimeBinding& operator=(const RuntimeBinding&) = delete;

  // Gets the output port and connects `handler` to its updated signal.
  void BindPort(const std::string& port, const std::function<void()>& handler);
  void BindStatus(const std::function<void()>& handler);
  // Asks the manager to stream the bound port.
  void Stream(std::int32_t downSampling);
  void Disconnect();

  McLib::Component& Component() const { return *m_component; }
  const std::shared_ptr<McLib::Component>& Shared() const { return m_component; }
  McLib::OutputPort* Port() const { return m_port; }
  DeploymentManager& Manager() const { return m_manager; }
  const std::string& Name() const { return m_name; }

  // The component's type as now known; a copy of the calling thread's own, since a status
  // refresh may change it meanwhile.
  const std::string& Type() const;
  // The component says "online" and runs.
  bool IsOnline() const;
  // The component's "connection/node_id" (0 without one), low 8 bits.
  std::uint8_t NodeID() const;
  // The component's "system/capabilities"; std::out_of_range "Property not found ..." without one.
  std::uint64_t Caps() const;

private:
  DeploymentManager& m_manager;
  const std::string m_name;
  std::shared_ptr<McLib::Component> m_component;
  McLib::OutputPort* m_port = nullptr;
  std::string m_portName;
  // Runs `handler` unless the binding was disconnected.
  std::function<void()> Guarded(const std::function<void()>& handler);

  // Shared by running handlers, taken whole by Disconnect. The handlers hold it with them, so a
  // signal still on its way once Disconnect has returned finds it closed even when the binding has
  // gone meanwhile.
  struct CallGate {
    std::shared_mutex lock;
    bool closed = false; // under lock
  };
  std::shared_ptr<CallGate> m_gate = std::make_shared<CallGate>();
  boost::signals2::scoped_connection m_portConnection;
  boost::signals2::scoped_connection m_statusConnection;
};

} // namespace mc
