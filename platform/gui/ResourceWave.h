// Sound resources: the bytes of a WAVE (RIFF) file, found under the resource type "WAVE",
// for PlaySound with SND_RESOURCE.
#pragma once

#include "platform/gui/ResourceData.h"

#include <optional>

namespace platform::gui {

struct WaveResource {
  const BYTE* file = nullptr;
  size_t fileSize = 0;
  WORD formatTag = 0; // 1: PCM
  WORD channels = 0;
  DWORD samplesPerSec = 0;
  DWORD avgBytesPerSec = 0;
  WORD blockAlign = 0;
  WORD bitsPerSample = 0;
  const BYTE* samples = nullptr; // the "data" chunk
  size_t samplesSize = 0;
};

// Checks a RIFF/WAVE file: a "fmt " chunk of at least 16 bytes before the "data" chunk, every
// chunk inside the file, at least one channel and a non-zero rate and block size.
bool ParseWaveFile(const void* data, size_t size, WaveResource& out);

// The sound `name` of `module` (null: the program); nullopt when missing or malformed
// (ERROR_INVALID_DATA).
std::optional<WaveResource> LoadWaveResource(HINSTANCE module, LPCWSTR name);

} // namespace platform::gui
