#include "vesk/DataLoggerCore/StreamBufferDeflate.h"

#include <zlib.h>

namespace serial {

StreamBufferDeflate::StreamBufferDeflate(StreamBuffer<unsigned char>& target)
    : m_window(new unsigned char[kWindowSize]), m_target(target)
{
  m_deflate = new z_stream{};
  if (deflateInit2(m_deflate, 6, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    delete m_deflate;
    m_deflate = nullptr;
    throw StreamException();
  }
  ResetWindow();
}

StreamBufferDeflate::~StreamBufferDeflate()
{
  if (m_deflate) {
    deflateEnd(m_deflate);
    delete m_deflate;
  }
}

void StreamBufferDeflate::ResetWindow()
{
  writeBegin = writePos = m_window.get();
  writeEnd = m_window.get() + kWindowSize;
}

void StreamBufferDeflate::Deflate(int flush)
{
  m_deflate->next_in = writeBegin;
  m_deflate->avail_in = static_cast<uInt>(writePos - writeBegin);
  if (flush == Z_NO_FLUSH && m_deflate->avail_in == 0)
    return;
  for (;;) {
    if (m_target.writePos == m_target.writeEnd && m_target.Flush() == 0)
      throw StreamException();
    const std::size_t room = m_target.writeEnd - m_target.writePos;
    m_deflate->next_out = m_target.writePos;
    m_deflate->avail_out = static_cast<uInt>(room);
    const int result = deflate(m_deflate, flush);
    const std::size_t produced = room - m_deflate->avail_out;
    if (produced > room)
      throw StreamException();
    m_target.writePos += produced;
    if (flush == Z_FINISH) {
      if (result == Z_STREAM_END)
        return;
      if (result != Z_OK)
        throw StreamException();
      continue;
    }
    if (result != Z_OK)
      throw StreamException();
    // Output room left over: zlib has taken all input (and, for a sync flush, written the
    // flush's marker).
    if (m_deflate->avail_out != 0)
      return;
    if (m_deflate->avail_in == 0 && (flush == Z_NO_FLUSH || Drained()))
      return;
  }
}

bool StreamBufferDeflate::Drained() const
{
  // A sync flush whose marker ended exactly at the end of the output room: zlib holds nothing
  // more, and calling it again would only write a second, empty marker.
  unsigned pending = 0;
  int bits = 0;
  return deflatePending(m_deflate, &pending, &bits) == Z_OK && pending == 0 && bits == 0;
}

std::size_t StreamBufferDeflate::Flush()
{
  Deflate(Z_NO_FLUSH);
  ResetWindow();
  return kWindowSize;
}

void StreamBufferDeflate::Sync(bool flag)
{
  Deflate(Z_SYNC_FLUSH);
  ResetWindow();
  if (flag)
    m_target.Sync(true);
}

void StreamBufferDeflate::Finish(bool reset)
{
  Deflate(Z_FINISH);
  if (reset && deflateReset(m_deflate) != Z_OK)
    throw StreamException();
  ResetWindow();
}

} // namespace serial
