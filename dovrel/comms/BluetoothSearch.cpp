#include "dovrel/comms/BluetoothSearch.h"

namespace {

// WSASERVICE_NOT_FOUND: the answer of a name-space lookup that has no Bluetooth provider.
constexpr DWORD kServiceNotFound = 10108;

} // namespace

bool CBluetoothSearch::DiscoverDevices(std::vector<gps_BTServiceDiscovery>& devices)
{
  devices.clear();
  m_lastError = kServiceNotFound;
  return false;
}

bool CBluetoothSearch::FindServiceChannels(std::uint64_t, std::uint16_t, std::vector<int>&)
{
  m_lastError = kServiceNotFound;
  return false;
}

CBluetoothSearch& CBluetoothSearch::Unbound()
{
  static CBluetoothSearch search;
  return search;
}
