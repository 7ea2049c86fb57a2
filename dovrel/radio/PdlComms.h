// CPDLComms: the set-up link of a PDL UHF radio cabled to a port of the GNSS receiver.
//
// The radio is reached only through two receiver pipes (radio port to the receiver's own port
// and back). The link wakes the radio's command mode with "+++" between guard times and speaks
// its binary protocol: a request is 0x01, the command, its payload and a check byte (the
// complement of the 8-bit sum of command and payload); the answer is exactly 4 bytes: one
// ignored, the command with bit 7 set, a value and a check byte over the middle two.
//
// Results are int, 1 success and 0 failure. Every wait (guard times, answer time-outs, the pause
// after programming) is a setting; plain-text notices go through a sink a test may replace.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>

class CGPS;
class CGNSSRadio;
class CWnd;
class CProgressCtrl;

// The eleven advanced link settings of the radio, one byte each, in the radio's order.
struct pdl_advanced {
  BYTE squelch = 0;
  BYTE scrambler = 0;
  BYTE protocol = 0;
  BYTE parity = 0;
  BYTE linkRate = 0; // 2 = 4800, 3 = 9600, 4 = 19200
  BYTE localAddress = 0;
  BYTE remoteAddress = 0;
  BYTE fec = 0;
  BYTE eotTimeout = 0;
  BYTE csma = 0;
  BYTE modulation = 0;
  bool operator==(const pdl_advanced&) const = default;
};

struct PdlWaits {
  DWORD Guard = 1200;         // before, between and after the "+++" escapes
  DWORD Answer = 1000;        // answer time-out of a command
  DWORD ProgramAnswer = 4500; // answer time-out of the program command
  DWORD AfterProgram = 500;
  // How a pause is taken (Sleep unless a test counts them).
  void (*Pause)(DWORD ms) = nullptr;
};

class CPDLComms {
public:
  static constexpr int kAttempts = 4;
  static constexpr DWORD kFrequencyBase = 0x010B; // six bytes per channel: receive, transmit word

  // What an answer of the radio is worth for `command`.
  enum class AnswerCheck {
    Retry,        // not 4 bytes, or a wrong check byte: try again
    WrongCommand, // well-formed, but not the answer to this command: fail at once
    Good,
  };
  static AnswerCheck CheckAnswer(const BYTE* bytes, std::size_t count, int command);
  // The request frame for `command` with its payload (by the command's payload size); the
  // frame's length, 0 for a command outside the protocol.
  static std::size_t BuildFrame(int command, const BYTE* payload, BYTE (&frame)[6]);
  // Frequency of a synthesiser word in MHz; a receive word is lowered by the receive offset
  // unless it is zero.
  static double WordToMHz(BYTE b0, BYTE b1, BYTE b2, bool receive);
  // The radio's serial-rate code of a rate (-1: none).
  static int BaudCode(DWORD baud);
  // The memory address of byte `i` of the channel's receive (or transmit) word.
  static DWORD FrequencyAddress(int channel, bool transmit, int i);

  CPDLComms(CWnd* notify, CGPS* receiver, CGNSSRadio* radio);
  virtual ~CPDLComms();
  CPDLComms(const CPDLComms&) = default;
  CPDLComms& operator=(const CPDLComms&) = default;

  int SoftConnect(CProgressCtrl* progress);
  int GetChannel(int& channel, double& frequency);
  int GetChannelFrequency(BYTE channel, double& frequency);
  int SetChannel(int channel, CProgressCtrl* progress);
  int GetAdvanced(pdl_advanced& settings, CProgressCtrl* progress);
  int SetAdvanced(const pdl_advanced& settings, CProgressCtrl* progress);
  int SetBaudRate();
  int ProgramRadio(CProgressCtrl* progress);
  int ResetRadio();
  void CommsClose();

  bool CommandMode() const { return m_commandMode != 0; }
  DWORD BaudRate() const { return m_baudRate; }
  BYTE RadioBaudCode() const { return m_radioBaudCode; }
  int SendPipe() const { return m_sendPipe; }
  int ReceivePipe() const { return m_receivePipe; }

  void SetWaits(const PdlWaits& waits) { m_waits = waits; }
  // Where the rates tried go instead of the notify window.
  void SetProgressSink(std::function<void(DWORD)> sink) { m_progressSink = std::move(sink); }
  // Where the plain-text notices go instead of a message box (text, icon flags).
  void SetNoticeSink(std::function<void(const char*, UINT)> sink) { m_noticeSink = std::move(sink); }

protected:
  int SendAndReceive(int command, const BYTE* payload, BYTE* value);
  static int VerifyCheckSum(const BYTE* answer, int length);
  void Reconnect();
  int CheckAllFrequencies(CProgressCtrl* progress);
  void WriteFrequency(int, double, int) {}

private:
  void Pause(DWORD ms) const;
  void Notify(DWORD baud);
  void Notice(const char* text, UINT icon = 0);
  void Escape();
  bool OpenPipes(DWORD baud);
  void ClosePipes();
  int Write(int command, BYTE value);
  int Read(int command, BYTE& value);

  CGPS* m_receiver = nullptr;
  CGNSSRadio* m_radio = nullptr;
  CWnd* m_notify = nullptr;
  int m_sendPipe = -1;
  int m_receivePipe = -1;
  int m_commandMode = 0;
  BYTE m_radioBaudCode = 0;
  DWORD m_baudRate = 38400;
  PdlWaits m_waits;
  std::function<void(DWORD)> m_progressSink;
  std::function<void(const char*, UINT)> m_noticeSink;
};
