// The record of changed grid cells through which the dozer production tells each project plan
// view window which cells to repaint.
//
// Dirty cells are written by the production's worker thread and drained by the view on the UI
// thread. Each window's list has its own lock and the registry of windows has another; no path
// holds both at once: the list is found under the registry's lock, which is released before the
// list's lock is taken.
#pragma once

#include "platform/base/Sync.h"
#include "velmora/production/GridCellDirty.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>

// The production's record of the plan view windows it reports to: per window its handle, a
// pending flag (cells were added since the window last drew them) and its dirty list, and the
// tick count of the last time a window took its cells.
class CProductionWindowRegistry {
public:
  CProductionWindowRegistry() = default;
  CProductionWindowRegistry(const CProductionWindowRegistry&) = delete;
  CProductionWindowRegistry& operator=(const CProductionWindowRegistry&) = delete;

  // Adds an entry for the window (none twice); its list starts empty and not pending.
  void AddWindow(HWND window);
  // Removes the window's entry. Only the window's own thread calls it, and not while it drains.
  void RemoveWindow(HWND window);
  // Producer side: appends a cell to the window's list and marks the window pending; false when
  // the window has no entry.
  bool AddDirtyCell(HWND window, const CGridCellDirty& cell);
  // Whether the window has cells it has not drawn yet.
  bool IsPending(HWND window);
  DWORD LastDrawnTick();

  // The registry's lock and entries (the free functions below walk them).
  struct WindowEntry {
    HWND window = nullptr;
    bool pending = false;
    CGridCellDirtyList cells;
  };
  CCriticalSection m_lock;
  std::list<std::unique_ptr<WindowEntry>> m_windows;
  DWORD m_lastDrawnTick = 0;
};

// The window's dirty list, or null when the registry has no entry for it. Holds the registry's
// lock only while it looks.
CGridCellDirtyList* FindWindowDirtyCells(CProductionWindowRegistry* registry, HWND window);
// Clears the window's pending flag (a window without an entry changes nothing) and stamps the
// registry's last-drawn tick count, under the registry's lock.
void MarkWindowDrawn(HWND window, CProductionWindowRegistry* registry);
// The view's side of a "grid cells changed" report: finds the window's list, repaints each of
// its cells under the list's own lock, empties the list (size and capacity 0), releases the lock
// and marks the window drawn. Returns the number of cells repainted; a window without an entry
// repaints nothing cell by cell.
int DrainWindowDirtyCells(CProductionWindowRegistry* registry, HWND window,
                          const std::function<void(const CGridCellDirty&)>& repaint);
