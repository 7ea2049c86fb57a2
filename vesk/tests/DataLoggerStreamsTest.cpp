// The data logger's byte streams: the deflating stream, the proxy, the fixed memory writer and the
// queue writer of request streams.
#include "vesk/DataLoggerCore/MessageQueueWrite.h"
#include "vesk/DataLoggerCore/StreamBufferDeflate.h"
#include "vesk/DataLoggerCore/StreamBufferProxy.h"
#include "vesk/DataLoggerCore/StreamBufferWriteMemory.h"
#include "vesk/tests/support/FakeRequest.h"

#include "vesk/tests/support/DataLoggerBytes.h"
#include "RPC/StreamBufferMessage.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <vector>

namespace {

using namespace qelv_vesk::test;
using Exception = serial::StreamBuffer<unsigned char>::StreamException;

// The area is declared before the stream because members are initialised in declaration order and
// the stream is built on the area's pointer and size. Written() copies only the prefix the stream
// reports as written, so the unused tail of the area never enters a comparison.
struct MemoryTarget {
  explicit MemoryTarget(std::size_t size = 4096) : area(size), stream(area.data(), area.size()) {}
  Bytes Written() const { return Bytes(area.begin(), area.begin() + stream.Written()); }
  Bytes area;
  serial::StreamBufferWriteMemory<unsigned char> stream;
};

// Fully determined by n: the seed is fixed, so two calls with the same n give equal bytes. Tests
// rely on this when they call it again to get the expected value. The bytes are limited to the
// seven letters 'a' to 'g', which keeps them compressible.
Bytes Pattern(std::size_t n)
{
  Bytes bytes(n);
  std::uint32_t x = 12345;
  for (auto& b : bytes) {
    // Unsigned arithmetic wraps by definition, so the overflow is harmless. The next line uses the
    // upper half because the low bits of such a generator repeat after short periods.
    x = x * 1103515245u + 12345u;
    b = static_cast<unsigned char>((x >> 16) % 7 + 'a');
  }
  return bytes;
}

// Builds a list holding a single node. The size must fit the node's data area, since nothing here
// checks it; the largest used below is 20480.
serial::MessageList OneNodeList(std::uint32_t size, unsigned char fill = 0x5A)
{
  serial::MessageList list;
  serial::MessageListNode* node = serial::MessageList::Create(list);
  std::fill_n(node->Data(), size, fill);
  // Moving end is what makes the filled bytes count as content of the node.
  node->end = size;
  return list;
}

TEST(DeflateStream, SyncOfANewStreamWritesHeaderAndEmptyStoredBlock)
{
  MemoryTarget target;
  serial::StreamBufferDeflate deflater(target.stream);
  deflater.Sync(false);
  EXPECT_EQ(target.Written(), (Bytes{0x78, 0x9C, 0x00, 0x00, 0x00, 0xFF, 0xFF}));
  // With nothing written since the last sync there is no progress to make, and that is expected to
  // surface as an exception, not as a second marker.
  EXPECT_THROW(deflater.Sync(false), Exception);
}

TEST(DeflateStream, FinishWithResetWritesEightBytesAndStartsANewStream)
{
  MemoryTarget target;
  serial::StreamBufferDeflate deflater(target.stream);
  deflater.Finish(true);
  Bytes first = target.Written();
  // Two header bytes, two for an empty final block and four for the checksum, which starts at 1
  // and is stored high byte first.
  ASSERT_EQ(first.size(), 8u);
  EXPECT_EQ(first[0], 0x78);
  EXPECT_EQ(first[1], 0x9C);
  EXPECT_EQ(Bytes(first.end() - 4, first.end()), (Bytes{0x00, 0x00, 0x00, 0x01})); // Adler-32 of nothing
  EXPECT_TRUE(Inflate(first).empty());

  deflater.Write("abc", 3);
  deflater.Sync(false);
  Bytes all = target.Written();
  // The first stream took bytes 0 to 7, so a fresh header at index 8 shows that the reset began a
  // new stream instead of continuing the old one.
  EXPECT_EQ(all[8], 0x78);
  EXPECT_EQ(Inflate(Bytes(all.begin() + 8, all.end())), (Bytes{'a', 'b', 'c'}));
}

TEST(DeflateStream, LargeInputCrossesWindowsAndTargetBuffers)
{
  const Bytes input = Pattern(200000);
  // Declared outside the block so that it outlives both streams and is read only after they are
  // gone.
  serial::MessageList list;
  {
    serial::StreamBufferWriteMessage<unsigned char> message(list);
    serial::StreamBufferDeflate deflater(message);
    deflater.Write(input.data(), input.size());
    // Finish must come before the message's Sync: it emits the last block and the checksum, which
    // the message then has to hand on to the list.
    deflater.Finish(false);
    message.Sync(true);
  }
  EXPECT_EQ(Inflate(ListBytes(list)), input);
}

TEST(DeflateStream, SyncThatExactlyFillsTheTargetAsksForNoMoreRoom)
{
  // Header and marker are 7 bytes; a target of 7 cannot grow, so a second marker would throw.
  MemoryTarget exact(7);
  serial::StreamBufferDeflate deflater(exact.stream);
  deflater.Sync(false);
  EXPECT_EQ(exact.Written(), (Bytes{0x78, 0x9C, 0x00, 0x00, 0x00, 0xFF, 0xFF}));

  // The same with data: the room is what a first, roomy run of the same bytes produced.
  const Bytes input = Pattern(3000);
  MemoryTarget roomy;
  {
    serial::StreamBufferDeflate sizing(roomy.stream);
    sizing.Write(input.data(), input.size());
    sizing.Sync(false);
  }
  // Works because deflating the same input with the same calls gives the same output, so the first
  // run's length is exactly the room needed here.
  MemoryTarget fitted(roomy.Written().size());
  serial::StreamBufferDeflate fitting(fitted.stream);
  fitting.Write(input.data(), input.size());
  fitting.Sync(false);
  EXPECT_EQ(fitted.Written(), roomy.Written());
  EXPECT_EQ(Inflate(fitted.Written()), input);
}

TEST(DeflateStream, TargetWithoutRoomThrows)
{
  // Four bytes hold the header and only two of the marker's five bytes.
  MemoryTarget target(4);
  serial::StreamBufferDeflate deflater(target.stream);
  EXPECT_THROW(deflater.Sync(false), Exception);
}

TEST(WriteMemoryStream, AcceptsItsSizeAndThrowsOnTheNextByte)
{
  MemoryTarget target(64);
  const Bytes bytes = Pattern(64);
  target.stream.Write(bytes.data(), bytes.size());
  EXPECT_EQ(target.Written(), bytes);
  const unsigned char one = 1;
  EXPECT_THROW(target.stream.Write(&one, 1), Exception);
}

TEST(ProxyStream, HandsWrittenAndReadPositionsBackToItsTarget)
{
  MemoryTarget target(16);
  serial::StreamBufferProxy<unsigned char> proxy;
  // Once bound, the proxy keeps its own position; the target's position moves only when the proxy
  // syncs. That is why the target still reports 0 after the first write and 5 after Sync.
  proxy.Bind(target.stream);
  proxy.Write("hello", 5);
  EXPECT_EQ(target.stream.Written(), 0u);
  proxy.Sync(true);
  EXPECT_EQ(target.stream.Written(), 5u);
  proxy.Write("world", 5);
  proxy.Unbind();
  EXPECT_EQ(target.stream.Written(), 5u) << "bytes not synced stay with the proxy";
  // Without a target both calls answer 0 instead of throwing.
  EXPECT_EQ(proxy.Refill(), 0u);
  EXPECT_EQ(proxy.Flush(), 0u);

  // Writing past the target's window asks the target to flush, which it cannot.
  proxy.Bind(target.stream);
  // Only "hello" was taken over, so 11 of the 16 bytes are left and 12 is one too many.
  EXPECT_THROW(proxy.Write("0123456789ab", 12), Exception);

  const Bytes source = {1, 2, 3, 4, 5, 6};
  serial::StreamBufferReadMemory<unsigned char> reader(source.data(), source.data() + source.size());
  serial::StreamBufferProxy<unsigned char> readProxy;
  readProxy.Bind(reader);
  unsigned char two[2];
  readProxy.Read(two, 2);
  readProxy.SyncRead();
  // The sync moved the reader past 1 and 2. The next pair, 3 and 4, is read without a sync, so
  // after Unbind the reader itself still delivers 3.
  EXPECT_EQ(reader.readPos, source.data() + 2);
  readProxy.Read(two, 2);
  readProxy.Unbind();
  unsigned char next = 0;
  reader.Read(&next, 1);
  EXPECT_EQ(next, 3) << "reads not synced are not taken from the target";
}

TEST(ProxyStream, RefillMovesTheTargetOnToItsNextWindow)
{
  serial::MessageList list;
  {
    serial::StreamBufferWriteMessage<unsigned char> writer(list);
    const Bytes bytes = Pattern(40000); // two buffers
    // There is no explicit Sync, so the test depends on the bytes being in the list once the
    // writer has left its scope.
    writer.Write(bytes.data(), bytes.size());
  }
  serial::StreamBufferReadMessage<unsigned char> message(list);
  serial::StreamBufferProxy<unsigned char> proxy;
  proxy.Bind(message);
  Bytes all(40000);
  proxy.Read(all.data(), all.size());
  EXPECT_EQ(all, Pattern(40000));
  // Zero is also the answer at the end of the data, when the target has no further window.
  EXPECT_EQ(proxy.Refill(), 0u);
}

// ---- queue writer ---------------------------------------------------------------------------

struct QueueWriter : ::testing::Test {
  rpc::IoService io;
  // Built on io, so it has to be declared after it; it is also destroyed first.
  rpc::Ptr<qelv_vesk::test::FakeRequest> request{new qelv_vesk::test::FakeRequest(io)};

  // The length is the upper bound for a single write to the request, as the first test checks
  // against writeCalls.
  rpc::Ptr<rpc::MessageQueueWrite> Writer(std::int32_t credit = 16384, std::uint32_t length = 4096)
  {
    return new rpc::MessageQueueWrite(request, credit, io, length);
  }
  void Run()
  {
    // An io service that ran out of work stays stopped, and poll would then return without running
    // anything. Restarting first lets a test call Run repeatedly.
    io.restart();
    io.poll();
  }
};

TEST_F(QueueWriter, CreditGoesNegativeThenComesBackWhenTheEncoderTakesTheMessage)
{
  auto writer = Writer();
  serial::MessageList big = OneNodeList(20480);
  // A push needs credit left, not enough credit for the whole list: 16384 - 20480 gives -4096, and
  // only the following push is refused.
  EXPECT_FALSE(writer->Push(big));
  EXPECT_TRUE(big.Empty());
  EXPECT_EQ(writer->Credit(), -4096);
  serial::MessageList next = OneNodeList(10);
  EXPECT_EQ(writer->Push(next).value(), 10035);
  EXPECT_FALSE(next.Empty()) << "a refused list stays with the caller";
  Run();
  // Taken bytes are given back once they reach half the credit. 20480 is above 8192, so they
  // return immediately, while the 10 bytes pushed next stay outstanding and leave 16374.
  EXPECT_EQ(writer->Credit(), 16384) << "the 20480 bytes came back at once";
  EXPECT_FALSE(writer->Push(next));
  Run();
  EXPECT_EQ(writer->Credit(), 16374) << "10 bytes are less than half the credit: not given back yet";
  // Frames: 6-byte header for 20480 bytes, 2-byte header for 10.
  ASSERT_EQ(request->written.size(), 6u + 20480 + 2 + 10);
  // The long form carries the length in its last four bytes, high byte first: 0x00005000 is 20480.
  // A short message has its length in the first byte instead.
  EXPECT_EQ(Bytes(request->written.begin(), request->written.begin() + 6), (Bytes{0xFF, 0xAA, 0x00, 0x00, 0x50, 0x00}));
  for (auto length : request->writeCalls)
    EXPECT_LE(length, 4096u);
}

TEST_F(QueueWriter, WaitForSpaceCallsAtOnceOrKeepsOnlyTheLatestHandler)
{
  auto writer = Writer();
  int calls = 0;
  writer->AsyncWaitSpace([&](const boost::system::error_code& e) {
    EXPECT_FALSE(e);
    ++calls;
  });
  // Credit is available, so the handler ran inside the call, before any Run.
  EXPECT_EQ(calls, 1);

  serial::MessageList big = OneNodeList(20000);
  // 16384 - 20000 leaves -3616, so the handlers below have to wait.
  ASSERT_FALSE(writer->Push(big));
  bool first = false;
  int second = 0;
  writer->AsyncWaitSpace([&](const boost::system::error_code&) { first = true; });
  writer->AsyncWaitSpace([&](const boost::system::error_code& e) {
    EXPECT_FALSE(e);
    ++second;
  });
  Run();
  // The replaced handler is dropped silently; it is not even called with an error.
  EXPECT_FALSE(first);
  EXPECT_EQ(second, 1);
}

TEST_F(QueueWriter, WriteErrorIsReportedToLaterPushesAndTheWaitingHandler)
{
  request->writeError = boost::system::error_code(10052, boost::system::system_category());
  auto writer = Writer(100);
  serial::MessageList big = OneNodeList(300);
  ASSERT_FALSE(writer->Push(big));
  boost::system::error_code waited;
  writer->AsyncWaitSpace([&](const boost::system::error_code& e) { waited = e; });
  // The credit came back when the encoder took the list, before the write failed.
  Run();
  EXPECT_FALSE(waited);
  serial::MessageList more = OneNodeList(5);
  // Credit is positive again at this point, so the refusal comes from the remembered write error
  // alone.
  EXPECT_EQ(writer->Push(more).value(), 10052);
  boost::system::error_code after;
  writer->AsyncWaitSpace([&](const boost::system::error_code& e) { after = e; });
  // A wait after the failure is answered at once with the same error; no Run is needed.
  EXPECT_EQ(after.value(), 10052);
}

TEST_F(QueueWriter, PushWithoutCreditAfterAWriteErrorAnswersTheError)
{
  request->writeError = boost::system::error_code(10060, boost::system::system_category());
  auto writer = Writer(100);
  serial::MessageList first = OneNodeList(300);
  ASSERT_FALSE(writer->Push(first));
  // The writer takes the list (its credit comes back) and starts its write; before the write
  // completes another push uses the credit up again.
  io.restart();
  // Exactly one handler may run here. Run would also complete the write, and the error would then
  // be known before the second push.
  ASSERT_EQ(io.run_one(), 1u);
  serial::MessageList second = OneNodeList(300);
  ASSERT_FALSE(writer->Push(second));
  // The credit was back at 100, so the second list of 300 bytes brings it to -200.
  EXPECT_LE(writer->Credit(), 0);
  Run();
  serial::MessageList third = OneNodeList(5);
  // Both reasons to refuse hold now, no credit and a failed write, and the error has to win; a
  // caller told would-block would go on waiting for space.
  EXPECT_EQ(writer->Push(third).value(), 10060) << "the write error, not would-block";
  EXPECT_FALSE(third.Empty());
  EXPECT_EQ(request->writeCalls.size(), 1u) << "a failed writer writes no more";
}

TEST_F(QueueWriter, EmptyListClosesTheStreamAfterWhatWasQueuedBefore)
{
  auto writer = Writer();
  serial::MessageList a = OneNodeList(3, 'a');
  // A list without nodes serves as the end mark. It queues like any other list, so the close
  // happens only after the bytes of a are written.
  serial::MessageList end;
  ASSERT_FALSE(writer->Push(a));
  ASSERT_FALSE(writer->Push(end));
  EXPECT_EQ(request->closes, 0);
  Run();
  EXPECT_EQ(request->written, (Bytes{3, 0xAA, 'a', 'a', 'a'}));
  EXPECT_EQ(request->closes, 1);
}

TEST_F(QueueWriter, SmallMessagesShareOneWrite)
{
  auto writer = Writer();
  for (int i = 0; i < 5; ++i) {
    serial::MessageList m = OneNodeList(4, static_cast<unsigned char>('0' + i));
    ASSERT_FALSE(writer->Push(m));
  }
  // All five lists are queued before the writer first runs, so it can gather them: each frame is 2
  // + 4 bytes, and the 30 bytes fit well within one write of 4096.
  Run();
  EXPECT_EQ(request->written.size(), 5u * 6);
  EXPECT_EQ(request->writeCalls.size(), 1u);
}

} // namespace
