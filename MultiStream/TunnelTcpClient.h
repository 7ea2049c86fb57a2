// The client end of a tunnel: connects to one server endpoint, performs the handshake, reports
// up or closed to the multiplexer, and connects again after a failed attempt or a reported loss.
#pragma once

#include "MultiStream/TunnelTcp.h"

namespace multi_stream::tcp {

class TunnelTcpClient : public TunnelTcp {
public:
  enum State { kIdle = 0, kConnecting = 1, kWaitingRetry = 2, kRunning = 3, kShut = 4 };

  // No TLS context gives plain TCP; sizes of 0 keep the system's socket buffer sizes.
  TunnelTcpClient(IoService& io, std::shared_ptr<TlsContext> tlsContext, std::int32_t sendBufferSize,
                  std::int32_t receiveBufferSize, TunnelTiming timing = {});
  ~TunnelTcpClient() override;

  // Posts: connect to endpoint (refused unless idle). Over TLS the server must show a certificate
  // for serverName (a host name, also sent as the server name indication), or for the
  // endpoint's address when serverName is empty.
  void TunnelUp(const Endpoint& endpoint, const std::string& serverName = std::string());
  // Posts: drop the connection or the pending attempt; TunnelUp is accepted again afterwards.
  void Stop();
  // Posts: shut down for good; a registered state waiter receives kClosed.
  void Close() override;
  // On the I/O thread: the running connection failed; reconnect to the same endpoint.
  void Reset(int protocolError) override;
  // On the I/O thread.
  void AsyncWaitState(StateHandler handler) override;

  // Called before every reconnection attempt; does nothing here.
  virtual void BeforeRetry() {}

  // Read on the I/O thread.
  State GetState() const { return m_state; }
  const Endpoint& ServerEndpoint() const { return m_endpoint; }

private:
  void DoTunnelUp(const Endpoint& endpoint, const std::string& serverName);
  void DoStop();
  void DoClose();
  void StartConnect();
  void OnConnect(std::uint64_t attempt, const boost::system::error_code& error);
  void OnHandshake(std::uint64_t attempt, const boost::system::error_code& error);
  void OnRetryTimer(std::uint64_t attempt, const boost::system::error_code& error);
  void Retry();
  void CallWaiter(TunnelState state);

  State m_state = kIdle;
  StateHandler m_waiter;
  Endpoint m_endpoint;
  std::string m_serverName;
  boost::asio::steady_timer m_retryTimer;
  // Changes with every new attempt, stop, close and reset, so that completions and timer
  // expiries of an earlier attempt are recognised and ignored.
  std::uint64_t m_attempt = 0;
};

} // namespace multi_stream::tcp
