// Bluetooth discovery: the device inquiry through the platform's Bluetooth layer, and the
// walk of a service's SDP record.
#include "dovrel/radio/BluetoothDiscovery.h"

#include "platform/net/BluetoothDiscovery.h"
#include "platform/net/BluetoothServices.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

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

bool FindSerialPortChannels(DWORD addressLow, DWORD addressHigh, WORD serviceClass, std::vector<int>& channels)
{
  SOCKADDR_BTH device{};
  device.addressFamily = AF_BTH;
  device.btAddr = (static_cast<BTH_ADDR>(addressHigh) << 32) | addressLow;
  wchar_t text[128] = {};
  DWORD length = 128;
  if (WSAAddressToStringW(reinterpret_cast<sockaddr*>(&device), sizeof device, nullptr, text, &length) != 0)
    return false;

  // Every service the device offers over L2CAP; the wanted class is looked for in each record.
  GUID l2cap = BluetoothBaseUuid(L2CAP_PROTOCOL_UUID16);
  WSAQUERYSETW query{};
  query.dwSize = sizeof query;
  query.dwNameSpace = NS_BTH;
  query.lpszContext = text;
  query.lpServiceClassId = &l2cap;
  constexpr DWORD kFlags = LUP_FLUSHCACHE | LUP_RETURN_ADDR | LUP_RETURN_BLOB | LUP_RES_SERVICE;
  HANDLE lookup = nullptr;
  if (WSALookupServiceBeginW(&query, kFlags, &lookup) != 0) {
    // A device that did not answer its first look-up is asked once more.
    if (WSAGetLastError() != WSASERVICE_NOT_FOUND || WSALookupServiceBeginW(&query, kFlags, &lookup) != 0)
      return false;
  }
  alignas(std::max_align_t) BYTE buffer[5000];
  auto* result = reinterpret_cast<WSAQUERYSETW*>(buffer);
  for (;;) {
    DWORD size = sizeof buffer;
    if (WSALookupServiceNextW(lookup, kFlags, &size, result) != 0)
      break;
    if (!result->lpBlob || !result->lpBlob->pBlobData || result->dwNumberOfCsAddrs < 1 || !result->lpcsaBuffer)
      continue;
    if (!sdp_walk::SdpRecordHasServiceClass(result->lpBlob->pBlobData, result->lpBlob->cbSize, serviceClass))
      continue;
    const sockaddr* remote = result->lpcsaBuffer[0].RemoteAddr.lpSockaddr;
    if (!remote || result->lpcsaBuffer[0].RemoteAddr.iSockaddrLength < static_cast<INT>(sizeof(SOCKADDR_BTH)))
      continue;
    SOCKADDR_BTH address;
    std::memcpy(&address, remote, sizeof address);
    channels.push_back(static_cast<int>(address.port));
  }
  WSALookupServiceEnd(lookup);
  return true;
}
