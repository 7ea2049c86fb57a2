// A laser transmitter on a pseudo-terminal, for the tests of the transmitter driver and of the
// dialogs that use it. It hears the line only at the settings it is given (115200 baud, 8 data
// bits, no parity, one stop bit by default), takes every frame "%NSP>T%<body><check>CR LF" whose
// two hexadecimal check digits hold over the body, and answers the commands it knows:
//   P,@          "%NSP>T%P,<firmware>,@<check>CR LF"
//   Z,<n>,@      "%NSP>T%Z,<channel>,<n>,<ten values as %05d>,@<check>CR LF" (78 bytes)
//   M,@ / K,@    "%NSP>T%M,<axis 1 as %04d>,<axis 2 as %04d>,@<check>CR LF" (K alike)
//   J,<a>,<b>,@  stores a and b, then "%NSP>T%@01CR LF"
// A test may replace the answer of one letter (an empty answer is silence).
#pragma once

#include "dovrel/laser/SorvikTransmitter.h"
#include "testsupport/PtyLine.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace lasertest {

// Short link waits for a driver talking to the peer: no settling pause, and a silent
// transmitter costs a few hundred milliseconds, not seconds.
inline SorvikTransmitterWaits QuickTransmitterWaits()
{
  SorvikTransmitterWaits w;
  w.settleMs = 0;
  w.systemTimeOuts = false;
  w.readInterval = 20;
  w.readMultiplier = 1;
  w.readConstant = 300;
  w.writeMultiplier = 2;
  w.writeConstant = 50;
  return w;
}

// Link waits for a driver whose transmitter never answers: no reply is awaited that could come
// late, so each silence lasts ten milliseconds.
inline SorvikTransmitterWaits SilentTransmitterWaits()
{
  SorvikTransmitterWaits w = QuickTransmitterWaits();
  w.readConstant = 10;
  return w;
}

// The transmitter's own framing: prefix, body, check digits over the body, CR LF.
std::string TransmitterFrame(const std::string& body);
// The transmitter's check byte of a body: h = rotl2(h) ^ b for each byte, then rotl2(h).
std::uint8_t TransmitterCheck(const std::string& body);

class SorvikTransmitterPeer {
public:
  using Responder = std::function<std::string(const std::string& body)>;

  explicit SorvikTransmitterPeer(int comPort, testsupport::LineSettings at = {115200, 8, 0 /* no parity */,
                                                                              0 /* one stop bit */});
  ~SorvikTransmitterPeer();
  SorvikTransmitterPeer(const SorvikTransmitterPeer&) = delete;
  SorvikTransmitterPeer& operator=(const SorvikTransmitterPeer&) = delete;

  // The transmitter's state that its answers report.
  void SetFirmware(const std::string& text);
  void SetChannel(int channel);
  void SetBlock(int block, const std::array<std::int16_t, 10>& values);
  void SetCurrentAdjustment(int axis1, int axis2);
  void SetFactoryAdjustment(int axis1, int axis2);
  // Replaces the answer to the command `letter`; a null answer restores the transmitter's own.
  // The answer runs on the peer's thread with its lock held, so it must not call the peer.
  void Answer(char letter, Responder answer);

  // The bodies of the frames heard with good check digits, in order.
  std::vector<std::string> Bodies() const;
  std::size_t CountOf(char letter) const;
  // Every byte heard, framed or not.
  std::string Heard() const;
  std::size_t BadFrames() const;
  // The last adjustment written with J (0, 0 before any).
  std::pair<int, int> WrittenAdjustment() const;

  // The frames the transmitter sends, built from its state.
  std::string IdentityReply() const;
  std::string BlockReply(int requested) const;
  std::string AdjustmentReply(char letter) const;

private:
  std::string Reply(const std::string& body);
  std::string Hear(std::string& heard);

  mutable std::mutex m_lock;
  std::string m_firmware = "1.23";
  int m_channel = 1;
  std::int16_t m_table[4][10] = {};
  int m_current[2] = {0, 0};
  int m_factory[2] = {0, 0};
  std::pair<int, int> m_written{0, 0};
  std::map<char, Responder> m_answers;
  std::vector<std::string> m_bodies;
  std::string m_heard;
  std::size_t m_bad = 0;
  std::size_t m_kept = 0; // bytes left unanswered in the line's buffer after the last call

  testsupport::PtyLine m_line;
  std::unique_ptr<testsupport::ScopedComName> m_name;
  std::unique_ptr<testsupport::PtyPeer> m_peer;
};

} // namespace lasertest
