// CConnectionToInternet: where the correction client and the machine-side site client mark that
// they use the network. The connection is always there on the systems this library serves, so
// connecting only hands out a connection number. It also pings a host.
#pragma once

#include "platform/base/WinTypes.h"

#include <atomic>
#include <string>

enum netconnect_Status { netconnect_NotConnected = 0, netconnect_Connected = 2 };

class CConnectionToInternet {
public:
  CConnectionToInternet();
  virtual ~CConnectionToInternet();
  CConnectionToInternet(const CConnectionToInternet&) = delete;
  CConnectionToInternet& operator=(const CConnectionToInternet&) = delete;

  // Takes the next connection number unless connected already; always true (the arguments of
  // a dial-up connection have no effect).
  bool Connect(bool interactive, DWORD timeOut, bool persistent);
  void Disconnect();
  netconnect_Status GetStatus() const;
  int ConnectionNumber() const { return m_connection.load(); }

  // The echo time in ms of one echo request to `host` (a dotted address or a name), or
  // 0xFFFFFFFF when it has no address, no echo socket may be opened or no reply came within
  // `timeOut` ms.
  DWORD Ping(const wchar_t* host, DWORD timeOut);

  // The IPv4 address (network byte order) of a dotted text or, failing that, the first address
  // of the name; false when it has none.
  static bool ResolveHost(const std::string& host, DWORD& address);

private:
  std::atomic<int> m_connection{-1};
  // The next connection number, process-wide; wraps after 65535.
  static std::atomic<WORD> m_nextConnection;
};
