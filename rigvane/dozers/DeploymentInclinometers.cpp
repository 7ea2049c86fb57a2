/*
 * Lets each inclinometer record add its components to a deployment through a combined enumerator,
 * which the last function builds, uses and frees within one call.
 */
#include "rigvane/dozers/DeploymentInclinometers.h"

#include "dovrel/mc/BusManagerInclinometers.h"
#include "dovrel/mc/ImuFactories.h"
#include "dovrel/mc/InclinometerEnumerator.h"
#include "pemrin/machinefile/XMLMountedSensorRecords.h"

#include <memory>

namespace mc {

CombinedInclinometerEnumerator* BusInclinometers(DeploymentManager& manager, bool withBoxImu)
{
  // The order here decides which source gets a record first, so an unconfigured record is matched
  // before the bus.
  auto* combined = new CombinedInclinometerEnumerator(new UnconfiguredInclinometer(), new BusManagerInclinometers(&manager));
  if (withBoxImu)
    combined->AddEnumerator(new EpsonEkfInclinometer());
  return combined;
}

void AddInclinometers(InclinometerEnumerator& enumerator, std::initializer_list<const XMLInclinometer*> records,
                      DeploymentSpecification& specification, InclinometerComponentName naming)
{
  for (const XMLInclinometer* record : records) {
    if (naming == InclinometerComponentName::Record) {
      enumerator.AddToDeployment(*record, specification);
    } else {
      // The caller's records are const, so the new name goes into a copy: a record "Tilt" mounted
      // on "Blade" adds its components under "Blade".
      XMLInclinometer renamed = *record;
      renamed.Name = renamed.MountedOn;
      enumerator.AddToDeployment(renamed, specification);
    }
  }
}

void AddBusInclinometers(DeploymentManager& manager, bool withBoxImu,
                         std::initializer_list<const XMLInclinometer*> records,
                         DeploymentSpecification& specification, InclinometerComponentName naming)
{
  // The enumerator comes back as an owning raw pointer; holding it here frees it even if adding a
  // record throws.
  const std::unique_ptr<InclinometerEnumerator> enumerator(BusInclinometers(manager, withBoxImu));
  AddInclinometers(*enumerator, records, specification, naming);
}

} // namespace mc
