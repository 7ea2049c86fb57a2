// The RS-485 slope sensor pair's bus on a pseudo-terminal: each request (an address and the
// address XOR 0xA5) is answered by the sensor at that address with its count, low byte first,
// and the check byte, or otherwise as the test asks: with a wrong check byte, with two bytes
// only, or not at all. Requests whose second byte does not match are not answered.
#pragma once

#include "testsupport/PtyLine.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace compasstest {

class Rs485Peer {
public:
  enum class Mode { Normal, BadCheck, Short, Silent };
  static constexpr testsupport::LineSettings kLine{9600, 8, 0 /*NOPARITY*/, 0 /*ONESTOPBIT*/};

  explicit Rs485Peer(int comPort);
  ~Rs485Peer();
  Rs485Peer(const Rs485Peer&) = delete;
  Rs485Peer& operator=(const Rs485Peer&) = delete;

  void SetAnswer(std::uint8_t address, std::int16_t count, Mode mode = Mode::Normal);
  // Requests heard for `address` (well-formed ones), and every request pair heard.
  std::size_t RequestsFor(std::uint8_t address) const;
  std::vector<std::vector<std::uint8_t>> Requests() const;
  std::size_t Malformed() const;

private:
  struct Sensor {
    std::int16_t count = 0;
    Mode mode = Mode::Silent;
  };
  std::string Answer(std::string& heard);

  testsupport::PtyLine m_line;
  testsupport::ScopedComName m_name;
  mutable std::mutex m_lock;
  std::map<std::uint8_t, Sensor> m_sensors;
  std::map<std::uint8_t, std::size_t> m_requests;
  std::vector<std::vector<std::uint8_t>> m_pairs;
  std::size_t m_malformed = 0;
  std::unique_ptr<testsupport::PtyPeer> m_peer; // last: stopped first
};

} // namespace compasstest
