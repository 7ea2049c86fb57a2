// The generic export's plug-in and query: the plug-in hands out its one query, the query its
// query object and wizard pages, each made on first use and owned by whoever made it.
#pragma once

#include "nimqext/Plugin.h"
#include "nimqext_plugins/common/PluginNamespace.h"

#include <vector>

namespace gen_exp {

class HoltremQueryObject;

// {EB84833C-D41C-4A93-A12C-BE45C99413AA}
inline constexpr GUID kHoltremGuid = {
    0xEB84833C, 0xD41C, 0x4A93, {0xA1, 0x2C, 0xBE, 0x45, 0xC9, 0x94, 0x13, 0xAA}};

// The filter-flag page offers every flag of the host's table in both of its lists.
inline constexpr DWORD kOfferedFilterFlags = 0xFFFFFFFF;

class HoltremQuery : public nimq_ext::Query {
public:
  explicit HoltremQuery(const GUID& guid);
  ~HoltremQuery() override;

  CString GetName() override;
  CString GetDescription() override;
  int GetVersion() override { return 65536; }
  void OnActive() override;
  void ReleaseObjects() override;
  nimq_ext::QueryObject* GetQueryObject() override;
  // Database connection, machines and operators, activities and delays, materials, period,
  // filter flags, areas, the export settings, execute status, the results summary.
  std::vector<nimq_ext::CWizardPage*>& GetWizardPages() override;

private:
  HoltremQueryObject* m_object = nullptr;
  std::vector<nimq_ext::CWizardPage*> m_pages;
};

class HoltremPlugin : public nimq_ext::Plugin {
public:
  HoltremPlugin() = default;
  ~HoltremPlugin() override;

  GUID GetGUID() override { return kHoltremGuid; }
  nimq_ext::Query* GetQuery() override;

private:
  HoltremQuery* m_query = nullptr;
};

} // namespace gen_exp
