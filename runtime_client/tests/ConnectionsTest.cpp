/*
 * Checks the two connection lists against a FakeRuntime: unordered pairs of peers, and directed
 * links from an output port to an input port. Both keep a local list that changes according to the
 * runtime's replies, so most tests compare that list with the requests sent. A failed request
 * leaves the list alone, while a reply that turns bad partway leaves the entries read before the
 * bad one.
 */
#include "runtime_client/Connections.h"
#include "runtime_client/Json.h"
#include "runtime_client/RestClient.h"
#include "runtime_client/tests/support/FakeRuntime.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

using McLib::ConnectionType;
using McLib::PeerConnection;
using McLib::PeerConnections;
using McLib::PortConnection;
using McLib::PortConnections;
using rctest::FakeRuntime;
using rctest::HttpReply;

namespace {

class ConnectionsFixture : public ::testing::Test {
protected:
  FakeRuntime runtime;
  // Reads the port from runtime, which therefore has to be declared first.
  rest::Client client{"127.0.0.1", runtime.HttpPort()};
};

} // namespace

TEST_F(ConnectionsFixture, PeersAreOrderedAndStoredOnce)
{
  PeerConnections peers(&client);
  ASSERT_TRUE(peers.Connect("canopen_bm", "body_imu"));
  // The repeated call still sends its PUT, but the pair is stored once.
  ASSERT_TRUE(peers.Connect("canopen_bm", "body_imu"));
  const auto puts = runtime.RequestsOf("PUT");
  ASSERT_EQ(puts.size(), 2u);
  // The pair is sorted before use: "body_imu" comes before "canopen_bm" whichever way round the
  // caller names them, so both orders give one target and one entry.
  EXPECT_EQ(puts[0].target, "peers/body_imu-canopen_bm");
  EXPECT_EQ(puts[0].body, "");
  ASSERT_EQ(peers.Connections().size(), 1u);
  EXPECT_EQ(peers.Connections()[0], PeerConnection("body_imu", "canopen_bm"));
  EXPECT_EQ(peers.Connections()[0].first, "body_imu");
  EXPECT_TRUE(peers.IsConnected("body_imu", "canopen_bm"));
  EXPECT_TRUE(peers.IsConnected("canopen_bm", "body_imu"));
  EXPECT_EQ(peers.ConnectedPeers("body_imu"), std::set<std::string>{"canopen_bm"});
  EXPECT_EQ(peers.ConnectedPeers("canopen_bm"), std::set<std::string>{"body_imu"});

  ASSERT_TRUE(peers.Disconnect("canopen_bm", "body_imu"));
  EXPECT_TRUE(peers.Connections().empty());
  EXPECT_FALSE(peers.Disconnect("canopen_bm", "body_imu")); // the runtime has none left: 404
  // The second Disconnect went to the runtime too, although the local list was already empty.
  EXPECT_EQ(runtime.RequestsOf("DELETE").size(), 2u);
}

TEST_F(ConnectionsFixture, PeerRepliesAreSplitAtTheFirstDash)
{
  PeerConnections peers(&client);
  testsupport::LeaveFuzzSeed("peer_fuzz", "pairs", R"(["A-B-C", "x-y"])");
  runtime.Script("GET", "peers", HttpReply{200, R"(["A-B-C", "x-y"])"}, 1);
  ASSERT_TRUE(peers.Refresh());
  ASSERT_EQ(peers.Connections().size(), 2u);
  // Everything after the first dash belongs to the second name: "A-B-C" gives "A" and "B-C".
  EXPECT_EQ(peers.Connections()[0].first, "A");
  EXPECT_EQ(peers.Connections()[0].second, "B-C");

  // Without a dash there is no pair. The two entries of the earlier refresh are gone as well,
  // since the list is rebuilt from the reply.
  runtime.Script("GET", "peers", HttpReply{200, R"(["AB"])"}, 1);
  EXPECT_FALSE(peers.Refresh());
  EXPECT_TRUE(peers.Connections().empty());

  // Reading stops at the 7: "a-b" is kept, and "c-d" is never reached.
  runtime.Script("GET", "peers", HttpReply{200, R"(["a-b", 7, "c-d"])"}, 1);
  EXPECT_FALSE(peers.Refresh());
  EXPECT_EQ(peers.Connections().size(), 1u);
  try {
    McLib::ParsePeerConnection(Json::Value(7));
    ADD_FAILURE();
  } catch (const McLib::InvalidFormatError& e) {
    EXPECT_STREQ(e.what(), "Invalid peer connection format, json string expected");
  }

  // Here no list arrived at all, so the one entry from before stays.
  runtime.Script("GET", "peers", HttpReply{500, "down"}, 1);
  EXPECT_FALSE(peers.Refresh());
  EXPECT_EQ(peers.Connections().size(), 1u);
}

TEST_F(ConnectionsFixture, PortConnectionsFollowTheRuntimesReplies)
{
  PortConnections ports(&client);
  ASSERT_TRUE(
      ports.Connect("mainGps.llhPositionOutput", "ntrip.gpsPositionInput", ConnectionType::Buffer, 4));
  const auto posts = runtime.RequestsOf("POST");
  ASSERT_EQ(posts.size(), 1u);
  Json::Value sent;
  ASSERT_TRUE(McLib::ParseJson(posts[0].body, sent));
  EXPECT_EQ(sent["type"], "Buffer");
  EXPECT_EQ(sent["buffers"], 4);
  ASSERT_EQ(ports.Connections().size(), 1u);
  EXPECT_EQ(ports.Connections()[0].type, ConnectionType::Buffer);
  EXPECT_TRUE(ports.IsConnected("mainGps.llhPositionOutput", "ntrip.gpsPositionInput"));

  // Accepted by the runtime but answered without a body: not recorded here.
  runtime.Script("POST", "connections", HttpReply{200, ""}, 1);
  EXPECT_FALSE(ports.Connect("a.out", "b.in", ConnectionType::Data, 0));
  EXPECT_EQ(ports.Connections().size(), 1u);

  // Empties the record so that the check below sees requests of the next call only.
  runtime.ClearRequests();
  // Unlike peers, a port connection that is not in the local list is refused here without asking
  // the runtime.
  EXPECT_FALSE(ports.Disconnect("a.out", "b.in"));
  EXPECT_TRUE(runtime.Requests().empty());
  ASSERT_TRUE(ports.Disconnect("mainGps.llhPositionOutput", "ntrip.gpsPositionInput"));
  EXPECT_EQ(runtime.RequestsOf("DELETE")[0].target,
            "connections/mainGps.llhPositionOutput-ntrip.gpsPositionInput");
  EXPECT_TRUE(ports.Connections().empty());
}

TEST_F(ConnectionsFixture, RefreshReadsEveryConnectionKind)
{
  PortConnections ports(&client);
  const char* const all = R"([{"output": "a.o", "input": "b.i", "type": "CircularBuffer", "buffers": 8},
                   {"output": "a.o", "input": "c.i", "type": "Fancy"}, {"output": "a.o", "input": "d.i"}])";
  testsupport::LeaveFuzzSeed("connection_fuzz", "kinds", all);
  runtime.Script("GET", "all_connections", HttpReply{200, all}, 1);
  ASSERT_TRUE(ports.Refresh());
  ASSERT_EQ(ports.Connections().size(), 3u);
  EXPECT_EQ(ports.Connections()[0], (PortConnection{"a.o", "b.i", ConnectionType::CircularBuffer, 8}));
  // An unknown kind is read as Data, and a missing buffer count as 0, instead of failing the
  // refresh.
  EXPECT_EQ(ports.Connections()[1], (PortConnection{"a.o", "c.i", ConnectionType::Data, 0}));
  EXPECT_EQ(ports.Connections()[2].buffers, 0);

  runtime.Script("GET", "all_connections", HttpReply{200, R"([{"output": "a.o", "input": "b.i"}, "x"])"}, 1);
  EXPECT_FALSE(ports.Refresh());
  EXPECT_EQ(ports.Connections().size(), 1u);
  // The output has to be text; an object in its place fails the refresh.
  runtime.Script("GET", "all_connections", HttpReply{200, R"([{"output": {}, "input": "b.i"}])"}, 1);
  EXPECT_FALSE(ports.Refresh());

  runtime.ClearRequests();
  ports.Clear();
  // This object has never loaded anything, yet its Clear sends the request: one DELETE for the
  // whole collection, whatever the local list holds.
  PeerConnections(&client).Clear();
  const auto deletes = runtime.RequestsOf("DELETE");
  ASSERT_EQ(deletes.size(), 2u);
  EXPECT_EQ(deletes[0].target, "connections");
  EXPECT_EQ(deletes[1].target, "peers");
  EXPECT_TRUE(ports.Connections().empty());
}
