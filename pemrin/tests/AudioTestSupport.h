// Shared set-up of the audio tests: the wave-out streams and the platform's sounds go to
// recording sinks for the length of a test.
#pragma once

#include "platform/audio/AudioSink.h"
#include "platform/audio/StreamSink.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace audio_test {

// A stream sink that has no device to offer.
class NoDeviceSink : public platform::audio::StreamSink {
public:
  const char* Name() const override { return "none"; }
  std::unique_ptr<platform::audio::OutputStream> Open(const platform::audio::StreamFormat&) override
  {
    return nullptr;
  }
};

class AudioTest : public testing::Test {
protected:
  // The recorded device consumes `speed` times faster than real time.
  explicit AudioTest(double speed = 8.0) : m_speed(speed) {}
  void SetUp() override
  {
    auto stream = std::make_unique<platform::audio::RecordingStreamSink>(m_speed);
    m_stream = stream.get();
    m_oldStream = platform::audio::UseStreamSink(std::move(stream));
    auto sounds = std::make_unique<platform::audio::RecordingSink>();
    m_sounds = sounds.get();
    m_oldSounds = platform::audio::UseSink(std::move(sounds));
  }
  void TearDown() override
  {
    platform::audio::UseStreamSink(std::move(m_oldStream));
    platform::audio::UseSink(std::move(m_oldSounds));
  }
  // From here on no wave-out device opens; the recording sink stays alive for the streams
  // already open on it.
  void UseNoDevice() { m_recording = platform::audio::UseStreamSink(std::make_unique<NoDeviceSink>()); }

  const double m_speed;
  platform::audio::RecordingStreamSink* m_stream = nullptr;
  platform::audio::RecordingSink* m_sounds = nullptr;
  std::unique_ptr<platform::audio::StreamSink> m_oldStream;
  std::unique_ptr<platform::audio::StreamSink> m_recording;
  std::unique_ptr<platform::audio::AudioSink> m_oldSounds;
};

// The bytes written after the last flush of the device.
inline std::vector<uint8_t> BytesAfterLastReset(const platform::audio::RecordingStreamSink& sink)
{
  using Event = platform::audio::RecordingStreamSink::Event;
  std::vector<uint8_t> out;
  for (const Event& e : sink.Events()) {
    if (e.kind == Event::Reset)
      out.clear();
    out.insert(out.end(), e.bytes.begin(), e.bytes.end());
  }
  return out;
}

// The left-channel samples of 16-bit stereo bytes.
inline std::vector<int16_t> LeftSamples(const std::vector<uint8_t>& bytes, size_t from, size_t to)
{
  std::vector<int16_t> out;
  for (size_t i = from; i + 4 <= to && i + 4 <= bytes.size(); i += 4)
    out.push_back(static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8)));
  return out;
}

// The frequency of a sine from its zero crossings (interpolated between samples) at `rate`.
inline double FrequencyOf(const std::vector<int16_t>& samples, double rate)
{
  double first = -1, last = -1;
  int crossings = 0;
  for (size_t i = 1; i < samples.size(); ++i) {
    // The generator's zero lies half a step below 0.
    const double a = samples[i - 1] + 0.5, b = samples[i] + 0.5;
    if ((a < 0) != (b < 0)) {
      const double at = static_cast<double>(i - 1) + a / (a - b);
      if (first < 0)
        first = at;
      last = at;
      ++crossings;
    }
  }
  if (crossings < 2)
    return 0;
  return (crossings - 1) / 2.0 / ((last - first) / rate);
}

} // namespace audio_test
