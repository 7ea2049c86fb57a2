// The Bluetooth name space of Winsock: a device's service records looked up by its address, on
// BlueZ's SDP client.
//
// WSAAddressToStringW gives a Bluetooth socket address (AF_BTH) as "(XX:XX:XX:XX:XX:XX)" and an
// IPv4 one as "a.b.c.d:port". WSALookupServiceBeginW takes a query in the Bluetooth name space
// (NS_BTH) whose context is that address text and whose service class is a protocol or service
// UUID, with LUP_RES_SERVICE: it connects to the device's SDP server, reads every record that
// lists the UUID and keeps them in the look-up. WSALookupServiceNextW hands out one record per
// call in the caller's buffer: the raw record as the query's blob, and one address pair whose
// remote address carries the record's RFCOMM channel as its port (0 when it has none); a buffer
// too small fails with WSAEFAULT and the size it needs, the end with WSA_E_NO_MORE.
// WSALookupServiceEnd releases the look-up.
//
// A device that cannot be reached fails the begin with WSASERVICE_NOT_FOUND; a machine without
// an adapter (this one) fails it with WSAENETDOWN. The records come from the SDP client unless a
// test installs a record source (SetBluetoothServiceSource) that stands for the device.
#pragma once

#include "platform/com/Guid.h"
#include "platform/net/BluetoothDiscovery.h"
#include "platform/net/Winsock.h"

#include <functional>
#include <vector>

constexpr USHORT AF_BTH = 32;
constexpr DWORD NS_BTH = 16;
constexpr DWORD LUP_RES_SERVICE = 0x0008;
constexpr DWORD LUP_RETURN_ADDR = 0x0100;
constexpr DWORD LUP_RETURN_BLOB = 0x0200;
constexpr DWORD LUP_FLUSHCACHE = 0x1000;
// The Windows numbers of the name-space errors (they have no POSIX counterpart).
constexpr int WSA_E_NO_MORE = 10110;
constexpr int WSASERVICE_NOT_FOUND = 10108;
// The L2CAP protocol as a 16-bit UUID on the Bluetooth base UUID.
constexpr WORD L2CAP_PROTOCOL_UUID16 = 0x0100;
// The Bluetooth base UUID 00000000-0000-1000-8000-00805F9B34FB with a 16-bit value.
constexpr GUID BluetoothBaseUuid(WORD value)
{
  return GUID{value, 0x0000, 0x1000, {0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB}};
}

#pragma pack(push, 1)
struct SOCKADDR_BTH {
  USHORT addressFamily;
  BTH_ADDR btAddr;
  GUID serviceClassId;
  ULONG port;
};
#pragma pack(pop)

struct BLOB {
  ULONG cbSize;
  BYTE* pBlobData;
};

struct SOCKET_ADDRESS {
  sockaddr* lpSockaddr;
  INT iSockaddrLength;
};

struct CSADDR_INFO {
  SOCKET_ADDRESS LocalAddr;
  SOCKET_ADDRESS RemoteAddr;
  INT iSocketType;
  INT iProtocol;
};

struct WSAQUERYSETW {
  DWORD dwSize;
  LPWSTR lpszServiceInstanceName;
  GUID* lpServiceClassId;
  void* lpVersion;
  LPWSTR lpszComment;
  DWORD dwNameSpace;
  GUID* lpNSProviderId;
  LPWSTR lpszContext;
  DWORD dwNumberOfProtocols;
  void* lpafpProtocols;
  LPWSTR lpszQueryString;
  DWORD dwNumberOfCsAddrs;
  CSADDR_INFO* lpcsaBuffer;
  DWORD dwOutputFlags;
  BLOB* lpBlob;
};

// `protocolInfo` is not used.
int WSAAddressToStringW(sockaddr* address, DWORD addressLength, void* protocolInfo, LPWSTR text,
                        LPDWORD textLength);
int WSALookupServiceBeginW(WSAQUERYSETW* restrictions, DWORD flags, HANDLE* lookup);
int WSALookupServiceNextW(HANDLE lookup, DWORD flags, LPDWORD bufferLength, WSAQUERYSETW* results);
int WSALookupServiceEnd(HANDLE lookup);

namespace platform::net {

// One service record of a device: its SDP bytes and its RFCOMM channel (0: none).
struct BluetoothServiceRecord {
  std::vector<BYTE> Record;
  ULONG Channel = 0;
};
// Fills the records of the device that list the 16-bit UUID; returns 0 or the Winsock error.
using BluetoothServiceSource =
    std::function<int(BTH_ADDR address, WORD uuid, std::vector<BluetoothServiceRecord>&)>;
// Replaces the SDP client for the look-ups that begin afterwards (an empty source restores it).
void SetBluetoothServiceSource(BluetoothServiceSource source);

} // namespace platform::net
