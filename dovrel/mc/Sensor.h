// The base of the sensors whose data a component of the control box's runtime produces: it binds
// one component and up to two of its output ports (data and metadata, "<prefix>Output"), asks the
// deployment manager to stream them, connects the caller's handlers to their updated signals and
// turns the ports' records into value records.
//
// The handlers run on the deployment manager's UDP receiver thread and must not block. The
// readers run on any thread; each reads one port at a time, and all the fields it returns come
// from one record of that port.
#pragma once

#include "dovrel/mc/SensorData.h"

#include <boost/signals2/connection.hpp>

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

class CSensor {
public:
  // `manager` null: the process's deployment manager (`DeploymentManager::Instance`).
  explicit CSensor(DeploymentManager* manager = nullptr);
  virtual ~CSensor();
  CSensor(const CSensor&) = delete;
  CSensor& operator=(const CSensor&) = delete;

  bool Bind(const std::string& component, const std::string& dataPrefix, const std::string& metadataPrefix);
  bool Open(const std::string& component, const std::string& dataPrefix, const std::string& metadataPrefix,
            const std::function<void()>& dataHandler, const std::function<void()>& metadataHandler);
  bool IsOnline() const;
  // Disconnects both handlers: waits for one that is running and keeps any later call out, so an
  // owner calls it first in its destructor and no handler runs while the owner is taken apart.
  void Disconnect();

  // The bound component (null before a bind found it), its metadata port (null without one) and
  // the deployment manager the sensor asks.
  std::shared_ptr<McLib::Component> Component() const { return m_component; }
  McLib::OutputPort* MetadataPort() const { return m_metadataPort; }
  DeploymentManager& Deployment() const { return Manager(); }

  CSensorData ReadSensorData() const;
  CSensorData ReadAttitudeData() const;
  CSensorData ReadPositionData() const;
  CDravikAttitudeData ReadDravikAttitudeData() const;
  CLPSPositionData ReadLPSPositionData() const;

protected:
  DeploymentManager& Manager() const;

private:
  // Whether the component runs and its status says "online": true (a status of another kind
  // counts as false).
  bool ComponentOnline() const;
  // Runs `handler` unless the sensor was disconnected.
  std::function<void()> Guarded(const std::function<void()>& handler);

  DeploymentManager* m_manager;
  std::shared_ptr<McLib::Component> m_component;
  McLib::OutputPort* m_dataPort = nullptr;
  McLib::OutputPort* m_metadataPort = nullptr;
  boost::signals2::scoped_connection m_dataConnection;
  boost::signals2::scoped_connection m_metadataConnection;
  std::shared_ptr<std::shared_mutex> m_callLock = std::make_shared<std::shared_mutex>(); // shared by running handlers
  std::shared_ptr<bool> m_closed = std::make_shared<bool>(false);                          // under m_callLock
};

class CPositionSensor : public CSensor {
public:
  using CSensor::CSensor;
};

class CLPSPositionSensor : public CPositionSensor {
public:
  using CPositionSensor::CPositionSensor;
};

} // namespace mc
