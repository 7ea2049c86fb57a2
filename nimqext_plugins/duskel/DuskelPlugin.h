// The grading report's plug-in and query: the plug-in hands out its one query, the query its
// query object and wizard pages, each made on first use and owned by whoever made it.
#pragma once

#include "nimqext/Plugin.h"
#include "nimqext_plugins/common/PluginNamespace.h"

#include <vector>

namespace gra_rpt {

class DuskelQueryObject;

// {49FBE08F-5272-446E-9CB2-3B1DD4B34115}
inline constexpr GUID kDuskelGuid = {
    0x49FBE08F, 0x5272, 0x446E, {0x9C, 0xB2, 0x3B, 0x1D, 0xD4, 0xB3, 0x41, 0x15}};

// Option bits of the machine/operator selection page: one machine, no operator list.
inline constexpr DWORD kDuskelSelectionOptions = 0x00110000;

class DuskelQuery : public nimq_ext::Query {
public:
  explicit DuskelQuery(const GUID& guid);
  ~DuskelQuery() override;

  CString GetName() override;
  CString GetDescription() override;
  int GetVersion() override { return 65536; }
  // A current project with at least one surface; else the reason of string 5003.
  bool ValidateExecuteConditions(CString& reason) const override;
  void OnActive() override;
  void ReleaseObjects() override;
  nimq_ext::QueryObject* GetQueryObject() override;
  // Database connection, machine selection (one machine, no operators), period, the report's
  // configure-and-execute page, execute status, the report's results page.
  std::vector<nimq_ext::CWizardPage*>& GetWizardPages() override;

private:
  DuskelQueryObject* m_object = nullptr;
  std::vector<nimq_ext::CWizardPage*> m_pages;
};

class DuskelPlugin : public nimq_ext::Plugin {
public:
  DuskelPlugin() = default;
  ~DuskelPlugin() override;

  GUID GetGUID() override { return kDuskelGuid; }
  nimq_ext::Query* GetQuery() override;

private:
  DuskelQuery* m_query = nullptr;
};

} // namespace gra_rpt
