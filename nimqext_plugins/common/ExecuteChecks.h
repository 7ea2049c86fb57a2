// The checks a report makes before it lets the host run its query, in this order: no run going
// (else code 2), connected to a site database (else 13), then the machine selection, the period
// and the plug-in's own conditions (else 14).
#pragma once

#include "nimqext_plugins/common/PluginNamespace.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace NIMQ_PLUGIN_NS {

// Codes a refused Execute leaves in the query object.
constexpr unsigned kErrorRunNotIdle = 2;
constexpr unsigned kErrorNotConnected = 13;
constexpr unsigned kErrorConditionsUnmet = 14;

// How many machines a report runs for.
enum class MachineRule { ExactlyOne, AtLeastOne };

// The query object's values the checks read.
struct ExecuteState {
  int runState = 0;        // 0 idle
  int connectionState = 0; // 3 connected to a site database
  std::size_t selectedMachines = 0;
  std::int64_t startTime = 0; // 0: not set
  std::int64_t endTime = 0;   // 0: not set
};

// 0 when the run may start, else the code to set. `ownConditions` (may be empty) is asked last,
// only when everything before it holds.
unsigned ExecuteRefusal(const ExecuteState& state, MachineRule rule,
                        const std::function<bool()>& ownConditions);

} // namespace NIMQ_PLUGIN_NS
