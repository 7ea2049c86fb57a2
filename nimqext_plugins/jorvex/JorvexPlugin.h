// The machine status report's plug-in and query: the plug-in hands out its one query, the query
// its query object and wizard pages, each made on first use and owned by whoever made it.
#pragma once

#include "nimqext/Plugin.h"
#include "nimqext_plugins/common/PluginNamespace.h"

#include <vector>

namespace mst_rpt {

class JorvexQueryObject;

// {1ED5F0C1-1760-4F96-A1FB-10AB1EE5C257}
inline constexpr GUID kJorvexGuid = {
    0x1ED5F0C1, 0x1760, 0x4F96, {0xA1, 0xFB, 0x10, 0xAB, 0x1E, 0xE5, 0xC2, 0x57}};

// Option bits of the machine/operator selection page: no operator list.
inline constexpr DWORD kJorvexSelectionOptions = 0x00100000;

class JorvexQuery : public nimq_ext::Query {
public:
  explicit JorvexQuery(const GUID& guid);
  ~JorvexQuery() override;

  CString GetName() override;
  CString GetDescription() override;
  int GetVersion() override { return 65536; }
  void OnActive() override;
  void ReleaseObjects() override;
  nimq_ext::QueryObject* GetQueryObject() override;
  // Database connection, machine selection, period, the report's configure-and-execute page,
  // execute status, the report's results page.
  std::vector<nimq_ext::CWizardPage*>& GetWizardPages() override;

private:
  JorvexQueryObject* m_object = nullptr;
  std::vector<nimq_ext::CWizardPage*> m_pages;
};

class JorvexPlugin : public nimq_ext::Plugin {
public:
  JorvexPlugin() = default;
  ~JorvexPlugin() override;

  GUID GetGUID() override { return kJorvexGuid; }
  nimq_ext::Query* GetQuery() override;

private:
  JorvexQuery* m_query = nullptr;
};

} // namespace mst_rpt
