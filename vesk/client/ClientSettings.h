// The site client's settings: the transport's and engine's time bases and the client's own
// constants, each defaulting to the system's value, so tests run the client in milliseconds on
// loopback with clocks of their own.
#pragma once

#include "vesk/client/DataLoggerConfig.h"
#include "vesk/protocol/ProtocolEngine.h"
#include "vesk/protocol/SiteClock.h"
#include "vesk/protocol/UdpIpv4.h"

#include <cstdint>
#include <functional>

namespace qelv_vesk {

// Milliseconds since 1970-01-01 UTC of the system clock.
std::uint64_t UtcMilliseconds();

struct VeskClientSettings {
  UdpTransportSettings transport;
  EngineTiming engine;
  // Waits, pauses and time-outs of the behaviour (monotonic milliseconds).
  MonotonicClock clock = SteadyMilliseconds;
  // Times that are sent or stored: milliseconds since 1970-01-01 UTC.
  std::function<std::uint64_t()> utcNow = UtcMilliseconds;
  // The authentication digest rotates the request time right by (time / divisor) mod 64 bits;
  // the server uses the same divisor.
  std::uint64_t digestDivisor = 3600000;
  // The IPv4 multicast group (host byte order) joined with every server endpoint; 0 = none.
  std::uint32_t multicastGroup = 0xEFC0A001; // 239.192.160.1
  // The pause of a reconnection before the transport is closed, and the longest wait of a
  // disconnection for its disconnect to leave before the transport is closed.
  std::uint32_t reconnectPause = 100;
  std::uint32_t disconnectPause = 250;
  // A reception that has had neither a status nor a block for this long ends (the engine's
  // own give-up time for a silent peer).
  std::uint32_t receiveStallLimit = 20000;
  // Advised or announced sizes above this are refused before anything is allocated.
  std::uint32_t maxReceiveSize = 256u * 1024u * 1024u;
  // Assignment histories of one kind collected at once; an item that would start another is
  // dropped (each set may hold up to 65535 entries of the server's choosing).
  std::uint32_t maxHistoriesCollected = 16;
  // The data logger's delays, limits, port and tunnel pauses.
  DataLoggerConfig dataLogger;
};

} // namespace qelv_vesk
