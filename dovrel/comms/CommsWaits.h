// The fixed waits of the transports and the correction client, in milliseconds: pauses between
// attempts, time-outs of connects and reads, and the intervals of the correction stream. Every
// object that waits holds its own copy, defaulting to the system's values; tests shorten them
// so a retry or a time limit takes milliseconds instead of seconds.
#pragma once

#include "platform/base/WinTypes.h"

struct CommsWaits {
  // Serial ports: before opening and before closing a handheld's Bluetooth serial port, and
  // between the retries of a transfer that failed while a baud-rate cycle runs.
  DWORD BluetoothOpenPause = 500;
  DWORD BluetoothClosePause = 50;
  DWORD CycleRetryPause = 5;

  // TCP: the connect limit, the pause after a failed login, and each read of an input purge.
  DWORD ConnectTimeout = 5000;
  DWORD LoginRetryPause = 500;
  DWORD PurgeReadTimeout = 300;

  // UDP: the pause between the attempts of an open.
  DWORD UdpOpenRetryPause = 50;

  // Receiver daisy chain: the pause after each command of the search for the receiver, and
  // after each command that sets the echo between the ports up or tears it down.
  DWORD DaisySearchPause = 200;
  DWORD DaisyCommandPause = 100;

  // Machine-control server: the pauses of the modem's initialisation (after the register
  // command and before the radio on, between the station addresses, and before the purge that
  // follows them, which lets the last commands leave the line first), how long a command
  // waits for its acknowledgement and a write for its reply, the pause between looks at the
  // reply, the read thread's pause when no line came, and the pause between a channel read's
  // and a transport open's looks.
  DWORD McInitLongPause = 100;
  DWORD McInitShortPause = 10;
  DWORD McInitPurgePause = 10;
  DWORD McReplyLimit = 1000;
  DWORD McReplyPollPause = 2;
  DWORD McIdlePause = 10;
  DWORD McChannelPollPause = 5;
  DWORD McOpenPollPause = 10;

  // Correction client: the pause before trying the network or a socket again, the pause between
  // a request and reading its answer, the pause before repeating a refused request, the
  // interval between position reports, the wait of each stream read, the limits and the poll
  // pause of a source-table fetch, and how long a closing connection waits for its worker
  // before it joins it regardless.
  DWORD NetworkRetryPause = 1000;
  DWORD AnswerPause = 1000;
  DWORD RequestRetryPause = 3000;
  DWORD GGAInterval = 4000;
  DWORD ReceiveTimeout = 1000;
  DWORD TableQuietLimit = 15000;
  DWORD TableLimit = 40000;
  DWORD TablePollPause = 100;
  DWORD StopWait = 5000;

  // Corrections dialog: the pause between stopping its status timer and fetching mount points,
  // and the period of that timer, which refreshes the status line.
  DWORD FetchPause = 400;
  DWORD StatusTimerPeriod = 1000;
};
