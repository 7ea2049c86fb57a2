#include "nimqext_plugins/jorvex/JorvexPlugin.h"

#include "nimqext_plugins/common/PluginEntry.h"
#include "nimqext_plugins/common/PluginLibrary.h"
#include "nimqext_plugins/jorvex/ConfigureExecuteDlg.h"
#include "nimqext_plugins/jorvex/JorvexQueryObject.h"
#include "nimqext_plugins/jorvex/ResultsSummaryDlg.h"
#include "nimqext_plugins/jorvex/resources/JorvexResources.h"

NIMQ_PLUGIN_ENTRY_POINTS(mst_rpt::JorvexPlugin)

namespace mst_rpt {

JorvexQuery::JorvexQuery(const GUID& guid) : CReportQuery(guid, IDS_QUERY_NAME, IDS_QUERY_DESCRIPTION) {}

nimq_ext::QueryObject* JorvexQuery::MakeQueryObject()
{
  return new JorvexQueryObject();
}

std::vector<nimq_ext::CWizardPage*> JorvexQuery::MakeWizardPages()
{
  return PeriodReportPages(kJorvexSelectionOptions, new CWPConfigureExecuteDlg(), new CWPResultsSummaryDlg());
}

} // namespace mst_rpt
