// The sound device through SDL2 audio: one device opened per sound in the sound's own format,
// the samples queued on it (SDL converts nothing; the device takes the WAVE format as it is).
#include "platform/audio/AudioSink.h"
#include "platform/audio/StreamSink.h"

#include "platform/base/Sync.h"

#include <SDL.h>

#include <chrono>
#include <thread>

namespace platform::audio {

namespace {

class SdlSink : public AudioSink {
public:
  ~SdlSink() override
  {
    Stop();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  const char* Name() const override { return "sdl"; }

  bool Start(const WaveSound& sound, bool loop) override
  {
    std::lock_guard<std::mutex> guard(m_lock);
    CloseLocked();
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(sound.samplesPerSec);
    want.format = sound.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    want.channels = static_cast<Uint8>(sound.channels);
    want.samples = 1024;
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (m_device == 0)
      return false;
    // A looping sound is queued for a minute at most; a later start or stop ends it.
    const DWORD ms = sound.DurationMs() ? sound.DurationMs() : 1;
    const int repeats = loop ? static_cast<int>(60000 / ms) + 1 : 1;
    for (int i = 0; i < repeats; ++i)
      SDL_QueueAudio(m_device, sound.samples.data(), static_cast<Uint32>(sound.samples.size()));
    m_loop = loop;
    SDL_PauseAudioDevice(m_device, 0);
    return true;
  }

  void Stop() override
  {
    std::lock_guard<std::mutex> guard(m_lock);
    CloseLocked();
  }

  void Wait() override
  {
    for (;;) {
      {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_device == 0 || m_loop || SDL_GetQueuedAudioSize(m_device) == 0)
          return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  bool IsPlaying() override
  {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_device != 0 && SDL_GetQueuedAudioSize(m_device) > 0;
  }

private:
  void CloseLocked()
  {
    if (m_device != 0) {
      SDL_ClearQueuedAudio(m_device);
      SDL_CloseAudioDevice(m_device);
      m_device = 0;
    }
  }

  std::mutex m_lock;
  SDL_AudioDeviceID m_device = 0;
  bool m_loop = false;
};

// A wave-out stream on a device opened in the stream's format; the device plays what is queued
// on it, so what it has consumed is what was written less what is still queued.
class SdlStream : public OutputStream {
public:
  SdlStream(SDL_AudioDeviceID device, const StreamFormat& format) : m_device(device), m_format(format)
  {
    SDL_PauseAudioDevice(m_device, 0);
  }
  ~SdlStream() override
  {
    SDL_ClearQueuedAudio(m_device);
    SDL_CloseAudioDevice(m_device);
  }

  void Write(const BYTE* data, size_t size) override
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_volume == 0xFFFFFFFFu || m_format.bitsPerSample != 16) {
      SDL_QueueAudio(m_device, data, static_cast<Uint32>(size));
    } else {
      // 16-bit samples scaled per channel: the left volume in the low word, the right in the high.
      std::vector<BYTE> scaled(data, data + size);
      const unsigned left = m_volume & 0xFFFF;
      const unsigned right = m_volume >> 16;
      for (size_t i = 0; i + 1 < scaled.size(); i += 2) {
        const bool isRight = m_format.channels == 2 && (i / 2) % 2 == 1;
        const int sample = static_cast<int16_t>(scaled[i] | (scaled[i + 1] << 8));
        const int v = sample * static_cast<int>(isRight ? right : left) / 0xFFFF;
        scaled[i] = static_cast<BYTE>(v & 0xFF);
        scaled[i + 1] = static_cast<BYTE>((v >> 8) & 0xFF);
      }
      SDL_QueueAudio(m_device, scaled.data(), static_cast<Uint32>(scaled.size()));
    }
    m_written += size;
  }

  unsigned long long Consumed() override
  {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_written - SDL_GetQueuedAudioSize(m_device);
  }

  void Reset() override
  {
    std::lock_guard<std::mutex> guard(m_lock);
    SDL_ClearQueuedAudio(m_device);
  }

  void SetVolume(DWORD volume) override
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_volume = volume;
  }

private:
  std::mutex m_lock;
  const SDL_AudioDeviceID m_device;
  const StreamFormat m_format;
  unsigned long long m_written = 0;
  DWORD m_volume = 0xFFFFFFFFu;
};

class SdlStreamSink : public StreamSink {
public:
  ~SdlStreamSink() override { SDL_QuitSubSystem(SDL_INIT_AUDIO); }
  const char* Name() const override { return "sdl"; }
  std::unique_ptr<OutputStream> Open(const StreamFormat& format) override
  {
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(format.samplesPerSec);
    want.format = format.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    want.channels = static_cast<Uint8>(format.channels);
    want.samples = 1024;
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device == 0)
      return nullptr;
    return std::make_unique<SdlStream>(device, format);
  }
};

// A device must open in a common format, else there is nothing to play on. The audio
// subsystem stays initialised when it succeeds; the sink made from it quits it again.
bool ProbeDevice()
{
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    return false;
  SDL_AudioSpec want{};
  want.freq = 22050;
  want.format = AUDIO_S16LSB;
  want.channels = 1;
  want.samples = 1024;
  const SDL_AudioDeviceID probe = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (probe == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  SDL_CloseAudioDevice(probe);
  return true;
}

} // namespace

std::unique_ptr<StreamSink> OpenDeviceStreamSink()
{
  if (!ProbeDevice())
    return nullptr;
  return std::make_unique<SdlStreamSink>();
}

std::unique_ptr<AudioSink> OpenDeviceSink()
{
  if (!ProbeDevice())
    return nullptr;
  return std::make_unique<SdlSink>();
}

} // namespace platform::audio
