// The filling of a report's results page after a run, on the page's own controls: the status
// line always; on success also the target file's box, the export-results controls (shown) and
// the duration line. The plug-in fills its own statistics lines when the outcome is a success.
#pragma once

#include "nimqext_plugins/common/PluginNamespace.h"
#include "nimqext_plugins/common/ResultsSummary.h"
#include "platform/base/String.h"

#include <vector>

class CWnd;

namespace nimq_ext {
class QueryObject;
}

namespace NIMQ_PLUGIN_NS {

// The control ids of a results page (0: the page has no such control).
struct ResultsPageControls {
  int status = 0;
  int fileName = 0;
  // Hidden until a run succeeds: the export-results group, its label, the file box, the Open and
  // Explore links, the statistics lines.
  std::vector<int> shownOnSuccess;
  int duration = 0;
  UINT durationLabelId = 0; // "Query duration:"
};

// Fills `page` from the object's run state, error code (its TranslateErrorCode gives the text)
// and elapsed time; a cancel or an error changes the status line only.
RunOutcome ShowRunResults(CWnd& page, const ResultsPageControls& controls, nimq_ext::QueryObject& object,
                          const CString& fileName, const ResultsTexts& texts);

} // namespace NIMQ_PLUGIN_NS
