/*
 * Turns a WAVE file held in memory into a WaveSound. ParseWave walks the chunks in file order, has
 * ReadFormat check the format and returns at the first data chunk, so the format must come before
 * it. Numbers are put together byte by byte, lowest first, which works at any alignment.
 */
#include "platform/audio/WaveSound.h"

#include <cstdint>
#include <cstring>

namespace platform::audio {

namespace {

std::uint16_t U16(const BYTE* p)
{
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t U32(const BYTE* p)
{
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool ReadFormat(const BYTE* body, size_t length, WaveSound& out)
{
  if (length < 16)
    return false;
  out.formatTag = U16(body);
  out.channels = U16(body + 2);
  out.samplesPerSec = U32(body + 4);
  out.blockAlign = U16(body + 12);
  out.bitsPerSample = U16(body + 14);
  const bool pcm = out.formatTag == 1 && (out.bitsPerSample == 8 || out.bitsPerSample == 16);
  const bool layout = (out.channels == 1 || out.channels == 2) && out.samplesPerSec > 0 &&
                      out.samplesPerSec <= 384000 && out.blockAlign == out.channels * out.bitsPerSample / 8;
  return pcm && layout;
}

} // namespace

DWORD WaveSound::DurationMs() const
{
  if (blockAlign == 0 || samplesPerSec == 0)
    return 0;
  // 64 bits wide, because frames * 1000 outgrows 32 bits after about 97 seconds at 44100 Hz.
  // 176400 bytes in 4-byte frames are 44100 frames, or 1000 ms at that rate.
  const std::uint64_t frames = samples.size() / blockAlign;
  return static_cast<DWORD>(frames * 1000 / samplesPerSec);
}

std::optional<WaveSound> ParseWave(const void* data, size_t size)
{
  const BYTE* bytes = static_cast<const BYTE*>(data);
  if (!data || size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
    return std::nullopt;
  const std::uint32_t riffSize = U32(bytes + 4);
  if (riffSize < 4 || riffSize > size - 8)
    return std::nullopt;
  // The RIFF size leaves out the first 8 bytes: 136 gives an end of 144. Bytes after the end are
  // ignored.
  const size_t end = 8 + static_cast<size_t>(riffSize);
  size_t pos = 12;
  WaveSound out;
  bool haveFormat = false;
  // pos never passes end, so this unsigned subtraction cannot wrap.
  while (end - pos >= 8) {
    const BYTE* id = bytes + pos;
    const std::uint32_t length = U32(bytes + pos + 4);
    pos += 8;
    if (length > end - pos)
      return std::nullopt;
    const BYTE* body = bytes + pos;
    if (std::memcmp(id, "fmt ", 4) == 0) {
      if (!ReadFormat(body, length, out))
        return std::nullopt;
      haveFormat = true;
    } else if (std::memcmp(id, "data", 4) == 0) {
      if (!haveFormat)
        return std::nullopt;
      // An accepted format has a blockAlign of at least 1, so the remainder is defined; 103 bytes
      // in 4-byte frames are cut to 100.
      const size_t whole = length - length % out.blockAlign;
      out.samples.assign(body, body + whole);
      return out;
    }
    pos += length;
    // A chunk of odd length is followed by a pad byte; one missing at the very end is tolerated.
    if (length % 2 && pos < end)
      ++pos;
  }
  return std::nullopt;
}

} // namespace platform::audio
