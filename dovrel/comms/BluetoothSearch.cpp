/*
 * Passes device and service searches on to the radio layer and records each outcome in
 * m_lastError: zero after a success, an error code after a failure.
 */
#include "dovrel/comms/BluetoothSearch.h"

#include "dovrel/radio/BluetoothDiscovery.h"
#include "platform/base/WinError.h"

namespace {

// WSASERVICE_NOT_FOUND: the answer of a name-space look-up that has no Bluetooth provider.
constexpr DWORD kServiceNotFound = 10108;

} // namespace

bool CBluetoothSearch::DiscoverDevices(std::vector<gps_BTDevice>& devices)
{
  if (!FindBluetoothDevices(devices)) {
    m_lastError = ::GetLastError();
    return false;
  }
  m_lastError = 0;
  return true;
}

bool CBluetoothSearch::FindServiceChannels(std::uint64_t address, std::uint16_t serviceClass,
                                           std::vector<int>& channels)
{
  // The look-up takes the address in two halves, low first: 0x123456789ABC goes in as 0x56789ABC
  // and 0x1234.
  if (!FindSerialPortChannels(static_cast<DWORD>(address & 0xFFFFFFFFu), static_cast<DWORD>(address >> 32),
                              serviceClass, channels)) {
    m_lastError = kServiceNotFound;
    return false;
  }
  m_lastError = 0;
  return true;
}

CBluetoothSearch& CBluetoothSearch::Default()
{
  static CBluetoothSearch search;
  return search;
}
