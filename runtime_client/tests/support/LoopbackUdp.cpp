/*
 * Both functions fix the address to loopback, so a port number in host byte order is all that
 * callers handle.
 */
#include "runtime_client/tests/support/LoopbackUdp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rctest {

int OpenLoopbackUdp(int& port)
{
  const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  // Zeroing leaves sin_port at 0, which makes bind pick a free port; getsockname then reads back
  // the number chosen.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
    if (s >= 0)
      ::close(s);
    return -1;
  }
  port = ntohs(a.sin_port);
  return s;
}

bool SendLoopbackUdp(int port, const std::uint8_t* data, std::size_t size, int socket)
{
  // A caller's own socket keeps its source port and stays open; a temporary one is closed before
  // returning.
  const int s = socket >= 0 ? socket : ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool sent =
      ::sendto(s, data, size, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) == static_cast<ssize_t>(size);
  if (socket < 0)
    ::close(s);
  return sent;
}

} // namespace rctest
