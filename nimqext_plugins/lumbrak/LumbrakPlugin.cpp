/*
 * Supplies the query, its parameter object and its wizard pages, building each on the first
 * request and handing out the same pointers afterwards. The plug-in's destructor deletes the
 * query, whose destructor in turn deletes the pages and the object through ReleaseObjects. A null
 * pointer or an empty page list is what tells the getters to build.
 */
#include "nimqext_plugins/lumbrak/LumbrakPlugin.h"

#include "nimqext/HostPages.h"
#include "nimqext/QueryController.h"
#include "nimqext/WizardPage.h"
#include "nimqext_plugins/common/PluginEntry.h"
#include "nimqext_plugins/common/PluginLibrary.h"
#include "nimqext_plugins/lumbrak/ElevFilterSelectDlg.h"
#include "nimqext_plugins/lumbrak/LumbrakQueryObject.h"
#include "nimqext_plugins/lumbrak/ResultsSummaryDlg.h"
#include "nimqext_plugins/lumbrak/resources/LumbrakResources.h"
#include "project/QJ3File.h"

NIMQ_PLUGIN_ENTRY_POINTS(grd_upd::LumbrakPlugin)

namespace grd_upd {

LumbrakQuery::LumbrakQuery(const GUID& guid) : nimq_ext::Query(guid) {}

LumbrakQuery::~LumbrakQuery()
{
  // Within a destructor this virtual call runs this class's own version.
  ReleaseObjects();
}

CString LumbrakQuery::GetName()
{
  return LoadPluginString(IDS_QUERY_NAME);
}

CString LumbrakQuery::GetDescription()
{
  return LoadPluginString(IDS_QUERY_DESCRIPTION);
}

bool LumbrakQuery::ValidateExecuteConditions(CString& reason) const
{
  // The reason is written only on failure; on success the caller's string stays untouched.
  const CQJ3File* project = nimq_ext::QueryController::Get().GetProject();
  if (project && project->CurrentGrid())
    return true;
  reason = LoadPluginString(IDS_NO_CURRENT_GRID);
  return false;
}

void LumbrakQuery::OnActive()
{
  nimq_ext::Query::OnActive();
}

void LumbrakQuery::ReleaseObjects()
{
  // Pointers handed out earlier dangle after this. Clearing the list and nulling the object make a
  // repeated call do nothing and let the getters build a fresh set.
  for (nimq_ext::CWizardPage* page : m_pages)
    delete page;
  m_pages.clear();
  delete m_object;
  m_object = nullptr;
}

nimq_ext::QueryObject* LumbrakQuery::GetQueryObject()
{
  if (!m_object)
    m_object = new LumbrakQueryObject();
  return m_object;
}

std::vector<nimq_ext::CWizardPage*>& LumbrakQuery::GetWizardPages()
{
  // The push order is the page order of the returned list, which is the member itself and not a
  // copy.
  if (m_pages.empty()) {
    m_pages.push_back(new nimq_ext::CWPDatabaseConnDlg());
    m_pages.push_back(new nimq_ext::CWPMachineOperatorSelectDlg());
    m_pages.push_back(new nimq_ext::CWPActivityDelaySelectDlg());
    m_pages.push_back(new nimq_ext::CWPMaterialSelectDlg());
    m_pages.push_back(new nimq_ext::CWPDateTimeSelectDlg());
    m_pages.push_back(new nimq_ext::CWPFilterFlagsSelectDlg(kOfferedRequiredFlags, kOfferedExcludedFlags));
    m_pages.push_back(new CWPElevFilterSelectDlg());
    m_pages.push_back(new nimq_ext::CWPExecuteStatusDlg());
    m_pages.push_back(new CWPResultsSummaryDlg());
  }
  return m_pages;
}

LumbrakPlugin::~LumbrakPlugin()
{
  delete m_query;
}

nimq_ext::Query* LumbrakPlugin::GetQuery()
{
  if (!m_query)
    m_query = new LumbrakQuery(kLumbrakGuid);
  return m_query;
}

} // namespace grd_upd
