// The guidance tones: five tone slots, each a beep of one frequency with an on/off rhythm, made
// one period at a time as 44.1 kHz 16-bit stereo PCM and kept until a setting of the slot changes.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace AudibleGuidance {
// Index of a tone slot.
enum Tones : int {
  AboveGradeTone = 0,
  OnGradeTone = 1,
  BelowGradeTone = 2,
  TestTone = 3,
  NoTone = 4,
  ToneCount = 5,
};
} // namespace AudibleGuidance

class AudioToneGenerator {
public:
  static constexpr int SampleRate = 44100;
  static constexpr int BitsPerSample = 16;
  static constexpr int Channels = 2;
  static constexpr int BytesPerSecond = SampleRate * Channels * BitsPerSample / 8;
  // The buffer of a slot whose sound and pause both last 0 ms.
  static constexpr size_t SilentBufferBytes = 160;

  // One slot; -1 in frequency, period or pause share means unset, and an unset slot makes
  // nothing.
  struct ToneSlot {
    int32_t frequency = -1;
    int64_t periodMs = -1;
    int32_t pauseShare = -1; // percent of the period
    int64_t soundMs = 0;
    int64_t pauseMs = 0;
    int64_t soundBytes = 0;
    int64_t pauseBytes = 0;
    bool timingChanged = true;
    bool frequencyChanged = false;
    bool muted = false;
    std::vector<uint8_t> buffer; // one period
  };

  AudioToneGenerator();

  // Frequency, period and pause share of a slot; marks its timing changed (and its frequency,
  // when that differs).
  void SetToneTiming(AudibleGuidance::Tones tone, int32_t frequency, int64_t periodMs, int32_t pauseShare);
  void SetToneFrequency(AudibleGuidance::Tones tone, int32_t frequency);
  void SetToneMuted(AudibleGuidance::Tones tone, bool muted);
  void SetCurrentTone(AudibleGuidance::Tones tone);
  AudibleGuidance::Tones CurrentTone() const;
  bool IsCurrentToneMuted() const;
  // A copy of a slot (for inspection).
  ToneSlot Slot(AudibleGuidance::Tones tone) const;

  // Makes the current slot's period buffer when the queue is empty (see the .cpp) and moves
  // the queue's first buffer into `out`; false when there is none.
  bool TakeBuffer(std::vector<uint8_t>& out);
  // Empties the queue of buffers ready for output.
  void ClearQueue();
  // Empties the queue and makes the silent slot current.
  void Reset();

private:
  void MakeBufferLocked();

  mutable std::mutex m_lock;
  AudibleGuidance::Tones m_current = AudibleGuidance::NoTone;
  AudibleGuidance::Tones m_lastMade = AudibleGuidance::NoTone;
  ToneSlot m_slots[AudibleGuidance::ToneCount];
  std::deque<std::vector<uint8_t>> m_queue;
  // Frame counter that carries the sine's phase from one buffer to the next.
  uint64_t m_frame = 0;
};
