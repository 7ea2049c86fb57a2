// The grid query: an as-built elevation grid swept from the positions of a configured machine
// position query. A worker thread of its own runs the position query, sweeps every client's
// reference point into a very large, sparsely filled grid laid out around the caller's reference
// point (one grid updater per client) and cuts the grid down to the cells that received data.
//
// Execute, Cancel, GetGridResult and the destructor run on the caller's thread; the worker calls
// the callback's OnComplete once at the end of a run that got past the position query (no
// progress is reported). A run stopped by Cancel, a new Execute or the destructor is cancelled:
// its position query is cancelled too, so a wait in the database ends within one cancel wait,
// and the call returns once the worker has ended (a wait past the release wait is logged).
// GetGridResult waits for the run to end, then hands the grid over; from inside the callback it
// hands it over at once. Inside the callback, Cancel only asks the run to stop and Execute is
// refused; the query must not be destroyed there.
#pragma once

#include "nimbrel/SurfaceQueryWorker.h"

#include <chrono>
#include <memory>
#include <mutex>

namespace Nimbrel {

class cTarvelloQuery;
class iTarvelloQueryCallback;
class HalvexGrid;

class cTarvelloGridQueryImpl {
public:
  // The grid spans this many cells along each axis (the largest 16-bit count), laid out from a
  // corner this many cell widths back along both axes from the reference point.
  static constexpr int kGridCells = 65535;
  static constexpr int kCellsBack = 32768;
  static constexpr std::chrono::milliseconds kReleaseWait = cSurfaceQueryWorker::kReleaseWait;

  cTarvelloGridQueryImpl(cTarvelloQuery& query, double originEasting, double originNorthing,
                         double orientation, double interval, iTarvelloQueryCallback* callback);
  ~cTarvelloGridQueryImpl();
  cTarvelloGridQueryImpl(const cTarvelloGridQueryImpl&) = delete;
  cTarvelloGridQueryImpl& operator=(const cTarvelloGridQueryImpl&) = delete;

  // Stops a running run, drops a result not taken and starts a new run; 0, or E_FAIL when the
  // worker cannot be started (E_UNEXPECTED from inside the callback).
  long Execute();
  // Stops a running run and drops a result not taken; 0.
  long Cancel();
  // The grid of the last run, the caller's from now on; null when there is none or it was taken.
  HalvexGrid* GetGridResult();

  // How long a stop waits for the worker before it says so in the log (it waits on after that).
  void SetReleaseWait(std::chrono::milliseconds wait) { run.SetReleaseWait(wait); }
  // Whether the running run has been asked to stop.
  bool CancelRequested() const { return run.StopRequested(); }
  // What the last worker ended with, once it has ended: 1 when its run went to its end, 0 when it
  // stopped early (no grid, the position query failed, had no rows or failed part way through
  // them); -1 before any run.
  int LastExitCode() const { return run.ExitCode(); }

private:
  // Stops the worker when there is one and drops a result not taken; the caller holds `control`.
  void ReleaseResources();
  bool Run();
  void Sweep(HalvexGrid& grid);

  cTarvelloQuery* query;
  double originEasting, originNorthing;
  double orientation;
  double interval;
  iTarvelloQueryCallback* callback;
  // Made at the start of a run and filled by its worker; the caller's once the worker has ended.
  std::unique_ptr<HalvexGrid> result;
  // One caller-side operation at a time.
  std::mutex control;
  // Last: its destructor stops a run still going while the rest is whole.
  cSurfaceQueryWorker run;
};

} // namespace Nimbrel
