#include "AudioTestSupport.h"

#include "pemrin/AudibleGuidance.h"
#include "pemrin/AudioPlayer.h"
#include "pemrin/AudioReporter.h"
#include "pemrin/AudioToneGenerator.h"
#include "pemrin/QuantityUnits.h"

#include "platform/audio/MmSystem.h"
#include "platform/base/Module.h"

#include <algorithm>
#include <map>

using namespace std::chrono_literals;
using Names = std::vector<std::wstring>;

namespace {

const wchar_t* const kSoundNames[] = {L"ZERO", L"ONE",  L"TWO",  L"THREE", L"FOUR",  L"FIVE",    L"SIX",
                                      L"SEVEN", L"EIGHT", L"NINE", L"POINT", L"FOOT",  L"INCH",    L"OVER",
                                      L"CUT",  L"FILL", L"BEEP", L"SIREN", L"BAAAA", L"SUCCESS", L"SETPT"};

class AudioReporterTest : public audio_test::AudioTest {
protected:
  void SetUp() override
  {
    AudioTest::SetUp();
    m_units = CQuantityUnits::Instance();
    m_savedUnit = m_units->VerticalDistance();
    m_units->SetVerticalDistance(vdist_Meters);
    // A reporter made by an earlier test (the language selection adopts a library's words
    // through it) would play on the sinks of that time: start from a new one on the recording sinks.
    CAudioReporter::DestroyInstance();
    m_reporter = CAudioReporter::Instance();
    // The samples of every recording, to tell the started sounds apart.
    const HMODULE library = platform::ModuleOfAddress(reinterpret_cast<const void*>(&CAudioReporter::Instance));
    const HMODULE program = AfxGetInstanceHandle();
    for (const wchar_t* name : kSoundNames)
      for (HMODULE module : {library, program})
        if (HRSRC found = FindResourceW(module, name, L"WAVE")) {
          const void* data = LockResource(LoadResource(module, found));
          if (auto wave = platform::audio::ParseWave(data, SizeofResource(module, found)))
            m_recordings.emplace(wave->samples, name);
        }
  }
  void TearDown() override
  {
    CAudioReporter::DestroyInstance();
    m_units->SetVerticalDistance(m_savedUnit);
    AudioTest::TearDown();
  }

  // The names of the sounds started, identified by their samples.
  Names Started() const
  {
    Names names;
    for (const auto& sound : m_sounds->Started()) {
      const auto found = m_recordings.find(sound.samples);
      names.push_back(found == m_recordings.end() ? L"?" : found->second);
    }
    return names;
  }
  // The names a queued report plays, once the player has played them all.
  Names Queued(int type, double value)
  {
    m_sounds->Clear();
    const size_t before = m_sounds->Started().size();
    m_reporter->Announce(type, value);
    // The worker plays the whole batch before it looks at its events again; a second, empty
    // batch marks the end of the first.
    m_reporter->Announce(audio_Beep, 0);
    EXPECT_TRUE(m_sounds->WaitForStarted(before + 1, 5s));
    for (size_t n = before + 1;; ++n) {
      Names now = Started();
      if (!now.empty() && now.back() == L"BEEP") {
        now.pop_back();
        return now;
      }
      if (!m_sounds->WaitForStarted(n + 1, 5s))
        return now;
    }
  }

  CQuantityUnits* m_units = nullptr;
  units_VerticalDistance m_savedUnit = vdist_Meters;
  CAudioReporter* m_reporter = nullptr;
  std::map<std::vector<BYTE>, std::wstring> m_recordings;
};

TEST_F(AudioReporterTest, CutAndFillAreSpeltOutInMetres)
{
  struct Case {
    double value;
    Names names;
  };
  const Case cases[] = {
      {0.25, {L"CUT", L"ZERO", L"POINT", L"TWO", L"FIVE"}},
      {-1.5, {L"FILL", L"ONE", L"POINT", L"FIVE", L"ZERO"}},
      {9.9, {L"CUT", L"NINE", L"POINT", L"NINE", L"ZERO"}},
      {9.91, {L"CUT"}},
      {12.3, {L"CUT"}},
      {0.0, {L"CUT", L"ZERO", L"POINT", L"ZERO", L"ZERO"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Queued(audio_CutFill, c.value), c.names) << c.value;
}

TEST_F(AudioReporterTest, FeetAndInchesSayFootInchAndOverWhereTheyStand)
{
  m_units->SetVerticalDistance(vdist_FeetInches);
  // 1'3 3/4"
  EXPECT_EQ(Queued(audio_CutFill, 0.4),
            (Names{L"CUT", L"ONE", L"FOOT", L"THREE", L"THREE", L"OVER", L"FOUR", L"INCH"}));
  // 4'11"
  EXPECT_EQ(Queued(audio_CutFill, -1.5), (Names{L"FILL", L"FOUR", L"FOOT", L"ONE", L"ONE", L"INCH"}));
  // Feet with one decimal.
  m_units->SetVerticalDistance(vdist_USSurveyFeet);
  EXPECT_EQ(Queued(audio_CutFill, 0.25), (Names{L"CUT", L"ZERO", L"POINT", L"EIGHT", L"FOOT"}));
  EXPECT_EQ(Queued(audio_CutFill, 3.1), (Names{L"CUT"})) << "10.2 feet is beyond 9.9";
}

TEST_F(AudioReporterTest, SetPointsAndAlertsQueueTheirNames)
{
  // With a module named, the sounds come from the current resource module (the program's
  // resources stand for a language library here); it has SETPT, THREE and BEEP only.
  m_reporter->SetResourceModule(L"resourcesDEU.dll");
  EXPECT_EQ(Queued(audio_SetPoint, 3.7), (Names{L"SETPT", L"THREE"}));
  EXPECT_EQ(Queued(audio_SetPoint, 12), (Names{L"SETPT"}));
  EXPECT_EQ(Queued(audio_SetPoint, -1), (Names{L"SETPT"}));
  EXPECT_EQ(Queued(audio_SetPoint, CAudibleGuidance::NoValue), Names{});
  EXPECT_EQ(Queued(audio_CutFill, 0.3), (Names{L"THREE"}));
  m_reporter->SetResourceModule(nullptr);
  // The library has no SETPT: the name is skipped.
  EXPECT_EQ(Queued(audio_SetPoint, 2), (Names{L"TWO"}));
  EXPECT_EQ(Queued(audio_Siren, 0), (Names{L"SIREN"}));
  EXPECT_EQ(Queued(audio_Success, 0), (Names{L"SUCCESS"}));
  EXPECT_EQ(Queued(audio_Baaaa, 0), (Names{L"BAAAA"}));
  EXPECT_EQ(Queued(audio_Geiger, 0), Names{}) << "only a language library carries it";
  EXPECT_EQ(Queued(99, 0), Names{});
  EXPECT_EQ(Queued(audio_CutFill, CAudibleGuidance::NoValue), Names{});
}

TEST_F(AudioReporterTest, DirectSoundsAndSilence)
{
  m_reporter->Announce(audio_Siren, 0, true, true);
  auto events = m_sounds->Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(events[0].loop);
  EXPECT_EQ(Started(), Names{L"SIREN"});
  m_reporter->Announce(audio_Silence, 0);
  events = m_sounds->Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].kind, platform::audio::RecordingSink::Event::Stopped);
  EXPECT_FALSE(m_sounds->IsPlaying());

  // Nothing to say plays nothing, looping or not.
  m_reporter->Announce(audio_GradeValue, 0.5, true, true);
  m_reporter->Announce(audio_CutFill, CAudibleGuidance::NoValue, true, true);
  EXPECT_EQ(m_sounds->Events().size(), 2u);

  // Without loop each name is offered at once; the first still sounds, so the rest are refused.
  m_reporter->Announce(audio_CutFill, 0.25, true, false);
  EXPECT_EQ(Started(), (Names{L"SIREN", L"CUT"}));
}

TEST_F(AudioReporterTest, GradeValuesGoToTheGuidanceWhoseTonesThePlayerStreams)
{
  CAudibleGuidance* guidance = m_reporter->AudibleGuidance();
  ASSERT_NE(guidance, nullptr);
  XMLAudibleGuidance& r = guidance->GetXML();
  r.AboveGradeTone = 5; // 350 Hz
  r.BelowGradeTone = 2; // 200 Hz
  r.Enabled = true;
  guidance->Update();
  EXPECT_TRUE(guidance->Enabled()) << "the reporter's player is open";
  struct Case {
    double value;
    double hz;
  };
  for (const Case c : {Case{-0.5, 350.0}, Case{0.5, 200.0}}) {
    m_reporter->Announce(audio_GradeValue, c.value);
    // The tone change flushed the device; what follows is the new tone (500 ms of it first).
    const size_t before = m_stream->Bytes().size();
    ASSERT_TRUE(m_stream->WaitForBytes(before + 3 * AudioPlayer::BlockBytes, 5s));
    m_reporter->Announce(audio_GradeValue, c.value); // the same band changes nothing
    ASSERT_TRUE(m_stream->WaitForBytes(before + 6 * AudioPlayer::BlockBytes, 5s));
    const auto bytes = audio_test::BytesAfterLastReset(*m_stream);
    EXPECT_NEAR(audio_test::FrequencyOf(audio_test::LeftSamples(bytes, 0, 3 * AudioPlayer::BlockBytes), 44100),
                c.hz, 1.0);
  }
  EXPECT_TRUE(m_sounds->Started().empty()) << "a grade value says nothing";
  EXPECT_EQ(CAudioReporter::Instance(), m_reporter);
  CAudioReporter::DestroyInstance();
  m_reporter = CAudioReporter::Instance();
  EXPECT_FALSE(m_reporter->AudibleGuidance()->Enabled()) << "a new reporter after the old one went";
}

} // namespace
