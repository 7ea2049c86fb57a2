// Where the process's sounds go. One sink is current at a time: by default the sound device
// (SDL2 audio) when one opens, else a null sink that plays nothing; VELMORA_AUDIO=null forces
// the null sink. Tests install a RecordingSink to see what was played.
#pragma once

#include "platform/audio/WaveSound.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::audio {

class AudioSink {
public:
  virtual ~AudioSink() = default;
  virtual const char* Name() const = 0;
  // Starts `sound` from its beginning, stopping what is playing; false when it cannot be played.
  virtual bool Start(const WaveSound& sound, bool loop) = 0;
  // Stops what is playing (nothing when silent).
  virtual void Stop() = 0;
  // Waits until the sound started last has played (returns at once for a looping sound).
  virtual void Wait() = 0;
  virtual bool IsPlaying() = 0;
};

// Plays nothing; every sound counts as played at once.
class NullSink : public AudioSink {
public:
  const char* Name() const override { return "null"; }
  bool Start(const WaveSound&, bool) override { return true; }
  void Stop() override {}
  void Wait() override {}
  bool IsPlaying() override { return false; }
};

// Keeps every request: the sounds started (with their format and samples) and the stops.
// A sound counts as playing from its start until the next start or stop, or until a caller
// waited for it to end (a sound never ends by itself here, so tests see what would still sound).
class RecordingSink : public AudioSink {
public:
  struct Event {
    enum Kind { Started, Stopped } kind;
    WaveSound sound; // empty for Stopped
    bool loop = false;
  };

  const char* Name() const override { return "recording"; }
  bool Start(const WaveSound& sound, bool loop) override;
  void Stop() override;
  void Wait() override;
  bool IsPlaying() override;

  std::vector<Event> Events() const;
  // The sounds started, in order.
  std::vector<WaveSound> Started() const;
  // Waits until `count` sounds have started since the last Clear; false on time-out.
  bool WaitForStarted(size_t count, std::chrono::milliseconds timeout) const;
  int Waits() const
  {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_waits;
  }
  void Clear();

private:
  mutable std::mutex m_lock;
  mutable std::condition_variable m_started;
  std::vector<Event> m_events;
  bool m_playing = false;
  bool m_looping = false;
  int m_waits = 0;
};

// The current sink (chosen at first use).
AudioSink& CurrentSink();
// Replaces the current sink (null: back to the default choice at next use); returns the old one.
std::unique_ptr<AudioSink> UseSink(std::unique_ptr<AudioSink> sink);
// The sink of the sound device, or null when no device can be opened.
std::unique_ptr<AudioSink> OpenDeviceSink();

// Lets the window layer's MessageBeep sound a short tone through the current sink (when the
// window layer is part of the process). Returns false when it is not.
bool InstallMessageBeepSound();

} // namespace platform::audio
