#include "platform/net/Adapters.h"

#include "platform/net/Winsock.h"

#include <algorithm>
#include <cstring>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <unistd.h>

namespace platform::net {

namespace {

// "eth0:1" is a label of the device "eth0".
std::string DeviceName(const char* name)
{
  std::string device = name ? name : "";
  auto colon = device.find(':');
  if (colon != std::string::npos)
    device.resize(colon);
  return device;
}

} // namespace

std::vector<NetworkAdapter> AdaptersFromInterfaceList(const ifaddrs* list)
{
  std::vector<NetworkAdapter> adapters;
  auto findOrAdd = [&](const std::string& name) -> NetworkAdapter& {
    for (NetworkAdapter& a : adapters)
      if (a.name == name)
        return a;
    adapters.push_back(NetworkAdapter{});
    adapters.back().name = name;
    return adapters.back();
  };
  std::vector<std::string> withIPv4;
  for (const ifaddrs* i = list; i; i = i->ifa_next) {
    if (!i->ifa_name)
      continue;
    const std::string device = DeviceName(i->ifa_name);
    NetworkAdapter& a = findOrAdd(device);
    a.up = a.up || (i->ifa_flags & IFF_UP) != 0;
    a.loopback = a.loopback || (i->ifa_flags & IFF_LOOPBACK) != 0;
    a.pointToPoint = a.pointToPoint || (i->ifa_flags & IFF_POINTOPOINT) != 0;
    if (!i->ifa_addr)
      continue;
    if (i->ifa_addr->sa_family == AF_PACKET) {
      sockaddr_ll link;
      std::memcpy(&link, i->ifa_addr, sizeof(link));
      a.index = static_cast<unsigned>(link.sll_ifindex);
      a.hardwareLength = std::min<unsigned>(link.sll_halen, sizeof(a.hardwareAddress));
      std::memcpy(a.hardwareAddress, link.sll_addr, a.hardwareLength);
    } else if (i->ifa_addr->sa_family == AF_INET) {
      if (std::find(withIPv4.begin(), withIPv4.end(), device) != withIPv4.end())
        continue; // the device's first address holds
      withIPv4.push_back(device);
      sockaddr_in in;
      std::memcpy(&in, i->ifa_addr, sizeof(in));
      a.address = ntohl(in.sin_addr.s_addr);
      if (i->ifa_netmask) {
        std::memcpy(&in, i->ifa_netmask, sizeof(in));
        a.netmask = ntohl(in.sin_addr.s_addr);
      }
    }
  }
  std::vector<NetworkAdapter> result;
  for (NetworkAdapter& a : adapters) {
    if (std::find(withIPv4.begin(), withIPv4.end(), a.name) == withIPv4.end())
      continue;
    if (a.index == 0)
      a.index = ::if_nametoindex(a.name.c_str());
    result.push_back(a);
  }
  return result;
}

std::vector<NetworkAdapter> GetAdapters()
{
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0)
    return {};
  std::vector<NetworkAdapter> adapters = AdaptersFromInterfaceList(list);
  ::freeifaddrs(list);
  return adapters;
}

bool GetLocalAddressTowards(std::uint32_t destination, std::uint32_t& local)
{
  SOCKET s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s == INVALID_SOCKET)
    return false;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(9); // any port: connecting a datagram socket only looks the route up
  to.sin_addr.s_addr = htonl(destination);
  bool ok = ::connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof(to)) == 0;
  if (ok) {
    sockaddr_in from{};
    socklen_t length = sizeof(from);
    ok = ::getsockname(s, reinterpret_cast<sockaddr*>(&from), &length) == 0;
    if (ok)
      local = ntohl(from.sin_addr.s_addr);
  }
  closesocket(s);
  return ok;
}

bool GetBestInterfaceIndex(std::uint32_t destination, unsigned& index)
{
  std::uint32_t local = 0;
  if (!GetLocalAddressTowards(destination, local))
    return false;
  for (const NetworkAdapter& a : GetAdapters())
    if (a.address == local) {
      index = a.index;
      return true;
    }
  return false;
}

bool ParseIPv4(const char* text, std::uint32_t& address)
{
  if (!text)
    return false;
  in_addr a{};
  if (::inet_pton(AF_INET, text, &a) != 1)
    return false;
  address = ntohl(a.s_addr);
  return true;
}

std::string FormatIPv4(std::uint32_t address)
{
  return std::to_string((address >> 24) & 0xFF) + "." + std::to_string((address >> 16) & 0xFF) + "." +
         std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

bool ResolveIPv4(const char* host, std::uint32_t& address)
{
  if (!host || !*host)
    return false;
  if (ParseIPv4(host, address))
    return true;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host, nullptr, &hints, &found) != 0 || !found)
    return false;
  bool ok = false;
  for (addrinfo* i = found; i; i = i->ai_next)
    if (i->ai_family == AF_INET && i->ai_addr) {
      sockaddr_in in;
      std::memcpy(&in, i->ai_addr, sizeof(in));
      address = ntohl(in.sin_addr.s_addr);
      ok = true;
      break;
    }
  ::freeaddrinfo(found);
  return ok;
}

} // namespace platform::net
