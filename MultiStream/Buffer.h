// Shared byte blocks in which stream data travels without copies: a storage counted without
// atomics (all slices of one storage live on the tunnel's I/O thread), a slice naming part of a
// storage, and a scatter-gather pair of slices for ranges that wrap around a ring's end.
#pragma once

#include <boost/intrusive_ptr.hpp>
#include <boost/smart_ptr/intrusive_ref_counter.hpp>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <utility>

namespace multi_stream {

class BufferStorage : public boost::intrusive_ref_counter<BufferStorage, boost::thread_unsafe_counter> {
public:
  explicit BufferStorage(std::uint32_t size) : size(size), bytes(new unsigned char[size]) {}
  BufferStorage(const BufferStorage&) = delete;
  BufferStorage& operator=(const BufferStorage&) = delete;

  std::uint32_t size;
  std::unique_ptr<unsigned char[]> bytes;
};

class BufferSlice {
public:
  BufferSlice() = default;
  BufferSlice(const BufferSlice&) = default;
  // A moved-from slice is empty.
  BufferSlice(BufferSlice&& other) noexcept
      : storage(std::move(other.storage)), data(std::exchange(other.data, nullptr)),
        length(std::exchange(other.length, 0))
  {
  }
  BufferSlice& operator=(BufferSlice other) noexcept
  {
    storage.swap(other.storage);
    std::swap(data, other.data);
    std::swap(length, other.length);
    return *this;
  }

  // Points the slice at [offset, offset + length) of storage. The new storage is referenced
  // before the old one is let go, so re-pointing into the same storage is safe.
  void Set(BufferStorage* newStorage, std::uint32_t offset, std::uint32_t newLength)
  {
    if (!newStorage || std::uint64_t(offset) + newLength > newStorage->size)
      throw std::runtime_error("out of range");
    storage = newStorage;
    data = newStorage->bytes.get() + offset;
    length = newLength;
  }

  void Clear()
  {
    storage.reset();
    data = nullptr;
    length = 0;
  }

  boost::intrusive_ptr<BufferStorage> storage;
  unsigned char* data = nullptr;
  std::uint32_t length = 0;
};

struct ScatterGather {
  BufferSlice first;
  BufferSlice second;

  std::uint32_t Length() const { return first.length + second.length; }
  void Clear()
  {
    first.Clear();
    second.Clear();
  }
};

} // namespace multi_stream
