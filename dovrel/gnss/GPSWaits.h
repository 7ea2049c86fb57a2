// The fixed waits and limits of a GNSS receiver driver, in milliseconds. Each receiver holds its
// own copy with the system's values; tests shorten them so a retry, a time-out or a pause takes
// milliseconds. Ticks (the silence tests) come from the sensor's clock, which tests replace.
#pragma once

#include "platform/base/WinTypes.h"

struct GPSWaits {
  // Read thread: each read of the link, the idle wait while paused, a gap that counts as one
  // interruption, the silence that closes the link, and how often the silence test acts.
  DWORD Read = 100;
  DWORD PausedIdle = 500;
  DWORD Gap = 250;
  DWORD Silence = 10000;
  DWORD SilenceRepeat = 100;
  DWORD BodySensorSilence = 2500;
  // The longest sentence read off the stream, in bytes.
  DWORD NmeaLimit = 5000;
  // Opening: the pause between attempts; closing: how long it waits for the read thread.
  DWORD OpenRetryPause = 1000;
  DWORD CloseJoin = 5000;
  // Commands: the answer time-out outside and during configuration, the slow commands' own
  // time-outs, the pause after a failed write, after a single string and after a script line.
  DWORD CommandTimeout = 200;
  DWORD ConfigureTimeout = 1000;
  DWORD LogListSlowTimeout = 30000;
  DWORD LogListTimeout = 3000;
  DWORD CasterTableTimeout = 10000;
  DWORD FileInitTimeout = 500;
  DWORD SlowSetTimeout = 1000;
  DWORD SendRetryPause = 50;
  DWORD StringPause = 200;
  DWORD ScriptLinePause = 200;
  // Configuration: the pause after a reset, after a rate change, and before a Bluetooth 1 Hz
  // output; the file-system waits of mastless opening; the pause after the wrapped set-up.
  DWORD ResetPause = 500;
  DWORD RatePause = 1000;
  DWORD BluetoothStopPause = 750;
  // Long-range Bluetooth: the pause before a search for bases starts its inquiry.
  DWORD BluetoothInquiryPause = 3000;
  // Long-range Bluetooth: the pause of a rover's set-up before it reads the device's PIN.
  DWORD BluetoothRoverSetupPause = 4500;
  // Over Bluetooth: the pause before the static message set (code-corrected receivers).
  DWORD BluetoothStaticPause = 500;
  DWORD FileInitPause = 500;
  DWORD FileInitLongPause = 1000;
  DWORD WrappedPause = 500;
  // Heartbeat: positions older than this are cleared when "~~" arrives.
  DWORD StalePosition = 2000;
  // Pipes: the pause before the echo target is set, how long a closing pipe drains the link
  // (and each read of it), the pause after it; radios' answer time-outs through a pipe; the pause
  // after a modem text.
  DWORD PipeEchoPause = 400;
  DWORD PipeDrain = 500;
  DWORD PipeDrainRead = 50;
  DWORD PipeClosePause = 50;
  // Each read of a purge of the link between pipe exchanges: the purge ends on the first read
  // that finds less than a block, so a clean link costs one whole read (the stream read's length).
  DWORD PipePurgeRead = 100;
  DWORD RadioAnswer = 1000;
  DWORD RadioSlowAnswer = 6000;
  // A pipe exchange reads until its answer comes or its time-out is up, the time counted in whole
  // steps of this length (so an exchange shorter than one step still waits one step).
  DWORD PipeAnswerStep = 1000;
  DWORD ModemTextPause = 100;
  // Modem profiles: the pause after a refused profile name; a profile switched off is waited
  // for in steps until the receiver reports its PPP link down, at most the limit.
  DWORD ModemProfileRetryPause = 1000;
  DWORD ModemProfileOffStep = 1000;
  DWORD ModemProfileOffLimit = 10000;
  // Two-receiver heading: second-receiver data older than this downgrades a fixed solution; the
  // answer time-out of the second receiver behind the pipes, and the pause before its set-up.
  DWORD StaleSecondReceiver = 1000;
  DWORD SecondReceiverAnswer = 500;
  DWORD SecondReceiverPause = 500;
  // Laser-augmented receiver: the poll while beam uploads are in progress, and the pause between
  // questions for a resection site's status.
  DWORD UploadPoll = 10;
  DWORD ResectionStatusPause = 100;
  // Laser-augmented receiver: how long the beam sensor behind a pipe pair is given to answer.
  DWORD BeamSensorAnswer = 1000;
};
