// A tunnel over one TCP connection, plain or TLS: it owns the current socket and installs that
// socket's read and write functions for the multiplexer. TLS is used when a TLS context is given.
#pragma once

#include "MultiStream/TcpSocket.h"

#include <chrono>

namespace multi_stream::tcp {

// The time limits of a TCP tunnel; the defaults are the system's values, tests shorten them.
struct TunnelTiming {
  // Bound of a TLS handshake; it then ends with operation aborted.
  std::chrono::milliseconds handshakeTimeout{30000};
  // Wait after a failed handshake before the next attempt, on a new socket.
  std::chrono::milliseconds handshakeRetryDelay{5000};
  // Pause between failed TCP connect attempts, so that a refused port is not hammered.
  std::chrono::milliseconds connectRetryPause{1000};
};

class TunnelTcp : public Tunnel {
public:
  // Sizes of 0 keep the system's socket buffer sizes. Makes the first socket at once.
  TunnelTcp(IoService& io, std::int32_t sendBufferSize, std::int32_t receiveBufferSize,
            std::shared_ptr<TlsContext> tlsContext, TunnelTiming timing = {});
  ~TunnelTcp() override;

  // Closes the current socket, if any, makes a new one of the tunnel's kind and installs its
  // read and write functions.
  void CreateSocket();

  const Ptr<TcpSocket>& Socket() const { return m_socket; }
  bool UsesTls() const { return m_tlsContext != nullptr; }

protected:
  std::shared_ptr<TlsContext> m_tlsContext;
  Ptr<TcpSocket> m_socket;
  std::int32_t m_sendBufferSize;
  std::int32_t m_receiveBufferSize;
  TunnelTiming m_timing;
};

} // namespace multi_stream::tcp
