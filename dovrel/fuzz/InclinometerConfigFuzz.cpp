// Fuzz target for the inclinometer records a machine file stores: the Config texts of a
// bus-monitor inclinometer (its connection as JSON text, its connection kind, type and bus
// monitor), rebuilt into a factory that is named, given a node id and added to a deployment.
// Nothing may fault or throw, whatever the file holds.
//
// Input: the connection text, then NUL-separated connection kind, component type and bus
// monitor (missing ones are empty); the first byte's low bits choose the filter level's form.
// Seeds: `VELMORA_FUZZ_SEEDS=corpus dovrel_mc_tests` leaves the tests' connections in
// corpus/inclinometer-config.
#include "dovrel/mc/BusManagerInclinometers.h"
#include "platform/base/CodePage.h"
#include "runtime_client/DeploymentSpecification.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts(4);
  std::size_t at = 0;
  for (std::size_t i = 0; i < parts.size() && at <= input.size(); ++i) {
    const std::size_t end = input.find('\0', at);
    parts[i] = input.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (end == std::string::npos)
      break;
    at = end + 1;
  }
  XMLInclinometer record;
  record.Name = L"boom";
  record.FactoryType = L"mclib:bus_monitor";
  record.Config[L"connection"] = platform::FromUtf8(parts[0]);
  record.Config[L"connection_type"] = platform::FromUtf8(parts[1]);
  record.Config[L"component_type"] = platform::FromUtf8(parts[2]);
  record.Config[L"bus_monitor"] = platform::FromUtf8(parts[3]);
  static const double kLevels[] = {5.9, std::numeric_limits<double>::quiet_NaN(), 1e300, -1e300};
  record.FilterLevel = kLevels[size ? data[0] % 4 : 0];
  record.Orientation = size > 1 ? data[1] : 16;

  mc::BusManagerInclinometers source(nullptr);
  auto factory = source.FactoryFromConfig(record);
  if (!factory)
    __builtin_trap();
  (void)factory->GetNodeID();
  (void)factory->GetDisplayName();
  mc::DeploymentSpecification specification;
  if (!source.AddToDeployment(record, specification))
    __builtin_trap();
  return 0;
}
