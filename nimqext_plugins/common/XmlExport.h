// The XML export format: a file of the byte-order mark, the XML declaration and one root element
// holding an empty record element per record, whose attributes carry the record's values under
// the field names of the headings. The element names are the plug-in's texts (its string ids).
// The document is built in memory and written by Close, as one replacement of the target.
#pragma once

#include "nimqext_plugins/common/ExportFormat.h"
#include "nimqext_plugins/common/FileWriter.h"
#include "nimqext_plugins/common/PluginNamespace.h"

#include <memory>
#include <string>
#include <vector>

namespace nimq_ext {
class MXMLDocument;
class MXMLElement;
} // namespace nimq_ext

namespace NIMQ_PLUGIN_NS {

// The plug-in's string ids of the root and record element names.
struct XmlNameIds {
  UINT root = 0;
  UINT record = 0;
};

class FileWriter_xml : public FileWriter {
public:
  explicit FileWriter_xml(const XmlNameIds& names);
  ~FileWriter_xml() override;

  bool Open(const CString& path) override;
  // Saves the document and makes it the target; false when the save or a write failed, or an
  // earlier record could not be built (the earlier file then stays).
  bool Close() override;
  // The field names of the records that follow (as UTF-8; an unconvertible one is empty).
  bool WriteHeadings(const std::vector<CString>& names) override;
  // False, adding nothing, when the number of values differs from the number of names; an empty
  // list is taken as nothing to add. False when a name is no XML name (the file is then not
  // written by Close).
  bool WriteRecord(const std::vector<CString>& values) override;

  bool IsOpen() const;

private:
  class Stream;
  void Drop();

  XmlNameIds m_nameIds;
  std::unique_ptr<Stream> m_stream;
  std::unique_ptr<nimq_ext::MXMLDocument> m_document;
  nimq_ext::MXMLElement* m_root = nullptr;
  std::vector<std::string> m_names;
  std::string m_recordName;
  bool m_failed = false;
};

class ExportFormat_xml : public ExportFormat {
public:
  ExportFormat_xml(const FormatTextIds& texts, const XmlNameIds& names);
  FileWriter* CreateWriter() override;

private:
  XmlNameIds m_names;
};

} // namespace NIMQ_PLUGIN_NS
