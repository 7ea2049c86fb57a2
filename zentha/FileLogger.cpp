#include "zentha/FileLogger.h"

#include "platform/base/Path.h"

#include <string>

namespace qelv_util {

FileLogger::FileLogger(const char* file, const char* mode)
{
  Open(file, mode);
}

FileLogger::~FileLogger()
{
  Close();
}

bool FileLogger::Open(const char* file, const char* mode)
{
  Close();
  if (!file || !*file)
    return false;
  const std::string path = platform::MapPathA(file);
  m_file = std::fopen(path.c_str(), mode && *mode ? mode : "w");
  return m_file != nullptr;
}

void FileLogger::Close()
{
  if (m_file) {
    std::fclose(m_file);
    m_file = nullptr;
  }
}

void FileLogger::Write(const CString& text)
{
  if (!m_file)
    return;
  const std::string utf8 = platform::PathToUtf8(std::wstring_view(text.GetString(), text.GetLength()));
  std::fwrite(utf8.data(), 1, utf8.size(), m_file);
}

void FileLogger::Flush()
{
  if (m_file)
    std::fflush(m_file);
}

} // namespace qelv_util
