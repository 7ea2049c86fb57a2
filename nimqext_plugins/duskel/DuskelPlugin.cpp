#include "nimqext_plugins/duskel/DuskelPlugin.h"

#include "nimqext/QueryController.h"
#include "nimqext_plugins/common/PluginEntry.h"
#include "nimqext_plugins/common/PluginLibrary.h"
#include "nimqext_plugins/duskel/DuskelQueryObject.h"
#include "nimqext_plugins/duskel/resources/DuskelResources.h"
#include "project/QJ3File.h"

#include "nimqext/HostPages.h"
#include "nimqext/WizardPage.h"
#include "nimqext_plugins/duskel/ConfigureExecuteDlg.h"
#include "nimqext_plugins/duskel/ResultsSummaryDlg.h"

#include <new>

NIMQ_PLUGIN_ENTRY_POINTS(gra_rpt::DuskelPlugin)

namespace gra_rpt {

DuskelQuery::DuskelQuery(const GUID& guid) : nimq_ext::Query(guid) {}

DuskelQuery::~DuskelQuery()
{
  ReleaseObjects();
}

CString DuskelQuery::GetName()
{
  return LoadPluginString(IDS_QUERY_NAME);
}

CString DuskelQuery::GetDescription()
{
  return LoadPluginString(IDS_QUERY_DESCRIPTION);
}

bool DuskelQuery::ValidateExecuteConditions(CString& reason) const
{
  const CQJ3File* project = nimq_ext::QueryController::Get().GetProject();
  if (project && !project->Surfaces().empty())
    return true;
  reason = LoadPluginString(IDS_NO_SURFACE_IN_PROJECT);
  return false;
}

void DuskelQuery::OnActive()
{
  nimq_ext::Query::OnActive();
}

void DuskelQuery::ReleaseObjects()
{
  for (nimq_ext::CWizardPage* page : m_pages)
    delete page;
  m_pages.clear();
  delete m_object;
  m_object = nullptr;
}

nimq_ext::QueryObject* DuskelQuery::GetQueryObject()
{
  if (!m_object)
    m_object = new DuskelQueryObject();
  return m_object;
}

std::vector<nimq_ext::CWizardPage*>& DuskelQuery::GetWizardPages()
{
  if (m_pages.empty()) {
    m_pages.push_back(new nimq_ext::CWPDatabaseConnDlg());
    auto* selection = new nimq_ext::CWPMachineOperatorSelectDlg();
    selection->m_flags |= kDuskelSelectionOptions;
    m_pages.push_back(selection);
    m_pages.push_back(new nimq_ext::CWPDateTimeSelectDlg());
    m_pages.push_back(new CWPConfigureExecuteDlg());
    m_pages.push_back(new nimq_ext::CWPExecuteStatusDlg());
    m_pages.push_back(new CWPResultsSummaryDlg());
  }
  return m_pages;
}

DuskelPlugin::~DuskelPlugin()
{
  delete m_query;
}

nimq_ext::Query* DuskelPlugin::GetQuery()
{
  if (!m_query)
    m_query = new DuskelQuery(kDuskelGuid);
  return m_query;
}

} // namespace gra_rpt
