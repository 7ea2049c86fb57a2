// The activities and delays report's plug-in and query: the plug-in hands out its one query, the
// query its query object and wizard pages, each made on first use and owned by whoever made it.
#pragma once

#include "nimqext/Plugin.h"
#include "nimqext_plugins/common/PluginNamespace.h"

#include <vector>

namespace act_rpt {

class FenwarQueryObject;

// {AF667E50-A713-4948-ACED-E2749CAA3393}
inline constexpr GUID kFenwarGuid = {
    0xAF667E50, 0xA713, 0x4948, {0xAC, 0xED, 0xE2, 0x74, 0x9C, 0xAA, 0x33, 0x93}};

// Option bits of the machine/operator selection page: one machine, no operator list.
inline constexpr DWORD kFenwarSelectionOptions = 0x00110000;

class FenwarQuery : public nimq_ext::Query {
public:
  explicit FenwarQuery(const GUID& guid);
  ~FenwarQuery() override;

  CString GetName() override;
  CString GetDescription() override;
  int GetVersion() override { return 65536; }
  void OnActive() override;
  void ReleaseObjects() override;
  nimq_ext::QueryObject* GetQueryObject() override;
  // Database connection, machine selection (one machine, no operators), period, the report's
  // export settings, execute status, the report's results page.
  std::vector<nimq_ext::CWizardPage*>& GetWizardPages() override;

private:
  FenwarQueryObject* m_object = nullptr;
  std::vector<nimq_ext::CWizardPage*> m_pages;
};

class FenwarPlugin : public nimq_ext::Plugin {
public:
  FenwarPlugin() = default;
  ~FenwarPlugin() override;

  GUID GetGUID() override { return kFenwarGuid; }
  nimq_ext::Query* GetQuery() override;

private:
  FenwarQuery* m_query = nullptr;
};

} // namespace act_rpt
