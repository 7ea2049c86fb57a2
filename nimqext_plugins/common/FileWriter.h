// The report file writers: a FileWriter opens the file the user named, takes an optional heading
// record and then one record at a time. Records are lists of texts the plug-in already formatted;
// the writers format no numbers of their own. The caller passes a heading list and record lists
// of the same length and order.
//
// Every writer replaces its file as one step: Open starts a new content beside the target, Close
// makes it the file. A writer destroyed without a successful Close, or whose writes failed, leaves
// an earlier file of that name whole. Write errors are detected: the record at which one shows,
// and Close, return false.
#pragma once

#include "nimqext_plugins/common/PluginNamespace.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/String.h"

#include <string>
#include <vector>

namespace NIMQ_PLUGIN_NS {

class FileWriter {
public:
  FileWriter() = default;
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  // Starts the file at `path` (as the system spells it); false when it cannot be created or the
  // writer already has one open.
  virtual bool Open(const CString& path) = 0;
  // Finishes the file and makes it the target; false when any write failed or the file could
  // not be put in place (the earlier file then stays). True when nothing was open.
  virtual bool Close() = 0;
  // The field names; the base takes none and returns true.
  virtual bool WriteHeadings(const std::vector<CString>& names);
  // One record; false when it could not be written.
  virtual bool WriteRecord(const std::vector<CString>& values) = 0;
  virtual ~FileWriter();
};

// What the comma- and tab-separated writers share: the UTF-8 byte-order mark, lines ending in
// CR LF, a buffer in front of the file.
class DelimitedFileWriter : public FileWriter {
public:
  bool Open(const CString& path) override;
  bool Close() override;
  // The same as WriteRecord: the headings become the first line.
  bool WriteHeadings(const std::vector<CString>& names) override;
  // An empty list writes nothing (not even the line end) and returns true.
  bool WriteRecord(const std::vector<CString>& values) override;
  ~DelimitedFileWriter() override;

  bool IsOpen() const { return m_file.IsOpen(); }
  // Bytes kept before they go to the file; a test seam (0 writes every line at once).
  void SetBufferLimit(std::size_t bytes) { m_bufferLimit = bytes; }

protected:
  // Appends the line of `values`, without its line end, to `line`.
  virtual void FormatLine(const std::vector<CString>& values, std::wstring& line) const = 0;

private:
  bool Flush();

  platform::AtomicFile m_file;
  std::wstring m_line;
  std::string m_buffer;
  std::size_t m_bufferLimit = 64 * 1024;
  bool m_failed = false;
};

// Comma-separated values. A value holding a comma or a line break, or starting with a double
// quote, is enclosed in double quotes with its inner quotes doubled; any other value is written
// as it is (a double quote inside it stays single). Empty values at the end of a record leave no
// separators behind.
class FileWriter_csv : public DelimitedFileWriter {
public:
  static CString FormatCsvLine(const std::vector<CString>& values);
  static void AppendCsvLine(const std::vector<CString>& values, std::wstring& line);

protected:
  void FormatLine(const std::vector<CString>& values, std::wstring& line) const override
  {
    AppendCsvLine(values, line);
  }
};

// Tab-separated values: every tab, carriage return and line feed inside a value is written as a
// blank, so a record stays one line; nothing is quoted; empty values at the end of a record leave
// no separators behind.
class FileWriter_txt : public DelimitedFileWriter {
public:
  static CString FormatTxtLine(const std::vector<CString>& values);
  static void AppendTxtLine(const std::vector<CString>& values, std::wstring& line);

protected:
  void FormatLine(const std::vector<CString>& values, std::wstring& line) const override
  {
    AppendTxtLine(values, line);
  }
};

} // namespace NIMQ_PLUGIN_NS
