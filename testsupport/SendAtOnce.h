// A test peer's end of a loopback TCP connection sends each write at once. A peer that answers
// a command in two writes (or a driver that writes one in two) otherwise waits for the other
// end's delayed acknowledgement before the second goes out: about 40 ms on every exchange.
#pragma once

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace testsupport {

inline void SendAtOnce(int socket)
{
  const int on = 1;
  ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

} // namespace testsupport
