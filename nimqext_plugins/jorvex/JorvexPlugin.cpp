/*
 * Builds the report's query, query object and wizard pages on demand and frees them again.
 * Ownership runs from the plug-in to the query, and from the query to its object and pages, so
 * callers get plain pointers they must not delete.
 */
#include "nimqext_plugins/jorvex/JorvexPlugin.h"

#include "nimqext/HostPages.h"
#include "nimqext/WizardPage.h"
#include "nimqext_plugins/common/PluginEntry.h"
#include "nimqext_plugins/common/PluginLibrary.h"
#include "nimqext_plugins/jorvex/ConfigureExecuteDlg.h"
#include "nimqext_plugins/jorvex/JorvexQueryObject.h"
#include "nimqext_plugins/jorvex/ResultsSummaryDlg.h"
#include "nimqext_plugins/jorvex/resources/JorvexResources.h"

NIMQ_PLUGIN_ENTRY_POINTS(mst_rpt::JorvexPlugin)

namespace mst_rpt {

JorvexQuery::JorvexQuery(const GUID& guid) : nimq_ext::Query(guid) {}

JorvexQuery::~JorvexQuery()
{
  ReleaseObjects();
}

CString JorvexQuery::GetName()
{
  return LoadPluginString(IDS_QUERY_NAME);
}

CString JorvexQuery::GetDescription()
{
  return LoadPluginString(IDS_QUERY_DESCRIPTION);
}

void JorvexQuery::OnActive()
{
  nimq_ext::Query::OnActive();
}

void JorvexQuery::ReleaseObjects()
{
  // Clearing the list and the pointer makes a second call harmless and lets the getters build
  // afresh. Pointers handed out before this call are dead after it.
  for (nimq_ext::CWizardPage* page : m_pages)
    delete page;
  m_pages.clear();
  delete m_object;
  m_object = nullptr;
}

nimq_ext::QueryObject* JorvexQuery::GetQueryObject()
{
  if (!m_object)
    m_object = new JorvexQueryObject();
  return m_object;
}

std::vector<nimq_ext::CWizardPage*>& JorvexQuery::GetWizardPages()
{
  // An empty list stands for pages not yet made, so repeated calls return the same pages until
  // ReleaseObjects.
  if (m_pages.empty()) {
    m_pages.push_back(new nimq_ext::CWPDatabaseConnDlg());
    auto* selection = new nimq_ext::CWPMachineOperatorSelectDlg();
    selection->m_flags |= kJorvexSelectionOptions;
    m_pages.push_back(selection);
    m_pages.push_back(new nimq_ext::CWPDateTimeSelectDlg());
    m_pages.push_back(new CWPConfigureExecuteDlg());
    m_pages.push_back(new nimq_ext::CWPExecuteStatusDlg());
    m_pages.push_back(new CWPResultsSummaryDlg());
  }
  return m_pages;
}

JorvexPlugin::~JorvexPlugin()
{
  // Deleting the query also frees its pages and object through its destructor; a query never asked
  // for is null, which delete ignores.
  delete m_query;
}

nimq_ext::Query* JorvexPlugin::GetQuery()
{
  if (!m_query)
    m_query = new JorvexQuery(kJorvexGuid);
  return m_query;
}

} // namespace mst_rpt
