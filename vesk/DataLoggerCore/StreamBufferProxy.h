// A stream that borrows the windows of another (its target) while bound to it, so that an object
// owning a fixed stream over the proxy (a deflater, an inflater) can be pointed at a different
// target for each call. Reads and writes go straight into the target's memory; the proxy hands
// the positions it reached back to the target on sync, refill and flush. Unbound, it has no
// windows and every operation does nothing.
#pragma once

#include "RPC/StreamBuffer.h"

#include <cstddef>

namespace serial {

template <typename T>
class StreamBufferProxy : public StreamBuffer<T> {
  using Exception = typename StreamBuffer<T>::StreamException;

public:
  // The target's windows from its current positions on: the proxy's window starts mark what the
  // target has already been told.
  void Bind(StreamBuffer<T>& target)
  {
    m_target = &target;
    TakeReadWindow();
    TakeWriteWindow();
  }
  void Unbind()
  {
    m_target = nullptr;
    this->readBegin = this->readPos = this->readEnd = nullptr;
    this->writeBegin = this->writePos = this->writeEnd = nullptr;
  }
  bool Bound() const { return m_target != nullptr; }

  void SyncRead() override
  {
    if (!m_target)
      return;
    Advance(m_target->readPos, m_target->readEnd, this->readPos - this->readBegin);
    m_target->SyncRead();
    TakeReadWindow();
  }

  void Sync(bool flag) override
  {
    if (!m_target)
      return;
    Advance(m_target->writePos, m_target->writeEnd, this->writePos - this->writeBegin);
    m_target->Sync(flag);
    TakeWriteWindow();
  }

  std::size_t Refill() override
  {
    if (!m_target)
      return 0;
    MoveTo(m_target->readPos, m_target->readEnd, this->readPos);
    if (m_target->readPos == m_target->readEnd)
      m_target->Refill();
    TakeReadWindow();
    return static_cast<std::size_t>(this->readEnd - this->readPos);
  }

  std::size_t Flush() override
  {
    if (!m_target)
      return 0;
    MoveTo(m_target->writePos, m_target->writeEnd, this->writePos);
    if (m_target->writePos == m_target->writeEnd && m_target->Flush() == 0)
      throw Exception();
    TakeWriteWindow();
    return static_cast<std::size_t>(this->writeEnd - this->writePos);
  }

private:
  static void Advance(T*& position, T* end, std::ptrdiff_t by)
  {
    if (by < 0 || by > end - position)
      throw Exception();
    position += by;
  }
  static void MoveTo(T*& position, T* end, T* to)
  {
    if (to < position || to > end)
      throw Exception();
    position = to;
  }
  void TakeReadWindow()
  {
    this->readBegin = this->readPos = m_target->readPos;
    this->readEnd = m_target->readEnd;
  }
  void TakeWriteWindow()
  {
    this->writeBegin = this->writePos = m_target->writePos;
    this->writeEnd = m_target->writeEnd;
  }

  StreamBuffer<T>* m_target = nullptr;
};

} // namespace serial
