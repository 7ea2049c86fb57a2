// The transport's peer table and its choice of adapter, without sockets.
#include "vesk/protocol/PeerTable.h"
#include "vesk/protocol/UdpIpv4.h"

#include <gtest/gtest.h>

#include <string>

using namespace qelv_vesk;
using platform::net::NetworkAdapter;

namespace {

std::uint32_t Ip(const char* text)
{
  std::uint32_t a = 0;
  EXPECT_TRUE(platform::net::ParseIPv4(text, a)) << text;
  return a;
}

} // namespace

TEST(PeerTable, AddressTextsAreReadOrIgnored)
{
  struct Case {
    std::string text;
    bool ok;
    const char* address;
    std::uint16_t port;
  } cases[] = {
      {"10.0.0.5:20211", true, "10.0.0.5", 20211},
      {"127.0.0.1:0", true, "127.0.0.1", 0},
      {"10.0.0.5", false, nullptr, 0},                      // no colon
      {"10.0.0.5:", false, nullptr, 0},                     // no port
      {"10.0.0.5:65536", false, nullptr, 0},                // beyond 16 bits
      {"10.0.0.5:12a", false, nullptr, 0},                  // not decimal
      {"host.example:20211", false, nullptr, 0},            // not a dotted address
      {std::string(58, '1') + ":20211", false, nullptr, 0}, // 64 characters
  };
  for (const Case& c : cases) {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    EXPECT_EQ(CPeerTable::ParseAddressText(c.text.c_str(), address, port), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(address, Ip(c.address)) << c.text;
      EXPECT_EQ(port, c.port) << c.text;
    }
  }
  EXPECT_EQ(std::string(58, '1').size() + 6, 64u);
}

TEST(PeerTable, PeersMapAddressesToIdsAndBack)
{
  CPeerTable table;
  table.AddUpdatePeer(7, "10.0.0.5:20211");
  table.AddUpdatePeer(3, "10.0.0.6:20211");
  EXPECT_EQ(table.AddressToId(Ip("10.0.0.5"), 20211), 7);
  EXPECT_EQ(table.AddressToId(Ip("10.0.0.5"), 20212), 0);
  EXPECT_EQ(table.GetPeerText(3), "10.0.0.6:20211");

  table.AddUpdatePeer(7, "10.0.0.9:1000"); // update in place
  EXPECT_EQ(table.AddressToId(Ip("10.0.0.5"), 20211), 0);
  EXPECT_EQ(table.AddressToId(Ip("10.0.0.9"), 1000), 7);

  table.RemovePeer(7);
  EXPECT_EQ(table.AddressToId(Ip("10.0.0.9"), 1000), 0);
  EXPECT_EQ(table.GetPeerText(7), "0.0.0.0:0");
  EXPECT_EQ(table.GetPeerText(12345), "0.0.0.0:0"); // never added

  table.AddUpdatePeer(7, std::string(60, '9').append(":1").c_str()); // too long: ignored
  EXPECT_EQ(table.GetPeerText(7), "0.0.0.0:0");
}

TEST(PeerTable, ServerEndpointsAnswerForMinusTwo)
{
  CPeerTable table;
  std::uint32_t address = 0;
  std::uint16_t port = 0;
  EXPECT_FALSE(table.IdToAddress(-2, address, port));
  table.AddUpdatePeer(-2, "192.168.1.1:20211");
  table.AddEndpoint("192.168.1.2:20211");
  table.AddEndpoint("192.168.1.2:20211"); // once only
  EXPECT_EQ(table.AddressToId(Ip("192.168.1.2"), 20211), -2);
  table.AddUpdatePeer(-2, "192.168.1.3:20211"); // overwrites the first endpoint
  EXPECT_EQ(table.GetPeerText(-2), "192.168.1.3:20211");
  EXPECT_EQ(table.AddressToId(Ip("192.168.1.1"), 20211), 0);
  table.RemoveEndpoint("192.168.1.3:20211");
  EXPECT_EQ(table.GetPeerText(-2), "192.168.1.2:20211");
  // A registered peer wins over an endpoint with the same address.
  table.AddUpdatePeer(9, "192.168.1.2:20211");
  EXPECT_EQ(table.AddressToId(Ip("192.168.1.2"), 20211), 9);
}

TEST(PeerTable, PurgeInvalidatesPeersOfEarlierGenerations)
{
  CPeerTable table;
  table.AddUpdatePeer(1, "10.0.0.1:1");
  table.AddUpdatePeer(2, "10.0.0.2:2");
  table.BeginGeneration();
  table.AddUpdatePeer(2, "10.0.0.2:2"); // stamped anew
  table.PurgeStale();
  EXPECT_EQ(table.AddressToId(Ip("10.0.0.1"), 1), 0);
  EXPECT_EQ(table.AddressToId(Ip("10.0.0.2"), 2), 2);
}

TEST(UdpTransportAdapter, ChoosesTheAdapterThatReachesTheServer)
{
  auto adapter = [](const char* name, const char* address, const char* mask, unsigned index, bool p2p) {
    NetworkAdapter a;
    a.name = name;
    a.address = Ip(address);
    a.netmask = Ip(mask);
    a.index = index;
    a.pointToPoint = p2p;
    a.hardwareLength = 6;
    a.hardwareAddress[5] = static_cast<std::uint8_t>(index);
    return a;
  };
  const std::vector<NetworkAdapter> adapters = {
      adapter("none", "0.0.0.0", "255.255.255.0", 1, false),
      adapter("eth0", "192.168.1.10", "255.255.255.0", 2, false),
      adapter("ppp0", "10.64.0.5", "255.255.255.255", 3, true),
      adapter("tun0", "10.80.0.5", "255.255.255.255", 4, false),
      adapter("nomask", "172.16.0.5", "0.0.0.0", 5, false),
  };
  struct Case {
    const char* server;
    bool bestKnown;
    unsigned best;
    const char* expected; // null: none
  } cases[] = {
      {"192.168.1.77", false, 0, "eth0"}, {"10.64.0.1", false, 0, "ppp0"}, // point-to-point: /32 read as /24
      {"10.80.0.1", false, 0, nullptr}, // /32 without the flag holds only itself
      {"10.80.0.5", false, 0, "tun0"},  // the server is the adapter's own address
      {"8.8.8.8", true, 2, "eth0"},     // the best interface
      {"8.8.8.8", true, 5, nullptr},    // an adapter without netmask does not count
      {"172.16.0.9", false, 0, nullptr},
  };
  for (const Case& c : cases) {
    auto chosen = CUdpIpv4::ChooseAdapter(adapters, Ip(c.server), c.bestKnown, c.best);
    if (!c.expected) {
      EXPECT_FALSE(chosen.has_value()) << c.server;
      continue;
    }
    ASSERT_TRUE(chosen.has_value()) << c.server;
    EXPECT_EQ(chosen->name, c.expected) << c.server;
  }
}
