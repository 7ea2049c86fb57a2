// How a report's "Browse" link ties the file the user picks to one of the offered formats: the
// file dialog's filter and default extension, and the format whose extension list holds the
// chosen file's extension (compared ignoring case).
#pragma once

#include "nimqext_plugins/common/ExportFormat.h"
#include "nimqext_plugins/common/PluginNamespace.h"
#include "platform/base/String.h"

#include <vector>

namespace NIMQ_PLUGIN_NS {

// Every format's Filter text, in offering order.
CString FileDialogFilter(const std::vector<ExportFormat*>& formats);
// The entries of a comma-separated extension list, blanks around them removed, empty ones left out.
std::vector<CString> ExtensionEntries(const CString& extensions);
// The extension of the file name in `path` (without the dot; empty when it has none). A dot in a
// folder's name is no extension.
CString ExtensionOf(const CString& path);
// While no format is chosen (index -1, or an index no format has), the first entry of the first
// format's list; otherwise the extension of the current file name.
CString DefaultExtension(const std::vector<ExportFormat*>& formats, int chosenIndex, const CString& fileName);
// The index of the first format, in offering order, one of whose entries equals the extension of
// `path` ignoring case; -1 when none does.
int FormatOfFile(const std::vector<ExportFormat*>& formats, const CString& path);

} // namespace NIMQ_PLUGIN_NS
