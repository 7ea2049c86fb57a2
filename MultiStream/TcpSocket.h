// The sockets under a TCP tunnel: plain TCP, or TLS over TCP. A socket connects (or accepts),
// performs its handshake, sets its options, hands out partial read and write functions, and is
// closed once; a new connection after a failed TLS handshake uses a new socket.
#pragma once

#include "MultiStream/Tunnel.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <memory>
#include <string>

namespace multi_stream::tcp {

using Endpoint = boost::asio::ip::tcp::endpoint;
using ErrorHandler = std::function<void(const boost::system::error_code&)>;
using TlsContext = boost::asio::ssl::context;

class TcpSocket : public RefCount {
public:
  enum HandshakeRole { kClient = 0, kServer = 1 };

  // Plain: calls the handler inside the call with success. TLS: the handshake of the role,
  // bounded by the handshake time limit.
  virtual void AsyncHandshake(int role, ErrorHandler handler) = 0;
  // The name (host name or address text) the server is known by; a TLS client sends it as the
  // server name and accepts only a certificate issued for it, by default for the address it
  // connected to. Plain sockets ignore it.
  virtual void SetServerName(const std::string& /*name*/) {}
  // Logs an error line on "MultiStream.TcpSocket": "Socket error - [context - ]message".
  virtual void LogError(const boost::system::error_code& error, const std::string& context);
  // No delay on; the buffer sizes when not 0. Failures are logged as warnings only.
  virtual void SetOptions();
  // Opens the socket for the endpoint's family when needed and connects it.
  virtual void AsyncConnect(const Endpoint& endpoint, ErrorHandler handler);
  // Accepts the acceptor's next connection into this socket.
  virtual void AsyncAccept(boost::asio::ip::tcp::acceptor& acceptor, ErrorHandler handler);
  // Shuts both directions down (ignoring failure), closes, and returns the close's result.
  virtual boost::system::error_code Close();
  virtual Tunnel::ReadFunction GetReadFunction() = 0;
  virtual Tunnel::WriteFunction GetWriteFunction() = 0;

  // The TCP socket itself (under TLS, the layer the TLS stream runs on).
  virtual boost::asio::ip::tcp::socket& Socket() = 0;

protected:
  // Registers the connected socket with the I/O service anew, for reading only.
  boost::system::error_code RegisterForReading(const boost::asio::ip::tcp& protocol);

  // source names the socket kind in its log records.
  TcpSocket(const char* source, std::int32_t sendBufferSize, std::int32_t receiveBufferSize)
      : sendBufferSize(sendBufferSize), receiveBufferSize(receiveBufferSize), m_source(source)
  {
  }

public:
  std::int32_t sendBufferSize;
  std::int32_t receiveBufferSize;

private:
  const char* m_source;
};

class TcpSocketPlain : public TcpSocket {
public:
  TcpSocketPlain(IoService& io, std::int32_t sendBufferSize, std::int32_t receiveBufferSize);

  void AsyncHandshake(int role, ErrorHandler handler) override;
  Tunnel::ReadFunction GetReadFunction() override;
  Tunnel::WriteFunction GetWriteFunction() override;

  boost::asio::ip::tcp::socket& Socket() override { return m_socket; }

private:
  boost::asio::ip::tcp::socket m_socket;
};

class TcpSocketSsl : public TcpSocket {
public:
  // handshakeTimeout bounds AsyncHandshake; 30 seconds in the system.
  TcpSocketSsl(IoService& io, std::shared_ptr<TlsContext> context, std::int32_t sendBufferSize,
               std::int32_t receiveBufferSize,
               std::chrono::milliseconds handshakeTimeout = std::chrono::seconds(30));

  // A client handshake verifies the server's certificate against the context's trust and
  // against the server name, whatever the context's own verify mode.
  void AsyncHandshake(int role, ErrorHandler handler) override;
  void SetServerName(const std::string& name) override { m_serverName = name; }
  // "SSL error - context - text", where a TLS error's text is " (library,function,reason) " and
  // the TLS library's own error string.
  void LogError(const boost::system::error_code& error, const std::string& context) override;
  // Also stops the handshake's time limit.
  boost::system::error_code Close() override;
  Tunnel::ReadFunction GetReadFunction() override;
  Tunnel::WriteFunction GetWriteFunction() override;

  boost::asio::ip::tcp::socket& Socket() override { return m_stream.next_layer(); }
  // The text LogError gives for an error (without the "SSL error - context - " prefix).
  static std::string ErrorText(const boost::system::error_code& error);

private:
  std::string ExpectedServerName();

  std::shared_ptr<TlsContext> m_context;
  boost::asio::ssl::stream<boost::asio::ip::tcp::socket> m_stream;
  boost::asio::steady_timer m_handshakeTimer;
  std::chrono::milliseconds m_handshakeTimeout;
  std::string m_serverName;
};

} // namespace multi_stream::tcp
