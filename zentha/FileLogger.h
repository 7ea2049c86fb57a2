// The thin text-file writer the profiler reports through: one open stream, texts written as
// they are (no line end is added). Not synchronised; not copyable (one stream, one owner).
#pragma once

#include "platform/base/String.h"

#include <cstdio>

namespace qelv_util {

class FileLogger {
public:
  FileLogger() = default;
  // Opens the file unless the name is null or empty. Names may use `\` separators
  // and drive letters.
  explicit FileLogger(const char* file, const char* mode = "w");
  ~FileLogger();
  FileLogger(const FileLogger&) = delete;
  FileLogger& operator=(const FileLogger&) = delete;

  // Closes any open stream, then opens the file when the name is neither null nor empty.
  bool Open(const char* file, const char* mode = "w");
  void Close();
  // Writes the text (UTF-8) when a stream is open; does nothing otherwise.
  void Write(const CString& text);
  void Flush();
  bool IsOpen() const { return m_file != nullptr; }

private:
  std::FILE* m_file = nullptr;
};

} // namespace qelv_util
