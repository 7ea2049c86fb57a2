// The grading report's plug-in and query: the plug-in hands out its one query, the query its
// query object and wizard pages, each made on first use and owned by whoever made it.
#pragma once

#include "nimqext_plugins/common/ReportQuery.h"

#include <vector>

namespace gra_rpt {

// {49FBE08F-5272-446E-9CB2-3B1DD4B34115}
inline constexpr GUID kDuskelGuid = {
    0x49FBE08F, 0x5272, 0x446E, {0x9C, 0xB2, 0x3B, 0x1D, 0xD4, 0xB3, 0x41, 0x15}};

// Option bits of the machine/operator selection page: one machine, no operator list.
inline constexpr DWORD kDuskelSelectionOptions = 0x00110000;

class DuskelQuery : public CReportQuery {
public:
  explicit DuskelQuery(const GUID& guid);

  // A current project with at least one surface; else the reason of string 5003.
  bool ValidateExecuteConditions(CString& reason) const override;

protected:
  nimq_ext::QueryObject* MakeQueryObject() override;
  // Database connection, machine selection (one machine, no operators), period, the report's
  // configure-and-execute page, execute status, the report's results page.
  std::vector<nimq_ext::CWizardPage*> MakeWizardPages() override;
};

class DuskelPlugin : public CReportPlugin<DuskelQuery> {
public:
  DuskelPlugin() : CReportPlugin(kDuskelGuid) {}
};

} // namespace gra_rpt
