#include "nimbrel/TarvelloGridQueryImpl.h"

#include "nimbrel/HalvexGrid.h"
#include "nimbrel/Lumbrakr.h"
#include "nimbrel/TarvelloQuery.h"
#include "nimbrel/TarvelloQueryCallback.h"
#include "tessam/GeoZGrid.h"

#include <cfloat>
#include <cmath>
#include <new>
#include <set>
#include <string>
#include <utility>

namespace Nimbrel {

namespace {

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
      interval(cellInterval), callback(queryCallback), run(machineQuery, "Nimbrel.GridQuery", "grid query")
{
}

cTarvelloGridQueryImpl::~cTarvelloGridQueryImpl()
{
  std::lock_guard lock(control);
  ReleaseResources();
}

long cTarvelloGridQueryImpl::Execute()
{
  if (run.OnWorker())
    return E_UNEXPECTED;
  std::lock_guard lock(control);
  ReleaseResources();
  return run.Start([this] { return Run(); }, [] {}) ? 0 : E_FAIL;
}

long cTarvelloGridQueryImpl::Cancel()
{
  if (run.OnWorker()) {
    run.Stop(); // only asks the run to stop
    return 0;
  }
  std::lock_guard lock(control);
  ReleaseResources();
  return 0;
}

HalvexGrid* cTarvelloGridQueryImpl::GetGridResult()
{
  // From the callback the run has done everything but return.
  if (run.OnWorker())
    return result.release();
  std::lock_guard lock(control);
  run.Wait();
  return result.release();
}

void cTarvelloGridQueryImpl::ReleaseResources()
{
  run.Stop();
  result.reset();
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
  if (!grid || !grid->Grid() || grid->Grid()->DimensionX() != kGridCells)
    return false;
  result = std::move(grid);

  // S_FALSE (no rows) ends the run as a failure does: the empty grid stays, no callback.
  if (query->Execute() != S_OK)
    return false;
  Sweep(*result);
  // Samples that ended on a failed read are only part of the history: their cells are no grid of
  // it, and the run ends as a failed one.
  const bool readWhole = !query->ReadFailed();
  if (run.StopRequested() || !readWhole)
    result.reset();
  if (result)
    TrimToData(*result);
  if (callback)
    callback->OnComplete(result ? 1 : 0);
  return readWhole;
}

void cTarvelloGridQueryImpl::Sweep(HalvexGrid& grid)
{
  // Every sample is swept as its reference point, also one that carries the implement's edge
  // points; a position or an angle that is unset or no number is skipped.
  SweepSamples(*query, *grid.Grid(), run, [](guLumbrakr& updater, const cQueryResult& sample) {
    guLumbrakr::Vector at;
    if (sample.primaryIndex < 0 || static_cast<std::size_t>(sample.primaryIndex) >= sample.coordinates.size() ||
        !UsableAngles(sample) || !UsablePosition(sample.coordinates[static_cast<std::size_t>(sample.primaryIndex)], at))
      return;
    updater.UpdatePoint(at, sample.roll, sample.pitch, sample.heading, static_cast<std::uint64_t>(sample.time));
  });
}

} // namespace Nimbrel
