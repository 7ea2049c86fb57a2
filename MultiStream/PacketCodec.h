// Encoder and decoder of tunnel packets. The encoder pulls packets from its owner and turns them
// into bytes (header: marker, command, big-endian stream id; then the body of the command); the
// decoder turns received bytes back into packets, built in place inside itself, and hands each to
// its owner. Protocol violations are thrown as runtime errors with fixed texts.
#pragma once

#include "MultiStream/CodecEngine.h"
#include "MultiStream/Packet.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <new>

namespace multi_stream {

// The most bytes one socket write of a tunnel gathers, and one socket read takes, in the codec's
// staging buffers: many small packets share one system call.
constexpr std::uint32_t kTunnelStagingSize = 65536;
// Payloads and texts longer than this leave from their own place and are read straight into it,
// without a copy through the staging buffers.
constexpr std::uint32_t kTunnelInPlaceLength = 8192;
// Bytes of a data packet before its payload: marker, command, stream id, payload length.
constexpr std::uint32_t kDataHeaderSize = 8;

class EncoderProtocol : public Encoder<EncoderProtocol> {
public:
  EncoderProtocol();
  ~EncoderProtocol() override;
  void Reset() override;

  // Returns the next packet to send (ownership passes to the encoder) or null.
  std::function<Packet*()> nextPacket;
  // Told once a data packet's payload has been handed to the output.
  std::function<void(std::uint32_t streamId, ScatterGather& data)> dataWritten;
  // Optional, between packets: copies the payload of the data packet that nextPacket would give
  // next to at and returns its length, setting streamId, when it is at most limit bytes and no
  // other packet comes first; otherwise returns 0 and takes nothing. The encoder writes the
  // packet's header before the payload, so that small packets cost neither a packet object nor
  // the pieces of their header.
  std::function<std::uint32_t(unsigned char* at, std::uint32_t limit, std::uint32_t& streamId)> takeData;

  std::uint32_t FillStaging(unsigned char* at, std::uint32_t room);

private:
  bool NextPacket();
  bool ConnectBody();
  bool ConnectText();
  bool AcceptBody();
  bool AcceptText();
  bool CreditBody();
  bool DataBody();
  bool DataFirst();
  bool DataSecond();
  bool DataWritten();
  bool HelloBody();
  void FreePacket();

  Packet* m_packet = nullptr;
  unsigned char m_scratch[8] = {};
};

class DecoderProtocol : public Decoder<DecoderProtocol> {
public:
  DecoderProtocol();
  ~DecoderProtocol() override;
  void Reset() override;

  // Receives each complete packet; it is valid only during the call.
  std::function<void(Packet* packet)> packetReceived;
  // Must point the scatter-gather at exactly length bytes where the payload is to go.
  std::function<void(std::uint32_t streamId, std::uint16_t length, ScatterGather& data)> receiveBuffer;
  // Optional: offered every data packet with a payload that arrives whole in one piece of
  // received bytes; returns false to have it decoded into a packet as any other. Taking it
  // stands for both receiveBuffer and packetReceived of that packet.
  std::function<bool(std::uint32_t streamId, const unsigned char* payload, std::uint16_t length)> dataArrived;

  std::uint32_t ParseWhole(const unsigned char* source, std::uint32_t length);

private:
  bool Header();
  bool ConnectLengths();
  bool AcceptLength();
  bool CreditValue();
  bool DataLength();
  bool DataSecond();
  bool Deliver();
  void ExpectHeader();
  void DestroyPacket();
  template <typename T, typename... Args>
  T* Build(Args&&... args)
  {
    DestroyPacket();
    T* packet = new (m_storage) T(std::forward<Args>(args)...);
    m_packet = packet;
    return packet;
  }

  static constexpr std::size_t kStorageSize =
      std::max({sizeof(PacketConnect), sizeof(PacketAccept), sizeof(PacketData), sizeof(PacketCredit),
                sizeof(PacketHello), sizeof(PacketDisconnect)});
  alignas(std::max_align_t) unsigned char m_storage[kStorageSize];
  Packet* m_packet = nullptr;
  unsigned char m_scratch[8] = {};
};

} // namespace multi_stream
