// CDigitalUHF2Comms: the set-up link of the "Digital UHF 2" radio and its channel map.
//
// The radio speaks upper-case text commands ended by CR LF ("LINK PROT 7", "SAVE") and answers
// with status codes ("@00" done; "@01" also accepted for the command-mode request). It is reached
// on a serial port of this computer ("COM8:", direct mode) or through two receiver pipes to the
// receiver port it is cabled to (pass-through mode). The link finds the rate at which the radio
// answers "++++", keeps the radio's channel map ("LINK MAP": frequency in Hz, bandwidth code,
// maximum power in dBm per line), and sets and queries the radio's named parameters.
//
// Every reply is kept NUL-terminated in a 100-byte buffer, so no read takes more than 99 bytes.
// Every wait is a setting; the operations answer bool, except the connection and the map (int,
// 1 success).
#pragma once

#include "platform/base/String.h"

#include <cstddef>
#include <functional>
#include <vector>

class CGPS;
class CGNSSRadio;
class CWnd;
class CProgressCtrl;

// One entry of the radio's channel map.
struct DigitalUHF2Channel {
  double frequency = 0.0; // Hz
  int bandwidth = 0;      // 0 = 25 kHz, 1 = 12.5 kHz, 2 = 20 kHz
  unsigned maxPower = 0;  // dBm
  bool operator==(const DigitalUHF2Channel&) const = default;
};

struct DigitalUHF2Waits {
  DWORD CommandModeStart = 500;
  DWORD CommandModeGap = 20;     // before each "++++"
  DWORD CommandModeReply = 1000; // pipe read of its answer
  DWORD DataModeGuard = 1000;    // before and after "DATAMODE"
  DWORD AfterWrite = 100;        // direct: before the answer of a set or query is read
  DWORD PipeReply = 4000;
  DWORD KeepAliveWait = 200;
  DWORD KeepAliveReply = 2000;
  DWORD SavePoll = 1500;
  DWORD SaveRead = 1000;
  DWORD MapWait = 1000;
  DWORD MapRead = 1000;
  DWORD SearchEnd = 200;
  // Read time-outs of the direct port: between bytes (0: none), per byte and per read.
  DWORD ReadInterval = 0;
  DWORD ReadPerByte = 5;
  DWORD ReadPerCall = 5;
  // How a pause is taken (Sleep unless a test counts them).
  std::function<void(DWORD)> Pause;
};

class CDigitalUHF2Comms {
public:
  static constexpr int kBufferSize = 100;
  static constexpr int kCommandModePasses = 10;
  static constexpr int kEscapesPerPass = 5;
  static constexpr int kSavePolls = 10;
  static constexpr int kMapAttempts = 5;
  static constexpr int kMapRequests = 5;
  static constexpr std::size_t kMapBufferSize = 3000;

  // Pass-through: through the receiver's pipes to the radio's port.
  CDigitalUHF2Comms(CWnd* notify, CGPS* receiver, CGNSSRadio* radio);
  // Direct: on the named port of this computer.
  CDigitalUHF2Comms(const CString& portName, CGNSSRadio* radio, CWnd* notify);
  virtual ~CDigitalUHF2Comms();
  CDigitalUHF2Comms(const CDigitalUHF2Comms&) = default;
  CDigitalUHF2Comms& operator=(const CDigitalUHF2Comms&) = default;

  // Finds the radio's rate, enters command mode and reads the channel map.
  int SoftConnect(CProgressCtrl* progress);
  int GetChannelMap();

  bool EnterCommandMode();
  bool EnterDataMode();
  bool SetValue(const char* name, int value);
  // The reply text into `out` (100 bytes); false when nothing or only blanks came.
  bool QueryValue(const char* name, char* out);
  bool SaveSettings();
  void SendKeepAlive();
  bool SendCommandCheckOK(const char* text);
  // Moves the radio's port and this side to the target rate; false when the rate has no code.
  bool ApplyPortRate();
  void CloseRadioPort();

  bool SetPower(int mW);
  bool GetPower(int& mW);
  bool SetPortRate(int code);
  bool GetPortRate(int& code);
  bool SetModulation(int code);
  bool GetModulation(int& code);
  bool SetProtocol(int code);
  bool GetProtocol(int& code);
  bool SetFEC(int code);
  bool GetFEC(int& code);
  bool SetScrambling(BYTE value);
  bool GetScrambling(BYTE& value);
  bool SetChannelSpacing(BYTE value);
  bool GetChannelSpacing(BYTE& value);
  bool SetChannel(int index);
  bool GetChannel(int& index);

  // The radio's code of a port rate (-1: none).
  static int PortRateCode(DWORD baud);
  // Keeps at most 99 of `count` bytes NUL-terminated in `reply`, NUL bytes turned to blanks
  // when `blankNuls`; the bytes kept.
  static std::size_t StoreReply(const char* bytes, std::size_t count, char (&reply)[kBufferSize],
                                bool blankNuls);
  // True when the text holds "@00" (or, with `orReady`, "@01").
  static bool ReplyDone(const char* reply, bool orReady = false);
  // Reads the map lines of a reply of `count` bytes into `map`; false when the reply has no
  // "@00" or a line is broken (a first comma without a second, a bandwidth code that is no
  // digit). Only the bytes given are read.
  static bool ParseChannelMap(const char* bytes, std::size_t count, std::vector<DigitalUHF2Channel>& map);
  // The leading decimal number of a reply (0 when there is none).
  static int LeadingNumber(const char* reply);

  const std::vector<DigitalUHF2Channel>& ChannelMap() const { return m_channels; }
  bool CommandMode() const { return m_commandMode; }
  bool Direct() const { return m_direct; }
  DWORD CurrentBaudRate() const { return m_currentBaud; }
  DWORD TargetBaudRate() const { return m_targetBaud; }
  void SetCurrentBaudRate(DWORD baud) { m_currentBaud = baud; }
  void SetTargetBaudRate(DWORD baud) { m_targetBaud = baud; }
  const char* Reply() const { return m_reply; }
  const char* Command() const { return m_command; }

  void SetWaits(const DigitalUHF2Waits& waits) { m_waits = waits; }
  // Where the rates tried go instead of the notify window.
  void SetProgressSink(std::function<void(DWORD)> sink) { m_progressSink = std::move(sink); }

private:
  void Pause(DWORD ms) const;
  void Notify(DWORD baud);
  // Writes `length` bytes of text to the port or the send pipe.
  void Write(const char* text, std::size_t length);
  // Reads at most `size` bytes of an answer (pipe: within `pipeTimeout`).
  std::size_t ReadAnswer(char* bytes, std::size_t size, DWORD pipeTimeout);
  // A text out and its answer into the reply buffer (pipe: at most `pipeLimit` bytes); the bytes read.
  std::size_t Exchange(const char* text, std::size_t pipeLimit, DWORD directWait, DWORD pipeTimeout);
  bool Query(const char* name, int& value);
  bool OpenPipes(DWORD baud);
  void ClosePipes();
  bool SetPortBaud(DWORD baud);
  int Search(CProgressCtrl* progress, const std::function<bool(DWORD)>& switchRate, DWORD initial);
  int Finish(CProgressCtrl* progress, bool found, DWORD baud);

  std::vector<DigitalUHF2Channel> m_channels;
  CGPS* m_receiver = nullptr;
  CGNSSRadio* m_radio = nullptr;
  CWnd* m_notify = nullptr;
  bool m_direct = false;
  CString m_portName;
  HANDLE m_port;
  int m_sendPipe = -1;
  int m_receivePipe = -1;
  char m_command[kBufferSize] = {};
  char m_reply[kBufferSize] = {};
  DWORD m_currentBaud = 38400;
  DWORD m_targetBaud = 38400;
  bool m_commandMode = false;
  DigitalUHF2Waits m_waits;
  std::function<void(DWORD)> m_progressSink;
};
