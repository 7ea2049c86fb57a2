// Fuzz target for what the runtime sensors and the deployment manager read from the control
// box: a port's data-type description and record (as a received datagram leaves them in the
// port), read by every reader of a sensor bound to that port; and the JSON replies the runtime
// gives, read as a firmware version and as a component status ("online"). Nothing may fault or
// throw, whatever the box sends.
//
// Input: the first byte chooses. Even: the data-type description, a NUL, the record bytes. Odd: the
// reply text.
// Seeds: `VELMORA_FUZZ_SEEDS=corpus dovrel_tests` leaves the tests' inputs in corpus/runtime-sensor.
#include "dovrel/mc/DeploymentManager.h"
#include "dovrel/mc/Sensor.h"
#include "dovrel/tests/support/NullFileTransfer.h"
#include "runtime_client/Component.h"
#include "runtime_client/DataPorts.h"
#include "runtime_client/Json.h"

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {


mc::DeploymentManager::Settings Offline()
{
  mc::DeploymentManager::Settings settings;
  settings.address = "127.0.0.1";
  settings.restPort = 9; // never asked: binding a sensor makes no request
  settings.open = false;
  return settings;
}

void ReadPorts(mc::CSensor& sensor, McLib::Component& component, const std::uint8_t* data, std::size_t size)
{
  const auto* end = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
  const std::string spec(reinterpret_cast<const char*>(data), end ? static_cast<std::size_t>(end - data) : size);
  const McLib::Record record(end ? end + 1 : data + size, data + size);
  for (const char* name : {"dataOutput", "metaOutput"}) {
    McLib::OutputPort* port = component.OutputPort(name);
    port->SetDataType(spec);
    port->PushData(record);
  }
  (void)sensor.ReadAttitudeData();
  (void)sensor.ReadDravikAttitudeData();
  if (sensor.ReadLPSPositionData().errorText.size() > 64)
    __builtin_trap();
}

void ReadReply(mc::CSensor& sensor, McLib::Component& component, const std::string& text)
{
  std::string name;
  std::int32_t major = 0, minor = 0, patch = -1;
  mc::DeploymentManager::ParseFirmwareVersion(text, name, major, minor, patch);
  Json::Value status;
  if (McLib::ParseJson(text, status)) {
    component.SetStatus(status);
    (void)sensor.IsOnline();
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static mc::DeploymentManager manager(Offline(), std::make_unique<dovreltest::NullFileTransfer>());
  static mc::CLPSPositionSensor sensor(&manager);
  static const bool bound = sensor.Bind("fuzzed", "data", "meta");
  if (!bound || size == 0)
    return 0;
  const std::shared_ptr<McLib::Component> component = manager.GetComponent("fuzzed");
  component->SetStateFromName("Running");
  if (data[0] % 2 == 0)
    ReadPorts(sensor, *component, data + 1, size - 1);
  else
    ReadReply(sensor, *component, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  return 0;
}
