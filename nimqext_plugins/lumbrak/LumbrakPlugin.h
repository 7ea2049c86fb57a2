// The grid update's plug-in and query: the plug-in hands out its one query, the query its query
// object and wizard pages, each made on first use and owned by whoever made it.
#pragma once

#include "nimqext/Plugin.h"
#include "nimqext_plugins/common/PluginNamespace.h"

#include <vector>

namespace grd_upd {

class LumbrakQueryObject;

// {32756D39-2D4A-465E-907D-AF5AD84781C5}
inline constexpr GUID kLumbrakGuid = {
    0x32756D39, 0x2D4A, 0x465E, {0x90, 0x7D, 0xAF, 0x5A, 0xD8, 0x47, 0x81, 0xC5}};

// The masks of the filter-flag page's required and excluded lists: the flags the updater's filter
// looks at (as-built recording and reversing, RTK fixed).
inline constexpr DWORD kOfferedRequiredFlags = 0x0000C000;
inline constexpr DWORD kOfferedExcludedFlags = 0x00080000;

class LumbrakQuery : public nimq_ext::Query {
public:
  explicit LumbrakQuery(const GUID& guid);
  ~LumbrakQuery() override;

  CString GetName() override;
  CString GetDescription() override;
  int GetVersion() override { return 65536; }
  // A current project with a current grid; else the reason of string 5004.
  bool ValidateExecuteConditions(CString& reason) const override;
  void OnActive() override;
  void ReleaseObjects() override;
  nimq_ext::QueryObject* GetQueryObject() override;
  // Database connection, machines and operators, activities and delays, materials, period,
  // filter flags, the elevation filter, execute status, the results.
  std::vector<nimq_ext::CWizardPage*>& GetWizardPages() override;

private:
  LumbrakQueryObject* m_object = nullptr;
  std::vector<nimq_ext::CWizardPage*> m_pages;
};

class LumbrakPlugin : public nimq_ext::Plugin {
public:
  LumbrakPlugin() = default;
  ~LumbrakPlugin() override;

  GUID GetGUID() override { return kLumbrakGuid; }
  nimq_ext::Query* GetQuery() override;

private:
  LumbrakQuery* m_query = nullptr;
};

} // namespace grd_upd
