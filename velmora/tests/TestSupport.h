// Shared pieces of the program's tests: a private registry file and a private home for the
// per-user files, both removed at the end.
#pragma once

#include "platform/base/Registry.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace velmora::test {

class PrivateUserFiles {
public:
  PrivateUserFiles()
  {
    m_folder = std::filesystem::temp_directory_path() /
               ("velmora-app-tests-" + std::to_string(::getpid()) + "-" + std::to_string(++Counter()));
    std::filesystem::remove_all(m_folder);
    std::filesystem::create_directories(m_folder / "config");
    ::setenv("VELMORA_REGISTRY_FILE", (m_folder / "registry.dat").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (m_folder / "config").c_str(), 1);
    platform::RegistryReloadForTest();
  }
  ~PrivateUserFiles()
  {
    ::unsetenv("VELMORA_REGISTRY_FILE");
    platform::RegistryReloadForTest();
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
  }
  const std::filesystem::path& Folder() const { return m_folder; }

private:
  static int& Counter()
  {
    static int n = 0;
    return n;
  }
  std::filesystem::path m_folder;
};

// An open key of the private registry, closed at the end.
class OpenKey {
public:
  explicit OpenKey(const wchar_t* path)
  {
    ::RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &m_key, nullptr);
  }
  ~OpenKey()
  {
    if (m_key)
      ::RegCloseKey(m_key);
  }
  operator HKEY() const { return m_key; }

private:
  HKEY m_key = nullptr;
};

} // namespace velmora::test
