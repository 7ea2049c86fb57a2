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

  DeploymentManager* m_manager;
  std::shared_ptr<McLib::Component> m_component;
  McLib::OutputPort* m_dataPort = nullptr;
  McLib::OutputPort* m_metadataPort = nullptr;
  boost::signals2::scoped_connection m_dataConnection;
  boost::signals2::scoped_connection m_metadataConnection;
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
