// The machines a position query builds: one per client met in its result set, kept across rows
// and rebuilt only when the stored object a row was logged with changes, because building one
// costs a database call and the parsing of a machine file.
#pragma once

#include "nimbrel/QuerySample.h"
#include "nimbrel/Records.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class CVirtualMachine;

namespace Nimbrel {

class cTarvelloServerImpl;

struct cMachineCacheEntry {
  cMachineCacheEntry();
  ~cMachineCacheEntry();
  cMachineCacheEntry(cMachineCacheEntry&&) noexcept;
  cMachineCacheEntry& operator=(cMachineCacheEntry&&) noexcept;

  // The object `machine` was built from; all zero in a new entry.
  cObjectGuid hostObjectGuid{};
  std::unique_ptr<CVirtualMachine> machine;
  // The named points `machine` offers, in its order.
  std::vector<cPointOfInterest> machinePoints;
};

// The machine in force for a client at a time (UTC seconds), or null; the caller owns it.
using cMachineLookup = std::function<CVirtualMachine*(std::uint32_t clientId, std::int64_t seconds)>;

using cMachineCache = std::map<std::int32_t, cMachineCacheEntry>;

// The server's lookup of a client's stored machine object (over its machine-object connection).
cMachineLookup ClientMachineLookup(cTarvelloServerImpl* server);

// The client's entry holding a machine built from the object `guid`: the cached one when it was
// built from that object, else a new one from `lookup` (the old machine destroyed first, its
// points refilled from the new one unless `fillPoints` is false). Null when the lookup gives
// none; the entry then stays without a machine, so the client's next row asks again.
cMachineCacheEntry* MachineFor(cMachineCache& cache, std::int32_t clientId, const cObjectGuid& guid,
                               std::int64_t seconds, const cMachineLookup& lookup, bool fillPoints = true);

} // namespace Nimbrel
