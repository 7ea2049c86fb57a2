#include "nimqext_plugins/holtrem/HoltremPlugin.h"

#include "nimqext/HostPages.h"
#include "nimqext_plugins/common/PluginEntry.h"
#include "nimqext_plugins/common/PluginLibrary.h"
#include "nimqext_plugins/holtrem/ExportSettingsDlg.h"
#include "nimqext_plugins/holtrem/HoltremQueryObject.h"
#include "nimqext_plugins/holtrem/HoltremResultsDlg.h"
#include "nimqext_plugins/holtrem/resources/HoltremResources.h"

NIMQ_PLUGIN_ENTRY_POINTS(gen_exp::HoltremPlugin)

namespace gen_exp {

HoltremQuery::HoltremQuery(const GUID& guid) : CReportQuery(guid, IDS_QUERY_NAME, IDS_QUERY_DESCRIPTION) {}

nimq_ext::QueryObject* HoltremQuery::MakeQueryObject()
{
  return new HoltremQueryObject();
}

std::vector<nimq_ext::CWizardPage*> HoltremQuery::MakeWizardPages()
{
  return {new nimq_ext::CWPDatabaseConnDlg(),
          new nimq_ext::CWPMachineOperatorSelectDlg(),
          new nimq_ext::CWPActivityDelaySelectDlg(),
          new nimq_ext::CWPMaterialSelectDlg(),
          new nimq_ext::CWPDateTimeSelectDlg(),
          new nimq_ext::CWPFilterFlagsSelectDlg(kOfferedFilterFlags, kOfferedFilterFlags),
          new nimq_ext::CWPAreaSelectDlg(),
          new CWPExportSettingsDlg(),
          new nimq_ext::CWPExecuteStatusDlg(),
          new CWPResultsSummaryDlg()};
}

} // namespace gen_exp
