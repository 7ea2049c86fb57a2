/*
 * Turns a grade value and the stored settings into the tone a player sounds. Settings from the
 * machine file or the set-up pages land in m_xml; Update hands pitch, rhythm and on/off state to
 * the player, and each new grade value chooses one of the tone slots. The methods here take one
 * mutex around the value, the settings and the player pointer; those ending in Locked expect the
 * caller to hold it, since a std::mutex must not be locked twice by one thread. A test tone
 * borrows the player and then hands it back to the grade value.
 */
#include "pemrin/AudibleGuidance.h"

#include "pemrin/AudioPlayer.h"
#include "pemrin/AudioToneGenerator.h"
#include "pemrin/XMLMachineFile.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

using AudibleGuidance::Tones;

namespace {

// Frequency of each index; 7 and 8 sound alike, and 9 (which loading still allows) keeps the
// top pitch of the table.
constexpr int kFrequencies[] = {0, 150, 200, 250, 300, 350, 400, 450, 450, 450};

// A duration read from the record, which may carry a negative count in its unsigned field.
uint32_t AbsoluteMs(DWORD value)
{
  // A stored 0xFFFFFF38 reads as -200 and gives 200. The step through int64_t is for the most
  // negative count, whose absolute value does not fit an int32_t.
  return static_cast<uint32_t>(std::abs(static_cast<int64_t>(static_cast<int32_t>(value))));
}

} // namespace

CAudibleGuidance::CAudibleGuidance()
    : m_testToneWait([](unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); })
{
}

CAudibleGuidance::~CAudibleGuidance() = default;

int CAudibleGuidance::FrequencyOfIndex(unsigned index)
{
  return index <= MaxFrequencyIndex ? kFrequencies[index] : 0;
}

// The player is borrowed and not deleted here. Pitches and rhythms applied while there was no
// player were dropped, so Update has to run after a player is set.
void CAudibleGuidance::SetAudioPlayer(AudioPlayer* player)
{
  std::lock_guard<std::mutex> guard(m_lock);
  m_player = player;
}

bool CAudibleGuidance::Enabled() const
{
  std::lock_guard<std::mutex> guard(m_lock);
  return m_enabled;
}

void CAudibleGuidance::SetTriggerValue(double value)
{
  std::lock_guard<std::mutex> guard(m_lock);
  m_value = value;
  GradeDataChangedLocked();
}

void CAudibleGuidance::GradeDataChanged()
{
  std::lock_guard<std::mutex> guard(m_lock);
  GradeDataChangedLocked();
}

// Chooses the slot for the grade value; the bands are tested in this order, so a value on a
// shared boundary takes the first that holds it.
void CAudibleGuidance::GradeDataChangedLocked()
{
  // The caller has already stored the value, so returning here loses nothing; PlayTestTone calls
  // this method again at its end.
  if (!m_player || m_testing)
    return;
  const double v = m_value;
  // Values above grade are negative, while the record holds their limits as positive numbers. With
  // both From limits 0.02 and both To limits 0.10, a value of 0.05 is below grade, 0.02 and -0.02
  // are on grade, -0.05 is above grade, and 0.20 gets no tone.
  const XMLAudibleGuidance& r = m_xml;
  Tones tone = AudibleGuidance::NoTone;
  // NoValue is a tiny positive number that could otherwise pass as on grade. The exact comparison
  // works because the very same constant is assigned.
  if (v == NoValue)
    tone = AudibleGuidance::NoTone;
  else if (r.BelowGradeFrom < v && v <= r.BelowGradeTo)
    tone = AudibleGuidance::BelowGradeTone;
  else if (-r.AboveGradeFrom <= v && v <= r.BelowGradeFrom)
    tone = AudibleGuidance::OnGradeTone;
  else if (-r.AboveGradeTo <= v && v < -r.AboveGradeFrom)
    tone = AudibleGuidance::AboveGradeTone;
  m_player->playTone(tone);
}

void CAudibleGuidance::SetGradeRangeData(double aboveFrom, double aboveTo, double onFrom, double onTo,
                                         double belowFrom, double belowTo)
{
  std::lock_guard<std::mutex> guard(m_lock);
  XMLAudibleGuidance& r = m_xml;
  // Compared before the fields are overwritten; unchanged limits do not choose the tone anew.
  const bool changed = r.AboveGradeFrom != aboveFrom || r.AboveGradeTo != aboveTo || r.OnGradeFrom != onFrom ||
                       r.OnGradeTo != onTo || r.BelowGradeFrom != belowFrom || r.BelowGradeTo != belowTo;
  r.AboveGradeFrom = aboveFrom;
  r.AboveGradeTo = aboveTo;
  r.OnGradeFrom = onFrom;
  r.OnGradeTo = onTo;
  r.BelowGradeFrom = belowFrom;
  r.BelowGradeTo = belowTo;
  if (changed)
    GradeDataChangedLocked();
}

void CAudibleGuidance::SetToneFrequencyIndex(Tones tone, unsigned index)
{
  std::lock_guard<std::mutex> guard(m_lock);
  if (!m_player || index > MaxFrequencyIndex || tone < 0 || tone >= AudibleGuidance::ToneCount)
    return;
  AudioToneGenerator& generator = m_player->toneGenerator();
  // Index 0 only mutes. m_frequencyIndex keeps the last audible index, so coming back to that
  // index needs nothing but unmuting.
  if (index == 0) {
    generator.SetToneMuted(tone, true);
    return;
  }
  generator.SetToneMuted(tone, false);
  // Queued output is flushed only if this very tone is sounding; a new pitch for another slot does
  // not interrupt the current one.
  if (index != m_frequencyIndex[tone]) {
    if (generator.CurrentTone() == tone && m_player->isTonePlaying())
      m_player->resetAudio();
    m_frequencyIndex[tone] = index;
    generator.SetToneFrequency(tone, FrequencyOfIndex(index));
  }
}

void CAudibleGuidance::SetToneDuration(Tones tone, uint32_t onMs, uint32_t offMs)
{
  std::lock_guard<std::mutex> guard(m_lock);
  if (!m_player || tone < 0 || tone >= AudibleGuidance::ToneCount)
    return;
  // The rhythm goes out as a period and the pause's share in percent, rounded down: 200 ms on and
  // 100 ms off give 300 and 33. The product is formed in 64 bits because offMs * 100 can exceed
  // 32, and a period of 0 must not reach the division.
  const uint32_t period = onMs + offMs;
  const uint32_t pauseShare = period == 0 ? 0 : static_cast<uint32_t>(uint64_t{offMs} * 100 / period);
  m_player->toneGenerator().SetToneTiming(tone, FrequencyOfIndex(m_frequencyIndex[tone]), period,
                                          static_cast<int32_t>(pauseShare));
}

unsigned CAudibleGuidance::FreqIndexForTone(Tones tone) const
{
  std::lock_guard<std::mutex> guard(m_lock);
  return tone >= 0 && tone < AudibleGuidance::ToneCount ? m_frequencyIndex[tone] : 0;
}

void CAudibleGuidance::Enable(bool enable)
{
  std::lock_guard<std::mutex> guard(m_lock);
  EnableLocked(enable);
}

void CAudibleGuidance::EnableLocked(bool enable)
{
  // Without a player the state cannot change. A request to switch on while the player is not open
  // ends in off: the player is told to stop and m_xml.Enabled becomes false.
  if (enable != m_enabled && m_player) {
    m_enabled = enable && m_player->isOpen();
    if (m_enabled)
      m_player->start();
    else
      m_player->stop();
    m_value = NoValue;
  }
  m_xml.Enabled = m_enabled;
}

void CAudibleGuidance::Update()
{
  // Works on a copy because each setter below takes m_lock itself; holding it across the calls
  // would deadlock.
  XMLAudibleGuidance r;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    r = m_xml;
  }
  SetGradeRangeData(r.AboveGradeFrom, r.AboveGradeTo, r.OnGradeFrom, r.OnGradeTo, r.BelowGradeFrom,
                    r.BelowGradeTo);
  // Pitches go before rhythms: SetToneDuration sends the frequency of the index stored last, which
  // would still be the old one.
  SetToneFrequencyIndex(AudibleGuidance::AboveGradeTone, r.AboveGradeTone);
  SetToneFrequencyIndex(AudibleGuidance::OnGradeTone, r.OnGradeTone);
  SetToneFrequencyIndex(AudibleGuidance::BelowGradeTone, r.BelowGradeTone);
  SetToneDuration(AudibleGuidance::AboveGradeTone, AbsoluteMs(r.AboveGradeToneOn), AbsoluteMs(r.AboveGradeToneOff));
  SetToneDuration(AudibleGuidance::OnGradeTone, AbsoluteMs(r.OnGradeToneOn), AbsoluteMs(r.OnGradeToneOff));
  SetToneDuration(AudibleGuidance::BelowGradeTone, AbsoluteMs(r.BelowGradeToneOn), AbsoluteMs(r.BelowGradeToneOff));
  // Comes last, so that output starts with the new pitches and rhythms in place.
  Enable(r.Enabled);
}

void CAudibleGuidance::LoadFromMachineXML(CXMLMachineFile* file)
{
  XMLAudibleGuidance loaded;
  // Extraction fills a local record, so a failed read cannot leave m_xml half changed; the
  // settings then stay as they were.
  if (file && file->ExtractRecord(loaded, 0, nullptr)) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_xml = loaded;
  }
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // SetToneFrequencyIndex ignores an index above the maximum, which would leave the former pitch
    // in use. A stored 12 therefore becomes 9.
    m_xml.AboveGradeTone = std::min<DWORD>(m_xml.AboveGradeTone, MaxFrequencyIndex);
    m_xml.OnGradeTone = std::min<DWORD>(m_xml.OnGradeTone, MaxFrequencyIndex);
    m_xml.BelowGradeTone = std::min<DWORD>(m_xml.BelowGradeTone, MaxFrequencyIndex);
  }
  Update();
}

bool CAudibleGuidance::SaveToMachineXML(CXMLMachineFile* file)
{
  if (!file)
    return false;
  XMLAudibleGuidance r;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    r = m_xml;
  }
  // If the record cannot be modified in place, matching records are removed until none is left,
  // and then a single new one is created.
  if (!file->ModifyRecord(r, false, 0, nullptr)) {
    while (file->RemoveRecord(r, 0, nullptr)) {
    }
    file->CreateRecord(r, nullptr);
  }
  return true;
}

void CAudibleGuidance::PlayTestTone(uint32_t index, uint32_t onMs, uint32_t offMs, uint32_t repetitions)
{
  const bool wasEnabled = Enabled();
  SetToneFrequencyIndex(AudibleGuidance::TestTone, index);
  SetToneDuration(AudibleGuidance::TestTone, onMs, offMs);
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_player)
      return;
    // The test tone is selected before output is switched on, so that a start begins with it and
    // not with a grade tone.
    m_player->playTone(AudibleGuidance::TestTone);
    EnableLocked(true);
    m_testing = true;
  }
  // The wait holds no lock, so a machine's data thread can pass grade values meanwhile.
  const uint64_t total = (uint64_t{onMs} + offMs) * repetitions;
  // 200 ms on and 100 ms off three times wait 900 ms; 1000 and 1000 four times would be 8000 and
  // are cut to 5000.
  m_testToneWait(static_cast<unsigned>(std::min<uint64_t>(total, MaxTestToneMs)));
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // Has to be cleared first, or GradeDataChangedLocked would return without choosing a tone. If
    // the test had switched the guidance on, EnableLocked switches it off and forgets the value,
    // and the choice falls on NoTone.
    m_testing = false;
    EnableLocked(wasEnabled);
    GradeDataChangedLocked();
  }
}
