#include "nimqext_plugins/common/FileWriter.h"

#include "nimqext_plugins/common/TextConversion.h"

namespace NIMQ_PLUGIN_NS {

namespace {

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

} // namespace

FileWriter::~FileWriter() = default;

bool FileWriter::WriteHeadings(const std::vector<CString>&)
{
  return true;
}

DelimitedFileWriter::~DelimitedFileWriter()
{
  // Not closed: the earlier file stays (the AtomicFile drops its temporary).
  m_file.Abandon();
}

bool DelimitedFileWriter::Open(const CString& path)
{
  if (m_file.IsOpen())
    return false;
  if (path.IsEmpty() || !m_file.Open(path.GetString()))
    return false;
  m_failed = false;
  m_buffer.assign(kUtf8Bom, 3);
  return Flush();
}

bool DelimitedFileWriter::Flush()
{
  if (!m_buffer.empty() && !m_failed && !m_file.Write(m_buffer))
    m_failed = true;
  m_buffer.clear();
  return !m_failed;
}

bool DelimitedFileWriter::WriteHeadings(const std::vector<CString>& names)
{
  return WriteRecord(names);
}

bool DelimitedFileWriter::WriteRecord(const std::vector<CString>& values)
{
  if (!m_file.IsOpen() || m_failed)
    return false;
  if (values.empty())
    return true;
  CString line = FormatLine(values);
  line += L"\r\n";
  m_buffer += WideToUtf8(line);
  if (m_buffer.size() <= m_bufferLimit)
    return true;
  return Flush();
}

bool DelimitedFileWriter::Close()
{
  if (!m_file.IsOpen())
    return true;
  const bool written = Flush();
  if (!written) {
    m_file.Abandon();
    return false;
  }
  return m_file.Commit();
}

CString FileWriter_csv::FormatCsvLine(const std::vector<CString>& values)
{
  CString line;
  for (const CString& value : values) {
    const bool quoted = value.FindOneOf(L",\r\n") >= 0 || (!value.IsEmpty() && value[0] == L'"');
    if (quoted) {
      CString inner = value;
      inner.Replace(L"\"", L"\"\"");
      line += L'"';
      line += inner;
      line += L'"';
    } else {
      line += value;
    }
    line += L',';
  }
  line.TrimRight(L',');
  return line;
}

CString FileWriter_txt::FormatTxtLine(const std::vector<CString>& values)
{
  CString line;
  for (const CString& value : values) {
    CString plain = value;
    plain.Replace(L'\t', L' ');
    line += plain;
    line += L'\t';
  }
  line.TrimRight(L'\t');
  return line;
}

} // namespace NIMQ_PLUGIN_NS
