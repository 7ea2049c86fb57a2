// The sound engine behind the audible guidance and the spoken reports: one wave-out device and
// one worker thread that streams the current guidance tone and plays queued WAVE resources
// (spoken words, alert sounds) through the platform's sound player.
#pragma once

#include "platform/base/WinTypes.h"

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace AudibleGuidance {
enum Tones : int;
}
class AudioToneGenerator;
struct HWAVEOUT__;
struct WAVEHDR;

class AudioPlayer {
public:
  // Output: 44.1 kHz, 16 bits, stereo; five blocks of 40 ms.
  static constexpr int BlockCount = 5;
  static constexpr size_t BlockBytes = 7056;

  AudioPlayer();
  virtual ~AudioPlayer();
  AudioPlayer(const AudioPlayer&) = delete;
  AudioPlayer& operator=(const AudioPlayer&) = delete;

  // Opens the wave-out device and starts the worker; false without a device. A player that
  // was closed cannot open again.
  bool open();
  // Stops the worker (it finishes the step in progress), closes the device and forgets the
  // queued tones and sounds.
  void close();

  // Makes `tone` current; another tone than the current one flushes the device first.
  void playTone(AudibleGuidance::Tones tone);
  void start();      // tones play
  void stop();       // tones stop
  void resetAudio(); // flushes the device, tones keep their state
  // Empties the generator's queue and makes the silent tone current.
  void reset();
  // Queues WAVE resource names, played in order one after the other.
  void playWavs(const std::list<std::wstring>& names);
  // Forgets the queued names (the one sounding plays to its end).
  void Silence();

  bool isOpen() const { return m_open.load(); }
  bool isTonePlaying() const { return m_tonePlaying.load(); }
  size_t bytesFree() const;
  AudioToneGenerator& toneGenerator() { return *m_generator; }

  // Queued sounds come from the application's current resource module when a name is set,
  // else from this library; takes effect from the next batch.
  void setResourceModule(const wchar_t* name);

  double getMasterVolume() const { return 0.0; }
  void setMasterVolume(double) {}
  void setWavVolume(double) {}

private:
  enum Event { StopThread, StopTone, StartTone, PlayWavs, ResetOutput, EventCount };

  static void waveOutProc(HWAVEOUT__* device, UINT message, DWORD_PTR instance, DWORD_PTR p1, DWORD_PTR p2);
  void Setup();
  void SetupBuffers();
  void allocateBlocks();
  void FreeBuffers();
  void resetVolumes();
  void Signal(Event event);
  size_t WriteAudio(HWAVEOUT__* device, const uint8_t* bytes, size_t length);
  HMODULE SoundModule();
  // The module the sounds come from; the caller holds m_queueLock.
  HMODULE SoundModuleLocked();
  // Plays the queued names; a module changed meanwhile applies from the next name on.
  void PlayQueuedWavs(HMODULE& module);
  void AudioPlayerEventThread();

  std::atomic<bool> m_open{false};
  std::atomic<bool> m_tonePlaying{false};
  bool m_closed = false; // events closed: the player cannot open again

  size_t m_totalBytes = 0;
  size_t m_blockBytes = 0;
  int m_blockCount = 0;
  std::vector<char> m_blockData;
  std::unique_ptr<WAVEHDR[]> m_headers;
  int m_freeBlocks = 0;
  int m_nextBlock = 0;

  HANDLE m_events[EventCount] = {};
  std::thread m_thread;
  HWAVEOUT__* m_device = nullptr;

  mutable std::mutex m_blockLock;
  std::mutex m_openLock;
  std::mutex m_queueLock;

  std::unique_ptr<AudioToneGenerator> m_generator;
  std::list<std::wstring> m_wavs;
  std::wstring m_resourceModule;
  bool m_moduleChanged = false;

  DWORD m_waveOutVolume = 0xFFFFFFFFu;
};
