/*
 * Formats each record as one wide line, converts it to UTF-8 and collects the bytes in a buffer
 * that Flush passes to an AtomicFile. The derived writers supply only the line format. A failed
 * write is remembered in m_failed, which blocks further records and makes Close abandon the new
 * content instead of committing it.
 */
#include "nimqext_plugins/common/FileWriter.h"

#include "platform/base/Utf8.h"

#include <algorithm>
#include <string_view>

namespace NIMQ_PLUGIN_NS {

namespace {

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

// The separators at the end of the line begun at `start` (left by empty values) go.
void TrimSeparators(std::wstring& line, std::size_t start, wchar_t separator)
{
  // Stopping at `start` protects text that the caller already had in the line.
  while (line.size() > start && line.back() == separator)
    line.pop_back();
}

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
  // Flushing the mark at once shows a write error at Open and gives a file without records its
  // mark too. On failure the file stays open, with m_failed set, until Close or the destructor
  // abandons it.
  return Flush();
}

bool DelimitedFileWriter::Flush()
{
  if (!m_buffer.empty() && !m_failed && !m_file.Write(m_buffer))
    m_failed = true;
  // The bytes are dropped even after a failure, so the buffer can't grow while the writer is
  // unusable.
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
  m_line.clear();
  FormatLine(values, m_line);
  m_line += L"\r\n";
  // Every wide text converts: a lone surrogate becomes U+FFFD, as the system's code page does.
  m_buffer += platform::ToUtf8(m_line.data(), m_line.size());
  // The limit is tested after appending, so the buffer may exceed it by up to one line. True here
  // means buffered: an error may show only at a later record or at Close.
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

void FileWriter_csv::AppendCsvLine(const std::vector<CString>& values, std::wstring& line)
{
  const std::size_t start = line.size();
  for (const CString& value : values) {
    const std::wstring_view text(value.GetString(), static_cast<std::size_t>(value.GetLength()));
    // The values a,b then 5" then an empty one become "a,b",5" because only the first needs
    // quotes. A lone "x" becomes """x""".
    const bool quoted =
        text.find_first_of(L",\r\n") != std::wstring_view::npos || (!text.empty() && text[0] == L'"');
    if (quoted) {
      line += L'"';
      for (wchar_t c : text) {
        if (c == L'"')
          line += L'"';
        line += c;
      }
      line += L'"';
    } else {
      line += text;
    }
    line += L',';
  }
  // A value ending in a comma was quoted and ends in a quote, so trimming removes separators only.
  TrimSeparators(line, start, L',');
}

CString FileWriter_csv::FormatCsvLine(const std::vector<CString>& values)
{
  std::wstring line;
  AppendCsvLine(values, line);
  return CString(line.c_str());
}

void FileWriter_txt::AppendTxtLine(const std::vector<CString>& values, std::wstring& line)
{
  const std::size_t start = line.size();
  for (const CString& value : values) {
    const std::size_t from = line.size();
    line.append(value.GetString(), static_cast<std::size_t>(value.GetLength()));
    // A tab would split the value and a line break the record: each becomes a blank.
    std::replace_if(
        line.begin() + static_cast<std::ptrdiff_t>(from), line.end(),
        [](wchar_t c) { return c == L'\t' || c == L'\r' || c == L'\n'; }, L' ');
    line += L'\t';
  }
  // Tabs inside values are blanks by now, so each trailing tab is a separator.
  TrimSeparators(line, start, L'\t');
}

CString FileWriter_txt::FormatTxtLine(const std::vector<CString>& values)
{
  std::wstring line;
  AppendTxtLine(values, line);
  return CString(line.c_str());
}

} // namespace NIMQ_PLUGIN_NS
