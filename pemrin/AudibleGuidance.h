// Audible grade guidance: the machine's grade deviation heard as beeps, one tone above grade,
// one on grade and one below, each with its own pitch and rhythm, silent without a deviation or
// outside the configured bands. The settings are the machine file's audible-guidance record.
#pragma once

#include "pemrin/machinefile/XMLGuidanceRecords.h"

#include <cstdint>
#include <functional>
#include <mutex>

class AudioPlayer;
class CAudioReporter;
class CXMLMachineFile;
namespace AudibleGuidance {
enum Tones : int;
}

class CAudibleGuidance {
public:
  // The grade value that stands for "no value".
  static constexpr double NoValue = 2e-308;
  // The highest frequency index a record or a set-up page may give.
  static constexpr unsigned MaxFrequencyIndex = 9;
  // The longest test tone, in milliseconds.
  static constexpr unsigned MaxTestToneMs = 5000;

  CAudibleGuidance();
  virtual ~CAudibleGuidance();
  CAudibleGuidance(const CAudibleGuidance&) = delete;
  CAudibleGuidance& operator=(const CAudibleGuidance&) = delete;

  // Switches the guidance on (only with an open player) or off; the grade value is forgotten
  // when the state changes. The record's Enabled follows the resulting state.
  void Enable(bool enable);
  bool Enabled() const;
  // The settings, edited in place by the set-up pages and applied with Update.
  XMLAudibleGuidance& GetXML() { return m_xml; }
  void Update();
  // Reads the record from the machine file (the initial settings when it has none or the file
  // is null) and applies it.
  void LoadFromMachineXML(CXMLMachineFile* file);
  // Writes the settings into the machine file, replacing a damaged record.
  bool SaveToMachineXML(CXMLMachineFile* file);
  // Sounds `index` with the rhythm `onMs`/`offMs` `repetitions` times (5 s at most) and returns
  // when it has played. Grade values that arrive meanwhile are kept and choose the tone once the
  // test is over.
  void PlayTestTone(uint32_t index, uint32_t onMs, uint32_t offMs, uint32_t repetitions);

  // Frequency in Hz of a frequency index (index 0: switched off).
  static int FrequencyOfIndex(unsigned index);

private:
  friend class CAudioReporter;
  friend class AudibleGuidanceTestAccess;

  void SetAudioPlayer(AudioPlayer* player);
  void SetTriggerValue(double value);
  void SetGradeRangeData(double aboveFrom, double aboveTo, double onFrom, double onTo, double belowFrom,
                         double belowTo);
  void SetToneFrequencyIndex(AudibleGuidance::Tones tone, unsigned index);
  void SetToneDuration(AudibleGuidance::Tones tone, uint32_t onMs, uint32_t offMs);
  unsigned FreqIndexForTone(AudibleGuidance::Tones tone) const;
  void GradeDataChanged();

  void GradeDataChangedLocked();
  void EnableLocked(bool enable);

  AudioPlayer* m_player = nullptr;
  double m_value = NoValue;
  bool m_enabled = false;
  bool m_testing = false; // a test tone sounds: grade values are kept, the tone stays
  mutable std::mutex m_lock;
  unsigned m_frequencyIndex[5] = {};
  XMLAudibleGuidance m_xml;
  // How the test tone waits for its end (a parameter so that tests need not wait in real time).
  std::function<void(unsigned ms)> m_testToneWait;
};
