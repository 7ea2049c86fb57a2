/*
 * Plays the transmitter's end of a serial line on a pseudo-terminal, so that a test can see what
 * was sent to it and choose what it answers. Bytes reach Hear through the peer's callback; it cuts
 * out complete frames, checks them, records their bodies and collects what Reply gives for each.
 * Reply prefers a responder the test has set over the built-in answers, which are made from the
 * values the setters store. One lock covers these settings and the records.
 */
#include "dovrel/tests/support/laser/SorvikTransmitterPeer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace lasertest {

namespace {

constexpr const char* kPrefix = "%NSP>T%";

std::string Printed(const char* format, int a, int b = 0)
{
  char text[32];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

} // namespace

// Rotates the running value left by two bits before each byte is XORed in, and once more at the
// end. For the body "A", 0x41 becomes 0x05, so the frame ends in A05 and CR LF.
std::uint8_t TransmitterCheck(const std::string& body)
{
  auto rotl2 = [](std::uint8_t v) { return static_cast<std::uint8_t>((v << 2) | (v >> 6)); };
  std::uint8_t h = 0;
  for (unsigned char b : body)
    h = static_cast<std::uint8_t>(rotl2(h) ^ b);
  return rotl2(h);
}

std::string TransmitterFrame(const std::string& body)
{
  char check[3];
  std::snprintf(check, sizeof check, "%02X", TransmitterCheck(body));
  return kPrefix + body + check + "\r\n";
}

SorvikTransmitterPeer::SorvikTransmitterPeer(int comPort, testsupport::LineSettings at)
{
  m_name = std::make_unique<testsupport::ScopedComName>(comPort, m_line.SlavePath());
  m_peer =
      std::make_unique<testsupport::PtyPeer>(m_line, at, [this](std::string& heard) { return Hear(heard); });
}

SorvikTransmitterPeer::~SorvikTransmitterPeer()
{
  // The peer's callback uses this object, so the peer goes first, then the name that leads to the
  // line.
  m_peer.reset();
  m_name.reset();
}

void SorvikTransmitterPeer::SetFirmware(const std::string& text)
{
  std::lock_guard lock(m_lock);
  m_firmware = text;
}

void SorvikTransmitterPeer::SetChannel(int channel)
{
  std::lock_guard lock(m_lock);
  m_channel = channel;
}

void SorvikTransmitterPeer::SetBlock(int block, const std::array<std::int16_t, 10>& values)
{
  std::lock_guard lock(m_lock);
  if (block >= 1 && block <= 4)
    for (int i = 0; i < 10; ++i)
      m_table[block - 1][i] = values[static_cast<std::size_t>(i)];
}

void SorvikTransmitterPeer::SetCurrentAdjustment(int axis1, int axis2)
{
  std::lock_guard lock(m_lock);
  m_current[0] = axis1;
  m_current[1] = axis2;
}

void SorvikTransmitterPeer::SetFactoryAdjustment(int axis1, int axis2)
{
  std::lock_guard lock(m_lock);
  m_factory[0] = axis1;
  m_factory[1] = axis2;
}

// An empty responder brings the built-in answer back. A responder's result is sent as it stands,
// so it must bring its own prefix, check and CR LF.
void SorvikTransmitterPeer::Answer(char letter, Responder answer)
{
  std::lock_guard lock(m_lock);
  if (answer)
    m_answers[letter] = std::move(answer);
  else
    m_answers.erase(letter);
}

std::vector<std::string> SorvikTransmitterPeer::Bodies() const
{
  std::lock_guard lock(m_lock);
  return m_bodies;
}

std::size_t SorvikTransmitterPeer::CountOf(char letter) const
{
  std::lock_guard lock(m_lock);
  std::size_t n = 0;
  for (const std::string& body : m_bodies)
    n += !body.empty() && body[0] == letter;
  return n;
}

std::string SorvikTransmitterPeer::Heard() const
{
  std::lock_guard lock(m_lock);
  return m_heard;
}

std::size_t SorvikTransmitterPeer::BadFrames() const
{
  std::lock_guard lock(m_lock);
  return m_bad;
}

std::pair<int, int> SorvikTransmitterPeer::WrittenAdjustment() const
{
  std::lock_guard lock(m_lock);
  return m_written;
}

std::string SorvikTransmitterPeer::IdentityReply() const
{
  return TransmitterFrame("P," + m_firmware + ",@");
}

// Takes no lock, as Reply calls it with the lock held. A number outside 1 to 4 is echoed but gets
// the first block's values: 7 gives "Z,<channel>,7," and row 0.
std::string SorvikTransmitterPeer::BlockReply(int requested) const
{
  std::string body = "Z," + Printed("%d,%d", m_channel, requested);
  const int row = requested >= 1 && requested <= 4 ? requested - 1 : 0;
  for (int i = 0; i < 10; ++i) {
    body += ',';
    // The width counts the sign: -12 is sent as "-0012".
    body += Printed("%05d", m_table[row][i]);
  }
  return TransmitterFrame(body + ",@");
}

std::string SorvikTransmitterPeer::AdjustmentReply(char letter) const
{
  const int* axes = letter == 'M' ? m_current : m_factory;
  return TransmitterFrame(std::string(1, letter) + "," + Printed("%04d,%04d", axes[0], axes[1]) + ",@");
}

// Called with the lock held.
std::string SorvikTransmitterPeer::Reply(const std::string& body)
{
  const char letter = body[0];
  if (auto own = m_answers.find(letter); own != m_answers.end())
    return own->second(body);
  switch (letter) {
  case 'P':
    return IdentityReply();
  case 'Z':
    return BlockReply(std::atoi(body.c_str() + 2));
  case 'M':
  case 'K':
    return AdjustmentReply(letter);
  case 'J': {
    int a = 0, b = 0;
    // Only m_written changes, so a later 'M' request still reports m_current. "J,12,-5,@" stores
    // {12, -5}; a body that does not parse leaves the last pair but gets the same reply.
    if (std::sscanf(body.c_str(), "J,%d,%d,@", &a, &b) == 2)
      m_written = {a, b};
    return std::string(kPrefix) + "@01\r\n";
  }
  default:
    return {};
  }
}

std::string SorvikTransmitterPeer::Hear(std::string& heard)
{
  std::lock_guard lock(m_lock);
  // What is left from the last call was recorded then.
  m_heard += heard.substr(std::min(m_kept, heard.size()));
  std::string replies;
  for (;;) {
    const std::size_t start = heard.find(kPrefix);
    if (start == std::string::npos) {
      // Keep a tail that may be the start of a prefix.
      if (heard.size() > 6)
        heard.erase(0, heard.size() - 6);
      break;
    }
    const std::size_t end = heard.find("\r\n", start);
    if (end == std::string::npos) {
      // The unfinished frame stays, from its prefix on, until a later call brings its CR LF.
      heard.erase(0, start);
      break;
    }
    const std::string frame = heard.substr(start + 7, end - start - 7);
    // Removed before the checks, so a bad frame is counted once and the search moves on.
    heard.erase(0, end + 2);
    if (frame.size() < 3) {
      ++m_bad;
      continue;
    }
    const std::string body = frame.substr(0, frame.size() - 2);
    char check[3];
    std::snprintf(check, sizeof check, "%02X", TransmitterCheck(body));
    // The comparison is of text, so check digits in lower case make a bad frame.
    if (frame.compare(frame.size() - 2, 2, check) != 0 || body.empty()) {
      ++m_bad;
      continue;
    }
    m_bodies.push_back(body);
    replies += Reply(body);
  }
  // Tells the next call how many leading bytes are already in m_heard.
  m_kept = heard.size();
  return replies;
}

} // namespace lasertest
