/*
 * Encodes and decodes site datagrams by hand and moves them over one UDP socket, apart from the
 * library's packet code, which lets a test check what the engine puts on the wire. Send goes
 * through EncodeDatagram and SendRaw; Receive polls, reads and decodes, and ReceiveWith and Drain
 * are loops over it.
 */
#include "vesk/tests/support/SitePeer.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace vesk_test {

std::vector<PeerItem> PeerDatagram::Items(std::uint16_t type) const
{
  std::vector<PeerItem> found;
  for (const PeerItem& i : items)
    if (i.type == type)
      found.push_back(i);
  return found;
}

std::vector<std::uint8_t> EncodeDatagram(std::uint8_t flags, std::uint8_t sequence, std::uint8_t ack,
                                         const std::vector<PeerItem>& items)
{
  std::vector<std::uint8_t> bytes{flags, sequence, ack};
  for (const PeerItem& i : items) {
    // Bit 15 marks a reliable item: type 108 goes out as 0x806C.
    const std::uint16_t word = static_cast<std::uint16_t>(i.type | (i.reliable ? 0x8000 : 0));
    const std::uint16_t length = static_cast<std::uint16_t>(i.payload.size());
    bytes.push_back(static_cast<std::uint8_t>(word >> 8));
    bytes.push_back(static_cast<std::uint8_t>(word));
    bytes.push_back(static_cast<std::uint8_t>(length >> 8));
    bytes.push_back(static_cast<std::uint8_t>(length));
    bytes.insert(bytes.end(), i.payload.begin(), i.payload.end());
  }
  return bytes;
}

// Resets out first, so nothing of an earlier call remains, then walks the items from byte 3. On a
// cut item it returns false and keeps the items before it; one to three bytes left at the end are
// ignored.
bool DecodeDatagram(const std::uint8_t* bytes, std::size_t size, PeerDatagram& out)
{
  out = PeerDatagram{};
  out.size = size;
  if (size < 3)
    return false;
  out.flags = bytes[0];
  out.sequence = bytes[1];
  out.ack = bytes[2];
  std::size_t at = 3;
  while (at + 4 <= size) {
    const std::uint16_t word = static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
    const std::uint16_t length = static_cast<std::uint16_t>(bytes[at + 2] << 8 | bytes[at + 3]);
    if (at + 4 + length > size)
      return false;
    // Zero padding reads as items of type 0 and length 0, four bytes each, and is stepped over.
    if (word != 0 || length != 0) {
      PeerItem item;
      item.type = word & 0x7FFF;
      item.reliable = (word & 0x8000) != 0;
      item.payload.assign(bytes + at + 4, bytes + at + 4 + length);
      out.items.push_back(std::move(item));
    }
    at += 4 + length;
  }
  return true;
}

SitePeer::SitePeer(const char* address) : m_address(address)
{
  m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (m_socket < 0)
    throw std::runtime_error("socket");
  sockaddr_in local{};
  local.sin_family = AF_INET;
  ::inet_pton(AF_INET, address, &local.sin_addr);
  if (::bind(m_socket, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0)
    throw std::runtime_error("bind");
  // The bind asked for port 0, so the port the system chose is known only by asking the socket.
  socklen_t length = sizeof(local);
  ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&local), &length);
  m_port = ntohs(local.sin_port);
}

SitePeer::~SitePeer()
{
  if (m_socket >= 0)
    ::close(m_socket);
}

std::string SitePeer::AddressText() const
{
  return m_address + ":" + std::to_string(m_port);
}

bool SitePeer::Receive(PeerDatagram& out, int timeoutMs)
{
  pollfd p{m_socket, POLLIN, 0};
  if (::poll(&p, 1, timeoutMs) <= 0)
    return false;
  std::uint8_t bytes[2048];
  sockaddr_in from{};
  socklen_t length = sizeof(from);
  const ssize_t n =
      ::recvfrom(m_socket, bytes, sizeof(bytes), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &length);
  if (n < 0)
    return false;
  // The decode result is not passed on: a malformed datagram still counts as received, holding
  // what was decoded before the bad item.
  DecodeDatagram(bytes, static_cast<std::size_t>(n), out);
  out.fromPort = ntohs(from.sin_port);
  return true;
}

bool SitePeer::ReceiveWith(std::uint16_t type, PeerDatagram& out, int timeoutMs)
{
  // The timeout starts anew for each datagram, so unrelated traffic can stretch the whole wait
  // beyond timeoutMs.
  while (Receive(out, timeoutMs))
    if (out.Has(type))
      return true;
  return false;
}

void SitePeer::Drain()
{
  PeerDatagram ignored;
  while (TryReceive(ignored)) {
  }
}

void SitePeer::SendRaw(std::uint16_t toPort, const std::vector<std::uint8_t>& bytes, const char* toAddress)
{
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(toPort);
  ::inet_pton(AF_INET, toAddress, &to.sin_addr);
  ::sendto(m_socket, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
}

void SitePeer::Send(std::uint16_t toPort, std::uint8_t flags, std::uint8_t sequence, std::uint8_t ack,
                    const std::vector<PeerItem>& items)
{
  SendRaw(toPort, EncodeDatagram(flags, sequence, ack, items));
}

PeerItem ConnectResponseItem(std::uint32_t clientId, std::uint16_t mode)
{
  PeerItem item;
  item.type = 108;
  item.reliable = true;
  item.payload = {static_cast<std::uint8_t>(clientId >> 24), static_cast<std::uint8_t>(clientId >> 16),
                  static_cast<std::uint8_t>(clientId >> 8),  static_cast<std::uint8_t>(clientId),
                  static_cast<std::uint8_t>(mode >> 8),      static_cast<std::uint8_t>(mode)};
  // The bytes run from 0xA0 to 0xAF and make the payload 4 + 2 + 16 = 22 bytes.
  for (int i = 0; i < 16; ++i)
    item.payload.push_back(static_cast<std::uint8_t>(0xA0 + i));
  return item;
}

std::uint16_t FreeUdpPort()
{
  // The port is read before probe is destroyed and its socket closed, which leaves the port free
  // for the caller to bind.
  SitePeer probe;
  return probe.Port();
}

} // namespace vesk_test
