// The instrument peer of a pseudo-terminal reached over loopback TCP: a listener on 127.0.0.1 at
// a port the system chooses, whose connections (one at a time) are joined byte for byte to the
// slave of the peer's line. The peer on the master does not know that the station came by TCP.
// Every wait ends when the bridge is destroyed, so a failing test never hangs on it.
#pragma once

#include "testsupport/SendAtOnce.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace tstest {

class PtyTcpBridge {
public:
  explicit PtyTcpBridge(const std::string& slavePath)
  {
    m_slave = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave >= 0) {
      termios raw{};
      ::tcgetattr(m_slave, &raw);
      ::cfmakeraw(&raw);
      ::tcsetattr(m_slave, TCSANOW, &raw);
    }
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = Address();
    socklen_t size = sizeof at;
    if (m_listener >= 0 && ::bind(m_listener, reinterpret_cast<sockaddr*>(&at), size) == 0 &&
        ::listen(m_listener, 4) == 0 &&
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&at), &size) == 0)
      m_port = ntohs(at.sin_port);
    if (::pipe2(m_stop, O_CLOEXEC) != 0)
      m_stop[0] = m_stop[1] = -1;
    if (::pipe2(m_drop, O_CLOEXEC) != 0)
      m_drop[0] = m_drop[1] = -1;
    m_thread = std::thread([this] { Run(); });
  }
  ~PtyTcpBridge()
  {
    if (m_stop[1] >= 0)
      (void)!::write(m_stop[1], "x", 1);
    m_thread.join();
    for (int fd : {m_listener, m_slave, m_stop[0], m_stop[1], m_drop[0], m_drop[1]})
      if (fd >= 0)
        ::close(fd);
  }
  PtyTcpBridge(const PtyTcpBridge&) = delete;
  PtyTcpBridge& operator=(const PtyTcpBridge&) = delete;

  // 0 when the listener could not be made.
  std::uint16_t Port() const { return m_port; }
  // 127.0.0.1 in network byte order, as the TCP transport takes it.
  static std::uint32_t Address() { return htonl(INADDR_LOOPBACK); }
  // Connections taken so far, each counted once it relays.
  int Connections() const { return m_connections.load(); }
  // Bytes of the instrument sent to the connections so far.
  size_t Relayed() const { return m_relayed.load(); }
  // Ends the connection of the moment as the instrument's side of a link that breaks would (the
  // bridge takes the next one).
  void Drop()
  {
    if (m_drop[1] >= 0)
      (void)!::write(m_drop[1], "x", 1);
  }

private:
  void Run()
  {
    if (m_port == 0 || m_slave < 0 || m_stop[0] < 0)
      return;
    for (;;) {
      pollfd wait[] = {{m_listener, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
      if (::poll(wait, 2, -1) < 0 || wait[1].revents)
        return;
      const int link = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (link < 0)
        continue;
      testsupport::SendAtOnce(link);
      // What the instrument sent to an earlier connection is not this one's.
      ::tcflush(m_slave, TCIOFLUSH);
      ++m_connections;
      const bool stopped = Relay(link);
      ::close(link);
      if (stopped)
        return;
    }
  }
  // Joins the connection to the line until either side ends; true when the bridge stops.
  bool Relay(int link)
  {
    char bytes[512];
    for (;;) {
      pollfd wait[] = {
          {link, POLLIN, 0}, {m_slave, POLLIN, 0}, {m_stop[0], POLLIN, 0}, {m_drop[0], POLLIN, 0}};
      if (::poll(wait, 4, -1) < 0)
        return false;
      if (wait[2].revents)
        return true;
      if (wait[3].revents) {
        char x;
        (void)!::read(m_drop[0], &x, 1);
        return false;
      }
      if (wait[0].revents) {
        const ssize_t got = ::read(link, bytes, sizeof bytes);
        if (got <= 0 || !WriteAll(m_slave, bytes, got, false))
          return false;
      }
      if (wait[1].revents) {
        const ssize_t got = ::read(m_slave, bytes, sizeof bytes);
        if (got <= 0 || !WriteAll(link, bytes, got, true))
          return false;
        m_relayed += static_cast<size_t>(got);
      }
    }
  }
  // A socket is written without SIGPIPE: the station may have closed it.
  static bool WriteAll(int fd, const char* bytes, ssize_t count, bool socket)
  {
    while (count > 0) {
      const auto n = static_cast<size_t>(count);
      const ssize_t put = socket ? ::send(fd, bytes, n, MSG_NOSIGNAL) : ::write(fd, bytes, n);
      if (put <= 0)
        return false;
      bytes += put;
      count -= put;
    }
    return true;
  }

  int m_slave = -1;
  int m_listener = -1;
  int m_stop[2] = {-1, -1};
  int m_drop[2] = {-1, -1};
  std::atomic<int> m_connections{0};
  std::atomic<size_t> m_relayed{0};
  std::uint16_t m_port = 0;
  std::thread m_thread;
};

} // namespace tstest
