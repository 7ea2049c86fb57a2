// A site peer for tests: one UDP socket on 127.0.0.1 (a port the OS chooses) that reads and
// writes site datagrams byte by byte, as the other end of the protocol engine (a stand-in for
// the site server). Receiving waits on the socket, never on a sleep.
//
// Datagram: flags (bit 0 reliable), sequence, acknowledgement, then items of a 16-bit type word
// (bit 15 reliable), a 16-bit length and the payload, all big-endian.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vesk_test {

struct PeerItem {
  std::uint16_t type = 0;
  bool reliable = false;
  std::vector<std::uint8_t> payload;
};

struct PeerDatagram {
  std::uint8_t flags = 0;
  std::uint8_t sequence = 0;
  std::uint8_t ack = 0;
  std::vector<PeerItem> items; // empty items of type 0 (the padding) left out
  std::size_t size = 0;        // bytes received
  std::uint16_t fromPort = 0;

  // The items of a type.
  std::vector<PeerItem> Items(std::uint16_t type) const;
  bool Has(std::uint16_t type) const { return !Items(type).empty(); }
};

std::vector<std::uint8_t> EncodeDatagram(std::uint8_t flags, std::uint8_t sequence, std::uint8_t ack,
                                         const std::vector<PeerItem>& items);
// False when the bytes are not a whole datagram (a truncated item ends the walk).
bool DecodeDatagram(const std::uint8_t* bytes, std::size_t size, PeerDatagram& out);

class SitePeer {
public:
  // Binds 127.0.0.1 (or another loopback address) on a port the OS chooses.
  explicit SitePeer(const char* address = "127.0.0.1");
  ~SitePeer();
  SitePeer(const SitePeer&) = delete;
  SitePeer& operator=(const SitePeer&) = delete;

  std::uint16_t Port() const { return m_port; }
  std::string AddressText() const;

  // Waits up to `timeoutMs` for a datagram.
  bool Receive(PeerDatagram& out, int timeoutMs = 5000);
  // Waits for the next datagram that carries an item of `type`, skipping others.
  bool ReceiveWith(std::uint16_t type, PeerDatagram& out, int timeoutMs = 5000);
  // A datagram already waiting, without blocking.
  bool TryReceive(PeerDatagram& out) { return Receive(out, 0); }
  // Reads and drops everything waiting.
  void Drain();

  void SendRaw(std::uint16_t toPort, const std::vector<std::uint8_t>& bytes,
               const char* toAddress = "127.0.0.1");
  void Send(std::uint16_t toPort, std::uint8_t flags, std::uint8_t sequence, std::uint8_t ack,
            const std::vector<PeerItem>& items);
  // A bare acknowledgement.
  void SendAck(std::uint16_t toPort, std::uint8_t ack) { Send(toPort, 0, 0, ack, {}); }

private:
  int m_socket = -1;
  std::uint16_t m_port = 0;
  std::string m_address;
};

// A connect response of type 108: 32-bit client id, mode code, 16-byte site identifier.
PeerItem ConnectResponseItem(std::uint32_t clientId, std::uint16_t mode = 1);

// A UDP port the OS has just given out (free at that moment), for settings that need a
// base port.
std::uint16_t FreeUdpPort();

} // namespace vesk_test
