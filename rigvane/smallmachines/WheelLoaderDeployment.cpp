/*
 * Builds the wheel loader's deployment for the control box and makes the inclinometer enumerators
 * and sensor updaters that go with it. An upload runs one way: the input, interface and model are
 * checked, the document is loaded, the record's inclinometers are added, and the result goes to
 * the deployment manager. The updater factories check the position input first, then wrap one of
 * the enumerators made here. The functions keep no state between calls and hand their objects back
 * as raw pointers.
 */
#include "rigvane/smallmachines/WheelLoaderDeployment.h"

#include "dovrel/mc/DeploymentManager.h"
#include "dovrel/mc/ImuFactories.h"
#include "dovrel/mc/InclinometerEnumerator.h"
#include "pemrin/machinefile/XMLBoomRecords.h"
#include "rigvane/dozers/DeploymentInclinometers.h"
#include "rigvane/dozers/SensorConfigUpdater.h"
#include "runtime_client/DeploymentSpecification.h"

namespace WheelLoaderDeployment {

bool UploadDeployment(mc::DeploymentManager& manager, const CString& positionInput, const CString& controlInterface,
                      const CString& controlBoxModel, const XMLWheelLoader& record)
{
  mc::DeploymentSpecification specification;
  // The comparison is exact and case-sensitive, so both strings must match the constants letter
  // for letter.
  if (positionInput != kControlBoxInput || controlInterface != kControlBoxInterface)
    return false;
  // The plus-one box's document (its valve and bucket controller) is not loaded: nothing to send.
  if (controlBoxModel == kPlusOneModel || !specification.LoadFromResource(kDeploymentResource))
    return false;
  // Each inclinometer as a component named after the part it is mounted on.
  mc::AddBusInclinometers(manager, false, {&record.BodySensor, &record.BoomSensor, &record.BucketSensor},
                          specification, mc::InclinometerComponentName::MountedOn);
  // The upload comes last because the specification must already hold the document and the
  // inclinometers; a refused input or a failed load has returned before this point.
  manager.UploadDeployment(specification);
  return true;
}

mc::InclinometerEnumerator* InclinometerEnumerator()
{
  return InclinometerEnumerator(mc::DeploymentManager::Instance());
}

mc::InclinometerEnumerator* InclinometerEnumerator(mc::DeploymentManager& manager)
{
  return mc::BusInclinometers(manager, false);
}

mc::InclinometerEnumerator* EbriskEnumerator()
{
  auto* combined = new mc::CombinedInclinometerEnumerator(new mc::UnconfiguredInclinometer(), new mc::EbriskInclinometer());
  // The combined enumerator takes two sources when it is built; the third is added afterwards,
  // which puts the simulator last.
  combined->AddEnumerator(new mc::BucketSimulator());
  return combined;
}

mc::InclinometerEnumerator* BucketSimulatorEnumerator()
{
  return new mc::CombinedInclinometerEnumerator(new mc::UnconfiguredInclinometer(), new mc::BucketSimulator());
}

mc::SensorConfigUpdater* CreateInclinometerSensorConfigUpdater(mc::DeploymentManager& manager,
                                                               const CString& positionInput,
                                                               const XMLWheelLoader& record)
{
  if (positionInput != kControlBoxInput)
    return nullptr;
  // The enumerator is made on the same manager that the updater works on, not on the process-wide
  // one.
  auto* updater = new mc::SensorConfigUpdater(&manager, InclinometerEnumerator(manager));
  updater->AddSensor(kBodySensorName, record.BodySensor);
  updater->AddSensor(kBoomSensorName, record.BoomSensor);
  updater->AddSensor(kBucketSensorName, record.BucketSensor);
  return updater;
}

mc::SensorConfigUpdater* CreateEbriskSensorConfigUpdater(mc::DeploymentManager& manager, const CString& positionInput,
                                                         const XMLWheelLoader&)
{
  if (positionInput != kControlBoxInput)
    return nullptr;
  return new mc::SensorConfigUpdater(&manager, EbriskEnumerator());
}

mc::SensorConfigUpdater* CreateBucketSimulatorConfigUpdater(mc::DeploymentManager& manager,
                                                            const CString& positionInput, const XMLWheelLoader&)
{
  if (positionInput != kControlBoxInput)
    return nullptr;
  return new mc::SensorConfigUpdater(&manager, BucketSimulatorEnumerator());
}

} // namespace WheelLoaderDeployment
