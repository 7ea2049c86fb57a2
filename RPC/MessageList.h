// In-memory form of RPC messages: a chain of nodes, each naming a byte range of a shared,
// reference-counted 32768-byte buffer. One list can carry several messages one after another; a
// node's first flag marks where each message begins. Lists move between holders by exchanging
// their first-node pointers, never by copying nodes.
#pragma once

#include <boost/intrusive_ptr.hpp>
#include <boost/smart_ptr/intrusive_ref_counter.hpp>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

namespace serial {

// Base of message buffers: a thread-safe intrusive count, the data pointer and the capacity.
class MessageBuffer : public boost::intrusive_ref_counter<MessageBuffer, boost::thread_safe_counter> {
public:
  MessageBuffer(const MessageBuffer&) = delete;
  MessageBuffer& operator=(const MessageBuffer&) = delete;
  virtual ~MessageBuffer() = default;

  unsigned char* data = nullptr;
  std::uint32_t capacity = 0;

protected:
  MessageBuffer() = default;
};

// A buffer of exactly N bytes; header and data are one block of the C allocator.
template <std::uint32_t N>
class MessageBufferFixedT final : public MessageBuffer {
public:
  MessageBufferFixedT()
  {
    data = m_bytes;
    capacity = N;
  }

  static void* operator new(std::size_t size)
  {
    if (void* block = std::malloc(size))
      return block;
    throw std::bad_alloc();
  }
  static void operator delete(void* block) { std::free(block); }

private:
  unsigned char m_bytes[N];
};

constexpr std::uint32_t kMessageBufferSize = 32768;
using MessageBufferFixed = MessageBufferFixedT<kMessageBufferSize>;

// One byte range [begin, end) of a buffer; the node owns one reference to the buffer.
struct MessageListNode {
  boost::intrusive_ptr<MessageBuffer> buffer;
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
  MessageListNode* next = nullptr;
  std::uint8_t first = 0;

  std::uint32_t Size() const { return end - begin; }
  unsigned char* Data() const { return buffer->data + begin; }
};

class MessageList {
public:
  MessageList() = default;
  MessageList(const MessageList&) = delete;
  MessageList& operator=(const MessageList&) = delete;
  MessageList(MessageList&& other) noexcept : first(std::exchange(other.first, nullptr)) {}
  MessageList& operator=(MessageList&& other) noexcept
  {
    if (this != &other) {
      Free(*this);
      first = std::exchange(other.first, nullptr);
    }
    return *this;
  }
  ~MessageList() { Free(*this); }

  void swap(MessageList& other) noexcept { std::swap(first, other.first); }
  bool Empty() const { return first == nullptr; }

  // Deletes every node from the first on, releasing each node's buffer; the list is then empty.
  static void Free(MessageList& list);
  // Replaces the list by one empty node (begin 0, end 0, first 1) over a fresh buffer and
  // returns that node.
  static MessageListNode* Create(MessageList& list);
  // The first node after node that begins a message, or null.
  static MessageListNode* NextMessage(const MessageListNode* node);

  // Bytes of all nodes of the list.
  std::uint64_t ByteCount() const;
  // Number of messages (nodes with the first flag).
  std::uint32_t MessageCount() const;

  MessageListNode* first = nullptr;
};

inline void swap(MessageList& a, MessageList& b) noexcept
{
  a.swap(b);
}

} // namespace serial
