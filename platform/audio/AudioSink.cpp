/*
 * Keeps a log of sound requests in memory and holds the one sink the process plays through. Calls
 * on the recording sink take its mutex, since sounds may start on one thread while another
 * inspects the log. The current sink is created lazily under a separate lock, and swapping it
 * hands the old one to the caller.
 */
#include "platform/audio/AudioSink.h"

#include <cstdlib>
#include <cstring>

namespace platform::audio {

bool RecordingSink::Start(const WaveSound& sound, bool loop)
{
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_events.push_back(Event{Event::Started, sound, loop});
    m_playing = true;
    m_looping = loop;
  }
  // Notified after the lock is released, so a woken waiter can take it at once.
  m_started.notify_all();
  return true;
}

bool RecordingSink::WaitForStarted(size_t count, std::chrono::milliseconds timeout) const
{
  std::unique_lock<std::mutex> guard(m_lock);
  // The predicate recounts the log on each wake-up and before the first sleep, so earlier starts
  // count and a count of 0 returns immediately.
  return m_started.wait_for(guard, timeout, [&] {
    size_t started = 0;
    for (const Event& e : m_events)
      started += e.kind == Event::Started ? 1 : 0;
    return started >= count;
  });
}

void RecordingSink::Wait()
{
  std::lock_guard<std::mutex> guard(m_lock);
  ++m_waits;
  // The wait returns when the sound has played to its end; a looping one goes on.
  if (!m_looping)
    m_playing = false;
}

void RecordingSink::Stop()
{
  std::lock_guard<std::mutex> guard(m_lock);
  m_events.push_back(Event{Event::Stopped, WaveSound{}, false});
  m_playing = false;
}

bool RecordingSink::IsPlaying()
{
  std::lock_guard<std::mutex> guard(m_lock);
  return m_playing;
}

std::vector<RecordingSink::Event> RecordingSink::Events() const
{
  std::lock_guard<std::mutex> guard(m_lock);
  return m_events;
}

std::vector<WaveSound> RecordingSink::Started() const
{
  std::lock_guard<std::mutex> guard(m_lock);
  std::vector<WaveSound> out;
  for (const Event& e : m_events)
    if (e.kind == Event::Started)
      out.push_back(e.sound);
  return out;
}

void RecordingSink::Clear()
{
  std::lock_guard<std::mutex> guard(m_lock);
  m_events.clear();
  m_playing = false;
  m_waits = 0;
}

namespace {

struct SinkHolder {
  std::mutex lock;
  std::unique_ptr<AudioSink> sink;
};

SinkHolder& Holder()
{
  static SinkHolder holder;
  return holder;
}

std::unique_ptr<AudioSink> DefaultSink()
{
  const char* choice = std::getenv("VELMORA_AUDIO");
  // Only the exact value "null" skips the device; a device that fails to open also ends at the
  // null sink.
  if (!choice || std::strcmp(choice, "null") != 0)
    if (auto device = OpenDeviceSink())
      return device;
  return std::make_unique<NullSink>();
}

} // namespace

AudioSink& CurrentSink()
{
  SinkHolder& h = Holder();
  std::lock_guard<std::mutex> guard(h.lock);
  if (!h.sink)
    h.sink = DefaultSink();
  return *h.sink;
}

std::unique_ptr<AudioSink> UseSink(std::unique_ptr<AudioSink> sink)
{
  SinkHolder& h = Holder();
  std::lock_guard<std::mutex> guard(h.lock);
  // Emptying the slot with null makes the next CurrentSink call choose again, rereading the
  // environment variable.
  std::unique_ptr<AudioSink> old = std::move(h.sink);
  h.sink = std::move(sink);
  return old;
}

} // namespace platform::audio
