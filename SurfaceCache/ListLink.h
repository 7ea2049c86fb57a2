// Links of an intrusive doubly linked list: a node unlinks and moves in constant time. A list is
// a sentinel link whose next is the first node and whose previous is the last.
#pragma once

namespace surface_cache {

template <typename T> class ListLink {
public:
  ListLink() = default;
  ListLink(const ListLink&) = delete;
  ListLink& operator=(const ListLink&) = delete;
  virtual ~ListLink() { Unlink(); }

  // Makes this link an empty list's sentinel.
  void MakeHead() { m_next = m_previous = this; }
  bool Linked() const { return m_next != nullptr; }
  // Appends node at the end of the list whose sentinel this is.
  void PushBack(ListLink& node)
  {
    node.Unlink();
    node.m_previous = m_previous;
    node.m_next = this;
    m_previous->m_next = &node;
    m_previous = &node;
  }
  void Unlink()
  {
    if (!m_next || m_next == this)
      return;
    m_previous->m_next = m_next;
    m_next->m_previous = m_previous;
    m_next = m_previous = nullptr;
  }
  ListLink* Next() const { return m_next; }
  // The node of a link that is not the sentinel.
  T& Node() { return static_cast<T&>(*this); }

private:
  ListLink* m_next = nullptr;
  ListLink* m_previous = nullptr;
};

} // namespace surface_cache
