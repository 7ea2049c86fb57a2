/*
 * Turns a play request into parsed wave data and passes it to the current sink. The flags select
 * the loader for a file, resource or memory block, and each loader ends in the same WAVE parser.
 * The sound is loaded before the sink is touched, so a failed load leaves the current sound
 * playing. The beep hook takes a shorter path, starting a generated tone directly on the sink.
 */
#include "platform/audio/AudioSink.h"
#include "platform/audio/MmSystem.h"

#include "platform/base/CodePage.h"
#include "platform/base/Module.h"
#include "platform/base/Path.h"

#include <fstream>
#include <functional>
#include <iterator>

namespace platform::gui {
// The window layer's MessageBeep hook; present only when that layer is loaded.
void SetBeepHandler(std::function<void(UINT)> handler) __attribute__((weak));
} // namespace platform::gui

namespace platform::audio {

namespace {

std::optional<WaveSound> ReadWaveFile(LPCWSTR name)
{
  std::ifstream in(platform::MapPath(name), std::ios::binary);
  if (!in)
    return std::nullopt;
  // Sounds are small; anything beyond 64 MiB is not a sound this layer plays.
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // A failed tellg gives -1, which this rejects along with empty files.
  if (size <= 0 || size > (64 << 20))
    return std::nullopt;
  in.seekg(0);
  std::vector<BYTE> bytes(static_cast<size_t>(size));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size))
    return std::nullopt;
  return ParseWave(bytes.data(), bytes.size());
}

std::optional<WaveSound> ReadWaveResource(LPCWSTR name, HMODULE module)
{
  HRSRC found = FindResourceW(module, name, L"WAVE");
  if (!found)
    return std::nullopt;
  HGLOBAL loaded = LoadResource(module, found);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data)
    return std::nullopt;
  return ParseWave(data, SizeofResource(module, found));
}

// SND_MEMORY gives no size: the RIFF header's own size bounds the read.
std::optional<WaveSound> ReadWaveMemory(const void* data)
{
  const BYTE* bytes = static_cast<const BYTE*>(data);
  // The size is little-endian and leaves out the 8 bytes of tag and size field, added back below:
  // bytes 24 08 00 00 give 2084, so 2092 bytes are parsed.
  const DWORD riff = bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | (static_cast<DWORD>(bytes[7]) << 24);
  if (riff > (64u << 20))
    return std::nullopt;
  return ParseWave(data, static_cast<size_t>(riff) + 8);
}

std::optional<WaveSound> ReadSound(LPCWSTR sound, HMODULE module, DWORD flags)
{
  // SND_RESOURCE (0x00040004) contains the SND_MEMORY bit, so both tests compare the whole mask; a
  // plain bit test would take a resource name for a memory image.
  if ((flags & SND_MEMORY) == SND_MEMORY && (flags & SND_RESOURCE) != SND_RESOURCE)
    return ReadWaveMemory(sound);
  if ((flags & SND_RESOURCE) == SND_RESOURCE)
    return ReadWaveResource(sound, module);
  if (flags & (SND_ALIAS | SND_ALIAS_ID))
    return std::nullopt; // no system sound aliases on this platform
  return ReadWaveFile(sound);
}

} // namespace

} // namespace platform::audio

BOOL PlaySoundW(LPCWSTR sound, HMODULE module, DWORD flags)
{
  using namespace platform::audio;
  AudioSink& sink = CurrentSink();
  if (!sound || (flags & SND_PURGE)) {
    sink.Stop();
    return TRUE;
  }
  if ((flags & SND_NOSTOP) && sink.IsPlaying())
    return FALSE;
  std::optional<WaveSound> wave = ReadSound(sound, module, flags);
  if (!wave)
    return FALSE;
  // Looping needs SND_ASYNC; a synchronous request with SND_LOOP plays once, so the wait below can
  // end.
  const bool loop = (flags & SND_LOOP) && (flags & SND_ASYNC);
  if (!sink.Start(*wave, loop))
    return FALSE;
  if (!(flags & SND_ASYNC))
    sink.Wait();
  return TRUE;
}

BOOL PlaySoundA(LPCSTR sound, HMODULE module, DWORD flags)
{
  // Memory images and integer resource ids are not text, so they pass through unconverted, as do
  // stop requests.
  if (!sound || (flags & SND_PURGE) || ((flags & SND_MEMORY) && (flags & SND_RESOURCE) != SND_RESOURCE) ||
      IS_INTRESOURCE(sound))
    return PlaySoundW(reinterpret_cast<LPCWSTR>(sound), module, flags);
  const CString wide = platform::FromUtf8(sound);
  return PlaySoundW(wide, module, flags);
}

namespace platform::audio {

namespace {

// The system's beep: 80 ms of a 880 Hz square wave, 16-bit mono at 22050 Hz, quiet.
WaveSound BeepSound()
{
  WaveSound s;
  s.formatTag = 1;
  s.channels = 1;
  s.samplesPerSec = 22050;
  s.blockAlign = 2;
  s.bitsPerSample = 16;
  const int frames = 22050 * 80 / 1000;
  // Integer division gives 25 samples a period, 12 high and 13 low, so the tone is really 882 Hz;
  // 80 ms make 1764 frames.
  const int period = 22050 / 880;
  for (int i = 0; i < frames; ++i) {
    const int16_t v = (i % period) < period / 2 ? 4000 : -4000;
    s.samples.push_back(static_cast<BYTE>(v & 0xFF));
    s.samples.push_back(static_cast<BYTE>((v >> 8) & 0xFF));
  }
  return s;
}

} // namespace

bool InstallMessageBeepSound()
{
  // The hook is a weak symbol, whose address is null when nothing defines it.
  if (!&platform::gui::SetBeepHandler)
    return false;
  platform::gui::SetBeepHandler([](UINT) {
    static const WaveSound beep = BeepSound();
    // The sink is looked up at each beep, so one installed later gets the tone.
    CurrentSink().Start(beep, false);
  });
  return true;
}

} // namespace platform::audio
