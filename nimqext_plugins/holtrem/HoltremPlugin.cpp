/*
 * Creates the query, its query object and its wizard pages on first request and returns the same
 * pointers on later ones. The plug-in deletes the query, and the query's destructor deletes the
 * pages and the object. After ReleaseObjects the getters build new ones, so pointers obtained
 * earlier must not be kept across that call.
 */
#include "nimqext_plugins/holtrem/HoltremPlugin.h"

#include "nimqext/HostPages.h"
#include "nimqext/WizardPage.h"
#include "nimqext_plugins/common/PluginEntry.h"
#include "nimqext_plugins/common/PluginLibrary.h"
#include "nimqext_plugins/holtrem/ExportSettingsDlg.h"
#include "nimqext_plugins/holtrem/HoltremQueryObject.h"
#include "nimqext_plugins/holtrem/HoltremResultsDlg.h"
#include "nimqext_plugins/holtrem/resources/HoltremResources.h"

NIMQ_PLUGIN_ENTRY_POINTS(gen_exp::HoltremPlugin)

namespace gen_exp {

HoltremQuery::HoltremQuery(const GUID& guid) : nimq_ext::Query(guid) {}

HoltremQuery::~HoltremQuery()
{
  // In a destructor this virtual call runs this class's own version, even for an object of a
  // derived class.
  ReleaseObjects();
}

CString HoltremQuery::GetName()
{
  return LoadPluginString(IDS_QUERY_NAME);
}

CString HoltremQuery::GetDescription()
{
  return LoadPluginString(IDS_QUERY_DESCRIPTION);
}

void HoltremQuery::OnActive()
{
  nimq_ext::Query::OnActive();
}

void HoltremQuery::ReleaseObjects()
{
  for (nimq_ext::CWizardPage* page : m_pages)
    delete page;
  // Clearing the list and the pointer lets the destructor run this again after an earlier release
  // without deleting anything twice.
  m_pages.clear();
  delete m_object;
  m_object = nullptr;
}

nimq_ext::QueryObject* HoltremQuery::GetQueryObject()
{
  if (!m_object)
    m_object = new HoltremQueryObject();
  return m_object;
}

std::vector<nimq_ext::CWizardPage*>& HoltremQuery::GetWizardPages()
{
  // An empty list means the pages are not built yet.
  if (m_pages.empty()) {
    m_pages.push_back(new nimq_ext::CWPDatabaseConnDlg());
    m_pages.push_back(new nimq_ext::CWPMachineOperatorSelectDlg());
    m_pages.push_back(new nimq_ext::CWPActivityDelaySelectDlg());
    m_pages.push_back(new nimq_ext::CWPMaterialSelectDlg());
    m_pages.push_back(new nimq_ext::CWPDateTimeSelectDlg());
    m_pages.push_back(new nimq_ext::CWPFilterFlagsSelectDlg(kOfferedFilterFlags, kOfferedFilterFlags));
    m_pages.push_back(new nimq_ext::CWPAreaSelectDlg());
    m_pages.push_back(new CWPExportSettingsDlg());
    m_pages.push_back(new nimq_ext::CWPExecuteStatusDlg());
    m_pages.push_back(new CWPResultsSummaryDlg());
  }
  return m_pages;
}

HoltremPlugin::~HoltremPlugin()
{
  // The pointer is still null if GetQuery was never called, and deleting null does nothing.
  delete m_query;
}

nimq_ext::Query* HoltremPlugin::GetQuery()
{
  if (!m_query)
    m_query = new HoltremQuery(kHoltremGuid);
  return m_query;
}

} // namespace gen_exp
