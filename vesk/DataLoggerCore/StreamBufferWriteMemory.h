// A write stream over a fixed memory area its user owns: it never grows, so a write past the
// area's end throws StreamException.
#pragma once

#include "RPC/StreamBuffer.h"

#include <cstddef>

namespace serial {

template <typename T>
class StreamBufferWriteMemory : public StreamBuffer<T> {
public:
  StreamBufferWriteMemory(T* area, std::size_t count)
  {
    this->writeBegin = this->writePos = area;
    this->writeEnd = area + count;
  }

  // The area is full: there is nowhere else to write.
  std::size_t Flush() override { throw typename StreamBuffer<T>::StreamException(); }

  // Elements written since construction.
  std::size_t Written() const { return static_cast<std::size_t>(this->writePos - this->writeBegin); }
};

} // namespace serial
