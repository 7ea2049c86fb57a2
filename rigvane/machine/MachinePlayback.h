// Playback of a machine position log: the log as the playback thread reads it, and what the
// machine keeps while it plays one.
//
// CMachinePlaybackLog is the reading side of a position log, positioned by time: the position
// log file answers it, a test hands records in. Its times are milliseconds since 1970-01-01 UTC;
// StartTime is the time its offsets count from (the time of its first record).
//
// CMachinePlayback holds the open log, the record the thread applies next, the thread and its
// wake-up event. Only the playback thread touches the log and the record while the thread runs;
// the machine starts and stops the thread on the user-interface thread. Destroying it stops a
// thread that still runs.
#pragma once

#include "rigvane/machine/Machine.h"
#include "rigvane/machine/MachineLogOutput.h"

#include <atomic>
#include <memory>

class CMachinePlaybackLog {
public:
  virtual ~CMachinePlaybackLog() = default;
  // The time the record offsets count from.
  virtual ULONGLONG StartTime() = 0;
  // Position at the first or the last record; false when the log holds none.
  virtual bool SeekToFirstPosition() = 0;
  virtual bool SeekToLastPosition() = 0;
  // Position so that the next read returns the record at or nearest after `time`.
  virtual bool SeekToPosition(ULONGLONG time) = 0;
  // Reads the record at the position and moves past it; false at the end of the log.
  virtual bool ReadPosition(mblog_Position& record) = 0;
};

class CMachinePlayback : public CMachineComponent {
public:
  CMachinePlayback() = default;
  ~CMachinePlayback() override;
  CMachinePlayback(const CMachinePlayback&) = delete;
  CMachinePlayback& operator=(const CMachinePlayback&) = delete;

  // Asks the thread to end, waits for it (logging a thread slower than `warnAfter` ms, then
  // waiting on), deletes it and closes the event. Nothing without a thread.
  void StopThread(DWORD warnAfter);

  std::unique_ptr<CMachinePlaybackLog> log;
  mblog_Position record{};      // read last; the next one applied
  ULONGLONG logStart = 0;       // the log's start time
  ULONGLONG offset = 0;         // where playback starts, modulo the log's duration
  ULONGLONG startTime = 0;      // absolute start time; 0: use the offset
  ULONGLONG lastRecordTime = 0; // time of the log's last record
  DWORD lastOffset = 0;         // time of `record` after the log's start, milliseconds
  HANDLE event = nullptr;       // auto-reset; wakes the thread
  CWinThread* thread = nullptr;
  std::atomic<bool> stop{false};
};

// Where playback starts or loops to: `startTime` (when not 0) held within [first, last];
// otherwise `first` + `offset` modulo the duration `last` - `first`, or `first` itself when the
// log has no duration (every record of one time).
ULONGLONG PlaybackStartTime(ULONGLONG first, ULONGLONG last, ULONGLONG offset, ULONGLONG startTime);
