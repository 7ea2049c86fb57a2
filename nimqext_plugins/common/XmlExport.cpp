/*
 * Writes a report's records as an XML file, one element per record with the values as attributes.
 * Open prepares the stream and the document, WriteHeadings sets the attribute names, and
 * WriteRecord adds elements in memory. Close then saves the document and commits the file. A
 * failure while adding a record is remembered in m_failed, which makes Close discard everything.
 */
#include "nimqext_plugins/common/XmlExport.h"

#include "nimqext/MXML.h"
#include "nimqext_plugins/common/PluginLibrary.h"
#include "nimqext_plugins/common/TextConversion.h"
#include "platform/base/AtomicFile.h"

namespace NIMQ_PLUGIN_NS {

// The document's bytes go into the replacement of the target, never into the target itself.
class FileWriter_xml::Stream : public nimq_ext::MXMLStream {
public:
  bool Open(const CString& path) { return m_file.Open(path.GetString()); }
  bool Write(const void* data, std::size_t size) override { return m_file.Write(data, size); }
  // The stream serves saving only, so a read reports no data.
  std::size_t Read(void*, std::size_t) override { return 0; }
  bool Commit() { return m_file.Commit(); }

private:
  platform::AtomicFile m_file;
};

FileWriter_xml::FileWriter_xml(const XmlNameIds& names) : m_nameIds(names) {}

// Not closed: the earlier file stays.
FileWriter_xml::~FileWriter_xml() = default;

bool FileWriter_xml::IsOpen() const
{
  return m_stream != nullptr;
}

// The root pointer refers into the document and is cleared along with it. Dropping the stream
// without a Commit abandons the replacement file.
void FileWriter_xml::Drop()
{
  m_root = nullptr;
  m_document.reset();
  m_stream.reset();
}

bool FileWriter_xml::Open(const CString& path)
{
  if (m_stream || path.IsEmpty())
    return false;
  // Stream and document stay local until each step has worked, so a failed Open leaves the writer
  // closed and ready for another try.
  auto stream = std::make_unique<Stream>();
  if (!stream->Open(path) || !stream->WriteUtf8Bom())
    return false;
  auto document = std::make_unique<nimq_ext::MXMLDocument>();
  if (!document->AppendDeclaration("1.0", "UTF-8"))
    return false;
  nimq_ext::MXMLElement* root = document->AppendElement(WideToUtf8(LoadPluginString(m_nameIds.root)).c_str());
  if (root == nullptr)
    return false;
  m_stream = std::move(stream);
  m_document = std::move(document);
  m_root = root;
  m_recordName = WideToUtf8(LoadPluginString(m_nameIds.record));
  m_failed = false;
  return true;
}

// Must come before the records: names and values are paired by position.
bool FileWriter_xml::WriteHeadings(const std::vector<CString>& names)
{
  m_names.clear();
  for (const CString& name : names)
    m_names.push_back(WideToUtf8(name));
  return true;
}

bool FileWriter_xml::WriteRecord(const std::vector<CString>& values)
{
  // With three headings, a record of two values is refused here before the document is touched, so
  // m_failed stays unset and the other records can still be saved.
  if (values.size() != m_names.size())
    return false;
  if (values.empty())
    return true;
  if (m_root == nullptr || m_failed)
    return false;
  nimq_ext::MXMLElement* record = m_root->AppendElement(m_recordName.c_str());
  if (record == nullptr) {
    m_failed = true;
    return false;
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!record->GetAttributes().SetNamedItem(m_names[i].c_str(), WideToUtf8(values[i]).c_str())) {
      // The record stands half built in the document: the file must not be written.
      m_failed = true;
      return false;
    }
  }
  return true;
}

bool FileWriter_xml::Close()
{
  // Closing a writer that is not open counts as success, so a second Close returns true even if
  // the first one failed.
  if (!m_stream)
    return true;
  bool written = !m_failed;
  if (written) {
    m_document->SetFormatting(0, 0);
    // Commit runs only after a complete Save, so a partly written document does not replace the
    // target.
    written = m_document->Save(*m_stream, false) && m_stream->Commit();
  }
  Drop();
  return written;
}

ExportFormat_xml::ExportFormat_xml(const FormatTextIds& texts, const XmlNameIds& names)
    : ExportFormat(texts), m_names(names)
{
}

// The format keeps no pointer to the new writer; deleting it falls to the caller.
FileWriter* ExportFormat_xml::CreateWriter()
{
  return new FileWriter_xml(m_names);
}

} // namespace NIMQ_PLUGIN_NS
