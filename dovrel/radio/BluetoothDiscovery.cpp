// Bluetooth discovery: the device inquiry through the platform's Bluetooth layer, and the
// walk of a service's SDP record.
#include "dovrel/radio/BluetoothDiscovery.h"

#include "platform/net/BluetoothDiscovery.h"

#include <algorithm>

namespace sdp_walk {

namespace {

ULONG BigEndian(const BYTE* p, ULONG bytes)
{
  ULONG value = 0;
  for (ULONG i = 0; i < bytes; ++i)
    value = (value << 8) | p[i];
  return value;
}

} // namespace

bool ReadElement(const BYTE* bytes, ULONG length, Element& element, ULONG& used)
{
  if (!bytes || length < 1)
    return false;
  const BYTE type = bytes[0] >> 3;
  const BYTE sizeIndex = bytes[0] & 7;
  if (type > kUrl)
    return false;
  ULONG header = 1;
  ULONG size = 0;
  if (type == kNil) {
    size = 0; // a nil element has no value whatever its size index
  } else if (sizeIndex <= 4) {
    size = 1u << sizeIndex;
  } else {
    const ULONG lengthBytes = 1u << (sizeIndex - 5);
    if (length < 1 + lengthBytes)
      return false;
    size = BigEndian(bytes + 1, lengthBytes);
    header += lengthBytes;
  }
  if (size > length - header)
    return false;
  element.type = type;
  element.value = bytes + header;
  element.size = size;
  used = header + size;
  return true;
}

bool GetContainerElements(const Element& container, std::vector<Element>& elements)
{
  elements.clear();
  if (container.type != kSequence && container.type != kAlternative && container.type != kUrl &&
      container.type != kText)
    return false;
  ULONG offset = 0;
  while (offset < container.size) {
    Element element;
    ULONG used = 0;
    if (!ReadElement(container.value + offset, container.size - offset, element, used))
      return false;
    elements.push_back(element);
    offset += used;
  }
  return true;
}

bool EnumAttributes(const BYTE* record, ULONG length, const std::function<bool(ULONG, const Element&)>& attribute)
{
  Element top;
  ULONG used = 0;
  if (!ReadElement(record, length, top, used) || top.type != kSequence)
    return false;
  std::vector<Element> items;
  if (!GetContainerElements(top, items) || items.size() % 2 != 0)
    return false;
  for (std::size_t i = 0; i < items.size(); i += 2) {
    const Element& id = items[i];
    if (id.type != kUnsigned || id.size != 2)
      return false;
    if (!attribute(BigEndian(id.value, 2), items[i + 1]))
      return true;
  }
  return true;
}

bool CollectServiceClassIds(ULONG attributeId, const Element& value, std::vector<WORD>& ids, bool& readable)
{
  if (attributeId != 1)
    return true;
  ids.clear();
  std::vector<Element> classes;
  readable = GetContainerElements(value, classes);
  if (!readable)
    return false;
  for (const Element& element : classes) {
    WORD id = 0;
    bool have = true;
    if (element.type == kUuid && element.size == 2)
      id = static_cast<WORD>(BigEndian(element.value, 2));
    else if (element.type == kUuid && (element.size == 4 || element.size == 16))
      id = static_cast<WORD>(BigEndian(element.value, 4) & 0xFFFF); // the low half of the first field
    else if ((element.type == kUnsigned || element.type == kSigned) && element.size >= 2 && element.size <= 16)
      id = static_cast<WORD>(BigEndian(element.value + element.size - 2, 2));
    else if ((element.type == kUnsigned || element.type == kSigned) && element.size == 1)
      id = element.value[0];
    else
      have = false;
    if (have && std::find(ids.begin(), ids.end(), id) == ids.end())
      ids.push_back(id);
  }
  return false;
}

bool SdpRecordHasServiceClass(const BYTE* record, ULONG length, WORD serviceClass)
{
  std::vector<WORD> ids;
  bool readable = true;
  const bool walked = EnumAttributes(record, length, [&](ULONG attribute, const Element& value) {
    return CollectServiceClassIds(attribute, value, ids, readable);
  });
  if (!walked || !readable)
    ids.clear();
  return std::find(ids.begin(), ids.end(), serviceClass) != ids.end();
}

} // namespace sdp_walk

bool FindBluetoothDevices(std::vector<gps_BTDevice>& devices)
{
  devices.clear();
  BLUETOOTH_DEVICE_SEARCH_PARAMS params{};
  params.dwSize = sizeof(params);
  params.fReturnAuthenticated = TRUE;
  params.fReturnRemembered = TRUE;
  params.fReturnUnknown = TRUE;
  params.fReturnConnected = TRUE;
  params.fIssueInquiry = TRUE;
  params.cTimeoutMultiplier = 10;
  params.hRadio = nullptr;
  BLUETOOTH_DEVICE_INFO info{};
  info.dwSize = sizeof(info);
  HBLUETOOTH_DEVICE_FIND find = BluetoothFindFirstDevice(&params, &info);
  if (!find)
    return false;
  do {
    devices.push_back({info.Address, info.ulClassofDevice, CString(info.szName)});
  } while (BluetoothFindNextDevice(find, &info));
  BluetoothFindDeviceClose(find);
  return true;
}

bool FindSerialPortChannels(DWORD, DWORD, WORD, std::vector<int>&)
{
  // The service look-up in the Bluetooth name space is not in the platform layer yet: the
  // look-up cannot start.
  return false;
}
