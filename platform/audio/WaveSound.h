// A PCM sound read from a RIFF/WAVE file, ready for an audio sink.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace platform::audio {

struct WaveSound {
  WORD formatTag = 0; // 1: PCM
  WORD channels = 0;
  DWORD samplesPerSec = 0;
  WORD blockAlign = 0;
  WORD bitsPerSample = 0;
  std::vector<BYTE> samples; // the "data" chunk, cut to whole frames

  // Playing time in milliseconds.
  DWORD DurationMs() const;
};

// Reads a WAVE file held in memory. Every chunk is checked against the data and the RIFF size:
// nullopt for anything but a file with a "fmt " chunk of at least 16 bytes describing 8- or
// 16-bit PCM with 1 or 2 channels, a non-zero rate and a consistent block size, followed by a
// "data" chunk. A data chunk that claims more than the file holds is refused.
std::optional<WaveSound> ParseWave(const void* data, size_t size);

} // namespace platform::audio
