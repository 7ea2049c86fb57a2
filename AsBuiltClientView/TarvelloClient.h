// The client view's connection to the site server: a TCP tunnel (TLS when a context is given) to
// the server's tunnel port, the stream multiplexer over it and the RPC endpoint on which the
// remote updaters make their calls, with the port of the server's as-built query service and the
// API token the calls carry.
#pragma once

#include "MultiStream/RefCount.h"
#include "MultiStream/TunnelTcp.h"

#include <boost/asio/ip/tcp.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace multi_stream {
class MultiStream;
struct MultiStreamOptions;
namespace tcp {
class TunnelTcpClient;
}
} // namespace multi_stream

namespace rpc {
class Endpoint;
}

namespace asbuilt_client_view {

class TarvelloClient {
public:
  static constexpr std::uint16_t kTunnelPort = 8080;

  struct Options {
    // The server's tunnel port; every server is reached there, whatever query port it reports.
    std::uint16_t tunnelPort = kTunnelPort;
    multi_stream::tcp::TunnelTiming timing;
  };

  // Makes the tunnel on the connection service, the multiplexer over it and the endpoint over
  // that. No TLS context gives plain TCP.
  TarvelloClient(boost::asio::io_context& service, std::shared_ptr<multi_stream::tcp::TlsContext> tls);
  TarvelloClient(boost::asio::io_context& service, std::shared_ptr<multi_stream::tcp::TlsContext> tls,
                 const Options& options);
  TarvelloClient(const TarvelloClient&) = delete;
  TarvelloClient& operator=(const TarvelloClient&) = delete;
  // Shuts the tunnel down, then releases endpoint, multiplexer and tunnel.
  ~TarvelloClient();

  // Points the client at a server: stops a running tunnel; for a non-empty host takes the tunnel
  // port of that host and the query port, and connects again when running. A host that is not a
  // dotted IPv4 address is resolved on the connection service; one that does not resolve is
  // logged and not connected to. An empty host only stops the tunnel.
  void SetServer(const std::string& host, std::uint16_t port);
  // Sets running and connects when a server is set; a second call does nothing.
  void Start();

  std::uint16_t QueryPort() const { return m_queryPort.load(); }
  boost::asio::ip::tcp::endpoint ServerEndpoint() const;
  bool Running() const;
  const multi_stream::Ptr<multi_stream::tcp::TunnelTcpClient>& Tunnel() const { return m_tunnel; }

  // Calls are made on it from the worker.
  multi_stream::Ptr<rpc::Endpoint> endpoint;
  // Written after "api_token=" at the head of every call string; nothing in the program sets it.
  std::string apiToken;

private:
  // What the connection thread's resolve completions share with the client; it outlives the
  // client while a completion holds it.
  struct State;

  boost::asio::io_context& m_service;
  multi_stream::Ptr<multi_stream::tcp::TunnelTcpClient> m_tunnel;
  multi_stream::Ptr<multi_stream::MultiStream> m_multiplexer;
  std::shared_ptr<boost::asio::ip::tcp::resolver> m_resolver;
  std::shared_ptr<State> m_state;
  std::atomic<std::uint16_t> m_queryPort{0};
};

} // namespace asbuilt_client_view
