// A grid cell that the dozer production changed and a plan view window has yet to repaint, and
// one window's list of them. The production's worker appends to a list under its lock; the view
// empties it on the UI thread under the same lock.
#pragma once

#include "platform/base/Collections.h"
#include "platform/base/Sync.h"

#include <cstdint>

class CGeoZGrid;

// One changed cell: the grid it belongs to and its column and row.
struct CGridCellDirty {
  CGeoZGrid* grid = nullptr;
  std::int32_t column = 0;
  std::int32_t row = 0;
};

// The changed cells of one window with the lock that guards them. The array grows by an eighth
// of its size (at least 4, at most 1024 cells) when no growth step is set.
class CGridCellDirtyList {
public:
  CArray<CGridCellDirty> m_cells;
  CCriticalSection m_lock;
};
