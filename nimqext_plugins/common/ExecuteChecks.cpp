/*
 * Maps a query object's state to one refusal code, the first failing check deciding: a busy,
 * unconnected query yields 2, not 13.
 */
#include "nimqext_plugins/common/ExecuteChecks.h"

namespace NIMQ_PLUGIN_NS {

unsigned ExecuteRefusal(const ExecuteState& state, MachineRule rule,
                        const std::function<bool()>& ownConditions)
{
  if (state.runState != 0)
    return kErrorRunNotIdle;
  if (state.connectionState != 3)
    return kErrorNotConnected;
  const bool machines =
      rule == MachineRule::ExactlyOne ? state.selectedMachines == 1 : state.selectedMachines >= 1;
  if (!machines || state.startTime == 0 || state.endTime == 0)
    return kErrorConditionsUnmet;
  // An empty function tests false here; calling it would throw std::bad_function_call.
  if (ownConditions && !ownConditions())
    return kErrorConditionsUnmet;
  return 0;
}

} // namespace NIMQ_PLUGIN_NS
