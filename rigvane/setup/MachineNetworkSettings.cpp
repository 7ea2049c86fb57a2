#include "rigvane/setup/MachineNetworkSettings.h"

#include "platform/base/Registry.h"
#include "runtime_client/RestClient.h"

#include <vector>

namespace {

constexpr const wchar_t* kSettingsKey = L"Software\\Halvex\\Orvan\\MachineNetwork";

CString ReadText(const wchar_t* name, const wchar_t* fallback)
{
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return fallback;
  // The value at the size it has (asked first), so that a long one is not taken for a missing one.
  DWORD size = 0;
  DWORD type = 0;
  bool found = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ;
  std::vector<WCHAR> value(size / sizeof(WCHAR) + 1, 0);
  found = found &&
          RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) ==
              ERROR_SUCCESS &&
          type == REG_SZ;
  RegCloseKey(key);
  value.back() = 0;
  return found && value[0] ? CString(value.data()) : CString(fallback);
}

} // namespace

namespace machine_network {

CString ControlBoxAddress()
{
  const std::string host = rest::DefaultHost();
  return CString(std::wstring(host.begin(), host.end()).c_str());
}

CString FirstReceiverAddress() { return ReadText(L"FirstReceiverAddress", L"192.168.100.2"); }
CString SecondReceiverAddress() { return ReadText(L"SecondReceiverAddress", L"192.168.100.3"); }
CString ListenAddress() { return ReadText(L"ListenAddress", L"192.168.100.20"); }
CString DevicePassword() { return ReadText(L"DevicePassword", L"ZKW"); }

} // namespace machine_network
