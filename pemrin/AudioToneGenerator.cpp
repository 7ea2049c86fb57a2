/*
 * Computes guidance tones as PCM buffers of one period each. The setters just store values and
 * raise change flags under the lock; the synthesis happens when TakeBuffer finds the queue empty.
 * Each slot keeps its finished buffer, and a copy of it goes through the queue to the caller. A
 * setting changed between two calls is therefore heard from the next buffer made.
 */
#include "pemrin/AudioToneGenerator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using AudibleGuidance::Tones;

namespace {

// Bytes of `ms` milliseconds of output, on whole frames.
int64_t BytesOf(int64_t ms)
{
  // Output runs at 176400 bytes per second, and the result is rounded up to a 4-byte frame: 3 ms
  // gives 529 bytes, then 532.
  const auto bytes = static_cast<int64_t>(static_cast<double>(AudioToneGenerator::BytesPerSecond) *
                                          static_cast<double>(ms) / 1000.0);
  return (bytes + 3) / 4 * 4;
}

// The enum is a plain int underneath, so a cast can carry a value that would index outside the
// slots.
bool Valid(Tones tone)
{
  return tone >= 0 && tone < AudibleGuidance::ToneCount;
}

} // namespace

AudioToneGenerator::AudioToneGenerator()
{
  // The silent slot: 200 ms of which all is pause.
  ToneSlot& silent = m_slots[AudibleGuidance::NoTone];
  // This frequency is not heard, but it must differ from -1, or the slot would count as unset and
  // yield no buffer.
  silent.frequency = 300;
  silent.periodMs = 200;
  silent.pauseShare = 100;
}

void AudioToneGenerator::SetToneTiming(Tones tone, int32_t frequency, int64_t periodMs, int32_t pauseShare)
{
  if (!Valid(tone))
    return;
  std::lock_guard<std::mutex> guard(m_lock);
  ToneSlot& slot = m_slots[tone];
  // The comparison has to come before the new frequency is stored.
  if (slot.frequency != frequency)
    slot.frequencyChanged = true;
  slot.frequency = frequency;
  slot.periodMs = periodMs;
  slot.pauseShare = pauseShare;
  slot.timingChanged = true;
}

void AudioToneGenerator::SetToneFrequency(Tones tone, int32_t frequency)
{
  if (!Valid(tone))
    return;
  std::lock_guard<std::mutex> guard(m_lock);
  ToneSlot& slot = m_slots[tone];
  if (slot.frequency != frequency) {
    slot.frequency = frequency;
    slot.frequencyChanged = true;
  }
}

void AudioToneGenerator::SetToneMuted(Tones tone, bool muted)
{
  if (!Valid(tone))
    return;
  std::lock_guard<std::mutex> guard(m_lock);
  // Muting is just recorded here; a muted slot still yields its normal buffer.
  m_slots[tone].muted = muted;
}

void AudioToneGenerator::SetCurrentTone(Tones tone)
{
  if (!Valid(tone))
    return;
  std::lock_guard<std::mutex> guard(m_lock);
  m_current = tone;
}

Tones AudioToneGenerator::CurrentTone() const
{
  std::lock_guard<std::mutex> guard(m_lock);
  return m_current;
}

bool AudioToneGenerator::IsCurrentToneMuted() const
{
  std::lock_guard<std::mutex> guard(m_lock);
  return m_slots[m_current].muted;
}

AudioToneGenerator::ToneSlot AudioToneGenerator::Slot(Tones tone) const
{
  std::lock_guard<std::mutex> guard(m_lock);
  return Valid(tone) ? m_slots[tone] : ToneSlot{};
}

bool AudioToneGenerator::TakeBuffer(std::vector<uint8_t>& out)
{
  std::lock_guard<std::mutex> guard(m_lock);
  MakeBufferLocked();
  // An unset slot leaves the queue empty, and `out` then keeps its old content.
  if (m_queue.empty())
    return false;
  out = std::move(m_queue.front());
  m_queue.pop_front();
  return true;
}

void AudioToneGenerator::ClearQueue()
{
  std::lock_guard<std::mutex> guard(m_lock);
  m_queue.clear();
}

void AudioToneGenerator::Reset()
{
  std::lock_guard<std::mutex> guard(m_lock);
  m_queue.clear();
  m_current = AudibleGuidance::NoTone;
}

// One period of the current slot: the sound part a sine of the slot's frequency, the pause
// silent. The buffer is kept in the slot and only rebuilt when its timing or frequency changed,
// so a repeating tone costs no computation.
void AudioToneGenerator::MakeBufferLocked()
{
  ToneSlot& slot = m_slots[m_current];
  if (!m_queue.empty() || slot.frequency == -1 || slot.periodMs == -1 || slot.pauseShare == -1)
    return;
  bool fill = slot.frequencyChanged;
  if (slot.timingChanged) {
    slot.buffer.clear();
    // The division comes first and truncates: 250 ms at 50 percent gives 50 * 2 = 100 ms of pause
    // and 150 ms of sound. A period below 100 ms has no pause.
    slot.pauseMs = slot.pauseShare * (slot.periodMs / 100);
    slot.soundMs = slot.periodMs - slot.pauseMs;
    slot.soundBytes = BytesOf(slot.soundMs);
    slot.pauseBytes = BytesOf(slot.pauseMs);
    if (slot.soundBytes <= 0 && slot.pauseBytes <= 0) {
      slot.soundBytes = 0;
      slot.pauseBytes = 0;
      // A short silent buffer stands in, so the caller still receives data.
      slot.buffer.assign(SilentBufferBytes, 0);
    } else {
      slot.soundBytes = std::max<int64_t>(slot.soundBytes, 0);
      slot.pauseBytes = std::max<int64_t>(slot.pauseBytes, 0);
      slot.buffer.assign(static_cast<size_t>(slot.soundBytes + slot.pauseBytes), 0);
    }
    slot.timingChanged = false;
    fill = true;
  }
  if (fill) {
    const double step = 2.0 * std::numbers::pi * slot.frequency / SampleRate;
    uint8_t* out = slot.buffer.data();
    for (int64_t i = 0; i + 4 <= slot.soundBytes; i += 4) {
      // The frame counter wraps after one second, in which a whole-number frequency completes
      // whole cycles, so the wrap causes no jump in phase.
      const double s = std::sin(step * static_cast<double>(m_frame));
      // Maps -1 to 1 onto the full 16-bit range: s = 1 gives 32767, s = -1 gives -32768. Both
      // channels get the same sample, low byte first.
      const int sample = static_cast<int>((s + 1.0) * 0.5 * 65535.0) - 32768;
      const auto lo = static_cast<uint8_t>(sample & 0xFF);
      const auto hi = static_cast<uint8_t>((sample >> 8) & 0xFF);
      out[i] = lo;
      out[i + 1] = hi;
      out[i + 2] = lo;
      out[i + 3] = hi;
      m_frame = (m_frame + 1) % SampleRate;
    }
    slot.frequencyChanged = false;
  }
  if (m_current != m_lastMade)
    m_queue.clear();
  m_lastMade = m_current;
  m_queue.push_back(slot.buffer);
}
