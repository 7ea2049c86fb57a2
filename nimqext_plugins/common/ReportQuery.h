// The plug-in and query pair every report shares: the plug-in hands out its one query, the query
// its query object and wizard pages, each made on first use and owned by whoever made it. A
// report names its texts, its query object and its pages; the rest is here.
//
//   class FenwarQuery : public CReportQuery {
//   public:
//     explicit FenwarQuery(const GUID& guid);
//   protected:
//     nimq_ext::QueryObject* MakeQueryObject() override;
//     std::vector<nimq_ext::CWizardPage*> MakeWizardPages() override;
//   };
//   class FenwarPlugin : public CReportPlugin<FenwarQuery> { ... };
#pragma once

#include "nimqext/Plugin.h"
#include "nimqext_plugins/common/PluginNamespace.h"

#include <vector>

namespace NIMQ_PLUGIN_NS {

class CReportQuery : public nimq_ext::Query {
public:
  // The query's name and description are strings `nameId` and `descriptionId` of the plug-in's
  // own string table.
  CReportQuery(const GUID& guid, UINT nameId, UINT descriptionId);
  ~CReportQuery() override;

  CString GetName() override;
  CString GetDescription() override;
  int GetVersion() override { return 65536; }
  void ReleaseObjects() override;
  nimq_ext::QueryObject* GetQueryObject() override;
  std::vector<nimq_ext::CWizardPage*>& GetWizardPages() override;

protected:
  // A new query object of the report's, called when there is none.
  virtual nimq_ext::QueryObject* MakeQueryObject() = 0;
  // The report's wizard pages in order, new, called when there are none; the query owns them.
  virtual std::vector<nimq_ext::CWizardPage*> MakeWizardPages() = 0;

private:
  UINT m_nameId;
  UINT m_descriptionId;
  nimq_ext::QueryObject* m_object = nullptr;
  std::vector<nimq_ext::CWizardPage*> m_pages;
};

// The pages of a report on one period of the machines chosen: database connection, machine
// selection (with `selectionOptions` added to the selection page's flags), period, the report's
// own page, execute status and the report's results page. Takes both pages.
std::vector<nimq_ext::CWizardPage*> PeriodReportPages(DWORD selectionOptions, nimq_ext::CWizardPage* ownPage,
                                                      nimq_ext::CWizardPage* resultsPage);

// A report's plug-in: its GUID, and its one query of type `QueryT` (constructed from the GUID)
// made on first use.
template <class QueryT> class CReportPlugin : public nimq_ext::Plugin {
public:
  explicit CReportPlugin(const GUID& guid) : m_guid(guid) {}
  ~CReportPlugin() override { delete m_query; }

  GUID GetGUID() override { return m_guid; }
  nimq_ext::Query* GetQuery() override
  {
    if (!m_query)
      m_query = new QueryT(m_guid);
    return m_query;
  }

private:
  GUID m_guid;
  QueryT* m_query = nullptr;
};

} // namespace NIMQ_PLUGIN_NS
