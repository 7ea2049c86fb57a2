// Bluetooth device inquiry in place of the Windows Bluetooth API's device search, on BlueZ.
//
// BluetoothFindFirstDevice runs an inquiry on the first local adapter (the search's radio
// handle is not used: any adapter) for about 1.28 s times the time-out multiplier, and reads
// each found device's name; it answers the first device and a search handle that
// BluetoothFindNextDevice walks. Without an adapter, or when no device answers, it returns null
// with ERROR_NO_MORE_ITEMS, as a search that finds nothing does. Remembered and authenticated
// devices are the inquiry's: this layer keeps no pairing list of its own.
#pragma once

#include "platform/base/WinTime.h"
#include "platform/base/WinTypes.h"

#include <cstdint>

using BTH_ADDR = std::uint64_t;
using HBLUETOOTH_DEVICE_FIND = void*;
using HBLUETOOTH_RADIO_FIND = void*;

constexpr int BLUETOOTH_MAX_NAME_SIZE = 248;

struct BLUETOOTH_DEVICE_SEARCH_PARAMS {
  DWORD dwSize;
  BOOL fReturnAuthenticated;
  BOOL fReturnRemembered;
  BOOL fReturnUnknown;
  BOOL fReturnConnected;
  BOOL fIssueInquiry;
  UCHAR cTimeoutMultiplier;
  HANDLE hRadio;
};

struct BLUETOOTH_DEVICE_INFO {
  DWORD dwSize;
  BTH_ADDR Address;
  ULONG ulClassofDevice;
  BOOL fConnected;
  BOOL fRemembered;
  BOOL fAuthenticated;
  SYSTEMTIME stLastSeen;
  SYSTEMTIME stLastUsed;
  WCHAR szName[BLUETOOTH_MAX_NAME_SIZE];
};

HBLUETOOTH_DEVICE_FIND BluetoothFindFirstDevice(const BLUETOOTH_DEVICE_SEARCH_PARAMS* params,
                                                BLUETOOTH_DEVICE_INFO* info);
BOOL BluetoothFindNextDevice(HBLUETOOTH_DEVICE_FIND find, BLUETOOTH_DEVICE_INFO* info);
BOOL BluetoothFindDeviceClose(HBLUETOOTH_DEVICE_FIND find);
