// The runtime plumbing of a station whose instrument a component of the control box's runtime
// drives: the runtime sensor that binds the component's data port and metadata (info) port, the
// records last read from both, which components were opened, the component's state and
// operations, and its link configuration (the instrument's MAC address and authorisation code).
//
// Threads: the handlers (Sensor, SensorInfo and the Process operations a station overrides) run
// on the runtime client's port-data thread; Update, the readers and the operations run on any
// thread. The records are kept as whole copies under their own locks. A station ends its connect
// thread (it binds the handlers), then calls DisconnectSensor: no handler runs as it is destroyed.
#pragma once

#include "dovrel/mc/Sensor.h"
#include "dovrel/mc/SensorData.h"
#include "dovrel/mc/SharedRecord.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Json {
class Value;
}
namespace McLib {
class Component;
class OutputPort;
} // namespace McLib

namespace mc {

class DeploymentManager;

// The link configuration of a runtime total station.
struct CLPSConfiguration {
  std::string macAddress;
  std::string authCode;
};

// What a configuration read gives for properties the component does not have. The code is a
// setting with this default, never logged or shown.
struct CLPSConfigurationDefaults {
  std::string macAddress = "00:00:00:00:00:00";
  std::string authCode = "9382";
};

template <class SensorT, class Data, class Configuration> class CSensorSystem {
public:
  // `manager` null: the process's deployment manager.
  explicit CSensorSystem(DeploymentManager* manager = nullptr) : m_sensor(manager) {}
  virtual ~CSensorSystem() { DisconnectSensor(); }
  CSensorSystem(const CSensorSystem&) = delete;
  CSensorSystem& operator=(const CSensorSystem&) = delete;

  // Opens the sensor on the component with the ports "<data>Output" and "<info>Output", the data
  // port's packets to Sensor and the info port's to SensorInfo; records whether it was found.
  bool OpenSensor(const std::string& component, const std::string& dataPort, const std::string& infoPort);
  bool HasSensor(const std::string& component) const;
  // Reads both records from the sensor into the members, without callbacks.
  void Update();
  virtual void Sensor();
  virtual void SensorInfo() { ProcessSensorInfo(); }
  virtual void ProcessSensor(const Data&) {}
  virtual void ProcessSensorInfo() {}
  // A freshly read info record (the member is refreshed too).
  Data GetInfo();
  // The members, copied whole.
  Data GetData() const { return m_record.Copy(); }
  CSensorData GetPositionRecord() const { return m_position.Copy(); }
  // The member record, for a reader that copies it under its lock (a diagnostics page).
  const CSharedRecord<Data>* GetSensorData() const { return &m_record; }
  bool HasData() const { return m_position.Copy().hasData; }
  // The position record's grid point ("x" northing, "y" easting, "z" elevation).
  virtual bool GetSensor(geo_nee& out);
  // The component runs and says "online".
  virtual bool IsOnline() const { return m_bound.load() && m_sensor.IsOnline(); }
  // The component's operation; true when the runtime answers with a 2xx status.
  virtual bool CallOperation(const std::string& name, const Json::Value& parameter);
  void Start();
  void Stop();
  std::shared_ptr<McLib::Component> GetComponent() const
  {
    return m_bound.load() ? m_sensor.Component() : nullptr;
  }
  McLib::OutputPort* GetInfoPort() const { return m_bound.load() ? m_sensor.MetadataPort() : nullptr; }
  // Writes "connection/mac_address" and "connection/auth_code"; nothing without a component.
  void ConfigureSensor(const Configuration& configuration);
  // Reads them, with the defaults for absent properties; nothing without a component.
  void GetSensorConfiguration(Configuration& configuration) const;
  void SetConfigurationDefaults(const CLPSConfigurationDefaults& defaults) { m_defaults = defaults; }
  DeploymentManager& Deployment() const { return m_sensor.Deployment(); }

protected:
  void DisconnectSensor() { m_sensor.Disconnect(); }
  SensorT& RuntimeSensor() { return m_sensor; }

private:
  SensorT m_sensor;
  // Set once an open bound the sensor: the connect thread binds it while other threads may ask,
  // and the sensor is read only after this flag says the binding is complete. (A station binds
  // one component; another one, after a new component name, is bound by the next connect.)
  std::atomic<bool> m_bound{false};
  CSharedRecord<Data> m_record;
  CSharedRecord<CSensorData> m_position;
  mutable std::mutex m_openedLock;
  std::map<std::string, bool> m_opened; // under m_openedLock
  CLPSConfigurationDefaults m_defaults;
};

} // namespace mc
