// ICMP echo sockets for IPv4, in place of Winsock's raw ICMP socket.
//
// OpenIcmpSocket opens a raw ICMP socket where the process may (root or CAP_NET_RAW), with the
// kernel's filters set so that only echo replies that carry the caller's identifier arrive (a
// raw socket would otherwise also see every request it sends to itself and every other
// program's replies). Elsewhere it opens a datagram ICMP socket (the kernel's "ping" socket,
// allowed to the groups of net.ipv4.ping_group_range) bound to the caller's identifier, which
// keeps that identifier in the requests and delivers only the replies that carry it. Both kinds
// therefore receive the same. The identifier is meant as the caller stores it in its messages
// (a 16-bit value copied in the machine's byte order). What a datagram socket receives gets a
// synthetic 20-byte IPv4 header in front (version 4, header length 5, total length, protocol 1,
// the sender as source), so callers read both kinds alike: IPv4 header, then the ICMP message.
//
// Errors are the thread's socket error (WSAGetLastError): a receive or send that ran into its
// time-out fails with WSAETIMEDOUT. Close makes a waiting receive fail at once with WSAEINTR.
#pragma once

#include <cstdint>
#include <memory>

namespace platform::net {

class IcmpSocket {
public:
  virtual ~IcmpSocket() = default;
  // The receive time-out in ms (0: wait for good); false when it cannot be set.
  virtual bool SetReceiveTimeout(int ms) = 0;
  // The send time-out in ms (0: wait for good); false when it cannot be set.
  virtual bool SetSendTimeout(int ms) = 0;
  // Sends one ICMP message (type, code, checksum ...) to an IPv4 address (host byte order).
  // The bytes sent, or -1.
  virtual int SendTo(const void* message, int length, std::uint32_t destination) = 0;
  // Receives one datagram (IPv4 header and ICMP message) and its sender. The length, or -1.
  virtual int ReceiveFrom(void* buffer, int length, std::uint32_t& source) = 0;
  // Closes the socket; a receive waiting on another thread fails at once.
  virtual void Close() = 0;
};

// Null (with the socket error set) when neither kind of socket may be opened.
std::unique_ptr<IcmpSocket> OpenIcmpSocket(std::uint16_t identifier);

} // namespace platform::net
