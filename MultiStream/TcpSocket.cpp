#include "MultiStream/TcpSocket.h"

#include "MultiStream/Log.h"

#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/error.hpp>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <unistd.h>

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

void TcpSocket::SetOptions()
{
  auto& socket = Socket();
  boost::system::error_code error;
  socket.set_option(boost::asio::ip::tcp::no_delay(true), error);
  if (error)
    VELMORA_LOG(TcpSocketLogger(), Poco::Message::PRIO_WARNING, m_source, std::string("failed to set no_delay"));
  if (sendBufferSize != 0) {
    socket.set_option(boost::asio::socket_base::send_buffer_size(sendBufferSize), error);
    if (error)
      VELMORA_LOG(TcpSocketLogger(), Poco::Message::PRIO_WARNING, m_source,
                  std::string("failed to set send_buffer_size"));
  }
  if (receiveBufferSize != 0) {
    socket.set_option(boost::asio::socket_base::receive_buffer_size(receiveBufferSize), error);
    if (error)
      VELMORA_LOG(TcpSocketLogger(), Poco::Message::PRIO_WARNING, m_source,
                  std::string("failed to set receive_buffer_size"));
  }
}

// Opens the socket for the endpoint's family (closing a socket left over from a failed attempt)
// and starts the connect; an open failure reaches the handler through the I/O service.
void TcpSocket::AsyncConnect(const Endpoint& endpoint, ErrorHandler handler)
{
  auto& socket = Socket();
  boost::system::error_code error;
  if (socket.is_open())
    socket.close(error);
  socket.open(endpoint.protocol(), error);
  if (error) {
    boost::asio::post(socket.get_executor(),
                      [self = Ptr<TcpSocket>(this), handler = std::move(handler), error] { handler(error); });
    return;
  }
  socket.async_connect(endpoint, [self = Ptr<TcpSocket>(this), handler = std::move(handler),
                                  protocol = endpoint.protocol()](const boost::system::error_code& e) {
    handler(e ? e : self->RegisterForReading(protocol));
  });
}

// A connect registers the socket with the I/O service for "writable" as well, and that stays:
// every acknowledgement the peer sends then wakes the I/O thread for nothing, about once per call
// on a tunnel that carries calls one after another. The connected socket is handed to the service
// again, registered as an accepted one is; it asks for "writable" again only while a write waits
// for room in the socket's buffer.
boost::system::error_code TcpSocket::RegisterForReading(const boost::asio::ip::tcp& protocol)
{
  auto& socket = Socket();
  boost::system::error_code error;
  const auto fd = socket.release(error);
  if (error)
    return error;
  socket.assign(protocol, fd, error);
  if (error)
    ::close(fd);
  return error;
}

void TcpSocket::AsyncAccept(boost::asio::ip::tcp::acceptor& acceptor, ErrorHandler handler)
{
  acceptor.async_accept(Socket(), [self = Ptr<TcpSocket>(this), handler = std::move(handler)](
                                      const boost::system::error_code& e) { handler(e); });
}

boost::system::error_code TcpSocket::Close()
{
  auto& socket = Socket();
  boost::system::error_code error;
  if (!socket.is_open())
    return error;
  socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both, error);
  error.clear();
  socket.close(error);
  return error;
}

namespace {

// Partial reads and writes on a socket's stream. Each started transfer holds a reference to the
// socket until it completes, so a socket replaced under a pending transfer stays alive until the
// aborted completion has run.
template <typename AsyncStream>
Tunnel::ReadFunction ReadFunctionOf(TcpSocket* owner, AsyncStream& stream)
{
  return [owner, &stream](boost::asio::mutable_buffer buffer, IoHandler handler) {
    stream.async_read_some(buffer, [self = Ptr<TcpSocket>(owner), handler = std::move(handler)](
                                       const boost::system::error_code& e, std::size_t n) { handler(e, n); });
  };
}

template <typename AsyncStream>
Tunnel::WriteFunction WriteFunctionOf(TcpSocket* owner, AsyncStream& stream)
{
  return [owner, &stream](const Tunnel::WriteBuffers& buffers, IoHandler handler) {
    stream.async_write_some(buffers, [self = Ptr<TcpSocket>(owner), handler = std::move(handler)](
                                        const boost::system::error_code& e, std::size_t n) { handler(e, n); });
  };
}

} // namespace

// ---- plain -----------------------------------------------------------------------------------

TcpSocketPlain::TcpSocketPlain(IoService& io, std::int32_t sendBufferSize, std::int32_t receiveBufferSize)
    : TcpSocket(kSourcePlain, sendBufferSize, receiveBufferSize), m_socket(io)
{
}

void TcpSocketPlain::AsyncHandshake(int, ErrorHandler handler)
{
  handler(boost::system::error_code());
}

Tunnel::ReadFunction TcpSocketPlain::GetReadFunction()
{
  return ReadFunctionOf(this, m_socket);
}

Tunnel::WriteFunction TcpSocketPlain::GetWriteFunction()
{
  return WriteFunctionOf(this, m_socket);
}

// ---- TLS -------------------------------------------------------------------------------------

TcpSocketSsl::TcpSocketSsl(IoService& io, std::shared_ptr<TlsContext> context, std::int32_t sendBufferSize,
                           std::int32_t receiveBufferSize, std::chrono::milliseconds handshakeTimeout)
    : TcpSocket(kSourceSsl, sendBufferSize, receiveBufferSize), m_context(std::move(context)), m_stream(io, *m_context),
      m_handshakeTimer(io), m_handshakeTimeout(handshakeTimeout)
{
}

namespace {

// Names the server for a client handshake: an address is checked against the certificate's
// addresses; a host name is sent as the server name indication and checked against the
// certificate's names. Returns false when the TLS library refuses the name.
bool SetExpectedServer(SSL* ssl, const std::string& name)
{
  if (name.empty() || name.find('\0') != std::string::npos)
    return false;
  boost::system::error_code notAddress;
  boost::asio::ip::make_address(name, notAddress);
  if (!notAddress)
    return X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), name.c_str()) == 1;
  return SSL_set_tlsext_host_name(ssl, name.c_str()) == 1 && SSL_set1_host(ssl, name.c_str()) == 1;
}

} // namespace

void TcpSocketSsl::AsyncHandshake(int role, ErrorHandler handler)
{
  Ptr<TcpSocketSsl> self(this);
  if (role == kClient) {
    m_stream.set_verify_mode(boost::asio::ssl::verify_peer);
    if (!SetExpectedServer(m_stream.native_handle(), ExpectedServerName())) {
      // Without a name to check the certificate against, no server is trusted.
      boost::asio::post(m_stream.get_executor(),
                        [self, handler = std::move(handler)] { handler(boost::asio::error::access_denied); });
      return;
    }
  }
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

std::string TcpSocketSsl::ExpectedServerName()
{
  if (!m_serverName.empty())
    return m_serverName;
  boost::system::error_code error;
  const Endpoint peer = Socket().remote_endpoint(error);
  return error ? std::string() : peer.address().to_string();
}

std::string TcpSocketSsl::ErrorText(const boost::system::error_code& error)
{
  if (error.category() != boost::asio::error::get_ssl_category())
    return error.message();
  // OpenSSL 3 packs the library and the reason into the code; it no longer carries a function
  // code, which is therefore always 0.
  const auto code = static_cast<unsigned long>(error.value());
  // The library's texts are loaded with its first TLS context; a text asked for before one
  // exists would carry no reason. Loading them again is a no-op.
  OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
  char text[128] = {};
  ERR_error_string_n(code, text, sizeof text);
  return " (" + std::to_string(ERR_GET_LIB(code)) + ",0," + std::to_string(ERR_GET_REASON(code)) + ") " + text;
}

void TcpSocketSsl::LogError(const boost::system::error_code& error, const std::string& context)
{
  VELMORA_LOG(TcpSocketLogger(), Poco::Message::PRIO_ERROR, kSourceSsl, "SSL error - %s - %s", context,
              ErrorText(error));
}

boost::system::error_code TcpSocketSsl::Close()
{
  m_handshakeTimer.cancel();
  return TcpSocket::Close();
}

Tunnel::ReadFunction TcpSocketSsl::GetReadFunction()
{
  return ReadFunctionOf(this, m_stream);
}

Tunnel::WriteFunction TcpSocketSsl::GetWriteFunction()
{
  return WriteFunctionOf(this, m_stream);
}

} // namespace multi_stream::tcp
