// Inclinometer candidates from two sources. The bus-manager source lists the inclinometers the
// bus monitors of the control box's runtime report on their buses (CANopen, Bluetooth LE or
// others); each gets a node id that stays the same for the same device (its CANopen node id, or
// a CRC-32 of its connection text), is written into the inclinometer record with its bus
// monitor, type and connection, and is deployed as a component that is a peer of its monitor.
// The hub source lists the sensor hub's inclinometers, which are configured on the hub itself
// and add nothing to a deployment. vendrak_common gives other code a hub-kind-guarded way to
// the hub's inclinometers.
#pragma once

#include "dovrel/mc/InclinometerEnumerator.h"
#include "pemrin/machinefile/XMLMountedSensorRecords.h"

#include <json/value.h>

#include <string>
#include <vector>

namespace vendrak {
class CInclinometerSensor;
struct SensorInfo;
} // namespace vendrak

namespace McLib {
class Component;
struct ComponentInfo;
} // namespace McLib

namespace mc {

class DeploymentManager;

class BusManagerInclinometers : public InclinometerEnumerator {
public:
  explicit BusManagerInclinometers(DeploymentManager* manager) : m_manager(manager) {}

  using InclinometerEnumerator::AvailableInclinometers;
  // The "kelvrun" and "kelvrund" devices of every "bus_monitor" component, in list order.
  InclinometerFactoryList AvailableInclinometers() override;
  // The factory of a record whose FactoryType is "mclib:bus_monitor", from its Config.
  InclinometerFactoryPtr FactoryFromConfig(const XMLInclinometer& record) override;

  // Appends a factory for each "kelvrun" and "kelvrund" device of the bus monitor's last
  // status ("devices"), read under the monitor's lock; a status of another shape lists none.
  static void AppendMonitorDevices(InclinometerFactoryList& list, DeploymentManager* manager,
                                   const McLib::ComponentInfo& info, const McLib::Component& monitor);

private:
  DeploymentManager* m_manager;
};

class BusManagerInclinometerFactory : public InclinometerFactory {
public:
  BusManagerInclinometerFactory(const XMLInclinometer& record, DeploymentManager* manager, std::string busMonitor,
                                std::string componentType, std::string connectionType, Json::Value connection);

  int GetNodeID() const override;
  std::string GetDisplayName() const override;
  // Also reads the runtime inclinometer of that name for its filter level and orientation.
  void WriteConfig(const std::string& name, XMLInclinometer& record) override;
  void AddToDeployment(const std::string& name, DeploymentSpecification& specification) override;

  // The text a node id is hashed from, for connections other than CANopen.
  std::string NodeIdText() const;

private:
  XMLInclinometer m_record;
  DeploymentManager* m_manager;
  std::string m_busMonitor;
  std::string m_componentType;
  std::string m_connectionType;
  Json::Value m_connection;
};

class VendrakInclinometers : public InclinometerEnumerator {
public:
  using InclinometerEnumerator::AvailableInclinometers;
  // The hub's attitude sensors with a node id, in list order; asks the hub.
  InclinometerFactoryList AvailableInclinometers() override;
  InclinometerFactoryPtr FactoryFromConfig(const XMLInclinometer& record) override;
};

class VendrakInclinometerFactory : public InclinometerFactory {
public:
  explicit VendrakInclinometerFactory(const vendrak::SensorInfo& entry);
  // "Saved" with the record's node id.
  explicit VendrakInclinometerFactory(const XMLInclinometer& record);

  int GetNodeID() const override { return m_nodeId; }
  std::string GetDisplayName() const override;
  // The hub inclinometer's identity and configuration; the record unchanged when the hub no
  // longer has it.
  void WriteConfig(const std::string& name, XMLInclinometer& record) override;
  void AddToDeployment(const std::string&, DeploymentSpecification&) override {}

private:
  int m_nodeId;
  std::string m_text;
};

// The CRC-32 (reflected, polynomial 0x04C11DB7) of a text's bytes with bit 30 cleared.
int BusNodeIdHash(const std::string& text);

} // namespace mc

// Hub-kind-guarded ways to the sensor hub's inclinometers: only the kind "Vendrak" (exactly)
// reaches the hub; any other kind gives null or leaves the list as it was.
namespace vendrak_common {

vendrak::CInclinometerSensor* GetInclinometerByNodeID(const std::wstring& hubKind, int nodeId);
vendrak::CInclinometerSensor* GetInclinometerByNodeID(const std::wstring& hubKind, XMLInclinometer& record);
void GetAttitudeSensorInfoList(const std::wstring& hubKind, std::vector<vendrak::SensorInfo>& list);

} // namespace vendrak_common
