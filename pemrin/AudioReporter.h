// The process-wide voice: speaks a cut or fill with its distance or a set-point number from
// recorded words, plays alert sounds, passes grade values to the audible guidance and silences
// everything on request. It owns the one audio player and the one audible guidance.
#pragma once

class AudioPlayer;
class CAudibleGuidance;

// What Announce reports.
enum audio_ReportType : int {
  audio_CutFill = 0,  // "CUT" or "FILL", then the distance spelt out
  audio_SetPoint = 1, // "SETPT", then one digit
  audio_Beep = 2,
  audio_Success = 3,
  audio_Geiger = 4,
  audio_Chime = 5,
  audio_WarpUp = 6,
  audio_WarpDown = 7,
  audio_Siren = 8,
  audio_Baaaa = 9,
  audio_Loading = 10,
  audio_Dumping = 11,
  audio_GradeValue = 12, // a grade value for the audible guidance; nothing is said
  audio_Silence = 13,    // stops everything
};

class CAudioReporter {
public:
  // The reporter, made (with its player opened) on first use.
  static CAudioReporter* Instance();
  static void DestroyInstance();
  virtual ~CAudioReporter();
  CAudioReporter(const CAudioReporter&) = delete;
  CAudioReporter& operator=(const CAudioReporter&) = delete;

  CAudibleGuidance* AudibleGuidance() { return m_guidance; }
  // Queued sounds come from the application's current resource module when a name is given
  // (a language library), from this library when it is null.
  void SetResourceModule(const wchar_t* name);
  // Reports `type` with `value` (metres for a cut or fill, the number of a set point, the grade
  // deviation for the guidance; 2e-308 means no value). Queued, the words play one after the
  // other on the player's thread; direct, the platform's sound player starts the first at once
  // (repeating it with `loop`).
  void Announce(int type, double value, bool direct = false, bool loop = false);

protected:
  CAudioReporter();

private:
  CAudibleGuidance* m_guidance = nullptr;
  AudioPlayer* m_player = nullptr;
};
