/*
 * Checks how the client keeps its server address and runs its tunnel, using real calls over
 * loopback. The tunnel port comes from the client's options, while the port given to SetServer is
 * the query port, which travels inside the requests. SetServer and Start may come in either order,
 * and an answered get_site_config call proves the connection.
 */
#include "AsBuiltClientView/tests/support/RemoteFixture.h"
#include "MultiStream/TunnelTcpClient.h"
#include "RPC/CallRequest.h"

#include <gtest/gtest.h>

using namespace asbuilt_client_view;
using namespace asbuilt_view_test;

namespace {

using State = multi_stream::tcp::TunnelTcpClient::State;
using Tcp = boost::asio::ip::tcp;

class ClientTest : public ::testing::Test {
protected:
  State TunnelState() { return connection.Run([&] { return client->Tunnel()->GetState(); }); }
  // One get_site_config call through the client's endpoint; its status text.
  std::string CallThrough()
  {
    multi_stream_test::Signal<std::string> answered;
    serial::MessageList request;
    remote::WritePortRequest(request, client->QueryPort());
    multi_stream::Ptr<rpc::client::CallRequest> call(new rpc::client::CallRequest(client->endpoint, worker.io));
    call->Call(remote::CallString(client->apiToken, remote::kGetSiteConfig), request,
               [&answered](const boost::system::error_code& error, const std::string& text, serial::MessageList&) {
                 // A transport error yields its message instead of a status, so a failed
                 // comparison shows the cause.
                 answered.Set(error ? error.message() : text);
               });
    // The callback refers to the local signal, so the function must not return before it has
    // fired.
    return answered.Wait();
  }

  // Order matters: the client's initializer uses the service's port and the connection's io, and
  // since members are destroyed in reverse, the client goes before both.
  FakeSiteService site;
  multi_stream_test::IoThread worker;
  multi_stream_test::IoThread connection;
  std::unique_ptr<TarvelloClient> client =
      std::make_unique<TarvelloClient>(connection.io, nullptr, LoopbackClient(site.Port()));
};

TEST_F(ClientTest, SettingTheServerTakesTheTunnelPortAndKeepsTheQueryPort)
{
  client->SetServer("10.0.0.5", 4000);
  EXPECT_EQ(client->ServerEndpoint(), Tcp::endpoint(boost::asio::ip::make_address("10.0.0.5"), site.Port()));
  EXPECT_EQ(client->QueryPort(), 4000);
  EXPECT_EQ(TunnelState(), State::kIdle);
  // An empty host keeps what was set.
  client->SetServer("", 1);
  EXPECT_EQ(client->QueryPort(), 4000);
  EXPECT_EQ(client->ServerEndpoint().address().to_string(), "10.0.0.5");
}

TEST_F(ClientTest, TheDefaultTunnelPortIs8080)
{
  TarvelloClient plain(connection.io, nullptr);
  plain.SetServer("10.0.0.5", 4000);
  EXPECT_EQ(plain.ServerEndpoint().port(), 8080);
}

TEST_F(ClientTest, StartingWithoutServerConnectsOnTheFirstServer)
{
  client->Start();
  client->Start();
  EXPECT_TRUE(client->Running());
  // Started without a server, the client counts as running but its tunnel has nothing to connect
  // to; SetServer below connects it without another Start.
  EXPECT_EQ(TunnelState(), State::kIdle);
  client->SetServer("127.0.0.1", 4000);
  EXPECT_EQ(CallThrough(), "status=200");
  EXPECT_EQ(site.Calls().at(0).request, (Bytes{0xA0, 0x0F}));
}

TEST_F(ClientTest, ANamedServerIsResolved)
{
  client->SetServer("localhost", 4000);
  client->Start();
  EXPECT_EQ(CallThrough(), "status=200");
  // The name may resolve to an IPv4 or an IPv6 address, so the check asks for loopback rather than
  // one fixed address.
  EXPECT_TRUE(client->ServerEndpoint().address().is_loopback());
}

TEST_F(ClientTest, AnEmptyHostStopsARunningTunnel)
{
  client->SetServer("127.0.0.1", 4000);
  client->Start();
  EXPECT_EQ(CallThrough(), "status=200");
  client->SetServer("", 0);
  // The tunnel stops on its own thread, so its state is polled.
  EXPECT_TRUE(testsupport::WaitFor([&] { return TunnelState() == State::kIdle; }, kWaitLimit));
  // Another server connects the running client again.
  client->SetServer("127.0.0.1", 4001);
  EXPECT_EQ(CallThrough(), "status=200");
  EXPECT_EQ(client->QueryPort(), 4001);
}

} // namespace
