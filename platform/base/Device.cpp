#include "platform/base/Device.h"

#include <atomic>

namespace platform {
namespace {

std::atomic<DeviceOpener> g_opener{nullptr};

} // namespace

void SetDeviceOpener(DeviceOpener opener)
{
  g_opener.store(opener);
}

HANDLE OpenDevice(LPCWSTR name, DWORD access, DWORD shareMode, DWORD disposition, bool& claimed)
{
  claimed = false;
  const DeviceOpener opener = g_opener.load();
  return opener ? opener(name, access, shareMode, disposition, claimed) : INVALID_HANDLE_VALUE;
}

} // namespace platform
