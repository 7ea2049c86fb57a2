// The client tunnel's connection policy and the sockets under it: refused ports, wrong-state
// calls, close and stop, TLS with a certificate made for the test (trusted, untrusted, and a server
// that never answers the handshake), and the socket error lines.
#include "MultiStream/tests/TunnelFixture.h"

#include <boost/asio/ssl/error.hpp>
#include <chrono>

using namespace multi_stream_test;
using multi_stream::Tunnel;
using multi_stream::tcp::TunnelTcpClient;

namespace {

multi_stream::tcp::Endpoint RefusingEndpoint()
{
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor probe(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
  return probe.local_endpoint(); // closed when probe goes: the port then refuses
}

Signal<Tunnel::TunnelState>& WaitState(IoThread& thread, const Ptr<TunnelTcpClient>& tunnel,
                                       Signal<Tunnel::TunnelState>& signal)
{
  thread.Run([&] {
    tunnel->AsyncWaitState([&signal](Tunnel::TunnelState s) { signal.Set(s); });
    return 0;
  });
  return signal;
}

} // namespace

TEST(TcpTunnel, RefusedPortIsRetriedWithPausesAndTheWaiterIsNeverCalled)
{
  LogCapture log({"MultiStream.Tunnel"});
  IoThread thread;
  auto timing = FastTiming();
  timing.connectRetryPause = std::chrono::milliseconds(25);
  Ptr<TunnelTcpClient> tunnel(new TunnelTcpClient(thread.io, nullptr, 0, 0, timing));
  Signal<Tunnel::TunnelState> state;
  WaitState(thread, tunnel, state);
  const auto start = std::chrono::steady_clock::now();
  tunnel->TunnelUp(RefusingEndpoint());
  auto line = log.WaitFor("tunnel connect retry", 3);
  EXPECT_EQ(line.priority, Poco::Message::PRIO_INFORMATION);
  // Three retries follow three refusals, each after the pause (a refusal on the loopback comes
  // back within microseconds, so without the pause the three would take well under these 75 ms).
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(75));
  EXPECT_EQ(state.Count(), 0u);
  tunnel->Close();
  EXPECT_EQ(state.Wait(), Tunnel::kClosed);
  tunnel.reset();
}

TEST(TcpTunnel, UpOnceRefusesASecondTunnelUpAndCloseIsFinal)
{
  PeerSide peer;
  LogCapture log({"MultiStream.Tunnel"});
  IoThread thread;
  Ptr<TunnelTcpClient> tunnel(new TunnelTcpClient(thread.io, nullptr, 0, 0, FastTiming()));
  Signal<Tunnel::TunnelState> before;
  WaitState(thread, tunnel, before);
  tunnel->TunnelUp(peer.tunnel->Endpoint());
  EXPECT_EQ(before.Wait(), Tunnel::kUp);
  Signal<Tunnel::TunnelState> after;
  WaitState(thread, tunnel, after);
  EXPECT_EQ(after.Wait(), Tunnel::kUp); // at once while up

  tunnel->TunnelUp(RefusingEndpoint());
  EXPECT_EQ(log.WaitFor("TunnelUp called in wrong state").priority, Poco::Message::PRIO_ERROR);
  EXPECT_EQ(thread.Run([&] { return tunnel->ServerEndpoint(); }), peer.tunnel->Endpoint());

  tunnel->Close();
  Signal<Tunnel::TunnelState> closed;
  WaitState(thread, tunnel, closed);
  EXPECT_EQ(closed.Wait(), Tunnel::kClosed);
  tunnel->TunnelUp(peer.tunnel->Endpoint());
  EXPECT_EQ(thread.Run([&] { return tunnel->GetState(); }), TunnelTcpClient::kShut);
  tunnel.reset();
}

TEST(TcpTunnel, StopThenTunnelUpConnectsToTheNewEndpoint)
{
  PeerSide first, second;
  IoThread thread;
  Ptr<TunnelTcpClient> tunnel(new TunnelTcpClient(thread.io, nullptr, 0, 0, FastTiming()));
  Signal<Tunnel::TunnelState> up1, up2;
  WaitState(thread, tunnel, up1);
  tunnel->TunnelUp(first.tunnel->Endpoint());
  EXPECT_EQ(up1.Wait(), Tunnel::kUp);
  tunnel->Stop();
  EXPECT_EQ(thread.Run([&] { return tunnel->GetState(); }), TunnelTcpClient::kIdle);
  WaitState(thread, tunnel, up2);
  tunnel->TunnelUp(second.tunnel->Endpoint());
  EXPECT_EQ(up2.Wait(), Tunnel::kUp);
  EXPECT_EQ(thread.Run([&] { return tunnel->ServerEndpoint(); }), second.tunnel->Endpoint());
  tunnel->Close();
  tunnel.reset();
}

TEST(TcpTunnel, PlainOrTlsSocketFollowsTheContext)
{
  IoThread thread;
  auto certificate = TestCertificate::Make();
  Ptr<TunnelTcpClient> plain(new TunnelTcpClient(thread.io, nullptr, 0, 0));
  Ptr<TunnelTcpClient> tls(new TunnelTcpClient(thread.io, certificate.ClientContext(true), 0, 0));
  EXPECT_NE(dynamic_cast<multi_stream::tcp::TcpSocketPlain*>(plain->Socket().get()), nullptr);
  EXPECT_NE(dynamic_cast<multi_stream::tcp::TcpSocketSsl*>(tls->Socket().get()), nullptr);
  // A plain handshake completes inside the call for both roles; closing a socket never opened
  // succeeds.
  for (int role : {0, 1}) {
    bool called = false;
    plain->Socket()->AsyncHandshake(role, [&](const boost::system::error_code& e) { called = !e; });
    EXPECT_TRUE(called);
  }
  EXPECT_FALSE(plain->Socket()->Close());
  plain->Close();
  tls->Close();
}

TEST(TcpTunnel, PlainSocketErrorLines)
{
  LogCapture log({"MultiStream.TcpSocket"});
  IoThread thread;
  Ptr<multi_stream::tcp::TcpSocket> socket(new multi_stream::tcp::TcpSocketPlain(thread.io, 0, 0));
  const boost::system::error_code refused = boost::asio::error::connection_refused;
  socket->LogError(boost::system::error_code(), "ignored");
  socket->LogError(refused, "c");
  socket->LogError(refused, "");
  auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "Socket error - c - " + refused.message());
  EXPECT_EQ(lines[1].text, "Socket error - " + refused.message());
  EXPECT_EQ(lines[1].priority, Poco::Message::PRIO_ERROR);
}

TEST(TcpTunnel, TrustingTlsClientOpensAStream)
{
  auto certificate = TestCertificate::Make();
  PeerSide peer(certificate.ServerContext());
  ClientSide client(certificate.ClientContext(true));
  client.tunnel->TunnelUp(peer.tunnel->Endpoint());
  auto accepted = peer.Acceptor();
  TextResult response;
  auto stream = client.Open("api_token=t&service=s&proc=p", &response);
  EXPECT_EQ(response.text, "status=200");
  const std::vector<unsigned char> data(5000, 'z');
  std::vector<unsigned char> received(5000);
  Signal<IoResult> read;
  accepted->Read(received.data(), 5000, [&](const boost::system::error_code& e, std::size_t n) { read.Set({e, n}); });
  EXPECT_FALSE(Await([&](auto h) { stream->Write(data.data(), 5000, h); }).error);
  EXPECT_EQ(read.Wait().bytes, 5000u);
  EXPECT_EQ(received, data);

  // After a loss the TLS tunnel reconnects on a new socket.
  const auto before = client.thread.Run([&] { return client.tunnel->Socket().get(); });
  unsigned char byte;
  Signal<IoResult> failed;
  stream->Read(&byte, 1, [&](const boost::system::error_code& e, std::size_t n) { failed.Set({e, n}); });
  peer.thread.Run([&] { return peer.tunnel->Socket()->Close(); });
  EXPECT_EQ(failed.Wait().error, boost::asio::error::network_down);
  auto again = peer.Acceptor();
  client.Open("proc=again");
  EXPECT_NE(client.thread.Run([&] { return client.tunnel->Socket().get(); }), before);
}

TEST(TcpTunnel, UntrustingTlsClientLogsTheHandshakeFailureAndRetries)
{
  auto certificate = TestCertificate::Make();
  LogCapture log({"MultiStream.TcpSocket", "MultiStream.Tunnel"});
  PeerSide peer(certificate.ServerContext());
  ClientSide client(certificate.ClientContext(false));
  Signal<Tunnel::TunnelState> state;
  WaitState(client.thread, client.tunnel, state);
  client.tunnel->TunnelUp(peer.tunnel->Endpoint());
  auto error = log.WaitFor("SSL error - ");
  EXPECT_EQ(error.priority, Poco::Message::PRIO_ERROR);
  EXPECT_NE(error.text.find("certificate verify failed"), std::string::npos) << error.text;
  EXPECT_EQ(error.text.rfind("SSL error -  -  (", 0), 0u) << error.text;
  auto warning = log.WaitFor("closing socket due to handshake error");
  EXPECT_EQ(warning.text, "closing socket due to handshake error, retrying in 10 ms");
  EXPECT_EQ(warning.priority, Poco::Message::PRIO_WARNING);
  log.WaitFor("tunnel connect retry");
  log.WaitFor("SSL error - ", 2); // the retry on the new socket fails the same way
  EXPECT_EQ(state.Count(), 0u);
  client.tunnel->Close();
  EXPECT_EQ(state.Wait(), Tunnel::kClosed);
}

TEST(TcpTunnel, SilentServerEndsTheHandshakeWithOperationAbortedAtTheLimit)
{
  auto certificate = TestCertificate::Make();
  IoThread thread;
  boost::asio::ip::tcp::acceptor acceptor(thread.io, {boost::asio::ip::make_address("127.0.0.1"), 0});
  boost::asio::ip::tcp::socket silent(thread.io);
  acceptor.async_accept(silent, [](const boost::system::error_code&) {});

  Ptr<multi_stream::tcp::TcpSocket> socket(new multi_stream::tcp::TcpSocketSsl(
      thread.io, certificate.ClientContext(true), 0, 0, std::chrono::milliseconds(50)));
  Signal<boost::system::error_code> connected, handshake;
  socket->AsyncConnect(acceptor.local_endpoint(), [&](const boost::system::error_code& e) { connected.Set(e); });
  EXPECT_FALSE(connected.Wait());
  const auto start = std::chrono::steady_clock::now();
  socket->AsyncHandshake(0, [&](const boost::system::error_code& e) { handshake.Set(e); });
  EXPECT_EQ(handshake.Wait(), boost::asio::error::operation_aborted);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
  thread.Run([&] {
    socket->Close();
    acceptor.close();
    silent.close();
    return 0;
  });
  socket.reset();
}

TEST(TcpTunnel, TlsErrorTextCarriesLibraryAndReasonCodes)
{
  // OpenSSL 3 packs the library into bits 23-30 and the reason into bits 0-22; no function code.
  const unsigned long packed = ERR_PACK(ERR_LIB_SSL, 0, SSL_R_CERTIFICATE_VERIFY_FAILED);
  boost::system::error_code error(static_cast<int>(packed), boost::asio::error::get_ssl_category());
  const std::string text = multi_stream::tcp::TcpSocketSsl::ErrorText(error);
  EXPECT_EQ(text.rfind(" (" + std::to_string(ERR_LIB_SSL) + ",0," + std::to_string(SSL_R_CERTIFICATE_VERIFY_FAILED) + ") ", 0), 0u)
      << text;
  EXPECT_NE(text.find("certificate verify failed"), std::string::npos);
  // Errors of other categories keep their message.
  EXPECT_EQ(multi_stream::tcp::TcpSocketSsl::ErrorText(boost::asio::error::eof), boost::system::error_code(boost::asio::error::eof).message());
}

TEST(TcpTunnel, SocketOptionsFollowTheBufferSizes)
{
  struct Case {
    std::int32_t send, receive;
  } cases[] = {{0, 0}, {4096, 8192}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.send);
    PeerSide peer;
    IoThread thread;
    Ptr<TunnelTcpClient> tunnel(new TunnelTcpClient(thread.io, nullptr, c.send, c.receive, FastTiming()));
    Signal<Tunnel::TunnelState> up;
    WaitState(thread, tunnel, up);
    tunnel->TunnelUp(peer.tunnel->Endpoint());
    EXPECT_EQ(up.Wait(), Tunnel::kUp);
    thread.Run([&] {
      auto& socket = static_cast<multi_stream::tcp::TcpSocketPlain*>(tunnel->Socket().get())->Socket();
      boost::asio::ip::tcp::no_delay noDelay;
      boost::asio::socket_base::send_buffer_size sendSize;
      boost::asio::socket_base::receive_buffer_size receiveSize;
      socket.get_option(noDelay);
      socket.get_option(sendSize);
      socket.get_option(receiveSize);
      EXPECT_TRUE(noDelay.value());
      // Linux reports twice what was asked (its own bookkeeping); some kernels report it as set.
      if (c.send) {
        EXPECT_TRUE(sendSize.value() == c.send || sendSize.value() == 2 * c.send) << sendSize.value();
      }
      if (c.receive) {
        EXPECT_TRUE(receiveSize.value() == c.receive || receiveSize.value() == 2 * c.receive) << receiveSize.value();
      }
      return 0;
    });
    tunnel->Close();
    tunnel.reset();
  }
}

TEST(TcpTunnel, StopDuringTheHandshakeRetryWaitThenTunnelUpElsewhere)
{
  auto certificate = TestCertificate::Make();
  LogCapture log({"MultiStream.Tunnel"});
  // A server that accepts and never answers the handshake.
  IoThread silentThread;
  boost::asio::ip::tcp::acceptor silent(silentThread.io, {boost::asio::ip::make_address("127.0.0.1"), 0});
  boost::asio::ip::tcp::socket held(silentThread.io);
  silent.async_accept(held, [](const boost::system::error_code&) {});
  PeerSide peer(certificate.ServerContext());

  IoThread thread;
  auto timing = FastTiming();
  timing.handshakeTimeout = std::chrono::milliseconds(100);
  timing.handshakeRetryDelay = std::chrono::seconds(600); // only Stop ends this wait
  Ptr<TunnelTcpClient> tunnel(new TunnelTcpClient(thread.io, certificate.ClientContext(true), 0, 0, timing));
  Signal<Tunnel::TunnelState> up;
  WaitState(thread, tunnel, up);
  tunnel->TunnelUp(silent.local_endpoint());
  log.WaitFor("closing socket due to handshake error, retrying in 600000 ms");
  EXPECT_EQ(thread.Run([&] { return tunnel->GetState(); }), TunnelTcpClient::kWaitingRetry);
  tunnel->Stop();
  EXPECT_EQ(thread.Run([&] { return tunnel->GetState(); }), TunnelTcpClient::kIdle);
  tunnel->TunnelUp(peer.tunnel->Endpoint());
  EXPECT_EQ(up.Wait(), Tunnel::kUp);
  EXPECT_EQ(log.Count("tunnel connect retry"), 0u);
  tunnel->Close();
  tunnel.reset();
  silentThread.Run([&] {
    silent.close();
    held.close();
    return 0;
  });
}

// A client context made plainly (trusting the certificate, no verify mode, no name set): the
// tunnel still checks the server's certificate against the name it was given, or against the
// address it connected to, and sends a host name as the server name indication.
TEST(TcpTunnel, TlsClientChecksTheServerNameAndSendsIt)
{
  auto certificate = TestCertificate::Make("DNS:site.example", "site.example");
  struct Case {
    const char* serverName;
    bool up;
  } cases[] = {{"", false}, {"other.example", false}, {"site.example", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.serverName);
    LogCapture log({"MultiStream.TcpSocket"});
    auto server = certificate.ServerContext();
    Signal<std::string> named;
    SSL_CTX_set_tlsext_servername_arg(server->native_handle(), &named);
    SSL_CTX_set_tlsext_servername_callback(
        server->native_handle(), +[](SSL* ssl, int*, void* arg) {
          const char* name = SSL_get_servername(ssl, TLSEXT_NAMETYPE_host_name);
          static_cast<Signal<std::string>*>(arg)->Set(name ? name : "");
          return SSL_TLSEXT_ERR_OK;
        });
    PeerSide peer(server);
    auto plain = std::make_shared<multi_stream::tcp::TlsContext>(multi_stream::tcp::TlsContext::tls_client);
    plain->add_certificate_authority(boost::asio::buffer(certificate.certificatePem));
    Signal<Tunnel::TunnelState> state; // outlives the client, which reports its close to it
    ClientSide client(plain);
    WaitState(client.thread, client.tunnel, state);
    client.tunnel->TunnelUp(peer.tunnel->Endpoint(), c.serverName);
    if (c.up) {
      EXPECT_EQ(state.Wait(), Tunnel::kUp);
      EXPECT_EQ(named.Wait(), "site.example");
    } else {
      auto error = log.WaitFor("SSL error - ");
      EXPECT_NE(error.text.find("certificate verify failed"), std::string::npos) << error.text;
      EXPECT_EQ(state.Count(), 0u);
    }
    client.tunnel->Close();
  }
}
