#include "MultiStream/PacketCodec.h"

#include <stdexcept>

namespace multi_stream {

namespace {

void PutBig32(unsigned char* out, std::uint32_t value)
{
  out[0] = static_cast<unsigned char>(value >> 24);
  out[1] = static_cast<unsigned char>(value >> 16);
  out[2] = static_cast<unsigned char>(value >> 8);
  out[3] = static_cast<unsigned char>(value);
}

void PutBig16(unsigned char* out, std::uint32_t value)
{
  out[0] = static_cast<unsigned char>(value >> 8);
  out[1] = static_cast<unsigned char>(value);
}

// Every packet's first six bytes: the marker, the command and the stream.
void PutPacketStart(unsigned char* out, std::uint8_t command, std::uint32_t streamId)
{
  out[0] = kPacketMarker;
  out[1] = command;
  PutBig32(out + 2, streamId);
}

std::uint32_t GetBig32(const unsigned char* in)
{
  return std::uint32_t(in[0]) << 24 | std::uint32_t(in[1]) << 16 | std::uint32_t(in[2]) << 8 | in[3];
}

} // namespace

// ---- encoder ---------------------------------------------------------------------------------

EncoderProtocol::EncoderProtocol() : Encoder(kTunnelStagingSize, kTunnelInPlaceLength)
{
  SetPiece(nullptr, 0, &EncoderProtocol::NextPacket);
}

EncoderProtocol::~EncoderProtocol()
{
  FreePacket();
}

void EncoderProtocol::FreePacket()
{
  delete m_packet;
  m_packet = nullptr;
}

void EncoderProtocol::Reset()
{
  FreePacket();
  SetPiece(nullptr, 0, &EncoderProtocol::NextPacket);
}

bool EncoderProtocol::NextPacket()
{
  FreePacket();
  Packet* packet = nextPacket ? nextPacket() : nullptr;
  if (!packet)
    return false;
  m_packet = packet;
  PutPacketStart(m_scratch, packet->command, packet->streamId);
  switch (packet->command) {
  case kConnect:
    SetPiece(m_scratch, 6, &EncoderProtocol::ConnectBody);
    break;
  case kAccept:
    SetPiece(m_scratch, 6, &EncoderProtocol::AcceptBody);
    break;
  case kCredit:
    SetPiece(m_scratch, 6, &EncoderProtocol::CreditBody);
    break;
  case kData:
    SetPiece(m_scratch, 6, &EncoderProtocol::DataBody);
    break;
  case kHello:
    SetPiece(m_scratch, 6, &EncoderProtocol::HelloBody);
    break;
  case kDisconnect:
  case kSoftClose:
  case kPingRequest:
  case kPingReply:
    SetPiece(m_scratch, 6, &EncoderProtocol::NextPacket);
    break;
  default:
    throw std::runtime_error("unknown packet command");
  }
  return true;
}

std::uint32_t EncoderProtocol::FillStaging(unsigned char* at, std::uint32_t room)
{
  if (!takeData || state != &EncoderProtocol::NextPacket)
    return 0;
  FreePacket();
  std::uint32_t filled = 0;
  // Payloads above the in-place bound are left to the states, which send them from their place.
  while (room - filled > kDataHeaderSize) {
    unsigned char* header = at + filled;
    std::uint32_t id = 0;
    const std::uint32_t n =
        takeData(header + kDataHeaderSize, std::min(room - filled - kDataHeaderSize, kTunnelInPlaceLength), id);
    if (n == 0)
      break;
    PutPacketStart(header, kData, id);
    PutBig16(header + 6, n);
    filled += kDataHeaderSize + n;
  }
  return filled;
}

bool EncoderProtocol::ConnectBody()
{
  auto* connect = static_cast<PacketConnect*>(m_packet);
  if (connect->request.size() > kMaxPacketText)
    throw std::runtime_error("bad request size");
  PutBig32(m_scratch, connect->credit);
  PutBig32(m_scratch + 4, static_cast<std::uint32_t>(connect->request.size()));
  SetPiece(m_scratch, 8, &EncoderProtocol::ConnectText);
  return true;
}

bool EncoderProtocol::ConnectText()
{
  auto* connect = static_cast<PacketConnect*>(m_packet);
  SetPiece(connect->request.data(), static_cast<std::uint32_t>(connect->request.size()), &EncoderProtocol::NextPacket);
  return true;
}

bool EncoderProtocol::AcceptBody()
{
  auto* accept = static_cast<PacketAccept*>(m_packet);
  if (accept->response.size() > kMaxPacketText)
    throw std::runtime_error("bad response size");
  PutBig32(m_scratch, static_cast<std::uint32_t>(accept->response.size()));
  SetPiece(m_scratch, 4, &EncoderProtocol::AcceptText);
  return true;
}

bool EncoderProtocol::AcceptText()
{
  auto* accept = static_cast<PacketAccept*>(m_packet);
  SetPiece(accept->response.data(), static_cast<std::uint32_t>(accept->response.size()), &EncoderProtocol::NextPacket);
  return true;
}

bool EncoderProtocol::CreditBody()
{
  PutBig32(m_scratch, static_cast<PacketCredit*>(m_packet)->credit);
  SetPiece(m_scratch, 4, &EncoderProtocol::NextPacket);
  return true;
}

bool EncoderProtocol::DataBody()
{
  auto& data = static_cast<PacketData*>(m_packet)->data;
  const std::uint64_t n = std::uint64_t(data.first.length) + data.second.length;
  if (n > kMaxPacketData)
    throw std::runtime_error("packet data size exceeds protocol format");
  PutBig16(m_scratch, static_cast<std::uint32_t>(n));
  SetPiece(m_scratch, 2, &EncoderProtocol::DataFirst);
  return true;
}

bool EncoderProtocol::DataFirst()
{
  auto& data = static_cast<PacketData*>(m_packet)->data;
  SetPiece(data.first.data, data.first.length, &EncoderProtocol::DataSecond);
  return true;
}

bool EncoderProtocol::DataSecond()
{
  auto& data = static_cast<PacketData*>(m_packet)->data;
  SetPiece(data.second.data, data.second.length, &EncoderProtocol::DataWritten);
  return true;
}

bool EncoderProtocol::DataWritten()
{
  auto* packet = static_cast<PacketData*>(m_packet);
  SetPiece(nullptr, 0, &EncoderProtocol::NextPacket);
  if (dataWritten)
    dataWritten(packet->streamId, packet->data);
  return true;
}

bool EncoderProtocol::HelloBody()
{
  m_scratch[0] = static_cast<PacketHello*>(m_packet)->roleAndVersion;
  SetPiece(m_scratch, 1, &EncoderProtocol::NextPacket);
  return true;
}

// ---- decoder ---------------------------------------------------------------------------------

DecoderProtocol::DecoderProtocol() : Decoder(kTunnelStagingSize)
{
  ExpectHeader();
}

DecoderProtocol::~DecoderProtocol()
{
  DestroyPacket();
}

void DecoderProtocol::DestroyPacket()
{
  if (m_packet) {
    m_packet->~Packet();
    m_packet = nullptr;
  }
}

void DecoderProtocol::Reset()
{
  DestroyPacket();
  ExpectHeader();
}

void DecoderProtocol::ExpectHeader()
{
  SetPiece(m_scratch, 6, &DecoderProtocol::Header);
}

std::uint32_t DecoderProtocol::ParseWhole(const unsigned char* source, std::uint32_t length)
{
  if (!dataArrived || state != &DecoderProtocol::Header || piece != m_scratch || pieceLength != 6)
    return 0;
  std::uint32_t used = 0;
  while (length - used >= kDataHeaderSize) {
    const unsigned char* header = source + used;
    if (header[0] != kPacketMarker || header[1] != kData)
      break;
    const auto n = static_cast<std::uint16_t>(header[6] << 8 | header[7]);
    if (n == 0 || length - used - kDataHeaderSize < n)
      break;
    if (!dataArrived(GetBig32(header + 2), header + kDataHeaderSize, n))
      break;
    used += kDataHeaderSize + n;
  }
  return used;
}

bool DecoderProtocol::Header()
{
  if (m_scratch[0] != kPacketMarker || m_scratch[1] > kPingReply)
    throw std::runtime_error("corrupt tunnel stream");
  const std::uint32_t id = GetBig32(m_scratch + 2);
  switch (m_scratch[1]) {
  case kDisconnect:
    Build<PacketDisconnect>(id);
    return Deliver();
  case kSoftClose:
    Build<PacketSoftClose>(id);
    return Deliver();
  case kPingRequest:
    Build<PacketPingRequest>()->streamId = id;
    return Deliver();
  case kPingReply:
    Build<PacketPingReply>(id);
    return Deliver();
  case kConnect:
    Build<PacketConnect>(id, std::string(), 0u);
    SetPiece(m_scratch, 8, &DecoderProtocol::ConnectLengths);
    return true;
  case kAccept:
    Build<PacketAccept>(id, std::string());
    SetPiece(m_scratch, 4, &DecoderProtocol::AcceptLength);
    return true;
  case kCredit:
    Build<PacketCredit>(id, 0u);
    SetPiece(m_scratch, 4, &DecoderProtocol::CreditValue);
    return true;
  case kData:
    Build<PacketData>(id, ScatterGather());
    SetPiece(m_scratch, 2, &DecoderProtocol::DataLength);
    return true;
  case kHello:
    SetPiece(&Build<PacketHello>(id, std::uint8_t(0))->roleAndVersion, 1, &DecoderProtocol::Deliver);
    return true;
  }
  return true;
}

bool DecoderProtocol::ConnectLengths()
{
  auto* connect = static_cast<PacketConnect*>(m_packet);
  connect->credit = GetBig32(m_scratch);
  const std::uint32_t n = GetBig32(m_scratch + 4);
  if (n > kMaxPacketText)
    throw std::runtime_error("bad request size");
  connect->request.resize(n);
  SetPiece(connect->request.data(), n, &DecoderProtocol::Deliver);
  return true;
}

bool DecoderProtocol::AcceptLength()
{
  auto* accept = static_cast<PacketAccept*>(m_packet);
  const std::uint32_t n = GetBig32(m_scratch);
  if (n > kMaxPacketText)
    throw std::runtime_error("bad response size");
  accept->response.resize(n);
  SetPiece(accept->response.data(), n, &DecoderProtocol::Deliver);
  return true;
}

bool DecoderProtocol::CreditValue()
{
  static_cast<PacketCredit*>(m_packet)->credit = GetBig32(m_scratch);
  return Deliver();
}

bool DecoderProtocol::DataLength()
{
  auto& data = static_cast<PacketData*>(m_packet)->data;
  const auto n = static_cast<std::uint16_t>(m_scratch[0] << 8 | m_scratch[1]);
  if (receiveBuffer)
    receiveBuffer(m_packet->streamId, n, data);
  if (std::uint64_t(data.first.length) + data.second.length != n)
    throw std::runtime_error("bad buffer size");
  SetPiece(data.first.data, data.first.length, &DecoderProtocol::DataSecond);
  return true;
}

bool DecoderProtocol::DataSecond()
{
  auto& data = static_cast<PacketData*>(m_packet)->data;
  SetPiece(data.second.data, data.second.length, &DecoderProtocol::Deliver);
  return true;
}

bool DecoderProtocol::Deliver()
{
  Packet* packet = m_packet;
  ExpectHeader();
  if (packetReceived)
    packetReceived(packet);
  DestroyPacket();
  return true;
}

} // namespace multi_stream
