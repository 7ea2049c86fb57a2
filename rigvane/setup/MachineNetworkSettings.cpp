#include "rigvane/setup/MachineNetworkSettings.h"

#include "platform/base/Registry.h"
#include "runtime_client/RestClient.h"

namespace {

constexpr const wchar_t* kSettingsKey = L"Software\\Halvex\\Orvan\\MachineNetwork";

CString ReadText(const wchar_t* name, const wchar_t* fallback)
{
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return fallback;
  WCHAR value[256] = {};
  DWORD size = sizeof value - sizeof(WCHAR);
  DWORD type = 0;
  const bool found = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) ==
                         ERROR_SUCCESS &&
                     type == REG_SZ;
  RegCloseKey(key);
  return found && value[0] ? CString(value) : CString(fallback);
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
