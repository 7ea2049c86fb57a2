// CGuidanceWorker: one of a machine's guidance workers (design transitions, avoidance). The
// machine's event thread wakes it on its position passes; each wake-up runs the worker's check
// once on the worker's own thread, below normal priority. The worker waits on two auto-reset
// events, stop first and calculation second, with a time-out after which it simply waits again.
//
// Stopping is cooperative: Stop signals the stop event and waits for the thread to return. A
// thread slower than the warning time is logged and waited for, never terminated, so that a check
// is never cut off holding a lock or half-way through writing the machine's results.
//
// Start and Stop are called from the machine's owner (UI thread); Wake from the event thread.
// All three are safe to call concurrently.
#pragma once

#include "platform/base/WinTypes.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

class CGeoSurface;
class CGeoSurfaceIterator;
class CPositionSensor;
class CWinThread;

// Counts a process-wide wake-up counter down; true, with the counter back at `period`, when it
// ran out (so that the caller wakes its worker on every period-th call of all machines).
bool GuidanceTriggerCountDown(std::atomic<int>& counter, int period);
// An iterator over a design or avoidance surface with the machine's start values: no offset,
// reassessment every 3 s, tolerance 0.0001, no extrapolation beyond the surface.
CGeoSurfaceIterator MakeGuidanceSurfaceIterator(CGeoSurface* surface);
// The primary sensor can drive the workers' checks: a real sensor (not the machine's stand-by
// one) with valid position data that is not a manual total station.
bool GuidanceSensorUsable(CPositionSensor* sensor, CPositionSensor* standBy);

struct GuidanceWorkerTiming {
  DWORD WaitTimeout = 300;      // a wake-up wait with nothing to do, ms
  DWORD StopWarningTime = 5000; // a thread slower than this to stop is logged, ms
};

class CGuidanceWorker {
public:
  // `name` appears in the debug lines "Start <name> thread" and "Stop <name> thread".
  explicit CGuidanceWorker(std::string name);
  CGuidanceWorker(const CGuidanceWorker&) = delete;
  CGuidanceWorker& operator=(const CGuidanceWorker&) = delete;
  ~CGuidanceWorker();

  // Starts the thread running `check` on every wake-up; nothing when it already runs.
  void Start(std::function<void()> check);
  // Stops the thread and waits for it; nothing when none runs. False when none ran.
  bool Stop();
  // Signals the calculation event of a running thread; nothing otherwise.
  void Wake();
  bool Running();
  // Number of checks run since construction (for tests and diagnostics).
  unsigned long Checks() const;

  void SetTiming(const GuidanceWorkerTiming& timing);

private:
  static UINT ThreadProc(void* worker);
  void Run();

  std::string m_name;
  std::mutex m_lock; // guards everything below but m_checks
  GuidanceWorkerTiming m_timing;
  HANDLE m_calcEvent = nullptr;
  HANDLE m_stopEvent = nullptr;
  CWinThread* m_thread = nullptr;
  // Set before the thread starts and read only by it.
  std::function<void()> m_check;
  DWORD m_runTimeout = 300;
  std::atomic<unsigned long> m_checks{0};
};
