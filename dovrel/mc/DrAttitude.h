// The heading of a dead-reckoning attitude the control box's runtime computes, behind the
// heading sensor base: the named component's "attitudeOutput" gives heading, roll and pitch;
// the sensor is online while the component "body_attitude_ekf" runs. Nothing is bound until
// OpenComms.
#pragma once

#include "dovrel/sensor/HeadingSensor.h"
#include "dovrel/vendrak/HandlerGuard.h"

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

class CDrAttitude : public CHeadingSensor {
public:
  // `manager` null: the process's deployment manager.
  explicit CDrAttitude(const std::string& name, DeploymentManager* manager = nullptr);
  ~CDrAttitude() override;

  // Binds the named component's attitude port; false, nothing bound, when it or
  // "body_attitude_ekf" is missing.
  bool OpenComms() override;
  bool CloseComms() override { return true; }
  CString Identifier() const override { return L"DeadReckonningAttitude"; }
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  bool Online() const override;

  // The last roll and pitch (radians), stored with the heading.
  double GetRoll() const;
  double GetPitch() const;

private:
  void ProcessAttitudeUpdated(McLib::OutputPort& port);
  DeploymentManager& Manager() const;

  const std::string m_name;
  DeploymentManager* m_manager;
  double m_roll = 0.0;  // under the heading lock
  double m_pitch = 0.0; // under the heading lock
  // The handler runs on the manager's receiver thread; the destructor waits for a running one.
  vendrak::HandlerGuard m_handler;
  boost::signals2::scoped_connection m_connection;
  // OpenComms replaces the references while Online reads them on other threads.
  mutable std::mutex m_referenceLock;
  std::shared_ptr<McLib::Component> m_component; // under m_referenceLock
  std::shared_ptr<McLib::Component> m_ekf;       // under m_referenceLock
};

} // namespace mc
