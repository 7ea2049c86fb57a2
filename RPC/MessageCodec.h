// Framing of message lists on a stream's byte flow. A message of n bytes travels as one frame:
// a length byte (n when n <= 254, else 255 and a 32-bit big-endian length after the marker), a
// marker (0xAA for the last message of its list, 0xAB when another message of the list follows),
// then the n bytes. The decoder rebuilds whole lists into shared 32768-byte buffers; the encoder
// turns a list into bytes, handing large node ranges out in place.
#pragma once

#include "MultiStream/CodecEngine.h"
#include "RPC/MessageList.h"

#include <cstdint>
#include <stdexcept>

namespace rpc {

template <typename Protocol>
using Decoder = multi_stream::Decoder<Protocol>;
template <typename Protocol>
using Encoder = multi_stream::Encoder<Protocol>;

constexpr std::uint8_t kMarkerLast = 0xAA;
constexpr std::uint8_t kMarkerMore = 0xAB;

// The most bytes one received list may hold before the reader fails; a peer cannot make a
// reader grow without end.
constexpr std::uint64_t kDefaultMaxListBytes = 64u << 20;

// What one node of a received list costs its reader beside the bytes it names: the node and the
// allocator's bookkeeping, rounded up. Readers count it against their limits and windows, so that
// a flood of empty or tiny frames is bounded as well as a large one.
constexpr std::uint64_t kNodeCost = 64;

// The memory a received list is counted at: its bytes and the cost of each of its nodes.
inline std::uint64_t ChargedBytes(const serial::MessageList& list)
{
  std::uint64_t bytes = 0;
  for (const serial::MessageListNode* n = list.first; n; n = n->next)
    bytes += n->Size() + kNodeCost;
  return bytes;
}

// Owner is the reader: it decides what happens with a complete list (DeliverList).
template <typename Owner>
class DecoderMessage : public Decoder<DecoderMessage<Owner>> {
  using Base = Decoder<DecoderMessage<Owner>>;

public:
  explicit DecoderMessage(std::uint32_t stagingSize, std::uint64_t maxListBytes = kDefaultMaxListBytes)
      : Base(stagingSize), m_maxListBytes(maxListBytes)
  {
    ExpectHeader();
  }

  Owner* owner = nullptr;
  serial::MessageList list;
  // The list's bytes and node costs so far, as ChargedBytes counts the complete list.
  std::uint64_t charged = 0;

  // For the owner's DeliverList: the list is complete; prepare for the next one.
  void FinishList()
  {
    ExpectHeader();
    m_lastNode = nullptr;
    charged = 0;
  }

private:
  void ExpectHeader() { this->SetPiece(m_header, 2, &DecoderMessage::ReadHeader); }

  bool ReadHeader()
  {
    if ((m_header[1] & 0xFE) != kMarkerLast)
      throw std::runtime_error("invalid message header");
    m_more = m_header[1] & 1;
    if (m_header[0] == 255)
      this->SetPiece(m_longLength, 4, &DecoderMessage::ReadLength);
    else
      StartFrame(m_header[0]);
    return true;
  }

  bool ReadLength()
  {
    StartFrame(std::uint32_t(m_longLength[0]) << 24 | std::uint32_t(m_longLength[1]) << 16 |
               std::uint32_t(m_longLength[2]) << 8 | m_longLength[3]);
    return true;
  }

  // The frame's bytes are counted before any of them is stored, each node as it is made.
  void StartFrame(std::uint32_t n)
  {
    Charge(n);
    m_remaining = n;
    NewNode(1);
  }

  void Charge(std::uint64_t bytes)
  {
    if (charged + bytes > m_maxListBytes)
      throw std::runtime_error("message list too large");
    charged += bytes;
  }

  bool ReadBody()
  {
    if (m_remaining > 0) {
      NewNode(0);
      return true;
    }
    if (m_more) {
      ExpectHeader();
      return true;
    }
    return owner->DeliverList(*this);
  }

  // Appends a node over the rest of the current buffer (a fresh one when it is full) and points
  // the piece at it.
  void NewNode(std::uint8_t first)
  {
    Charge(kNodeCost);
    if (!m_buffer || m_free == 0) {
      m_buffer = new serial::MessageBufferFixed;
      m_free = m_buffer->capacity;
      m_fill = 0;
    }
    const std::uint32_t count = std::min(m_remaining, m_free);
    auto* node = new serial::MessageListNode;
    node->buffer = m_buffer;
    node->begin = m_fill;
    node->end = m_fill + count;
    node->first = first;
    m_fill += count;
    m_free -= count;
    m_remaining -= count;
    if (m_lastNode)
      m_lastNode->next = node;
    else
      list.first = node;
    m_lastNode = node;
    this->SetPiece(node->Data(), count, &DecoderMessage::ReadBody);
  }

  unsigned char m_header[2] = {};
  unsigned char m_longLength[4] = {};
  boost::intrusive_ptr<serial::MessageBuffer> m_buffer;
  std::uint32_t m_free = 0;
  std::uint32_t m_fill = 0;
  serial::MessageListNode* m_lastNode = nullptr;
  std::uint32_t m_remaining = 0;
  bool m_more = false;
  std::uint64_t m_maxListBytes;
};

// Owner is the writer: the encoder takes the list to send from its queuedList.
template <typename Owner>
class EncoderMessage : public Encoder<EncoderMessage<Owner>> {
  using Base = Encoder<EncoderMessage<Owner>>;

public:
  explicit EncoderMessage(std::uint32_t stagingSize) : Base(stagingSize)
  {
    this->SetPiece(nullptr, 0, &EncoderMessage::WriteHeader);
  }

  Owner* owner = nullptr;
  serial::MessageList list;

private:
  bool WriteHeader()
  {
    if (!m_current) {
      serial::MessageList::Free(list);
      list.swap(owner->queuedList);
      if (list.Empty())
        return false;
      m_current = list.first;
    }
    std::uint64_t n = 0;
    const serial::MessageListNode* node = m_current;
    do {
      n += node->Size();
      node = node->next;
    } while (node && !node->first);
    const std::uint8_t marker = node ? kMarkerMore : kMarkerLast;
    if (n < 255) {
      m_header[0] = static_cast<unsigned char>(n);
      m_header[1] = marker;
      this->SetPiece(m_header, 2, &EncoderMessage::WriteBody);
    } else {
      if (n > 0xFFFFFFFFu)
        throw std::runtime_error("message too large");
      m_header[0] = 255;
      m_header[1] = marker;
      for (int i = 0; i < 4; ++i)
        m_header[2 + i] = static_cast<unsigned char>(n >> (24 - 8 * i));
      this->SetPiece(m_header, 6, &EncoderMessage::WriteBody);
    }
    return true;
  }

  bool WriteBody()
  {
    serial::MessageListNode* node = m_current;
    m_current = node->next;
    const bool messageEnds = !m_current || m_current->first;
    this->SetPiece(node->Data(), node->Size(), messageEnds ? &EncoderMessage::WriteHeader : &EncoderMessage::WriteBody);
    return true;
  }

  serial::MessageListNode* m_current = nullptr;
  unsigned char m_header[6] = {};
};

} // namespace rpc
