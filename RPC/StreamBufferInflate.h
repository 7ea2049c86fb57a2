// A read stream that inflates (zlib format: header, deflate data, Adler-32 trailer) the bytes of
// another read stream, in windows of 8192 decompressed bytes. Used for the compressed message of
// a tile response.
#pragma once

#include "RPC/StreamBuffer.h"

#include <cstdint>
#include <memory>

struct z_stream_s;

namespace serial {

class StreamBufferInflate : public StreamBuffer<unsigned char> {
public:
  // source is not owned and must outlive this stream. Throws StreamException when zlib cannot be
  // initialised.
  explicit StreamBufferInflate(StreamBuffer<unsigned char>& source);
  ~StreamBufferInflate() override;

  // Inflates the next window; 0 at the end of the compressed stream or when the source runs dry.
  // Corrupt data throws StreamException.
  std::size_t Refill() override;

  static constexpr std::uint32_t kWindowSize = 8192;

private:
  std::uint32_t m_windowSize = kWindowSize;
  std::unique_ptr<unsigned char[]> m_window;
  z_stream_s* m_inflate = nullptr;
  StreamBuffer<unsigned char>& m_source;
};

} // namespace serial
