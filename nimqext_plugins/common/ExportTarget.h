// What a line report's query object keeps of its export page, beside the host's query object:
// the formats it offers (made and owned by the object), the chosen one (-1: none), the target
// file and the column-headings and times-in-UTC options. The frame's pages, results page and
// saved-query parameters read and write these.
#pragma once

#include "nimqext_plugins/common/PluginNamespace.h"
#include "platform/base/String.h"

#include <vector>

namespace NIMQ_PLUGIN_NS {

class ExportFormat;

struct ExportTarget {
  std::vector<ExportFormat*> m_formats;
  int m_formatIndex = -1;
  CString m_fileName;
  bool m_exportHeadings = false;
  bool m_exportUtc = false;
};

} // namespace NIMQ_PLUGIN_NS
