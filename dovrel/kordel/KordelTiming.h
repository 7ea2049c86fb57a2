// The waits of the control-box driver, each defaulting to the box's value; a test sets them to
// milliseconds and gives a clock whose tick count it moves by hand, so that no test waits for a
// real time-out.
#pragma once

#include "dovrel/comms/CommsWaits.h"
#include "platform/base/WinTypes.h"

#include <optional>

class CSensorClock;

struct KordelTiming {
  const CSensorClock* clock = nullptr; // null: the system's clocks
  DWORD requestWindow = 100;  // one request attempt waits this long for its acknowledgement
  DWORD retryPause = 300;     // pause after an attempt's wait timed out
  int readTimeOut = 100;      // each transport read
  DWORD idlePause = 20;       // read loop pause when nothing arrived
  DWORD openAckWait = 100;    // wait for the firmware acknowledgement while opening (ten of them in all)
  DWORD streamGap = 250;      // no sensor data this long: stream re-requested
  DWORD sensorLoss = 1000;    // no sensor data this long: sensors invalid
  DWORD lpsLoss = 1000;       // no local-positioning data this long: status cleared
  DWORD packetThrottle = 90;  // sensor packets of a kind closer than this are skipped
  DWORD longPress = 2000;     // timed switch mode: a press longer than this is long
  DWORD machineOptionsWait = 500;
  DWORD joinLimit = 5000;     // closing waits this long for each worker thread
  // The waits of the transport the driver makes for its link (the input purge of the handshake
  // among them); none: the transport's own.
  std::optional<CommsWaits> transportWaits;
};
