// A total-station instrument on the far end of a pseudo-terminal, written from the system's
// description of the link: it takes checksummed commands ended by ETX (CR and LF ignored),
// acknowledges each with 06 "006" 03, answers the reads with the fixed-width replies the
// stations rely on, each followed by its checksum and ETX, and streams "DX" tracking messages
// while it tracks. Tests script faults per command (NAK, wait, silence, STX data), change what the
// instrument measures, and wait on what it heard.
//
// What it answers:
//   Z10 / Z34 / Z36       angle, single-distance or continuous mode (acknowledged)
//   C                     the measurement of the mode: angle reply ('<', 22/27/30 characters),
//                         distance reply ('?' 45 conventional, '?' 50 or '(' 59 robotic), or in
//                         continuous mode with automatic tracking on the start of the stream
//   C50                   "Q" + tracking mode + "00"
//   LR1                   the 74-character station set-up 'L' line
//   PMR                   "PMR" + sign + three digits of millimetres
//   T30 / T34 / T31 / T32 the automatic-tracking mode ('0', '1', '2', '3'); T30 ends the stream
//   TTA / TTR             acknowledged, then (unless held) the end of the turn "TMS0000"
//   N, ACK                the station's own answers: heard, not answered
//   anything else         acknowledged (settings, station, circle, prism constant, ...)
#pragma once

#include "testsupport/PtyLine.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class TotalStationPeer {
public:
  enum class Model { Conventional, Robotic, RoboticFine };
  enum class Action { Nak, Wait, Silent, StxData };

  // One command frame the instrument heard.
  struct Frame {
    std::string text;     // without checksum and ETX
    bool checksumOk = false;
    std::chrono::steady_clock::time_point at;
  };

  // What the instrument measures and reports.
  struct Target {
    double horizontal = 0.5;  // radians
    double vertical = 1.5;    // zenith angle, radians
    double distance = 25.0;   // metres
    bool hasDistance = true;  // false: the distance field is all '*'
    char status = '1';
    char face = 'r';
    char target = 't';
    char battery = '2';
    char angleUnit = 'd';     // 'd' DDDMMSS, 'g' gon
    char distanceUnit = 'm';  // 'm' or 'f'
  };

  // The station set-up the "LR1" line reports.
  struct Setup {
    double angle = 0.0;         // in the angle unit's own value (degrees or gon)
    double angleScale = 100000; // the divisor the station applies to the angle field
    char angleUnit = 'd';
    double northing = 1000.0, easting = 2000.0, elevation = 100.0; // in the distance unit
    char distanceUnit = 'm';
    double instrumentHeight = 1.5, secondHeight = 0.0;
  };

  explicit TotalStationPeer(testsupport::PtyLine& line, Model model = Model::Robotic);
  ~TotalStationPeer();
  TotalStationPeer(const TotalStationPeer&) = delete;
  TotalStationPeer& operator=(const TotalStationPeer&) = delete;

  void SetModel(Model model);
  void SetTarget(const Target& target);
  Target GetTarget() const;
  void SetSetup(const Setup& setup);
  // The angle reply's length for "C" in angle mode: 22, 27 or 30.
  void SetAngleReplyLength(int length);
  // The prism constant "PMR" reports, in millimetres.
  void SetPrismConstant(int millimetres);
  // The interval of the "DX" stream: 10 ms unless set (the instrument's own is longer; a test
  // that waits for tracking lines should not wait out the instrument's pace).
  void SetTrackingPeriod(std::chrono::milliseconds period);
  // Holds the stream (the instrument stays silent) without leaving continuous mode.
  void HoldStream(bool hold);
  bool StreamHeld() const { return m_hold.load(); }
  // Holds the end-of-turn message of TTA and TTR until ReleaseTurnEnd.
  void HoldTurnEnd(bool hold);
  // The instrument answers nothing at all.
  void SetMute(bool mute);
  bool Muted() const { return m_mute.load(); }
  // The next `times` commands starting with `prefix` get `action` instead of their answer.
  void Script(const std::string& prefix, Action action, int times = 1);
  // Answers of a further command set, asked before the built-in ones: an answer (possibly empty,
  // for an acknowledgement alone) for the commands it knows, nothing for the others.
  using ExtraAnswers = std::function<std::optional<std::string>(const std::string& command)>;
  void SetExtraAnswers(ExtraAnswers answers);

  // Sends a message of the instrument's own: the text, its checksum and ETX.
  void SendMessage(const std::string& text);
  void SendRaw(const std::string& bytes);

  std::vector<Frame> Heard() const;
  // Frames whose text starts with `prefix`.
  size_t Count(const std::string& prefix) const;
  std::vector<std::string> Texts(const std::string& prefix = std::string()) const;
  // Waits until `count` frames starting with `prefix` were heard.
  bool AwaitCount(const std::string& prefix, size_t count,
                  std::chrono::milliseconds patience = std::chrono::seconds(20)) const;
  void ClearHeard();
  // DX messages sent so far.
  size_t Streamed() const { return m_streamed.load(); }
  char AutoTrackMode() const { return m_autoTrack.load(); }
  bool Streaming() const { return m_streaming.load(); }

  // The fixed-width texts the instrument sends, for tests that check a reader directly.
  static std::string Checksum(const std::string& text);
  static std::string Angle(double radians, char unit, int width);
  std::string AngleReply(int length) const;
  std::string DistanceReply() const;
  std::string TrackingMessage() const;
  std::string StationSetupLine() const;

private:
  void Run();
  void Stream();
  void Handle(const std::string& text, bool checksumOk);
  void Answer(const std::string& text);
  void Ack();
  void Write(const std::string& bytes);
  std::string Distance(int width, double unitsPerMetre) const;

  testsupport::PtyLine& m_line;
  // The line's accounting of what the instrument heard and answered, so a read on a silent
  // line ends after the port's quiet pause.
  testsupport::PtyLine::Listening m_listening;
  mutable std::mutex m_lock;
  mutable std::condition_variable m_changed;
  Model m_model;
  Target m_target;
  Setup m_setup;
  int m_angleReplyLength = 27;
  int m_prismMillimetres = 0;
  std::chrono::milliseconds m_period{10};
  std::map<std::string, std::deque<Action>> m_script;
  ExtraAnswers m_extra; // under m_lock
  std::vector<Frame> m_heard;
  char m_mode = '4'; // '0' angles (Z10), '4' single (Z34), '6' continuous (Z36)
  std::atomic<char> m_autoTrack{'0'};
  std::atomic<bool> m_streaming{false};
  std::atomic<bool> m_hold{false};
  std::atomic<bool> m_holdTurnEnd{false};
  std::atomic<bool> m_mute{false};
  std::atomic<size_t> m_streamed{0};
  std::mutex m_writeLock;
  bool m_stop = false;
  int m_wake = -1;
  std::thread m_reader;
  std::thread m_streamer;
};
