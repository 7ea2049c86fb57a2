// The machine network of a run that sets up machines from the program, kept on this machine: the
// run's registry (the file the program reads, in the test's folder) names the control box and the
// sensor hub on loopback, so nothing the setup pages reach, nor the hub address a new machine's
// file is given, points off the machine. Undone when the object goes.
#pragma once

#include "platform/base/Registry.h"
#include "velmora/tests/xvfb/MachineWizardOnX.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <memory>

namespace xvfbprogram {

class MachineNetworkOnLoopback {
public:
  static constexpr const wchar_t* kHost = L"127.0.0.1";

  explicit MachineNetworkOnLoopback(const std::filesystem::path& folder)
  {
    ::setenv("VELMORA_REGISTRY_FILE", (folder / "registry.dat").c_str(), 1);
    platform::RegistryReloadForTest();
    Set(L"Software\\Halvex\\Orvan\\RuntimeClient", L"RuntimeHost");
    Set(L"Software\\Halvex\\Orvan\\MachineNetwork", L"SensorHubAddress");
  }
  ~MachineNetworkOnLoopback()
  {
    ::unsetenv("VELMORA_REGISTRY_FILE");
    platform::RegistryReloadForTest();
  }
  MachineNetworkOnLoopback(const MachineNetworkOnLoopback&) = delete;
  MachineNetworkOnLoopback& operator=(const MachineNetworkOnLoopback&) = delete;

private:
  static void Set(const wchar_t* path, const wchar_t* name)
  {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const auto bytes = static_cast<DWORD>((std::wcslen(kHost) + 1) * sizeof(wchar_t));
    EXPECT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(kHost), bytes),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
};

// The machine setup wizard of a run whose machine network is on loopback from the call of
// NetworkOnLoopback() until the program has gone.
class MachineWizardOnLoopback : public MachineWizardOnX {
protected:
  void NetworkOnLoopback() { m_network = std::make_unique<MachineNetworkOnLoopback>(m_work); }
  void TearDown() override
  {
    MachineWizardOnX::TearDown();
    m_network.reset();
  }

private:
  std::unique_ptr<MachineNetworkOnLoopback> m_network;
};

} // namespace xvfbprogram
