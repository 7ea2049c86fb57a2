// The asphalt compaction values of a roller when a component of the control box's runtime serves
// them: the hub interface CAsphaltCompactionSensor fed from the component's output port
// "asphaltCompactionDataOutput". Online follows the component's run state (Running); the port's
// handler runs on the deployment manager's UDP receiver thread, the status handler on its
// control thread.
#pragma once

#include "dovrel/vendrak/CompactionSensor.h"
#include "dovrel/vendrak/HandlerGuard.h"

#include <boost/signals2/connection.hpp>

#include <atomic>
#include <memory>
#include <string>

namespace McLib {
class Component;
class OutputPort;
} // namespace McLib

namespace mc {

class DeploymentManager;

class CompactionSensor : public vendrak::CAsphaltCompactionSensor {
public:
  // `manager` null: the process's deployment manager.
  CompactionSensor(const std::string& componentName, DeploymentManager* manager);
  ~CompactionSensor() override;

  // The same for every instance: no hub UID.
  std::uint8_t GetSensorID() const override { return 200; }
  std::uint64_t GetCaps() const override { return 0; }
  const std::string& GetName() const override { return m_name; }
  const std::string& GetType() const override { return m_type; }
  // No use is noted: nothing is streamed on demand.
  bool IsOnline() override { return m_online.load(); }
  void SetSensorInUse() override {}

  // The port's handler: the port's record becomes the eight quantities.
  void ProcessDataUpdated();
  // The manager's status handler: online while the component runs.
  void ProcessStatusUpdated();

private:
  const std::string m_name;
  const std::string m_type;
  DeploymentManager* m_manager;
  std::shared_ptr<McLib::Component> m_component;
  McLib::OutputPort* m_port = nullptr;
  // The handlers run on the manager's threads; the destructor waits for a running one.
  vendrak::HandlerGuard m_handlers;
  boost::signals2::scoped_connection m_dataConnection;
  boost::signals2::scoped_connection m_statusConnection;
  std::atomic<bool> m_online{false};
};

} // namespace mc
