/*
 * Drives an outgoing connection through connect, handshake and running, and starts over after a
 * failure. TunnelUp, Stop and Close post their work to the I/O service, where the completions and
 * timers that change m_state also run. Every connect takes a new number from m_attempt, and its
 * completions carry that number so that late ones can be told apart and dropped. The waiting state
 * handler hears of kRunning and kShut, but not of the failures and retries in between.
 */
#include "MultiStream/TunnelTcpClient.h"

#include "MultiStream/Log.h"

#include <boost/asio/post.hpp>

namespace multi_stream::tcp {

namespace {
constexpr const char* kSource = "MultiStream/TunnelTcpClient";
}

TunnelTcpClient::TunnelTcpClient(IoService& io, std::shared_ptr<TlsContext> tlsContext, std::int32_t sendBufferSize,
                                 std::int32_t receiveBufferSize, TunnelTiming timing)
    : TunnelTcp(io, sendBufferSize, receiveBufferSize, std::move(tlsContext), timing), m_retryTimer(io)
{
}

TunnelTcpClient::~TunnelTcpClient() = default;

void TunnelTcpClient::TunnelUp(const Endpoint& endpoint, const std::string& serverName)
{
  boost::asio::post(*ioService, [self = Ptr<TunnelTcpClient>(this), endpoint, serverName] {
    self->DoTunnelUp(endpoint, serverName);
  });
}

void TunnelTcpClient::Stop()
{
  boost::asio::post(*ioService, [self = Ptr<TunnelTcpClient>(this)] { self->DoStop(); });
}

void TunnelTcpClient::Close()
{
  boost::asio::post(*ioService, [self = Ptr<TunnelTcpClient>(this)] { self->DoClose(); });
}

void TunnelTcpClient::DoTunnelUp(const Endpoint& endpoint, const std::string& serverName)
{
  if (m_state != kIdle) {
    VELMORA_LOG(TunnelLogger(), Poco::Message::PRIO_ERROR, kSource, std::string("TunnelUp called in wrong state"));
    return;
  }
  m_endpoint = endpoint;
  m_serverName = serverName;
  m_state = kConnecting;
  StartConnect();
}

void TunnelTcpClient::StartConnect()
{
  // If attempt 5 is pending when DoStop runs, m_attempt becomes 6 and the completion carrying 5 is
  // ignored, even if it reports success.
  const std::uint64_t attempt = ++m_attempt;
  m_socket->AsyncConnect(m_endpoint, [self = Ptr<TunnelTcpClient>(this), attempt](const boost::system::error_code& e) {
    self->OnConnect(attempt, e);
  });
}

void TunnelTcpClient::OnConnect(std::uint64_t attempt, const boost::system::error_code& error)
{
  if (attempt != m_attempt)
    return;
  if (!error) {
    // Set on every connect, before the handshake reads it, because a socket made by CreateSocket
    // starts without a name.
    m_socket->SetServerName(m_serverName);
    // A plain socket calls back inside this call, so OnHandshake may already have set kRunning
    // when it returns.
    m_socket->AsyncHandshake(TcpSocket::kClient, [self = Ptr<TunnelTcpClient>(this), attempt](
                                                     const boost::system::error_code& e) { self->OnHandshake(attempt, e); });
    return;
  }
  if (m_state != kConnecting)
    return;
  // A refused port answers at once: the next attempt waits for the pause instead of spinning.
  if (m_timing.connectRetryPause.count() <= 0) {
    Retry();
    return;
  }
  m_retryTimer.expires_after(m_timing.connectRetryPause);
  m_retryTimer.async_wait([self = Ptr<TunnelTcpClient>(this), attempt](const boost::system::error_code& e) {
    if (!e && attempt == self->m_attempt && self->m_state == kConnecting)
      self->Retry();
  });
}

void TunnelTcpClient::Retry()
{
  // Runs before StartConnect reads m_endpoint, so a change made to it here counts for this
  // attempt. The first connect and the one after Reset skip this step.
  BeforeRetry();
  VELMORA_LOG(TunnelLogger(), Poco::Message::PRIO_INFORMATION, kSource, std::string("tunnel connect retry"));
  StartConnect();
}

void TunnelTcpClient::OnHandshake(std::uint64_t attempt, const boost::system::error_code& error)
{
  if (attempt != m_attempt)
    return;
  if (!error) {
    m_socket->SetOptions();
    m_state = kRunning;
    CallWaiter(kUp);
    return;
  }
  if (m_state != kConnecting)
    return;
  m_socket->LogError(error, std::string());
  m_state = kWaitingRetry;
  VELMORA_LOG(TunnelLogger(), Poco::Message::PRIO_WARNING, kSource,
              "closing socket due to handshake error, retrying in %d ms",
              static_cast<int>(m_timing.handshakeRetryDelay.count()));
  // Replaced now rather than when the delay ends, so during kWaitingRetry m_socket is already a
  // fresh, unopened socket.
  CreateSocket();
  m_retryTimer.expires_after(m_timing.handshakeRetryDelay);
  m_retryTimer.async_wait([self = Ptr<TunnelTcpClient>(this), attempt](const boost::system::error_code& e) {
    self->OnRetryTimer(attempt, e);
  });
}

void TunnelTcpClient::OnRetryTimer(std::uint64_t attempt, const boost::system::error_code& error)
{
  // A timer that expired just before cancel still reports success, so the error alone cannot
  // reveal a Stop or Close; the state and attempt checks do.
  if (error || m_state != kWaitingRetry || attempt != m_attempt)
    return;
  m_state = kConnecting;
  Retry();
}

void TunnelTcpClient::Reset(int)
{
  if (m_state != kRunning)
    return;
  // A TLS stream cannot run a second handshake: it reconnects on a new socket. A plain socket is
  // closed and connected again.
  if (UsesTls())
    CreateSocket();
  else
    m_socket->Close();
  m_state = kConnecting;
  StartConnect();
}

// Answers before returning when the tunnel is running or shut; otherwise the handler is kept,
// replacing an earlier one.
void TunnelTcpClient::AsyncWaitState(StateHandler handler)
{
  if (m_state == kRunning)
    handler(kUp);
  else if (m_state == kShut)
    handler(kClosed);
  else
    m_waiter = std::move(handler);
}

// The waiter stays registered and is not told of the stop; a later TunnelUp can still answer it.
void TunnelTcpClient::DoStop()
{
  switch (m_state) {
  case kConnecting:
  case kRunning:
    m_state = kIdle;
    ++m_attempt;
    m_retryTimer.cancel();
    if (UsesTls())
      CreateSocket();
    else
      m_socket->Close();
    break;
  case kWaitingRetry:
    m_state = kIdle;
    ++m_attempt;
    m_retryTimer.cancel();
    break;
  default:
    break;
  }
}

void TunnelTcpClient::DoClose()
{
  switch (m_state) {
  case kConnecting:
  case kRunning:
    m_socket->Close();
    break;
  case kWaitingRetry:
  default:
    break;
  }
  // Final: DoTunnelUp accepts only kIdle, and nothing here leaves kShut once the attempt number
  // has moved on.
  m_state = kShut;
  ++m_attempt;
  m_retryTimer.cancel();
  CallWaiter(kClosed);
}

void TunnelTcpClient::CallWaiter(TunnelState state)
{
  // Emptied before the call, so one registration gets one answer.
  if (StateHandler waiter = std::exchange(m_waiter, nullptr))
    waiter(state);
}

} // namespace multi_stream::tcp
