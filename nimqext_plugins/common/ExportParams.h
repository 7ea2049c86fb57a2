// A report's export parameters in a saved query: one element "ExportParams" under the query
// object's element, holding "FileName" (the target as UTF-8), "Format" (the format index, "%d")
// and then the plug-in's option flags, each "%d" of 0 or 1, in the order the plug-in lists them.
//
// A report's Serialise calls the host's Serialise first (and fails when it fails), then saves or
// loads these.
#pragma once

#include "nimqext_plugins/common/PluginNamespace.h"
#include "platform/base/String.h"

#include <vector>

namespace nimq_ext {
class MXMLElement;
}

namespace NIMQ_PLUGIN_NS {

// One option flag of the export page and its element name ("ExportHeadings", "ExportUTC" ...).
struct ExportOption {
  const char* element;
  bool* flag;
};

// Appends "ExportParams" under `parent`; false only when the document refuses an element.
bool SaveExportParams(nimq_ext::MXMLElement& parent, const CString& fileName, int format,
                      const std::vector<ExportOption>& options);

// Reads "ExportParams" under `parent`. "FileName" (with a text) and "Format" (a decimal number)
// are required: when one is missing or unreadable nothing changes and the result is false. An
// option flag present with a decimal number is set when it reads 1 and cleared otherwise; an
// absent or unreadable one keeps its value.
bool LoadExportParams(const nimq_ext::MXMLElement& parent, CString& fileName, int& format,
                      const std::vector<ExportOption>& options);

// A decimal number (optional sign, digits, blanks around) that fits an int.
bool ReadDecimal(const char* text, int& value);

} // namespace NIMQ_PLUGIN_NS
