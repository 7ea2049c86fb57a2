// Byte streams over a message list: a writer that fills the list's nodes and appends buffers as
// it needs room, and a reader of one message of a list.
#pragma once

#include "RPC/MessageList.h"
#include "RPC/StreamBuffer.h"

#include <algorithm>

namespace serial {

// Writes from the first node's begin offset on; each node may be filled to the end of its
// buffer. When a node is full the writer moves to the next node of the same message, or inserts
// a fresh 32768-byte node (first flag clear) before the next message: it never writes into the
// following message. Destroying the writer commits what was written.
template <typename T>
class StreamBufferWriteMessage : public StreamBuffer<T> {
  static_assert(sizeof(T) == 1, "message lists hold bytes");

public:
  // An empty list is given its first node.
  explicit StreamBufferWriteMessage(MessageList& list)
  {
    if (!list.first)
      MessageList::Create(list);
    m_first = list.first;
    Enter(m_first);
  }
  ~StreamBufferWriteMessage() override { Sync(false); }

  // Commits the bytes written since the window began: the node's end becomes the larger of its
  // end and the write position.
  void Sync(bool) override
  {
    if (this->writePos != this->writeBegin) {
      auto written = static_cast<std::uint32_t>(this->writePos - Base(m_current));
      m_current->end = std::max(m_current->end, written);
      this->writeBegin = this->writePos;
    }
  }

  std::size_t Flush() override
  {
    Sync(false);
    for (;;) {
      if (this->writeEnd > this->writePos)
        return this->writeEnd - this->writePos;
      MessageListNode* next = m_current->next;
      if (!next || next->first) {
        auto* node = new MessageListNode;
        node->buffer = new MessageBufferFixed;
        node->next = next;
        m_current->next = node;
        next = node;
      }
      Enter(next);
    }
  }

  MessageListNode* FirstNode() const { return m_first; }
  MessageListNode* CurrentNode() const { return m_current; }

private:
  static T* Base(const MessageListNode* node) { return reinterpret_cast<T*>(node->buffer->data); }

  void Enter(MessageListNode* node)
  {
    m_current = node;
    this->writeBegin = this->writePos = Base(node) + node->begin;
    this->writeEnd = Base(node) + node->buffer->capacity;
  }

  MessageListNode* m_first = nullptr;
  MessageListNode* m_current = nullptr;
};

// Reads one message: the ranges of its first node and of the following nodes up to the next
// node that starts a message. A node's range that grows while it is read (a writer on the same
// thread committed more bytes) is picked up.
template <typename T>
class StreamBufferReadMessage : public StreamBuffer<T> {
  static_assert(sizeof(T) == 1, "message lists hold bytes");

public:
  explicit StreamBufferReadMessage(const MessageList& list) : StreamBufferReadMessage(list.first) {}
  explicit StreamBufferReadMessage(MessageListNode* firstNode) : m_first(firstNode)
  {
    if (firstNode)
      Enter(firstNode);
  }

  std::size_t Refill() override
  {
    while (m_current) {
      T* nodeEnd = Base(m_current) + m_current->end;
      if (nodeEnd > this->readEnd) {
        std::size_t grown = nodeEnd - this->readEnd;
        this->readEnd = nodeEnd;
        return grown;
      }
      MessageListNode* next = m_current->next;
      if (!next || next->first)
        return 0;
      Enter(next);
      if (this->readEnd > this->readPos)
        return this->readEnd - this->readPos;
    }
    return 0;
  }

  MessageListNode* FirstNode() const { return m_first; }
  MessageListNode* CurrentNode() const { return m_current; }

private:
  static T* Base(const MessageListNode* node) { return reinterpret_cast<T*>(node->buffer->data); }

  void Enter(MessageListNode* node)
  {
    m_current = node;
    this->readBegin = this->readPos = Base(node) + node->begin;
    this->readEnd = Base(node) + node->end;
  }

  MessageListNode* m_first = nullptr;
  MessageListNode* m_current = nullptr;
};

} // namespace serial
