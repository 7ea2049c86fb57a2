#include "rigvane/pavers/DualPaverDeployment.h"

#include "dovrel/mc/DeploymentManager.h"
#include "dovrel/mc/LPS.h"
#include "platform/base/CodePage.h"
#include "runtime_client/DeploymentSpecification.h"

#include <array>
#include <string>

namespace DualPaverDeployment {

namespace {

constexpr std::array<const char*, 4> kComponents = {"do1", "di2", "ts3", "ts4"};
constexpr const char* kNoAddress = "00:00:00:00:00:00";

// What the box was given for one station.
struct Uploaded {
  CString macAddress;
  CString pin;
  bool inUse = false; // a station switched in or out of use changes the set the box gets
  bool operator==(const Uploaded&) const = default;
};

// The set uploaded last, by station name (empty after a set of four, which goes every time).
std::map<CString, Uploaded>& LastSet()
{
  static std::map<CString, Uploaded> set;
  return set;
}

Uploaded Of(mc::CLPS* station)
{
  return station ? Uploaded{station->GetMACAddress(), station->GetPIN(), station->InUse()} : Uploaded{};
}

} // namespace

bool UploadDeployment(mc::DeploymentManager& manager, const std::map<CString, mc::CLPS*>& stations)
{
  // An empty slot keeps the all-zero address and no code.
  mc::DeploymentSpecification specification;
  for (const char* component : kComponents) {
    Json::Value& connection = specification.ComponentProperties(component)["connection"];
    connection["mac_address"] = kNoAddress;
    connection["auth_code"] = "";
  }
  std::size_t deployed = 0;
  for (const auto& [name, station] : stations) {
    if (deployed == kComponents.size())
      break;
    if (!station || !station->InUse())
      continue;
    const char* component = kComponents[deployed++];
    station->SetDeploymentName(component);
    // The box takes its JSON as UTF-8.
    Json::Value& connection = specification.ComponentProperties(component)["connection"];
    connection["mac_address"] = platform::ToUtf8(station->GetMACAddress());
    connection["auth_code"] = platform::ToUtf8(station->GetPIN());
  }

  std::map<CString, Uploaded>& last = LastSet();
  bool same = deployed < kComponents.size() && stations.size() == last.size();
  for (auto it = stations.begin(); same && it != stations.end(); ++it) {
    const auto found = last.find(it->first);
    same = found != last.end() && found->second == Of(it->second);
  }
  if (!same)
    manager.AddToDeployment(kDeploymentName, specification);

  last.clear();
  if (deployed < kComponents.size())
    for (const auto& [name, station] : stations)
      last[name] = Of(station);
  return true;
}

void ForgetUploadedSet()
{
  LastSet().clear();
}

} // namespace DualPaverDeployment
