// Serial ports: the Win32 communications API over Linux terminal devices.
//
// - CreateFileW opens "COMn", its device-name form "COMn:" and "\\.\COMn" (any case) as a
//   port. The device behind "COMn" is the environment variable VELMORA_COMn when set (a path
//   such as /dev/ttyUSB0), else /dev/ttyS<n-1>. A port is opened unshared: the terminal is
//   made exclusive (TIOCEXCL) and locked (flock), so a second open, in this process or
//   another, fails with ERROR_ACCESS_DENIED; a missing device fails with ERROR_FILE_NOT_FOUND.
// - The line is raw (binary); every Windows rate from 110 to 256000 is set exactly, those
//   without a POSIX constant as a custom rate.
// - ReadFile and WriteFile follow COMMTIMEOUTS: with no time-outs set a read waits for all its
//   bytes; a read interval of MAXDWORD with zero totals returns what is queued at once; a
//   total time-out is multiplier x bytes + constant; an interval time-out runs from the first
//   byte. A time-out ends the call with TRUE and fewer bytes, as on Windows.
// - CloseHandle wakes a read or write in progress on another thread, which fails with
//   ERROR_OPERATION_ABORTED; the device is closed under the port's I/O lock, so no transfer
//   ever reaches a descriptor number the system has handed out again.
// - PurgeComm clears the queues it is asked to; its abort flags end no transfer in progress
//   (a transfer ends by its time-outs or by CloseHandle).
// - Modem lines (RTS, DTR, CTS, DSR, ring, carrier) go through a `SerialLineSeam` where one is
//   installed for the device path (pseudo-terminals have no lines), else through the device.
// - The seam is also the line's clock: the port tells it the bytes it sends, takes and purges,
//   and a read waiting for bytes that have not come asks it whether any can still come. Once the
//   far end (a test's simulated device) has answered all it heard and nothing is on its way, a
//   read with a time-out ends as timed out after a pause of a few milliseconds instead of
//   waiting its time-out out, as if the clock had run on to it.
#pragma once

#include "platform/base/WinTypes.h"

#include <memory>
#include <string>

// The largest DWORD, which a read interval time-out uses to ask for no waiting.
#ifndef MAXDWORD
#define MAXDWORD 0xFFFFFFFFu
#endif

constexpr DWORD CBR_110 = 110;
constexpr DWORD CBR_300 = 300;
constexpr DWORD CBR_600 = 600;
constexpr DWORD CBR_1200 = 1200;
constexpr DWORD CBR_2400 = 2400;
constexpr DWORD CBR_4800 = 4800;
constexpr DWORD CBR_9600 = 9600;
constexpr DWORD CBR_14400 = 14400;
constexpr DWORD CBR_19200 = 19200;
constexpr DWORD CBR_38400 = 38400;
constexpr DWORD CBR_56000 = 56000;
constexpr DWORD CBR_57600 = 57600;
constexpr DWORD CBR_115200 = 115200;
constexpr DWORD CBR_128000 = 128000;
constexpr DWORD CBR_256000 = 256000;

constexpr BYTE NOPARITY = 0;
constexpr BYTE ODDPARITY = 1;
constexpr BYTE EVENPARITY = 2;
constexpr BYTE MARKPARITY = 3;
constexpr BYTE SPACEPARITY = 4;
constexpr BYTE ONESTOPBIT = 0;
constexpr BYTE ONE5STOPBITS = 1;
constexpr BYTE TWOSTOPBITS = 2;

constexpr DWORD DTR_CONTROL_DISABLE = 0;
constexpr DWORD DTR_CONTROL_ENABLE = 1;
constexpr DWORD DTR_CONTROL_HANDSHAKE = 2;
constexpr DWORD RTS_CONTROL_DISABLE = 0;
constexpr DWORD RTS_CONTROL_ENABLE = 1;
constexpr DWORD RTS_CONTROL_HANDSHAKE = 2;
constexpr DWORD RTS_CONTROL_TOGGLE = 3;

constexpr DWORD PURGE_TXABORT = 0x1;
constexpr DWORD PURGE_RXABORT = 0x2;
constexpr DWORD PURGE_TXCLEAR = 0x4;
constexpr DWORD PURGE_RXCLEAR = 0x8;

constexpr DWORD SETXOFF = 1;
constexpr DWORD SETXON = 2;
constexpr DWORD SETRTS = 3;
constexpr DWORD CLRRTS = 4;
constexpr DWORD SETDTR = 5;
constexpr DWORD CLRDTR = 6;
constexpr DWORD RESETDEV = 7;
constexpr DWORD SETBREAK = 8;
constexpr DWORD CLRBREAK = 9;

constexpr DWORD MS_CTS_ON = 0x10;
constexpr DWORD MS_DSR_ON = 0x20;
constexpr DWORD MS_RING_ON = 0x40;
constexpr DWORD MS_RLSD_ON = 0x80;

struct DCB {
  DWORD DCBlength;
  DWORD BaudRate;
  DWORD fBinary : 1;
  DWORD fParity : 1;
  DWORD fOutxCtsFlow : 1;
  DWORD fOutxDsrFlow : 1;
  DWORD fDtrControl : 2;
  DWORD fDsrSensitivity : 1;
  DWORD fTXContinueOnXoff : 1;
  DWORD fOutX : 1;
  DWORD fInX : 1;
  DWORD fErrorChar : 1;
  DWORD fNull : 1;
  DWORD fRtsControl : 2;
  DWORD fAbortOnError : 1;
  DWORD fDummy2 : 17;
  WORD wReserved;
  WORD XonLim;
  WORD XoffLim;
  BYTE ByteSize;
  BYTE Parity;
  BYTE StopBits;
  char XonChar;
  char XoffChar;
  char ErrorChar;
  char EofChar;
  char EvtChar;
  WORD wReserved1;
};
using LPDCB = DCB*;

struct COMMTIMEOUTS {
  DWORD ReadIntervalTimeout;
  DWORD ReadTotalTimeoutMultiplier;
  DWORD ReadTotalTimeoutConstant;
  DWORD WriteTotalTimeoutMultiplier;
  DWORD WriteTotalTimeoutConstant;
};
using LPCOMMTIMEOUTS = COMMTIMEOUTS*;

struct COMSTAT {
  DWORD fCtsHold : 1;
  DWORD fDsrHold : 1;
  DWORD fRlsdHold : 1;
  DWORD fXoffHold : 1;
  DWORD fXoffSent : 1;
  DWORD fEof : 1;
  DWORD fTxim : 1;
  DWORD fReserved : 25;
  DWORD cbInQue;
  DWORD cbOutQue;
};
using LPCOMSTAT = COMSTAT*;

BOOL GetCommState(HANDLE file, LPDCB dcb);
BOOL SetCommState(HANDLE file, LPDCB dcb);
BOOL GetCommTimeouts(HANDLE file, LPCOMMTIMEOUTS timeouts);
BOOL SetCommTimeouts(HANDLE file, LPCOMMTIMEOUTS timeouts);
BOOL PurgeComm(HANDLE file, DWORD flags);
BOOL SetCommBreak(HANDLE file);
BOOL ClearCommBreak(HANDLE file);
BOOL EscapeCommFunction(HANDLE file, DWORD function);
BOOL GetCommModemStatus(HANDLE file, LPDWORD status);
// The queue sizes are the terminal driver's own; valid sizes are accepted.
BOOL SetupComm(HANDLE file, DWORD inQueue, DWORD outQueue);
// Line errors are not reported by the terminal driver: `errors` is always 0.
BOOL ClearCommError(HANDLE file, LPDWORD errors, LPCOMSTAT stat);

namespace platform {

// The modem lines of a device that has none of its own (a pseudo-terminal standing in for a
// port in tests): the port drives RTS and DTR and reads the status lines through it, and
// reports each line setting it applies, since a pseudo-terminal keeps only the rate and stop
// bits of a setting.
class SerialLineSeam {
public:
  virtual ~SerialLineSeam() = default;
  virtual void SetRts(bool on) = 0;
  virtual void SetDtr(bool on) = 0;
  // MS_CTS_ON, MS_DSR_ON, MS_RING_ON and MS_RLSD_ON as the far end holds them.
  virtual DWORD ModemStatus() = 0;
  virtual void LineSet(DWORD baudRate, BYTE byteSize, BYTE parity, BYTE stopBits) = 0;

  // The port's traffic, in the order it happens: `Sending` before a write of `bytes`, `Unsent`
  // with what that write left unwritten, `Taken` after a read took bytes from the input queue,
  // `InputPurged` when a purge has cleared that queue. `PurgingOutput` comes before a purge
  // clears the output queue: a simulated device may first take what the port sent, as a line
  // transmits what a caller wrote during the pause it leaves before purging (on a
  // pseudo-terminal the purge would drop what the device has not read yet).
  virtual void Sending(DWORD /*bytes*/) {}
  virtual void Unsent(DWORD /*bytes*/) {}
  virtual void Taken(DWORD /*bytes*/) {}
  virtual void InputPurged() {}
  virtual void PurgingOutput() {}

  // Where the far end stands for a read waiting for bytes: Unknown waits the read's time-outs
  // out (the default); Busy (still hearing or answering, or bytes on their way) looks again
  // after a millisecond; Silent ends the read as timed out (after the quiet pause while the read
  // has no bytes).
  enum class FarEnd { Unknown, Busy, Silent };
  virtual FarEnd Silence() { return FarEnd::Unknown; }
};

// How long a read that has no bytes yet still waits on a silent line before it ends as timed out
// (a read holding bytes ends at once): a read loop on such a line takes a few hundred turns a
// second instead of spinning.
constexpr int kSerialQuietPauseMs = 2;

// Installs `seam` for ports opened on `devicePath` from now on; null removes it.
void SetSerialLineSeam(const std::string& devicePath, std::shared_ptr<SerialLineSeam> seam);

// The device path of a port name ("COM3", "COM3:", "\\.\COM12"), or empty when `name` is not one.
std::string ComDevicePath(const std::wstring& name);

} // namespace platform
