// What the TIN and grid queries share: the worker thread of a run and its stop, and the sweep of
// the position query's samples into a working grid, one grid updater per client.
//
// A run is one worker thread, which enters COM; an exception leaving the run is logged and
// handed to the owner's failure hook on the worker, and never leaves the thread. Stop asks the
// run to stop and cancels the position query once per cancel wait until the worker has ended (the
// query's Execute forgets a cancel that came before it began, so one cancel is not enough), logs
// once a wait past the release wait, and joins: no worker outlives its query. From the worker
// itself (a callback), Stop only asks the run to stop. Start, Stop and Wait run on the caller's
// thread, one at a time.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <vector3d.h>

class CGeoZGrid;

namespace Nimbrel {

class cTarvelloQuery;
class guLumbrakr;
struct cCoordinate;
struct cQueryResult;

class cSurfaceQueryWorker {
public:
  static constexpr std::chrono::milliseconds kReleaseWait{5000};

  // The query logs through `logger`, its lines begun with `label`.
  cSurfaceQueryWorker(cTarvelloQuery& query, std::string logger, std::string label);
  // The owner stops the worker before it goes (its run uses the owner).
  ~cSurfaceQueryWorker();
  cSurfaceQueryWorker(const cSurfaceQueryWorker&) = delete;
  cSurfaceQueryWorker& operator=(const cSurfaceQueryWorker&) = delete;

  // Stops a running run, then starts `run` (its result, true when it ran to its end, is the exit
  // code 1 or 0) on a new worker; `failed` runs on the worker when `run` throws. False when no
  // thread can be made.
  bool Start(std::function<bool()> run, std::function<void()> failed);
  void Stop();
  // Waits for a running worker to end without stopping it, and joins it.
  void Wait();

  bool OnWorker() const { return m_workerId.load() == std::this_thread::get_id(); }
  bool StopRequested() const { return m_stop.load(); }
  // Whether the stop under way (or the last one) waited past the release wait.
  bool Late() const { return m_late.load(); }
  // 1 when the last run went to its end, 0 when it stopped early or failed; -1 before any.
  int ExitCode() const { return m_exitCode.load(); }
  void SetReleaseWait(std::chrono::milliseconds wait) { m_releaseWait = wait; }

private:
  void Main(const std::function<bool()>& run, const std::function<void()>& failed);
  void WaitAndJoin(bool stopping);

  cTarvelloQuery* m_query;
  std::string m_logger, m_label;
  std::chrono::milliseconds m_releaseWait = kReleaseWait;
  std::mutex m_control; // one caller-side operation at a time
  std::thread m_thread;
  std::atomic<std::thread::id> m_workerId{};
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_late{false};
  std::atomic<int> m_exitCode{-1};
  std::mutex m_mutex;
  std::condition_variable m_ended;
  bool m_running = false; // under m_mutex; the worker clears it as its last act
};

// A position of the updater (x easting, y elevation, z northing), or false when the machine
// library left a component unset (within 1e-8 of 0) or the database gave a value that is no
// number.
bool UsablePosition(const cCoordinate& c, irr::core::vector3d<double>& out);
// Whether the sample's roll, pitch and heading are all numbers.
bool UsableAngles(const cQueryResult& sample);

// Reads the position query's samples into `grid` until they end (also on a failed read, which the
// query's ReadFailed then tells) or `worker` is asked to stop (the query is then cancelled), each
// client's through an updater of its own made at its first sample; `feed` hands a sample to its
// client's updater. An updater that cannot be made cancels the query and ends the sweep.
void SweepSamples(cTarvelloQuery& query, CGeoZGrid& grid, const cSurfaceQueryWorker& worker,
                  const std::function<void(guLumbrakr&, const cQueryResult&)>& feed);

} // namespace Nimbrel
