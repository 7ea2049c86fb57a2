/*
 * Reduces a run's state and error code to one outcome and picks the status text for it.
 */
#include "nimqext_plugins/common/ResultsSummary.h"

#include "nimqext_plugins/common/PluginLibrary.h"

namespace NIMQ_PLUGIN_NS {

RunOutcome OutcomeOfRun(int runState, unsigned errorCode)
{
  if (runState == 2)
    return RunOutcome::Cancelled;
  if (errorCode != 0)
    return RunOutcome::Failed;
  return RunOutcome::Succeeded;
}

CString ResultsStatusLine(RunOutcome outcome, unsigned errorCode, const ResultsTexts& texts,
                          const std::function<CString(unsigned)>& translate)
{
  switch (outcome) {
  case RunOutcome::Cancelled:
    return LoadPluginString(texts.cancelledId);
  case RunOutcome::Failed:
    // Calling an empty std::function would throw, so without a translator the line stays blank.
    return translate ? translate(errorCode) : CString();
  case RunOutcome::Succeeded:
    // Leaves the switch for the shared return, which also gives a value outside the enum a text.
    break;
  }
  return LoadPluginString(texts.succeededId);
}

} // namespace NIMQ_PLUGIN_NS
