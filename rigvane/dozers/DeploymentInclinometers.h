// The inclinometer records of a control-box deployment, shared by the machine families'
// deployment functions: the sources a record is recognised by (an unconfigured record, the box's
// sensor bus and, on boxes that carry one, the box's own filtered IMU), and the step that lets
// each record add the components of the source that recognises it (none when none does).
//
// Stateless; the enumerators handed out are the caller's.
#pragma once

#include "dovrel/mc/InclinometerEnumerator.h"

#include <initializer_list>

struct XMLInclinometer;

namespace mc {

class DeploymentManager;
class DeploymentSpecification;

// The name a record's components are added under.
enum class InclinometerComponentName {
  Record,    // the record's own name
  MountedOn, // the part the inclinometer is mounted on
};

// A new enumerator of the box's bus inclinometers after the unconfigured record, with
// `withBoxImu` the box's own filtered IMU after them; more sources may be added after those.
CombinedInclinometerEnumerator* BusInclinometers(DeploymentManager& manager, bool withBoxImu);

// Each record, in order, adds the components of the first source of `enumerator` that
// recognises it.
void AddInclinometers(InclinometerEnumerator& enumerator, std::initializer_list<const XMLInclinometer*> records,
                      DeploymentSpecification& specification,
                      InclinometerComponentName naming = InclinometerComponentName::Record);

// The same through a new BusInclinometers enumerator, released before the function returns.
void AddBusInclinometers(DeploymentManager& manager, bool withBoxImu,
                         std::initializer_list<const XMLInclinometer*> records,
                         DeploymentSpecification& specification,
                         InclinometerComponentName naming = InclinometerComponentName::Record);

} // namespace mc
