// CRadioCommandChannel: the set-up channel of the radios that take a line-oriented text command
// language (the Alinco and Arwest UHF radios). The radio is switched from data mode to command
// mode with an escape sequence, answers each setting with "@00" and stores its settings on
// "SAVE".
//
// The channel reaches the radio directly on a serial port of this computer ("COM8:"), or through
// the receiver it is cabled to, over two receiver pipes (one to the radio's port, one back). Its
// connect searches the rates the radio record offers for the one at which the radio answers the
// escape sequence, telling the owner window each rate it tries (message 0x8028, rate as wParam).
//
// The dialects (`CAlincoComms`, `CArwestUHFComms`) give their escape sequence, their return to
// data mode and the zero-padding of their values. Results are int: 1 success, 0 failure. Every
// wait is a setting (`RadioCommandWaits`), so tests run in milliseconds.
#pragma once

#include "platform/base/String.h"

#include <cstddef>
#include <functional>
#include <string>

class CGPS;
class CGNSSRadio;
class CWnd;
class CProgressCtrl;

struct RadioCommandWaits {
  DWORD AfterWrite = 100;    // a query or a setting, direct, before its reply is read
  DWORD PipeReply = 4000;    // a query or a setting through the receiver
  DWORD SavePoll = 1500;     // between the reads after "SAVE"
  DWORD SavePipeRead = 1000; // each read after "SAVE" through the receiver
  int SaveReads = 10;
  DWORD DataModeGuard = 1000; // before and after the return to data mode
  DWORD SearchEnd = 200;      // after the connect, with a progress bar
  DWORD MapWait = 1000;       // after each "LINK MAP"
  DWORD MapPipeRead = 1000;   // each piece of the map through the receiver
  // The escape sequence: Alinco waits EscapeBefore (pipe only) and EscapeAfter before its reply
  // and pauses EscapeRetry after a failed try; the Arwest radio is read EscapeDirect after the
  // escape (direct) or waited on EscapePipeBefore, then given EscapePipeReply (pipe).
  DWORD EscapeBefore = 200;
  DWORD EscapeAfter = 200;
  DWORD EscapeReply = 4000;
  DWORD EscapeRetry = 500;
  DWORD EscapeDirect = 2000;
  DWORD EscapePipeBefore = 1000;
  DWORD EscapePipeReply = 2000;
  DWORD CommandWait = 200; // around a raw command (Arwest `SendRadioCommand`)
  // Read time-outs of the direct port: between bytes (0: none), per byte and per read.
  DWORD ReadInterval = 0;
  DWORD ReadPerByte = 5;
  DWORD ReadPerCall = 5;
  // How a pause is taken (Sleep unless a test takes them otherwise).
  void (*Pause)(DWORD ms) = nullptr;
};

class CRadioCommandChannel {
public:
  static constexpr int kBufferSize = 100;
  static constexpr DWORD kDefaultBaudRate = 38400;

  virtual ~CRadioCommandChannel();
  CRadioCommandChannel(const CRadioCommandChannel&) = delete;
  CRadioCommandChannel& operator=(const CRadioCommandChannel&) = delete;

  // Opens the channel and puts the radio into command mode, searching the offered rates.
  int SoftConnect(CProgressCtrl* progress);
  // Leaves command mode when in it, then closes the port or both pipes; a second call does nothing.
  void CommsClose();
  // The escape sequence with its tries; succeeds when the reply holds "@00" or "@01".
  virtual int EnterCommandMode() = 0;
  // Returns the radio to data mode; nothing is read.
  void LeaveCommandMode();
  // Asks the radio for a value: its reply text, up to 99 bytes.
  int QueryParam(const char* command, std::string& reply);
  // Sets a value with the command's own format; succeeds when the reply holds "@00".
  int SetParam(const char* command, int value);
  // "SAVE": succeeds when the first reply within the polls holds "@00".
  int SaveSettings();
  // A line end that keeps the radio in command mode; nothing is read.
  void KeepAlive();
  // Moves the radio, then this side, to the port baud rate.
  int SetBaudRate();

  // The "MPORT RATE" code of a rate (-1: the radio has none).
  static int BaudRateCode(DWORD baudRate);
  // The leading decimal value of a reply (0 when it starts with no number).
  static int ReplyValue(const char* reply);
  // True when a query reply holds a value: bytes that are not all white space.
  static bool ReplyHasValue(const char* reply);
  // A reply as read: at most `size - 1` of `count` bytes, NUL-terminated in `reply`, with the
  // NULs among them made blanks when `blankNuls`. Returns the bytes kept.
  static std::size_t StoreReply(const char* bytes, std::size_t count, char* reply, std::size_t size,
                                bool blankNuls);

  bool CommandMode() const { return m_commandMode; }
  bool Direct() const { return m_direct; }
  DWORD RadioBaudRate() const { return m_radioBaud; }
  DWORD PortBaudRate() const { return m_portBaud; }
  void SetPortBaudRate(DWORD baudRate) { m_portBaud = baudRate; }
  const char* Command() const { return m_command; }
  const char* Reply() const { return m_reply; }

  void SetWaits(const RadioCommandWaits& waits) { m_waits = waits; }
  const RadioCommandWaits& Waits() const { return m_waits; }
  // Where the tried rates go instead of the owner window (a test's record).
  void SetProgressSink(std::function<void(DWORD)> sink) { m_progressSink = std::move(sink); }

protected:
  // Through the receiver's pipes to the radio's port.
  CRadioCommandChannel(CWnd* owner, CGPS* receiver, CGNSSRadio* radio);
  // Direct, on the named port of this computer.
  CRadioCommandChannel(const CString& portName, CGNSSRadio* radio, CWnd* owner);

  // The text that returns the radio to data mode.
  virtual const char* DataModeSequence() const = 0;
  // The format of a setting ("%s %i\r\n" unless the dialect pads the command's value).
  virtual const char* SetFormat(const char* command) const;
  // Runs once the radio is in command mode (the Arwest radio reads its channel map).
  virtual void OnCommandMode() {}
  // A query's integer value; 0 when the query failed (the value then stays as it was).
  int QueryValue(const char* command, int& value);
  // The same for a value the radio must give from a set of its own (`accepted`).
  int QueryValue(const char* command, int& value, bool (*accepted)(int));
  // True when a reply of `count` bytes holds `mark` (its NULs read as blanks).
  static bool ReplyHolds(const char* bytes, std::size_t count, const char* mark);

  // Writes bytes to the radio (direct: the port; pipe: the pipe to the radio).
  void Write(const char* bytes, std::size_t count);
  void Write(const char* text);
  // Reads at most `size` bytes (direct: one read; pipe: one receive within `pipeTimeout`).
  std::size_t Read(char* buffer, std::size_t size, DWORD pipeTimeout);
  // Writes `text` and reads its reply of at most `size` bytes: direct after `after` ms; through
  // the receiver after `before` ms, the write, `after` ms, and one receive within `pipeTimeout`.
  std::size_t GuardedExchange(const char* text, char* buffer, std::size_t size, DWORD before, DWORD after,
                              DWORD pipeTimeout);
  // Pipe mode: sends and receives at most `size` bytes within `timeout` in one step.
  std::size_t PipeExchange(const char* bytes, std::size_t count, char* buffer, std::size_t size,
                           DWORD timeout);
  void Pause(DWORD ms) const;

  RadioCommandWaits m_waits;

private:
  // Writes the command buffer and reads its reply of at most `pipeLimit` bytes through the
  // receiver (99 direct) into the reply buffer. Returns the bytes kept.
  std::size_t Exchange(int pipeLimit);
  void Notify(DWORD baud);
  bool SetPortRate(DWORD baud);
  bool OpenPipes(DWORD baud);
  void ClosePipes();
  int Connected(DWORD baud, CProgressCtrl* progress);

  CGPS* m_receiver = nullptr;
  CGNSSRadio* m_radio = nullptr;
  CWnd* m_owner = nullptr;
  bool m_direct = false;
  CString m_portName;
  HANDLE m_port;
  int m_toRadio = -1;
  int m_fromRadio = -1;
  char m_command[kBufferSize] = {};
  char m_reply[kBufferSize] = {};
  DWORD m_radioBaud = kDefaultBaudRate;
  DWORD m_portBaud = kDefaultBaudRate;
  bool m_commandMode = false;
  std::function<void(DWORD)> m_progressSink;
};
