// Scratch files of the fuzz targets whose readers take a path: they live in the process's
// temporary folder ($TMPDIR, else /tmp), which the fuzz campaign makes for each target's run, and
// are named after the process, so that two runs of one target never share one. A target removes
// each input's file when it is done with it; a folder made with ScratchFolder is removed, with
// whatever is left in it, when the process ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fuzz {

// The process's temporary folder, without a trailing slash.
inline std::string TempFolder()
{
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = tmp && *tmp ? tmp : "/tmp";
  while (folder.size() > 1 && folder.back() == '/')
    folder.pop_back();
  return folder;
}

// <temporary folder>/<name>_<pid>.<ext>, as a wide path (the readers' form).
inline std::wstring ScratchPath(const wchar_t* name, const wchar_t* ext)
{
  const std::string folder = TempFolder();
  return std::wstring(folder.begin(), folder.end()) + L"/" + name + L"_" + std::to_wstring(::getpid()) + L"." + ext;
}

inline std::string Narrow(const std::wstring& path)
{
  return std::string(path.begin(), path.end());
}

// Stores the bytes at `path`; false when the file cannot be written whole.
inline bool StoreScratch(const std::wstring& path, const std::uint8_t* data, std::size_t size)
{
  std::FILE* f = std::fopen(Narrow(path).c_str(), "wb");
  if (!f)
    return false;
  const bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && written;
}

// Stores the bytes in ScratchPath(name, ext); the wide path, or empty when it cannot be written.
inline std::wstring WriteScratch(const wchar_t* name, const wchar_t* ext, const std::uint8_t* data,
                                 std::size_t size)
{
  const std::wstring path = ScratchPath(name, ext);
  return StoreScratch(path, data, size) ? path : std::wstring();
}

inline void RemoveScratch(const std::wstring& path)
{
  if (!path.empty())
    ::unlink(Narrow(path).c_str());
}

// One input's scratch file: stored on construction, removed on destruction.
class ScratchFile {
public:
  ScratchFile(const wchar_t* name, const wchar_t* ext, const std::uint8_t* data, std::size_t size)
      : m_path(WriteScratch(name, ext, data, size))
  {
  }
  ~ScratchFile() { RemoveScratch(m_path); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  bool Written() const { return !m_path.empty(); }
  const std::wstring& Path() const { return m_path; }

private:
  std::wstring m_path;
};

// <temporary folder>/<name>_<pid>/, made on the first call; removed with its content when the
// process ends.
inline const std::string& ScratchFolder(const char* name)
{
  struct Folder {
    std::string path;
    ~Folder()
    {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  static const Folder folder{[name] {
    std::string path = TempFolder() + "/" + name + "_" + std::to_string(::getpid());
    std::error_code ignored;
    std::filesystem::create_directories(path, ignored);
    return path;
  }()};
  return folder.path;
}

} // namespace fuzz
