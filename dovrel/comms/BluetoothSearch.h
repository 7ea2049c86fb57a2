// The Bluetooth searches the device dialog and the RFCOMM transport rely on: the devices in
// range, and the RFCOMM channels on which a device offers a service.
//
// CBluetoothSearch's own searches are the platform's: the device inquiry of the radio layer's
// discovery and its serial-service look-up in the Bluetooth name space (which find nothing, and
// cannot start, on a machine without an adapter). They never invent a device or a channel. The dialog and the transport take another search through
// their seams (a test's scripted one).
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#include <atomic>
#include <cstdint>
#include <vector>

// One device found by a search. (The receiver's own long-range discovery has its own, richer
// record, gps_BTServiceDiscovery; the two live in one library, so they keep apart names.)
struct gps_BTDevice {
  std::uint64_t address = 0; // 48 significant bits
  DWORD classOfDevice = 0;
  CString name;
};

// The service class of the serial-port profile.
constexpr std::uint16_t kSerialPortServiceClass = 0x1101;

class CBluetoothSearch {
public:
  virtual ~CBluetoothSearch() = default;
  // Empties `devices` and fills it with the devices in range; false when none was found.
  virtual bool DiscoverDevices(std::vector<gps_BTDevice>& devices);
  // Appends the RFCOMM channel of every service record of the device whose class list holds
  // `serviceClass`; false when the search failed.
  virtual bool FindServiceChannels(std::uint64_t address, std::uint16_t serviceClass,
                                   std::vector<int>& channels);
  // The error of the last failed search, as the platform gives it.
  virtual DWORD LastError() const { return m_lastError.load(); }

  // The search the dialog uses unless it is given another.
  static CBluetoothSearch& Default();

protected:
  std::atomic<DWORD> m_lastError{0};
};
