// The laser receiver when a component of the control box's runtime serves it: the hub receiver's
// interface (its raw height and status words, their decoding, its data event and handle) fed
// from the component's output port "output". Online follows the component's status "online"
// alone. The port's handler runs on the deployment manager's UDP receiver thread.
#pragma once

#include "dovrel/vendrak/HandlerGuard.h"
#include "dovrel/vendrak/HobriskSensor.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <mutex>
#include <string>

namespace McLib {
class Component;
class OutputPort;
} // namespace McLib

namespace mc {

class DeploymentManager;

class Hobrisk : public vendrak::CHobriskSensor {
public:
  // `manager` null: the process's deployment manager.
  explicit Hobrisk(const std::string& componentName, DeploymentManager* manager = nullptr);
  ~Hobrisk() override;

  std::uint8_t GetSensorID() const override { return 255; } // no hub UID
  std::uint64_t GetCaps() const override { return 0; }
  const std::string& GetName() const override;
  bool IsOnline() override;
  void SetSensorInUse() override {}

private:
  void ProcessDataUpdate();

  std::shared_ptr<McLib::Component> m_component;
  McLib::OutputPort* m_port = nullptr;
  // The handler runs on the manager's receiver thread; the destructor waits for a running one.
  vendrak::HandlerGuard m_handler;
  boost::signals2::scoped_connection m_connection;
  std::mutex m_mutex;
};

} // namespace mc
