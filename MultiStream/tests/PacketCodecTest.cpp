// The tunnel's packet codec: exact bytes of every packet kind, the size limits and their texts,
// corrupt streams, and incremental decoding.
#include "MultiStream/PacketCodec.h"
#include "MultiStream/RefCount.h"
#include "MultiStream/tests/support/Thrown.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

using namespace multi_stream;

using multi_stream_test::ThrownText;

namespace {

using Bytes = std::vector<unsigned char>;

ScatterGather DataOf(const std::string& text)
{
  ScatterGather data;
  auto* storage = new BufferStorage(static_cast<std::uint32_t>(text.size()));
  std::copy(text.begin(), text.end(), storage->bytes.get());
  data.first.Set(storage, 0, storage->size);
  return data;
}

// Hands the queued packets to an encoder one by one.
std::function<Packet*()> Feeder(std::deque<Packet*>& packets)
{
  return [&packets]() -> Packet* {
    if (packets.empty())
      return nullptr;
    Packet* p = packets.front();
    packets.pop_front();
    return p;
  };
}

// Encodes the packets through the staging buffer, gathering every byte produced.
Bytes EncodeAll(std::deque<Packet*> packets, std::vector<std::pair<std::uint32_t, std::uint32_t>>* written = nullptr)
{
  EncoderProtocol encoder;
  encoder.nextPacket = Feeder(packets);
  encoder.dataWritten = [written](std::uint32_t id, ScatterGather& data) {
    if (written)
      written->emplace_back(id, data.Length());
  };
  Bytes bytes;
  for (;;) {
    unsigned char* out = nullptr;
    std::uint32_t size = 0;
    std::uint32_t n = encoder.Encode(out, size);
    if (n == 0)
      break;
    bytes.insert(bytes.end(), out, out + n);
  }
  return bytes;
}

struct Decoded {
  Decoded(std::uint8_t command, std::uint32_t id, std::uint32_t credit = 0, std::string text = {}, std::uint8_t hello = 0)
      : command(command), id(id), credit(credit), text(std::move(text)), hello(hello)
  {
  }
  std::uint8_t command;
  std::uint32_t id;
  std::uint32_t credit;
  std::string text;
  std::uint8_t hello;
};

bool operator==(const Decoded& a, const Decoded& b)
{
  return a.command == b.command && a.id == b.id && a.credit == b.credit && a.text == b.text && a.hello == b.hello;
}

// Decodes bytes fed in pieces of step bytes (0: all at once).
std::vector<Decoded> DecodeAll(const Bytes& bytes, std::size_t step = 0)
{
  DecoderProtocol decoder;
  std::vector<Decoded> out;
  decoder.receiveBuffer = [](std::uint32_t, std::uint16_t length, ScatterGather& data) {
    data.first.Set(new BufferStorage(length), 0, length);
  };
  decoder.packetReceived = [&out](Packet* p) {
    Decoded d{p->command, p->streamId};
    switch (p->command) {
    case kConnect:
      d.credit = static_cast<PacketConnect*>(p)->credit;
      d.text = static_cast<PacketConnect*>(p)->request;
      break;
    case kAccept:
      d.text = static_cast<PacketAccept*>(p)->response;
      break;
    case kCredit:
      d.credit = static_cast<PacketCredit*>(p)->credit;
      break;
    case kData: {
      auto& data = static_cast<PacketData*>(p)->data;
      d.text.assign(reinterpret_cast<char*>(data.first.data), data.first.length);
      break;
    }
    case kHello:
      d.hello = static_cast<PacketHello*>(p)->roleAndVersion;
      break;
    }
    out.push_back(d);
  };
  const std::size_t piece = step ? step : bytes.size();
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    bool stopped = false;
    auto n = std::min(piece, bytes.size() - at);
    EXPECT_EQ(decoder.Decode(bytes.data() + at, static_cast<std::uint32_t>(n), stopped), n);
    EXPECT_FALSE(stopped);
  }
  return out;
}

struct GoldenCase {
  const char* name;
  std::function<Packet*()> make;
  Bytes bytes;
  Decoded decoded;
};

std::vector<GoldenCase> GoldenCases()
{
  return {
      {"disconnect", [] { return new PacketDisconnect(2); }, {0x42, 0x00, 0, 0, 0, 2}, {kDisconnect, 2}},
      {"connect",
       [] { return new PacketConnect(2, "ab", 4096); },
       {0x42, 0x01, 0, 0, 0, 2, 0, 0, 0x10, 0x00, 0, 0, 0, 2, 'a', 'b'},
       {kConnect, 2, 4096, "ab"}},
      {"accept", [] { return new PacketAccept(4, "ok"); }, {0x42, 0x02, 0, 0, 0, 4, 0, 0, 0, 2, 'o', 'k'}, {kAccept, 4, 0, "ok"}},
      {"credit", [] { return new PacketCredit(4, 2048); }, {0x42, 0x03, 0, 0, 0, 4, 0, 0, 0x08, 0x00}, {kCredit, 4, 2048}},
      {"data", [] { return new PacketData(2, DataOf("xyz")); }, {0x42, 0x04, 0, 0, 0, 2, 0, 3, 'x', 'y', 'z'}, {kData, 2, 0, "xyz"}},
      {"soft close", [] { return new PacketSoftClose(6); }, {0x42, 0x05, 0, 0, 0, 6}, {kSoftClose, 6}},
      {"client hello",
       [] { return new PacketHello(kHelloStreamId, 0x43); },
       {0x42, 0x06, 0x54, 0x43, 0x4D, 0x53, 0x43},
       {kHello, kHelloStreamId, 0, "", 0x43}},
      {"ping request", [] { return new PacketPingRequest; }, {0x42, 0x07, 0x4B, 0x41, 0x50, 0x52}, {kPingRequest, kPingStreamId}},
      {"ping reply", [] { return new PacketPingReply(0x01020304); }, {0x42, 0x08, 1, 2, 3, 4}, {kPingReply, 0x01020304}},
      {"empty texts and data",
       [] { return new PacketConnect(8, "", 0); },
       {0x42, 0x01, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0},
       {kConnect, 8, 0, ""}},
      {"empty data", [] { return new PacketData(2, ScatterGather()); }, {0x42, 0x04, 0, 0, 0, 2, 0, 0}, {kData, 2, 0, ""}},
  };
}

} // namespace

TEST(TunnelPacketCodec, EveryPacketKindHasItsExactBytesAndDecodesBack)
{
  for (const auto& c : GoldenCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EncodeAll({c.make()}), c.bytes);
    auto decoded = DecodeAll(c.bytes);
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(decoded[0], c.decoded);
  }
}

TEST(TunnelPacketCodec, ByteAtATimeDecodingEqualsWholeDecoding)
{
  std::deque<Packet*> packets;
  std::vector<Decoded> expected;
  for (const auto& c : GoldenCases()) {
    packets.push_back(c.make());
    expected.push_back(c.decoded);
  }
  Bytes stream = EncodeAll(packets);
  EXPECT_EQ(DecodeAll(stream), expected);
  EXPECT_EQ(DecodeAll(stream, 1), expected);
  EXPECT_EQ(DecodeAll(stream, 5), expected);
}

TEST(TunnelPacketCodec, SmallPacketsShareOneEncodeCallAndAnEmptyQueueGivesNothing)
{
  EXPECT_TRUE(EncodeAll({}).empty());
  EncoderProtocol encoder;
  std::deque<Packet*> packets{new PacketCredit(2, 1), new PacketDisconnect(2), new PacketPingRequest};
  encoder.nextPacket = Feeder(packets);
  unsigned char* out = nullptr;
  std::uint32_t size = 0;
  EXPECT_EQ(encoder.Encode(out, size), 10u + 6u + 6u);
  EXPECT_EQ(out, encoder.staging.get());
  out = nullptr;
  EXPECT_EQ(encoder.Encode(out, size), 0u);
}

TEST(TunnelPacketCodec, TextAndDataLimits)
{
  const std::string text65536(65536, 't');
  const std::string text65537(65537, 't');
  // At the limit: encoded and decoded back whole.
  for (Packet* p : {static_cast<Packet*>(new PacketConnect(2, text65536, 1)), static_cast<Packet*>(new PacketAccept(2, text65536))}) {
    auto decoded = DecodeAll(EncodeAll({p}));
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(decoded[0].text.size(), 65536u);
  }
  std::vector<std::pair<std::uint32_t, std::uint32_t>> written;
  Bytes data = EncodeAll({new PacketData(2, DataOf(std::string(65535, 'd')))}, &written);
  EXPECT_EQ(data.size(), 6u + 2u + 65535u);
  EXPECT_EQ(written, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{2, 65535}}));

  struct Case {
    const char* name;
    std::function<Packet*()> make;
    const char* text;
  } cases[] = {
      {"connect 65537", [&] { return new PacketConnect(2, text65537, 1); }, "bad request size"},
      {"accept 65537", [&] { return new PacketAccept(2, text65537); }, "bad response size"},
      {"data 65536", [] { return new PacketData(2, DataOf(std::string(65536, 'd'))); },
       "packet data size exceeds protocol format"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ThrownText([&] { EncodeAll({c.make()}); }), c.text);
  }
}

TEST(TunnelPacketCodec, DecoderRefusesOversizedTextsAndCorruptHeaders)
{
  struct Case {
    const char* name;
    Bytes bytes;
    const char* text;
  } cases[] = {
      {"connect text 65537", {0x42, 0x01, 0, 0, 0, 2, 0, 0, 0, 0, 0, 1, 0, 1}, "bad request size"},
      {"accept text 65537", {0x42, 0x02, 0, 0, 0, 2, 0, 1, 0, 1}, "bad response size"},
      {"wrong marker", {0x43, 0x00, 0, 0, 0, 2}, "corrupt tunnel stream"},
      {"command 9", {0x42, 0x09, 0, 0, 0, 2}, "corrupt tunnel stream"},
      {"second packet corrupt", {0x42, 0x00, 0, 0, 0, 2, 0x42, 0xFF, 0, 0, 0, 2}, "corrupt tunnel stream"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ThrownText([&] { DecodeAll(c.bytes); }), c.text);
  }
}

TEST(TunnelPacketCodec, ReceiveBufferMustMatchThePayloadLength)
{
  DecoderProtocol decoder;
  decoder.receiveBuffer = [](std::uint32_t, std::uint16_t length, ScatterGather& data) {
    data.first.Set(new BufferStorage(length + 1), 0, length + 1);
  };
  Bytes bytes{0x42, 0x04, 0, 0, 0, 2, 0, 3, 'x', 'y', 'z'};
  bool stopped = false;
  EXPECT_EQ(ThrownText([&] { decoder.Decode(bytes.data(), static_cast<std::uint32_t>(bytes.size()), stopped); }),
            "bad buffer size");
  // After a reset the decoder reads a fresh packet.
  decoder.Reset();
  int delivered = 0;
  decoder.receiveBuffer = [](std::uint32_t, std::uint16_t length, ScatterGather& data) {
    data.first.Set(new BufferStorage(length), 0, length);
  };
  decoder.packetReceived = [&](Packet*) { ++delivered; };
  decoder.Decode(bytes.data(), static_cast<std::uint32_t>(bytes.size()), stopped);
  EXPECT_EQ(delivered, 1);
}

TEST(TunnelPacketCodec, WrappedPayloadIsOnePacketWithTheFirstSliceFirst)
{
  Ptr<BufferStorage> ring(new BufferStorage(8));
  std::copy_n("ABCDEFGH", 8, ring->bytes.get());
  ScatterGather data;
  data.first.Set(ring.get(), 6, 2);  // "GH" at the ring's end
  data.second.Set(ring.get(), 0, 3); // "ABC" from its start
  Bytes bytes = EncodeAll({new PacketData(2, std::move(data))});
  EXPECT_EQ(bytes, (Bytes{0x42, 0x04, 0, 0, 0, 2, 0, 5, 'G', 'H', 'A', 'B', 'C'}));
}

TEST(TunnelPacketCodec, SliceOutsideItsStorageIsRefused)
{
  Ptr<BufferStorage> storage(new BufferStorage(16));
  BufferSlice slice;
  slice.Set(storage.get(), 8, 8);
  EXPECT_EQ(storage->use_count(), 2u);
  EXPECT_EQ(ThrownText([&] { slice.Set(storage.get(), 9, 8); }), "out of range");
  EXPECT_EQ(slice.length, 8u);
}

TEST(TunnelPacketCodec, LargeTextIsHandedOutInPlace)
{
  // A piece longer than 8192 bytes leaves in place; the packet's header before it leaves first.
  EncoderProtocol encoder;
  std::deque<Packet*> packets{new PacketConnect(2, std::string(20000, 'r'), 1)};
  encoder.nextPacket = Feeder(packets);
  std::vector<std::uint32_t> sizes;
  std::vector<bool> inPlace;
  for (;;) {
    unsigned char* out = nullptr;
    std::uint32_t size = 0;
    std::uint32_t n = encoder.Encode(out, size);
    if (!n)
      break;
    sizes.push_back(n);
    inPlace.push_back(out != encoder.staging.get());
  }
  EXPECT_EQ(sizes, (std::vector<std::uint32_t>{14, 20000}));
  EXPECT_EQ(inPlace, (std::vector<bool>{false, true}));
}
