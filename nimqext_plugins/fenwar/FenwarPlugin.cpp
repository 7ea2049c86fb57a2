/*
 * Builds the report's objects on first request and keeps them for later calls: the plug-in makes
 * the query, the query its run object and six pages. Deleting the plug-in deletes the query, whose
 * destructor releases the rest.
 */
#include "nimqext_plugins/fenwar/FenwarPlugin.h"

#include "nimqext/HostPages.h"
#include "nimqext/WizardPage.h"
#include "nimqext_plugins/common/PluginEntry.h"
#include "nimqext_plugins/common/PluginLibrary.h"
#include "nimqext_plugins/fenwar/ExportSettingsDlg.h"
#include "nimqext_plugins/fenwar/FenwarQueryObject.h"
#include "nimqext_plugins/fenwar/ResultsSummaryDlg.h"
#include "nimqext_plugins/fenwar/resources/FenwarResources.h"

NIMQ_PLUGIN_ENTRY_POINTS(act_rpt::FenwarPlugin)

namespace act_rpt {

FenwarQuery::FenwarQuery(const GUID& guid) : nimq_ext::Query(guid) {}

FenwarQuery::~FenwarQuery()
{
  ReleaseObjects();
}

CString FenwarQuery::GetName()
{
  return LoadPluginString(IDS_QUERY_NAME);
}

CString FenwarQuery::GetDescription()
{
  return LoadPluginString(IDS_QUERY_DESCRIPTION);
}

void FenwarQuery::OnActive()
{
  nimq_ext::Query::OnActive();
}

// Leaves the query usable: with the vector empty and the pointer null, the next getter call builds
// a new set, and a second release deletes nothing. References and page pointers taken earlier are
// then stale.
void FenwarQuery::ReleaseObjects()
{
  for (nimq_ext::CWizardPage* page : m_pages)
    delete page;
  m_pages.clear();
  delete m_object;
  m_object = nullptr;
}

nimq_ext::QueryObject* FenwarQuery::GetQueryObject()
{
  if (!m_object)
    m_object = new FenwarQueryObject();
  return m_object;
}

std::vector<nimq_ext::CWizardPage*>& FenwarQuery::GetWizardPages()
{
  if (m_pages.empty()) {
    m_pages.push_back(new nimq_ext::CWPDatabaseConnDlg());
    auto* selection = new nimq_ext::CWPMachineOperatorSelectDlg();
    // Or-ing adds the two option bits to whatever flags the page's constructor set.
    selection->m_flags |= kFenwarSelectionOptions;
    m_pages.push_back(selection);
    m_pages.push_back(new nimq_ext::CWPDateTimeSelectDlg());
    m_pages.push_back(new CWPExportSettingsDlg());
    m_pages.push_back(new nimq_ext::CWPExecuteStatusDlg());
    m_pages.push_back(new CWPResultsSummaryDlg());
  }
  return m_pages;
}

FenwarPlugin::~FenwarPlugin()
{
  delete m_query;
}

nimq_ext::Query* FenwarPlugin::GetQuery()
{
  if (!m_query)
    m_query = new FenwarQuery(kFenwarGuid);
  return m_query;
}

} // namespace act_rpt
