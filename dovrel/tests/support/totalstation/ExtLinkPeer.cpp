/*
 * Plays the far end of a serial link in the role fixed at construction. The line's peer passes
 * received bytes to Answer, which cuts them into lines or frames, logs them and returns the reply,
 * with ModemAnswer or InstrumentAnswer working under the lock it already holds. That lock also
 * guards the answers and logs that tests set and read, while SendRecord writes straight to the
 * line without it.
 */
#include "dovrel/tests/support/totalstation/ExtLinkPeer.h"

#include <cstdio>

namespace tstest {

namespace {

// The unit's own frame: STX, the text, 2 plus its bytes modulo 100 in two digits, ETX, CR LF.
std::string Framed(const std::string& text)
{
  // For "AB" the sum is 2 + 65 + 66 = 133, so the digits are "33".
  unsigned sum = 2;
  for (unsigned char c : text)
    sum += c;
  char digits[4];
  std::snprintf(digits, sizeof digits, "%02u", sum % 100);
  return "\x02" + text + digits + "\x03\r\n";
}

} // namespace

// The callback captures this; m_peer is declared last, so everything Answer uses is built before
// it and destroyed after it.
ExtLinkPeer::ExtLinkPeer(testsupport::PtyLine& line, Kind kind, DWORD baud)
    : m_kind(kind), m_line(line), m_peer(line, testsupport::LineSettings{baud, 8, NOPARITY, ONESTOPBIT},
                           [this](std::string& heard) { return Answer(heard); })
{
}

std::vector<std::string> ExtLinkPeer::Heard() const
{
  std::lock_guard<std::mutex> hold(m_lock);
  return m_heard;
}

std::vector<std::string> ExtLinkPeer::Frames() const
{
  std::lock_guard<std::mutex> hold(m_lock);
  return m_frames;
}

std::string ExtLinkPeer::Raw() const
{
  std::lock_guard<std::mutex> hold(m_lock);
  return m_raw;
}

void ExtLinkPeer::SetAnswer(const std::string& command, const std::string& answer)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_answers[command] = answer;
}

void ExtLinkPeer::SetStopAcknowledged(bool on)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_stopAcknowledged = on;
}

void ExtLinkPeer::SendRecord(const std::string& record)
{
  // The check is the XOR of the text's bytes, at most 255, so three digits hold it.
  unsigned x = 0;
  for (unsigned char c : record)
    x ^= c;
  char digits[4];
  std::snprintf(digits, sizeof digits, "%03u", x % 1000);
  m_line.Write(record + digits + "\x03");
}

void ExtLinkPeer::SetRegister(int number, int value)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_registers[number] = value;
}

int ExtLinkPeer::Register(int number) const
{
  std::lock_guard<std::mutex> hold(m_lock);
  const auto it = m_registers.find(number);
  return it == m_registers.end() ? 0 : it->second;
}

void ExtLinkPeer::SetTestOutput(const std::string& output)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_testOutput = output;
}

void ExtLinkPeer::SetVersionAnswered(bool on)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_versionAnswered = on;
}

std::string ExtLinkPeer::ModemAnswer(const std::string& line)
{
  if (line == "@VER")
    return m_versionAnswered ? "Program Version 3.10\r\n" : std::string();
  if (line == "@DI2")
    return m_testOutput;
  unsigned number = 0, value = 0;
  char h = 0;
  // A write needs the closing H: "@REG05:1FH" stores 31 in register 5, while the read "@REG05"
  // converts only the number and falls through.
  if (std::sscanf(line.c_str(), "@REG%2u:%2X%c", &number, &value, &h) == 3 && h == 'H') {
    m_registers[static_cast<int>(number)] = static_cast<int>(value);
    return "P0\r\n";
  }
  // A read is exactly six characters. A register never set reads "00H", and the mask keeps two
  // digits, so 300 reads "2CH".
  if (line.size() == 6 && std::sscanf(line.c_str(), "@REG%2u", &number) == 1) {
    char text[16];
    std::snprintf(text, sizeof text, "%02XH\r\n", static_cast<unsigned>(m_registers[static_cast<int>(number)]) & 0xFF);
    return text;
  }
  if (line.rfind("@REG", 0) == 0 || line == "@RST")
    return "P0\r\n";
  return std::string();
}

std::string ExtLinkPeer::InstrumentAnswer(std::string& heard)
{
  std::string out;
  for (size_t end; (end = heard.find('\x03')) != std::string::npos;) {
    std::string frame = heard.substr(0, end);
    heard.erase(0, end + 1);
    const size_t start = frame.find_first_not_of("\r\n");
    frame.erase(0, start == std::string::npos ? frame.size() : start);
    // The three check digits are dropped without being compared: "N078" gives "N".
    const std::string text = frame.size() >= 3 ? frame.substr(0, frame.size() - 3) : frame;
    m_heard.push_back(text);
    if (text == "N" && m_stopAcknowledged) {
      out += std::string("\x06") + "006" + "\x03";
      continue;
    }
    if (text == "N" || text == "\x06")
      continue;
    const auto it = m_answers.find(text);
    const std::string reply = it != m_answers.end() ? it->second : std::string("\x06");
    unsigned x = 0;
    for (unsigned char c : reply)
      x ^= c;
    char digits[4];
    std::snprintf(digits, sizeof digits, "%03u", x % 1000);
    out += it != m_answers.end() ? reply + digits + "\x03" : std::string("\x06") + "006" + "\x03";
  }
  return out;
}

std::string ExtLinkPeer::Answer(std::string& heard)
{
  std::string out;
  std::lock_guard<std::mutex> hold(m_lock);
  // Instrument frames end at ETX, not at a line feed, and this return comes before the raw log, so
  // Raw stays empty in that role.
  if (m_kind == Kind::Instrument)
    return InstrumentAnswer(heard);
  // Bytes without a line end stay in `heard` for the next call; the raw log takes them once.
  m_raw += heard.substr(m_rawPending);
  // If "@VE" arrives first, 3 bytes are logged; when the buffer has grown to "@VER" CR LF, only
  // the last 3 are added. Each cut line then lowers the count by its length.
  m_rawPending = heard.size();
  for (;;) {
    const size_t lf = heard.find('\n');
    if (lf == std::string::npos)
      return out;
    std::string unit = heard.substr(0, lf + 1);
    heard.erase(0, lf + 1);
    m_rawPending -= lf + 1;
    if (m_kind == Kind::Modem) {
      std::string line = unit.substr(0, unit.size() - 1);
      if (!line.empty() && line.back() == '\r')
        line.pop_back();
      m_heard.push_back(line);
      out += ModemAnswer(line);
      continue;
    }
    // A remote-controller frame: STX, command, two digits, ETX, CR LF.
    m_frames.push_back(unit);
    // Seven bytes is the shortest frame with a one-character command; the other six are STX, two
    // digits, ETX, CR and LF.
    if (unit.size() < 7 || unit[0] != '\x02')
      continue;
    const std::string command = unit.substr(1, unit.size() - 6);
    m_heard.push_back(command);
    const auto it = m_answers.find(command);
    if (it != m_answers.end())
      out += Framed(it->second);
  }
}

} // namespace tstest
