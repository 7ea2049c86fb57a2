// The generic export's plug-in and query: the plug-in hands out its one query, the query its
// query object and wizard pages, each made on first use and owned by whoever made it.
#pragma once

#include "nimqext_plugins/common/ReportQuery.h"

#include <vector>

namespace gen_exp {

// {EB84833C-D41C-4A93-A12C-BE45C99413AA}
inline constexpr GUID kHoltremGuid = {
    0xEB84833C, 0xD41C, 0x4A93, {0xA1, 0x2C, 0xBE, 0x45, 0xC9, 0x94, 0x13, 0xAA}};

// The filter-flag page offers every flag of the host's table in both of its lists.
inline constexpr DWORD kOfferedFilterFlags = 0xFFFFFFFF;

class HoltremQuery : public CReportQuery {
public:
  explicit HoltremQuery(const GUID& guid);

protected:
  nimq_ext::QueryObject* MakeQueryObject() override;
  // Database connection, machines and operators, activities and delays, materials, period,
  // filter flags, areas, the export settings, execute status, the results summary.
  std::vector<nimq_ext::CWizardPage*> MakeWizardPages() override;
};

class HoltremPlugin : public CReportPlugin<HoltremQuery> {
public:
  HoltremPlugin() : CReportPlugin(kHoltremGuid) {}
};

} // namespace gen_exp
