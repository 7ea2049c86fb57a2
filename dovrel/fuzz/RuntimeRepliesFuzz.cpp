// Fuzz target for the readers of the component runtime's JSON replies on the control box side:
// the fuzzer's text answers every request, so it is read as the component list and the statuses
// and states of all components (by the factory the deployment manager's control thread
// refreshes), as one component's description and status, as a firmware version, and through the
// machine-control readers of statuses and operation results (online and running flags, the
// receivers' and elevation sensor's online member, the bus monitor's device list, a receiver's
// almanac, the tractor options' reply). A reply of any shape must be read or refused,
// never fault and never throw: the control thread and the sensors' handlers run these readers.
//
// Seeds: `VELMORA_FUZZ_SEEDS=corpus runtime_client_tests` leaves the component lists and type
// lists of the wrong shape that the factory's tests script in corpus/runtimereplies_fuzz.
#include "dovrel/mc/AuxGPS.h"
#include "dovrel/mc/BusManagerInclinometers.h"
#include "dovrel/mc/DeploymentManager.h"
#include "dovrel/mc/InclinometerDriver.h"
#include "dovrel/mc/InclinometerEnumerator.h"
#include "dovrel/mc/JdOptions.h"
#include "dovrel/mc/RuntimeStatus.h"
#include "dovrel/tests/support/NullFileTransfer.h"
#include "runtime_client/Component.h"
#include "runtime_client/ComponentFactory.h"
#include "runtime_client/Json.h"
#include "runtime_client/fuzz/FuzzClient.h"

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

mc::DeploymentManager::Settings Offline()
{
  mc::DeploymentManager::Settings settings;
  settings.address = "127.0.0.1";
  settings.restPort = 9; // never asked: the readers below go through the fuzz client
  settings.open = false;
  return settings;
}

// The control thread's refreshes, and the readers of each listed component.
void ReadFactory(rcfuzz::FuzzClient& client, mc::DeploymentManager& manager)
{
  McLib::ComponentFactory factory(&client);
  const std::shared_ptr<McLib::Component> monitor = factory.GetComponent("canopen_bm");
  factory.Refresh();
  factory.RefreshStatuses();
  factory.RefreshStates();
  factory.ComponentTypes();
  factory.ComponentTypesByOutputPort("Position");
  for (const McLib::ComponentInfo& info : factory.AvailableComponents()) {
    const std::shared_ptr<McLib::Component> component = factory.GetComponent(info.name);
    (void)mc::ComponentReportsOnline(*component);
    (void)mc::ComponentStateRunning(*component);
    McLib::ComponentDevices devices(component);
  }
  mc::InclinometerFactoryList list;
  mc::BusManagerInclinometers::AppendMonitorDevices(
      list, &manager, McLib::ComponentInfo("canopen_bm", "bus_monitor", "canopen"), *monitor);
}

// One component's own requests: its description, its status, an operation's result.
void ReadComponent(rcfuzz::FuzzClient& client)
{
  McLib::Component component("mainGps", &client);
  component.Load();
  component.RefreshStatus();
  (void)mc::ComponentReportsOnline(component);
  (void)mc::ComponentStateRunning(component);
  (void)mc::StatusReportsOnline(component.GetStatus());
  component.Start();
  Json::Value result;
  if (component.CallOperationWithResult("getAlmanac", Json::Value(), result))
    (void)mc::RuntimeAlmanac(result);
  mc::CJdOptions options(std::make_shared<McLib::Component>("jd_options", &client));
  UniversalOAF::Status status = 0;
  UniversalOAF::MachineType machine = 0;
  UniversalOAF::ControlType control = 0;
  if (options.GetOptions(status, machine, control) && (status < 0 || status > 2))
    __builtin_trap(); // the options' status is one of the three the reply's text may give
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static mc::DeploymentManager manager(Offline(), std::make_unique<dovreltest::NullFileTransfer>());
  const std::string text(reinterpret_cast<const char*>(data), size);
  rcfuzz::FuzzClient client(text);
  ReadFactory(client, manager);
  ReadComponent(client);
  std::string name;
  std::int32_t major = 0, minor = 0, patch = -1;
  mc::DeploymentManager::ParseFirmwareVersion(text, name, major, minor, patch);
  return 0;
}
