// CRadioSetupLink: the part every radio set-up link shares, through which a radio's
// configuration dialog talks to the radio's command interface.
//
// Direct mode reaches a radio on a serial port of this computer by name ("COM8:" for the
// Bluetooth port); pass-through mode reaches a radio cabled to a receiver port through two
// receiver pipes. The link opens the connection, searches the radio's baud-rate list (the
// radio's own rate first, then the others in ascending order) for the rate at which the
// dialect's probe succeeds, telling the notify window each rate it tries (message 0x8028, rate
// as wParam), exchanges text commands and replies, and closes again.
//
// A dialect derives from this class and gives its probe, its command-mode texts and its line
// terminator. Results are int: 1 success, 0 failure. The fixed waits (100 ms after a direct
// write, 4000 ms per pass-through exchange, 200 ms at the end of a search) are settings.
#pragma once

#include "platform/base/String.h"

#include <cstddef>
#include <functional>

class CGPS;
class CGNSSRadio;
class CWnd;
class CProgressCtrl;

// The message a window receives with each baud rate a search tries (0: none).
inline constexpr UINT kRadioConnectProgressMessage = 0x8028;

// What every radio link does the same way, whatever its protocol.
namespace radio_link {
// A pause taken through `pause` when a test gives one, slept otherwise.
void Pause(const std::function<void(DWORD)>& pause, DWORD ms);
// A baud rate tried: told to `sink` when there is one, else posted to `window` as
// kRadioConnectProgressMessage.
void NotifyProgress(const std::function<void(DWORD)>& sink, CWnd* window, DWORD baud);
// The code of a port rate in the serial command radios' rate register (4800 3, 9600 4, 19200 6,
// 38400 7, 57600 8, 115200 9); -1 for a rate without one.
int SerialRateCode(DWORD baud);
} // namespace radio_link

struct RadioSetupLinkWaits {
  DWORD AfterWrite = 100;
  DWORD PipeReply = 4000;
  DWORD SearchEnd = 200;
  // Read time-outs of the direct port: between bytes (0: none), per byte and per read.
  DWORD ReadInterval = 0;
  DWORD ReadPerByte = 5;
  DWORD ReadPerCall = 5;
  // How a pause is taken (Sleep unless a test counts them).
  void (*Pause)(DWORD ms) = nullptr;
};

class CRadioSetupLink {
public:
  static constexpr int kBufferSize = 100;
  static constexpr int kCommandModeTries = 5;

  // Pass-through: through the receiver's pipes to the radio's port.
  CRadioSetupLink(CWnd* notify, CGPS* receiver, CGNSSRadio* radio);
  // Direct: on the named port of this computer.
  CRadioSetupLink(const CString& portName, CGNSSRadio* radio, CWnd* notify);
  virtual ~CRadioSetupLink();
  // Copies take every member, the port handle included; only one copy may close it.
  CRadioSetupLink(const CRadioSetupLink&) = default;
  CRadioSetupLink& operator=(const CRadioSetupLink&) = default;

  // Opens the connection and searches for the rate at which the radio answers.
  int SoftConnect(CProgressCtrl* progress);
  // Leaves command mode when connected and closes the connection; a second call does nothing.
  void CommsClose();
  // Stores the radio's settings.
  int SaveSettings();

  // The reply as the link keeps it: at most 99 of `count` bytes, NUL-terminated in `reply`;
  // 1 when a byte came (0: the exchange failed).
  static int StoreReply(const char* bytes, std::size_t count, char (&reply)[kBufferSize]);
  // A set succeeds when its reply holds "OK" anywhere before its terminator.
  static bool ReplyAccepts(const char* reply);

  bool Connected() const { return m_connected; }
  DWORD CurrentBaudRate() const { return m_currentBaud; }
  const char* Reply() const { return m_reply; }
  const char* Command() const { return m_command; }
  bool Direct() const { return m_direct; }

  void SetWaits(const RadioSetupLinkWaits& waits) { m_waits = waits; }
  // Where the tried rates go instead of the notify window (a test's record).
  void SetProgressSink(std::function<void(DWORD)> sink) { m_progressSink = std::move(sink); }

protected:
  int QueryParam(const char* command, char* reply);
  int SetParam(const char* command, const char* value);
  // Sends `text` up to five times until a reply holds "OK"; 1 when one did.
  int SendCommandModeText(const char* text);

  // Raw line access for dialects whose texts go out in pieces or whose replies come in chunks.
  // Writes `length` bytes (direct: the port; pass-through: the send pipe); false when closed.
  bool WriteRaw(const char* bytes, int length);
  // One read of at most `capacity` bytes (direct: under the port's time-outs; pass-through: the
  // receive pipe within `timeoutMs`); the count read, 0 for none.
  int ReadRaw(char* bytes, int capacity, DWORD timeoutMs);
  // Writes `text` and reads one reply of at most `capacity` bytes (direct: after the wait that
  // follows a write; pass-through: one pipe exchange); the count read, 0 for none.
  int SendReceiveRaw(const char* text, char* reply, int capacity);
  // Moves the line to `baud`: direct, the port's rate; pass-through, both pipes reopened at it,
  // the receive pipe first.
  void MoveLineRate(DWORD baud);
  // Closes a direct port that is still open, sending nothing (a dialect's destructor).
  void ClosePort();
  // A pause taken the link's way (the waits' Pause when a test gives one).
  void Wait(DWORD ms) const { Pause(ms); }
  const RadioSetupLinkWaits& Waits() const { return m_waits; }

  // The dialect: the test that the radio answers at the present rate.
  virtual int Probe() = 0;
  // Leaves command mode on close (dialects with a command mode).
  virtual void LeaveCommandMode() {}
  // Appended to every text sent ("\r\n" for some dialects).
  virtual const char* Terminator() const { return ""; }
  // Told the rate a search starts from, once it is fixed (pass-through: the record's rate as the
  // search reads it).
  virtual void SearchStarts(DWORD baud) { (void)baud; }
  // The rate a search starts from and the current rate until one answers (the record's rate by
  // default).
  void StartRate(DWORD baud) { m_currentBaud = m_initialBaud = baud; }
  // The direct port's handshake lines: RTS control (disabled by default) and whether DTR is
  // enabled (by default it stays as the port reports it).
  void SetDirectLines(DWORD rtsControl, bool dtrEnabled)
  {
    m_directRts = rtsControl;
    m_directDtr = dtrEnabled;
  }

private:
  int Exchange(const char* text);
  void Notify(DWORD baud);
  void Pause(DWORD ms) const;
  bool SetPortRate(DWORD baud);
  int SearchDirect(CProgressCtrl* progress);
  int SearchPipes(CProgressCtrl* progress);
  bool OpenPipes(DWORD baud);
  void ClosePipes();
  int Finish(CProgressCtrl* progress, bool found);
  // Probes at the initial rate, then at each further listed rate that `switchRate` sets up.
  int Search(CProgressCtrl* progress, const std::function<bool(DWORD)>& switchRate);

  CGPS* m_receiver = nullptr;
  CGNSSRadio* m_radio = nullptr;
  CWnd* m_notify = nullptr;
  int m_sendPipe = -1;
  int m_receivePipe = -1;
  DWORD m_currentBaud = 0;
  DWORD m_initialBaud = 0;
  char m_reply[kBufferSize] = {};
  char m_command[kBufferSize] = {};
  bool m_connected = false;
  bool m_direct = false;
  CString m_portName;
  HANDLE m_port;
  RadioSetupLinkWaits m_waits;
  std::function<void(DWORD)> m_progressSink;
  DWORD m_directRts = 0; // RTS_CONTROL_DISABLE
  bool m_directDtr = false;
};
