// An unbounded, lock-free queue for exactly one producer thread and one consumer thread. Nodes
// the consumer has passed are reused by the producer; none is freed before the queue.
#pragma once

#include <atomic>
#include <utility>

namespace rpc {

template <typename T>
class QueueSPSC {
public:
  QueueSPSC()
  {
    Node* node = new Node;
    m_tail.store(node, std::memory_order_relaxed);
    m_head = m_first = m_tailCopy = node;
  }
  QueueSPSC(const QueueSPSC&) = delete;
  QueueSPSC& operator=(const QueueSPSC&) = delete;
  virtual ~QueueSPSC()
  {
    for (Node* node = m_first; node;) {
      Node* next = node->next.load(std::memory_order_relaxed);
      delete node;
      node = next;
    }
  }

  // Producer: moves value into the queue (value is left with the node's empty value).
  void Enqueue(T& value)
  {
    Node* node = TakeNode();
    node->next.store(nullptr, std::memory_order_relaxed);
    using std::swap;
    swap(node->value, value);
    m_head->next.store(node, std::memory_order_release);
    m_head = node;
  }

  // Consumer: exchanges value (which should be empty) with the oldest item; false when empty.
  bool TryDequeue(T& value)
  {
    Node* tail = m_tail.load(std::memory_order_relaxed);
    Node* next = tail->next.load(std::memory_order_acquire);
    if (!next)
      return false;
    using std::swap;
    swap(value, next->value);
    m_tail.store(next, std::memory_order_release);
    return true;
  }

  // Producer: whether an item waits for the consumer.
  bool HasItems() const
  {
    return m_tail.load(std::memory_order_acquire)->next.load(std::memory_order_acquire) != nullptr;
  }

private:
  struct Node {
    std::atomic<Node*> next{nullptr};
    T value;
  };

  Node* TakeNode()
  {
    if (m_first == m_tailCopy) {
      m_tailCopy = m_tail.load(std::memory_order_acquire);
      if (m_first == m_tailCopy)
        return new Node;
    }
    Node* node = m_first;
    m_first = m_first->next.load(std::memory_order_relaxed);
    return node;
  }

  // Consumer side: the last node taken.
  alignas(64) std::atomic<Node*> m_tail;
  // Producer side, a cache line apart.
  alignas(64) Node* m_head;
  Node* m_first;
  Node* m_tailCopy;
};

} // namespace rpc
