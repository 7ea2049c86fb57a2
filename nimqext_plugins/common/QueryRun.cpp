/*
 * Joins the plug-in's run checks to the host's query object: the object's state is copied into a
 * plain struct and judged there, and the host's run starts when the refusal code is 0.
 */
#include "nimqext_plugins/common/QueryRun.h"

#include "nimqext/QueryObject.h"

namespace NIMQ_PLUGIN_NS {

ExecuteState ExecuteStateOf(const nimq_ext::QueryObject& object)
{
  ExecuteState state;
  state.runState = object.m_runState.load();
  state.connectionState = object.m_connectionState;
  state.selectedMachines = object.m_selectedMachines.size();
  state.startTime = object.m_startTime;
  state.endTime = object.m_endTime;
  return state;
}

bool ExecuteChecked(nimq_ext::QueryObject& object, MachineRule rule,
                    const std::function<bool()>& ownConditions)
{
  const unsigned refusal = ExecuteRefusal(ExecuteStateOf(object), rule, ownConditions);
  if (refusal != 0) {
    object.m_errorCode = refusal;
    return false;
  }
  // The qualified name bypasses virtual dispatch, so a report's Execute override can call this
  // function without being entered again.
  return object.nimq_ext::QueryObject::Execute();
}

void AbortOnWriteFailure(nimq_ext::QueryObject& object, unsigned writeFailureCode)
{
  object.nimq_ext::QueryObject::Abort();
  // Stored after Abort, so this code stands whatever Abort leaves there.
  object.m_errorCode = writeFailureCode;
}

} // namespace NIMQ_PLUGIN_NS
