/*
 * Codes unsigned integers at a fixed size, lowest byte first whatever the byte order of the host.
 * A block is coded as its rows from top to bottom, and a row in chunks that pass through a stack
 * buffer. Encoding and decoding mirror each other, so a reader must ask for the same width and
 * height as the writer used; the stream holds no counts.
 */
#include "AsBuiltCore/CodecUInt.h"

#include "AsBuiltCore/StreamIo.h"

#include <cstring>

namespace asbuilt_core {

namespace {
// Values pass through a small buffer so that a row costs few stream calls.
constexpr std::uint32_t kChunk = 256;
} // namespace

template <typename T>
void CodecUInt<T>::EncodeRow(const unsigned char* element, std::uint32_t stride, std::uint32_t count,
                             Stream& writer) const
{
  // 600 values go out as chunks of 256, 256 and 88.
  unsigned char bytes[kChunk * sizeof(T)];
  for (std::uint32_t done = 0; done < count;) {
    std::uint32_t n = std::min(kChunk, count - done);
    for (std::uint32_t i = 0; i < n; ++i) {
      T value;
      // memcpy, because an element may sit at an address not aligned for T. The index is widened
      // before the multiplication so that the byte offset cannot wrap at 32 bits.
      std::memcpy(&value, element + std::size_t(done + i) * stride, sizeof(T));
      // 0x1234 as a 16-bit value becomes the bytes 34 12.
      for (std::size_t b = 0; b < sizeof(T); ++b)
        bytes[i * sizeof(T) + b] = static_cast<unsigned char>(value >> (8 * b));
    }
    writer.Write(bytes, n * sizeof(T));
    done += n;
  }
}

template <typename T>
void CodecUInt<T>::DecodeRow(unsigned char* element, std::uint32_t stride, std::uint32_t count,
                             Stream& reader) const
{
  unsigned char bytes[kChunk * sizeof(T)];
  for (std::uint32_t done = 0; done < count;) {
    std::uint32_t n = std::min(kChunk, count - done);
    reader.Read(bytes, n * sizeof(T));
    for (std::uint32_t i = 0; i < n; ++i) {
      T value = 0;
      for (std::size_t b = 0; b < sizeof(T); ++b)
        value = static_cast<T>(value | (T(bytes[i * sizeof(T) + b]) << (8 * b)));
      // Writes just sizeof(T) bytes, so the cell's other elements keep their values.
      std::memcpy(element + std::size_t(done + i) * stride, &value, sizeof(T));
    }
    done += n;
  }
}

template <typename T>
void CodecUInt<T>::EncodeBlock(const unsigned char* element, std::uint32_t stride, std::uint32_t width,
                               std::uint32_t height, std::size_t rowPitch, Stream& writer) const
{
  for (std::uint32_t y = 0; y < height; ++y)
    EncodeRow(element + y * rowPitch, stride, width, writer);
}

template <typename T>
void CodecUInt<T>::DecodeBlock(unsigned char* element, std::uint32_t stride, std::uint32_t width,
                               std::uint32_t height, std::size_t rowPitch, Stream& reader) const
{
  for (std::uint32_t y = 0; y < height; ++y)
    DecodeRow(element + y * rowPitch, stride, width, reader);
}

template class CodecUInt<unsigned char>;
template class CodecUInt<unsigned short>;
template class CodecUInt<unsigned int>;

} // namespace asbuilt_core
