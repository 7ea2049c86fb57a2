#include "RPC/MessageList.h"
#include "RPC/StreamBuffer.h"
#include "RPC/StreamBufferMessage.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

using serial::MessageList;
using serial::MessageListNode;
using Stream = serial::StreamBuffer<unsigned char>;

namespace {

std::vector<unsigned char> Pattern(std::size_t n, unsigned seed = 1)
{
  std::vector<unsigned char> bytes(n);
  for (std::size_t i = 0; i < n; ++i)
    bytes[i] = static_cast<unsigned char>((i * 31 + seed * 7) ^ (i >> 8));
  return bytes;
}

// A stream that counts its refills and never has data.
class CountingStream : public Stream {
public:
  std::size_t Refill() override
  {
    ++refills;
    return 0;
  }
  std::size_t Flush() override
  {
    ++flushes;
    return 0;
  }
  int refills = 0;
  int flushes = 0;
};

std::vector<unsigned char> ReadAll(MessageListNode* first, std::size_t n)
{
  serial::StreamBufferReadMessage<unsigned char> reader(first);
  std::vector<unsigned char> out(n);
  reader.Read(out.data(), n);
  return out;
}

} // namespace

TEST(SerialStream, ZeroByteTransfersNeverTouchTheVirtualOperations)
{
  CountingStream stream;
  unsigned char byte = 0;
  stream.Read(&byte, 0);
  stream.Write(&byte, 0);
  EXPECT_EQ(stream.refills, 0);
  EXPECT_EQ(stream.flushes, 0);
  EXPECT_THROW(stream.Read(&byte, 1), Stream::StreamException);
  EXPECT_THROW(stream.Write(&byte, 1), Stream::StreamException);
  EXPECT_EQ(stream.refills, 1);
  EXPECT_EQ(stream.flushes, 1);
}

TEST(SerialStream, MemoryReaderDeliversItsBlockThenThrows)
{
  const unsigned char block[4] = {1, 2, 3, 4};
  serial::StreamBufferReadMemory<unsigned char> reader(block, block + 4);
  unsigned char out[4] = {};
  reader.Read(out, 3);
  reader.Read(out + 3, 1);
  EXPECT_EQ(0, std::memcmp(out, block, 4));
  EXPECT_THROW(reader.Read(out, 1), Stream::StreamException);
  // A read that runs out part-way keeps what it consumed.
  serial::StreamBufferReadMemory<unsigned char> again(block, block + 4);
  unsigned char five[5];
  EXPECT_THROW(again.Read(five, 5), Stream::StreamException);
  EXPECT_EQ(again.readPos, again.readEnd);
}

TEST(SerialStream, SkipPassesOverBytesAndThrowsAtTheEnd)
{
  const unsigned char block[6] = {1, 2, 3, 4, 5, 6};
  serial::StreamBufferReadMemory<unsigned char> reader(block, block + 6);
  reader.Skip(4);
  unsigned char out = 0;
  reader.Read(&out, 1);
  EXPECT_EQ(out, 5);
  EXPECT_THROW(reader.Skip(2), Stream::StreamException);
}

TEST(MessageList, CreateReplacesEveryNodeWithOneEmptyNode)
{
  MessageList list;
  MessageList::Free(list); // an empty list stays empty
  EXPECT_TRUE(list.Empty());
  {
    serial::StreamBufferWriteMessage<unsigned char> writer(list);
    auto bytes = Pattern(40000);
    writer.Write(bytes.data(), bytes.size());
  }
  ASSERT_NE(list.first->next, nullptr);
  MessageListNode* node = MessageList::Create(list);
  EXPECT_EQ(node, list.first);
  EXPECT_EQ(node->begin, 0u);
  EXPECT_EQ(node->end, 0u);
  EXPECT_EQ(node->first, 1);
  EXPECT_EQ(node->next, nullptr);
  EXPECT_EQ(node->buffer->capacity, 32768u);
  EXPECT_EQ(node->buffer->use_count(), 1u);
}

TEST(MessageList, MovingAListExchangesNodesWithoutCopying)
{
  MessageList a;
  MessageListNode* node = MessageList::Create(a);
  MessageList b(std::move(a));
  EXPECT_TRUE(a.Empty());
  EXPECT_EQ(b.first, node);
  MessageList c;
  swap(b, c);
  EXPECT_EQ(c.first, node);
  EXPECT_TRUE(b.Empty());
}

TEST(MessageWriter, FortyThousandBytesFillOneBufferAndStartAnother)
{
  MessageList list;
  MessageList::Create(list);
  auto bytes = Pattern(40000);
  {
    serial::StreamBufferWriteMessage<unsigned char> writer(list);
    writer.Write(bytes.data(), bytes.size());
  }
  ASSERT_NE(list.first, nullptr);
  ASSERT_NE(list.first->next, nullptr);
  EXPECT_EQ(list.first->end, 32768u);
  EXPECT_EQ(list.first->next->end, 7232u);
  EXPECT_EQ(list.first->next->first, 0);
  EXPECT_EQ(list.first->next->next, nullptr);
  EXPECT_EQ(list.MessageCount(), 1u);
  EXPECT_EQ(ReadAll(list.first, bytes.size()), bytes);
}

TEST(MessageWriter, StartsAtTheNodesBeginOffset)
{
  MessageList list;
  MessageListNode* node = MessageList::Create(list);
  std::memset(node->buffer->data, 0xEE, 200);
  node->begin = 100;
  node->end = 150;
  {
    serial::StreamBufferWriteMessage<unsigned char> writer(list);
    const unsigned char bytes[3] = {1, 2, 3};
    writer.Write(bytes, 3);
  }
  EXPECT_EQ(node->buffer->data[99], 0xEE);
  EXPECT_EQ(node->buffer->data[100], 1);
  EXPECT_EQ(node->buffer->data[102], 3);
  // The committed end never shrinks below what the node held.
  EXPECT_EQ(node->end, 150u);
}

TEST(MessageWriter, NeverWritesIntoTheFollowingMessage)
{
  MessageList list;
  MessageListNode* node = MessageList::Create(list);
  node->end = 32760; // nearly full
  auto* second = new MessageListNode;
  second->buffer = new serial::MessageBufferFixed;
  second->first = 1;
  second->end = 4;
  std::memcpy(second->buffer->data, "keep", 4);
  node->next = second;
  node->begin = 32760;
  {
    serial::StreamBufferWriteMessage<unsigned char> writer(list);
    auto bytes = Pattern(20);
    writer.Write(bytes.data(), bytes.size());
  }
  ASSERT_NE(node->next, second);
  EXPECT_EQ(node->next->first, 0);
  EXPECT_EQ(node->next->end, 12u);
  EXPECT_EQ(node->next->next, second);
  EXPECT_EQ(std::memcmp(second->buffer->data, "keep", 4), 0);
  EXPECT_EQ(list.MessageCount(), 2u);
  EXPECT_EQ(MessageList::NextMessage(list.first), second);
}

TEST(MessageReader, StopsAtTheNextMessage)
{
  MessageList list;
  MessageListNode* node = MessageList::Create(list);
  node->end = 10;
  auto* second = new MessageListNode;
  second->buffer = node->buffer; // two messages share one buffer
  second->begin = 10;
  second->end = 20;
  second->first = 1;
  node->next = second;
  std::iota(node->buffer->data, node->buffer->data + 20, 0);

  serial::StreamBufferReadMessage<unsigned char> reader(list);
  unsigned char out[10];
  reader.Read(out, 10);
  EXPECT_EQ(out[9], 9);
  EXPECT_THROW(reader.Read(out, 1), Stream::StreamException);

  serial::StreamBufferReadMessage<unsigned char> secondReader(MessageList::NextMessage(list.first));
  secondReader.Read(out, 10);
  EXPECT_EQ(out[0], 10);
  EXPECT_EQ(MessageList::NextMessage(second), nullptr);
}

TEST(MessageReader, SkipsEmptyNodesAndPicksUpBytesCommittedMeanwhile)
{
  MessageList list;
  MessageList::Create(list);
  serial::StreamBufferWriteMessage<unsigned char> writer(list);
  serial::StreamBufferReadMessage<unsigned char> reader(list);
  unsigned char out[4] = {};
  EXPECT_THROW(reader.Read(out, 1), Stream::StreamException);
  writer.Write("ab", 2);
  writer.Sync(false);
  reader.Read(out, 2);
  writer.Write("cd", 2);
  writer.Sync(false);
  reader.Read(out + 2, 2);
  EXPECT_EQ(std::memcmp(out, "abcd", 4), 0);

  // An empty node inside a message is passed over.
  MessageList chain;
  MessageListNode* a = MessageList::Create(chain);
  a->next = new MessageListNode{new serial::MessageBufferFixed, 0, 0, nullptr, 0};
  a->next->next = new MessageListNode{new serial::MessageBufferFixed, 0, 3, nullptr, 0};
  std::memcpy(a->next->next->buffer->data, "xyz", 3);
  EXPECT_EQ(chain.ByteCount(), 3u);
  serial::StreamBufferReadMessage<unsigned char> chainReader(chain);
  chainReader.Read(out, 3);
  EXPECT_EQ(std::memcmp(out, "xyz", 3), 0);
}
