/*
 * Supplies the grading report's plug-in entry points, refuses the query unless the current project
 * has a surface, and makes the query object and wizard pages.
 */
#include "nimqext_plugins/duskel/DuskelPlugin.h"

#include "nimqext/QueryController.h"
#include "nimqext_plugins/common/PluginEntry.h"
#include "nimqext_plugins/common/PluginLibrary.h"
#include "nimqext_plugins/duskel/DuskelQueryObject.h"
#include "nimqext_plugins/duskel/resources/DuskelResources.h"
#include "project/QJ3File.h"

#include "nimqext_plugins/duskel/ConfigureExecuteDlg.h"
#include "nimqext_plugins/duskel/ResultsSummaryDlg.h"

NIMQ_PLUGIN_ENTRY_POINTS(gra_rpt::DuskelPlugin)

namespace gra_rpt {

DuskelQuery::DuskelQuery(const GUID& guid) : CReportQuery(guid, IDS_QUERY_NAME, IDS_QUERY_DESCRIPTION) {}

bool DuskelQuery::ValidateExecuteConditions(CString& reason) const
{
  // The project is asked for anew on each call; no project and a project without surfaces give the
  // same reason.
  const CQJ3File* project = nimq_ext::QueryController::Get().GetProject();
  if (project && !project->Surfaces().empty())
    return true;
  reason = LoadPluginString(IDS_NO_SURFACE_IN_PROJECT);
  return false;
}

nimq_ext::QueryObject* DuskelQuery::MakeQueryObject()
{
  return new DuskelQueryObject();
}

std::vector<nimq_ext::CWizardPage*> DuskelQuery::MakeWizardPages()
{
  // The two report-specific pages are allocated here and handed to PeriodReportPages, which builds
  // the list around them.
  return PeriodReportPages(kDuskelSelectionOptions, new CWPConfigureExecuteDlg(), new CWPResultsSummaryDlg());
}

} // namespace gra_rpt
