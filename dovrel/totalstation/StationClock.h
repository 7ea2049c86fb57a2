// Where a total station and its simulator take the time from, how they pause and how they wait
// on their events, and the lengths of every pause, wait and time-out they use. The system's clock
// reads the tick counter and waits for real; a test gives a clock of its own (one that jumps
// over a time-out instead of waiting it out, or that records each pause) and shorter waits, so
// that no test sleeps for a result.
#pragma once

#include "platform/base/WinTypes.h"

class CStationClock {
public:
  virtual ~CStationClock() = default;
  // Milliseconds on the 32-bit tick counter.
  virtual DWORD TickCount() const;
  // Waits up to `ms` for any of the handles: WAIT_OBJECT_0 + index, WAIT_TIMEOUT or WAIT_FAILED.
  virtual DWORD WaitAny(DWORD count, const HANDLE* handles, DWORD ms) const;
  // Pauses the calling thread for `ms`.
  virtual void Sleep(DWORD ms) const;

  static const CStationClock& System();
};

// The station's fixed waits in milliseconds, defaulting to the system's values.
struct StationWaits {
  // Read thread: the time-out of each one-byte read, the pause while reading is paused.
  DWORD ReadTimeout = 100;
  DWORD ReadPausedSleep = 50;
  // Event thread: the wait on its events before EventTimeout.
  DWORD EventTimeout = 1000;
  // How long a stopping thread is waited for before it is reported as not ending.
  DWORD ThreadJoin = 5000;
  // Request engine: the pause after a NAK and after a wait reply.
  DWORD NakPause = 500;
  DWORD WaitPause = 500;
  // Opening: the pause before a failed open closes the transport.
  DWORD OpenFailurePause = 1000;
  // Measurements: the drain of a late reply, the pause before "N" after an acknowledgement,
  // the pause after "Z10", the limits and retry pauses of the angle and distance reads.
  DWORD DrainWait = 1000;
  DWORD AckPause = 100;
  DWORD AnglesPause = 100;
  DWORD ReadAnglesLimit = 5000;
  DWORD ReadAnglesRetry = 500;
  DWORD ReadAnglesPoll = 1000;
  DWORD ReplyPoll = 10;
  DWORD TrackReadLimit = 10000;
  // The settling waits after "Z34": normally, and for an instrument that answered slowly.
  DWORD SingleMeasurementSettle = 2000;
  DWORD SlowAnswerSettle = 2400;
  // Robotic settings: the pause after a settings command and before the full settings.
  DWORD SettingsPause = 300;
  DWORD FullSettingsPause = 200;
  // The lock wait of a measurement: first and later retry pauses, the pause while the station
  // searches, the pause after its angle read, and the bound of the whole wait.
  DWORD LockRetryFirst = 300;
  DWORD LockRetryNext = 600;
  DWORD LockSearchPause = 3000;
  DWORD LockReadPause = 300;
  DWORD LockWaitLimit = 30000;
  // Automatic tracking: the wait of switching it off, the poll of its mode, the settling of
  // continuous measurement, the connect delay, the pause after restarting a search.
  DWORD AutoTrackOffWait = 3000;
  DWORD AutoTrackPoll = 100;
  DWORD ContinuousSettle = 3333;
  DWORD ConnectDelay = 500;
  DWORD SearchRestartPause = 500;
  // The time-out of a new tracked position against the last lock.
  DWORD NewTrackTimeout = 2000;
  // Observations: the poll and the limit of waiting for a newer tracked measurement.
  DWORD ObservationPoll = 500;
  DWORD ObservationLimit = 10000;
  // The simulator's update thread: while tracking and otherwise.
  DWORD SimulatorTrackingPeriod = 100;
  DWORD SimulatorIdlePeriod = 1000;
};
