// The far end of an external link on a pseudo-terminal: a radio modem that answers its register
// protocol ("@REG" and "@RST" with "P0", "@VER" with its program version), or the remote-
// controller unit with the modem inside, which takes remote-controller frames (STX, command, two
// checksum digits, ETX, CR LF) and answers them in the same frame. It keeps every line or frame
// it heard, without its frame, in order.
#pragma once

#include "testsupport/PtyLine.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tstest {

class ExtLinkPeer {
public:
  // Instrument: the station's own base frames (text, three checksum digits, ETX); commands with
  // an answer set get it in the same frame, every other command the acknowledgement.
  enum class Kind { Modem, RemoteUnit, Instrument };
  ExtLinkPeer(testsupport::PtyLine& line, Kind kind, DWORD baud = 115200);

  // Commands heard: modem lines without CR LF, remote-controller frames' commands.
  std::vector<std::string> Heard() const;
  // Raw frames heard from the remote-controller side (with STX, checksum, ETX, CR LF).
  std::vector<std::string> Frames() const;
  // Every byte heard, in order.
  std::string Raw() const;
  // The remote unit's answer to a command (without its frame); unanswered commands get nothing.
  void SetAnswer(const std::string& command, const std::string& answer);
  // Modem: a register's value, which "@REGnn" reads back as "XXH" ("@REGnn:XXH" writes it).
  void SetRegister(int number, int value);
  int Register(int number) const;
  // Modem: what it prints after "@DI2" (its connection test), e.g. "P0\r\nConnect\r\n".
  void SetTestOutput(const std::string& output);
  // Modem: answers "@VER" with its program version; otherwise it stays silent to it.
  void SetVersionAnswered(bool on);
  // Instrument: whether "N" (stop the output) is acknowledged; by default it is not answered.
  void SetStopAcknowledged(bool on);
  // Instrument: a tracking record sent unasked in the base frame (text, checksum, ETX).
  void SendRecord(const std::string& record);

private:
  std::string Answer(std::string& heard);
  std::string ModemAnswer(const std::string& line);
  std::string InstrumentAnswer(std::string& heard);

  const Kind m_kind;
  mutable std::mutex m_lock;
  std::vector<std::string> m_heard;
  std::vector<std::string> m_frames;
  std::string m_raw;
  size_t m_rawPending = 0; // bytes of `heard` already in the raw log
  std::map<std::string, std::string> m_answers;
  bool m_stopAcknowledged = false;
  std::map<int, int> m_registers;
  std::string m_testOutput = "P0\r\nConnect\r\n";
  bool m_versionAnswered = true;
  testsupport::PtyLine& m_line;
  testsupport::PtyPeer m_peer;
};

} // namespace tstest
