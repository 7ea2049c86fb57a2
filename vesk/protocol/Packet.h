// One site datagram: a 3-byte header (flags, sequence, acknowledgement) followed by items,
// each a big-endian 16-bit type word (bit 15: reliable), a big-endian 16-bit payload length
// and the payload.
//
//   offset 0  flags            bit 0: carries reliable content that the receiver acknowledges
//   offset 1  sequence         1..255 for reliable content, 0 otherwise
//   offset 2  acknowledgement  last reliable sequence accepted in order from the peer, 0 before any
//   offset 3  items            back to back up to the datagram's length
//
// A datagram is built and received in a 1536-byte area. An item is appended only while
// length + payload + 2 stays below 1280, so one item in an empty datagram carries at most
// 1274 payload bytes. The transport sends at least 12 bytes; the zero bytes added parse as
// empty items of type 0, which receivers skip. On the wire a datagram counts its length
// plus 42 bytes of link, IP and UDP headers.
#pragma once

#include <cstdint>

namespace qelv_vesk {

constexpr std::uint16_t kDatagramArea = 1536;
constexpr std::uint16_t kDatagramHeader = 3;
constexpr std::uint16_t kItemHeader = 4;
constexpr std::uint16_t kAppendLimit = 1280;
constexpr std::uint16_t kMaxItemPayload = kAppendLimit - kDatagramHeader - 3; // 1274
constexpr std::uint16_t kMinimumDatagram = 12;
constexpr std::uint32_t kWireOverhead = 42;
constexpr std::uint16_t kReliableItemBit = 0x8000;

// The storage behind one datagram, allocated zero-filled.
struct PacketBuffer {
  std::uint16_t length = 0; // bytes used in the datagram area (3 for an empty datagram)
  std::int32_t peerId = 0;  // destination when sending; the sender's id when received
  std::uint8_t data[kDatagramArea] = {};
  char peerText[65] = {}; // received: the sender as "a.b.c.d:port"
};

// Owns one PacketBuffer; whoever holds the packet owns both.
class CPacket {
public:
  // A fresh, empty datagram.
  CPacket();
  // Takes ownership of the buffer; a length below 3 (or beyond the area) resets it first.
  explicit CPacket(PacketBuffer* buffer);
  virtual ~CPacket();
  CPacket(const CPacket&) = delete;
  CPacket& operator=(const CPacket&) = delete;

  // Header bytes 0-2 set to 0, length 3.
  void Reset();
  void SetReliable(bool reliable);
  bool IsReliable() const;
  void SetSequence(std::uint8_t sequence);
  std::uint8_t GetSequence() const;
  void SetAck(std::uint8_t ack);
  std::uint8_t GetAck() const;
  std::int32_t GetPeerId() const;
  void SetPeerId(std::int32_t peerId);
  const char* GetPeerText() const;
  std::uint16_t GetLength() const;
  std::uint32_t GetWireSize() const;
  PacketBuffer* Buffer() { return m_buffer; }
  const PacketBuffer* Buffer() const { return m_buffer; }

  // Whether an item of `length` payload bytes can still be appended.
  bool Fits(std::uint16_t length) const;
  // Appends one item (type: 15-bit id); false, leaving the datagram unchanged, when it does
  // not fit. A reliable item sets flag bit 0.
  bool AppendItem(std::uint16_t type, std::uint16_t length, const void* payload, bool reliable);
  // Reads the item at `offset` (counted from datagram offset 3); false when no complete item
  // starts there. The payload points into the datagram.
  bool ParseItem(std::uint16_t offset, bool& reliable, std::uint16_t& type, std::uint16_t& length,
                 const std::uint8_t*& payload) const;

private:
  PacketBuffer* m_buffer;
};

} // namespace qelv_vesk
