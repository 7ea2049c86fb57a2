#include "nimqext_plugins/fenwar/FenwarPlugin.h"

#include "nimqext_plugins/common/PluginEntry.h"
#include "nimqext_plugins/common/PluginLibrary.h"
#include "nimqext_plugins/fenwar/ExportSettingsDlg.h"
#include "nimqext_plugins/fenwar/FenwarQueryObject.h"
#include "nimqext_plugins/fenwar/ResultsSummaryDlg.h"
#include "nimqext_plugins/fenwar/resources/FenwarResources.h"

NIMQ_PLUGIN_ENTRY_POINTS(act_rpt::FenwarPlugin)

namespace act_rpt {

FenwarQuery::FenwarQuery(const GUID& guid) : CReportQuery(guid, IDS_QUERY_NAME, IDS_QUERY_DESCRIPTION) {}

nimq_ext::QueryObject* FenwarQuery::MakeQueryObject()
{
  return new FenwarQueryObject();
}

std::vector<nimq_ext::CWizardPage*> FenwarQuery::MakeWizardPages()
{
  return PeriodReportPages(kFenwarSelectionOptions, new CWPExportSettingsDlg(), new CWPResultsSummaryDlg());
}

} // namespace act_rpt
