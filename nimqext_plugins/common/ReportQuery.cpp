/*
 * Builds a report's query object and wizard pages when the host first asks for them and keeps them
 * until they are released. The report supplies the parts through the two Make functions, while
 * this class stores and deletes them. A release returns the query to its unbuilt state, from which
 * the getters build again.
 */
#include "nimqext_plugins/common/ReportQuery.h"

#include "nimqext/HostPages.h"
#include "nimqext/QueryObject.h"
#include "nimqext/WizardPage.h"
#include "nimqext_plugins/common/PluginLibrary.h"

namespace NIMQ_PLUGIN_NS {

CReportQuery::CReportQuery(const GUID& guid, UINT nameId, UINT descriptionId)
    : nimq_ext::Query(guid), m_nameId(nameId), m_descriptionId(descriptionId)
{
}

CReportQuery::~CReportQuery()
{
  // The report's own ReleaseObjects is gone by now; the pages and the object go all the same.
  CReportQuery::ReleaseObjects();
}

CString CReportQuery::GetName()
{
  return LoadPluginString(m_nameId);
}

CString CReportQuery::GetDescription()
{
  return LoadPluginString(m_descriptionId);
}

// Pointers handed out earlier dangle after this call. The cleared list and null pointer make a
// second call harmless.
void CReportQuery::ReleaseObjects()
{
  for (nimq_ext::CWizardPage* page : m_pages)
    delete page;
  m_pages.clear();
  delete m_object;
  m_object = nullptr;
}

nimq_ext::QueryObject* CReportQuery::GetQueryObject()
{
  if (!m_object)
    m_object = MakeQueryObject();
  return m_object;
}

std::vector<nimq_ext::CWizardPage*>& CReportQuery::GetWizardPages()
{
  // An empty list stands for "not built yet", so a report that returns no pages is asked again at
  // each call.
  if (m_pages.empty())
    m_pages = MakeWizardPages();
  return m_pages;
}

std::vector<nimq_ext::CWizardPage*> PeriodReportPages(DWORD selectionOptions, nimq_ext::CWizardPage* ownPage,
                                                      nimq_ext::CWizardPage* resultsPage)
{
  std::vector<nimq_ext::CWizardPage*> pages;
  pages.push_back(new nimq_ext::CWPDatabaseConnDlg());
  auto* selection = new nimq_ext::CWPMachineOperatorSelectDlg();
  // Added with OR to keep the flags the page's constructor has set.
  selection->m_flags |= selectionOptions;
  pages.push_back(selection);
  pages.push_back(new nimq_ext::CWPDateTimeSelectDlg());
  pages.push_back(ownPage);
  pages.push_back(new nimq_ext::CWPExecuteStatusDlg());
  pages.push_back(resultsPage);
  return pages;
}

} // namespace NIMQ_PLUGIN_NS
