/*
 * Drives the waveOut calls against a recording stream sink and checks the life of a block:
 * prepared, written, handed back, unprepared. The fixture installs the sink and opens devices with
 * a callback that notes each message in Returned, which the tests wait on or inspect. Other tests
 * cover refused formats, ids and flags, a sink that opens no stream, and the volume. A device has
 * to get its blocks back, by playing or by a reset, before it can be closed.
 */
#include "platform/audio/MmSystem.h"
#include "platform/audio/StreamSink.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

using platform::audio::RecordingStreamSink;
using platform::audio::StreamSink;
using namespace std::chrono_literals;

namespace {

// Counts the blocks a device hands back, as a player's callback would.
struct Returned {
  // Guards done and messages, since the callback may run on another thread than the test's.
  std::mutex lock;
  std::condition_variable changed;
  std::vector<WAVEHDR*> done;
  std::vector<UINT> messages;

  // Static because waveOutOpen takes a plain function address; the object travels as the instance
  // value. p1 is read as a header for WOM_DONE alone.
  static void Proc(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR p1, DWORD_PTR)
  {
    auto* self = reinterpret_cast<Returned*>(instance);
    {
      std::lock_guard<std::mutex> guard(self->lock);
      self->messages.push_back(message);
      if (message == WOM_DONE)
        self->done.push_back(reinterpret_cast<WAVEHDR*>(p1));
    }
    // Notifies after the guard is released, so a woken waiter need not wait for the lock again.
    self->changed.notify_all();
  }
  bool WaitDone(size_t count)
  {
    std::unique_lock<std::mutex> guard(lock);
    // The condition is checked before sleeping, so blocks that came back earlier count too. After
    // five seconds without enough blocks the result is false and the test fails instead of
    // hanging.
    return changed.wait_for(guard, 5s, [&] { return done.size() >= count; });
  }
};

WAVEFORMATEX Format(WORD channels = 2, DWORD rate = 44100, WORD bits = 16)
{
  // Keeps the alignment and byte rate consistent with the other fields: stereo 16-bit gives 4 and
  // 176400. A refused 24-bit format is thus refused for its bits, not for a mismatch.
  const WORD align = static_cast<WORD>(channels * bits / 8);
  return WAVEFORMATEX{WAVE_FORMAT_PCM, channels, rate, rate * align, align, bits, 0};
}

class WaveOutTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    auto sink = std::make_unique<RecordingStreamSink>(20.0);
    m_sink = sink.get();
    m_old = platform::audio::UseStreamSink(std::move(sink));
  }
  void TearDown() override { platform::audio::UseStreamSink(std::move(m_old)); }

  // Returns null when opening fails, because an ASSERT cannot be used in a function that returns a
  // value; callers check the handle themselves. The device holds the address of m_returned, so it
  // must be closed before the fixture goes away.
  HWAVEOUT Open()
  {
    const WAVEFORMATEX format = Format();
    HWAVEOUT device = nullptr;
    EXPECT_EQ(MMSYSERR_NOERROR, waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&Returned::Proc),
                                            reinterpret_cast<DWORD_PTR>(&m_returned), CALLBACK_FUNCTION));
    return device;
  }

  RecordingStreamSink* m_sink = nullptr;
  std::unique_ptr<StreamSink> m_old;
  Returned m_returned;
};

TEST_F(WaveOutTest, BlocksComeBackInOrderOnceConsumed)
{
  HWAVEOUT device = Open();
  ASSERT_NE(device, nullptr);
  std::vector<std::vector<char>> data(3, std::vector<char>(1764));
  // Sized once and never grown: the device keeps the addresses of the headers and their data until
  // the blocks come back.
  std::vector<WAVEHDR> headers(3);
  for (int i = 0; i < 3; ++i) {
    // Fills each block with its own number, so the sink's bytes show where each one landed.
    std::fill(data[i].begin(), data[i].end(), static_cast<char>(i + 1));
    headers[i] = WAVEHDR{data[i].data(), 1764, 0, 0, 0, 0, nullptr, 0};
    ASSERT_EQ(MMSYSERR_NOERROR, waveOutPrepareHeader(device, &headers[i], sizeof(WAVEHDR)));
    ASSERT_EQ(MMSYSERR_NOERROR, waveOutWrite(device, &headers[i], sizeof(WAVEHDR)));
  }
  ASSERT_TRUE(m_returned.WaitDone(3));
  {
    std::lock_guard<std::mutex> guard(m_returned.lock);
    EXPECT_EQ((std::vector<WAVEHDR*>{&headers[0], &headers[1], &headers[2]}),
              std::vector<WAVEHDR*>(m_returned.done.begin(), m_returned.done.begin() + 3));
  }
  for (WAVEHDR& h : headers) {
    EXPECT_TRUE(h.dwFlags & WHDR_DONE);
    EXPECT_EQ(MMSYSERR_NOERROR, waveOutUnprepareHeader(device, &h, sizeof(WAVEHDR)));
    EXPECT_FALSE(h.dwFlags & WHDR_PREPARED);
  }
  const std::vector<BYTE> bytes = m_sink->Bytes();
  ASSERT_EQ(bytes.size(), 3u * 1764u);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[1764], 2);
  EXPECT_EQ(bytes[2 * 1764], 3);
  EXPECT_EQ(MMSYSERR_NOERROR, waveOutClose(device));
  std::lock_guard<std::mutex> guard(m_returned.lock);
  EXPECT_EQ(m_returned.messages.front(), WOM_OPEN);
  // The close message has already arrived when waveOutClose returns, as it is looked for with no
  // wait.
  EXPECT_EQ(m_returned.messages.back(), WOM_CLOSE);
}

TEST_F(WaveOutTest, ResetHandsBackQueuedBlocksAndCloseRefusesWhileQueued)
{
  m_sink->SetRunning(false); // the device consumes nothing: blocks stay queued
  HWAVEOUT device = Open();
  ASSERT_NE(device, nullptr);
  std::vector<char> data(7056, 0);
  WAVEHDR a{data.data(), 7056, 0, 0, 0, 0, nullptr, 0};
  // Copied before a is prepared, so b starts with clear flags. Both headers point at the same
  // data.
  WAVEHDR b = a;
  EXPECT_EQ(WAVERR_UNPREPARED, waveOutWrite(device, &a, sizeof(WAVEHDR)));
  waveOutPrepareHeader(device, &a, sizeof(WAVEHDR));
  waveOutPrepareHeader(device, &b, sizeof(WAVEHDR));
  waveOutWrite(device, &a, sizeof(WAVEHDR));
  waveOutWrite(device, &b, sizeof(WAVEHDR));
  EXPECT_EQ(WAVERR_STILLPLAYING, waveOutUnprepareHeader(device, &a, sizeof(WAVEHDR)));
  // The refused close leaves the device open, and the reset below still works on it.
  EXPECT_EQ(WAVERR_STILLPLAYING, waveOutClose(device));
  EXPECT_TRUE(m_returned.done.empty());

  EXPECT_EQ(MMSYSERR_NOERROR, waveOutReset(device));
  EXPECT_EQ(2u, m_returned.done.size()); // handed back before the reset returns
  EXPECT_TRUE(a.dwFlags & WHDR_DONE);
  EXPECT_FALSE(b.dwFlags & WHDR_INQUEUE);
  const auto events = m_sink->Events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().kind, RecordingStreamSink::Event::Reset);
  // All 14112 bytes were dropped, so both blocks had reached the stream and none of their bytes
  // had been consumed.
  EXPECT_EQ(events.back().dropped, 2u * 7056u);
  EXPECT_EQ(MMSYSERR_NOERROR, waveOutClose(device));
  EXPECT_EQ(MMSYSERR_INVALHANDLE, waveOutClose(device));
  EXPECT_EQ(MMSYSERR_INVALHANDLE, waveOutReset(device));
}

TEST_F(WaveOutTest, OpenRefusesWhatNoDeviceCanPlay)
{
  struct Case {
    WAVEFORMATEX format;
    UINT id;
    DWORD flags;
    MMRESULT expected;
  };
  WAVEFORMATEX badAlign = Format();
  // Stereo 16-bit needs 4 bytes a frame, so 3 contradicts the other fields.
  badAlign.nBlockAlign = 3;
  WAVEFORMATEX compressed = Format();
  compressed.wFormatTag = 2;
  const Case cases[] = {
      {Format(2, 44100, 24), WAVE_MAPPER, CALLBACK_NULL, WAVERR_BADFORMAT},
      {Format(3, 44100, 16), WAVE_MAPPER, CALLBACK_NULL, WAVERR_BADFORMAT},
      {Format(1, 0, 16), WAVE_MAPPER, CALLBACK_NULL, WAVERR_BADFORMAT},
      {badAlign, WAVE_MAPPER, CALLBACK_NULL, WAVERR_BADFORMAT},
      {compressed, WAVE_MAPPER, CALLBACK_NULL, WAVERR_BADFORMAT},
      {Format(), 1, CALLBACK_NULL, MMSYSERR_BADDEVICEID},
      {Format(), WAVE_MAPPER, 0x00050000, MMSYSERR_INVALFLAG},
      {Format(1, 8000, 8), 0, CALLBACK_NULL, MMSYSERR_NOERROR},
  };
  for (const Case& c : cases) {
    // Starts as a value that is not null, so the check below proves that a failed open clears the
    // handle.
    HWAVEOUT device = reinterpret_cast<HWAVEOUT>(1);
    EXPECT_EQ(c.expected, waveOutOpen(&device, c.id, &c.format, 0, 0, c.flags));
    if (c.expected == MMSYSERR_NOERROR) {
      ASSERT_NE(device, nullptr);
      EXPECT_EQ(MMSYSERR_NOERROR, waveOutClose(device));
    } else {
      EXPECT_EQ(device, nullptr);
    }
  }
}

TEST_F(WaveOutTest, NoStreamSinkMeansNoDevice)
{
  struct Refusing : StreamSink {
    const char* Name() const override { return "refusing"; }
    std::unique_ptr<platform::audio::OutputStream> Open(const platform::audio::StreamFormat&) override
    {
      return nullptr;
    }
  };
  // The returned recording sink is dropped here, so m_sink must not be used in the rest of this
  // test. TearDown still restores m_old.
  platform::audio::UseStreamSink(std::make_unique<Refusing>());
  const WAVEFORMATEX format = Format();
  HWAVEOUT device = nullptr;
  EXPECT_EQ(MMSYSERR_BADDEVICEID, waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL));
  EXPECT_EQ(device, nullptr);
}

TEST_F(WaveOutTest, VolumeIsKeptForTheProcess)
{
  DWORD old = 0;
  ASSERT_EQ(MMSYSERR_NOERROR, waveOutGetVolume(nullptr, &old));
  // The two 16-bit halves differ, so a swapped or merged pair of channel volumes would show.
  EXPECT_EQ(MMSYSERR_NOERROR, waveOutSetVolume(nullptr, 0x80004000u));
  DWORD now = 0;
  waveOutGetVolume(nullptr, &now);
  EXPECT_EQ(now, 0x80004000u);
  EXPECT_EQ(MMSYSERR_INVALHANDLE, waveOutSetVolume(reinterpret_cast<HWAVEOUT>(8), 1));
  EXPECT_EQ(MMSYSERR_INVALPARAM, waveOutGetVolume(nullptr, nullptr));
  // The volume belongs to the process and not to the fixture, so it would otherwise carry over
  // into later tests.
  waveOutSetVolume(nullptr, old);
}

} // namespace
