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

// Decodes bytes fed in pieces of step bytes (0: all at once). With takenWhole, whole data
// packets are offered to the owner before they are decoded as packets, and those of every
// stream but 9 are taken (and counted there).
std::vector<Decoded> DecodeAll(const Bytes& bytes, std::size_t step = 0, std::size_t* takenWhole = nullptr)
{
  DecoderProtocol decoder;
  std::vector<Decoded> out;
  if (takenWhole)
    decoder.dataArrived = [&out, takenWhole](std::uint32_t id, const unsigned char* payload, std::uint16_t length) {
      if (id == 9)
        return false;
      out.emplace_back(kData, id, 0, std::string(reinterpret_cast<const char*>(payload), length));
      ++*takenWhole;
      return true;
    };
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

namespace {

// What an encoder's owner offers next: a credit packet or a data payload.
struct Offered {
  bool data;
  std::uint32_t id;
  std::uint32_t size; // payload bytes, or the credit
};

std::string PayloadOf(const Offered& item, std::size_t index)
{
  std::string text(item.size, '\0');
  for (std::size_t i = 0; i < text.size(); ++i)
    text[i] = static_cast<char>('a' + (i + index) % 26);
  return text;
}

// Encodes the offered packets in order through the staging buffer; with straight, the owner
// copies each data payload that fits into the staging buffer itself (counted in taken).
Bytes EncodeOffered(const std::vector<Offered>& items, bool straight, std::size_t* taken = nullptr)
{
  EncoderProtocol encoder;
  std::size_t next = 0;
  encoder.nextPacket = [&]() -> Packet* {
    if (next == items.size())
      return nullptr;
    const std::size_t at = next++;
    if (!items[at].data)
      return new PacketCredit(items[at].id, items[at].size);
    return new PacketData(items[at].id, DataOf(PayloadOf(items[at], at)));
  };
  if (straight)
    encoder.takeData = [&](unsigned char* to, std::uint32_t limit, std::uint32_t& id) -> std::uint32_t {
      if (next == items.size() || !items[next].data || items[next].size > limit)
        return 0;
      const std::size_t at = next++;
      const std::string payload = PayloadOf(items[at], at);
      std::copy(payload.begin(), payload.end(), to);
      id = items[at].id;
      ++*taken;
      return items[at].size;
    };
  Bytes bytes;
  for (;;) {
    unsigned char* out = nullptr;
    std::uint32_t size = 0;
    const std::uint32_t n = encoder.Encode(out, size);
    if (n == 0)
      break;
    bytes.insert(bytes.end(), out, out + n);
  }
  return bytes;
}

} // namespace

// Payloads the owner copies straight into the staging buffer give the bytes their packets give:
// small payloads around the staging buffer's end, credit between them, payloads at and above the
// in-place bound (those are left to the packets) and the largest one.
TEST(TunnelPacketCodec, DataTakenStraightIntoTheStagingBufferHasItsPacketsBytes)
{
  std::vector<Offered> items{{false, 2, 4096}, {true, 2, 1}};
  for (int i = 0; i < 400; ++i) // 400 payloads of 320 bytes fill the 64 KB staging buffer twice
    items.push_back({true, static_cast<std::uint32_t>(2 + 2 * (i % 3)), 320});
  items.insert(items.end(), {{false, 4, 16384}, {true, 4, 8192}, {true, 4, 8193}, {true, 2, 65535}, {true, 6, 7},
                             {false, 6, 1}, {true, 2, 65000}, {true, 2, 8000}});
  std::size_t taken = 0;
  const Bytes straight = EncodeOffered(items, true, &taken);
  EXPECT_EQ(straight, EncodeOffered(items, false));
  EXPECT_GT(taken, 400u);
  EXPECT_LT(taken, items.size() - 3);
}

// Whole data packets the owner takes from the received bytes are the packets plain decoding
// gives, in the same order among the others, however the bytes are cut; a declined one (stream
// 9) and those cut by a piece's end are decoded as packets.
TEST(TunnelPacketCodec, WholeDataPacketsTakenFromTheBytesAreThePacketsDecodingGives)
{
  std::deque<Packet*> packets;
  for (int i = 0; i < 300; ++i) {
    packets.push_back(new PacketData(i % 5 == 4 ? 9 : 2, DataOf(std::string(1 + i * 7 % 320, char('a' + i % 26)))));
    if (i % 50 == 0)
      packets.push_back(new PacketCredit(2, 16384));
  }
  packets.push_back(new PacketData(2, DataOf(std::string(65535, 'L'))));
  packets.push_back(new PacketData(2, ScatterGather()));
  packets.push_back(new PacketDisconnect(2));
  const Bytes stream = EncodeAll(packets);
  const std::vector<Decoded> expected = DecodeAll(stream);
  ASSERT_EQ(expected.size(), 300u + 6u + 3u);
  for (std::size_t step : {0, 1, 7, 333, 4096, 65536}) {
    SCOPED_TRACE(testing::Message() << "pieces of " << step);
    std::size_t taken = 0;
    EXPECT_EQ(DecodeAll(stream, step, &taken), expected);
    if (step == 0) {
      EXPECT_EQ(taken, 240u + 1u); // all of stream 2, the empty one excepted
    }
    if (step == 1) {
      EXPECT_EQ(taken, 0u);
    }
  }
  // A corrupt header after packets taken whole still breaks the stream with its text.
  Bytes corrupt = stream;
  corrupt.insert(corrupt.end(), {0x42, 0x0A, 0, 0, 0, 2});
  std::size_t taken = 0;
  EXPECT_EQ(ThrownText([&] { DecodeAll(corrupt, 0, &taken); }), "corrupt tunnel stream");
}

TEST(TunnelPacketCodec, PayloadInPlaceIsHandedOutWithTheStagedBytesBeforeIt)
{
  EncoderProtocol encoder;
  std::deque<Packet*> packets{new PacketCredit(2, 1), new PacketData(2, DataOf(std::string(20000, 'd'))),
                              new PacketDisconnect(2)};
  encoder.nextPacket = Feeder(packets);
  unsigned char* out = nullptr;
  unsigned char* inPlace = nullptr;
  std::uint32_t size = 0, inPlaceLength = 0;
  // The credit and the data header staged, the payload from its own place, in one write.
  EXPECT_EQ(encoder.EncodeGathered(out, size, inPlace, inPlaceLength), 10u + 8u);
  EXPECT_EQ(out, encoder.staging.get());
  EXPECT_EQ(inPlaceLength, 20000u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(inPlace), inPlaceLength), std::string(20000, 'd'));
  EXPECT_EQ(encoder.EncodeGathered(out, size, inPlace, inPlaceLength), 6u);
  EXPECT_EQ(inPlaceLength, 0u);
  EXPECT_EQ(encoder.EncodeGathered(out, size, inPlace, inPlaceLength), 0u);
}
