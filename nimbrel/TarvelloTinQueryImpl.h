// The TIN query: an as-built TIN of the ground the site's machines have worked, made from the
// positions of a configured machine position query and limited to the regions of a design TIN.
//
// Execute starts one worker thread per run. The worker runs the position query, sweeps every
// client's positions (its implement's cutting edge, else its primary point) into an elevation
// grid over the design's extents, one grid updater per client, then turns the grid's cells into
// the points of a TIN, triangulates it, trims triangles longer than 1.05 cell diagonals and clips
// it to the design's regions and holes. Progress (0, 10, 50, 60, 70, 80, 95, 100) and completion
// reach the callback on the worker's thread; the result is handed over once by GetTinResult.
//
// Execute, Cancel, GetTinResult and the destructor run on the caller's thread. The position
// query and the design TIN must stay alive and untouched until the run has completed. Inside the
// callback, Cancel only asks the run to stop and Execute is refused; the query must not be
// destroyed there.
#pragma once

#include "nimbrel/SurfaceQueryWorker.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class CGeoTIN;
class CGeoZGrid;

namespace Nimbrel {

class HalvexTIN;
class cTarvelloQuery;
class iTarvelloQueryCallback;
struct cQueryResult;

class cTarvelloTinQueryImpl {
public:
  cTarvelloTinQueryImpl(cTarvelloQuery& query, HalvexTIN* design, double interval, const wchar_t* resultName,
                        iTarvelloQueryCallback* callback);
  ~cTarvelloTinQueryImpl();
  cTarvelloTinQueryImpl(const cTarvelloTinQueryImpl&) = delete;
  cTarvelloTinQueryImpl& operator=(const cTarvelloTinQueryImpl&) = delete;

  // Ends a previous run, then starts a new one on a worker thread: 0, or E_FAIL when the thread
  // cannot be started (E_UNEXPECTED from the callback, on the worker itself). The outcome
  // reaches the caller only through the callback.
  long Execute();
  // Ends a running run (its position query is cancelled and the worker waited for, also past the
  // release wait, which is logged) and drops a result not taken; 0. From the callback it only
  // asks the run to stop.
  long Cancel();
  // The result of the last run, handed over: the caller owns it. Null when there is none or it
  // was taken already.
  HalvexTIN* GetTinResult();

  // How long a release of a run waits for its worker before it logs that the worker is late (it
  // goes on waiting: a worker never outlives its query). 5000 ms unless set.
  static constexpr std::chrono::milliseconds kReleaseWait = cSurfaceQueryWorker::kReleaseWait;
  void SetReleaseWait(std::chrono::milliseconds wait) { m_run.SetReleaseWait(wait); }

  // Whether the run was asked to stop, and whether the release under way has waited past its
  // wait (for tests that act at a given point of a run).
  bool CancelRequested() const { return m_run.StopRequested(); }
  bool ReleaseIsLate() const { return m_run.Late(); }

  // The side length beyond which the as-built TIN's triangles are trimmed: 1.05 cell diagonals.
  static double LongSideLimit(double interval);

  // Working-grid geometry over the design's extents: columns and rows, false when the interval
  // or the extents give no grid (a non-positive or non-finite interval, or more cells a side
  // than an int holds).
  static bool WorkingGridSize(double minEasting, double minNorthing, double maxEasting, double maxNorthing,
                              double interval, std::int32_t& columns, std::int32_t& rows);

  // The surface steps of a run: every cell of the grid that holds an elevation becomes a point
  // (its centre) of an as-built TIN, which is triangulated, trimmed of long triangles and clipped
  // to the regions and holes of `design`. The grid is freed once its cells are taken. `progress`
  // receives 60, 70, 80 and 95 as the steps advance (later ones are missing when a step fails:
  // no 70 when the cells give no triangles, no 80 when the design's boundary does not triangulate).
  // The TIN named `name`, or null when no useful surface results; std::bad_alloc when memory
  // runs out.
  static std::unique_ptr<CGeoTIN> BuildAsBuiltTin(std::unique_ptr<CGeoZGrid> grid, CGeoTIN& design,
                                                  double interval, const std::wstring& name,
                                                  const std::function<void(int)>& progress);

  // The boundary TIN of the design: its region polygons, then its hole polygons, each over the
  // point indexes its own vertices received (elevation 0), triangulated. Null when it cannot be
  // triangulated.
  static std::unique_ptr<CGeoTIN> BoundaryTin(CGeoTIN& design);

private:
  // The worker's run; true when it ran to its end (also without a result), false when the
  // position query or the working grid failed.
  bool Run();
  void ReleaseResources();
  void Progress(int percent);
  void Complete(bool success);

  cTarvelloQuery* m_query;
  HalvexTIN* m_design;
  double m_interval;
  std::wstring m_resultName;
  iTarvelloQueryCallback* m_callback;
  bool m_completed = false; // the worker's own (set before it starts, read after it ended)
  std::mutex m_mutex;
  HalvexTIN* m_result = nullptr; // under m_mutex; owned until handed over
  // Last: its destructor stops a run still going while the rest is whole.
  cSurfaceQueryWorker m_run;
};

} // namespace Nimbrel
