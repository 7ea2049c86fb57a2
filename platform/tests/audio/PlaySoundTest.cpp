/*
 * Builds small RIFF/WAVE files in memory and checks both the parser and PlaySound on them.
 * MakeWave turns a WaveShape into bytes, with deliberate defects where a case needs them. The
 * parser tests pass those bytes straight to ParseWave, while the others go through PlaySoundW or
 * PlaySoundA by memory pointer, file name or module resource. The fixture swaps in a RecordingSink
 * for each test, so that what was started, looped, waited for or stopped can be read back without
 * a sound device.
 */
#include "platform/audio/AudioSink.h"
#include "platform/audio/MmSystem.h"
#include "platform/base/Module.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

using platform::audio::ParseWave;
using platform::audio::RecordingSink;
using platform::audio::WaveSound;

namespace {

// Writes the low byte first, as RIFF files store numbers: 22050 (0x5622) becomes 22 56.
void Put16(std::vector<BYTE>& v, unsigned x)
{
  v.push_back(static_cast<BYTE>(x & 0xFF));
  v.push_back(static_cast<BYTE>((x >> 8) & 0xFF));
}

void Put32(std::vector<BYTE>& v, unsigned x)
{
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

void PutId(std::vector<BYTE>& v, const char* id)
{
  for (int i = 0; i < 4; ++i)
    v.push_back(static_cast<BYTE>(id[i]));
}

// The cases fill this by position, so the order of the fields matters. The defaults describe an
// acceptable file with 200 bytes of samples.
struct WaveShape {
  unsigned channels = 1;
  unsigned rate = 22050;
  unsigned bits = 16;
  unsigned frames = 100;
  unsigned formatTag = 1;
  bool formatFirst = true;
  int dataSizeExtra = 0; // added to the data chunk's declared size
};

// The result is 12 bytes of RIFF header, 24 of format chunk, 8 of data chunk header and then the
// samples, so the default shape gives 244 bytes.
std::vector<BYTE> MakeWave(const WaveShape& s)
{
  std::vector<BYTE> fmt;
  PutId(fmt, "fmt ");
  Put32(fmt, 16);
  Put16(fmt, s.formatTag);
  Put16(fmt, s.channels);
  Put32(fmt, s.rate);
  Put32(fmt, s.rate * s.channels * s.bits / 8);
  Put16(fmt, s.channels * s.bits / 8);
  Put16(fmt, s.bits);
  std::vector<BYTE> data;
  PutId(data, "data");
  const unsigned size = s.frames * s.channels * s.bits / 8;
  // Only the declared size changes; the samples written below still number size. The sum is made
  // in int so that a negative extra works: 400 with -1 declares 399.
  Put32(data, static_cast<unsigned>(static_cast<int>(size) + s.dataSizeExtra));
  for (unsigned i = 0; i < size; ++i)
    data.push_back(static_cast<BYTE>(i * 7));
  std::vector<BYTE> out;
  PutId(out, "RIFF");
  // Counts the bytes really present, plus 4 for the WAVE id. A false dataSizeExtra therefore shows
  // in the data chunk alone.
  Put32(out, static_cast<unsigned>(4 + fmt.size() + data.size()));
  PutId(out, "WAVE");
  const auto& first = s.formatFirst ? fmt : data;
  const auto& second = s.formatFirst ? data : fmt;
  out.insert(out.end(), first.begin(), first.end());
  out.insert(out.end(), second.begin(), second.end());
  return out;
}

class PlaySoundTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    auto owned = std::make_unique<RecordingSink>();
    // UseSink takes ownership, so this plain pointer is good only until TearDown puts the previous
    // sink back.
    sink = owned.get();
    previous = platform::audio::UseSink(std::move(owned));
  }
  void TearDown() override { platform::audio::UseSink(std::move(previous)); }

  RecordingSink* sink = nullptr;
  std::unique_ptr<platform::audio::AudioSink> previous;
};

} // namespace

TEST(WaveParse, AcceptsPcmAndRefusesMalformedFiles)
{
  struct Case {
    const char* what;
    WaveShape shape;
    bool ok;
  };
  // Each refused row has one defect. The overlong chunk, for example, holds 20 bytes of samples
  // but declares 1020.
  const Case cases[] = {
      {"16-bit mono", WaveShape{}, true},
      {"8-bit stereo", WaveShape{2, 11025, 8, 50}, true},
      {"24-bit", WaveShape{1, 22050, 24, 10}, false},
      {"three channels", WaveShape{3, 22050, 16, 10}, false},
      {"compressed", WaveShape{1, 22050, 16, 10, 2}, false},
      {"data before fmt", WaveShape{1, 22050, 16, 10, 1, false}, false},
      {"data chunk longer than the file", WaveShape{1, 22050, 16, 10, 1, true, 1000}, false},
      {"zero rate", WaveShape{1, 0, 16, 10}, false},
  };
  for (const Case& c : cases) {
    const std::vector<BYTE> bytes = MakeWave(c.shape);
    EXPECT_EQ(ParseWave(bytes.data(), bytes.size()).has_value(), c.ok) << c.what;
  }
}

TEST(WaveParse, TruncatedFilesAreRefusedAtEveryLength)
{
  const std::vector<BYTE> bytes = MakeWave(WaveShape{});
  // Even at 243 bytes, one short of the whole, the data chunk declares 200 bytes with 199 behind
  // it, and the file is refused and not shortened.
  for (size_t n = 0; n < bytes.size(); ++n)
    EXPECT_FALSE(ParseWave(bytes.data(), n).has_value()) << n;
  const auto whole = ParseWave(bytes.data(), bytes.size());
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->samples.size(), 200u);
  // The exact length is about 4.54 ms; the fraction is dropped.
  EXPECT_EQ(whole->DurationMs(), 4u); // 100 frames at 22050 Hz
}

TEST(WaveParse, DataIsCutToWholeFrames)
{
  WaveShape s;
  s.channels = 2;
  // A stereo 16-bit frame takes 4 bytes. Of the 399 declared bytes, 99 whole frames or 396 bytes
  // are kept and the odd 3 are dropped.
  s.dataSizeExtra = -1; // one byte short of the last frame
  const std::vector<BYTE> bytes = MakeWave(s);
  const auto wave = ParseWave(bytes.data(), bytes.size());
  ASSERT_TRUE(wave);
  EXPECT_EQ(wave->samples.size() % 4, 0u);
  EXPECT_EQ(wave->samples.size(), 396u);
}

TEST_F(PlaySoundTest, MemorySoundReachesTheSinkWithItsFormat)
{
  const std::vector<BYTE> bytes = MakeWave(WaveShape{2, 44100, 16, 30});
  // With SND_MEMORY the sound argument is the address of the file image. No length goes with it,
  // so the extent has to come from the header.
  EXPECT_TRUE(PlaySoundW(reinterpret_cast<LPCWSTR>(bytes.data()), nullptr, SND_MEMORY | SND_ASYNC));
  const auto started = sink->Started();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].channels, 2);
  EXPECT_EQ(started[0].samplesPerSec, 44100u);
  EXPECT_EQ(started[0].samples.size(), 120u);
  EXPECT_EQ(sink->Waits(), 0) << "asynchronous play returns at once";
}

TEST_F(PlaySoundTest, SynchronousPlayWaitsAndLoopNeedsAsync)
{
  const std::vector<BYTE> bytes = MakeWave(WaveShape{});
  // A loop asked for without SND_ASYNC is not refused: the sound plays once, is waited for, and
  // reaches the sink with loop false.
  EXPECT_TRUE(PlaySoundW(reinterpret_cast<LPCWSTR>(bytes.data()), nullptr, SND_MEMORY | SND_SYNC | SND_LOOP));
  EXPECT_EQ(sink->Waits(), 1);
  EXPECT_TRUE(
      PlaySoundW(reinterpret_cast<LPCWSTR>(bytes.data()), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP));
  const auto events = sink->Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_FALSE(events[0].loop);
  EXPECT_TRUE(events[1].loop);
}

TEST_F(PlaySoundTest, NullSoundAndPurgeStopAndNoStopRefusesWhilePlaying)
{
  const std::vector<BYTE> bytes = MakeWave(WaveShape{});
  const LPCWSTR sound = reinterpret_cast<LPCWSTR>(bytes.data());
  ASSERT_TRUE(PlaySoundW(sound, nullptr, SND_MEMORY | SND_ASYNC));
  // This relies on the recording sink still counting the first sound as playing, however short the
  // sound is.
  EXPECT_FALSE(PlaySoundW(sound, nullptr, SND_MEMORY | SND_ASYNC | SND_NOSTOP));
  EXPECT_TRUE(PlaySoundW(nullptr, nullptr, 0));
  EXPECT_FALSE(sink->IsPlaying());
  ASSERT_TRUE(PlaySoundW(sound, nullptr, SND_MEMORY | SND_ASYNC));
  // SND_PURGE wins over the sound passed with it: playing stops and nothing new starts, which is
  // why only two starts are counted below.
  EXPECT_TRUE(PlaySoundW(sound, nullptr, SND_PURGE));
  EXPECT_FALSE(sink->IsPlaying());
  EXPECT_EQ(sink->Started().size(), 2u);
}

TEST_F(PlaySoundTest, ASoundPlayedToItsEndLetsTheNextOneStart)
{
  const std::vector<BYTE> bytes = MakeWave(WaveShape{});
  const LPCWSTR sound = reinterpret_cast<LPCWSTR>(bytes.data());
  ASSERT_TRUE(PlaySoundW(sound, nullptr, SND_MEMORY | SND_SYNC));
  EXPECT_FALSE(sink->IsPlaying());
  EXPECT_TRUE(PlaySoundW(sound, nullptr, SND_MEMORY | SND_SYNC | SND_NOSTOP));
  ASSERT_TRUE(PlaySoundW(sound, nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP));
  EXPECT_FALSE(PlaySoundW(sound, nullptr, SND_MEMORY | SND_SYNC | SND_NOSTOP)) << "the loop still sounds";
  // Two synchronous plays and the loop; the refused call started nothing.
  EXPECT_EQ(sink->Started().size(), 3u);
}

TEST_F(PlaySoundTest, FileAndResourceSounds)
{
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "velmora_audio_test.wav";
  const std::vector<BYTE> bytes = MakeWave(WaveShape{1, 11025, 8, 40});
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  const std::wstring wide = file.wstring();
  EXPECT_TRUE(PlaySoundW(wide.c_str(), nullptr, SND_FILENAME | SND_ASYNC));
  EXPECT_TRUE(PlaySoundA(file.string().c_str(), nullptr, SND_FILENAME | SND_ASYNC));
  std::filesystem::remove(file);
  EXPECT_FALSE(PlaySoundW(wide.c_str(), nullptr, SND_FILENAME | SND_ASYNC)) << "missing file";

  // The address of a function in this test program finds the module that the resources are
  // registered under.
  HMODULE module = platform::ModuleOfAddress(reinterpret_cast<const void*>(&MakeWave));
  platform::RegisterModuleResource(module, L"WAVE", L"TESTBEEP", bytes);
  EXPECT_TRUE(PlaySoundW(L"TESTBEEP", module, SND_RESOURCE | SND_ASYNC));
  EXPECT_FALSE(PlaySoundW(L"NOSUCHBEEP", module, SND_RESOURCE | SND_ASYNC));
  std::vector<BYTE> broken = bytes;
  // 30 bytes end inside the format chunk, after 10 of its 16 bytes. Registering takes the bytes as
  // they are, and the refusal comes when the sound is played.
  broken.resize(30);
  platform::RegisterModuleResource(module, L"WAVE", L"BROKEN", broken);
  EXPECT_FALSE(PlaySoundW(L"BROKEN", module, SND_RESOURCE | SND_ASYNC));
  const auto started = sink->Started();
  // The two file plays and TESTBEEP. The missing file, the unknown name and the broken resource
  // never reached the sink.
  ASSERT_EQ(started.size(), 3u);
  for (const WaveSound& s : started) {
    EXPECT_EQ(s.bitsPerSample, 8);
    EXPECT_EQ(s.samples.size(), 40u);
  }
}

TEST_F(PlaySoundTest, MemoryHeaderClaimingTooMuchIsRefused)
{
  std::vector<BYTE> bytes = MakeWave(WaveShape{});
  // Bytes 4 to 7 are the RIFF size, low byte first, so it now claims 0x7FFFFFFF bytes where the
  // buffer holds 244. The chunks inside are unchanged, so the outer size alone causes the refusal.
  bytes[4] = bytes[5] = bytes[6] = 0xFF;
  bytes[7] = 0x7F;
  EXPECT_FALSE(PlaySoundW(reinterpret_cast<LPCWSTR>(bytes.data()), nullptr, SND_MEMORY | SND_ASYNC));
  EXPECT_TRUE(sink->Started().empty());
}
