// The machine-control total station's radio modem and the instrument behind it, on the far end
// of a pseudo-terminal. The modem hears only while the line runs at its own rate (bytes at any
// other rate are noise to it): it answers "@BCL", the register writes, "@RST", "@RON" and "@ROF"
// with "P0" and "@VER" with its program version; after register 20 took another rate's code, the
// next "@RST" moves it to that rate. Everything that does not start with '@' goes to the
// instrument, which takes the station's frames (text, three checksum digits, ETX) and answers
// each with its reply in the same frame, or with the acknowledgement ACK "006" ETX; "C4A1" makes
// it send its tracking record, "N" and ACK get nothing.
#pragma once

#include "dovrel/tests/support/PtyListener.h"
#include "dovrel/totalstation/ExtLinkFormats.h"
#include "testsupport/PtyLine.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tstest {

class KorvelmRadioPeer {
public:
  KorvelmRadioPeer(testsupport::PtyLine& line, DWORD rate)
      : m_line(line), m_rate(rate), m_listener(line, [this](const std::string& bytes) { Hear(bytes); })
  {
  }

  // The instrument's frame of `text`: the text, the XOR of its bytes as three digits, ETX.
  static std::string Framed(const std::string& text)
  {
    unsigned x = 0;
    for (unsigned char c : text)
      x ^= c;
    char digits[4];
    std::snprintf(digits, sizeof digits, "%03u", x % 1000);
    return text + digits + "\x03";
  }

  DWORD Rate() const { return m_rate.load(); }
  size_t Noise() const { return m_noise.load(); }
  // Modem lines heard (without CR LF) and instrument texts heard (without checksum), in order.
  std::vector<std::string> ModemHeard() const
  {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_modem;
  }
  std::vector<std::string> InstrumentHeard() const
  {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_instrument;
  }
  bool HeardInstrument(const std::string& text) const
  {
    for (const std::string& t : InstrumentHeard())
      if (t == text)
        return true;
    return false;
  }
  // The instrument's reply to a command (without the frame).
  void SetAnswer(const std::string& command, const std::string& reply)
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_answers[command] = reply;
  }
  // The 30-character tracking record (framed when sent) the instrument answers "C4A1" with.
  void SetRecord(const std::string& record)
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_record = record;
  }
  // Sends a tracking record now.
  void SendRecord(const std::string& record) { m_line.Write(Framed(record)); }
  // The modem refuses ("P1") every command that starts with `prefix`.
  void RefuseModem(const std::string& prefix)
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_refused.push_back(prefix);
  }

private:
  void Hear(const std::string& bytes)
  {
    if (m_line.Line().baudRate != m_rate.load()) {
      m_noise.fetch_add(bytes.size());
      m_pending.clear();
      return;
    }
    m_pending += bytes;
    std::string out;
    for (;;) {
      const size_t start = m_pending.find_first_not_of("\r\n");
      m_pending.erase(0, start == std::string::npos ? m_pending.size() : start);
      if (m_pending.empty())
        break;
      if (m_pending[0] == '@') {
        const size_t end = m_pending.find("\r\n");
        if (end == std::string::npos)
          break;
        const std::string command = m_pending.substr(0, end);
        m_pending.erase(0, end + 2);
        out += Modem(command);
      } else {
        const size_t end = m_pending.find('\x03');
        if (end == std::string::npos)
          break;
        std::string frame = m_pending.substr(0, end);
        m_pending.erase(0, end + 1);
        out += Instrument(frame.size() >= 3 ? frame.substr(0, frame.size() - 3) : frame);
      }
    }
    if (!out.empty())
      m_line.Write(out);
    const DWORD next = m_nextRate.exchange(0);
    if (next != 0)
      m_rate.store(next);
  }

  std::string Modem(const std::string& command)
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_modem.push_back(command);
    for (const std::string& prefix : m_refused)
      if (command.rfind(prefix, 0) == 0)
        return "P1\r\n";
    if (command == "@VER")
      return "Program Version 2.07\r\n";
    if (command.rfind("@REG20:", 0) == 0 && command.size() >= 9) {
      const int code = std::stoi(command.substr(7, 2), nullptr, 16);
      for (DWORD rate : {300u, 600u, 1200u, 2400u, 4800u, 9600u, 19200u, 38400u, 57600u, 115200u})
        if (extlink::RateCode(rate) == code && (rate != 38400u || code == 7))
          m_pendingRate = rate;
    }
    if (command == "@RST" && m_pendingRate != 0 && m_pendingRate != m_rate.load()) {
      m_nextRate.store(m_pendingRate);
      m_pendingRate = 0;
    }
    if (command == "@BCL" || command.rfind("@REG", 0) == 0 || command == "@RST" || command == "@RON" ||
        command == "@ROF")
      return "P0\r\n";
    return std::string();
  }

  std::string Instrument(const std::string& text)
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_instrument.push_back(text);
    if (text == "N" || text == "\x06")
      return std::string();
    std::string out;
    const auto it = m_answers.find(text);
    out += it != m_answers.end() ? Framed(it->second)
                                 : std::string("\x06"
                                               "006\x03");
    if (text == "C4A1" && !m_record.empty())
      out += Framed(m_record);
    return out;
  }

  testsupport::PtyLine& m_line;
  std::atomic<DWORD> m_rate;
  std::atomic<DWORD> m_nextRate{0};
  std::atomic<size_t> m_noise{0};
  mutable std::mutex m_lock;
  std::vector<std::string> m_modem;
  std::vector<std::string> m_instrument;
  std::map<std::string, std::string> m_answers;
  std::vector<std::string> m_refused; // under m_lock
  std::string m_record;
  DWORD m_pendingRate = 0; // under m_lock
  std::string m_pending;   // only the listener's thread
  PtyListener m_listener;  // last: its thread starts once everything else is made
};

} // namespace tstest
