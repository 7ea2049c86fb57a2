// UDP on 127.0.0.1 for the tests: a socket bound to a port the system chooses, and one datagram
// sent to a loopback port.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rctest {

// A UDP socket bound to 127.0.0.1 and its port; -1 when none could be made.
int OpenLoopbackUdp(int& port);
// Sends one datagram from `socket` (a new one when -1) to 127.0.0.1:`port`; whether it went whole.
bool SendLoopbackUdp(int port, const std::uint8_t* data, std::size_t size, int socket = -1);

} // namespace rctest
