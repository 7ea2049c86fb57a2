/*
 * Inflates a source stream into one reused window, so each refill overwrites the bytes of the
 * last. Input is read in place from the source's own window, and the source's read position then
 * moves past what zlib consumed. The zlib state lives from constructor to destructor and carries
 * over between refills.
 */
#include "RPC/StreamBufferInflate.h"

#include <zlib.h>

#include <algorithm>

namespace serial {

StreamBufferInflate::StreamBufferInflate(StreamBuffer<unsigned char>& source)
    : m_window(new unsigned char[kWindowSize]), m_source(source)
{
  m_inflate = new z_stream{};
  if (inflateInit(m_inflate) != Z_OK) {
    // The destructor does not run when the constructor throws, so the state is freed here.
    delete m_inflate;
    m_inflate = nullptr;
    throw StreamException();
  }
  // Empty read window at the window's end, so the first read refills.
  readBegin = readPos = readEnd = m_window.get() + m_windowSize;
}

StreamBufferInflate::~StreamBufferInflate()
{
  if (m_inflate) {
    inflateEnd(m_inflate);
    delete m_inflate;
  }
}

std::size_t StreamBufferInflate::Refill()
{
  m_inflate->next_out = m_window.get();
  m_inflate->avail_out = m_windowSize;
  for (;;) {
    // A dry source ends the loop without an exception, so bytes already inflated are still
    // delivered.
    if (m_source.readPos == m_source.readEnd && m_source.Refill() == 0)
      break;
    std::size_t available = m_source.readEnd - m_source.readPos;
    m_inflate->next_in = m_source.readPos;
    // zlib counts in 32 bits; a larger window is fed in parts by the loop.
    m_inflate->avail_in = static_cast<uInt>(std::min<std::size_t>(available, 0x40000000u));
    int result = inflate(m_inflate, Z_NO_FLUSH);
    if (result != Z_OK && result != Z_STREAM_END)
      throw StreamException();
    std::size_t consumed = m_inflate->next_in - m_source.readPos;
    if (consumed > available)
      throw StreamException();
    m_source.readPos += consumed;
    if (result == Z_STREAM_END || m_inflate->avail_out == 0)
      break;
  }
  // With 3192 bytes of room left, 8192 - 3192 = 5000 were produced.
  std::size_t produced = m_windowSize - m_inflate->avail_out;
  readBegin = readPos = m_window.get();
  readEnd = m_window.get() + produced;
  return produced;
}

} // namespace serial
