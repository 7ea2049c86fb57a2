// Network adapters, the route towards a host and IPv4 address texts.
//
// Adapters come from the system's interface list (getifaddrs): one entry per device, with its
// first IPv4 address and netmask, its hardware address (from the device's link-layer entry),
// its interface index and its flags. Devices without an IPv4 address are not listed. Address
// labels ("eth0:1") count as further addresses of their device. The conversion from an
// interface list is public, so tests can feed a list of their own.
//
// IPv4 addresses are 32-bit values in host byte order throughout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ifaddrs;

namespace platform::net {

struct NetworkAdapter {
  std::string name;          // device name ("eth0", "lo")
  unsigned index = 0;        // interface index (0 when the system gives none)
  std::uint32_t address = 0; // first IPv4 address
  std::uint32_t netmask = 0; // its netmask
  std::uint8_t hardwareAddress[8] = {};
  unsigned hardwareLength = 0; // bytes of hardwareAddress in use (6 for Ethernet and loopback)
  bool up = false;
  bool loopback = false;
  bool pointToPoint = false; // a link to one peer (PPP, tunnels, serial lines)
};

// The adapters of the machine, in the order the system lists them. Empty when the list
// cannot be read.
std::vector<NetworkAdapter> GetAdapters();
// The adapters described by an interface list (the form getifaddrs returns).
std::vector<NetworkAdapter> AdaptersFromInterfaceList(const ifaddrs* list);

// The local address the system would send from to reach `destination` (a route look-up; no
// datagram is sent). False when there is no route.
bool GetLocalAddressTowards(std::uint32_t destination, std::uint32_t& local);
// The index of the adapter that holds that local address. False when there is no route or
// no listed adapter holds the address.
bool GetBestInterfaceIndex(std::uint32_t destination, unsigned& index);

// A dotted IPv4 address ("10.0.0.5"), exactly four decimal parts. False for anything else.
bool ParseIPv4(const char* text, std::uint32_t& address);
// "a.b.c.d".
std::string FormatIPv4(std::uint32_t address);
// A dotted address, or the first IPv4 address the system's name look-up gives for a name.
// False when neither works.
bool ResolveIPv4(const char* host, std::uint32_t& address);

} // namespace platform::net
