// Fuzz target for the bus monitors' statuses the control box reports: the "devices" list of a
// bus monitor component, read into inclinometer candidates, which are named, given node ids,
// written into a record, rebuilt from it (with the same node id) and added to a deployment.
// Nothing may fault or throw, whatever the box sends.
//
// Input: the first byte chooses the monitor's connection ("canopen", "ble" or another); the rest
// is the status text.
// Seeds: `VELMORA_FUZZ_SEEDS=corpus dovrel_mc_tests` leaves the tests' statuses in
// corpus/bus-monitor-status.
#include "dovrel/mc/BusManagerInclinometers.h"
#include "dovrel/mc/DeploymentManager.h"
#include "dovrel/fuzz/FuzzManager.h"
#include "platform/base/CodePage.h"
#include "runtime_client/Component.h"
#include "runtime_client/DeploymentSpecification.h"
#include "runtime_client/Json.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size < 1)
    return 0;
  static const char* const kConnections[] = {"canopen", "ble", "serial"};
  const McLib::ComponentInfo info("canbus", "bus_monitor", kConnections[data[0] % 3]);
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  Json::Value status;
  if (!McLib::ParseJson(text, status))
    return 0;
  // The record holds wide text: only a status in UTF-8 (as the box sends it) can come back from a
  // record byte for byte, and so with the same node id.
  const bool utf8 = platform::ToUtf8(platform::FromUtf8(text)) == text;
  std::shared_ptr<McLib::Component> monitor = dovrelfuzz::OfflineManager().GetComponent("canbus");
  monitor->SetStatus(status);
  mc::InclinometerFactoryList list;
  mc::BusManagerInclinometers::AppendMonitorDevices(list, &dovrelfuzz::OfflineManager(), info, *monitor);
  mc::BusManagerInclinometers source(&dovrelfuzz::OfflineManager());
  for (const auto& factory : list.items) {
    const int id = factory->GetNodeID();
    (void)factory->GetDisplayName();
    XMLInclinometer record;
    factory->WriteConfig("fuzz_inclinometer", record);
    auto rebuilt = source.FactoryFromConfig(record);
    if (!rebuilt || (utf8 && rebuilt->GetNodeID() != id))
      __builtin_trap();
    mc::DeploymentSpecification specification;
    rebuilt->AddToDeployment("fuzz_inclinometer", specification);
  }
  return 0;
}
