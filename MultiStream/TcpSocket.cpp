#include "MultiStream/TcpSocket.h"

#include "MultiStream/Log.h"

#include <boost/asio/error.hpp>
#include <boost/asio/ssl/error.hpp>

#include <openssl/err.h>

namespace multi_stream::tcp {

namespace {
constexpr const char* kSourceSocket = "MultiStream/TcpSocket";
constexpr const char* kSourcePlain = "MultiStream/TcpSocketPlain";
constexpr const char* kSourceSsl = "MultiStream/TcpSocketSsl";
} // namespace

// ---- shared ----------------------------------------------------------------------------------

void TcpSocket::LogError(const boost::system::error_code& error, const std::string& context)
{
  if (!error)
    return;
  if (context.empty())
    VELMORA_LOG(TcpSocketLogger(), Poco::Message::PRIO_ERROR, kSourceSocket, "Socket error - %s", error.message());
  else
    VELMORA_LOG(TcpSocketLogger(), Poco::Message::PRIO_ERROR, kSourceSocket, "Socket error - %s - %s", context,
                error.message());
}

void TcpSocket::SetSocketOptions(boost::asio::ip::tcp::socket& socket, const char* source)
{
  boost::system::error_code error;
  socket.set_option(boost::asio::ip::tcp::no_delay(true), error);
  if (error)
    VELMORA_LOG(TcpSocketLogger(), Poco::Message::PRIO_WARNING, source, std::string("failed to set no_delay"));
  if (sendBufferSize != 0) {
    socket.set_option(boost::asio::socket_base::send_buffer_size(sendBufferSize), error);
    if (error)
      VELMORA_LOG(TcpSocketLogger(), Poco::Message::PRIO_WARNING, source, std::string("failed to set send_buffer_size"));
  }
  if (receiveBufferSize != 0) {
    socket.set_option(boost::asio::socket_base::receive_buffer_size(receiveBufferSize), error);
    if (error)
      VELMORA_LOG(TcpSocketLogger(), Poco::Message::PRIO_WARNING, source,
                  std::string("failed to set receive_buffer_size"));
  }
}

boost::system::error_code TcpSocket::CloseSocket(boost::asio::ip::tcp::socket& socket)
{
  boost::system::error_code error;
  if (!socket.is_open())
    return error;
  socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both, error);
  error.clear();
  socket.close(error);
  return error;
}

namespace {

// Opens the socket for the endpoint's family (closing a socket left over from a failed attempt)
// and starts the connect; an open failure reaches the handler through the I/O service.
void StartConnect(Ptr<TcpSocket> owner, boost::asio::ip::tcp::socket& socket, const Endpoint& endpoint,
                  ErrorHandler handler)
{
  boost::system::error_code error;
  if (socket.is_open())
    socket.close(error);
  socket.open(endpoint.protocol(), error);
  if (error) {
    boost::asio::post(socket.get_executor(), [owner, handler = std::move(handler), error] { handler(error); });
    return;
  }
  socket.async_connect(endpoint, [owner, handler = std::move(handler)](const boost::system::error_code& e) {
    handler(e);
  });
}

} // namespace

// ---- plain -----------------------------------------------------------------------------------

TcpSocketPlain::TcpSocketPlain(IoService& io, std::int32_t sendBufferSize, std::int32_t receiveBufferSize)
    : TcpSocket(sendBufferSize, receiveBufferSize), m_socket(io)
{
}

TcpSocketPlain::~TcpSocketPlain()
{
  boost::system::error_code error;
  m_socket.close(error);
}

void TcpSocketPlain::AsyncHandshake(int, ErrorHandler handler)
{
  handler(boost::system::error_code());
}

void TcpSocketPlain::SetOptions()
{
  SetSocketOptions(m_socket, kSourcePlain);
}

void TcpSocketPlain::AsyncConnect(const Endpoint& endpoint, ErrorHandler handler)
{
  StartConnect(this, m_socket, endpoint, std::move(handler));
}

void TcpSocketPlain::AsyncAccept(boost::asio::ip::tcp::acceptor& acceptor, ErrorHandler handler)
{
  acceptor.async_accept(m_socket, [self = Ptr<TcpSocket>(this), handler = std::move(handler)](
                                      const boost::system::error_code& e) { handler(e); });
}

boost::system::error_code TcpSocketPlain::Close()
{
  return CloseSocket(m_socket);
}

// Each started transfer holds a reference to the socket until it completes, so a socket replaced
// under a pending transfer stays alive until the aborted completion has run.
Tunnel::ReadFunction TcpSocketPlain::GetReadFunction()
{
  return [this](boost::asio::mutable_buffer buffer, IoHandler handler) {
    m_socket.async_read_some(buffer, [self = Ptr<TcpSocket>(this), handler = std::move(handler)](
                                         const boost::system::error_code& e, std::size_t n) { handler(e, n); });
  };
}

Tunnel::WriteFunction TcpSocketPlain::GetWriteFunction()
{
  return [this](boost::asio::const_buffer buffer, IoHandler handler) {
    m_socket.async_write_some(buffer, [self = Ptr<TcpSocket>(this), handler = std::move(handler)](
                                          const boost::system::error_code& e, std::size_t n) { handler(e, n); });
  };
}

// ---- TLS -------------------------------------------------------------------------------------

TcpSocketSsl::TcpSocketSsl(IoService& io, std::shared_ptr<TlsContext> context, std::int32_t sendBufferSize,
                           std::int32_t receiveBufferSize, std::chrono::milliseconds handshakeTimeout)
    : TcpSocket(sendBufferSize, receiveBufferSize), m_context(std::move(context)), m_stream(io, *m_context),
      m_handshakeTimer(io), m_handshakeTimeout(handshakeTimeout)
{
}

TcpSocketSsl::~TcpSocketSsl()
{
  boost::system::error_code error;
  m_stream.next_layer().close(error);
}

void TcpSocketSsl::AsyncHandshake(int role, ErrorHandler handler)
{
  Ptr<TcpSocketSsl> self(this);
  m_handshakeTimer.expires_after(m_handshakeTimeout);
  m_handshakeTimer.async_wait([self](const boost::system::error_code& e) {
    if (e == boost::asio::error::operation_aborted)
      return;
    // Time is up: cancelling the TCP socket's operations ends the handshake with operation
    // aborted.
    boost::system::error_code ignored;
    self->m_stream.next_layer().cancel(ignored);
  });
  auto type = role == kServer ? boost::asio::ssl::stream_base::server : boost::asio::ssl::stream_base::client;
  m_stream.async_handshake(type, [self, handler = std::move(handler)](const boost::system::error_code& e) {
    if (e != boost::asio::error::operation_aborted)
      self->m_handshakeTimer.cancel();
    handler(e);
  });
}

std::string TcpSocketSsl::ErrorText(const boost::system::error_code& error)
{
  if (error.category() != boost::asio::error::get_ssl_category())
    return error.message();
  // OpenSSL 3 packs the library and the reason into the code; it no longer carries a function
  // code, which is therefore always 0.
  const auto code = static_cast<unsigned long>(error.value());
  char text[128] = {};
  ERR_error_string_n(code, text, sizeof text);
  return " (" + std::to_string(ERR_GET_LIB(code)) + ",0," + std::to_string(ERR_GET_REASON(code)) + ") " + text;
}

void TcpSocketSsl::LogError(const boost::system::error_code& error, const std::string& context)
{
  VELMORA_LOG(TcpSocketLogger(), Poco::Message::PRIO_ERROR, kSourceSsl, "SSL error - %s - %s", context,
              ErrorText(error));
}

void TcpSocketSsl::SetOptions()
{
  SetSocketOptions(m_stream.next_layer(), kSourceSsl);
}

void TcpSocketSsl::AsyncConnect(const Endpoint& endpoint, ErrorHandler handler)
{
  StartConnect(this, m_stream.next_layer(), endpoint, std::move(handler));
}

void TcpSocketSsl::AsyncAccept(boost::asio::ip::tcp::acceptor& acceptor, ErrorHandler handler)
{
  acceptor.async_accept(m_stream.next_layer(), [self = Ptr<TcpSocket>(this), handler = std::move(handler)](
                                                   const boost::system::error_code& e) { handler(e); });
}

boost::system::error_code TcpSocketSsl::Close()
{
  m_handshakeTimer.cancel();
  return CloseSocket(m_stream.next_layer());
}

Tunnel::ReadFunction TcpSocketSsl::GetReadFunction()
{
  return [this](boost::asio::mutable_buffer buffer, IoHandler handler) {
    m_stream.async_read_some(buffer, [self = Ptr<TcpSocket>(this), handler = std::move(handler)](
                                         const boost::system::error_code& e, std::size_t n) { handler(e, n); });
  };
}

Tunnel::WriteFunction TcpSocketSsl::GetWriteFunction()
{
  return [this](boost::asio::const_buffer buffer, IoHandler handler) {
    m_stream.async_write_some(buffer, [self = Ptr<TcpSocket>(this), handler = std::move(handler)](
                                          const boost::system::error_code& e, std::size_t n) { handler(e, n); });
  };
}

} // namespace multi_stream::tcp
