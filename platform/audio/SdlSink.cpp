// The sound device through SDL2 audio: one device opened per sound in the sound's own format,
// the samples queued on it (SDL converts nothing; the device takes the WAVE format as it is).
#include "platform/audio/AudioSink.h"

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

} // namespace

std::unique_ptr<AudioSink> OpenDeviceSink()
{
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    return nullptr;
  // A device must open in a common format, else there is nothing to play on.
  SDL_AudioSpec want{};
  want.freq = 22050;
  want.format = AUDIO_S16LSB;
  want.channels = 1;
  want.samples = 1024;
  const SDL_AudioDeviceID probe = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (probe == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  SDL_CloseAudioDevice(probe);
  return std::make_unique<SdlSink>();
}

} // namespace platform::audio
