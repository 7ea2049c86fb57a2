// mc::SensorConfigUpdater: the inclinometer choice of a machine's control-box sensors, handed out
// by the deployment functions of the machine families (the dozer's among them). It collects the
// inclinometer records of the machine's sensors, keeps for each sensor name the driver factory
// that serves it, lists the inclinometers the control box offers now, lets its user pick one for
// a sensor and writes the chosen driver back into a sensor's record.
//
// Not thread-safe: one user (a setup page) at a time. The factories are shared with the lists
// they came from.
#pragma once

#include "dovrel/mc/InclinometerEnumerator.h"
#include "pemrin/machinefile/XMLMountedSensorRecords.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class VU21ComboBox;

namespace mc {

class DeploymentManager;

class SensorConfigUpdater {
public:
  // Takes ownership of `enumerator` (also when construction fails); `manager` is not owned.
  SensorConfigUpdater(DeploymentManager* manager, InclinometerEnumerator* enumerator);
  ~SensorConfigUpdater();
  SensorConfigUpdater(const SensorConfigUpdater&) = delete;
  SensorConfigUpdater& operator=(const SensorConfigUpdater&) = delete;

  // Keeps a copy of the record and stores, under the name, the factory that wrote it (replacing
  // an earlier one; none when no source recognises the record).
  void AddSensor(const std::string& name, const XMLInclinometer& record);
  // The inclinometers offered now, plus those the collected records name that are not found.
  void RefreshAvailable();
  // Stores the factory at `position` of the available list under the name; a position past the
  // end of the list leaves the name's factory as it was.
  void SelectFactory(const std::string& name, unsigned int position);
  // Lets the name's factory fill the record; without one the record is reset: no type, no
  // configuration items, node id 0.
  void ApplyConfiguration(const std::string& name, XMLInclinometer& record);
  // Empties the combo and lists the available inclinometers (node id as item data; a node in use
  // shows its roles after the name), selecting the one of `nodeId`, else the first item.
  void FillPicker(VU21ComboBox& combo, int nodeId);

  DeploymentManager* Manager() const { return m_manager; }
  const InclinometerFactoryList& Available() const { return m_available; }
  // The factory stored under the name; null when none.
  InclinometerFactoryPtr FactoryOf(const std::string& name) const;
  const std::vector<XMLInclinometer>& Records() const { return m_records; }

private:
  DeploymentManager* m_manager;
  std::unique_ptr<InclinometerEnumerator> m_enumerator;
  InclinometerFactoryList m_available;
  std::map<std::string, InclinometerFactoryPtr> m_factories;
  std::vector<XMLInclinometer> m_records;
};

} // namespace mc
