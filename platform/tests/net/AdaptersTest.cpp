#include "platform/net/Adapters.h"

#include "platform/net/Winsock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>

using platform::net::NetworkAdapter;

namespace {

// Builds an interface list of the form getifaddrs returns, entry by entry.
class InterfaceList {
public:
  void Link(const char* name, unsigned flags, int index, std::initializer_list<std::uint8_t> mac)
  {
    // The entry keeps a bare pointer to this record. A deque leaves references to its elements
    // valid when more are appended at the end, which a vector would not.
    sockaddr_ll& ll = m_links.emplace_back();
    std::memset(&ll, 0, sizeof(ll));
    ll.sll_family = AF_PACKET;
    ll.sll_ifindex = index;
    // sll_addr has room for eight bytes, so mac may hold no more; an empty list gives length 0, as
    // for ppp0.
    ll.sll_halen = static_cast<unsigned char>(mac.size());
    std::copy(mac.begin(), mac.end(), ll.sll_addr);
    Add(name, flags, reinterpret_cast<sockaddr*>(&ll), nullptr);
  }
  void IPv4(const char* name, unsigned flags, const char* address, const char* netmask)
  {
    sockaddr_in& a = m_ins.emplace_back();
    sockaddr_in& m = m_ins.emplace_back();
    a = sockaddr_in{};
    m = sockaddr_in{};
    a.sin_family = m.sin_family = AF_INET;
    inet_pton(AF_INET, address, &a.sin_addr);
    inet_pton(AF_INET, netmask, &m.sin_addr);
    Add(name, flags, reinterpret_cast<sockaddr*>(&a), reinterpret_cast<sockaddr*>(&m));
  }
  void NoAddress(const char* name, unsigned flags) { Add(name, flags, nullptr, nullptr); }
  const ifaddrs* Head() const { return m_entries.empty() ? nullptr : &m_entries.front(); }

private:
  void Add(const char* name, unsigned flags, sockaddr* address, sockaddr* netmask)
  {
    ifaddrs& e = m_entries.emplace_back();
    e = ifaddrs{};
    // ifaddrs wants a writable name, but just the pointer is stored, so the text must outlive the
    // list; the tests pass string literals.
    e.ifa_name = const_cast<char*>(name);
    e.ifa_flags = flags;
    e.ifa_addr = address;
    e.ifa_netmask = netmask;
    // A fresh entry ends the list, its ifa_next being null from the reset above; from the second
    // one on, the entry before is linked to it. The order of calls is thus the order of the list.
    if (m_entries.size() > 1)
      m_entries[m_entries.size() - 2].ifa_next = &e;
  }
  std::deque<ifaddrs> m_entries;
  std::deque<sockaddr_ll> m_links;
  std::deque<sockaddr_in> m_ins;
};

std::uint32_t Ip(const char* text)
{
  std::uint32_t a = 0;
  EXPECT_TRUE(platform::net::ParseIPv4(text, a)) << text;
  return a;
}

} // namespace

TEST(NetworkAdapters, ListTakesFirstAddressHardwareAddressIndexAndFlags)
{
  InterfaceList list;
  list.Link("eth0", IFF_UP | IFF_BROADCAST, 3, {0x02, 0xFC, 0x00, 0x00, 0x00, 0x01});
  list.Link("ppp0", IFF_UP | IFF_POINTOPOINT, 7, {});
  list.Link("wlan0", IFF_BROADCAST, 9, {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}); // no IPv4: not listed
  list.IPv4("eth0", IFF_UP | IFF_BROADCAST, "10.1.2.3", "255.255.255.0");
  list.IPv4("eth0:1", IFF_UP | IFF_BROADCAST, "10.9.9.9", "255.0.0.0"); // a label: second address
  list.IPv4("ppp0", IFF_UP | IFF_POINTOPOINT, "10.64.0.1", "255.255.255.255");
  // getifaddrs may give an entry a null address; this one must neither be read through nor add a
  // fourth adapter.
  list.NoAddress("eth0", IFF_UP);
  list.IPv4("tun9", IFF_POINTOPOINT, "172.16.0.2", "255.255.0.0"); // down, no link entry

  std::vector<NetworkAdapter> adapters = platform::net::AdaptersFromInterfaceList(list.Head());
  ASSERT_EQ(adapters.size(), 3u);

  EXPECT_EQ(adapters[0].name, "eth0");
  EXPECT_EQ(adapters[0].index, 3u);
  EXPECT_EQ(adapters[0].address, Ip("10.1.2.3"));
  EXPECT_EQ(adapters[0].netmask, Ip("255.255.255.0"));
  ASSERT_EQ(adapters[0].hardwareLength, 6u);
  EXPECT_EQ(adapters[0].hardwareAddress[0], 0x02);
  EXPECT_EQ(adapters[0].hardwareAddress[1], 0xFC);
  EXPECT_EQ(adapters[0].hardwareAddress[5], 0x01);
  EXPECT_TRUE(adapters[0].up);
  EXPECT_FALSE(adapters[0].pointToPoint);

  EXPECT_EQ(adapters[1].name, "ppp0");
  EXPECT_EQ(adapters[1].index, 7u);
  EXPECT_EQ(adapters[1].netmask, 0xFFFFFFFFu);
  EXPECT_TRUE(adapters[1].pointToPoint);
  EXPECT_EQ(adapters[1].hardwareLength, 0u);

  EXPECT_EQ(adapters[2].name, "tun9");
  EXPECT_FALSE(adapters[2].up);
  EXPECT_TRUE(adapters[2].pointToPoint);
  EXPECT_EQ(adapters[2].index, 0u); // no such device on this machine

  EXPECT_TRUE(platform::net::AdaptersFromInterfaceList(nullptr).empty());
}

TEST(NetworkAdapters, MachineListHoldsTheLoopbackAdapter)
{
  std::vector<NetworkAdapter> adapters = platform::net::GetAdapters();
  // Will point into adapters, so that vector has to stay unchanged until the last check.
  const NetworkAdapter* lo = nullptr;
  for (const NetworkAdapter& a : adapters)
    if (a.address == Ip("127.0.0.1"))
      lo = &a;
  ASSERT_NE(lo, nullptr);
  EXPECT_TRUE(lo->loopback);
  EXPECT_TRUE(lo->up);
  EXPECT_EQ(lo->netmask, Ip("255.0.0.0"));
  EXPECT_EQ(lo->index, ::if_nametoindex(lo->name.c_str()));
  // Linux gives the loopback device a six-byte hardware address of zeros, so the length is 6 and
  // not 0.
  EXPECT_EQ(lo->hardwareLength, 6u);
}

TEST(NetworkAdapters, RouteTowardsLoopbackLeavesFromLoopback)
{
  std::uint32_t local = 0;
  ASSERT_TRUE(platform::net::GetLocalAddressTowards(Ip("127.0.0.1"), local));
  EXPECT_EQ(local, Ip("127.0.0.1"));
  unsigned index = 0;
  ASSERT_TRUE(platform::net::GetBestInterfaceIndex(Ip("127.0.0.1"), index));
  unsigned loIndex = 0;
  for (const NetworkAdapter& a : platform::net::GetAdapters())
    if (a.address == Ip("127.0.0.1"))
      loIndex = a.index;
  EXPECT_EQ(index, loIndex);
}

TEST(NetworkAdapters, DottedAddressesParseStrictly)
{
  struct Case {
    const char* text;
    bool ok;
    std::uint32_t value;
  };
  const Case cases[] = {
      {"10.0.0.5", true, 0x0A000005u},
      {"255.255.255.255", true, 0xFFFFFFFFu},
      {"0.0.0.0", true, 0},
      {"10.0.0", false, 0},
      {"10.0.0.256", false, 0},
      {"", false, 0},
      {"a.b.c.d", false, 0},
      {" 10.0.0.5", false, 0},
      {"10.0.0.5:20211", false, 0},
  };
  // A refused row checks the result alone, so its value of 0 promises nothing about what the
  // output holds.
  for (const Case& c : cases) {
    std::uint32_t a = 0;
    EXPECT_EQ(platform::net::ParseIPv4(c.text, a), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(a, c.value) << c.text;
    }
  }
  std::uint32_t a = 0;
  EXPECT_FALSE(platform::net::ParseIPv4(nullptr, a));
  EXPECT_EQ(platform::net::FormatIPv4(0x0A000005u), "10.0.0.5");
  EXPECT_EQ(platform::net::FormatIPv4(0xC0A80101u), "192.168.1.1");
}

TEST(NetworkAdapters, ResolveTakesDottedAddressesAndLocalNames)
{
  std::uint32_t a = 0;
  ASSERT_TRUE(platform::net::ResolveIPv4("127.0.0.1", a));
  EXPECT_EQ(a, Ip("127.0.0.1"));
  ASSERT_TRUE(platform::net::ResolveIPv4("localhost", a));
  EXPECT_EQ(a >> 24, 127u);
  EXPECT_FALSE(platform::net::ResolveIPv4("", a));
  EXPECT_FALSE(platform::net::ResolveIPv4(nullptr, a));
}
