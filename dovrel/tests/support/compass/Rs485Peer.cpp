/*
 * Plays the sensors on a two-wire bus: Answer takes two-byte requests off the line, records them
 * and builds each reply from what SetAnswer stored for that address. Tests change and read this
 * state from outside under the same m_lock.
 */
#include "dovrel/tests/support/compass/Rs485Peer.h"

namespace compasstest {

Rs485Peer::Rs485Peer(int comPort) : m_name(comPort, m_line.SlavePath())
{
  m_peer = std::make_unique<testsupport::PtyPeer>(m_line, kLine, [this](std::string& heard) { return Answer(heard); });
}

Rs485Peer::~Rs485Peer()
{
  // Stops the callbacks before the maps they use are destroyed.
  m_peer.reset();
}

void Rs485Peer::SetAnswer(std::uint8_t address, std::int16_t count, Mode mode)
{
  std::lock_guard hold(m_lock);
  m_sensors[address] = {count, mode};
}

std::size_t Rs485Peer::RequestsFor(std::uint8_t address) const
{
  std::lock_guard hold(m_lock);
  const auto found = m_requests.find(address);
  return found == m_requests.end() ? 0 : found->second;
}

std::vector<std::vector<std::uint8_t>> Rs485Peer::Requests() const
{
  std::lock_guard hold(m_lock);
  return m_pairs;
}

std::size_t Rs485Peer::Malformed() const
{
  std::lock_guard hold(m_lock);
  return m_malformed;
}

std::string Rs485Peer::Answer(std::string& heard)
{
  std::string reply;
  std::lock_guard hold(m_lock);
  // A lone byte stays in `heard` until its partner comes.
  while (heard.size() >= 2) {
    const auto address = static_cast<std::uint8_t>(heard[0]);
    const auto check = static_cast<std::uint8_t>(heard[1]);
    heard.erase(0, 2);
    m_pairs.push_back({address, check});
    // Address 0x01, for example, must be followed by 0xA4.
    if (check != (address ^ 0xA5)) {
      ++m_malformed;
      continue;
    }
    ++m_requests[address];
    const auto found = m_sensors.find(address);
    // The request is already counted here, so RequestsFor also shows those left unanswered.
    if (found == m_sensors.end() || found->second.mode == Mode::Silent)
      continue;
    // Unsigned, so the shift brings in no sign bits: -2 becomes 0xFFFE, sent as 0xFE, 0xFF and the
    // sum's low byte 0xFD.
    const auto value = static_cast<std::uint16_t>(found->second.count);
    const auto low = static_cast<char>(value & 0xFF), high = static_cast<char>(value >> 8);
    char sum = static_cast<char>(static_cast<std::uint8_t>(low) + static_cast<std::uint8_t>(high));
    // XOR with a nonzero value always changes the byte, so this check can never match by chance.
    if (found->second.mode == Mode::BadCheck)
      sum = static_cast<char>(sum ^ 0x5A);
    reply += low;
    reply += high;
    if (found->second.mode != Mode::Short)
      reply += sum;
  }
  return reply;
}

} // namespace compasstest
