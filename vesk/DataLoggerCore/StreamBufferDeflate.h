// A write stream that deflates what is written into it (zlib format: level 6, 15-bit window,
// memory level 8, default strategy) straight into the write window of a target stream. Bytes
// collect in an 8192-byte window; a full window is compressed without a flush, Sync ends what was
// written with a sync flush (the receiver can inflate everything so far), Finish ends the zlib
// stream and can start a new one.
#pragma once

#include "RPC/StreamBuffer.h"

#include <cstdint>
#include <memory>

struct z_stream_s;

namespace serial {

class StreamBufferDeflate : public StreamBuffer<unsigned char> {
public:
  // target is not owned and must outlive this stream. Throws StreamException when zlib cannot be
  // initialised.
  explicit StreamBufferDeflate(StreamBuffer<unsigned char>& target);
  ~StreamBufferDeflate() override;

  // Deflates the full window into the target; returns the window's size.
  std::size_t Flush() override;
  // Deflates what the window holds with a sync flush; with flag, then syncs the target (flag set).
  // Throws when nothing was written since the last sync flush (zlib reports no progress).
  void Sync(bool flag) override;
  // Deflates what the window holds and ends the zlib stream (final block, Adler-32). With reset the
  // next byte starts a new zlib stream. Does not sync the target.
  void Finish(bool reset);

  static constexpr std::uint32_t kWindowSize = 8192;

private:
  // Feeds the window to zlib with the given flush mode until zlib is done with it.
  void Deflate(int flush);
  void ResetWindow();
  // Nothing of a sync flush is left inside zlib.
  bool Drained() const;

  std::unique_ptr<unsigned char[]> m_window;
  z_stream_s* m_deflate = nullptr;
  StreamBuffer<unsigned char>& m_target;
};

} // namespace serial
