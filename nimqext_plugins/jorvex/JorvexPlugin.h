// The machine status report's plug-in and query: the plug-in hands out its one query, the query
// its query object and wizard pages, each made on first use and owned by whoever made it.
#pragma once

#include "nimqext_plugins/common/ReportQuery.h"

#include <vector>

namespace mst_rpt {

// {1ED5F0C1-1760-4F96-A1FB-10AB1EE5C257}
inline constexpr GUID kJorvexGuid = {
    0x1ED5F0C1, 0x1760, 0x4F96, {0xA1, 0xFB, 0x10, 0xAB, 0x1E, 0xE5, 0xC2, 0x57}};

// Option bits of the machine/operator selection page: no operator list.
inline constexpr DWORD kJorvexSelectionOptions = 0x00100000;

class JorvexQuery : public CReportQuery {
public:
  explicit JorvexQuery(const GUID& guid);

protected:
  nimq_ext::QueryObject* MakeQueryObject() override;
  // Database connection, machine selection, period, the report's configure-and-execute page,
  // execute status, the report's results page.
  std::vector<nimq_ext::CWizardPage*> MakeWizardPages() override;
};

class JorvexPlugin : public CReportPlugin<JorvexQuery> {
public:
  JorvexPlugin() : CReportPlugin(kJorvexGuid) {}
};

} // namespace mst_rpt
