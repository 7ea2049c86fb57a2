/*
 * Routes device opens and control requests to whichever device kind is installed. One atomic
 * pointer holds the current opener, and DeviceIoControl resolves a handle to its DeviceObject and
 * forwards the request to it.
 */
#include "platform/base/Device.h"

#include "platform/base/WinError.h"

#include <atomic>

namespace platform {
namespace {

std::atomic<DeviceOpener> g_opener{nullptr};

} // namespace

BOOL DeviceObject::IoControl(DWORD, const void*, DWORD, void*, DWORD, DWORD& returned)
{
  returned = 0;
  SetLastError(ERROR_INVALID_FUNCTION);
  return FALSE;
}

DeviceOpener SetDeviceOpener(DeviceOpener opener)
{
  // Swapping in one atomic step means two concurrent installers cannot both receive the same
  // predecessor.
  return g_opener.exchange(opener);
}

HANDLE OpenDevice(LPCWSTR name, DWORD access, DWORD shareMode, DWORD disposition, bool& claimed)
{
  claimed = false;
  const DeviceOpener opener = g_opener.load();
  return opener ? opener(name, access, shareMode, disposition, claimed) : INVALID_HANDLE_VALUE;
}

} // namespace platform

BOOL DeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                     LPDWORD returned, OVERLAPPED* overlapped)
{
  DWORD done = 0;
  if (returned)
    *returned = 0;
  if (overlapped) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto object = platform::LookupHandle(device);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The shared pointer keeps the device object alive until the request returns, even if its handle
  // is closed meanwhile.
  const auto deviceObject = std::dynamic_pointer_cast<platform::DeviceObject>(object);
  if (!deviceObject) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
  }
  const BOOL ok = deviceObject->IoControl(code, in, inSize, out, outSize, done);
  // Copied on failure too, so a partial count reaches the caller.
  if (returned)
    *returned = done;
  return ok;
}
