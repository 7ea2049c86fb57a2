// An output format a report offers: its texts for the wizard and the file dialog, loaded from the
// plug-in's own string table by ids the plug-in gives, and the writer it makes. A report's query
// object keeps one instance of each format it offers, in offering order.
#pragma once

#include "nimqext_plugins/common/FileWriter.h"
#include "nimqext_plugins/common/PluginNamespace.h"
#include "platform/base/String.h"

#include <vector>

namespace NIMQ_PLUGIN_NS {

// The plug-in's string ids of one format's four texts.
struct FormatTextIds {
  UINT name = 0;
  UINT description = 0;
  UINT filter = 0;     // a file-dialog filter ending with "|"
  UINT extensions = 0; // comma-separated extensions without dots
};

class ExportFormat {
public:
  explicit ExportFormat(const FormatTextIds& ids);
  ExportFormat(const ExportFormat&) = delete;
  ExportFormat& operator=(const ExportFormat&) = delete;
  virtual ~ExportFormat();

  // A new writer of the format, owned by the caller (hand it back to DestroyWriter).
  virtual FileWriter* CreateWriter() = 0;
  // Deletes the writer; null is ignored. A writer not closed leaves an earlier file whole.
  virtual void DestroyWriter(FileWriter* writer);

  const CString& Name() const { return m_name; }
  const CString& Description() const { return m_description; }
  const CString& Filter() const { return m_filter; }
  const CString& Extensions() const { return m_extensions; }

private:
  CString m_name;
  CString m_description;
  CString m_filter;
  CString m_extensions;
};

class ExportFormat_csv : public ExportFormat {
public:
  using ExportFormat::ExportFormat;
  FileWriter* CreateWriter() override;
};

class ExportFormat_txt : public ExportFormat {
public:
  using ExportFormat::ExportFormat;
  FileWriter* CreateWriter() override;
};

} // namespace NIMQ_PLUGIN_NS
