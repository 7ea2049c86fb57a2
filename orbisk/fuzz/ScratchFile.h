// The file a fuzz target's bytes are stored in, one per process, for readers that take a path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace fuzz {

// Stores the bytes in /tmp/<name>_<pid>.<ext>; the wide path, or empty when it cannot be written.
inline std::wstring WriteScratch(const wchar_t* name, const wchar_t* ext, const std::uint8_t* data,
                                 std::size_t size)
{
  const std::wstring path = std::wstring(L"/tmp/") + name + L"_" + std::to_wstring(::getpid()) + L"." + ext;
  const std::string narrow(path.begin(), path.end());
  std::FILE* f = std::fopen(narrow.c_str(), "wb");
  if (!f)
    return {};
  if (size)
    std::fwrite(data, 1, size, f);
  std::fclose(f);
  return path;
}

inline void RemoveScratch(const std::wstring& path)
{
  const std::string narrow(path.begin(), path.end());
  ::unlink(narrow.c_str());
}

} // namespace fuzz
