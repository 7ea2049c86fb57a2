/*
 * Holds the process-wide choice of stream sink, and a sink that logs what it is given instead of
 * playing it. CurrentStreamSink settles the choice on first use and UseStreamSink swaps it, both
 * through one locked holder. A recording stream has no thread: Write, Consumed and Reset first
 * bring its consumption up to the present, then act. Its events go into the sink's shared log,
 * which the query and wait methods read. A stream's lock is taken before the sink's, never the
 * other way round.
 */
#include "platform/audio/StreamSink.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform::audio {

// A recorded stream: its bytes go to the sink's log; the device's consumption follows a clock
// that runs at the format's byte rate times the sink's speed and never gets ahead of the bytes
// written, so an underrun does not build up credit.
class RecordingStreamSink::Stream : public OutputStream {
public:
  Stream(RecordingStreamSink& sink, const StreamFormat& format)
      : m_sink(sink), m_rate(static_cast<double>(format.BytesPerSec()) * sink.m_speed),
        m_mark(std::chrono::steady_clock::now())
  {
    m_sink.Add(Event{Event::Opened, format, {}, 0});
  }
  ~Stream() override { m_sink.Add(Event{Event::Closed, {}, {}, 0}); }

  void Write(const BYTE* data, size_t size) override
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // Time up to now counts against the bytes already written; adding the new ones first would let
    // idle time consume them.
    AdvanceLocked();
    m_written += size;
    m_sink.Add(Event{Event::Written, {}, std::vector<BYTE>(data, data + size), 0});
  }

  unsigned long long Consumed() override
  {
    std::lock_guard<std::mutex> guard(m_lock);
    AdvanceLocked();
    return m_consumed;
  }

  void Reset() override
  {
    std::lock_guard<std::mutex> guard(m_lock);
    AdvanceLocked();
    // With 1000 bytes written and 400 consumed, the event reports 600 dropped.
    const unsigned long long dropped = m_written - m_consumed;
    m_consumed = m_written;
    m_sink.Add(Event{Event::Reset, {}, {}, dropped});
  }

  void SetVolume(DWORD) override {}

private:
  void AdvanceLocked()
  {
    const auto now = std::chrono::steady_clock::now();
    bool running;
    {
      // Let go at the end of this block, because Add takes the same lock later in the caller and
      // it is not recursive.
      std::lock_guard<std::mutex> guard(m_sink.m_lock);
      running = m_sink.m_running;
    }
    if (running) {
      const double seconds = std::chrono::duration<double>(now - m_mark).count();
      // The cast rounds down: at 8000 bytes per second, 1.1 ms gives 8.8, so 8 bytes are consumed.
      // If bytes remain, the mark moves on by 1 ms and the other 0.1 ms counts next time.
      const auto step = static_cast<unsigned long long>(seconds * m_rate);
      m_consumed = std::min(m_written, m_consumed + step);
      // Keep the fraction of a byte not consumed yet for the next step.
      if (m_consumed < m_written && m_rate > 0)
        m_mark += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(static_cast<double>(step) / m_rate));
      else
        m_mark = now;
    } else {
      m_mark = now;
    }
  }

  RecordingStreamSink& m_sink;
  const double m_rate;
  std::mutex m_lock;
  std::chrono::steady_clock::time_point m_mark;
  unsigned long long m_written = 0;
  unsigned long long m_consumed = 0;
};

// A speed of zero or less falls back to 1, so a stream's rate cannot be negative.
RecordingStreamSink::RecordingStreamSink(double speed) : m_speed(speed > 0 ? speed : 1.0) {}

RecordingStreamSink::~RecordingStreamSink() = default;

std::unique_ptr<OutputStream> RecordingStreamSink::Open(const StreamFormat& format)
{
  return std::make_unique<Stream>(*this, format);
}

void RecordingStreamSink::Add(Event event)
{
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // Kept equal to the total size of the logged blocks: Bytes reserves by it and WaitForBytes
    // tests it without walking the log.
    m_bytes += event.bytes.size();
    m_events.push_back(std::move(event));
  }
  m_changed.notify_all();
}

std::vector<RecordingStreamSink::Event> RecordingStreamSink::Events() const
{
  std::lock_guard<std::mutex> guard(m_lock);
  return m_events;
}

std::vector<BYTE> RecordingStreamSink::Bytes() const
{
  std::lock_guard<std::mutex> guard(m_lock);
  std::vector<BYTE> out;
  out.reserve(m_bytes);
  for (const Event& e : m_events)
    out.insert(out.end(), e.bytes.begin(), e.bytes.end());
  return out;
}

bool RecordingStreamSink::WaitForBytes(size_t size, std::chrono::milliseconds timeout) const
{
  std::unique_lock<std::mutex> guard(m_lock);
  return m_changed.wait_for(guard, timeout, [&] { return m_bytes >= size; });
}

bool RecordingStreamSink::WaitForEvents(Event::Kind kind, int count, std::chrono::milliseconds timeout) const
{
  std::unique_lock<std::mutex> guard(m_lock);
  return m_changed.wait_for(guard, timeout, [&] {
    return std::count_if(m_events.begin(), m_events.end(), [&](const Event& e) { return e.kind == kind; }) >=
           count;
  });
}

int RecordingStreamSink::Count(Event::Kind kind) const
{
  std::lock_guard<std::mutex> guard(m_lock);
  return static_cast<int>(
      std::count_if(m_events.begin(), m_events.end(), [&](const Event& e) { return e.kind == kind; }));
}

void RecordingStreamSink::SetRunning(bool running)
{
  std::lock_guard<std::mutex> guard(m_lock);
  m_running = running;
}

// Empties only the log; open streams keep their written and consumed counts.
void RecordingStreamSink::Clear()
{
  std::lock_guard<std::mutex> guard(m_lock);
  m_events.clear();
  m_bytes = 0;
}

namespace {

struct StreamSinkHolder {
  std::mutex lock;
  bool chosen = false;
  std::unique_ptr<StreamSink> sink;
};

StreamSinkHolder& Holder()
{
  static StreamSinkHolder holder;
  return holder;
}

} // namespace

StreamSink* CurrentStreamSink()
{
  StreamSinkHolder& h = Holder();
  std::lock_guard<std::mutex> guard(h.lock);
  if (!h.chosen) {
    // Set whatever the outcome, so that having no sink is remembered too and the device is not
    // tried again at each call.
    h.chosen = true;
    const char* choice = std::getenv("VELMORA_AUDIO");
    if (!choice || std::strcmp(choice, "null") != 0)
      h.sink = OpenDeviceStreamSink();
  }
  return h.sink.get();
}

std::unique_ptr<StreamSink> UseStreamSink(std::unique_ptr<StreamSink> sink)
{
  StreamSinkHolder& h = Holder();
  std::lock_guard<std::mutex> guard(h.lock);
  std::unique_ptr<StreamSink> old = std::move(h.sink);
  // Must come before the move below, which leaves sink null.
  h.chosen = sink != nullptr;
  h.sink = std::move(sink);
  return old;
}

} // namespace platform::audio
