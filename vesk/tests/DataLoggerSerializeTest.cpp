// The data logger's event serialisers: the plain one and the compressing one over it.
#include "vesk/DataLoggerCore/Event.h"
#include "vesk/DataLoggerCore/SerializeEventBinary.h"
#include "vesk/DataLoggerCore/SerializeEventCompress.h"

#include "vesk/tests/support/DataLoggerBytes.h"
#include "RPC/StreamBufferMessage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace qelv_vesk::test;
using Exception = serial::StreamBuffer<unsigned char>::StreamException;
using data_logger::core::Event;

// One serialiser serves all the writes and reads of a test, because its zlib stream runs on from
// event to event: an output depends on the ones before it, and has to be read in the same order.
// BeginWrite and BeginRead start a new stream, each for its own direction.
struct Compressing : ::testing::Test {
  data_logger::core::SerializeEventCompress serializer{std::make_shared<data_logger::core::SerializeEventBinary>()};

  // One event written into a message list of its own, as the publishers send it.
  Bytes WriteOne(const std::string& payload)
  {
    serial::MessageList list;
    serial::StreamBufferWriteMessage<unsigned char> stream(list);
    serializer.Write(stream, Event(payload));
    return ListBytes(list);
  }
  std::string ReadOne(const Bytes& bytes)
  {
    serial::StreamBufferReadMemory<unsigned char> stream(bytes.data(), bytes.data() + bytes.size());
    // Starts with a text of its own, so a Read that left the payload alone or added to it would
    // show in the result.
    Event event("old");
    serializer.Read(stream, event);
    EXPECT_EQ(stream.readPos, stream.readEnd) << "the event's bytes are all taken from the stream";
    return event.Payload();
  }
};

// The end of an empty stored block, with which zlib closes a sync flush: the length 0 and its
// complement. With it all the bits of an event are out, and the receiver can decode the event
// without waiting for the next.
const Bytes kSyncMarker = {0x00, 0x00, 0xFF, 0xFF};

bool EndsWithSyncMarker(const Bytes& bytes)
{
  // The size is checked first, as end() - 4 would lie before the start of a shorter output.
  return bytes.size() >= 4 && Bytes(bytes.end() - 4, bytes.end()) == kSyncMarker;
}

TEST(PlainSerializer, PayloadTravelsByteForByte)
{
  data_logger::core::SerializeEventBinary serializer;
  serial::MessageList list;
  {
    serial::StreamBufferWriteMessage<unsigned char> stream(list);
    serializer.Write(stream, Event(""));
    EXPECT_EQ(stream.writePos, stream.writeBegin) << "an empty payload writes nothing";
    // The length is given because the text holds a zero byte, at which a plain C string would end.
    serializer.Write(stream, Event(std::string("a\0b", 3)));
  }
  EXPECT_EQ(ListBytes(list), (Bytes{'a', 0, 'b'}));

  Event event("replaced");
  serial::StreamBufferReadMessage<unsigned char> reader(list);
  serializer.Read(reader, event);
  EXPECT_EQ(event.Payload(), std::string("a\0b", 3));
  serializer.Read(reader, event);
  EXPECT_EQ(event.Payload(), "") << "an empty stream gives an empty payload";
}

TEST_F(Compressing, OneHeaderPerSequenceAndEveryEventEndsWithASyncFlush)
{
  const Bytes first = WriteOne("position 1");
  const Bytes second = WriteOne("position 2");
  ASSERT_GE(first.size(), 6u);
  EXPECT_EQ(first[0], 0x78);
  EXPECT_EQ(first[1], 0x9C);
  // The second event goes on in the same zlib stream, and the header is written once per stream.
  EXPECT_NE(second[0], 0x78);
  EXPECT_TRUE(EndsWithSyncMarker(first));
  EXPECT_TRUE(EndsWithSyncMarker(second));

  serializer.BeginWrite();
  const Bytes third = WriteOne("position 3");
  EXPECT_EQ(third[0], 0x78) << "a new sequence starts a new zlib stream";
  EXPECT_EQ(Inflate(third), AsBytes("position 3"));
}

TEST_F(Compressing, ConcatenatedOutputsInflateToThePayloadsButALaterOneAloneDoesNot)
{
  const std::vector<std::string> payloads = {"alpha", std::string(20000, 'x'), "gamma"};
  Bytes all;
  Bytes last;
  for (const auto& p : payloads) {
    last = WriteOne(p);
    all.insert(all.end(), last.begin(), last.end());
  }
  EXPECT_EQ(Inflate(all), AsBytes(payloads[0] + payloads[1] + payloads[2]));
  // Without the header and the data before it, the last output is no stream of its own.
  EXPECT_THROW(Inflate(last), Exception);
}

TEST_F(Compressing, EmptyEventIsAHeaderAndSyncFlushFirstAndThrowsLater)
{
  serializer.BeginWrite(); // a fresh serialiser finishes an empty stream into its scratch area
  EXPECT_EQ(WriteOne(""), (Bytes{0x78, 0x9C, 0x00, 0x00, 0x00, 0xFF, 0xFF}));
  // Nothing was added since the last sync flush, and zlib reports a repeated flush without input
  // as an error, which arrives here as an exception.
  EXPECT_THROW(WriteOne(""), Exception);
  // The publishers end the connection then; a new sequence is clean again.
  serializer.BeginWrite();
  EXPECT_EQ(Inflate(WriteOne("after")), AsBytes("after"));
}

TEST_F(Compressing, ReadsEachEventOfASequenceAsItArrives)
{
  const std::vector<std::string> payloads = {"one", "three", std::string(40000, 'y')};
  std::vector<Bytes> written;
  for (const auto& p : payloads)
    written.push_back(WriteOne(p));
  // The third payload is much larger than the others, so one read has to gather output well beyond
  // the size of its input.
  serializer.BeginRead();
  for (std::size_t i = 0; i < payloads.size(); ++i)
    EXPECT_EQ(ReadOne(written[i]), payloads[i]);

  // A new read sequence expects a new zlib header.
  serializer.BeginWrite();
  const Bytes again = WriteOne("again");
  serializer.BeginRead();
  EXPECT_EQ(ReadOne(again), "again");
}

} // namespace
