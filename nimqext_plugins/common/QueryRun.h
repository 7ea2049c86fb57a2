// The parts of a report's query object that touch the host's: the run checks before the host's
// Execute, and the abort on a write failure during a run.
#pragma once

#include "nimqext_plugins/common/ExecuteChecks.h"
#include "nimqext_plugins/common/PluginNamespace.h"

#include <functional>

namespace nimq_ext {
class QueryObject;
}

namespace NIMQ_PLUGIN_NS {

// The values of `object` that the run checks read.
ExecuteState ExecuteStateOf(const nimq_ext::QueryObject& object);

// A report's Execute: the checks of ExecuteRefusal, then the host's Execute. A refused run sets
// the object's error code and returns false.
bool ExecuteChecked(nimq_ext::QueryObject& object, MachineRule rule,
                    const std::function<bool()>& ownConditions);

// A write failure in a run's hook: the host's Abort (which ends the run after the hook without
// marking a user's cancel), then the plug-in's write-failure code.
void AbortOnWriteFailure(nimq_ext::QueryObject& object, unsigned writeFailureCode);

} // namespace NIMQ_PLUGIN_NS
