// The network adapters of the computer as four small classes: an enumerator of the LAN adapter
// devices, a device (bus address, bus type, description), an enumerator of a device's network
// interfaces and an interface (its permanent hardware address). They sit over the platform's
// adapter list (platform/net/HardwareAdapters.h), whose order (PCI adapters in ascending PCI
// address first) is the enumeration order.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace platform::net {
struct HardwareAdapter;
}

// The bus a device sits on.
enum DeviceBusType {
  DeviceBusTypeUnknown = 0,
  DeviceBusTypeInternal = 1,
  DeviceBusTypePcmcia = 2,
  DeviceBusTypePci = 3,
  DeviceBusTypeIsaPnp = 4,
  DeviceBusTypeEisa = 5,
  DeviceBusTypeMca = 6,
  DeviceBusTypeSerenum = 7,
  DeviceBusTypeUsb = 8,
  DeviceBusTypeLptEnum = 9,
  DeviceBusTypeUsbPrint = 10,
  DeviceBusTypeDot4Prt = 11,
  DeviceBusType1394 = 12,
  DeviceBusTypeHid = 13,
  DeviceBusTypeAvc = 14,
  DeviceBusTypeSd = 15,
  DeviceBusTypeIrda = 16,
};

// "UNKNOWN", "INTERNAL", "PCMCI", "PCI" ... "IRDA"; "UNKNOWN" for a value outside the list.
const wchar_t* GetBusTypeDescription(DeviceBusType type);

// The flag that asks for the device interfaces of a class (present and absent devices alike).
constexpr DWORD kDeviceInterfaceFlag = 0x00000010;

using HardwareAdapterList = std::vector<platform::net::HardwareAdapter>;

class NdisLanDeviceInterface;
class NdisLanDeviceInterfaceEnumerator;

// The detail record of an interface: the path that names the device.
struct NdisLanInterfaceDetail {
  std::wstring devicePath;
};

class NdisLanDevice {
public:
  NdisLanDevice(std::shared_ptr<const HardwareAdapterList> set, std::size_t index);

  // The device's address on its bus (for PCI: device number << 16 | function number).
  bool GetBusAddress(DWORD& value) const;
  // Reads the same address property as GetBusAddress.
  bool GetBusNumber(DWORD& value) const;
  bool GetBusType(DeviceBusType& type) const;
  bool GetDescription(std::wstring& description) const;
  std::unique_ptr<NdisLanDeviceInterfaceEnumerator> GetInterfaceEnumerator() const;

private:
  const platform::net::HardwareAdapter& Adapter() const;
  std::shared_ptr<const HardwareAdapterList> m_set;
  std::size_t m_index;
};

class NdisLanDeviceInfoEnumerator {
public:
  explicit NdisLanDeviceInfoEnumerator(DWORD flags = kDeviceInterfaceFlag);
  // The next device, or null when there is none.
  std::unique_ptr<NdisLanDevice> GetNext();

private:
  std::shared_ptr<const HardwareAdapterList> m_set;
  std::size_t m_next = 0;
};

class NdisLanDeviceInterfaceEnumerator {
public:
  NdisLanDeviceInterfaceEnumerator(std::shared_ptr<const HardwareAdapterList> set, std::size_t device);
  // The next interface of the device, or null.
  std::unique_ptr<NdisLanDeviceInterface> GetNext();

private:
  std::shared_ptr<const HardwareAdapterList> m_set;
  std::size_t m_device;
  std::size_t m_next = 0;
};

class NdisLanDeviceInterface {
public:
  NdisLanDeviceInterface(std::shared_ptr<const HardwareAdapterList> set, std::size_t device);
  // The interface's detail record, or null.
  std::unique_ptr<NdisLanInterfaceDetail> GetInterfaceDetail() const;
  // The permanent hardware address into `buffer` (at least 6 bytes); false when the adapter has
  // none or the buffer is too small.
  bool GetMacAddress(BYTE* buffer, DWORD size) const;

private:
  std::shared_ptr<const HardwareAdapterList> m_set;
  std::size_t m_device;
};
