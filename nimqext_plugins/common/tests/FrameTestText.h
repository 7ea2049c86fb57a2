// Helpers the frame's tests share (they are compiled in batches, so file-local copies clash).
#pragma once

#include "platform/base/String.h"

#include <string>

namespace nimq_frame_test {

inline std::wstring Text(const CString& text)
{
  return std::wstring(text.GetString());
}

} // namespace nimq_frame_test

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace nimq_frame_test {

inline std::string ReadFileBytes(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes)
{
  std::ofstream(path, std::ios::binary) << bytes;
}

inline const std::string kUtf8Bom = "\xEF\xBB\xBF";

// The names in a folder, to see that no temporary is left beside a target.
inline std::vector<std::string> FolderNames(const std::filesystem::path& folder)
{
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  return names;
}

inline CString WidePath(const std::filesystem::path& path)
{
  return CString(path.wstring().c_str());
}

} // namespace nimq_frame_test
