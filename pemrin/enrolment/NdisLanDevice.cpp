#include "pemrin/enrolment/NdisLanDevice.h"

#include "platform/net/HardwareAdapters.h"

#include <cstring>
#include <utility>

namespace {

struct BusName {
  const char* bus;
  DeviceBusType type;
};

// The kernel's bus names and the bus types they stand for.
constexpr BusName kBuses[] = {
    {"pci", DeviceBusTypePci},       {"pcmcia", DeviceBusTypePcmcia}, {"usb", DeviceBusTypeUsb},
    {"pnp", DeviceBusTypeIsaPnp},    {"eisa", DeviceBusTypeEisa},     {"ieee1394", DeviceBusType1394},
    {"sdio", DeviceBusTypeSd},       {"mmc", DeviceBusTypeSd},        {"hid", DeviceBusTypeHid},
    {"platform", DeviceBusTypeInternal},
};

std::wstring Widen(const std::string& text)
{
  return std::wstring(text.begin(), text.end());
}

} // namespace

const wchar_t* GetBusTypeDescription(DeviceBusType type)
{
  static const wchar_t* const names[] = {L"UNKNOWN", L"INTERNAL", L"PCMCI",   L"PCI",  L"ISAPNP", L"EISA",
                                         L"MCA",     L"SERENUM",  L"USB",     L"LPTENUM", L"USBPRINT",
                                         L"DOT4PRT", L"1394",     L"HID",     L"AVC",  L"SD",     L"IRDA"};
  const int index = static_cast<int>(type);
  return index >= 0 && index < static_cast<int>(std::size(names)) ? names[index] : names[0];
}

NdisLanDeviceInfoEnumerator::NdisLanDeviceInfoEnumerator(DWORD /*flags*/)
    : m_set(std::make_shared<const HardwareAdapterList>(platform::net::GetHardwareAdapters()))
{
}

std::unique_ptr<NdisLanDevice> NdisLanDeviceInfoEnumerator::GetNext()
{
  if (m_next >= m_set->size())
    return nullptr;
  return std::make_unique<NdisLanDevice>(m_set, m_next++);
}

NdisLanDevice::NdisLanDevice(std::shared_ptr<const HardwareAdapterList> set, std::size_t index)
    : m_set(std::move(set)), m_index(index)
{
}

const platform::net::HardwareAdapter& NdisLanDevice::Adapter() const
{
  return (*m_set)[m_index];
}

bool NdisLanDevice::GetBusAddress(DWORD& value) const
{
  const auto& a = Adapter();
  if (a.bus.empty())
    return false; // a virtual adapter has no address property
  unsigned domain = 0, bus = 0, device = 0, function = 0;
  if (platform::net::ParsePciAddress(a.busAddress, domain, bus, device, function))
    value = (static_cast<DWORD>(device) << 16) | function;
  else
    value = 0;
  return true;
}

bool NdisLanDevice::GetBusNumber(DWORD& value) const
{
  return GetBusAddress(value);
}

bool NdisLanDevice::GetBusType(DeviceBusType& type) const
{
  const auto& a = Adapter();
  if (a.bus.empty())
    return false;
  type = DeviceBusTypeUnknown;
  for (const BusName& b : kBuses) {
    if (a.bus == b.bus)
      type = b.type;
  }
  return true;
}

bool NdisLanDevice::GetDescription(std::wstring& description) const
{
  const auto& a = Adapter();
  description = a.driver.empty() ? Widen(a.name) : Widen(a.driver + " (" + a.name + ")");
  return true;
}

std::unique_ptr<NdisLanDeviceInterfaceEnumerator> NdisLanDevice::GetInterfaceEnumerator() const
{
  return std::make_unique<NdisLanDeviceInterfaceEnumerator>(m_set, m_index);
}

NdisLanDeviceInterfaceEnumerator::NdisLanDeviceInterfaceEnumerator(std::shared_ptr<const HardwareAdapterList> set,
                                                                   std::size_t device)
    : m_set(std::move(set)), m_device(device)
{
}

std::unique_ptr<NdisLanDeviceInterface> NdisLanDeviceInterfaceEnumerator::GetNext()
{
  // Each adapter of the list is one network interface of its device.
  if (m_next > 0 || m_device >= m_set->size())
    return nullptr;
  ++m_next;
  return std::make_unique<NdisLanDeviceInterface>(m_set, m_device);
}

NdisLanDeviceInterface::NdisLanDeviceInterface(std::shared_ptr<const HardwareAdapterList> set, std::size_t device)
    : m_set(std::move(set)), m_device(device)
{
}

std::unique_ptr<NdisLanInterfaceDetail> NdisLanDeviceInterface::GetInterfaceDetail() const
{
  if (m_device >= m_set->size())
    return nullptr;
  auto detail = std::make_unique<NdisLanInterfaceDetail>();
  detail->devicePath = Widen(platform::net::SysfsRoot() + "/class/net/" + (*m_set)[m_device].name);
  return detail;
}

bool NdisLanDeviceInterface::GetMacAddress(BYTE* buffer, DWORD size) const
{
  if (!buffer || size < 6 || !GetInterfaceDetail())
    return false;
  const auto& a = (*m_set)[m_device];
  if (!a.hasPermanentAddress)
    return false;
  std::memcpy(buffer, a.permanentAddress, 6);
  return true;
}
