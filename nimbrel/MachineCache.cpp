/*
 * Keeps one machine per client and reuses it while the stored object's guid matches; otherwise the
 * entry is emptied, looked up again and stamped.
 */
#include "nimbrel/MachineCache.h"

#include "nimbrel/MachineObjects.h"
#include "nimbrel/TarvelloServerImpl.h"
#include "rigvane/machine/VirtualMachine.h"

namespace Nimbrel {

// Defined here, where CVirtualMachine is complete, because the unique_ptr member must be able to
// delete it.
cMachineCacheEntry::cMachineCacheEntry() = default;
cMachineCacheEntry::~cMachineCacheEntry() = default;
cMachineCacheEntry::cMachineCacheEntry(cMachineCacheEntry&&) noexcept = default;
cMachineCacheEntry& cMachineCacheEntry::operator=(cMachineCacheEntry&&) noexcept = default;

// The lambda keeps the bare pointer, so the server must outlive the lookup.
cMachineLookup ClientMachineLookup(cTarvelloServerImpl* server)
{
  return [server](std::uint32_t clientId, std::int64_t seconds) {
    return server->GetClientVirtualMachine(clientId, seconds);
  };
}

cMachineCacheEntry* MachineFor(cMachineCache& cache, std::int32_t clientId, const cObjectGuid& guid,
                               std::int64_t seconds, const cMachineLookup& lookup, bool fillPoints)
{
  cMachineCacheEntry& entry = cache[clientId];
  // The machine test matters: a new entry's zero guid would otherwise match a zero `guid` with no
  // machine built.
  if (entry.machine && entry.hostObjectGuid == guid)
    return &entry;
  entry.machine.reset();
  entry.machinePoints.clear();
  entry.machine.reset(lookup(static_cast<std::uint32_t>(clientId), seconds));
  if (!entry.machine)
    return nullptr;
  entry.hostObjectGuid = guid;
  if (fillPoints)
    AppendPointsOfInterest(*entry.machine, entry.machinePoints);
  return &entry;
}

} // namespace Nimbrel
