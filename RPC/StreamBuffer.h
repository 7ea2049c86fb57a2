// Byte streams of the as-built serialisation: a read window and a write window that callers copy
// out of and into with plain memory copies; a virtual call happens only when a window runs out.
// Bytes pass unchanged (no framing, no byte-order conversion): a value written with Write is read
// back with Read of the same size.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>

namespace serial {

template <typename T>
class StreamBuffer {
public:
  // Thrown when a stream can go no further: no more data to read, no more room to write, or
  // (for the inflating stream) a zlib failure. It carries no text.
  class StreamException : public std::exception {};

  StreamBuffer() = default;
  StreamBuffer(const StreamBuffer&) = delete;
  StreamBuffer& operator=(const StreamBuffer&) = delete;

  // A stream layered on another hands its read position down.
  virtual void SyncRead() {}
  // Writers commit what was written so far.
  virtual void Sync(bool /*flag*/) {}
  virtual ~StreamBuffer() = default;
  // Moves the read window on; returns the bytes now readable, 0 when no more data follows.
  virtual std::size_t Refill() { return 0; }
  virtual std::int64_t ReadTell() { return -1; }
  virtual bool ReadSeek(std::int64_t /*offset*/, int /*origin*/) { return false; }
  // Moves the write window on; returns the room now writable, 0 when there is none.
  virtual std::size_t Flush() { return 0; }
  virtual std::int64_t WriteTell() { return -1; }
  virtual bool WriteSeek(std::int64_t /*offset*/, int /*origin*/) { return false; }

  // Copies count elements out of the stream. Throws StreamException when the stream ends first;
  // what was copied before stays consumed.
  void Read(void* destination, std::size_t count)
  {
    if (count == 0)
      return;
    auto* out = static_cast<T*>(destination);
    if (static_cast<std::size_t>(readEnd - readPos) >= count) {
      std::memcpy(out, readPos, count * sizeof(T));
      readPos += count;
      return;
    }
    while (count > 0) {
      if (readPos == readEnd && Refill() == 0)
        throw StreamException();
      std::size_t n = std::min<std::size_t>(readEnd - readPos, count);
      std::memcpy(out, readPos, n * sizeof(T));
      readPos += n;
      out += n;
      count -= n;
    }
  }

  // Copies count elements into the stream. Throws StreamException when it has no more room;
  // what was copied before stays written.
  void Write(const void* source, std::size_t count)
  {
    if (count == 0)
      return;
    auto* in = static_cast<const T*>(source);
    if (static_cast<std::size_t>(writeEnd - writePos) >= count) {
      std::memcpy(writePos, in, count * sizeof(T));
      writePos += count;
      return;
    }
    while (count > 0) {
      if (writePos == writeEnd && Flush() == 0)
        throw StreamException();
      std::size_t n = std::min<std::size_t>(writeEnd - writePos, count);
      std::memcpy(writePos, in, n * sizeof(T));
      writePos += n;
      in += n;
      count -= n;
    }
  }

  // Passes over count elements without copying them, refilling as needed.
  void Skip(std::size_t count)
  {
    while (count > 0) {
      if (readPos == readEnd && Refill() == 0)
        throw StreamException();
      std::size_t n = std::min<std::size_t>(readEnd - readPos, count);
      readPos += n;
      count -= n;
    }
  }

  // Read window: [readPos, readEnd) can be read without a virtual call.
  T* readBegin = nullptr;
  T* readPos = nullptr;
  T* readEnd = nullptr;
  // Write window: [writePos, writeEnd) can be written without a virtual call.
  T* writeBegin = nullptr;
  T* writePos = nullptr;
  T* writeEnd = nullptr;
};

// Reads a caller's block [begin, end); reading past its end throws.
template <typename T>
class StreamBufferReadMemory : public StreamBuffer<T> {
public:
  StreamBufferReadMemory(const T* begin, const T* end)
  {
    this->readBegin = const_cast<T*>(begin);
    this->readPos = const_cast<T*>(begin);
    this->readEnd = const_cast<T*>(end);
  }
};

} // namespace serial
