// A serial compass module on a pseudo-terminal, for the tests of the compass and of the dialogs
// that drive it. It hears the line only at 19200 baud, 8 data bits, no parity, one stop bit, and
// answers every "@" configuration command whose checksum holds with "@!00" (or refuses it, as
// the test asks); the test makes it stream "$PTNTCCD" sentences. SyntheticField gives the raw
// magnetometer readings of a machine turning in the earth's field with hard and soft iron of
// its own, with noise of up to `noise` units on each component (as a magnetometer has: a fit
// to exact samples is left to rounding).
#pragma once

#include "dovrel/compass/3Vector.h"
#include "dovrel/compass/CompassSentence.h"
#include "dovrel/compass/TnrCompass.h"
#include "testsupport/PtyLine.h"

#include <chrono>

#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>


namespace compasstest {

// The readings of a module on a machine heading `heading` (radians, 0 north, clockwise): the
// earth's field of `strength` units along the levelled x and y axes as the heading computation
// expects them, deformed by the soft iron (scales `major` and `minor` along axes turned by
// `turn`) and shifted by the hard iron.
struct SyntheticField {
  float hardX = -350;
  float hardY = 220;
  float major = 1.25f;
  float minor = 0.8f;
  float turn = 0.4363323f; // 25 degrees
  float strength = 600;
  float z = 300;
  float noise = 0;

  // The field without noise.
  C3Vector Raw(double heading) const;
  // The reading as the module sends it (no tilt).
  CompassReading Reading(double heading) const;

private:
  mutable std::mt19937 m_random{20261219};
};

// The sentence the module sends for `reading`: f1, f2 the slopes times 2^15, the magnetometer
// components with one decimal, f6 and f7 zero.
std::string Sentence(const CompassReading& reading);
// A sentence with its checksum computed over `body` (the text between "$" and "*").
std::string SentenceOf(const std::string& body);

class CompassPeer;

// The compass's waits with the system's values but for the port's gap between bytes, which ends
// each read once the peer's sentence is in: a millisecond or two instead of the port's 10 ms.
CTnrCompass::Waits QuickPortWaits();

// Sends `reading` to the compass until it has taken it, once the compass streams (a sentence
// that comes while the compass still reads its last acknowledgement is not looked at); false
// when it never did. `resend`: how long a sentence sent is given before it is sent again. A resend while the
// compass calibrates would count its sample twice, so only a test whose sentence is known to fall
// (behind a junk line) shortens it.
bool Deliver(CompassPeer& peer, const CTnrCompass& compass, const CompassReading& reading,
             std::chrono::milliseconds patience = std::chrono::seconds(10),
             std::chrono::milliseconds resend = std::chrono::milliseconds(400));

class CompassPeer {
public:
  explicit CompassPeer(int comPort);
  ~CompassPeer();
  CompassPeer(const CompassPeer&) = delete;
  CompassPeer& operator=(const CompassPeer&) = delete;

  // The commands heard (the text before "*"), in order, and the whole lines as framed.
  std::vector<std::string> Commands() const;
  std::vector<std::string> Lines() const;
  std::size_t CountOf(const std::string& command) const;
  // Lines whose checksum did not hold.
  std::size_t BadLines() const;
  // The next `times` lines of `command` are answered "@!01".
  void Refuse(const std::string& command, int times);
  // Whether every one of the 21 configuration commands was acknowledged since the last first
  // command.
  bool Configured() const;
  // Sends one line to the compass.
  void Send(const std::string& bytes);
  void SendReading(const CompassReading& reading) { Send(Sentence(reading)); }
  // Bytes heard at another line setting.
  std::size_t Noise() const;

private:
  std::string Answer(std::string& heard);

  testsupport::PtyLine m_line;
  testsupport::ScopedComName m_name;
  mutable std::mutex m_lock;
  std::vector<std::string> m_commands;
  std::vector<std::string> m_lines;
  std::map<std::string, int> m_refusals;
  std::vector<std::string> m_acknowledged; // since the last first command
  std::size_t m_badLines = 0;
  std::unique_ptr<testsupport::PtyPeer> m_peer; // last: stopped first
};

} // namespace compasstest
