// The line every radio on a port of this computer runs: 8 data bits, no parity, one stop bit,
// binary, no flow control, with the caller's rate, RTS control and read time-outs, 4096-byte
// queues, purged. The other settings stay as the port reports them.
#pragma once

#include "platform/net/Serial.h"

namespace radio_serial {

inline void PrepareRadioLine(HANDLE port, DWORD baudRate, DWORD rtsControl, DWORD readInterval, DWORD readPerByte,
                             DWORD readPerCall)
{
  DCB dcb{};
  dcb.DCBlength = sizeof(dcb);
  GetCommState(port, &dcb);
  dcb.BaudRate = baudRate;
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  dcb.StopBits = ONESTOPBIT;
  dcb.fBinary = 1;
  dcb.fParity = 1;
  dcb.fOutxCtsFlow = 0;
  dcb.fOutxDsrFlow = 0;
  dcb.fDsrSensitivity = 0;
  dcb.fOutX = 0;
  dcb.fInX = 0;
  dcb.fRtsControl = rtsControl;
  dcb.fAbortOnError = 0;
  SetCommState(port, &dcb);
  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = readInterval;
  timeouts.ReadTotalTimeoutMultiplier = readPerByte;
  timeouts.ReadTotalTimeoutConstant = readPerCall;
  SetCommTimeouts(port, &timeouts);
  SetupComm(port, 4096, 4096);
  PurgeComm(port, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
}

} // namespace radio_serial
