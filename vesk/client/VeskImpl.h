// The site client's implementation: the UDP transport, the client behaviour and the protocol
// engine joining them, and the endpoints, name and kind of the last connection.
#pragma once

#include "vesk/client/ClientBehavior.h"
#include "vesk/client/ClientSettings.h"
#include "vesk/protocol/ProtocolEngine.h"
#include "vesk/protocol/UdpIpv4.h"

#include <mutex>
#include <string>
#include <vector>

namespace qelv_vesk {

class CVeskImpl {
public:
  CVeskImpl(const VeskClientSettings& settings, std::wstring clientUnique);
  // Disconnects first.
  ~CVeskImpl();
  CVeskImpl(const CVeskImpl&) = delete;
  CVeskImpl& operator=(const CVeskImpl&) = delete;

  // Empty or "0.0.0.0" addresses are skipped. Refused (and logged) on the engine's thread.
  void ConnectToServer(const std::wstring& clientName, const std::wstring& clientKind,
                       const std::wstring& jobsite, const std::wstring (&servers)[4], const int (&ports)[4]);
  bool IsActive();
  std::wstring GetConnectedServerName();
  bool IsMachine();
  void SetClientUnique(const std::wstring& clientUnique);

  CUdpIpv4 transport;
  CVeskClientBehavior behavior;
  CProtocolEngine engine;

private:
  VeskClientSettings m_settings;
  std::mutex m_lock; // the members below and the reconnection sequence
  std::wstring m_clientUnique;
  std::vector<ServerEndpoint> m_endpoints;
  std::wstring m_clientName;
  std::wstring m_clientKind;
};

} // namespace qelv_vesk
