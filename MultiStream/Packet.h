// The packets that travel through a tunnel. Each packet carries a stream id and a command; the
// body fields depend on the command. A packet can wait in one intrusive queue without an extra
// allocation.
#pragma once

#include "MultiStream/Buffer.h"

#include <boost/intrusive/list_hook.hpp>

#include <cstdint>
#include <string>

namespace multi_stream {

enum PacketCommand : std::uint8_t {
  kDisconnect = 0,
  kConnect = 1,
  kAccept = 2,
  kCredit = 3,
  kData = 4,
  kSoftClose = 5,
  kHello = 6,
  kPingRequest = 7,
  kPingReply = 8,
};

// Every packet starts with this marker byte on the wire.
constexpr std::uint8_t kPacketMarker = 0x42;
// Stream id of a ping request ("KAPR") and of a hello ("TCMS"), as big-endian values.
constexpr std::uint32_t kPingStreamId = 0x4B415052;
constexpr std::uint32_t kHelloStreamId = 0x54434D53;
// Role bits and protocol version of the hello byte.
constexpr std::uint8_t kHelloServerBit = 0x80;
constexpr std::uint8_t kHelloClientBit = 0x40;
constexpr std::uint8_t kProtocolVersion = 3;
// Longest connect or accept text, and largest data payload the format can carry.
constexpr std::uint32_t kMaxPacketText = 65536;
constexpr std::uint32_t kMaxPacketData = 65535;

using PacketHook = boost::intrusive::list_base_hook<boost::intrusive::link_mode<boost::intrusive::safe_link>>;

class Packet : public PacketHook {
public:
  Packet(std::uint32_t streamId, std::uint8_t command) : streamId(streamId), command(command) {}
  Packet(const Packet&) = delete;
  Packet& operator=(const Packet&) = delete;
  virtual ~Packet() = default;

  std::uint32_t streamId;
  std::uint8_t command;
};

class PacketDisconnect : public Packet {
public:
  explicit PacketDisconnect(std::uint32_t id) : Packet(id, kDisconnect) {}
};

class PacketConnect : public Packet {
public:
  PacketConnect(std::uint32_t id, std::string request, std::uint32_t credit)
      : Packet(id, kConnect), request(std::move(request)), credit(credit)
  {
  }
  std::string request;
  std::uint32_t credit;
};

class PacketAccept : public Packet {
public:
  PacketAccept(std::uint32_t id, std::string response) : Packet(id, kAccept), response(std::move(response)) {}
  std::string response;
};

class PacketCredit : public Packet {
public:
  PacketCredit(std::uint32_t id, std::uint32_t credit) : Packet(id, kCredit), credit(credit) {}
  std::uint32_t credit;
};

class PacketData : public Packet {
public:
  PacketData(std::uint32_t id, ScatterGather data) : Packet(id, kData), data(std::move(data)) {}
  ScatterGather data;
};

class PacketSoftClose : public Packet {
public:
  explicit PacketSoftClose(std::uint32_t id) : Packet(id, kSoftClose) {}
};

class PacketHello : public Packet {
public:
  PacketHello(std::uint32_t id, std::uint8_t roleAndVersion) : Packet(id, kHello), roleAndVersion(roleAndVersion) {}
  std::uint8_t roleAndVersion;
};

class PacketPingRequest : public Packet {
public:
  PacketPingRequest() : Packet(kPingStreamId, kPingRequest) {}
};

class PacketPingReply : public Packet {
public:
  explicit PacketPingReply(std::uint32_t id) : Packet(id, kPingReply) {}
};

} // namespace multi_stream
