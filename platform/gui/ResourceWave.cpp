/*
 * Checks a RIFF/WAVE file held in memory and describes it without copying. ParseWaveFile walks the
 * chunks in order, takes the format from "fmt " and stops at the first "data" chunk;
 * LoadWaveResource finds the bytes and reports a failed check as ERROR_INVALID_DATA. The pointers
 * in WaveResource lead into the caller's bytes, which must outlive it.
 */
#include "platform/gui/ResourceWave.h"

#include "platform/base/WinError.h"

#include <cstring>

namespace platform::gui {

bool ParseWaveFile(const void* data, size_t size, WaveResource& out)
{
  out = WaveResource{};
  const BYTE* bytes = static_cast<const BYTE*>(data);
  ResourceReader r(data, size);
  if (!data || size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
    return false;
  r.Skip(4);
  const std::uint32_t riffSize = r.U32();
  // The RIFF size leaves out the first 8 bytes but counts "WAVE": a 144-byte file holds 136, and
  // its chunks take the 132 bytes from offset 12. The size check above keeps size - 8 from
  // wrapping.
  if (riffSize < 4 || riffSize > size - 8)
    return false;
  ResourceReader chunks(bytes + 12, riffSize - 4);
  bool haveFormat = false;
  while (chunks.remaining() >= 8) {
    const BYTE* id = chunks.here();
    chunks.Skip(4);
    const std::uint32_t length = chunks.U32();
    if (!chunks.ok() || length > chunks.remaining())
      return false;
    const BYTE* body = chunks.here();
    if (std::memcmp(id, "fmt ", 4) == 0) {
      if (length < 16)
        return false;
      ResourceReader f(body, length);
      out.formatTag = f.U16();
      out.channels = f.U16();
      out.samplesPerSec = f.U32();
      out.avgBytesPerSec = f.U32();
      out.blockAlign = f.U16();
      out.bitsPerSample = f.U16();
      if (out.channels == 0 || out.samplesPerSec == 0 || out.blockAlign == 0)
        return false;
      haveFormat = true;
    } else if (std::memcmp(id, "data", 4) == 0) {
      if (!haveFormat)
        return false;
      out.samples = body;
      out.samplesSize = length;
      out.file = bytes;
      out.fileSize = size;
      return true;
    }
    chunks.Skip(length);
    // Chunks start at even offsets; one of odd length is followed by a pad byte that its length
    // leaves out.
    if (length % 2 && chunks.remaining() > 0)
      chunks.Skip(1);
  }
  return false;
}

std::optional<WaveResource> LoadWaveResource(HINSTANCE module, LPCWSTR name)
{
  const std::optional<ResourceBytes> bytes = FindResourceBytes(module, name, L"WAVE");
  if (!bytes)
    return std::nullopt;
  WaveResource wave;
  if (!ParseWaveFile(bytes->data, bytes->size, wave)) {
    SetLastError(ERROR_INVALID_DATA);
    return std::nullopt;
  }
  return wave;
}

} // namespace platform::gui
