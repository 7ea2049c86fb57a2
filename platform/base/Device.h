// Devices that CreateFileW opens by a name other than a path ("COM3", "\\.\COM12").
//
// The part of the layer that owns a device kind installs its opener once, when its library is
// loaded; CreateFileW offers every name to it first. The handle it returns names a
// `DeviceObject`, to which ReadFile, WriteFile and FlushFileBuffers hand their transfers,
// since a device has its own time-outs and no file position; DeviceIoControl hands it its
// control codes.
#pragma once

#include "platform/base/Handle.h"
#include "platform/base/WinTypes.h"

namespace platform {

class DeviceObject : public KernelObject {
public:
  // Each sets the last error and returns FALSE on failure; `done` counts the bytes moved.
  virtual BOOL Read(void* buffer, DWORD toRead, DWORD& done) = 0;
  virtual BOOL Write(const void* buffer, DWORD toWrite, DWORD& done) = 0;
  virtual BOOL Flush() = 0;
  // A device-control request: `returned` counts the output bytes written. A kind of device
  // that takes no control codes refuses every code with ERROR_INVALID_FUNCTION.
  virtual BOOL IoControl(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize, DWORD& returned);
};

// Opens `name` when it names a device of the opener's kind: the new handle, or
// INVALID_HANDLE_VALUE with the last error set. `claimed` is false for a name that is not
// the opener's, which CreateFileW then opens as a path.
using DeviceOpener = HANDLE (*)(LPCWSTR name, DWORD access, DWORD shareMode, DWORD disposition,
                                bool& claimed);

// Installs `opener` and returns the one it replaces, so that an opener can hand the names it
// declines on to the one before it.
DeviceOpener SetDeviceOpener(DeviceOpener opener);
// Opens `name` through the installed opener; `claimed` false when there is none or it
// declines the name.
HANDLE OpenDevice(LPCWSTR name, DWORD access, DWORD shareMode, DWORD disposition, bool& claimed);

} // namespace platform

struct OVERLAPPED;

// Sends a control code with its input and output buffers to an opened device. FALSE with
// ERROR_INVALID_HANDLE for an unknown handle and ERROR_INVALID_FUNCTION for a handle that is
// not a device; overlapped requests are not supported (ERROR_INVALID_PARAMETER).
BOOL DeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                     LPDWORD returned, OVERLAPPED* overlapped);
