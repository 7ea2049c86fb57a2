// A sister-brand total-station instrument on the far end of a pseudo-terminal, written from the
// system's description of that link: it takes commands ended by CR, checks the comma and two
// hexadecimal digits of the byte sum on the commands that carry one (a wrong or missing sum gets
// the NAK byte), acknowledges with the lone ACK byte (no CR), answers the reads with their reply
// lines ended by CR, reports search results ("OK" or an 'E' line) after accepting a search, and
// sends "*ST" measurement lines while its continuous output runs — one line each time the test
// asks (EmitTrackingLine), so that a test decides exactly what the station hears and when.
//
// What it answers:
//   0x12                  stops the continuous output (no answer)
//   A                     "A 1"                 B   the units line "B  d,,,,a,,,,,,o"
//   Da / De               "Da n,e,z" / "De hi,ht,0,0,0"
//   *PG                   "*PG t,c,0"           *PA "*PA p,a,W,H"
//   Ea                    "Ea du,0,0.000,0,D,V,H"
//   *ST1                  "*ST1 5,battery,H,V"
//   *ST2 / *ST3           a measurement line; *ST3 also starts the continuous output
//   *ST0                  ACK and stops the continuous output
//   *TBON, *SJ000000      ACK, then the search result (unless none is set)
//   *SJ101000, *SJ3 ...   the search result as the reply
//   *DHA...               "OK"  (a turn)
//   N, ACK                the station's own answers: heard, never answered
//   anything else         ACK (settings, station, heights, circle, EDM level, ...)
// Scripted faults per command prefix: NAK, silence, the busy reply "!".
#pragma once

#include "testsupport/PtyLine.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class MireloPeer {
public:
  enum class Action { Nak, Silent, Busy };
  enum class Search { Found, Failed, None };

  struct Frame {
    std::string text; // without the checksum and CR
    bool hadChecksum = false;
    bool checksumOk = false;
    std::string raw; // every byte as it came, CR included
  };

  // What the instrument measures and reports.
  struct Target {
    double horizontal = 0.5; // radians
    double vertical = 1.5;   // zenith angle, radians
    double distance = 25.0;  // metres
    bool hasDistance = true;
    int statusNumber = 1; // the status number of "*ST" lines
    int battery = 80;
    std::string errorField; // when set, replaces the distance field ("E115")
    int angleCode = 0;      // 0 DDD.MMSS, 1 gon, 2 decimal degrees
    bool feet = false;
  };

  struct Setup {
    double north = 1000.0, east = 2000.0, elevation = 100.0;
    double instrumentHeight = 1.5, targetHeight = 2.0;
    int reflectorType = 0;
    int reflectorConstant = 0; // millimetres
    int pattern = 1;           // "*PA" pattern number
    int autoPointing = 1;      // "*PA" auto-pointing number (0 on)
    std::string windowWidth = "60.0000", windowHeight = "40.0000";
    int unitsFeet = 0, unitsAngle = 0, unitsOrder = 0;
  };

  explicit MireloPeer(testsupport::PtyLine& line);
  ~MireloPeer();
  MireloPeer(const MireloPeer&) = delete;
  MireloPeer& operator=(const MireloPeer&) = delete;

  void SetTarget(const Target& target);
  Target GetTarget() const;
  void SetSetup(const Setup& setup);
  void SetSearch(Search result);
  // Replies carry a comma and their byte sum before the CR.
  void ChecksumReplies(bool on);
  // The acknowledgement is followed by CR.
  void AckWithCR(bool on);
  void SetMute(bool mute);
  bool Muted() const { return m_mute.load(); }
  // The next `times` commands beginning with `prefix` get `action` instead of their answer.
  void Script(const std::string& prefix, Action action, int times = 1);
  // The reply to the next command beginning with `prefix`, instead of the built-in one.
  void Override(const std::string& prefix, const std::string& reply);

  // Sends one measurement line of the continuous output (whether or not it runs): "*ST3" and the
  // target's status, battery, angles and distance.
  void EmitTrackingLine();
  // Sends a line of the instrument's own, CR added.
  void SendLine(const std::string& text);
  void SendRaw(const std::string& bytes);

  std::vector<Frame> Heard() const;
  size_t Count(const std::string& prefix) const;
  std::vector<std::string> Texts(const std::string& prefix = std::string()) const;
  bool AwaitCount(const std::string& prefix, size_t count,
                  std::chrono::milliseconds patience = std::chrono::seconds(20)) const;
  void ClearHeard();
  bool Streaming() const { return m_streaming.load(); }

  // The byte sum of the link: two upper-case hexadecimal digits.
  static std::string Sum(const std::string& text);
  // Whether the link's rule puts a checksum on this command.
  static bool CarriesChecksum(const std::string& text);
  // An angle in the instrument's reply format for `code`.
  static std::string Angle(double radians, int code);
  std::string MeasurementLine(const char* head) const;

private:
  void Run();
  void Handle(Frame frame);
  void Reply(const std::string& text);
  void Ack();
  void Nak();
  void Write(const std::string& bytes);
  void SendSearchResult();

  testsupport::PtyLine& m_line;
  mutable std::mutex m_lock;
  mutable std::condition_variable m_changed;
  Target m_target;
  Setup m_setup;
  Search m_search = Search::Found;
  bool m_checksumReplies = false;
  bool m_ackWithCR = false;
  std::map<std::string, std::deque<Action>> m_script;
  std::map<std::string, std::string> m_override;
  std::vector<Frame> m_heard;
  std::atomic<bool> m_streaming{false};
  std::atomic<bool> m_mute{false};
  std::mutex m_writeLock;
  int m_wake = -1;
  std::thread m_reader;
};
