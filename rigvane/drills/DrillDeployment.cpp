/*
 * Turns a drill record and a GPS record into a deployment for the control box, in a build step
 * that only fills the caller's outputs and an upload step that passes them to the manager. The
 * updater for later sensor changes is made separately from the same record. Both paths pick the
 * head's sensor through HeadTiltSensor, so they agree on which one is meant.
 */
#include "rigvane/drills/DrillDeployment.h"

#include "dovrel/mc/DeploymentManager.h"
#include "dovrel/mc/InclinometerEnumerator.h"
#include "dovrel/radio/McRadio.h"
#include "pemrin/machinefile/XMLBoomRecords.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "rigvane/dozers/DeploymentInclinometers.h"
#include "rigvane/dozers/SensorConfigUpdater.h"
#include "runtime_client/DeploymentSpecification.h"

#include <json/value.h>


namespace DrillDeployment {

namespace {

// Bit 0 of a head record's flags: the head tilts and carries its own tilt sensor.
constexpr WORD kTiltingHeadFlag = 0x0001;

} // namespace

mc::InclinometerEnumerator* InclinometerEnumerator(mc::DeploymentManager& manager)
{
  return mc::BusInclinometers(manager, false);
}

mc::InclinometerEnumerator* InclinometerEnumerator()
{
  return InclinometerEnumerator(mc::DeploymentManager::Instance());
}

// The result refers into `drill` itself, so the record must outlive every use of it.
const XMLInclinometer& HeadTiltSensor(const XMLDrill& drill)
{
  // A name match alone is not enough: with heads "A" (flags 0) and "A" (flags 1) and current head
  // "A", the first is passed over and the second's sensor returned.
  for (const XMLDrillHead& head : drill.Heads)
    if (head.Name == drill.CurrentHead && (head.Flags & kTiltingHeadFlag))
      return head.TiltSensor;
  return drill.HeadSensor;
}

bool BuildDeployment(mc::DeploymentManager& manager, const CString& sensorInput, const CString& controlType,
                     const XMLDrill& drill, const XMLGPS& gps, std::string& templateName,
                     mc::DeploymentSpecification& specification)
{
  // An object from the start: with nothing to add the box gets "{}" and keeps its template whole.
  specification.Load(Json::Value(Json::objectValue));
  // Cleared before the input check, so a refused call leaves an empty name and an empty object
  // rather than an earlier call's results.
  templateName.clear();
  if (sensorInput != kDostrelSlr4)
    return false;
  mc::AddBusInclinometers(manager, false,
                          {&drill.BodySensor, &drill.BoomSensor, &drill.SecondaryBoomSensor, &HeadTiltSensor(drill)},
                          specification);
  // The two receivers' numbers on the box.
  specification.ComponentProperties("mainGps")["system"]["suid"] = 0;
  specification.ComponentProperties("auxGps")["system"]["suid"] = 1;
  // Radio and control type choose independently: Atlas Copco with this radio gives
  // "atlascopco_dual_tcp_gps_m3tr9", while any other control type falls back to the drill pair.
  const bool fh915 = gps.Radio.RadioType == mc::CFH915::StaticIdentifier();
  if (controlType == kAtlasCopco)
    templateName = fh915 ? kAtlasCopcoDualFH915 : kAtlasCopcoDual;
  else
    templateName = fh915 ? kDrillDualFH915 : kDrillDual;
  return true;
}

bool UploadDeployment(mc::DeploymentManager& manager, const CString& sensorInput, const CString&,
                      const CString& controlType, const CString&, const XMLDrill& drill, const XMLGPS& gps)
{
  std::string templateName;
  mc::DeploymentSpecification specification;
  if (!BuildDeployment(manager, sensorInput, controlType, drill, gps, templateName, specification))
    return false;
  manager.AddToDeployment(templateName, specification);
  return true;
}

mc::SensorConfigUpdater* CreateSensorConfigUpdater(mc::DeploymentManager& manager, const CString& sensorInput,
                                                   const XMLDrill& drill)
{
  if (sensorInput != kDostrelSlr4)
    return nullptr;
  auto* updater = new mc::SensorConfigUpdater(&manager, InclinometerEnumerator(manager));
  updater->AddSensor(kBodySensor, drill.BodySensor);
  updater->AddSensor(kBoomSensor, drill.BoomSensor);
  updater->AddSensor(kSecondaryBoomSensor, drill.SecondaryBoomSensor);
  // The head is chosen here, once; a later change of CurrentHead needs a new updater.
  updater->AddSensor(kHeadSensor, HeadTiltSensor(drill));
  return updater;
}

} // namespace DrillDeployment
