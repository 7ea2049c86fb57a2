// The device inquiry on a machine without a Bluetooth adapter (this one): nothing is found,
// and the search says so as a search that finds nothing does.
#include "platform/net/BluetoothDiscovery.h"

#include "platform/base/WinError.h"

#include <gtest/gtest.h>

TEST(BluetoothDiscovery, SearchWithoutAnAdapterFindsNothing)
{
  BLUETOOTH_DEVICE_SEARCH_PARAMS params{};
  params.dwSize = sizeof(params);
  params.fReturnUnknown = TRUE;
  params.fIssueInquiry = TRUE;
  params.cTimeoutMultiplier = 1;
  BLUETOOTH_DEVICE_INFO info{};
  info.dwSize = sizeof(info);
  SetLastError(0);
  EXPECT_EQ(BluetoothFindFirstDevice(&params, &info), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
}

TEST(BluetoothDiscovery, BadArgumentsAreRefused)
{
  BLUETOOTH_DEVICE_SEARCH_PARAMS params{};
  BLUETOOTH_DEVICE_INFO info{};
  info.dwSize = sizeof(info);
  EXPECT_EQ(BluetoothFindFirstDevice(&params, &info), nullptr); // dwSize unset
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(BluetoothFindFirstDevice(nullptr, &info), nullptr);
  EXPECT_FALSE(BluetoothFindNextDevice(nullptr, &info));
  EXPECT_FALSE(BluetoothFindDeviceClose(nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}
