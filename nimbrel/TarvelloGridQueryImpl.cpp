#include "nimbrel/TarvelloGridQueryImpl.h"

#include "nimbrel/GridUpdaterGrid.h"
#include "nimbrel/HalvexGrid.h"
#include "nimbrel/Lumbrakr.h"
#include "nimbrel/TarvelloQuery.h"
#include "nimbrel/TarvelloQueryCallback.h"
#include "nimbrel/TarvelloServerImpl.h"
#include "platform/com/Com.h"
#include "tessam/GeoZGrid.h"

#include <Poco/Logger.h>

#include <cfloat>
#include <cmath>
#include <exception>
#include <map>
#include <new>
#include <set>
#include <string>
#include <system_error>
#include <utility>

namespace Nimbrel {

namespace {

Poco::Logger& Log()
{
  return Poco::Logger::get("Nimbrel.GridQuery");
}

// A coordinate the updater can take: finite and not within 1e-8 of 0, which the library takes
// for unset.
bool Usable(double value)
{
  return std::isfinite(value) && std::fabs(value) >= 1e-8;
}

// One client's updater over the result grid; the updater goes before its grid.
struct ClientSweep {
  std::unique_ptr<guGeoZGrid> grid;
  std::unique_ptr<guLumbrakr> updater;
};

// The cells of a grid that hold an elevation, and their column and row range.
struct CellsWithData {
  CGeoZGrid* grid;
  std::set<std::pair<int, int>> cells;
  int minColumn = -1, maxColumn = -1, minRow = -1, maxRow = -1;
};

bool CollectCell(int column, int row, void*, void* context)
{
  auto& found = *static_cast<CellsWithData*>(context);
  if (found.grid->GridElevation(column, row) == GEO_UNSET)
    return true;
  if (found.cells.empty()) {
    found.minColumn = found.maxColumn = column;
    found.minRow = found.maxRow = row;
  } else {
    found.minColumn = std::min(found.minColumn, column);
    found.maxColumn = std::max(found.maxColumn, column);
    found.minRow = std::min(found.minRow, row);
    found.maxRow = std::max(found.maxRow, row);
  }
  found.cells.emplace(column, row);
  return true;
}

// The grid cut to the rectangle of the cells that hold data; the grid as it was when none does
// or the smaller grid cannot be had.
void TrimToData(HalvexGrid& result)
{
  CGeoZGrid& old = *result.Grid();
  CellsWithData found{&old, {}};
  old.IterateAllActiveCells(&CollectCell, &found);
  if (found.cells.empty())
    return;
  std::unique_ptr<CGeoZGrid> trimmed(new (std::nothrow) CGeoZGrid);
  if (!trimmed)
    return;
  trimmed->SetGrid(old.GridEasting(found.minColumn, found.minRow),
                   old.GridNorthing(found.minColumn, found.minRow), old.Orientation(), old.Interval(),
                   found.maxColumn - found.minColumn + 1, found.maxRow - found.minRow + 1, 1.0, 0.0);
  for (const auto& [column, row] : found.cells) {
    float elevation = FLT_MAX, change = FLT_MAX;
    std::uint32_t flags = 0, passCount = 0;
    std::uint64_t time = 0;
    old.GetValue(column, row, &elevation, &flags, &passCount, &time, &change);
    if (elevation != FLT_MAX)
      trimmed->SetValue(column - found.minColumn, row - found.minRow, &elevation, &flags, &passCount, &time,
                        &change);
  }
  result.ReplaceGrid(std::move(trimmed));
}

} // namespace

cTarvelloGridQueryImpl::cTarvelloGridQueryImpl(cTarvelloQuery& machineQuery, double easting, double northing,
                                               double gridOrientation, double cellInterval,
                                               iTarvelloQueryCallback* queryCallback)
    : query(&machineQuery), originEasting(easting), originNorthing(northing), orientation(gridOrientation),
      interval(cellInterval), callback(queryCallback)
{
}

cTarvelloGridQueryImpl::~cTarvelloGridQueryImpl()
{
  std::lock_guard lock(control);
  ReleaseResources();
}

long cTarvelloGridQueryImpl::Execute()
{
  if (OnWorkerThread())
    return E_UNEXPECTED;
  std::lock_guard lock(control);
  ReleaseResources();
  cancelled = false;
  {
    std::lock_guard state(stateLock);
    running = true;
  }
  try {
    worker = std::thread(&cTarvelloGridQueryImpl::WorkerMain, this);
  } catch (const std::system_error&) {
    std::lock_guard state(stateLock);
    running = false;
    return E_FAIL;
  }
  return 0;
}

long cTarvelloGridQueryImpl::Cancel()
{
  if (OnWorkerThread()) {
    cancelled = true;
    return 0;
  }
  std::lock_guard lock(control);
  ReleaseResources();
  return 0;
}

HalvexGrid* cTarvelloGridQueryImpl::GetGridResult()
{
  // From the callback the run has done everything but return.
  if (OnWorkerThread())
    return result.release();
  std::lock_guard lock(control);
  WaitForWorker(false);
  return result.release();
}

void cTarvelloGridQueryImpl::ReleaseResources()
{
  if (worker.joinable()) {
    cancelled = true;
    WaitForWorker(true);
  }
  result.reset();
}

void cTarvelloGridQueryImpl::WaitForWorker(bool stopping)
{
  if (!worker.joinable())
    return;
  const auto started = std::chrono::steady_clock::now();
  bool told = false;
  std::unique_lock state(stateLock);
  while (running) {
    if (stopping) {
      state.unlock();
      query->Cancel();
      state.lock();
    }
    ended.wait_for(state, Timeouts().cancelWait, [this] { return !running; });
    if (running && !told && std::chrono::steady_clock::now() - started >= releaseWait) {
      Log().warning("grid query: the worker has not ended " + std::to_string(releaseWait.count()) +
                    " ms after " + (stopping ? "it was stopped" : "its grid was asked for") +
                    "; still waiting");
      told = true;
    }
  }
  state.unlock();
  worker.join();
  workerId = std::thread::id();
}

void cTarvelloGridQueryImpl::WorkerMain()
{
  workerId = std::this_thread::get_id();
  const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  int code = 0;
  try {
    code = Run() ? 1 : 0;
  } catch (const std::exception& e) {
    Log().error(std::string("grid query: the run stopped: ") + e.what());
  } catch (...) {
    Log().error("grid query: the run stopped on an unknown exception");
  }
  if (SUCCEEDED(com))
    CoUninitialize();
  std::lock_guard state(stateLock);
  exitCode = code;
  running = false;
  ended.notify_all();
}

bool cTarvelloGridQueryImpl::Run()
{
  result.reset();
  // The corner lies kCellsBack cell widths back along both grid axes: (k, k) turned clockwise by
  // the orientation. A turn of 1e-9 radians or less counts as none.
  double s = 0.0, c = 1.0;
  if (std::fabs(orientation) > 1e-9) {
    s = std::sin(orientation);
    c = std::cos(orientation);
  }
  const double k = -static_cast<double>(kCellsBack) * interval;
  const double dx = c * k + s * k, dy = c * k - s * k;
  std::unique_ptr<HalvexGrid> grid(new (std::nothrow) HalvexGrid(
      originEasting + dx, originNorthing + dy, orientation, interval, kGridCells, kGridCells));
  if (!grid || !grid->Grid())
    return false;
  if (grid->Grid()->DimensionX() != kGridCells &&
      !grid->Grid()->SetGrid(originEasting + dx, originNorthing + dy, orientation, interval,
                             kFallbackGridCells, kFallbackGridCells, 1.0, 0.0))
    return false;
  result = std::move(grid);

  // S_FALSE (no rows) ends the run as a failure does: the empty grid stays, no callback.
  if (query->Execute() != S_OK)
    return false;
  Sweep(*result);
  if (cancelled)
    result.reset();
  if (result)
    TrimToData(*result);
  if (callback)
    callback->OnComplete(result ? 1 : 0);
  return true;
}

void cTarvelloGridQueryImpl::Sweep(HalvexGrid& grid)
{
  std::map<std::uint32_t, ClientSweep> clients;
  cQueryResult sample;
  for (;;) {
    if (cancelled) {
      query->Cancel();
      break;
    }
    if (!query->GetQueryResult(sample))
      break;
    auto client = clients.find(sample.clientId);
    if (client == clients.end()) {
      try {
        ClientSweep sweep{std::make_unique<guGeoZGrid>(grid.Grid()), std::make_unique<guLumbrakr>()};
        sweep.updater->SetGrid(sweep.grid.get());
        client = clients.emplace(sample.clientId, std::move(sweep)).first;
      } catch (const std::bad_alloc&) {
        query->Cancel();
        break;
      }
    }
    // Every sample is swept as its reference point, also one that carries the implement's
    // edge points. A position or an angle the database gave as infinite or not a number is
    // skipped like an unset one.
    if (sample.primaryIndex < 0 || static_cast<std::size_t>(sample.primaryIndex) >= sample.coordinates.size())
      continue;
    const cCoordinate& at = sample.coordinates[static_cast<std::size_t>(sample.primaryIndex)];
    if (!Usable(at.easting) || !Usable(at.northing) || !Usable(at.elevation) || !std::isfinite(sample.roll) ||
        !std::isfinite(sample.pitch) || !std::isfinite(sample.heading))
      continue;
    client->second.updater->UpdatePoint(guLumbrakr::Vector(at.easting, at.elevation, at.northing),
                                        sample.roll, sample.pitch, sample.heading,
                                        static_cast<std::uint64_t>(sample.time));
  }
}

} // namespace Nimbrel
