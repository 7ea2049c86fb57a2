/*
 * Stacks the tunnel, the multiplexer and the RPC endpoint, and brings the tunnel up once the
 * client is both started and pointed at a server, in either order. The server endpoint and the
 * running and closed flags sit in a shared state under one mutex, because name resolution
 * completes on the connection service, possibly after the client is gone. Each completion checks
 * that state before it touches the tunnel.
 */
#include "AsBuiltClientView/TarvelloClient.h"

#include "AsBuiltClientView/Log.h"
#include "MultiStream/MultiStream.h"
#include "MultiStream/TunnelTcpClient.h"
#include "RPC/MultiStreamEndpoint.h"

#include <mutex>

namespace asbuilt_client_view {

namespace {
constexpr const char* kSource = "TarvelloClient";
using Tcp = boost::asio::ip::tcp;
} // namespace

struct TarvelloClient::State {
  // Under lock.
  void Connect()
  {
    // Makes the call harmless before Start, when SetServer merely records the endpoint, and after
    // destruction has begun.
    if (running && !closed)
      tunnel->TunnelUp(serverEndpoint);
  }

  std::mutex lock;
  multi_stream::Ptr<multi_stream::tcp::TunnelTcpClient> tunnel;
  std::uint16_t tunnelPort = kTunnelPort;
  Tcp::endpoint serverEndpoint{boost::asio::ip::address_v4::any(), 0};
  bool running = false;
  bool closed = false;
  // Changes with every SetServer, so that the answer of an earlier resolve is ignored.
  std::uint64_t generation = 0;
};

TarvelloClient::TarvelloClient(boost::asio::io_context& service, std::shared_ptr<multi_stream::tcp::TlsContext> tls)
    : TarvelloClient(service, std::move(tls), Options())
{
}

TarvelloClient::TarvelloClient(boost::asio::io_context& service, std::shared_ptr<multi_stream::tcp::TlsContext> tls,
                               const Options& options)
    : m_service(service), m_tunnel(new multi_stream::tcp::TunnelTcpClient(service, std::move(tls), 0, 0, options.timing)),
      m_multiplexer(new multi_stream::MultiStream(m_tunnel)), m_resolver(std::make_shared<Tcp::resolver>(service)),
      m_state(std::make_shared<State>())
{
  // The state holds its own reference to the tunnel, so a completion that outlives the client
  // still has a valid pointer.
  m_state->tunnel = m_tunnel;
  m_state->tunnelPort = options.tunnelPort;
  endpoint = new rpc_multi_stream::Endpoint(m_multiplexer);
}

TarvelloClient::~TarvelloClient()
{
  {
    std::lock_guard lock(m_state->lock);
    // Set before the tunnel is closed: a resolve completion either ran earlier, and its connection
    // is closed below, or sees the flag and does nothing.
    m_state->closed = true;
  }
  m_tunnel->Close();
  // The handler owns a reference to the resolver, so the cancel can run after this destructor has
  // returned.
  boost::asio::post(m_service, [resolver = m_resolver] { resolver->cancel(); });
  // Released from the top layer down. Implicit destruction would drop the endpoint last, since it
  // is declared first.
  endpoint.reset();
  m_multiplexer.reset();
  m_tunnel.reset();
}

void TarvelloClient::SetServer(const std::string& host, std::uint16_t port)
{
  std::lock_guard lock(m_state->lock);
  // Raised before the empty-host return, so clearing the server also invalidates a resolve still
  // under way.
  const std::uint64_t generation = ++m_state->generation;
  if (m_state->running)
    m_tunnel->Stop();
  if (host.empty())
    return;
  // Only reported through QueryPort(); the tunnel connects to tunnelPort.
  m_queryPort = port;
  boost::system::error_code parseError;
  // The error_code overload does not throw, so a host name simply falls through to the resolver.
  const boost::asio::ip::address_v4 address = boost::asio::ip::make_address_v4(host, parseError);
  if (!parseError) {
    m_state->serverEndpoint = {address, m_state->tunnelPort};
    m_state->Connect();
    return;
  }
  // A site server may be known by name: resolve it rather than connect to no address at all.
  m_resolver->async_resolve(
      Tcp::v4(), host, std::to_string(m_state->tunnelPort),
      [state = m_state, resolver = m_resolver, generation, host](const boost::system::error_code& error,
                                                                  const Tcp::resolver::results_type& results) {
        std::lock_guard lock(state->lock);
        if (generation != state->generation || state->closed)
          return;
        if (error || results.empty()) {
          VELMORA_LOG(ClientViewLogger(), Poco::Message::PRIO_WARNING, kSource, "site server %s not found: %s", host,
                      error.message());
          return;
        }
        // Only the first result is used. Its port is the tunnel port, which was passed to the
        // resolver as the service.
        state->serverEndpoint = results.begin()->endpoint();
        state->Connect();
      });
}

void TarvelloClient::Start()
{
  std::lock_guard lock(m_state->lock);
  if (m_state->running)
    return;
  m_state->running = true;
  // Address any with port 0 means no server has been set yet; SetServer then connects later, as
  // running is already true.
  if (m_state->serverEndpoint != Tcp::endpoint(boost::asio::ip::address_v4::any(), 0))
    m_state->Connect();
}

boost::asio::ip::tcp::endpoint TarvelloClient::ServerEndpoint() const
{
  std::lock_guard lock(m_state->lock);
  return m_state->serverEndpoint;
}

bool TarvelloClient::Running() const
{
  std::lock_guard lock(m_state->lock);
  return m_state->running;
}

} // namespace asbuilt_client_view
