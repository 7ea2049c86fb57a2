// Frames of message lists on a stream: exact bytes, limits, incremental decoding, buffer layout,
// in-place encoding, and the writer and both readers over an in-memory stream.
#include "RPC/MessageIo.h"
#include "RPC/tests/support/FakeStream.h"
#include "MultiStream/tests/support/Thrown.h"

#include <chrono>
#include <gtest/gtest.h>

using namespace rpc_test;

using multi_stream_test::ThrownText;

namespace {

// Stands in for a reader: keeps every delivered list, stopping after each like the slot reader.
struct ListSink {
  bool DeliverList(rpc::DecoderMessage<ListSink>& decoder)
  {
    decoder.FinishList();
    lists.push_back(ReadList(decoder.list));
    serial::MessageList::Free(decoder.list);
    return stopAfterEach ? false : true;
  }
  std::vector<std::vector<Bytes>> lists;
  bool stopAfterEach = false;
};

// Stands in for the writer: the list to send.
struct ListSource {
  serial::MessageList queuedList;
};

Bytes Encode(const std::vector<Bytes>& messages)
{
  ListSource source;
  source.queuedList = MakeList(messages);
  rpc::EncoderMessage<ListSource> encoder(4096);
  encoder.owner = &source;
  Bytes bytes;
  for (;;) {
    unsigned char* out = nullptr;
    std::uint32_t size = 0;
    std::uint32_t n = encoder.Encode(out, size);
    if (!n)
      return bytes;
    bytes.insert(bytes.end(), out, out + n);
  }
}

std::vector<std::vector<Bytes>> Decode(const Bytes& bytes, std::size_t step = 0)
{
  ListSink sink;
  rpc::DecoderMessage<ListSink> decoder(4096);
  decoder.owner = &sink;
  const std::size_t piece = step ? step : std::max<std::size_t>(bytes.size(), 1);
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    bool stopped = false;
    const auto n = std::min(piece, bytes.size() - at);
    EXPECT_EQ(decoder.Decode(bytes.data() + at, static_cast<std::uint32_t>(n), stopped), n);
  }
  return sink.lists;
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
  Bytes all;
  for (const auto& p : parts)
    all.insert(all.end(), p.begin(), p.end());
  return all;
}

} // namespace

TEST(MessageFraming, ListsHaveTheirExactFrames)
{
  const Bytes m254 = Filled(254), m255 = Filled(255);
  struct Case {
    const char* name;
    std::vector<Bytes> messages;
    Bytes bytes;
  } cases[] = {
      {"254 bytes", {m254}, Cat({{0xFE, 0xAA}, m254})},
      {"255 bytes", {m255}, Cat({{0xFF, 0xAA, 0, 0, 0, 0xFF}, m255})},
      {"empty message", {{}}, {0x00, 0xAA}},
      {"three messages", {{1}, {2, 2}, {3, 3, 3}}, {0x01, 0xAB, 1, 0x02, 0xAB, 2, 2, 0x03, 0xAA, 3, 3, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Encode(c.messages), c.bytes);
    EXPECT_EQ(Decode(c.bytes), std::vector<std::vector<Bytes>>{c.messages});
    EXPECT_EQ(Decode(c.bytes, 1), std::vector<std::vector<Bytes>>{c.messages});
  }
  // The long length form is accepted for any length.
  EXPECT_EQ(Decode({0xFF, 0xAA, 0, 0, 0, 5, 1, 2, 3, 4, 5}), (std::vector<std::vector<Bytes>>{{{1, 2, 3, 4, 5}}}));
}

TEST(MessageFraming, ByteAtATimeDecodingEqualsWholeForManyLists)
{
  Bytes stream;
  std::vector<std::vector<Bytes>> expected;
  for (std::size_t n : {0u, 1u, 254u, 255u, 40000u, 7u}) {
    std::vector<Bytes> list{Filled(n, static_cast<unsigned char>(n)), Filled(n / 2 + 1)};
    expected.push_back(list);
    Bytes frames = Encode(list);
    stream.insert(stream.end(), frames.begin(), frames.end());
  }
  EXPECT_EQ(Decode(stream), expected);
  EXPECT_EQ(Decode(stream, 1), expected);
  EXPECT_EQ(Decode(stream, 4097), expected);
}

TEST(MessageFraming, InvalidMarkerIsRefused)
{
  for (unsigned char marker : {0xAC, 0x00, 0xFF, 0x2A}) {
    SCOPED_TRACE(int(marker));
    EXPECT_EQ(ThrownText([&] { Decode({0x01, marker, 9}); }), "invalid message header");
  }
}

TEST(MessageFraming, LargeMessageFillsWholeBuffers)
{
  struct Keep {
    bool DeliverList(rpc::DecoderMessage<Keep>& d)
    {
      d.FinishList();
      list.swap(d.list);
      return false;
    }
    serial::MessageList list;
  } keep;
  rpc::DecoderMessage<Keep> keeper(4096);
  keeper.owner = &keep;
  Bytes frames = Encode({Filled(66000)});
  bool stopped = false;
  keeper.Decode(frames.data(), static_cast<std::uint32_t>(frames.size()), stopped);
  EXPECT_TRUE(stopped);
  std::vector<std::pair<std::uint32_t, int>> nodes;
  for (auto* n = keep.list.first; n; n = n->next)
    nodes.emplace_back(n->Size(), n->first);
  EXPECT_EQ(nodes, (std::vector<std::pair<std::uint32_t, int>>{{32768, 1}, {32768, 0}, {464, 0}}));
}

TEST(MessageFraming, LargeNodeIsHandedOutInPlaceAfterTheStagedHeader)
{
  ListSource source;
  serial::MessageList list;
  auto* node = serial::MessageList::Create(list);
  node->end = 9000;
  const unsigned char* inPlace = node->Data() + 4090;
  source.queuedList.swap(list);
  rpc::EncoderMessage<ListSource> encoder(4096);
  encoder.owner = &source;
  std::vector<std::pair<std::uint32_t, bool>> calls;
  for (;;) {
    unsigned char* out = nullptr;
    std::uint32_t size = 0;
    std::uint32_t n = encoder.Encode(out, size);
    calls.emplace_back(n, out == inPlace);
    if (!n)
      break;
  }
  EXPECT_EQ(calls, (std::vector<std::pair<std::uint32_t, bool>>{{4096, false}, {4910, true}, {0, false}}));
}

TEST(MessageReaders, WriterSendsFramesInOrderThroughPartialWrites)
{
  rpc::IoService io;
  rpc::Ptr<FakeStream> stream(new FakeStream(io));
  rpc::Ptr<rpc::MessageSlotWrite> writer(new rpc::MessageSlotWrite(stream, io, 4096));
  auto list = MakeList({{7, 8, 9}});
  boost::system::error_code result = boost::asio::error::would_block;
  writer->Write(list, [&](const boost::system::error_code& e) { result = e; });
  io.run();
  EXPECT_FALSE(result);
  EXPECT_EQ(stream->written, (Bytes{0x03, 0xAA, 7, 8, 9}));
  EXPECT_EQ(stream->writeCalls, std::vector<std::uint32_t>{5});
  EXPECT_TRUE(list.Empty());

  // A stream that takes 1000 bytes a call still gets every byte, in order.
  stream->written.clear();
  stream->writeLimit = 1000;
  auto big = MakeList({Filled(9000), Filled(300)});
  const Bytes expected = Encode({Filled(9000), Filled(300)});
  io.restart();
  writer->Write(big, [&](const boost::system::error_code& e) { result = e; });
  io.run();
  EXPECT_FALSE(result);
  EXPECT_EQ(stream->written, expected);

  // The stream's error reaches the handler.
  stream->writeError = boost::asio::error::connection_aborted;
  auto again = MakeList({{1}});
  io.restart();
  writer->Write(again, [&](const boost::system::error_code& e) { result = e; });
  io.run();
  EXPECT_EQ(result, boost::asio::error::connection_aborted);
}

TEST(MessageReaders, SlotReaderDeliversOneListPerReadAndKeepsTheRest)
{
  rpc::IoService io;
  rpc::Ptr<FakeStream> stream(new FakeStream(io));
  rpc::Ptr<rpc::MessageSlotRead> reader(new rpc::MessageSlotRead(stream, io, 4096));
  stream->Feed(Cat({Encode({{1}, {2, 2}}), Encode({{3}})}));
  std::vector<std::vector<Bytes>> got;
  boost::system::error_code error;
  auto take = [&](const boost::system::error_code& e, serial::MessageList& list) {
    error = e;
    got.push_back(ReadList(list));
  };
  reader->Read(take);
  io.run();
  EXPECT_EQ(got, (std::vector<std::vector<Bytes>>{{{1}, {2, 2}}}));
  EXPECT_EQ(stream->readCalls, 1);
  io.restart();
  reader->Read(take);
  io.run();
  EXPECT_EQ(got.back(), (std::vector<Bytes>{{3}}));
  EXPECT_EQ(stream->readCalls, 1); // served from the bytes already read

  // A broken frame fails the read through its handler.
  stream->Feed({0x01, 0xAC, 0});
  io.restart();
  reader->Read(take);
  io.run();
  EXPECT_EQ(error, rpc::FramingError());
  EXPECT_TRUE(got.back().empty());
}

TEST(MessageReaders, QueueReaderHoldsBackWhileTheWindowIsSpentAndResumesOnReturn)
{
  rpc::IoService io;
  rpc::Ptr<FakeStream> stream(new FakeStream(io));
  rpc::Ptr<rpc::MessageQueueRead> reader(new rpc::MessageQueueRead(stream, 65536, io, 4096));
  serial::MessageList list;
  EXPECT_EQ(reader->TryRead(list), boost::asio::error::would_block);

  // 20 lists of 4000 bytes: the window closes after the 17th (68000 > 65536).
  Bytes frames;
  for (int i = 0; i < 20; ++i) {
    Bytes one = Encode({Filled(4000, static_cast<unsigned char>(i))});
    frames.insert(frames.end(), one.begin(), one.end());
  }
  stream->Feed(frames);
  reader->Start();
  io.run();
  EXPECT_LE(reader->Window(), 0);
  EXPECT_FALSE(reader->Reading());
  EXPECT_FALSE(stream->ReadPending());
  std::vector<Bytes> taken;
  for (int i = 0; i < 8; ++i) {
    ASSERT_FALSE(reader->TryRead(list));
    taken.push_back(ReadList(list)[0]);
    serial::MessageList::Free(list);
  }
  // 32000 bytes taken: below half the window, no return yet.
  io.restart();
  io.run();
  EXPECT_FALSE(reader->Reading());
  ASSERT_FALSE(reader->TryRead(list));
  serial::MessageList::Free(list);
  io.restart();
  io.run(); // the window return resumes decoding and reading
  EXPECT_TRUE(stream->ReadPending());
  for (int i = 9; i < 20; ++i) {
    ASSERT_FALSE(reader->TryRead(list)) << i;
    EXPECT_EQ(ReadList(list)[0], Filled(4000, static_cast<unsigned char>(i)));
    serial::MessageList::Free(list);
  }
  EXPECT_EQ(taken[0], Filled(4000, 0));
  stream->Close();
  io.restart();
  io.run();
}

// A queue reader over a fake stream, read by a consumer as the streamed calls run one: woken, it
// takes every queued list and waits again.
struct CountingConsumer {
  explicit CountingConsumer(std::int32_t window) : reader(new rpc::MessageQueueRead(stream, window, io, 4096))
  {
    reader->Start();
    Wait();
    io.poll();
  }
  ~CountingConsumer()
  {
    stream->Close();
    io.restart();
    io.poll();
  }

  // The bytes at hand for the reader, and what the I/O service then runs.
  void Feed(const Bytes& bytes)
  {
    stream->Feed(bytes);
    io.restart();
    io.poll();
  }

  void Wait()
  {
    reader->AsyncWait([this](const boost::system::error_code& e) {
      if (e)
        return;
      serial::MessageList list;
      std::size_t n = 0;
      for (; !reader->TryRead(list); ++n) {
        taken.push_back(ReadList(list)[0]);
        serial::MessageList::Free(list);
      }
      listsPerWake.push_back(n);
      Wait();
    });
  }

  rpc::IoService io;
  rpc::Ptr<FakeStream> stream{new FakeStream(io)};
  rpc::Ptr<rpc::MessageQueueRead> reader;
  std::vector<std::size_t> listsPerWake;
  std::vector<Bytes> taken;
};

Bytes Frames(int count, std::size_t size)
{
  Bytes frames;
  for (int i = 0; i < count; ++i) {
    Bytes one = Encode({Filled(size, static_cast<unsigned char>(i))});
    frames.insert(frames.end(), one.begin(), one.end());
  }
  return frames;
}

TEST(MessageReaders, QueueReaderWakesItsConsumerOnceForTheListsAtHand)
{
  CountingConsumer consumer(1 << 20);
  // Ten lists whose bytes are all at hand take ten reads of the stream, and one wake.
  consumer.Feed(Frames(10, 4000));
  EXPECT_EQ(consumer.listsPerWake, (std::vector<std::size_t>{10}));
  EXPECT_GE(consumer.stream->readCalls, 10);

  // A lone list wakes the consumer as soon as it is queued.
  consumer.Feed(Encode({{7}}));
  EXPECT_EQ(consumer.listsPerWake, (std::vector<std::size_t>{10, 1}));
  ASSERT_EQ(consumer.taken.size(), 11u);
  EXPECT_EQ(consumer.taken[9], Filled(4000, 9));
  EXPECT_EQ(consumer.taken[10], (Bytes{7}));
}

TEST(MessageReaders, QueueReaderWakesItsConsumerWithinALongFlow)
{
  CountingConsumer consumer(65536);
  // Twelve lists of 4000 bytes at hand: 48 KB within the window, three quarters of it. The
  // consumer is woken each time a quarter of the window is queued, not only at the end.
  consumer.Feed(Frames(12, 4000));
  ASSERT_EQ(consumer.taken.size(), 12u);
  EXPECT_GE(consumer.listsPerWake.size(), 3u);
  for (std::size_t n : consumer.listsPerWake)
    EXPECT_LE(n, 5u);
  EXPECT_EQ(consumer.taken[11], Filled(4000, 11));
}

TEST(MessageReaders, QueueReaderWaitsForTheNextListAndKeepsItsError)
{
  rpc::IoService io;
  rpc::Ptr<FakeStream> stream(new FakeStream(io));
  rpc::Ptr<rpc::MessageQueueRead> reader(new rpc::MessageQueueRead(stream, 65536, io, 4096));
  reader->Start();
  std::vector<boost::system::error_code> waits;
  reader->AsyncWait([&](const boost::system::error_code& e) { waits.push_back(e); });
  io.run_for(std::chrono::milliseconds(0));
  io.restart();
  io.poll();
  EXPECT_TRUE(waits.empty());
  stream->Feed(Encode({{5}}));
  stream->End(boost::asio::error::eof);
  io.restart();
  io.poll();
  ASSERT_EQ(waits.size(), 1u);
  EXPECT_FALSE(waits[0]);
  const int reads = stream->readCalls;
  // The list queued before the error is still taken; then the wait ends at once with the error.
  serial::MessageList list;
  EXPECT_FALSE(reader->TryRead(list));
  serial::MessageList::Free(list);
  reader->AsyncWait([&](const boost::system::error_code& e) { waits.push_back(e); });
  io.restart();
  io.poll();
  ASSERT_EQ(waits.size(), 2u);
  EXPECT_EQ(waits[1], boost::asio::error::eof);
  EXPECT_EQ(reader->TryRead(list), boost::asio::error::would_block);
  EXPECT_EQ(stream->readCalls, reads);
}

TEST(MessageReaders, ListAboveTheSizeLimitFailsTheReader)
{
  rpc::IoService io;
  rpc::Ptr<FakeStream> stream(new FakeStream(io));
  rpc::Ptr<rpc::MessageQueueRead> reader(new rpc::MessageQueueRead(stream, 65536, io, 4096, 10000));
  reader->Start();
  boost::system::error_code waited;
  reader->AsyncWait([&](const boost::system::error_code& e) { waited = e; });
  // Two messages of 6000 bytes in one list: 12000 bytes, above the reader's limit.
  stream->Feed({0xFF, 0xAB, 0, 0, 0x17, 0x70});
  stream->Feed(Filled(6000));
  stream->Feed({0xFF, 0xAA, 0, 0, 0x17, 0x70});
  io.poll();
  EXPECT_EQ(waited, rpc::FramingError());
}
