// Where wave-out streams go. One stream sink is current at a time: by default the sound device
// (SDL2 audio) when one opens, else none, so that no wave-out device exists; VELMORA_AUDIO=null
// forces none. Tests install a RecordingStreamSink, which keeps every byte written and consumes
// them at the stream's own rate (optionally faster), as a device would.
#pragma once

#include "platform/base/WinTypes.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::audio {

struct StreamFormat {
  WORD channels = 0;
  DWORD samplesPerSec = 0;
  WORD bitsPerSample = 0;
  DWORD BytesPerSec() const { return samplesPerSec * channels * (bitsPerSample / 8); }
};

// One open output stream: bytes are queued and consumed by the device at its rate.
class OutputStream {
public:
  virtual ~OutputStream() = default;
  virtual void Write(const BYTE* data, size_t size) = 0;
  // Bytes the device has consumed since the stream opened (never more than were written).
  virtual unsigned long long Consumed() = 0;
  // Drops every byte not consumed yet; afterwards Consumed() equals the bytes written.
  virtual void Reset() = 0;
  // Applies the process's wave-out volume (low word left, high word right) to later bytes.
  virtual void SetVolume(DWORD volume) = 0;
};

class StreamSink {
public:
  virtual ~StreamSink() = default;
  virtual const char* Name() const = 0;
  // Null when the device cannot play this format (or there is no device).
  virtual std::unique_ptr<OutputStream> Open(const StreamFormat& format) = 0;
};

// Keeps what every stream did, in order. Streams consume `speed` times faster than real time.
class RecordingStreamSink : public StreamSink {
public:
  struct Event {
    enum Kind { Opened, Written, Reset, Closed } kind;
    StreamFormat format;      // Opened
    std::vector<BYTE> bytes;  // Written
    unsigned long long dropped = 0; // Reset: bytes written but not consumed
  };

  explicit RecordingStreamSink(double speed = 1.0);
  ~RecordingStreamSink() override;
  const char* Name() const override { return "recording"; }
  std::unique_ptr<OutputStream> Open(const StreamFormat& format) override;

  std::vector<Event> Events() const;
  // Every byte written since the last Clear, in order (across resets and streams).
  std::vector<BYTE> Bytes() const;
  // Waits until at least `size` bytes have been written since the last Clear; false on time-out.
  bool WaitForBytes(size_t size, std::chrono::milliseconds timeout) const;
  // Waits until the events hold `kind` at least `count` times; false on time-out.
  bool WaitForEvents(Event::Kind kind, int count, std::chrono::milliseconds timeout) const;
  int Count(Event::Kind kind) const;
  // Lets open streams consume nothing (false) or at their speed again (true).
  void SetRunning(bool running);
  void Clear();

private:
  class Stream;
  friend class Stream;
  void Add(Event event);

  const double m_speed;
  mutable std::mutex m_lock;
  mutable std::condition_variable m_changed;
  std::vector<Event> m_events;
  size_t m_bytes = 0;
  bool m_running = true;
};

// The current stream sink, chosen at first use; null when there is none.
StreamSink* CurrentStreamSink();
// Replaces the current stream sink (null: back to the default choice at next use); returns the
// old one. Streams already open keep the sink they came from, which must outlive them.
std::unique_ptr<StreamSink> UseStreamSink(std::unique_ptr<StreamSink> sink);
// The sound device's stream sink, or null when no device can be opened.
std::unique_ptr<StreamSink> OpenDeviceStreamSink();

} // namespace platform::audio
