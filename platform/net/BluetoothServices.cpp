#include "platform/net/BluetoothServices.h"

#include <bluetooth/bluetooth.h>
#include <bluetooth/hci.h>
#include <bluetooth/hci_lib.h>
#include <bluetooth/sdp.h>
#include <bluetooth/sdp_lib.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace {

std::mutex g_lock;
platform::net::BluetoothServiceSource g_source; // under g_lock
std::set<void*> g_lookups;                      // the live look-up handles, under g_lock

struct Lookup {
  DWORD flags = 0;
  BTH_ADDR address = 0;
  std::vector<platform::net::BluetoothServiceRecord> records;
  std::size_t next = 0;
};

int Fail(int error)
{
  WSASetLastError(error);
  return SOCKET_ERROR;
}

void FreeProtocols(void* list, void*)
{
  sdp_list_free(static_cast<sdp_list_t*>(list), nullptr);
}

// The device's records through BlueZ's SDP client.
int SdpRecords(BTH_ADDR address, WORD uuid16, std::vector<platform::net::BluetoothServiceRecord>& out)
{
  if (hci_get_route(nullptr) < 0)
    return WSAENETDOWN;
  bdaddr_t any{};
  bdaddr_t target{};
  for (int i = 0; i < 6; ++i)
    target.b[i] = static_cast<std::uint8_t>((address >> (8 * i)) & 0xFF);
  sdp_session_t* session = sdp_connect(&any, &target, SDP_RETRY_IF_BUSY);
  if (!session)
    return WSASERVICE_NOT_FOUND;
  uuid_t uuid;
  sdp_uuid16_create(&uuid, uuid16);
  std::uint32_t range = 0x0000FFFF;
  sdp_list_t* search = sdp_list_append(nullptr, &uuid);
  sdp_list_t* attributes = sdp_list_append(nullptr, &range);
  sdp_list_t* records = nullptr;
  const int rc = sdp_service_search_attr_req(session, search, SDP_ATTR_REQ_RANGE, attributes, &records);
  sdp_list_free(search, nullptr);
  sdp_list_free(attributes, nullptr);
  if (rc < 0) {
    sdp_close(session);
    return WSASERVICE_NOT_FOUND;
  }
  for (sdp_list_t* item = records; item; item = item->next) {
    auto* record = static_cast<sdp_record_t*>(item->data);
    platform::net::BluetoothServiceRecord entry;
    sdp_buf_t pdu{};
    if (sdp_gen_record_pdu(record, &pdu) == 0) {
      entry.Record.assign(pdu.data, pdu.data + pdu.data_size);
      std::free(pdu.data);
    }
    sdp_list_t* protocols = nullptr;
    if (sdp_get_access_protos(record, &protocols) == 0) {
      const int channel = sdp_get_proto_port(protocols, RFCOMM_UUID);
      if (channel > 0)
        entry.Channel = static_cast<ULONG>(channel);
      sdp_list_foreach(protocols, &FreeProtocols, nullptr);
      sdp_list_free(protocols, nullptr);
    }
    sdp_record_free(record);
    out.push_back(std::move(entry));
  }
  sdp_list_free(records, nullptr);
  sdp_close(session);
  return 0;
}

// "(XX:XX:XX:XX:XX:XX)" or without the parentheses, most significant byte first.
bool ParseAddress(const wchar_t* text, BTH_ADDR& address)
{
  if (!text)
    return false;
  std::wstring s(text);
  if (s.size() == 19 && s.front() == L'(' && s.back() == L')')
    s = s.substr(1, 17);
  if (s.size() != 17)
    return false;
  address = 0;
  for (int i = 0; i < 6; ++i) {
    const std::wstring pair = s.substr(static_cast<std::size_t>(i) * 3, 2);
    if (i < 5 && s[static_cast<std::size_t>(i) * 3 + 2] != L':')
      return false;
    // Two hex digits exactly: the number reader below would also take a sign or a blank.
    if (!std::iswxdigit(pair[0]) || !std::iswxdigit(pair[1]))
      return false;
    wchar_t* end = nullptr;
    const unsigned long byte = std::wcstoul(pair.c_str(), &end, 16);
    if (!end || *end != L'\0')
      return false;
    address = (address << 8) | byte;
  }
  return true;
}

constexpr std::size_t Align(std::size_t n)
{
  return (n + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
}

} // namespace

int WSAAddressToStringW(sockaddr* address, DWORD addressLength, void*, LPWSTR text, LPDWORD textLength)
{
  if (!address || !textLength)
    return Fail(WSAEFAULT);
  wchar_t formatted[64] = {};
  if (address->sa_family == AF_BTH && addressLength >= sizeof(SOCKADDR_BTH)) {
    SOCKADDR_BTH bth;
    std::memcpy(&bth, address, sizeof bth);
    const BTH_ADDR a = bth.btAddr;
    std::swprintf(formatted, 64, L"(%02X:%02X:%02X:%02X:%02X:%02X)", static_cast<unsigned>((a >> 40) & 0xFF),
                  static_cast<unsigned>((a >> 32) & 0xFF), static_cast<unsigned>((a >> 24) & 0xFF),
                  static_cast<unsigned>((a >> 16) & 0xFF), static_cast<unsigned>((a >> 8) & 0xFF),
                  static_cast<unsigned>(a & 0xFF));
  } else if (address->sa_family == AF_INET && addressLength >= sizeof(sockaddr_in)) {
    sockaddr_in in;
    std::memcpy(&in, address, sizeof in);
    const unsigned long host = ntohl(in.sin_addr.s_addr);
    std::swprintf(formatted, 64, L"%lu.%lu.%lu.%lu:%u", (host >> 24) & 0xFF, (host >> 16) & 0xFF,
                  (host >> 8) & 0xFF, host & 0xFF, static_cast<unsigned>(ntohs(in.sin_port)));
  } else {
    return Fail(WSAEINVAL);
  }
  const DWORD needed = static_cast<DWORD>(std::wcslen(formatted) + 1);
  if (!text || *textLength < needed) {
    *textLength = needed;
    return Fail(WSAEFAULT);
  }
  std::wmemcpy(text, formatted, needed);
  *textLength = needed;
  return 0;
}

int WSALookupServiceBeginW(WSAQUERYSETW* restrictions, DWORD flags, HANDLE* lookup)
{
  if (!restrictions || !lookup)
    return Fail(WSAEFAULT);
  *lookup = nullptr;
  if (restrictions->dwNameSpace != NS_BTH || !(flags & LUP_RES_SERVICE) || !restrictions->lpServiceClassId)
    return Fail(WSAEINVAL);
  const GUID& service = *restrictions->lpServiceClassId;
  if (service.Data1 > 0xFFFF || BluetoothBaseUuid(static_cast<WORD>(service.Data1)) != service)
    return Fail(WSAEINVAL);
  BTH_ADDR address = 0;
  if (!ParseAddress(restrictions->lpszContext, address))
    return Fail(WSAEINVAL);
  platform::net::BluetoothServiceSource source;
  {
    std::lock_guard hold(g_lock);
    source = g_source;
  }
  auto found = std::make_unique<Lookup>();
  found->flags = flags;
  found->address = address;
  const WORD uuid = static_cast<WORD>(service.Data1);
  const int error =
      source ? source(address, uuid, found->records) : SdpRecords(address, uuid, found->records);
  if (error != 0)
    return Fail(error);
  std::lock_guard hold(g_lock);
  *lookup = found.get();
  g_lookups.insert(found.release());
  return 0;
}

int WSALookupServiceNextW(HANDLE handle, DWORD flags, LPDWORD bufferLength, WSAQUERYSETW* results)
{
  if (!bufferLength)
    return Fail(WSAEFAULT);
  std::lock_guard hold(g_lock);
  if (!g_lookups.count(handle))
    return Fail(WSAEINVAL);
  auto* lookup = static_cast<Lookup*>(handle);
  if (lookup->next >= lookup->records.size())
    return Fail(WSA_E_NO_MORE);
  const platform::net::BluetoothServiceRecord& record = lookup->records[lookup->next];
  const DWORD asked = flags | lookup->flags;
  const bool withAddress = (asked & LUP_RETURN_ADDR) != 0;
  const bool withBlob = (asked & LUP_RETURN_BLOB) != 0;
  // The query, then its address pair with both addresses, then the blob and its bytes.
  const std::size_t addressAt = Align(sizeof(WSAQUERYSETW));
  const std::size_t localAt = Align(addressAt + sizeof(CSADDR_INFO));
  const std::size_t remoteAt = Align(localAt + sizeof(SOCKADDR_BTH));
  const std::size_t blobAt = Align(remoteAt + sizeof(SOCKADDR_BTH));
  const std::size_t bytesAt = blobAt + sizeof(BLOB);
  const std::size_t needed = bytesAt + (withBlob ? record.Record.size() : 0);
  if (!results || *bufferLength < needed) {
    *bufferLength = static_cast<DWORD>(needed);
    return Fail(WSAEFAULT);
  }
  auto* base = reinterpret_cast<BYTE*>(results);
  std::memset(base, 0, needed);
  results->dwSize = sizeof(WSAQUERYSETW);
  results->dwNameSpace = NS_BTH;
  if (withAddress) {
    auto* pair = reinterpret_cast<CSADDR_INFO*>(base + addressAt);
    auto* local = reinterpret_cast<SOCKADDR_BTH*>(base + localAt);
    auto* remote = reinterpret_cast<SOCKADDR_BTH*>(base + remoteAt);
    local->addressFamily = AF_BTH;
    remote->addressFamily = AF_BTH;
    remote->btAddr = lookup->address;
    remote->port = record.Channel;
    pair->LocalAddr = {reinterpret_cast<sockaddr*>(local), static_cast<INT>(sizeof(SOCKADDR_BTH))};
    pair->RemoteAddr = {reinterpret_cast<sockaddr*>(remote), static_cast<INT>(sizeof(SOCKADDR_BTH))};
    pair->iSocketType = SOCK_STREAM;
    pair->iProtocol = BTPROTO_RFCOMM;
    results->dwNumberOfCsAddrs = 1;
    results->lpcsaBuffer = pair;
  }
  if (withBlob) {
    auto* blob = reinterpret_cast<BLOB*>(base + blobAt);
    blob->cbSize = static_cast<ULONG>(record.Record.size());
    blob->pBlobData = base + bytesAt;
    if (!record.Record.empty())
      std::memcpy(blob->pBlobData, record.Record.data(), record.Record.size());
    results->lpBlob = blob;
  }
  ++lookup->next;
  return 0;
}

int WSALookupServiceEnd(HANDLE handle)
{
  std::lock_guard hold(g_lock);
  if (!g_lookups.erase(handle))
    return Fail(WSAEINVAL);
  delete static_cast<Lookup*>(handle);
  return 0;
}

namespace platform::net {

void SetBluetoothServiceSource(BluetoothServiceSource source)
{
  std::lock_guard hold(g_lock);
  g_source = std::move(source);
}

} // namespace platform::net
