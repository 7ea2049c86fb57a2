/*
 * Exchanges CAN frames as UDP datagrams over loopback, each sent frame being 16 raw bytes followed
 * by a checksum byte. Send builds that datagram, can spoil its checksum and passes it to SendRaw,
 * while Receive hands back what arrived without checking it. The constructor binds the one socket
 * that both directions share, and the destructor closes it. If the bind fails the object still
 * exists, but sends answer false and Receive finds nothing.
 */
#include "dovrel/tests/support/CanEmulatorPeer.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in Loopback(WORD port)
{
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// A UDP socket bound to 127.0.0.1:port (0: a port the system picks); -1 when the bind fails.
int BoundSocket(WORD port, bool reuse)
{
  const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0)
    return -1;
  const int one = 1;
  if (reuse)
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  const sockaddr_in address = Loopback(port);
  if (::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(s);
    return -1;
  }
  return s;
}

WORD PortOf(int s)
{
  // Starts zeroed, so a failed getsockname yields port 0.
  sockaddr_in address{};
  socklen_t size = sizeof address;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
  return ntohs(address.sin_port);
}

} // namespace

CanEmulatorPeer::CanEmulatorPeer(WORD localPort, WORD remotePort)
    : socket_(BoundSocket(localPort, true)), remotePort_(remotePort)
{
}

CanEmulatorPeer::~CanEmulatorPeer()
{
  if (socket_ >= 0)
    ::close(socket_);
}

BYTE CanEmulatorPeer::Checksum(const BYTE* frameBytes)
{
  // Each step rotates the 8-bit sum left by two and XORs in a byte; a last rotation follows. If
  // only the final byte is nonzero, 0x81, the result is 0x06.
  unsigned c = 0;
  for (int i = 0; i < 16; ++i)
    c = (((c << 2) | (c >> 6)) & 0xFF) ^ frameBytes[i];
  return static_cast<BYTE>(((c << 2) | (c >> 6)) & 0xFF);
}

std::vector<BYTE> CanEmulatorPeer::Datagram(const tagCAN_PACKET& frame)
{
  std::vector<BYTE> datagram(17);
  std::memcpy(datagram.data(), &frame, 16);
  datagram[16] = Checksum(datagram.data());
  return datagram;
}

bool CanEmulatorPeer::Send(const tagCAN_PACKET& frame, BYTE checksumError)
{
  std::vector<BYTE> datagram = Datagram(frame);
  // XOR with 0 keeps the checksum right; any other value makes it wrong.
  datagram[16] ^= checksumError;
  return SendRaw(datagram);
}

bool CanEmulatorPeer::SendRaw(const std::vector<BYTE>& datagram)
{
  const sockaddr_in remote = Loopback(remotePort_);
  return ::sendto(socket_, datagram.data(), datagram.size(), MSG_NOSIGNAL,
                  reinterpret_cast<const sockaddr*>(&remote),
                  sizeof remote) == static_cast<ssize_t>(datagram.size());
}

std::optional<std::vector<BYTE>> CanEmulatorPeer::Receive(int timeoutMs)
{
  pollfd p{socket_, POLLIN, 0};
  if (::poll(&p, 1, timeoutMs) <= 0)
    return std::nullopt;
  std::vector<BYTE> buffer(2048);
  const ssize_t n = ::recv(socket_, buffer.data(), buffer.size(), 0);
  if (n < 0)
    return std::nullopt;
  // An empty datagram gives an empty vector, which differs from the nullopt of a timeout.
  buffer.resize(static_cast<size_t>(n));
  return buffer;
}

WORD CanEmulatorPeer::FreePortBase()
{
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int first = BoundSocket(0, false);
    if (first < 0)
      continue;
    const WORD base = PortOf(first);
    // The first socket stays open during this probe, so both ports are free together. 65531 is the
    // highest base, as 65531 + 4 is 65535.
    const int second = base <= 65531 ? BoundSocket(static_cast<WORD>(base + 4), false) : -1;
    ::close(first);
    if (second >= 0) {
      ::close(second);
      return base;
    }
  }
  return 0;
}
