// A device at the far end of a UDP link on loopback: a socket bound to 127.0.0.1 (or another
// loopback address) at a port the system chooses, which receives the datagrams a transport sends
// it and can send its own.
#pragma once

#include "platform/net/Winsock.h"

#include <chrono>
#include <optional>
#include <string>

namespace dovreltest {

class UdpPeer {
public:
  // `port` 0: one the system chooses. Port() is 0 when the bind failed.
  explicit UdpPeer(const char* address = "127.0.0.1", WORD port = 0)
  {
    m_socket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = inet_addr(address);
    local.sin_port = htons(port);
    bind(m_socket, reinterpret_cast<sockaddr*>(&local), sizeof local);
    socklen_t length = sizeof local;
    getsockname(m_socket, reinterpret_cast<sockaddr*>(&local), &length);
    m_port = ntohs(local.sin_port);
  }
  ~UdpPeer() { closesocket(m_socket); }
  UdpPeer(const UdpPeer&) = delete;
  UdpPeer& operator=(const UdpPeer&) = delete;

  WORD Port() const { return m_port; }
  static DWORD Address() { return inet_addr("127.0.0.1"); }

  // The next datagram, or nothing when none arrives within `patience` (0: only one already
  // waiting).
  std::optional<std::string> Receive(std::chrono::milliseconds patience)
  {
    WSAPOLLFD fd{m_socket, POLLIN, 0};
    if (WSAPoll(&fd, 1, static_cast<int>(patience.count())) <= 0)
      return std::nullopt;
    char buffer[4096];
    const ssize_t n = recv(m_socket, buffer, sizeof buffer, 0);
    if (n < 0)
      return std::nullopt;
    return std::string(buffer, static_cast<std::size_t>(n));
  }

  // One datagram to `port` at `address` (dotted IPv4).
  bool SendTo(WORD port, const std::string& bytes, const char* address = "127.0.0.1")
  {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = inet_addr(address);
    return sendto(m_socket, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
           static_cast<ssize_t>(bytes.size());
  }

  // Drops every datagram already waiting; how many there were.
  int Drain()
  {
    int count = 0;
    while (Receive(std::chrono::milliseconds(0)))
      ++count;
    return count;
  }

private:
  SOCKET m_socket;
  WORD m_port = 0;
};

} // namespace dovreltest
