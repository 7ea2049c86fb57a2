#include "AudioTestSupport.h"

#include "pemrin/AudioPlayer.h"
#include "pemrin/AudioToneGenerator.h"

#include <algorithm>

using audio_test::FrequencyOf;
using audio_test::LeftSamples;
using Event = platform::audio::RecordingStreamSink::Event;
using namespace std::chrono_literals;

namespace {

using AudioPlayerTest = audio_test::AudioTest;

TEST(AudioToneGenerator, PeriodBufferHoldsToneThenSilenceAndIsReused)
{
  AudioToneGenerator generator;
  // on 100 ms, off 150 ms: a share of 60 % of 250 ms is 120 ms of pause, 130 ms of sound.
  generator.SetToneTiming(AudibleGuidance::AboveGradeTone, 300, 250, 60);
  generator.SetCurrentTone(AudibleGuidance::AboveGradeTone);
  std::vector<uint8_t> first, second;
  ASSERT_TRUE(generator.TakeBuffer(first));
  const auto slot = generator.Slot(AudibleGuidance::AboveGradeTone);
  EXPECT_EQ(slot.soundMs, 130);
  EXPECT_EQ(slot.pauseMs, 120);
  EXPECT_EQ(slot.soundBytes, 22932);
  EXPECT_EQ(slot.pauseBytes, 21168);
  ASSERT_EQ(first.size(), 22932u + 21168u);
  EXPECT_TRUE(std::all_of(first.begin() + 22932, first.end(), [](uint8_t b) { return b == 0; }));
  ASSERT_TRUE(generator.TakeBuffer(second));
  EXPECT_EQ(first, second) << "a repeating tone is not made again";

  // The silent slot is 200 ms of nothing; an unset slot makes no buffer at all.
  generator.SetCurrentTone(AudibleGuidance::NoTone);
  ASSERT_TRUE(generator.TakeBuffer(first));
  EXPECT_EQ(first.size(), 35280u);
  generator.SetCurrentTone(AudibleGuidance::TestTone);
  EXPECT_FALSE(generator.TakeBuffer(first));
}

TEST(AudioToneGenerator, ByteCountsRoundUpToWholeFrames)
{
  struct Case {
    int64_t period;
    int32_t share;
    int64_t soundBytes, pauseBytes;
  };
  const Case cases[] = {
      {1000, 50, 88200, 88200},
      {3, 0, 532, 0},   // 529.2 bytes, truncated to 529, rounded up to 532
      {199, 50, 26284, 8820}, // pause 50 x (199 / 100) = 50 ms, sound 149 ms
      {0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    AudioToneGenerator generator;
    generator.SetToneTiming(AudibleGuidance::OnGradeTone, 200, c.period, c.share);
    generator.SetCurrentTone(AudibleGuidance::OnGradeTone);
    std::vector<uint8_t> buffer;
    ASSERT_TRUE(generator.TakeBuffer(buffer));
    const auto slot = generator.Slot(AudibleGuidance::OnGradeTone);
    EXPECT_EQ(slot.soundBytes, c.soundBytes) << c.period;
    EXPECT_EQ(slot.pauseBytes, c.pauseBytes) << c.period;
    EXPECT_EQ(buffer.size(), c.period ? size_t(c.soundBytes + c.pauseBytes) : AudioToneGenerator::SilentBufferBytes);
  }
}

TEST_F(AudioPlayerTest, ToneRepeatsItsRhythmAtItsFrequency)
{
  AudioPlayer player;
  ASSERT_TRUE(player.open());
  player.toneGenerator().SetToneTiming(AudibleGuidance::AboveGradeTone, 300, 250, 60);
  player.playTone(AudibleGuidance::AboveGradeTone);
  player.start();
  const size_t period = 22932 + 21168;
  // The start flushed the device: the tone begins after the last flush.
  ASSERT_TRUE(m_stream->WaitForBytes(5 * period, 10s));
  const std::vector<uint8_t> bytes = audio_test::BytesAfterLastReset(*m_stream);
  ASSERT_GE(bytes.size(), 3 * period);
  for (size_t k = 0; k < 3; ++k) {
    const size_t at = k * period;
    const auto tone = LeftSamples(bytes, at, at + 22932);
    EXPECT_NEAR(FrequencyOf(tone, 44100), 300.0, 1.0) << "period " << k;
    EXPECT_GT(*std::max_element(tone.begin(), tone.end()), 30000);
    EXPECT_TRUE(std::all_of(bytes.begin() + at + 22932, bytes.begin() + at + period,
                            [](uint8_t b) { return b == 0; }))
        << "120 ms of silence in period " << k;
    // Both channels carry the same sample.
    EXPECT_EQ(bytes[at + 400], bytes[at + 402]);
    EXPECT_EQ(bytes[at + 401], bytes[at + 403]);
  }
  player.close();
}

TEST_F(AudioPlayerTest, ZeroOnAndOffGiveShortSilentBuffers)
{
  AudioPlayer player;
  ASSERT_TRUE(player.open());
  player.toneGenerator().SetToneTiming(AudibleGuidance::OnGradeTone, 300, 0, 0);
  player.playTone(AudibleGuidance::OnGradeTone);
  player.start();
  ASSERT_TRUE(m_stream->WaitForBytes(3 * 160, 10s));
  for (const Event& e : m_stream->Events())
    if (e.kind == Event::Written) {
      EXPECT_EQ(e.bytes.size(), 160u);
      EXPECT_TRUE(std::all_of(e.bytes.begin(), e.bytes.end(), [](uint8_t b) { return b == 0; }));
    }
}

TEST_F(AudioPlayerTest, SameToneGoesOnAnotherFlushesTheDeviceAtOnce)
{
  AudioPlayer player;
  AudioToneGenerator& generator = player.toneGenerator();
  generator.SetToneTiming(AudibleGuidance::AboveGradeTone, 300, 1000, 50);
  generator.SetToneTiming(AudibleGuidance::BelowGradeTone, 200, 1000, 50);
  // The first tone is chosen before the player opens, so that the start's flush is the only
  // one before the count below (a tone change once open flushes too, at a moment the worker
  // chooses, possibly after the blocks are full).
  player.playTone(AudibleGuidance::AboveGradeTone);
  ASSERT_TRUE(player.open());
  player.start();
  // The device stops consuming once it holds its five blocks.
  m_stream->SetRunning(false);
  ASSERT_TRUE(m_stream->WaitForBytes(AudioPlayer::BlockCount * AudioPlayer::BlockBytes, 10s));
  const int resets = m_stream->Count(Event::Reset);

  player.playTone(AudibleGuidance::AboveGradeTone);
  player.resetAudio(); // a marker: the reset that follows is this one
  ASSERT_TRUE(m_stream->WaitForEvents(Event::Reset, resets + 1, 10s));
  EXPECT_EQ(m_stream->Count(Event::Reset), resets + 1) << "the same tone caused no reset of its own";

  m_stream->Clear();
  player.playTone(AudibleGuidance::BelowGradeTone);
  ASSERT_TRUE(m_stream->WaitForEvents(Event::Reset, 1, 10s));
  const auto events = m_stream->Events();
  const auto reset = std::find_if(events.begin(), events.end(), [](const Event& e) { return e.kind == Event::Reset; });
  EXPECT_EQ(reset->dropped, AudioPlayer::BlockCount * AudioPlayer::BlockBytes)
      << "the queued blocks are dropped, not played out";
  // What follows the flush is the new tone.
  const size_t before = m_stream->Bytes().size();
  m_stream->SetRunning(true);
  ASSERT_TRUE(m_stream->WaitForBytes(before + 20000, 10s));
  const std::vector<uint8_t> after = audio_test::BytesAfterLastReset(*m_stream);
  EXPECT_NEAR(FrequencyOf(LeftSamples(after, 0, 20000), 44100), 200.0, 1.0);
}

TEST_F(AudioPlayerTest, OpenAndCloseTwiceDoNothingTheSecondTime)
{
  AudioPlayer player;
  EXPECT_FALSE(player.isOpen());
  EXPECT_TRUE(player.open());
  EXPECT_TRUE(player.open());
  EXPECT_EQ(m_stream->Count(Event::Opened), 1);
  EXPECT_EQ(player.bytesFree(), AudioPlayer::BlockCount * AudioPlayer::BlockBytes);
  player.close();
  player.close();
  EXPECT_EQ(m_stream->Count(Event::Closed), 1);
  EXPECT_FALSE(player.isOpen());
  // A closed player stays closed: its events are gone.
  EXPECT_FALSE(player.open());
  EXPECT_EQ(m_stream->Count(Event::Opened), 1);
  player.start(); // ignored
  player.playWavs({L"CUT"});
}

TEST_F(AudioPlayerTest, WithoutADeviceNothingOpensAndNamesStillQueue)
{
  UseNoDevice();
  AudioPlayer player;
  EXPECT_FALSE(player.open());
  EXPECT_FALSE(player.isOpen());
  EXPECT_EQ(player.bytesFree(), 0u);
  player.playWavs({L"CUT", L"ONE"});
  player.start();
  EXPECT_TRUE(m_sounds->Started().empty());
}

TEST_F(AudioPlayerTest, QueuedSoundsPlayInOrderOneAfterTheOther)
{
  AudioPlayer player;
  ASSERT_TRUE(player.open());
  player.playWavs({L"CUT", L"NO_SUCH_SOUND", L"FILL"});
  player.playWavs({L"BEEP"});
  // Each name plays to its end before the next; the missing one is skipped.
  ASSERT_TRUE(m_sounds->WaitForStarted(3, 10s));
  player.close();
  EXPECT_EQ(m_sounds->Started().size(), 3u);
  EXPECT_EQ(m_sounds->Waits(), 3);
}

} // namespace
