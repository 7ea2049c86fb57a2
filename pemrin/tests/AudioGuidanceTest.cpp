/*
 * Follows a grade value through CAudibleGuidance to the tone slot chosen in the player's
 * AudioToneGenerator, and settings from the XML record into those slots. The guidance needs an
 * open player before it can be enabled, so the fixture opens one and attaches it first. Edits made
 * through GetXML reach the generator by Update, while loading from a machine file applies them
 * itself. Checks read the generator's slots and current tone, not the sound produced.
 */
#include "AudioTestSupport.h"
#include "MachineFileTestSupport.h"

#include "pemrin/AudibleGuidance.h"
#include "pemrin/AudioPlayer.h"
#include "pemrin/AudioToneGenerator.h"

#include <future>

using namespace std::chrono_literals;
using AudibleGuidance::Tones;

// Reaches the guidance's private side, as the audio reporter does.
class AudibleGuidanceTestAccess {
public:
  static void SetPlayer(CAudibleGuidance& g, AudioPlayer* p) { g.SetAudioPlayer(p); }
  static void Trigger(CAudibleGuidance& g, double v) { g.SetTriggerValue(v); }
  static unsigned Index(CAudibleGuidance& g, Tones t) { return g.FreqIndexForTone(t); }
  static void SetIndex(CAudibleGuidance& g, Tones t, unsigned i) { g.SetToneFrequencyIndex(t, i); }
  // Replaces the pause during a test tone with a callback that receives its length in
  // milliseconds, so tests needn't sit through it and can act while the tone is on.
  static void SetWait(CAudibleGuidance& g, std::function<void(unsigned)> wait) { g.m_testToneWait = std::move(wait); }
};
using Access = AudibleGuidanceTestAccess;

namespace {

class AudioGuidanceTest : public audio_test::AudioTest {
protected:
  void SetUp() override
  {
    AudioTest::SetUp();
    ASSERT_TRUE(m_player.open());
    Access::SetPlayer(m_guidance, &m_player);
  }
  void TearDown() override
  {
    m_player.close();
    AudioTest::TearDown();
  }
  // The tone selected in the generator, which says nothing about what the device has played so
  // far.
  Tones Current() { return m_player.toneGenerator().CurrentTone(); }

  // Declared before m_guidance, which holds a pointer to it: members are destroyed in reverse
  // order, so the player outlives the guidance.
  AudioPlayer m_player;
  CAudibleGuidance m_guidance;
};

TEST_F(AudioGuidanceTest, GradeValuesChooseTheirBandWithTheInitialRecord)
{
  struct Case {
    double value;
    Tones tone;
  };
  // Positive values are below grade, negative ones above. The edges belong to their band: 0.1 is
  // still on grade and 10.0 still sounds, while -10.5 and 12.0 lie past the outer limit and give
  // no tone.
  const Case cases[] = {
      {0.1, AudibleGuidance::OnGradeTone},
      {0.1000001, AudibleGuidance::BelowGradeTone},
      {10.0, AudibleGuidance::BelowGradeTone},
      {-0.1, AudibleGuidance::OnGradeTone},
      {0.0, AudibleGuidance::OnGradeTone},
      {-0.1000001, AudibleGuidance::AboveGradeTone},
      {-10.0, AudibleGuidance::AboveGradeTone},
      {-10.5, AudibleGuidance::NoTone},
      {12.0, AudibleGuidance::NoTone},
      {CAudibleGuidance::NoValue, AudibleGuidance::NoTone},
  };
  for (const Case& c : cases) {
    // Goes back to on grade first, so that a value which was ignored can't pass on the tone left
    // by the previous row.
    Access::Trigger(m_guidance, 0.0);
    Access::Trigger(m_guidance, c.value);
    EXPECT_EQ(Current(), c.tone) << c.value;
  }
}

TEST_F(AudioGuidanceTest, UpdateGivesTheSlotsPitchAndRhythm)
{
  XMLAudibleGuidance& r = m_guidance.GetXML();
  r.AboveGradeTone = 1;
  r.OnGradeTone = 4;
  r.BelowGradeTone = 8;
  r.BelowGradeToneOn = 100;
  r.BelowGradeToneOff = static_cast<DWORD>(-150); // a negative count counts as its size
  r.Enabled = true;
  m_guidance.Update();
  const AudioToneGenerator& g = m_player.toneGenerator();
  // Indices 1, 4 and 8 give 150, 300 and 450 Hz. Index 9 gives 450 Hz too, as the loading test
  // shows, so a pitch doesn't identify its index.
  EXPECT_EQ(g.Slot(AudibleGuidance::AboveGradeTone).frequency, 150);
  EXPECT_EQ(g.Slot(AudibleGuidance::OnGradeTone).frequency, 300);
  EXPECT_EQ(g.Slot(AudibleGuidance::BelowGradeTone).frequency, 450);
  // The period is on plus off, 100 + 150 = 250 ms, and the pause share is 150 x 100 / 250 = 60
  // percent.
  EXPECT_EQ(g.Slot(AudibleGuidance::BelowGradeTone).periodMs, 250);
  EXPECT_EQ(g.Slot(AudibleGuidance::BelowGradeTone).pauseShare, 60);
  // The on-grade counts weren't changed above, so this 50 comes from the initial record.
  EXPECT_EQ(g.Slot(AudibleGuidance::OnGradeTone).pauseShare, 50);
  EXPECT_TRUE(m_guidance.Enabled());
  EXPECT_TRUE(r.Enabled);

  // Index 0 mutes a slot and keeps its index; the same index again sounds it again.
  Access::SetIndex(m_guidance, AudibleGuidance::OnGradeTone, 0);
  EXPECT_TRUE(g.Slot(AudibleGuidance::OnGradeTone).muted);
  EXPECT_EQ(Access::Index(m_guidance, AudibleGuidance::OnGradeTone), 4u);
  Access::SetIndex(m_guidance, AudibleGuidance::OnGradeTone, 4);
  EXPECT_FALSE(g.Slot(AudibleGuidance::OnGradeTone).muted);
  // Above 9 nothing changes.
  Access::SetIndex(m_guidance, AudibleGuidance::OnGradeTone, 10);
  EXPECT_EQ(Access::Index(m_guidance, AudibleGuidance::OnGradeTone), 4u);
}

TEST_F(AudioGuidanceTest, EnablingForgetsTheGradeValueAndNeedsAnOpenPlayer)
{
  Access::Trigger(m_guidance, 0.5);
  ASSERT_EQ(Current(), AudibleGuidance::BelowGradeTone);
  m_guidance.Enable(true);
  EXPECT_TRUE(m_guidance.Enabled());
  // The slot stays until the next value; the value itself is gone.
  EXPECT_EQ(Current(), AudibleGuidance::BelowGradeTone);
  m_guidance.Enable(false);
  EXPECT_FALSE(m_guidance.GetXML().Enabled);

  // Must come before the second player opens, since that open has to fail.
  UseNoDevice();
  AudioPlayer closed;
  ASSERT_FALSE(closed.open());
  CAudibleGuidance other;
  Access::SetPlayer(other, &closed);
  other.GetXML().Enabled = true;
  other.Update();
  EXPECT_FALSE(other.Enabled());
  EXPECT_FALSE(other.GetXML().Enabled) << "written back as off";
}

TEST_F(AudioGuidanceTest, LoadingLimitsTheToneIndexAndSavingRoundTrips)
{
  machinefile_test::TestMachineFile file;
  // The index 42 lies above the highest one, 9, and must be cut to it. On 200 with off 300 makes a
  // pause share of 60 percent.
  machinefile_test::Load(file, L"<Machine name=\"M\"><Type>T</Type><AudibleGuidance><Enabled>no</Enabled>"
                               L"<AboveGradeTone>42</AboveGradeTone><OnGradeTone>3</OnGradeTone>"
                               L"<BelowGradeTone>9</BelowGradeTone><AboveGradeToneOn>200</AboveGradeToneOn>"
                               L"<AboveGradeToneOff>300</AboveGradeToneOff><OnGradeToneOn>500</OnGradeToneOn>"
                               L"<OnGradeToneOff>500</OnGradeToneOff><BelowGradeToneOn>500</BelowGradeToneOn>"
                               L"<BelowGradeToneOff>500</BelowGradeToneOff><AboveGradeFrom>0.2</AboveGradeFrom>"
                               L"<AboveGradeTo>5</AboveGradeTo><OnGradeFrom>0.1</OnGradeFrom><OnGradeTo>0.1</OnGradeTo>"
                               L"<BelowGradeFrom>0.3</BelowGradeFrom><BelowGradeTo>4</BelowGradeTo>"
                               L"<MasterVolume>0.5</MasterVolume></AudibleGuidance></Machine>");
  m_guidance.LoadFromMachineXML(&file);
  EXPECT_EQ(m_guidance.GetXML().AboveGradeTone, 9u);
  EXPECT_EQ(Access::Index(m_guidance, AudibleGuidance::AboveGradeTone), 9u);
  EXPECT_EQ(m_player.toneGenerator().Slot(AudibleGuidance::AboveGradeTone).frequency, 450);
  EXPECT_EQ(m_player.toneGenerator().Slot(AudibleGuidance::AboveGradeTone).pauseShare, 60);
  // The band limits are stored as sizes without a sign: -4.0 falls in the above-grade range 0.2 to
  // 5.
  Access::Trigger(m_guidance, -4.0);
  EXPECT_EQ(Current(), AudibleGuidance::AboveGradeTone);
  // Past the loaded limit of 4. With the initial limit of 10 this value would still sound, so the
  // check proves that the loaded limits are in use.
  Access::Trigger(m_guidance, 4.5);
  EXPECT_EQ(Current(), AudibleGuidance::NoTone);

  // Saved into a file without the record, then into one whose record is damaged.
  m_guidance.GetXML().MasterVolume = 0.75;
  for (const wchar_t* body : {L"", L"<AudibleGuidance><Enabled><x/></Enabled></AudibleGuidance>"}) {
    machinefile_test::TestMachineFile out;
    machinefile_test::Load(out, std::wstring(L"<Machine name=\"M\"><Type>T</Type>") + body + L"</Machine>");
    EXPECT_TRUE(m_guidance.SaveToMachineXML(&out));
    // Exactly one record: a missing one is added, and a damaged one is replaced instead of getting
    // a second beside it.
    EXPECT_EQ(out.Count(L"Machine/AudibleGuidance"), 1);
    XMLAudibleGuidance back;
    ASSERT_TRUE(out.ExtractRecord(back));
    EXPECT_EQ(back, m_guidance.GetXML());
  }

  // A file without the record keeps the settings; no file gives the same.
  machinefile_test::TestMachineFile empty;
  machinefile_test::Load(empty, L"<Machine name=\"M\"><Type>T</Type></Machine>");
  m_guidance.LoadFromMachineXML(&empty);
  EXPECT_EQ(m_guidance.GetXML().MasterVolume, 0.75);
  m_guidance.LoadFromMachineXML(nullptr);
  // 5 comes from the first file, so neither the file without the record nor the null pointer reset
  // it.
  EXPECT_EQ(m_guidance.GetXML().AboveGradeTo, 5.0);
}

TEST_F(AudioGuidanceTest, TestToneLastsAtMostFiveSecondsAndGradeValuesDoNotWait)
{
  m_guidance.Enable(true);
  Access::Trigger(m_guidance, 0.0);
  unsigned waited = 0;
  bool valueReturned = false;
  Tones during = AudibleGuidance::NoTone;
  // Called from inside PlayTestTone, and again by the later calls below, so waited holds the
  // length of the latest one.
  Access::SetWait(m_guidance, [&](unsigned ms) {
    waited = ms;
    // A machine's data thread passes a grade value while the test tone sounds.
    auto sent = std::async(std::launch::async, [&] { Access::Trigger(m_guidance, -1.0); });
    // Passing a value must not block on the running test tone. The current tone is read only after
    // this, so it shows whether the value that came in changed it.
    valueReturned = sent.wait_for(5s) == std::future_status::ready;
    during = Current();
  });
  m_guidance.PlayTestTone(6, 500, 500, 10);
  EXPECT_EQ(waited, 5000u) << "10 x 1000 ms is cut to 5 s";
  EXPECT_TRUE(valueReturned);
  EXPECT_EQ(during, AudibleGuidance::TestTone) << "the test tone is not disturbed";
  EXPECT_EQ(m_player.toneGenerator().Slot(AudibleGuidance::TestTone).frequency, 400);
  // Afterwards the value that came in chooses the tone; guidance stays on.
  EXPECT_EQ(Current(), AudibleGuidance::AboveGradeTone);
  EXPECT_TRUE(m_guidance.Enabled());

  m_guidance.Enable(false);
  // 3 x (100 + 100) = 600 ms is under the limit and stays uncut. The test tone works with guidance
  // off and leaves it off, ending in silence.
  m_guidance.PlayTestTone(2, 100, 100, 3);
  EXPECT_EQ(waited, 600u);
  EXPECT_FALSE(m_guidance.Enabled());
  EXPECT_EQ(Current(), AudibleGuidance::NoTone);
  // Counts that would overflow 32 bits are still cut to 5 s.
  m_guidance.PlayTestTone(2, 0x80000000u, 0x80000000u, 3);
  EXPECT_EQ(waited, 5000u);
}

} // namespace
