#include "platform/net/BluetoothDiscovery.h"

#include "platform/base/CodePage.h"
#include "platform/base/String.h"
#include "platform/base/WinError.h"

#include <bluetooth/bluetooth.h>
#include <bluetooth/hci.h>
#include <bluetooth/hci_lib.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// One search: the devices the inquiry found, walked by the find-next calls.
struct DeviceSearch {
  std::vector<BLUETOOTH_DEVICE_INFO> found;
  std::size_t next = 0;
};

constexpr int kMaxResponses = 255;

BTH_ADDR AddressOf(const bdaddr_t& address)
{
  BTH_ADDR value = 0;
  for (int i = 5; i >= 0; --i)
    value = (value << 8) | address.b[i];
  return value;
}

void CopyOut(const BLUETOOTH_DEVICE_INFO& from, BLUETOOTH_DEVICE_INFO* to)
{
  const DWORD size = to->dwSize;
  *to = from;
  to->dwSize = size;
}

} // namespace

HBLUETOOTH_DEVICE_FIND BluetoothFindFirstDevice(const BLUETOOTH_DEVICE_SEARCH_PARAMS* params,
                                                BLUETOOTH_DEVICE_INFO* info)
{
  if (!params || !info || params->dwSize != sizeof(BLUETOOTH_DEVICE_SEARCH_PARAMS) ||
      info->dwSize != sizeof(BLUETOOTH_DEVICE_INFO)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const int adapter = hci_get_route(nullptr);
  if (adapter < 0) {
    SetLastError(ERROR_NO_MORE_ITEMS); // no adapter: nothing can be found
    return nullptr;
  }
  const int socket = hci_open_dev(adapter);
  if (socket < 0) {
    SetLastError(ERROR_NO_MORE_ITEMS);
    return nullptr;
  }
  inquiry_info* responses = nullptr;
  const long flags = params->fIssueInquiry ? IREQ_CACHE_FLUSH : 0;
  const int count = hci_inquiry(adapter, params->cTimeoutMultiplier, kMaxResponses, nullptr, &responses, flags);
  auto search = std::make_unique<DeviceSearch>();
  for (int i = 0; i < count; ++i) {
    BLUETOOTH_DEVICE_INFO device{};
    device.dwSize = sizeof(device);
    device.Address = AddressOf(responses[i].bdaddr);
    device.ulClassofDevice = static_cast<ULONG>(responses[i].dev_class[0]) |
                             static_cast<ULONG>(responses[i].dev_class[1]) << 8 |
                             static_cast<ULONG>(responses[i].dev_class[2]) << 16;
    char name[BLUETOOTH_MAX_NAME_SIZE] = {};
    if (hci_read_remote_name(socket, &responses[i].bdaddr, sizeof(name) - 1, name, 0) < 0)
      name[0] = 0;
    const CA2W wide(name, CP_UTF8);
    std::wcsncpy(device.szName, wide.c_str(), BLUETOOTH_MAX_NAME_SIZE - 1);
    GetSystemTime(&device.stLastSeen);
    search->found.push_back(device);
  }
  bt_free(responses);
  ::close(socket);
  if (search->found.empty()) {
    SetLastError(ERROR_NO_MORE_ITEMS);
    return nullptr;
  }
  CopyOut(search->found[0], info);
  search->next = 1;
  return search.release();
}

BOOL BluetoothFindNextDevice(HBLUETOOTH_DEVICE_FIND find, BLUETOOTH_DEVICE_INFO* info)
{
  auto* search = static_cast<DeviceSearch*>(find);
  if (!search || !info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (search->next >= search->found.size()) {
    SetLastError(ERROR_NO_MORE_ITEMS);
    return FALSE;
  }
  CopyOut(search->found[search->next++], info);
  return TRUE;
}

BOOL BluetoothFindDeviceClose(HBLUETOOTH_DEVICE_FIND find)
{
  if (!find) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  delete static_cast<DeviceSearch*>(find);
  return TRUE;
}
