#include "nimqext_plugins/lumbrak/LumbrakPlugin.h"

#include "nimqext/HostPages.h"
#include "nimqext/QueryController.h"
#include "nimqext_plugins/common/PluginEntry.h"
#include "nimqext_plugins/common/PluginLibrary.h"
#include "nimqext_plugins/lumbrak/ElevFilterSelectDlg.h"
#include "nimqext_plugins/lumbrak/LumbrakQueryObject.h"
#include "nimqext_plugins/lumbrak/ResultsSummaryDlg.h"
#include "nimqext_plugins/lumbrak/resources/LumbrakResources.h"
#include "project/QJ3File.h"

NIMQ_PLUGIN_ENTRY_POINTS(grd_upd::LumbrakPlugin)

namespace grd_upd {

LumbrakQuery::LumbrakQuery(const GUID& guid) : CReportQuery(guid, IDS_QUERY_NAME, IDS_QUERY_DESCRIPTION) {}

bool LumbrakQuery::ValidateExecuteConditions(CString& reason) const
{
  const CQJ3File* project = nimq_ext::QueryController::Get().GetProject();
  if (project && project->CurrentGrid())
    return true;
  reason = LoadPluginString(IDS_NO_CURRENT_GRID);
  return false;
}

nimq_ext::QueryObject* LumbrakQuery::MakeQueryObject()
{
  return new LumbrakQueryObject();
}

std::vector<nimq_ext::CWizardPage*> LumbrakQuery::MakeWizardPages()
{
  return {new nimq_ext::CWPDatabaseConnDlg(),
          new nimq_ext::CWPMachineOperatorSelectDlg(),
          new nimq_ext::CWPActivityDelaySelectDlg(),
          new nimq_ext::CWPMaterialSelectDlg(),
          new nimq_ext::CWPDateTimeSelectDlg(),
          new nimq_ext::CWPFilterFlagsSelectDlg(kOfferedRequiredFlags, kOfferedExcludedFlags),
          new CWPElevFilterSelectDlg(),
          new nimq_ext::CWPExecuteStatusDlg(),
          new CWPResultsSummaryDlg()};
}

} // namespace grd_upd
