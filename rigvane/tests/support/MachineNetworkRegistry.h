// A test whose machine network settings (the receivers' and listen addresses, the device
// password) sit in a registry file of its own, gone when the test ends; the setup pages' shared
// defaults are reset before and after.
#pragma once

#include "platform/base/Registry.h"
#include "rigvane/setup/RigvanePage.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace rigvanetest {

class MachineNetworkRegistry : public ::testing::Test {
protected:
  void SetUp() override
  {
    if (const char* old = std::getenv("VELMORA_REGISTRY_FILE"))
      m_saved = old;
    m_file = ::testing::TempDir() + "machine-network-registry-" + std::to_string(::getpid()) + ".dat";
    std::remove(m_file.c_str());
    ::setenv("VELMORA_REGISTRY_FILE", m_file.c_str(), 1);
    platform::RegistryReloadForTest();
    CRigvanePage::ResetSharedState();
  }
  void TearDown() override
  {
    CRigvanePage::ResetSharedState();
    if (m_saved)
      ::setenv("VELMORA_REGISTRY_FILE", m_saved->c_str(), 1);
    else
      ::unsetenv("VELMORA_REGISTRY_FILE");
    platform::RegistryReloadForTest();
    std::remove(m_file.c_str());
  }
  // Sets the machine network's setting `name` to `value`.
  static void Set(const wchar_t* name, const std::wstring& value)
  {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Halvex\\Orvan\\MachineNetwork", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
  }

private:
  std::string m_file;
  std::optional<std::string> m_saved;
};

} // namespace rigvanetest
