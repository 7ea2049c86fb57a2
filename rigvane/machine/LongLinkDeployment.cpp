/*
 * Fills the four station slots of one deployment and hands it over only when the stations differ
 * from those of the call before. Upload blanks every slot, gives slots to the stations in use,
 * then compares all stations by value, through Of, with m_last, which it rewrites on each call.
 */
#include "rigvane/machine/LongLinkDeployment.h"

#include "dovrel/mc/DeploymentManager.h"
#include "dovrel/mc/LPS.h"
#include "platform/base/CodePage.h"
#include "runtime_client/DeploymentSpecification.h"

#include <array>
#include <string>

namespace {

constexpr std::array<const char*, 4> kComponents = {"do1", "di2", "ts3", "ts4"};
constexpr const char* kNoAddress = "00:00:00:00:00:00";

} // namespace

CLongLinkDeployment::Uploaded CLongLinkDeployment::Of(mc::CLPS* station)
{
  // A null station becomes a default record, so a name without a station still compares equal from
  // one call to the next.
  return station ? Uploaded{station->GetMACAddress(), station->GetPIN(), station->InUse()} : Uploaded{};
}

bool CLongLinkDeployment::Upload(mc::DeploymentManager& manager, const std::map<CString, mc::CLPS*>& stations)
{
  // An empty slot keeps the all-zero address and no code.
  mc::DeploymentSpecification specification;
  for (const char* component : kComponents) {
    Json::Value& connection = specification.ComponentProperties(component)["connection"];
    connection["mac_address"] = kNoAddress;
    connection["auth_code"] = "";
  }
  // The n-th station in use takes the n-th component: its comms and its properties.
  std::size_t deployed = 0;
  for (const auto& [name, station] : stations) {
    if (deployed == kComponents.size())
      break;
    if (!station || !station->InUse())
      continue;
    // A skipped station uses up no component: with A in use, B not and C in use, A gets do1 and C
    // gets di2.
    const char* component = kComponents[deployed++];
    station->SetDeploymentName(component);
    // The box takes its JSON as UTF-8.
    Json::Value& connection = specification.ComponentProperties(component)["connection"];
    connection["mac_address"] = platform::ToUtf8(station->GetMACAddress());
    connection["auth_code"] = platform::ToUtf8(station->GetPIN());
  }

  // Equal sizes plus a match for each name rule out both added and removed stations.
  bool same = deployed < kComponents.size() && stations.size() == m_last.size();
  for (auto it = stations.begin(); same && it != stations.end(); ++it) {
    const auto found = m_last.find(it->first);
    same = found != m_last.end() && found->second == Of(it->second);
  }
  if (!same)
    manager.AddToDeployment(kDeploymentName, specification);

  m_last.clear();
  if (deployed < kComponents.size())
    for (const auto& [name, station] : stations)
      m_last[name] = Of(station);
  return true;
}
