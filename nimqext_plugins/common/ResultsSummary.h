// What a report's results page shows after a run: the user's cancel, the run's error, or the
// target file and the statistics of a run that succeeded.
#pragma once

#include "nimqext_plugins/common/PluginNamespace.h"
#include "platform/base/String.h"

#include <functional>

namespace NIMQ_PLUGIN_NS {

enum class RunOutcome {
  Cancelled, // run state 2: only the status line changes
  Failed,    // an error code: only the status line changes, with the code's text
  Succeeded, // the file name, the export group, its links and statistics are shown
};

// Run state 2 wins over an error code; any other state with code 0 is a success.
RunOutcome OutcomeOfRun(int runState, unsigned errorCode);

// The plug-in's texts of the status line.
struct ResultsTexts {
  UINT cancelledId = 0; // "Query was cancelled at user's request."
  UINT succeededId = 0; // "Query completed successfully."
};

// The status line of the outcome; a failure's text comes from `translate` (the query object's
// TranslateErrorCode).
CString ResultsStatusLine(RunOutcome outcome, unsigned errorCode, const ResultsTexts& texts,
                          const std::function<CString(unsigned)>& translate);

} // namespace NIMQ_PLUGIN_NS
